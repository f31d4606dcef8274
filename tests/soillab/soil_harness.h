// A soil window in a scratch program folder, driven as a user would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "soillab/controls.h"
#include "soillab/window.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "support/test_folder.h"
#include "textio/textfile.h"

namespace kv::soil::test {

// Lines joined with CR LF (and one after the last), in GBK.
inline std::string gbkLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return utf8ToGbk(s);
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SoilHarness : public ::testing::Test {
 protected:
  SoilHarness() {
    dir = kv::test::freshTestFolder("korvane-soil-").string();
    window = std::make_unique<SoilWindow>(dialogs, background, dir);
    window->load();
  }
  ~SoilHarness() override { std::filesystem::remove_all(dir); }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  void file(const std::string& name, std::initializer_list<std::string> lines) {
    writeBytes(path(name), gbkLines(lines));
  }
  // The three libraries of the worked examples: pycnometer 1 (150, 50),
  // ring 1 (40, 60), boxes 1 to 7 of 20 g.
  void standardLibraries() {
    file("BZP.DAT", {"no,full,empty", "1,150.000,50.000"});
    file("HD.DAT", {"no,mass,volume", "1,40,60"});
    file("LH.DAT", {"no,mass", "1,20", "2,20", "3,20", "4,20", "5,20", "6,20", "7,20"});
  }
  void loadLibraries() {
    form().click(soil::ctl::cmdmain_init);
    form().click(soil::ctl::cmdinit_ok);
  }
  void openData(const std::string& name) {
    dialogs.open(path(name));
    form().click(soil::ctl::cmdmain_openfile);
  }
  // Libraries loaded, the data file opened and its first sample calculated.
  void firstSample(std::initializer_list<std::string> data) {
    file("S.DAT", data);
    loadLibraries();
    openData("S.DAT");
    form().click(soil::ctl::cmdmain_calculate);
  }

  Form& form() { return window->form(); }
  SoilRecord& st() { return window->state(); }
  std::string caption(const ControlId& key) { return form().at(key).caption; }
  std::string text(const ControlId& key) { return form().at(key).text; }

  std::string dir;
  ScriptedDialogs dialogs;
  RecordingCanvas background{Unit::Twips, 9.75};
  std::unique_ptr<SoilWindow> window;
};

}  // namespace kv::soil::test
