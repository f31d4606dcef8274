#include "soillab/window.h"

#include <algorithm>
#include <filesystem>

namespace kv::soil {

namespace {

const Rgb kFace = 0xF0F0F0;  // the desktop's face colour for windows and frames
const Font kRowLabelFont{"MS Sans Serif", 9, false};
// The plots' panel: right of the check frame (left 40, 8172 wide), at least
// this wide and this far from the window's bottom edge.
constexpr double kPlotsLeft = 40 + 8172 + 120;
constexpr double kPlotsMinWidth = 3600;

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
  f.escapeKey = "cmdnosave";
  f.width = 12000;
  f.height = 8500;
  // The frames are opaque, so they cover the lines printed on the window.
  f.backColor = kFace;
  using K = ControlKind;
  auto add = [&f](ControlKind kind, const std::string& name, int index, const std::string& parent,
                  const std::string& caption, Geometry g) -> Control& {
    return f.add(makeControl(kind, name, parent, caption, g, index));
  };

  // Menus: only the about item and the button switch act.
  add(K::Menu, "mnufile", -1, "", "文件操作", {});
  const char* fileItems[][2] = {
      {"mnufile_init", "数据准备"},  {"mnufile_sep1", "-"},   {"mnufile_openfile", "打开数据文件"},
      {"mnufile_calculate", "计算"}, {"mnufile_sep2", "-"},   {"mnufile_next", "进入下一轮"},
      {"mnufile_sep3", "-"},         {"mnufile_quit", "退出"}};
  for (auto& item : fileItems) add(K::MenuItem, item[0], -1, "mnufile", item[1], {});
  add(K::Menu, "mnuother", -1, "", "其他选项", {});
  add(K::MenuItem, "mnuother_more", -1, "mnuother", "待续", {});
  add(K::Menu, "mnuhelp", -1, "", "热线帮助", {});
  add(K::MenuItem, "mnuabout", -1, "mnuhelp", "有关本软件", {}).shortcut = "F1";
  add(K::Menu, "mnumenu_button", -1, "", "使用命令按钮", {});

  // The sample's plots beside the check frame; declared first, so that the
  // frames lie above it where a small screen makes them meet.
  add(K::Drawing, "picplots", -1, "", "", {kPlotsLeft, 10, 3600, 7092}).backColor = 0xFFFFFF;
  f.setVisible("picplots", false);
  f.onPaint("picplots", [this](Canvas& c, double width, double height) {
    Draw_Soil_Plots(c, {0, 0, width, height}, plotState());
  });

  // Command frame.
  add(K::Frame, "Frammain", -1, "", "主模块", {120, 240, 2895, 6015}).backColor = kFace;
  add(K::Button, "cmdmain_init", -1, "Frammain", "准备数据库", {360, 1080, 2175, 615});
  // Two pixels high, so the sunken rule has room to show.
  add(K::Line, "Line1", -1, "Frammain", "", {360, 2040, 2172, 30});
  add(K::Button, "cmdmain_openfile", -1, "Frammain", "打开数据文件", {360, 2400, 2172, 612})
      .enabled = false;
  add(K::Button, "cmdmain_calculate", -1, "Frammain", "计    算", {360, 3240, 2172, 612}).enabled =
      false;
  add(K::Button, "cmdmain_next", -1, "Frammain", " 进入下一轮", {360, 4080, 2172, 612});
  add(K::Button, "cmdquit", -1, "Frammain", "退出", {360, 4920, 2172, 612});

  // Library frame.
  add(K::Frame, "Framinit", -1, "", "基本数据库", {5640, 8040, 8172, 1812}).backColor = kFace;
  f.setVisible("Framinit", false);
  const char* libs[][3] = {{"lblbzp_name", "比重瓶库文件", "txtbzp_name"},
                           {"lblhd_name", "环刀库文件", "txthd_name"},
                           {"lbllh_name", "称量盒库文件", "txtlh_name"}};
  const char* defaults[] = {"BZP.DAT", "HD.DAT", "LH.DAT"};
  for (int i = 0; i < 3; ++i) {
    const double top = 360 + 480 * i;
    add(K::Label, libs[i][0], -1, "Framinit", libs[i][1], {240, top, 1455, 255});
    Control& box = add(K::TextBox, libs[i][2], -1, "Framinit", "", {1800, top, 2052, 288});
    box.text = defaults[i];
    box.buddy = libs[i][0];
  }
  add(K::Button, "cmdinit_ok", -1, "Framinit", "确定", {4560, 480, 3372, 372});
  add(K::Button, "cmdinit_cancel", -1, "Framinit", "取消", {4560, 1080, 3372, 372});

  // Check frame with its heading, four test frames and results.
  add(K::Frame, "Framcheckresult", -1, "", "校验结果", {2760, 360, 8172, 7092}).backColor = kFace;
  f.setVisible("Framcheckresult", false);
  const char* heading[][3] = {{"lblwz", "里程桩号:", "txtwz"},
                              {"lbldeep", "取样深度:", "txtdeep"},
                              {"lblno", "试样编号:", "txtno"}};
  const double headLeft[] = {120, 3000, 5760}, boxLeft[] = {1200, 4080, 6840},
               boxWidth[] = {1695, 1575, 1215};
  for (int i = 0; i < 3; ++i) {
    add(K::Label, heading[i][0], -1, "Framcheckresult", heading[i][1],
        {headLeft[i], 480, 1035, 255});
    add(K::TextBox, heading[i][2], -1, "Framcheckresult", "", {boxLeft[i], 480, boxWidth[i], 288})
        .buddy = heading[i][0];
  }
  struct TestFrame {
    const char *frame, *caption, *test, *rowCaption;
    double left, top, height, rowTop, rowStep;
    int rows;
  };
  const TestFrame frames[] = {
      {"Framcheckhd", "天然容重", "hd", "环刀编号", 120, 960, 1452, 360, 360, 3},
      {"Framcheckbz", "比重", "bz", "比重瓶编号", 4200, 960, 1452, 360, 360, 3},
      {"Framcheckhsl", "天然含水量", "hsl", "铝盒编号", 120, 2880, 3252, 360, 480, 6},
      {"Framchecksyx", "塑液限含水量", "syx", "铝盒编号", 4200, 2880, 3252, 1080, 360, 6},
  };
  for (const TestFrame& t : frames) {
    add(K::Frame, t.frame, -1, "Framcheckresult", t.caption, {t.left, t.top, 3852, t.height});
    const std::string test = t.test;
    for (int k = 0; k < t.rows; ++k) {
      const double top = t.rowTop + t.rowStep * k;
      // Up to the value box, a point smaller than the window's face: room for
      // "比重瓶编号" with a three-digit number, a box number up to 32767.
      add(K::Label, "lbl" + test, k, t.frame, t.rowCaption, {120, top, 1320, 255}).font =
          kRowLabelFont;
      // Every row reads the same captions: the test and the row tell them apart.
      const std::string row = std::string(t.caption) + " 第" + std::to_string(k + 1) + "行";
      Control& box = add(K::TextBox, "txt" + test, k, t.frame, "", {1440, top, 1332, 288});
      box.readOnly = true;
      box.buddy = controlKey("lbl" + test, k);
      box.accessibleName = row + " " + t.rowCaption;
      add(K::CheckBox, "chk" + test, k, t.frame, "确认", {3000, top, 735, 255}).accessibleName =
          row + " 确认";
    }
  }
  add(K::Label, "lblh1", -1, "Framchecksyx", "h1", {120, 360, 600, 252});
  add(K::Label, "lblh2", -1, "Framchecksyx", "h2", {120, 720, 600, 252});
  for (int g = 0; g < 3; ++g) {
    for (const auto& [reading, top] : {std::pair{"h1", 360.0}, std::pair{"h2", 720.0}}) {
      Control& l = add(K::Label, std::string("lblsyx") + reading, g, "Framchecksyx", "",
                       {1080.0 + 960 * g, top, 732, 252});
      l.align = Align::Center;
      l.accessibleName = std::string(reading) + " 第" + std::to_string(g + 1) + "组";
    }
  }
  add(K::Label, "lblhd_r", -1, "Framcheckresult", "R=", {120, 2520, 3852, 252}).align =
      Align::Center;
  add(K::Label, "lblbz_g", -1, "Framcheckresult", "G=", {4200, 2520, 3852, 252}).align =
      Align::Center;
  add(K::Label, "lblhsl_w", -1, "Framcheckresult", "W=", {120, 6240, 3852, 252}).align =
      Align::Center;
  add(K::Label, "lblsyx_w", -1, "Framcheckresult", "WL=        WP=", {4200, 6240, 3852, 252})
      .align = Align::Center;
  add(K::Button, "cmdsavetofile", -1, "Framcheckresult", "存入文件", {600, 6600, 3252, 372});
  add(K::Button, "cmdnosave", -1, "Framcheckresult", "不存盘", {4320, 6600, 3372, 372});
}

void SoilWindow::wireHandlers() {
  Form& f = form_;
  f.on(Event::Click, "cmdmain_init", [this] { cmdmain_init(); });
  f.on(Event::Click, "cmdinit_ok", [this] { cmdinit_ok(); });
  f.on(Event::Click, "cmdinit_cancel", [this] { cmdinit_cancel(); });
  f.on(Event::Click, "cmdmain_openfile", [this] { cmdmain_openfile(); });
  f.on(Event::Click, "cmdmain_calculate", [this] { cmdmain_calculate(); });
  f.on(Event::Click, "cmdsavetofile", [this] { cmdsavetofile(); });
  f.on(Event::Click, "cmdnosave", [this] { cmdnosave(); });
  f.on(Event::Click, "cmdmain_next", [this] { cmdmain_next(); });
  f.on(Event::Click, "cmdquit", [this] { form_.close(); });
  f.on(Event::Click, "mnuabout", [this] {
    if (showAbout) showAbout();
  });
  f.on(Event::Click, "mnumenu_button", [this] { mnumenu_button(); });
  for (int k = 0; k < 3; ++k) {
    f.on(Event::Click, controlKey("chkbz", k), [this] { Mean_Gs(); });
    f.on(Event::Click, controlKey("chkhd", k), [this] { Mean_Rho(); });
  }
  for (int k = 0; k < 6; ++k) {
    f.on(Event::Click, controlKey("chkhsl", k), [this] { Mean_W(); });
    f.on(Event::Click, controlKey("chksyx", k), [this] {
      Calculate_Limits();
      form_.repaint("picplots");
    });
  }
  f.onResize([this] { onResize(); });
  // The window's files go with it.
  f.onClose([this] { data_.reset(); });
}

void SoilWindow::load() {
  background_.setUnit(CanvasUnit::Twips);
  background_.setFontName("MS Sans Serif");
  background_.setFontSize(9.75);
  background_.setFontBold(false);
  background_.currentX = 0;
  background_.currentY = 0;
}

void SoilWindow::onResize() {
  st_.MenuClicks = 0;
  const Geometry main = form_.at("Frammain").geometry;
  const Geometry init = form_.at("Framinit").geometry;
  form_.move("Frammain", form_.width - main.width - 120, 10);
  form_.move("Framcheckresult", 40, 10);
  form_.move("Framinit", form_.width - init.width - 120, main.height + 120);
  // Up to the command frame; where that leaves too little, to the window's
  // edge, under the command frame that "使用命令按钮" hides.
  double width = form_.width - main.width - 240 - kPlotsLeft;
  if (width < kPlotsMinWidth) width = std::max(kPlotsMinWidth, form_.width - 120 - kPlotsLeft);
  form_.setGeometry("picplots", {kPlotsLeft, 10, width, std::max(3600.0, form_.height - 130)});
}

void SoilWindow::mnumenu_button() {
  st_.MenuClicks = static_cast<std::int16_t>(st_.MenuClicks + 1);
  form_.setVisible("Frammain", st_.MenuClicks % 2 == 0);
}

void SoilWindow::Clear_Sample() {
  SoilRecord& s = st_;
  for (int k = 0; k < 3; ++k) {
    s.BzNo[k] = s.BzMass1[k] = s.BzMass2[k] = Value(0);
    form_.setText(controlKey("txtbz", k), "");
    s.HdMass[k] = s.HdNo[k] = Value(0);
    form_.setText(controlKey("txthd", k), "");
    for (int r : {2 * k, 2 * k + 1}) s.HslWet[r] = s.HslDry[r] = s.HslNo[r] = Value(0);
    form_.setText(controlKey("txthsl", k), "");
    for (int r : {2 * k, 2 * k + 1}) {
      s.SyxWet[r] = s.SyxDry[r] = s.SyxNo[r] = Value(0);
      form_.setText(controlKey("txtsyx", r), "");
    }
    s.ConeH1[k] = s.ConeH2[k] = Value(0);
    form_.setCaption(controlKey("lblsyxh1", k), "");
    form_.setCaption(controlKey("lblsyxh2", k), "");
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
  form_.setCaption("lblbz_g", "G=");
  form_.setCaption("lblhd_r", "R=");
  form_.setCaption("lblhsl_w", "W=");
  form_.setCaption("lblsyx_w", kLimitsResetCaption);
  // The plots showed the sample just cleared.
  form_.setVisible("picplots", false);
}

void SoilWindow::tell(const std::string& text) {
  dialogs_.messageBox(text, {}, Buttons::OK, Icon::Warning);
}

void SoilWindow::End_Of_Data() {
  data_.reset();
  form_.setEnabled("cmdmain_calculate", false);
}

void SoilWindow::cmdmain_init() {
  Clear_Sample();
  form_.setVisible("Framinit", true);
  form_.setEnabled("Frammain", false);
}

void SoilWindow::cmdinit_ok() {
  st_.BzpFile = Value(programFile(Trim(form_.at("txtbzp_name").text)));
  st_.HdFile = Value(programFile(Trim(form_.at("txthd_name").text)));
  st_.LhFile = Value(programFile(Trim(form_.at("txtlh_name").text)));
  form_.setVisible("Framinit", false);
  form_.setEnabled("Frammain", true);
  form_.setEnabled("cmdmain_openfile", true);
  form_.setEnabled("cmdmain_next", true);
  Load_Libraries();
}

void SoilWindow::cmdinit_cancel() {
  form_.setVisible("Framinit", false);
  form_.setEnabled("Frammain", true);
}

void SoilWindow::cmdmain_calculate() {
  if (!Calculate_Sample()) return;
  form_.setVisible("Framcheckresult", true);
  form_.setEnabled("Frammain", false);
  form_.setCaption("cmdmain_calculate", "计算(下一个)");
  Mean_Gs();
  Mean_Rho();
  Mean_W();
  Calculate_Limits();
  form_.setVisible("picplots", true);
}

void SoilWindow::cmdnosave() {
  form_.setVisible("Framcheckresult", false);
  form_.setEnabled("Frammain", true);
}

void SoilWindow::cmdmain_next() {
  Clear_Sample();
  form_.setEnabled("cmdmain_openfile", true);
  form_.setEnabled("cmdmain_calculate", false);
  data_.reset();
}

std::string SoilWindow::programFile(const std::string& name) const {
  namespace fs = std::filesystem;
  const std::string exact = programDir_ + "/" + name;
  std::error_code ec;
  if (name.empty() || fs::exists(exact, ec)) return exact;
  const fs::path wanted(name);
  if (wanted.has_parent_path()) return exact;
  const std::string folded = UCase(name);
  for (fs::directory_iterator it(programDir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (UCase(candidate) == folded) return programDir_ + "/" + candidate;
  }
  return exact;
}

}  // namespace kv::soil
