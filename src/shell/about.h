// The about boxes of the two module windows: frmjlcthelp (CPT) and frmshdhelp
// (soil tests). Each owns its Form; the module window's help menu shows it
// modeless, and its "确   定" button closes it.
#pragma once

#include <string>
#include <string_view>

#include "form/dialogs.h"
#include "form/form.h"

namespace kv::shell {

// Texts of our own that both boxes show.
inline constexpr const char* kProductLongName = "Korvane 岩土工程数据处理系统";
inline constexpr const char* kRightsNotice = "© 2026 Korvane 开发组";
// Lines of the CPT box's notice text box, joined by "\n".
inline constexpr const char* kNoticeText =
    "本软件由 Korvane 开发组编制\n问题和建议请告知 Korvane 开发组";
// The help page in the program folder, and the title of the program's own
// window that shows it where the desktop has no handler for it.
inline constexpr const char* kHelpPage = "Korvane.htm";
inline constexpr const char* kHelpTitle = "帮助 - Korvane";

// The text of an HTML page's bytes as UTF-8: GBK when the page says so
// (gbk, gb2312, gb18030) or when it is not well-formed UTF-8, else as it is.
std::string htmlPageText(std::string_view bytes);

// Frame, panels and text box shared by both boxes.
class AboutBox {
 public:
  AboutBox(const AboutBox&) = delete;
  AboutBox& operator=(const AboutBox&) = delete;

  Form& form() { return form_; }
  const Form& form() const { return form_; }

 protected:
  // `moduleName` and the two versions fill SSPanel3, SSPanel2 and SSPanel4.
  AboutBox(std::string formName, std::string caption, double height, const std::string& moduleName,
           const std::string& productVersion, const std::string& moduleVersion,
           const std::string& notice);
  // A button in the font of the boxes' buttons, 2295 x 615 twips.
  void addButton(Key<ControlKind::Button> key, const std::string& caption, double left, double top);

  Form form_;
};

// frmjlcthelp "关于静力触探": the help button opens Korvane.htm of the program
// folder with the desktop's handler, or in a window of the program where the
// desktop has none.
class CptAbout : public AboutBox {
 public:
  CptAbout(Dialogs& dialogs, std::string programDir);

  // The help page the help button opens: Korvane.htm in the program folder,
  // or a file of that name in another letter case when the exact one is absent.
  std::string helpPagePath() const;

 private:
  void Show_Help();

  Dialogs& dialogs_;
  std::string programDir_;
};

// frmshdhelp "关于土壤常规试验成果整理": one button that closes it.
class SoilAbout : public AboutBox {
 public:
  SoilAbout(Dialogs& dialogs, std::string programDir);
};

}  // namespace kv::shell
