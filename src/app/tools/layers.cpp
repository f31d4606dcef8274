// korvane-layers DATA.DAT [-o RESULT.RLT]
//
// Prints the suggested layering of every hole of a CPT data file, one line
// per hole: the hole number, a tab and "JJ,H1,...,HJJ". With -o it also
// writes a result file with those layerings. The CPT window does the reading,
// the calculation and the saving, answered as an engineer who takes every
// suggestion would answer it, so the file is the one the window would write.
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cpt/controls.h"
#include "cpt/suggest.h"
#include "cpt/window.h"
#include "support/recording_canvas.h"

namespace {

namespace fs = std::filesystem;
using namespace kv;
using namespace kv::cpt;

const char* const kUsage = "用法：korvane-layers 数据文件.DAT [-o 结果文件.RLT]";

class Answers : public NoUserDialogs {
 public:
  std::string dataFile, resultFile;
  std::string hole, layering;  // the hole being calculated and its answer
  int layeringAsks = 0;
  // Every message the window showed, with the data file's line it was on.
  struct Problem {
    std::string text;
    int line;
  };
  std::vector<Problem> problems;
  std::function<int()> line = [] { return 0; };

  std::string inputBox(const std::string&, const std::string& title, const std::string&) override {
    if (title == "显示比例输入框") return "1";
    if (title == "分层情况输入框---按Ps值") {
      // Asked again, the window has refused the suggestion and said why:
      // no layers ends the loop.
      if (layeringAsks++ == 0) return layering;
      problems.push_back({"钻孔" + hole + "的建议分层“" + layering + "”未被接受", line()});
      return "0,";
    }
    problems.push_back({"意外的输入框：" + title, line()});
    return "";
  }
  Answer messageBox(const std::string& text, const std::string&, Buttons buttons, Icon) override {
    problems.push_back({text, line()});
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::No : Answer::OK;
  }
  std::optional<std::string> openFile(const FileDialogSpec&) override { return dataFile; }
  std::optional<std::string> saveFile(const FileDialogSpec&) override {
    if (resultFile.empty()) return std::nullopt;
    return resultFile;
  }
};

// A message of the window as one line, with the file and line it concerns.
std::string problemLine(const std::string& text, const std::string& file, int line) {
  std::string flat;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!flat.empty() && flat.back() != ' ') flat += ' ';
    } else {
      flat += c;
    }
  }
  while (!flat.empty() && flat.back() == ' ') flat.pop_back();
  if (flat.find(file) != std::string::npos) return flat;
  return file + " 第" + std::to_string(line) + "行：" + flat;
}

int fail(const std::string& message, const fs::path& part) {
  std::error_code ignored;
  if (!part.empty()) fs::remove(part, ignored);
  std::cerr << "korvane-layers: " << message << '\n';
  return 1;
}

int run(int argc, char** argv) {
  std::optional<std::string> dataArg, resultArg;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc && !resultArg) {
      resultArg = argv[++i];
    } else if (!a.empty() && a[0] != '-' && !dataArg) {
      dataArg = a;
    } else {
      std::cerr << kUsage << '\n';
      return 2;
    }
  }
  if (!dataArg) {
    std::cerr << kUsage << '\n';
    return 2;
  }

  Answers answers;
  const fs::path data = fs::absolute(*dataArg);
  answers.dataFile = data.string();
  if (!fs::is_regular_file(data)) return fail("找不到数据文件：" + data.string(), {});

  // The holes go to a file beside the result file, which takes its place
  // only when every hole has been read: bad input leaves nothing behind. An
  // existing result file is appended to, as the window does.
  fs::path result, part;
  if (resultArg) {
    result = fs::absolute(*resultArg);
    std::error_code same;
    if (fs::equivalent(result, data, same))
      return fail("结果文件不能是数据文件本身：" + result.string(), {});
    part = result.parent_path() /
           ("." + result.filename().string() + ".part" + std::to_string(::getpid()));
    std::error_code failed;
    fs::remove(part, failed);
    if (fs::exists(result)) {
      fs::copy_file(result, part, failed);
      if (failed)
        return fail("无法复制结果文件：" + result.string() + "，" + failed.message(), part);
    }
    answers.resultFile = part.string();
  }

  RecordingCanvas screen, printer;
  CptWindow window(answers, screen, printer, data.parent_path().string());
  window.utf8Warned = [](const std::string& t) { std::cerr << "korvane-layers: " << t << '\n'; };
  Form& f = window.form();
  CptState& s = window.state();
  answers.line = [&window] { return window.dataLine(); };
  auto problems = [&] {
    std::string all;
    for (const auto& p : answers.problems)
      all += (all.empty() ? "" : "\nkorvane-layers: ") + problemLine(p.text, data.string(), p.line);
    return all;
  };

  f.click(cpt::ctl::cmdinit_data);
  f.click(cpt::ctl::cmdopenfile);
  while (answers.problems.empty() && f.at(cpt::ctl::cmdnext_rlt).enabled) {
    const SuggestedLayering suggestion = Suggest_Layering(s);
    // A hole whose layering stands in the file was calculated as it was read.
    if (s.ResultMode.str() != "Y") {
      answers.hole = s.HoleNo.str();
      answers.layering = suggestion.text;
      answers.layeringAsks = 0;
      f.click(cpt::ctl::cmdBegin_calculate);
    }
    if (!answers.problems.empty()) break;
    std::cout << s.HoleNo.str() << '\t' << suggestion.text << '\n';
    if (resultArg) window.Save_Result();
    if (!answers.problems.empty()) break;
    f.click(cpt::ctl::cmdnext_rlt);
  }
  std::cout.flush();
  if (!answers.problems.empty()) return fail(problems(), part);

  if (resultArg && fs::exists(part)) {
    std::error_code failed;
    fs::rename(part, result, failed);
    if (failed) return fail("无法写入结果文件：" + result.string() + "，" + failed.message(), part);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "korvane-layers: " << e.what() << '\n';
    return 1;
  }
}
