// The start-up window: three large buttons on the splash picture. The module
// windows are opened through the callbacks, so the launcher knows none of them.
#pragma once

#include <functional>
#include <string>

#include "form/form.h"

namespace kv::shell {

class Launcher {
 public:
  // programDir: the program's own folder (holds splash.png).
  explicit Launcher(std::string programDir);

  Form& form() { return form_; }
  const Form& form() const { return form_; }
  const std::string& programDir() const { return programDir_; }

  // Called by the buttons; an unset callback does nothing.
  std::function<void()> openCpt;      // "进入静力触探综合成果整理"
  std::function<void()> openSoil;     // "进入土壤常规试验成果整理"
  std::function<void()> exitProgram;  // "退出本系统": ends the program at once

 private:
  std::string programDir_;
  Form form_;
};

}  // namespace kv::shell
