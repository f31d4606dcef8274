#include "shell/launcher.h"

#include <utility>

#include "shell/controls.h"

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

  form_.declare({
      {ctl::imgsplash, {}, "", {0, 0, 7650, 6030}},
      {ctl::cmdstart_jlct, {}, "进入静力触探综合成果整理", {1800, 1440, 4095, 855}},
      {ctl::start_shd, {}, "进入土壤常规试验成果整理", {1800, 2760, 4095, 855}},
      {ctl::cmdend_to_system, {}, "退出本系统", {1800, 4080, 4095, 855}},
  });
  Control& picture = form_.edit(ctl::imgsplash);
  picture.text = programDir_ + "/splash.png";
  picture.border = false;
  for (const auto& b : {ctl::cmdstart_jlct, ctl::start_shd, ctl::cmdend_to_system})
    form_.edit(b).font = Font{"宋体", 12, true};

  form_.on(Event::Click, ctl::cmdstart_jlct, [this] { call(openCpt); });
  form_.on(Event::Click, ctl::start_shd, [this] { call(openSoil); });
  form_.on(Event::Click, ctl::cmdend_to_system, [this] { call(exitProgram); });
}

}  // namespace kv::shell
