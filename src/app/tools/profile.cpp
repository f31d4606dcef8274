// korvane-profile: the CPT profile along the route (静力触探剖面图) of result
// files into a PDF or SVG file, drawn by the program's own profile code,
// without a window.
//
//   korvane-profile [--codes FILE] [--hscale N] [--vscale N] [--ps MPA]
//                   [--paper a3|a4|long] [--force] [--program-folder DIR]
//                   -o OUT.pdf|OUT.svg RESULT.RLT...
//
// Exit status: 0 when the file was written, 1 when a file could not be read
// or the output not written (no output file is left then), 2 for a wrong
// command line or an output it refuses (an input, an existing file).
#include <QApplication>
#include <QDate>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/tool_folder.h"
#include "qtui/fonts.h"
#include "qtui/profile_export.h"
#include "qtui/qt_text.h"
#include "textio/encoding.h"

namespace {

const std::string kProgram = "korvane-profile";
const std::string kUsage =
    "用法：korvane-profile [--codes 分层代号文件] [--hscale N] [--vscale N] [--ps MPa] "
    "[--paper a3|a4|long] [--force] [--program-folder 目录] -o 输出.pdf|输出.svg 成果文件.RLT...\n"
    "      korvane-profile --help | --version\n"
    "把成果文件中的孔按里程绘成静力触探剖面图，输出到PDF或SVG文件。\n"
    "  -o 输出.pdf|.svg    输出文件，按扩展名输出PDF或SVG。不能是成果文件之一\n"
    "  --codes 文件        场地分层代号文件（默认：第一个成果文件旁的 .LYR 文件）\n"
    "  --hscale N          水平比例 1:N（默认：放得下的办公比例）\n"
    "  --vscale N          竖向比例 1:N（默认：放得下的办公比例）\n"
    "  --ps MPa            Ps曲线满宽代表的Ps值（默认：按各孔最大值取整）\n"
    "  --paper a3|a4|long  图纸：A3横放（默认）、A4横放或长图（供绘图仪，长度不限）\n"
    "  --force             覆盖已有的输出文件（默认不覆盖）\n"
    "  --program-folder    读取该目录中的 basic.dat（默认：程序所在的程序目录）\n"
    "  -h, --help          显示本说明\n"
    "      --version       显示版本\n"
    "说明和警告写在标准错误上。退出状态：0 完成；1 "
    "文件不能读取或输出文件不能写入（不留输出文件）；\n"
    "2 命令行有误或输出文件被拒绝。\n";

int usage(const std::string& problem) {
  return kv::cli::usageError(kProgram, problem, kUsage);
}

int fail(const std::string& message, int code) {
  std::fprintf(stderr, "%s：%s\n", kProgram.c_str(), message.c_str());
  return code;
}

// A whole number of at least 1, or nothing.
std::optional<int> scaleOf(const std::string& text) {
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int n = std::stoi(text);
  return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false, options = true;
  std::string out, folder, codes;
  kv::site::ProfileOptions opts;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (const auto code = kv::cli::answerHelpOrVersion(arg, kProgram, kUsage)) {
      return *code;
    } else if (arg == "--force") {
      force = true;
    } else if (arg == "--") {
      options = false;
    } else if (arg == "-o" || arg == "--program-folder" || arg == "--codes" || arg == "--hscale" ||
               arg == "--vscale" || arg == "--paper" || arg == "--ps") {
      if (i + 1 >= argc) return usage(arg + " 后缺少参数");
      const std::string value = argv[++i];
      if (arg == "-o") {
        out = value;
      } else if (arg == "--program-folder") {
        folder = value;
      } else if (arg == "--codes") {
        codes = value;
      } else if (arg == "--paper") {
        if (value == "a3")
          opts.paper = kv::site::ProfilePaper::A3;
        else if (value == "a4")
          opts.paper = kv::site::ProfilePaper::A4;
        else if (value == "long")
          opts.paper = kv::site::ProfilePaper::Long;
        else
          return usage("--paper 只能是 a3、a4 或 long：" + value);
      } else if (arg == "--ps") {
        const auto ps = kv::site::plainNumber(value);
        if (!ps || !(*ps > 0)) return usage("--ps 应为大于0的数：" + value);
        opts.psMax = *ps;
      } else {
        const auto n = scaleOf(value);
        if (!n) return usage(arg + " 应为正整数（比例 1:N 的 N）：" + value);
        (arg == "--hscale" ? opts.hscale : opts.vscale) = *n;
      }
    } else {
      return usage("不认识的选项 " + arg);
    }
  }
  if (out.empty()) return usage("缺少 -o 输出.pdf 或 输出.svg");
  if (out == "-") return usage("-o 须为文件名（.pdf 或 .svg），不能是标准输出");
  const std::string ext = lowerExtension(out);
  if (ext != ".pdf" && ext != ".svg")
    return usage("输出文件的扩展名应为 .pdf 或 .svg：" + out + "（不输出DXF）");
  if (files.empty()) return usage("缺少成果文件");

  std::vector<std::string> absolute;
  for (const std::string& f : files) {
    const std::string path = std::filesystem::absolute(f).lexically_normal().string();
    if (const auto problem = kv::cli::inputProblem(path, "成果文件"))
      return fail(*problem, kv::cli::kFailed);
    absolute.push_back(path);
  }
  if (!codes.empty()) {
    codes = std::filesystem::absolute(codes).lexically_normal().string();
    if (const auto problem = kv::cli::inputProblem(codes, "分层代号文件"))
      return fail(*problem, kv::cli::kFailed);
  }
  out = std::filesystem::absolute(out).lexically_normal().string();
  std::vector<std::string> inputs = absolute;
  if (!codes.empty()) inputs.push_back(codes);
  if (const auto refusal = kv::cli::outputRefusal(out, inputs, force, "输入文件"))
    return fail(*refusal, kv::cli::kUsage);

  // Drawn off screen when there is no display to show anything on.
  if (kv::cli::noDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  kv::qtui::installFontSubstitutions();
  if (folder.empty()) folder = kv::app::toolProgramFolder(kProgram);

  for (const std::string& f : absolute)
    if (const auto w = kv::utf8Warning(f))
      std::fprintf(stderr, "%s：%s\n", kProgram.c_str(), w->c_str());
  try {
    const kv::site::ProfileSource src = kv::site::loadProfile(absolute, folder, codes);
    for (const std::string& w : src.warnings)
      std::fprintf(stderr, "%s：%s\n", kProgram.c_str(), w.c_str());
    if (src.site.holes.empty())
      return fail(std::string(kv::site::kNoHoles) + "，未生成输出文件。", kv::cli::kFailed);
    const kv::site::ProfileSheet sheet = kv::site::layoutProfile(src.site, opts);
    for (const std::string& note : sheet.notes)
      std::fprintf(stderr, "%s：说明：%s\n", kProgram.c_str(), note.c_str());
    const std::string date = kv::qtui::ss(QDate::currentDate().toString(Qt::ISODate));
    if (ext == ".svg")
      kv::qtui::writeProfileSvg(src, sheet, date, kv::qtui::qs(out));
    else
      kv::qtui::writeProfilePdf(src, sheet, date, kv::qtui::qs(out));
    std::fprintf(stderr, "已输出 %zu 个孔的剖面图（水平 1:%d，竖向 1:%d）：%s\n",
                 sheet.placement.stations.size(), sheet.hscale, sheet.vscale, out.c_str());
    return kv::cli::kDone;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s：%s\n未生成输出文件。\n", kProgram.c_str(), e.what());
    return kv::cli::kFailed;
  }
}
