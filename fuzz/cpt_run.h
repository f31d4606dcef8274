// A CPT window on the scratch program folder, as the harnesses drive it.
#pragma once

#include "cpt/controls.h"
#include "cpt/window.h"
#include "fuzz_support.h"
#include "support/recording_canvas.h"

namespace kv::fuzz {

struct CptRun {
  AnyDialogs d;
  RecordingCanvas screen, printer;
  cpt::CptWindow w{d, screen, printer, scratch().string()};
  Form& f = w.form();

  CptRun() { w.load(); }
  // "初始化程序", then "打开数据文件" choosing path.
  void open(const std::string& path) {
    clickIfReachable(f, cpt::ctl::cmdinit_data);
    d.openPath = path;
    clickIfReachable(f, cpt::ctl::cmdopenfile);
  }
};

}  // namespace kv::fuzz
