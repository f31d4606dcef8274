// A folder of its own per test, with result files written into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "site/synthetic.h"
#include "textio/gbk.h"

namespace kv::site::testing {

namespace fs = std::filesystem;

class SiteFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process in the name: builds in other folders run the same tests at once.
    dir = fs::temp_directory_path() / ("korvane_site_" + std::string(info->test_suite_name()) +
                                       "_" + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes bytes as they stand (GBK already) to a file of the folder.
  std::string put(const std::string& name, const std::string& bytes) const {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Writes UTF-8 text as GBK.
  std::string putText(const std::string& name, const std::string& utf8) const {
    return put(name, utf8ToGbk(utf8));
  }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string resultFile(const std::string& name, const std::vector<synthetic::Hole>& holes) const {
    return put(name, synthetic::resultFileBytes(holes));
  }

  fs::path dir;
  const std::string program = KORVANE_PROGRAMDIR;
};

// A hole of the given layers (bottom, Ps in MPa), numbered.
inline synthetic::Hole hole(const std::string& number,
                            std::initializer_list<std::pair<double, double>> layers) {
  synthetic::Hole h;
  h.number = number;
  int stratum = 0;
  for (const auto& [bottom, ps] : layers) h.layers.push_back({bottom, ps, ++stratum});
  h.depth = h.layers.back().bottom;
  return h;
}

}  // namespace kv::site::testing
