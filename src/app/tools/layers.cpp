// korvane-layers DATA.DAT [-o RESULT.RLT]
//
// Prints the suggested layering of every hole of a CPT data file, one line
// per hole: the hole number, a tab and "JJ,H1,...,HJJ". With -o it also
// writes a result file with those layerings. The holes are read by the CPT
// core's hole file and calculated as the window calculates a hole answered
// with its suggestion, and the holes' records are the ones its save writes,
// so the file is the one the window would write.
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "cpt/hole_file.h"
#include "cpt/layering.h"
#include "cpt/records.h"
#include "cpt/suggest.h"
#include "cptchart/chart.h"
#include "textio/encoding.h"
#include "textio/textfile.h"

namespace {

namespace fs = std::filesystem;
using namespace kv;
using namespace kv::cpt;

const std::string kProgram = "korvane-layers";
const std::string kUsage =
    "用法：korvane-layers 数据文件.DAT [-o 结果文件.RLT]\n"
    "      korvane-layers --help | --version\n"
    "按各孔Ps曲线的变化点给出建议分层，每孔一行：孔号、制表符、“层数,H1,…,Hn”。\n"
    "  -o 结果文件.RLT  同时把各孔按建议分层写入结果文件，与程序窗口保存的相同；\n"
    "                   已有的结果文件在末尾追加。结果文件不能是数据文件本身，\n"
    "                   也不能是“-”（标准输出上是各孔的建议分层）\n"
    "  -h, --help       显示本说明\n"
    "      --version    显示版本\n"
    "各孔的建议分层在全部读完（有 -o 时在结果文件写好）之后才列出。\n"
    "退出状态：0 完成；1 数据文件有误或结果文件不能写入（未写入也未列出任何孔）；\n"
    "2 命令行有误或被拒绝。\n";

// What the window would have told, with the data file's line it was on.
struct Problem {
  std::string text;
  int line;
};

// Calculates the hole the file has just read as the window does when its
// layering is answered with `layering`; false when the window would have
// told something, which is added to `problems`.
bool calculate(CptState& s, HoleFile& file, const std::string& layering,
               std::vector<Problem>& problems) {
  if (s.ResultMode.str() != "Y") {
    const LayeringCheck c = setLayering(s, layering);
    if (c.extraOutOfOrder)
      problems.push_back({kLayerOrderFault + std::string(kAskAgain), file.line()});
    if (!c.accepted) {
      // The window asks again; no answer but no layers would end it.
      problems.push_back({c.fault + kAskAgain, file.line()});
      problems.push_back(
          {"钻孔" + s.HoleNo.str() + "的建议分层“" + layering + "”未被接受", file.line()});
      return false;
    }
    layerMeans(s);
  }
  // The chart drawn after the layering limits the means it shows.
  cptchart::Limit_Chart_Ps(s);
  return problems.empty();
}

int fail(const std::string& message, int code = cli::kFailed) {
  return cli::fail(kProgram, message, code);
}

int run(int argc, char** argv) {
  std::optional<std::string> dataArg, resultArg;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options) {
      if (const auto code = cli::answerHelpOrVersion(a, kProgram, kUsage)) return *code;
    }
    if (options && a == "-o") {
      if (i + 1 >= argc) return cli::usageError(kProgram, "-o 后缺少结果文件名", kUsage);
      if (resultArg) return cli::usageError(kProgram, "-o 只能给一次", kUsage);
      resultArg = argv[++i];
    } else if (options && a == "--") {
      options = false;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return cli::usageError(kProgram, "不认识的选项 " + a, kUsage);
    } else if (!dataArg) {
      dataArg = a;
    } else {
      return cli::usageError(kProgram, "多余的参数 " + a, kUsage);
    }
  }
  if (!dataArg) return cli::usageError(kProgram, "缺少数据文件", kUsage);
  // Standard output carries the hole lines; result records there would be
  // mixed into them.
  if (resultArg == "-")
    return cli::usageError(kProgram, "-o - 不可用：标准输出上是各孔的建议分层，请给出结果文件名",
                           kUsage);

  const fs::path data = cli::absolutePath(*dataArg);
  if (const auto problem = cli::inputProblem(data.string(), "数据文件")) return fail(*problem);

  // Refused before anything is read: the data file as its own result file
  // (also through a link), or a folder. An existing result file is appended
  // to, as the window does.
  fs::path result;
  if (resultArg) {
    result = cli::absolutePath(*resultArg);
    if (cli::sameFile(result.string(), data.string()))
      return fail("结果文件不能是数据文件本身：" + result.string() + " 与 " + data.string() +
                      " 是同一个文件",
                  cli::kUsage);
    if (fs::is_directory(result)) return fail("这是一个文件夹：" + result.string(), cli::kUsage);
  }

  // Everything is read and calculated first; the holes' records then go into
  // the result file in one locked append, so parallel runs onto one file
  // each add all their holes whole, and bad input writes nothing.
  std::vector<Problem> problems;
  std::string listed, records, heading;
  int holes = 0;
  CptState s;
  clearHole(s);
  s.DataFile = Value(data.string());
  s.ResultMode = Value(isResultFileName(data.string()) ? "Y" : "N");
  auto stopped = [&](const std::exception& e, int line) {
    problems.push_back({commandStoppedText(e), line});
  };
  std::unique_ptr<HoleFile> file;
  try {
    file = std::make_unique<HoleFile>(data.string());
    if (const auto warning = utf8Warning(data.string()))
      std::cerr << kProgram << "：" << *warning << '\n';
    file->readHeading(s);
  } catch (const ReadError& e) {
    problems.push_back({readFaultText(e.file(), e.line(), e.cause()), e.line()});
  } catch (const std::exception& e) {
    stopped(e, file ? file->line() : 0);
  }
  while (problems.empty() && file && !file->atEnd()) {
    try {
      const HoleStep step = file->next(s);
      for (const HoleMessage& m : step.messages) problems.push_back({m.text, m.line});
      if (!problems.empty()) break;
      const SuggestedLayering suggestion = suggestLayering(s);
      if (!calculate(s, *file, suggestion.text, problems)) break;
      if (resultArg) {
        // What the window's save checks before it writes the hole.
        if (const auto refusal =
                resultRefusal(s, heading.empty() && fileLength(result.string()) == 0)) {
          problems.push_back({*refusal, file->line()});
          break;
        }
        if (heading.empty()) heading = resultHeading(s);
        records += resultRecord(s);
      }
      listed += s.HoleNo.str() + '\t' + suggestion.text + '\n';
      ++holes;
    } catch (const std::exception& e) {
      stopped(e, file->line());
    }
  }
  if (!problems.empty()) {
    std::string all;
    for (const auto& p : problems)
      all += cli::messageLine(p.text, data.string(), p.line) + "\n" + kProgram + "：";
    return fail(all + "第" + std::to_string(holes + 1) + "孔有误，" +
                (resultArg ? "未写入结果文件，" : "") + "未列出任何孔。");
  }

  if (resultArg && !records.empty()) {
    try {
      appendToFile(result.string(), records, heading);
    } catch (const WriteError& e) {
      return fail("写文件出错：" + std::string(e.what()) + "\n" + kProgram +
                  "：未写入任何孔，未列出任何孔。");
    }
  }
  std::cout << listed << std::flush;
  return std::cout ? cli::kDone : fail("不能写入标准输出");
}

}  // namespace

int main(int argc, char** argv) {
  return kv::cli::runTool(kProgram, run, argc, argv);
}
