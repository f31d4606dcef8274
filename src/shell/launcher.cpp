#include "shell/launcher.h"

#include <utility>

namespace kv::shell {

namespace {

void call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

Launcher::Launcher(std::string programDir)
    : programDir_(std::move(programDir)), form_("frmkorvane", Unit::Twips) {
  form_.caption = "Korvane";
  form_.borderless = true;
  form_.centred = true;
  form_.width = 7650;
  form_.height = 6030;
  form_.font = Font{"宋体", 9, false};

  Control picture = makeControl(ControlKind::Picture, "imgsplash", "", "", {0, 0, 7650, 6030});
  picture.text = programDir_ + "/splash.png";
  picture.border = false;
  form_.add(picture);

  struct ButtonRow {
    const char* name;
    double top;
    const char* caption;
  };
  const ButtonRow buttons[] = {
      {"cmdstart_jlct", 1440, "进入静力触探综合成果整理"},
      {"start_shd", 2760, "进入土壤常规试验成果整理"},
      {"cmdend_to_system", 4080, "退出本系统"},
  };
  for (const ButtonRow& b : buttons) {
    Control c = makeControl(ControlKind::Button, b.name, "", b.caption, {1800, b.top, 4095, 855});
    c.font = Font{"宋体", 12, true};
    form_.add(c);
  }

  form_.on(Event::Click, "cmdstart_jlct", [this] { call(openCpt); });
  form_.on(Event::Click, "start_shd", [this] { call(openSoil); });
  form_.on(Event::Click, "cmdend_to_system", [this] { call(exitProgram); });
}

}  // namespace kv::shell
