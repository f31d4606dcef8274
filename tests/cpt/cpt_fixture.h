// A CPT window on a temporary program folder, driven by scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cpt/controls.h"
#include "cpt/window.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "support/test_folder.h"
#include "textio/textfile.h"

namespace kv::cpt::testing {

namespace fs = std::filesystem;

// Joins UTF-8 lines with CR LF and converts them to GBK.
inline std::string gbkLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return utf8ToGbk(s);
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class CptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = kv::test::freshTestFolder("korvane_cpt_");
    fs::copy_file(fs::path(KORVANE_PROGRAMDIR) / "basic.dat", dir / "basic.dat");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes a GBK file of CR LF lines into the program folder.
  std::string put(const std::string& name, const std::vector<std::string>& lines) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << gbkLines(lines);
    return p.string();
  }

  void start() {
    w = std::make_unique<CptWindow>(d, screen, printer, dir.string());
    w->load();
  }
  Form& form() { return w->form(); }
  CptState& st() { return w->state(); }

  // "初始化程序" then "打开数据文件" on `path`, answering the messages that
  // opening must show (an empty text accepts any message).
  void open(const std::string& path, const std::vector<std::string>& messages = {}) {
    form().click(cpt::ctl::cmdinit_data);
    d.open(path);
    for (const auto& m : messages) d.message(Answer::OK, m);
    form().click(cpt::ctl::cmdopenfile);
  }
  // "开始计算、绘图" with the display scale 1 and a layering answer.
  void calculate(const std::string& layering) {
    d.input("1").input(layering);
    form().click(cpt::ctl::cmdBegin_calculate);
  }
  double ps(int k) { return st().PsSeries[k].num(); }

  fs::path dir;
  ScriptedDialogs d;
  RecordingCanvas screen, printer;
  std::unique_ptr<CptWindow> w;
};

}  // namespace kv::cpt::testing
