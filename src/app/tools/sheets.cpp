// korvane-sheets: the results sheets of every hole of result files into one
// PDF file, drawn by the program's own sheet code, without a window.
//
//   korvane-sheets [--a3] [--program-folder DIR] -o OUT.pdf RESULT.RLT...
//
// Exit status: 0 when every sheet was written, 1 when a file could not be
// read or the PDF not written (no output file is left then), 2 for a wrong
// command line.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sheet_export.h"
#include "qtui/fonts.h"
#include "qtui/qt_text.h"
#include "shell/program_folder.h"
#include "textio/encoding.h"

namespace {

const char* const kUsage =
    "用法：korvane-sheets [--a3] [--program-folder 目录] -o 输出.pdf 成果文件.RLT...\n"
    "  --a3              两孔一页，A3横放（默认每孔一页A4竖放）\n"
    "  --program-folder  读取该目录中的 basic.dat（默认：程序所在的程序目录）\n";

int usage(const std::string& problem) {
  std::fprintf(stderr, "korvane-sheets：%s\n%s", problem.c_str(), kUsage);
  return 2;
}

bool noDisplay() {
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  return unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  bool a3 = false;
  std::string out, folder;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--a3") {
      a3 = true;
    } else if (arg == "-o" || arg == "--program-folder") {
      if (i + 1 >= argc) return usage(arg + " 后缺少参数");
      (arg == "-o" ? out : folder) = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("不认识的选项 " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (out.empty()) return usage("缺少 -o 输出.pdf");
  if (files.empty()) return usage("缺少成果文件");

  // Drawn off screen when there is no display to show anything on.
  if (noDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  kv::qtui::installFontSubstitutions();

  if (folder.empty()) {
    // The program folder as the program finds it.
    const std::filesystem::path exeDir = kv::qtui::ss(QCoreApplication::applicationDirPath());
    const kv::shell::ProgramFolder found = kv::shell::ProgramFolder::locate(
        exeDir, kv::shell::installedDefaults(exeDir),
        kv::shell::dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    for (const std::string& problem : found.problems)
      std::fprintf(stderr, "korvane-sheets：%s\n", problem.c_str());
    folder = found.folder.string();
  }
  std::vector<std::string> absolute;
  for (const std::string& f : files)
    absolute.push_back(kv::qtui::ss(QFileInfo(kv::qtui::qs(f)).absoluteFilePath()));

  for (const std::string& f : absolute)
    if (const auto w = kv::utf8Warning(f)) std::fprintf(stderr, "korvane-sheets：%s\n", w->c_str());
  try {
    const int sheets =
        kv::qtui::exportSheetsToPdf(absolute, QFileInfo(kv::qtui::qs(out)).absoluteFilePath(), a3,
                                    folder, [](int k, int n, const std::string& hole) {
                                      std::fprintf(stderr, "孔 %d/%d %s\n", k, n, hole.c_str());
                                      return true;
                                    });
    std::fprintf(stderr, "已输出 %d 个孔的成果图：%s\n", sheets, out.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-sheets：%s\n未生成输出文件。\n", e.what());
    return 1;
  }
}
