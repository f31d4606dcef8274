#include "soillab/window.h"
#include "soillab/controls.h"

#include <algorithm>
#include <filesystem>

namespace kv::soil {

namespace {

const Rgb kFace = 0xF0F0F0;  // the desktop's face colour for windows and frames
const Font kRowLabelFont{"MS Sans Serif", 9, false};
// The plots' panel: right of the check frame (left 40, 8172 wide), and at
// least this wide.
constexpr double kPlotsLeft = 40 + 8172 + 120;
constexpr double kPlotsMinWidth = 3600, kPlotsMinHeight = 3600;

// A test frame of the check frame and the rows it holds.
struct TestFrame {
  Key<ControlKind::Frame> frame;
  const char* caption;
  ctl::TestRows rows;
  const char* rowCaption;
  double left, top, height, rowTop, rowStep;
};
const TestFrame kTestFrames[] = {
    {ctl::Framcheckhd, "天然容重", ctl::hdRows, "环刀编号", 120, 960, 1452, 360, 360},
    {ctl::Framcheckbz, "比重", ctl::bzRows, "比重瓶编号", 4200, 960, 1452, 360, 360},
    {ctl::Framcheckhsl, "天然含水量", ctl::hslRows, "铝盒编号", 120, 2880, 3252, 360, 480},
    {ctl::Framchecksyx, "塑液限含水量", ctl::syxRows, "铝盒编号", 4200, 2880, 3252, 1080, 360},
};

// The window's controls in their order (the tab order).
std::vector<ControlRow> controlTable() {
  using namespace ctl;
  std::vector<ControlRow> t = {
      // Menus: only the about item and the button switch act.
      {mnufile, {}, "文件操作"},
      {mnufile_init, mnufile, "数据准备"},
      {mnufile_sep1, mnufile, "-"},
      {mnufile_openfile, mnufile, "打开数据文件"},
      {mnufile_calculate, mnufile, "计算"},
      {mnufile_sep2, mnufile, "-"},
      {mnufile_next, mnufile, "进入下一轮"},
      {mnufile_sep3, mnufile, "-"},
      {mnufile_quit, mnufile, "退出"},
      {mnuother, {}, "其他选项"},
      {mnuother_more, mnuother, "待续"},
      {mnuhelp, {}, "热线帮助"},
      {mnuabout, mnuhelp, "有关本软件"},
      {mnumenu_button, {}, "使用命令按钮"},
      {picplots, {}, "", {kPlotsLeft, 10, 3600, 7092}},
      // Command frame.
      {Frammain, {}, "主模块", {120, 240, 2895, 6015}},
      {cmdmain_init, Frammain, "准备数据库", {360, 1080, 2175, 615}},
      // Two pixels high, so the sunken rule has room to show.
      {Line1, Frammain, "", {360, 2040, 2172, 30}},
      {cmdmain_openfile, Frammain, "打开数据文件", {360, 2400, 2172, 612}},
      {cmdmain_calculate, Frammain, "计    算", {360, 3240, 2172, 612}},
      {cmdmain_next, Frammain, " 进入下一轮", {360, 4080, 2172, 612}},
      {cmdquit, Frammain, "退出", {360, 4920, 2172, 612}},
      // Library frame.
      {Framinit, {}, "基本数据库", {5640, 8040, 8172, 1812}},
      {lblbzp_name, Framinit, "比重瓶库文件", {240, 360, 1455, 255}},
      {txtbzp_name, Framinit, "", {1800, 360, 2052, 288}},
      {lblhd_name, Framinit, "环刀库文件", {240, 840, 1455, 255}},
      {txthd_name, Framinit, "", {1800, 840, 2052, 288}},
      {lbllh_name, Framinit, "称量盒库文件", {240, 1320, 1455, 255}},
      {txtlh_name, Framinit, "", {1800, 1320, 2052, 288}},
      {cmdinit_ok, Framinit, "确定", {4560, 480, 3372, 372}},
      {cmdinit_cancel, Framinit, "取消", {4560, 1080, 3372, 372}},
      // Check frame with its heading, four test frames and results.
      {Framcheckresult, {}, "校验结果", {2760, 360, 8172, 7092}},
      {lblwz, Framcheckresult, "里程桩号:", {120, 480, 1035, 255}},
      {txtwz, Framcheckresult, "", {1200, 480, 1695, 288}},
      {lbldeep, Framcheckresult, "取样深度:", {3000, 480, 1035, 255}},
      {txtdeep, Framcheckresult, "", {4080, 480, 1575, 288}},
      {lblno, Framcheckresult, "试样编号:", {5760, 480, 1035, 255}},
      {txtno, Framcheckresult, "", {6840, 480, 1215, 288}},
  };
  for (const TestFrame& tf : kTestFrames) {
    t.push_back({tf.frame, Framcheckresult, tf.caption, {tf.left, tf.top, 3852, tf.height}});
    for (int k = 0; k < tf.rows.label.size; ++k) {
      const double top = tf.rowTop + tf.rowStep * k;
      t.push_back({tf.rows.label[k], tf.frame, tf.rowCaption, {120, top, 1320, 255}});
      t.push_back({tf.rows.value[k], tf.frame, "", {1440, top, 1332, 288}});
      t.push_back({tf.rows.confirm[k], tf.frame, "确认", {3000, top, 735, 255}});
    }
  }
  t.push_back({lblh1, Framchecksyx, "h1", {120, 360, 600, 252}});
  t.push_back({lblh2, Framchecksyx, "h2", {120, 720, 600, 252}});
  for (int g = 0; g < 3; ++g) {
    t.push_back({lblsyxh1[g], Framchecksyx, "", {1080.0 + 960 * g, 360, 732, 252}});
    t.push_back({lblsyxh2[g], Framchecksyx, "", {1080.0 + 960 * g, 720, 732, 252}});
  }
  t.insert(t.end(), {
                        {lblhd_r, Framcheckresult, "R=", {120, 2520, 3852, 252}},
                        {lblbz_g, Framcheckresult, "G=", {4200, 2520, 3852, 252}},
                        {lblhsl_w, Framcheckresult, "W=", {120, 6240, 3852, 252}},
                        {lblsyx_w, Framcheckresult, "WL=        WP=", {4200, 6240, 3852, 252}},
                        {cmdsavetofile, Framcheckresult, "存入文件", {600, 6600, 3252, 372}},
                        {cmdnosave, Framcheckresult, "不存盘", {4320, 6600, 3372, 372}},
                    });
  return t;
}

}  // namespace

SoilWindow::SoilWindow(Dialogs& d, Canvas& background, std::string programDir)
    : dialogs_(d),
      background_(background),
      programDir_(std::move(programDir)),
      form_("frmshd", Unit::Twips) {
  declareControls();
  wireHandlers();
}

void SoilWindow::declareControls() {
  Form& f = form_;
  f.caption = "土壤常规试验成果整理";
  f.font = Font{"MS Sans Serif", 9.75, false};
  f.maximised = true;
  f.escapeKey = ctl::cmdnosave;
  f.width = 12000;
  f.height = 8500;
  // The frames are opaque, so they cover the lines printed on the window.
  f.backColor = kFace;
  f.declare(controlTable());

  f.edit(ctl::mnuabout).shortcut = "F1";
  // Every menu and item opens from the keyboard.
  const std::pair<ControlId, char> menuKeys[] = {
      {ctl::mnufile, 'F'},           {ctl::mnufile_init, 'D'},   {ctl::mnufile_openfile, 'O'},
      {ctl::mnufile_calculate, 'C'}, {ctl::mnufile_next, 'N'},   {ctl::mnufile_quit, 'X'},
      {ctl::mnuother, 'O'},          {ctl::mnuother_more, 'A'},  {ctl::mnuhelp, 'H'},
      {ctl::mnuabout, 'A'},          {ctl::mnumenu_button, 'T'},
  };
  for (const auto& [key, letter] : menuKeys) f.edit(key).mnemonic = letter;
  for (const auto& frame : {ctl::Frammain, ctl::Framinit, ctl::Framcheckresult})
    f.edit(frame).backColor = kFace;
  f.edit(ctl::cmdmain_openfile).enabled = false;
  f.edit(ctl::cmdmain_calculate).enabled = false;
  f.setVisible(ctl::Framinit, false);
  f.setVisible(ctl::Framcheckresult, false);
  const Key<ControlKind::Label> libLabels[] = {ctl::lblbzp_name, ctl::lblhd_name, ctl::lbllh_name};
  const Key<ControlKind::TextBox> libBoxes[] = {ctl::txtbzp_name, ctl::txthd_name, ctl::txtlh_name};
  // The sample's plots beside the check frame; declared before the frames,
  // so that they lie above it where a small screen makes them meet.
  Control& plots = f.edit(ctl::picplots);
  plots.backColor = 0xFFFFFF;
  plots.accessibleName = "液塑限图与塑性图";
  f.setVisible(ctl::picplots, false);
  f.onPaint(ctl::picplots, [this](Canvas& c, double width, double height) {
    Draw_Soil_Plots(c, {0, 0, width, height}, plotState());
  });
  const char* defaults[] = {"BZP.DAT", "HD.DAT", "LH.DAT"};
  for (int i = 0; i < 3; ++i) {
    Control& box = f.edit(libBoxes[i]);
    box.text = defaults[i];
    box.buddy = libLabels[i].str();
  }
  f.edit(ctl::txtwz).buddy = ctl::lblwz.str();
  f.edit(ctl::txtdeep).buddy = ctl::lbldeep.str();
  f.edit(ctl::txtno).buddy = ctl::lblno.str();
  for (const TestFrame& tf : kTestFrames) {
    for (int k = 0; k < tf.rows.label.size; ++k) {
      // Up to the value box, a point smaller than the window's face: room for
      // "比重瓶编号" with a three-digit number, a box number up to 32767.
      f.edit(tf.rows.label[k]).font = kRowLabelFont;
      // Every row reads the same captions: the test and the row tell them apart.
      const std::string row = std::string(tf.caption) + " 第" + std::to_string(k + 1) + "行";
      Control& box = f.edit(tf.rows.value[k]);
      box.readOnly = true;
      box.buddy = tf.rows.label[k].str();
      box.accessibleName = row + " " + tf.rowCaption;
      f.edit(tf.rows.confirm[k]).accessibleName = row + " 确认";
    }
  }
  for (int g = 0; g < 3; ++g) {
    for (const auto& [reading, key] :
         {std::pair{"h1", ctl::lblsyxh1[g]}, std::pair{"h2", ctl::lblsyxh2[g]}}) {
      Control& l = f.edit(key);
      l.align = Align::Center;
      l.accessibleName = std::string(reading) + " 第" + std::to_string(g + 1) + "组";
    }
  }
  for (const auto& result : {ctl::lblhd_r, ctl::lblbz_g, ctl::lblhsl_w, ctl::lblsyx_w})
    f.edit(result).align = Align::Center;
}

void SoilWindow::wireHandlers() {
  Form& f = form_;
  f.on(Event::Click, ctl::cmdmain_init, [this] { cmdmain_init(); });
  f.on(Event::Click, ctl::cmdinit_ok, [this] { cmdinit_ok(); });
  f.on(Event::Click, ctl::cmdinit_cancel, [this] { cmdinit_cancel(); });
  f.on(Event::Click, ctl::cmdmain_openfile, [this] { cmdmain_openfile(); });
  f.on(Event::Click, ctl::cmdmain_calculate, [this] { cmdmain_calculate(); });
  f.on(Event::Click, ctl::cmdsavetofile, [this] { cmdsavetofile(); });
  f.on(Event::Click, ctl::cmdnosave, [this] { cmdnosave(); });
  f.on(Event::Click, ctl::cmdmain_next, [this] { cmdmain_next(); });
  f.on(Event::Click, ctl::cmdquit, [this] { form_.close(); });
  f.on(Event::Click, ctl::mnuabout, [this] {
    if (showAbout) showAbout();
  });
  f.on(Event::Click, ctl::mnumenu_button, [this] { mnumenu_button(); });
  for (int k = 0; k < 3; ++k) {
    f.on(Event::Click, ctl::chkbz[k], [this] { Mean_Gs(); });
    f.on(Event::Click, ctl::chkhd[k], [this] { Mean_Rho(); });
  }
  for (int k = 0; k < 6; ++k) {
    f.on(Event::Click, ctl::chkhsl[k], [this] { Mean_W(); });
    f.on(Event::Click, ctl::chksyx[k], [this] {
      Calculate_Limits();
      showPlots();
    });
  }
  f.onResize([this] { onResize(); });
  // The window's files go with it.
  f.onClose([this] { data_.reset(); });
}

void SoilWindow::load() {
  background_.setUnit(Unit::Twips);
  background_.setFontName("MS Sans Serif");
  background_.setFontSize(9.75);
  background_.setFontBold(false);
  background_.currentX = 0;
  background_.currentY = 0;
}

void SoilWindow::onResize() {
  st_.MenuClicks = 0;
  const Geometry main = form_.at(ctl::Frammain).geometry;
  const Geometry init = form_.at(ctl::Framinit).geometry;
  form_.move(ctl::Frammain, form_.width - main.width - 120, 10);
  form_.move(ctl::Framcheckresult, 40, 10);
  form_.move(ctl::Framinit, form_.width - init.width - 120, main.height + 120);
  placePlots();
}

void SoilWindow::placePlots() {
  const Geometry main = form_.at(ctl::Frammain).geometry;
  const double height = std::max(kPlotsMinHeight, form_.height - 130);
  // Up to the command frame; where that leaves too little, to the window's
  // edge, under the command frame that "使用命令按钮" hides.
  const auto widthFrom = [&](double left) {
    const double w = form_.width - main.width - 240 - left;
    return w >= kPlotsMinWidth ? w : std::max(kPlotsMinWidth, form_.width - 120 - left);
  };
  Geometry g{kPlotsLeft, 10, widthFrom(kPlotsLeft), height};
  // Beside the check frame, but off the lines the last save printed on the
  // window: right of them, or else below them, where there is room.
  const Geometry lines = backgroundToForm ? backgroundToForm(printed_) : printed_;
  const double right = std::max(kPlotsLeft, lines.left + lines.width + 120);
  const double below = lines.top + lines.height + 120;
  if (lines.width > 0 && form_.width - main.width - 240 - right >= kPlotsMinWidth)
    g = {right, 10, widthFrom(right), height};
  else if (lines.width > 0 && form_.height - 130 - below >= kPlotsMinHeight)
    g = {40, below, widthFrom(40), form_.height - 130 - below};
  form_.setGeometry(ctl::picplots, g);
}

void SoilWindow::showPlots() {
  // A cone test the standard's check rejects is said on the check frame too.
  const std::optional<ConeCheck> check = coneCheck(plotState());
  form_.setCaption(ctl::Framcheckresult, check && check->retest
                                             ? "校验结果（" + coneCheckText(*check) + "）"
                                             : "校验结果");
  // One change either way: the view draws a control anew at every change.
  const std::string text = Soil_Plots_Description(plotState());
  if (form_.at(ctl::picplots).description != text)
    form_.setDescription(ctl::picplots, text);
  else
    form_.repaint(ctl::picplots);
}

void SoilWindow::mnumenu_button() {
  st_.MenuClicks = static_cast<std::int16_t>(st_.MenuClicks + 1);
  form_.setVisible(ctl::Frammain, st_.MenuClicks % 2 == 0);
}

void SoilWindow::Clear_Sample() {
  SoilRecord& s = st_;
  for (int k = 0; k < 3; ++k) {
    s.BzNo[k] = s.BzMass1[k] = s.BzMass2[k] = Value(0);
    form_.setText(ctl::txtbz[k], "");
    s.HdMass[k] = s.HdNo[k] = Value(0);
    form_.setText(ctl::txthd[k], "");
    for (int r : {2 * k, 2 * k + 1}) s.HslWet[r] = s.HslDry[r] = s.HslNo[r] = Value(0);
    form_.setText(ctl::txthsl[k], "");
    for (int r : {2 * k, 2 * k + 1}) {
      s.SyxWet[r] = s.SyxDry[r] = s.SyxNo[r] = Value(0);
      form_.setText(ctl::txtsyx[r], "");
    }
    s.ConeH1[k] = s.ConeH2[k] = Value(0);
    form_.setCaption(ctl::lblsyxh1[k], "");
    form_.setCaption(ctl::lblsyxh2[k], "");
    s.BzGs[k] = s.HdRho[k] = Value(0);
    for (int r : {2 * k, 2 * k + 1}) s.HslW[r] = s.SyxW[r] = Value(0);
  }
  s.SampleSite = s.SampleDepth = s.SampleNo = Value(" ");
  s.SoilClass = Value(std::string());
  s.SoilState.clear();
  s.CountBz = s.CountHd = s.CountHsl = s.HasLimits = Value(0);
  for (Value* v : {&s.ResG, &s.ResRho, &s.ResW, &s.ResWL, &s.ResWP, &s.ResIP, &s.ResIL, &s.ResRd,
                   &s.ResE, &s.ResN, &s.ResSr, &s.ResWm, &s.ResRl, &s.LimitWL})
    *v = Value(0);
  s.ResWc = 0;
  s.LimitWP = 0;
  form_.setCaption(ctl::lblbz_g, "G=");
  form_.setCaption(ctl::lblhd_r, "R=");
  form_.setCaption(ctl::lblhsl_w, "W=");
  form_.setCaption(ctl::lblsyx_w, kLimitsResetCaption);
  // The plots showed the sample just cleared; the next one's go beside the
  // check frame again.
  form_.setVisible(ctl::picplots, false);
  form_.setDescription(ctl::picplots, "");
  printed_ = {};
  placePlots();
}

void SoilWindow::tell(const std::string& text) {
  dialogs_.messageBox(text, {}, Buttons::OK, Icon::Warning);
}

void SoilWindow::End_Of_Data() {
  data_.reset();
  form_.setEnabled(ctl::cmdmain_calculate, false);
}

void SoilWindow::cmdmain_init() {
  Clear_Sample();
  form_.setVisible(ctl::Framinit, true);
  form_.setEnabled(ctl::Frammain, false);
}

void SoilWindow::cmdinit_ok() {
  st_.BzpFile = Value(programFile(Trim(form_.at(ctl::txtbzp_name).text)));
  st_.HdFile = Value(programFile(Trim(form_.at(ctl::txthd_name).text)));
  st_.LhFile = Value(programFile(Trim(form_.at(ctl::txtlh_name).text)));
  form_.setVisible(ctl::Framinit, false);
  form_.setEnabled(ctl::Frammain, true);
  form_.setEnabled(ctl::cmdmain_openfile, true);
  form_.setEnabled(ctl::cmdmain_next, true);
  Load_Libraries();
}

void SoilWindow::cmdinit_cancel() {
  form_.setVisible(ctl::Framinit, false);
  form_.setEnabled(ctl::Frammain, true);
}

void SoilWindow::cmdmain_calculate() {
  if (!Calculate_Sample()) return;
  form_.setVisible(ctl::Framcheckresult, true);
  form_.setEnabled(ctl::Frammain, false);
  form_.setCaption(ctl::cmdmain_calculate, "计算(下一个)");
  Mean_Gs();
  Mean_Rho();
  Mean_W();
  Calculate_Limits();
  showPlots();
  form_.setVisible(ctl::picplots, true);
}

void SoilWindow::cmdnosave() {
  form_.setVisible(ctl::Framcheckresult, false);
  form_.setEnabled(ctl::Frammain, true);
  focusNextSample();
}

void SoilWindow::focusNextSample() {
  // The next sample while there is one; else the next round.
  form_.requestFocus(form_.reachable(ctl::cmdmain_calculate) ? ControlId(ctl::cmdmain_calculate)
                                                             : ControlId(ctl::cmdmain_next));
}

void SoilWindow::cmdmain_next() {
  Clear_Sample();
  form_.setEnabled(ctl::cmdmain_openfile, true);
  form_.setEnabled(ctl::cmdmain_calculate, false);
  data_.reset();
}

std::string SoilWindow::programFile(const std::string& name) const {
  namespace fs = std::filesystem;
  const std::string exact = programDir_ + "/" + name;
  std::error_code ec;
  if (name.empty() || fs::exists(exact, ec)) return exact;
  const fs::path wanted(name);
  if (wanted.has_parent_path()) return exact;
  for (fs::directory_iterator it(programDir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (sameUCase(candidate, name)) return programDir_ + "/" + candidate;
  }
  return exact;
}

}  // namespace kv::soil
