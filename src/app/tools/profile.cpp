// korvane-profile: the CPT profile along the route (静力触探剖面图) of result
// files into a PDF or SVG file, drawn by the program's own profile code,
// without a window.
//
//   korvane-profile [--codes FILE] [--hscale N] [--vscale N] [--ps MPA]
//                   [--paper a3|a4|long] [--no-fills] [--force] [--program-folder DIR]
//                   -o OUT.pdf|OUT.svg RESULT.RLT...
//
// Exit status: 0 when the file was written, 1 when a file could not be read
// or the output not written (no output file is left then), 2 for a wrong
// command line or an output it refuses (an input, an existing file).
#include <QDate>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/tool_app.h"
#include "qtui/profile_export.h"
#include "qtui/qt_text.h"
#include "textio/encoding.h"

namespace {

const std::string kProgram = "korvane-profile";
const std::string kUsage =
    "用法：korvane-profile [--codes 分层代号文件] [--hscale N] [--vscale N] [--ps MPa] "
    "[--paper a3|a4|long] [--no-fills] [--force] [--program-folder 目录] -o 输出.pdf|输出.svg "
    "成果文件.RLT...\n"
    "      korvane-profile --help | --version\n"
    "把成果文件中的孔按里程绘成静力触探剖面图，输出到PDF或SVG文件。\n"
    "  -o 输出.pdf|.svg    输出文件，按扩展名输出PDF或SVG。不能是成果文件之一\n"
    "  --codes 文件        场地分层代号文件（默认：第一个成果文件旁的 .LYR 文件）\n"
    "  --hscale N          水平比例 1:N（默认：放得下的办公比例）\n"
    "  --vscale N          竖向比例 1:N（默认：放得下的办公比例）\n"
    "  --ps MPa            Ps曲线满宽代表的Ps值（默认：按各孔最大值取整）\n"
    "  --paper a3|a4|long  图纸：A3横放（默认）、A4横放或长图（供绘图仪，长度不限）\n"
    "  --no-fills          不画分层编号文件中所选的填充和图例\n"
    "  --force             覆盖已有的输出文件（默认不覆盖）\n"
    "  --program-folder    读取该目录中的 basic.dat（默认：程序所在的程序目录）\n"
    "  -h, --help          显示本说明\n"
    "      --version       显示版本\n"
    "说明和警告写在标准错误上。退出状态：0 完成；1 "
    "文件不能读取或输出文件不能写入（不留输出文件）；\n"
    "2 命令行有误或输出文件被拒绝。\n";

// Copies both strings, so it has to stay below them: objects at namespace scope in one file are
// initialised in the order they are written.
const kv::cli::Tool kTool{kProgram, kUsage};

// A whole number of at least 1, or nothing.
std::optional<int> scaleOf(const std::string& text) {
  // At most nine digits: the largest, 999999999, still fits a 32-bit int, so std::stoi cannot
  // throw. A sign, a blank or a decimal point is refused too.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int n = std::stoi(text);
  // "0" and "000" pass the digit check and are refused here; "0500" gives 500.
  return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

std::optional<kv::site::ProfilePaper> paperOf(const std::string& name) {
  if (name == "a3") return kv::site::ProfilePaper::A3;
  if (name == "a4") return kv::site::ProfilePaper::A4;
  if (name == "long") return kv::site::ProfilePaper::Long;
  return std::nullopt;
}

std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // tolower is undefined for negative values other than EOF, and the bytes of a Chinese file name
  // may be negative as plain char, hence the unsigned char. "a.PDF" gives ".pdf"; a name without a
  // dot gives an empty string.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

// Settles the command line and the file names first, so that a refusal costs no Qt start and no
// layout. Only then does it start the application, load the holes, lay out the sheet and write it.
int run(int argc, char** argv) {
  bool force = false, fills = true;
  std::string out, folder, codes;
  kv::site::ProfileOptions opts;
  std::vector<std::string> files;
  const auto stop = kTool.readArguments(
      argc, argv, {"--force", "--no-fills"},
      {"-o", "--program-folder", "--codes", "--hscale", "--vscale", "--paper", "--ps"},
      [&](const std::string& name, const std::string& value) -> std::optional<int> {
        if (name == "--force") {
          force = true;
        } else if (name == "--no-fills") {
          fills = false;
        } else if (name == "-o") {
          out = value;
        } else if (name == "--program-folder") {
          folder = value;
        } else if (name == "--codes") {
          codes = value;
        } else if (name == "--paper") {
          const auto paper = paperOf(value);
          if (!paper) return kTool.usageError("--paper 只能是 a3、a4 或 long：" + value);
          opts.paper = *paper;
        } else if (name == "--ps") {
          const auto ps = kv::site::plainNumber(value);
          // Written as a negation so that a NaN, which compares false with everything, would be
          // refused along with zero and negative values.
          if (!ps || !(*ps > 0)) return kTool.usageError("--ps 应为大于0的数：" + value);
          opts.psMax = *ps;
        } else {
          // What is left here is --hscale or --vscale. An option newly added to the list above
          // needs its own branch before this one, or its value would be read as a scale.
          const auto n = scaleOf(value);
          if (!n) return kTool.usageError(name + " 应为正整数（比例 1:N 的 N）：" + value);
          (name == "--hscale" ? opts.hscale : opts.vscale) = *n;
        }
        return std::nullopt;
      },
      files);
  if (stop) return *stop;
  if (out.empty()) return kTool.usageError("缺少 -o 输出.pdf 或 输出.svg");
  // "-" has no extension and would fail the next check anyway; tested here, it gets a message that
  // fits.
  if (out == "-") return kTool.usageError("-o 须为文件名（.pdf 或 .svg），不能是标准输出");
  const std::string ext = lowerExtension(out);
  if (ext != ".pdf" && ext != ".svg")
    return kTool.usageError("输出文件的扩展名应为 .pdf 或 .svg：" + out + "（不输出DXF）");
  if (files.empty()) return kTool.usageError("缺少成果文件");

  std::vector<std::string> absolute = files;
  if (const auto code = kTool.absoluteInputs(absolute, "成果文件")) return *code;
  // A file named twice would draw its holes twice, one on top of the other.
  if (const std::vector<std::string> repeats = kv::site::dropRepeatedFiles(absolute);
      !repeats.empty())
    return kTool.fail(repeats.front(), kv::cli::kUsage);
  // absoluteInputs works on a list in place, so the single name goes in and comes out through one.
  // Without --codes the name stays empty and is handed to loadProfile like that.
  if (!codes.empty()) {
    std::vector<std::string> named{codes};
    if (const auto code = kTool.absoluteInputs(named, "分层代号文件")) return *code;
    codes = named.front();
  }
  out = kv::cli::absolutePath(out);
  std::vector<std::string> inputs = absolute;
  // Counted as an input, the codes file cannot be named as the output either.
  if (!codes.empty()) inputs.push_back(codes);
  if (const auto refusal = kv::cli::outputRefusal(out, inputs, force, "输入文件"))
    return kTool.fail(*refusal, kv::cli::kUsage);

  // Drawn off screen when there is no display to show anything on.
  const auto app = kv::app::toolApplication(argc, argv);
  // Has to follow toolApplication, since the lookup asks Qt for the executable's folder. With
  // --program-folder there is no lookup, and so none of its problems are told.
  if (folder.empty()) folder = kv::app::toolProgramFolder(kProgram);

  // Only a warning: the run goes on with the file.
  for (const std::string& f : absolute)
    if (const auto w = kv::utf8Warning(f)) kTool.say(*w);
  try {
    const kv::site::ProfileSource src = kv::site::loadProfile(absolute, folder, codes);
    for (const std::string& w : src.warnings) kTool.say(w);
    if (src.site.holes.empty())
      return kTool.fail(std::string(kv::site::kNoHoles) + "，未生成输出文件。", kv::cli::kFailed);
    // Has to be set before layoutProfile, which takes the options; with --no-fills, opts keeps its
    // default fills.
    if (fills) opts.fills = src.fills;
    const kv::site::ProfileSheet sheet = kv::site::layoutProfile(src.site, opts);
    for (const std::string& note : sheet.notes) kTool.say("说明：" + note);
    const std::string date = kv::qtui::ss(QDate::currentDate().toString(Qt::ISODate));
    // The extension check above leaves only ".svg" and ".pdf", so the else branch is always PDF.
    if (ext == ".svg")
      kv::qtui::writeProfileSvg(src, sheet, date, kv::qtui::qs(out));
    else
      kv::qtui::writeProfilePdf(src, sheet, date, kv::qtui::qs(out));
    // The scales come from the sheet, not from opts, because the user may have given none and left
    // the choice to the layout.
    std::fprintf(stderr, "已输出 %zu 个孔的剖面图（水平 1:%d，竖向 1:%d）：%s\n",
                 sheet.placement.stations.size(), sheet.hscale, sheet.vscale, out.c_str());
    return kv::cli::kDone;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s：%s\n未生成输出文件。\n", kProgram.c_str(), e.what());
    return kv::cli::kFailed;
  }
}

int main(int argc, char** argv) {
  return kv::cli::runTool(kProgram, run, argc, argv);
}
