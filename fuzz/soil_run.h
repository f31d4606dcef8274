// A soil-test window on the scratch program folder, as the harnesses drive it.
#pragma once

#include "fuzz_support.h"
#include "soillab/controls.h"
#include "soillab/window.h"
#include "support/recording_canvas.h"

namespace kv::fuzz {

struct SoilRun {
  AnyDialogs d;
  RecordingCanvas background{Unit::Twips, 9.75};
  soil::SoilWindow w{d, background, scratch().string()};
  Form& f = w.form();

  SoilRun() { w.load(); }
  // "准备数据库" and "确定" with the libraries the folder holds, then
  // "打开数据文件" choosing path.
  void open(const std::string& path) {
    clickIfReachable(f, soil::ctl::cmdmain_init);
    clickIfReachable(f, soil::ctl::cmdinit_ok);
    d.openPath = path;
    clickIfReachable(f, soil::ctl::cmdmain_openfile);
  }
};

}  // namespace kv::fuzz
