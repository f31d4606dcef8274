// The profile of 200 holes on one long sheet into a PDF file, next to the
// same 200 holes as single results sheets through the sheet exporter
// (korvane-sheets), timed in the same run; the ratio is the figure.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "app/sheet_export.h"
#include "qtui/fonts.h"
#include "qtui/profile_export.h"

namespace {

constexpr int kHoles = 200;
constexpr int kRounds = 3;

// The sample's four holes over and over, 25 m apart along the route.
std::string resultFile(const QTemporaryDir& dir) {
  std::ifstream in(KORVANE_EXAMPLES_DIR "/CPT-SAMPLE.RLT", std::ios::binary);
  std::string heading, line;
  std::getline(in, heading);
  std::vector<std::string> holes;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("JT", 0) == 0) holes.emplace_back();
    holes.back() += l + "\n";
  }
  const std::string path = dir.filePath(QStringLiteral("route.RLT")).toStdString();
  std::ofstream out(path, std::ios::binary);
  out << heading << "\n";
  const std::regex head("^JT\\d+,K\\d+\\+\\d+");
  for (int i = 0; i < kHoles; ++i) {
    const int m = 25 * i;
    const std::string mark = "H" + std::to_string(i + 1) + ",K" + std::to_string(m / 1000) + "+" +
                             std::to_string(1000 + m % 1000).substr(1);
    out << std::regex_replace(holes[static_cast<std::size_t>(i) % holes.size()], head, mark,
                              std::regex_constants::format_first_only);
  }
  return path;
}

// The best of kRounds, in milliseconds.
double best(const std::function<void()>& run) {
  double fastest = 1e300;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const auto t1 = std::chrono::steady_clock::now();
    fastest = std::min(fastest, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return fastest;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  kv::qtui::installFontSubstitutions();
  QTemporaryDir dir;
  const std::string rlt = resultFile(dir);
  const QString sheetsPdf = dir.filePath(QStringLiteral("sheets.pdf"));
  const QString profilePdf = dir.filePath(QStringLiteral("profile.pdf"));

  int drawn = 0;
  double width = 0;
  // Both from the result file each time: reading is part of either command.
  const double sheets =
      best([&] { kv::app::exportSheetsToPdf({rlt}, sheetsPdf, false, KORVANE_PROGRAMDIR, {}); });
  const double profile = best([&] {
    const kv::site::ProfileSource src = kv::site::loadProfile({rlt}, KORVANE_PROGRAMDIR, "");
    kv::site::ProfileOptions o;
    o.paper = kv::site::ProfilePaper::Long;
    const kv::site::ProfileSheet sheet = kv::site::layoutProfile(src.site, o);
    kv::qtui::writeProfilePdf(src, sheet, "2027-01-01", profilePdf);
    drawn = static_cast<int>(sheet.placement.stations.size());
    width = sheet.width;
  });
  const double ratio = profile / sheets;
  std::printf("%d holes, best of %d\n", kHoles, kRounds);
  std::printf("single sheets (korvane-sheets' exporter): %8.1f ms\n", sheets);
  std::printf("one long sheet (%d holes, %.0f mm):      %8.1f ms\n", drawn, width, profile);
  std::printf("ratio: %.2f (goal: at most 2)\n", ratio);
  return drawn == kHoles && ratio <= 2 ? 0 : 1;
}
