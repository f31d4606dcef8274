#include "shell/about.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/controls.h"
#include "shell/program_folder.h"
#include "textio/encoding.h"
#include "textio/textfile.h"

namespace kv::shell {

namespace {

constexpr double kButtonWidth = 2295, kButtonHeight = 615;

// The charset a page declares in its head (<meta charset=...> or the
// http-equiv form), or empty.
std::string_view declaredCharset(std::string_view html) {
  const std::string_view head = html.substr(0, std::min(html.find("</head"), html.size()));
  const std::string_view key = "charset";
  for (std::size_t at = 0; at + key.size() <= head.size(); ++at) {
    if (!sameUCase(head.substr(at, key.size()), key)) continue;
    std::size_t i = at + key.size();
    while (i < head.size() &&
           (head[i] == ' ' || head[i] == '=' || head[i] == '"' || head[i] == '\''))
      ++i;
    std::size_t end = i;
    while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) ||
                                 head[end] == '-' || head[end] == '_'))
      ++end;
    if (end > i) return head.substr(i, end - i);
  }
  return {};
}

}  // namespace

std::string htmlPageText(std::string_view bytes) {
  const std::string_view charset = declaredCharset(bytes);
  // A page in plain ASCII reads the same either way.
  bool gbk = !looksLikeUtf8(bytes);
  for (std::string_view name : {"gbk", "gb2312", "gb18030", "cp936", "x-gbk"})
    gbk = gbk || sameUCase(charset, name);
  return gbk ? gbkToUtf8(bytes) : std::string(bytes);
}

AboutBox::AboutBox(std::string formName, std::string caption, double height,
                   const std::string& moduleName, const std::string& productVersion,
                   const std::string& moduleVersion, const std::string& notice)
    : form_(std::move(formName), Unit::Twips) {
  form_.caption = std::move(caption);
  form_.fixedDialog = true;
  form_.centred = true;
  form_.width = 6390;
  form_.height = height;
  form_.font = {"宋体", 9};

  const ControlId frame = ctl::SSFrame1;
  form_.declare({
      {ctl::SSFrame1, {}, "", {120, 240, 5895, 4095}},
      {ctl::SSPanel1, frame, kProductLongName, {600, 480, 4935, 615}},
      {ctl::SSPanel2, frame, productVersion, {2280, 1200, 1695, 375}},
      {ctl::SSPanel3, frame, moduleName, {1320, 1680, 3615, 495}},
      {ctl::SSPanel4, frame, moduleVersion, {2280, 2280, 1695, 375}},
      {ctl::SSPanel5, frame, kRightsNotice, {2040, 2760, 2295, 495}},
      {ctl::Text1, frame, "", {1320, 3240, 3615, 735}},
  });
  for (const auto& p : {ctl::SSPanel1, ctl::SSPanel2, ctl::SSPanel3, ctl::SSPanel4, ctl::SSPanel5})
    form_.edit(p).align = Align::Center;
  // The two names in 隶书; the sizes fit the longest text into its panel.
  form_.edit(ctl::SSPanel1).font = form_.edit(ctl::SSPanel3).font = {"隶书", 15};

  Control& text = form_.edit(ctl::Text1);
  text.text = notice;
  text.multiLine = true;
  text.readOnly = true;
  text.border = false;
  text.align = Align::Center;
  text.accessibleName = "说明";
}

void AboutBox::addButton(Key<ControlKind::Button> key, const std::string& caption, double left,
                         double top) {
  form_.declare({{key, {}, caption, {left, top, kButtonWidth, kButtonHeight}}});
  form_.edit(key).font = {"幼圆", 12};
}

CptAbout::CptAbout(Dialogs& dialogs, std::string programDir)
    : AboutBox("frmjlcthelp", "关于静力触探", 5340, "静力触探综合成果整理", "VER：1.0", "VER：4.0",
               kNoticeText),
      dialogs_(dialogs),
      programDir_(std::move(programDir)) {
  addButton(ctl::cmdhelp, "帮助", 600, 4560);
  addButton(ctl::cmdquit, "确   定", 3480, 4560);
  form_.defaultKey = form_.escapeKey = ctl::cmdquit;
  form_.on(Event::Click, ctl::cmdhelp, [this] { Show_Help(); });
  form_.on(Event::Click, ctl::cmdquit, [this] { form_.close(); });
}

std::string CptAbout::helpPagePath() const {
  const std::filesystem::path dir(programDir_);
  return findInFolder(dir, kHelpPage).value_or(dir / kHelpPage).string();
}

void CptAbout::Show_Help() {
  // The page is handed to the desktop's handler for HTML as a file; a desktop
  // without one (a bare X server, a terminal session) gets the page in the
  // program's own window. The box stays open and usable whatever the outcome.
  const std::string page = helpPagePath();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(page, ec)) {
    dialogs_.messageBox("帮助页面无法打开，文件不存在：\n" + page, {}, Buttons::OK, Icon::Warning);
    return;
  }
  if (dialogs_.openDocument(page)) return;
  std::ifstream in(page, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::string folder = std::filesystem::path(page).parent_path().string();
  if (in.is_open() && !in.bad() && dialogs_.showPage(kHelpTitle, htmlPageText(bytes), folder))
    return;
  dialogs_.messageBox("帮助页面无法打开：\n" + page, {}, Buttons::OK, Icon::Warning);
}

SoilAbout::SoilAbout(Dialogs&, std::string)
    : AboutBox("frmshdhelp", "关于土壤常规试验成果整理", 5145, "土壤常规试验成果整理", "VER：2.0",
               "VER：1.0", "") {
  addButton(ctl::Command1, "确   定", 3120, 4440);
  form_.defaultKey = form_.escapeKey = ctl::Command1;
  form_.on(Event::Click, ctl::Command1, [this] { form_.close(); });
}

}  // namespace kv::shell
