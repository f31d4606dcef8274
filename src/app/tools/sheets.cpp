// korvane-sheets: the results sheets of every hole of result files into one
// PDF file, drawn by the program's own sheet code, without a window.
//
//   korvane-sheets [--a3] [--force] [--program-folder DIR] -o OUT.pdf RESULT.RLT...
//
// Exit status: 0 when every sheet was written, 1 when a file could not be
// read or the PDF not written (no output file is left then), 2 for a wrong
// command line or an output it refuses (an input, an existing file).

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/sheet_export.h"
#include "app/tool_app.h"
#include "qtui/qt_text.h"
#include "textio/encoding.h"

namespace {

const std::string kProgram = "korvane-sheets";
const std::string kUsage =
    "用法：korvane-sheets [--a3] [--force] [--program-folder 目录] -o 输出.pdf 成果文件.RLT...\n"
    "      korvane-sheets --help | --version\n"
    "把成果文件中每个孔的成果图输出到一个PDF文件。\n"
    "  -o 输出.pdf        输出文件；“-”为标准输出。不能是成果文件之一\n"
    "  --force            覆盖已有的输出文件（默认不覆盖）\n"
    "  --a3               两孔一页，A3横放（默认每孔一页A4竖放）\n"
    "  --program-folder   读取该目录中的 basic.dat（默认：程序所在的程序目录）\n"
    "  -h, --help         显示本说明\n"
    "      --version      显示版本\n"
    "进度写在标准错误上。退出状态：0 完成；1 文件不能读取或PDF不能写入（不留输出文件）；\n"
    "2 命令行有误或输出文件被拒绝。\n";

const kv::cli::Tool kTool{kProgram, kUsage};

// The PDF, made in a folder of its own, onto standard output.
bool copyToStdout(const QString& pdf) {
  QFile in(pdf);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) ==
             static_cast<std::size_t>(bytes.size()) &&
         std::fflush(stdout) == 0;
}

int run(int argc, char** argv) {
  bool a3 = false, force = false;
  std::string out, folder;
  std::vector<std::string> files;
  const auto stop = kTool.readArguments(
      argc, argv, {"--a3", "--force"}, {"-o", "--program-folder"},
      [&](const std::string& name, const std::string& value) -> std::optional<int> {
        if (name == "--a3") a3 = true;
        if (name == "--force") force = true;
        if (name == "-o") out = value;
        if (name == "--program-folder") folder = value;
        return std::nullopt;
      },
      files);
  if (stop) return *stop;
  if (out.empty()) return kTool.usageError("缺少 -o 输出.pdf");
  if (files.empty()) return kTool.usageError("缺少成果文件");

  std::vector<std::string> absolute = files;
  if (const auto code = kTool.absoluteInputs(absolute, "成果文件")) return *code;
  const bool toStdout = out == "-";
  if (!toStdout) out = kv::cli::absolutePath(out);
  if (const auto refusal = kv::cli::outputRefusal(out, absolute, force, "成果文件"))
    return kTool.fail(*refusal, kv::cli::kUsage);

  // Drawn off screen when there is no display to show anything on.
  const auto app = kv::app::toolApplication(argc, argv);

  if (folder.empty()) folder = kv::app::toolProgramFolder(kProgram);
  // Standard output gets the finished file's bytes: nothing of a PDF that
  // failed halfway.
  std::optional<QTemporaryDir> scratch;
  if (toStdout && !scratch.emplace().isValid())
    return kTool.fail("不能建立临时文件夹：" + kv::qtui::ss(scratch->errorString()),
                      kv::cli::kFailed);
  const QString pdf =
      toStdout ? scratch->filePath(QStringLiteral("sheets.pdf")) : kv::qtui::qs(out);

  for (const std::string& f : absolute)
    if (const auto w = kv::utf8Warning(f)) kTool.say(*w);
  try {
    const int sheets = kv::app::exportSheetsToPdf(
        absolute, pdf, a3, folder, [](int k, int n, const std::string& hole) {
          std::fprintf(stderr, "孔 %d/%d %s\n", k, n, hole.c_str());
          return true;
        });
    if (toStdout && !copyToStdout(pdf)) return kTool.fail("不能写入标准输出", kv::cli::kFailed);
    std::fprintf(stderr, "已输出 %d 个孔的成果图：%s\n", sheets,
                 toStdout ? "标准输出" : out.c_str());
    return kv::cli::kDone;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s：%s\n未生成输出文件。\n", kProgram.c_str(), e.what());
    return kv::cli::kFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return kv::cli::runTool(kProgram, run, argc, argv);
}
