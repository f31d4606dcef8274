// korvane-site: the site's tables of result files as an Excel workbook,
// without a window.
//
//   korvane-site [--codes FILE] [--soil S.CSV] [--csv FOLDER] [--force]
//                [--program-folder DIR] -o OUT.xlsx RESULT.RLT...
//
// The holes are read, coded and counted by the site core exactly as the
// site window does, and the sheets are its tables. Every input is read and
// every output made in memory before the first file is written, so bad
// input writes nothing.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/cli.h"
#include "site/codes.h"
#include "site/codes_beside.h"
#include "site/holes.h"
#include "site/soil_codes.h"
#include "site/suggest_codes.h"
#include "site/tables.h"
#include "site/workbook.h"
#include "textio/encoding.h"
#include "textio/files.h"

namespace {

namespace fs = std::filesystem;
using namespace kv;
using namespace kv::site;

const std::string kProgram = "korvane-site";
const std::string kUsage =
    "用法：korvane-site [--codes 代号文件] [--soil 汇总表.CSV] [--csv 文件夹] [--force] "
    "[--program-folder 目录] -o 输出.xlsx 成果文件.RLT...\n"
    "      korvane-site --help | --version\n"
    "把成果文件各孔的分层按场地层代号统计（GB 50021 第14.2节），写成Excel工作簿：\n"
    "工作表“钻孔分层”和“分层统计”，有 --soil 时还有“试样”和“试样统计”。\n"
    "  -o 输出.xlsx        输出的工作簿；“-”为标准输出。不能是输入文件之一\n"
    "  --codes 代号文件    各孔各层的场地层代号（默认：每个成果文件旁同名的 .LYR）；\n"
    "                      代号文件中没有的孔按相邻孔的分层给出建议代号\n"
    "  --soil 汇总表.CSV   土工试验汇总表，按其旁的 .LYR 中的代号统计各数值列\n"
    "                      （没有代号的试样按土名和深度给出建议代号）\n"
    "  --csv 文件夹        同时把每个表写成 GBK 编码的 CSV 文件（钻孔分层.csv 等）\n"
    "  --force             覆盖已有的输出文件（默认不覆盖）\n"
    "  --program-folder    读取该目录中的 basic.dat（默认：程序所在的程序目录）\n"
    "  -h, --help          显示本说明\n"
    "      --version       显示版本\n"
    "先读完全部输入再写；任何输入有误时不写任何文件。\n"
    "退出状态：0 完成；1 输入文件有误或输出不能写入（不留输出文件）；\n"
    "2 命令行有误或输出文件被拒绝。\n";

const cli::Tool kTool{kProgram, kUsage};

void tell(const std::string& message) {
  kTool.say(message);
}

int fail(const std::string& message, int code = cli::kFailed) {
  return kTool.fail(message, code);
}

// Bad input: every problem on a line of its own, then that nothing was written.
int badInput(const std::vector<std::string>& problems) {
  for (const std::string& p : problems) tell(p);
  return fail("输入有误，未写入任何文件。");
}

// Of what does not match between a codes file and the holes (or samples)
// it was applied to, what makes it the codes of others: a hole the file
// names that is not there, a hole (in `changed`) whose layers differ. A hole
// the file has no line for is not one of them: it gets suggested codes.
std::vector<std::string> codesOfOthers(const std::vector<CodeMismatch>& found,
                                       const std::string& codesPath,
                                       const std::set<std::string>& changed) {
  std::vector<std::string> problems;
  for (const CodeMismatch& m : found)
    if (m.file == codesPath || changed.count(m.hole))
      problems.push_back(cli::messageLine(m.text, m.file, m.line, m.hole));
  return problems;
}

std::vector<std::string> codeProblems(Site& site, const CodesFile& codes) {
  std::set<std::string> inFile;
  for (const CodeLine& l : codes.lines) inFile.insert(l.hole);
  return codesOfOthers(applyCodes(site, codes), codes.path, inFile);
}

// Each result file's holes given the codes of its own NAME.LYR (where there
// is one); the codes files read are inputs the output must not be.
std::vector<std::string> codesBeside(Site& site, std::vector<std::string>& inputs) {
  std::vector<std::string> problems;
  for (const CodesBeside& b : applyCodesBeside(site)) {
    if (!b.read) continue;
    inputs.push_back(b.path);
    for (std::string& p : codesOfOthers(b.mismatches, b.path, b.holes))
      problems.push_back(std::move(p));
  }
  return problems;
}

// A file this run is to write: its name and its bytes.
struct Output {
  std::string path;
  std::string bytes;
};

int run(int argc, char** argv) {
  std::optional<std::string> out, codesArg, soilArg, csvArg, folderArg;
  bool force = false;
  std::vector<std::string> files;
  const auto stop = kTool.readArguments(
      argc, argv, {"--force"}, {"-o", "--codes", "--soil", "--csv", "--program-folder"},
      [&](const std::string& name, const std::string& value) -> std::optional<int> {
        if (name == "--force") {
          force = true;
          return std::nullopt;
        }
        std::optional<std::string>& slot = name == "-o"        ? out
                                           : name == "--codes" ? codesArg
                                           : name == "--soil"  ? soilArg
                                           : name == "--csv"   ? csvArg
                                                               : folderArg;
        slot = value;
        return std::nullopt;
      },
      files);
  if (stop) return *stop;
  if (!out) return kTool.usageError("缺少 -o 输出.xlsx");
  if (files.empty()) return kTool.usageError("缺少成果文件");

  // The inputs named on the command line must be there before anything is read.
  std::vector<std::string> results = files;
  if (const auto code = kTool.absoluteInputs(results, "成果文件")) return *code;
  // A file named twice (or under two names) would count its holes twice in
  // every statistic, and the codes beside it would be applied to none.
  if (const std::vector<std::string> repeats = dropRepeatedFiles(results); !repeats.empty())
    return fail(repeats.front(), cli::kUsage);
  std::vector<std::string> inputs = results;
  auto input = [&](const std::optional<std::string>& arg,
                   const std::string& what) -> std::optional<std::string> {
    if (!arg) return std::nullopt;
    inputs.push_back(cli::absolutePath(*arg));
    return cli::inputProblem(inputs.back(), what);
  };
  if (const auto problem = input(codesArg, "代号文件")) return fail(*problem);
  if (const auto problem = input(soilArg, "土工试验汇总表")) return fail(*problem);
  if (soilArg) inputs.push_back(soilCodesFileName(cli::absolutePath(*soilArg)));
  for (const std::string& r : results) inputs.push_back(codesFileName(r));

  const bool toStdout = *out == "-";
  if (!toStdout) out = cli::absolutePath(*out);
  if (const auto refusal = cli::outputRefusal(*out, inputs, force, "输入文件"))
    return fail(*refusal, cli::kUsage);
  std::optional<std::string> csvFolder;
  if (csvArg) {
    csvFolder = cli::absolutePath(*csvArg);
    std::error_code ignored;
    if (fs::exists(*csvFolder, ignored) && !fs::is_directory(*csvFolder, ignored))
      return fail("--csv 要的是文件夹：" + *csvFolder + " 是一个文件", cli::kUsage);
  }

  const std::string programDir = folderArg ? cli::absolutePath(*folderArg)
                                           : cli::programFolder(kProgram, cli::executableFolder());
  for (const std::string& f : inputs)
    if (fs::is_regular_file(f))
      if (const auto w = utf8Warning(f)) tell(*w);

  // Everything read, coded and made into bytes first.
  std::vector<Output> outputs;
  std::string summary;
  try {
    Site site = readSite(results, programDir);
    std::vector<std::string> problems;
    for (const cpt::HoleMessage& m : site.messages)
      problems.push_back(cli::messageLine(m.text, m.file, m.line, m.hole));
    // A refused layering is bad input as the window tells it: the hole would
    // stand in the workbook without layers and be missing from every
    // statistic, which the design team could not see.
    bool refused = false;
    for (const SiteHole& h : site.holes) {
      if (!h.refused) continue;
      refused = true;
      problems.push_back(cli::messageLine(
          "钻孔" + h.number + "的分层不成立：工作簿中它将没有分层，也不参加统计", h.file, h.line));
    }
    if (refused) return badInput(problems);
    for (const std::string& p : problems) tell(p);
    problems.clear();
    if (codesArg) {
      problems = codeProblems(site, readCodes(cli::absolutePath(*codesArg)));
    } else {
      problems = codesBeside(site, inputs);
    }
    if (!problems.empty()) return badInput(problems);
    suggestCodes(site, true);

    SiteTables made = siteTables(site);
    std::vector<Table> tables = {std::move(made.holes), std::move(made.statisticsTable)};
    if (soilArg) {
      SoilSummary soil = readSoilSummary(cli::absolutePath(*soilArg));
      const std::string codes = soilCodesFileName(soil.file);
      problems = codesOfOthers(readSoilCodes(codes, soil), codes, {});
      if (!problems.empty()) return badInput(problems);
      suggestSoilCodes(soil, true);
      tables.push_back(soilSamplesTable(soil));
      tables.push_back(soilStatisticsTable(soil));
    }

    // The workbook last, so that standard output gets it only once every file is in place.
    if (csvFolder) {
      for (const Table& t : tables) {
        const std::string path = (fs::path(*csvFolder) / (t.name + ".csv")).string();
        if (const auto refusal = cli::outputRefusal(path, inputs, force, "输入文件"))
          return fail(*refusal, cli::kUsage);
        outputs.push_back({path, csvText(t)});
      }
    }
    // For standard output the workbook is assembled in the temporary folder;
    // a TMPDIR that is no folder is passed over as the C library passes it.
    std::error_code noTemp;
    const fs::path temp = toStdout ? fs::temp_directory_path(noTemp) : fs::path();
    const std::string scratch =
        toStdout ? ((noTemp ? fs::path("/tmp") : temp) / "korvane-site.xlsx").string() : *out;
    outputs.push_back({*out, workbookBytes(tables, scratch)});
    summary = std::to_string(site.holes.size()) + " 个孔，" +
              std::to_string(codesInUse(site).size()) + " 个场地层";
  } catch (const SiteError& e) {
    return badInput({e.what()});
  } catch (const ReadError& e) {
    return badInput({e.what()});
  } catch (const WriteError& e) {
    return fail(std::string(e.what()) + "\n" + kProgram + "：未写入任何文件。");
  }

  // Then written, each whole; a failure takes back the files this run made.
  std::vector<std::string> made;
  try {
    if (csvFolder && !fs::is_directory(*csvFolder)) {
      fs::create_directory(*csvFolder);
      made.push_back(*csvFolder);
    }
    for (const Output& o : outputs) {
      if (o.path == "-") {
        if (std::fwrite(o.bytes.data(), 1, o.bytes.size(), stdout) != o.bytes.size() ||
            std::fflush(stdout) != 0)
          throw WriteError("标准输出", "不能写入标准输出");
        continue;
      }
      const bool existed = fs::exists(fs::symlink_status(o.path));
      replaceFile(o.path, o.bytes);
      if (!existed) made.push_back(o.path);
    }
  } catch (const std::exception& e) {
    for (auto m = made.rbegin(); m != made.rend(); ++m) {
      std::error_code ignored;
      fs::remove(*m, ignored);
    }
    const auto* w = dynamic_cast<const WriteError*>(&e);
    const auto* f = dynamic_cast<const fs::filesystem_error*>(&e);
    return fail(
        (w ? std::string(w->what())
         : f ? "不能建立文件夹：" + f->path1().string() + "：" + systemErrorText(f->code().value())
             : std::string(e.what())) +
        "\n" + kProgram + "：未留下本次写的文件。");
  }
  std::fprintf(stderr, "已写入工作簿（%s）：%s\n", summary.c_str(),
               toStdout ? "标准输出" : out->c_str());
  return cli::kDone;
}

}  // namespace

int main(int argc, char** argv) {
  return kv::cli::runTool(kProgram, run, argc, argv);
}
