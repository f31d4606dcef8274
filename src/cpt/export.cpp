#include "cpt/export.h"

#include <memory>

#include "cpt/basic.h"
#include "cpt/hole_file.h"
#include "cptchart/chart.h"
#include "cptchart/sheet.h"
#include "textio/value.h"

namespace kv::cpt {

namespace {

std::string plain(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\r' ? ' ' : c;
  return out;
}

// One result file read hole after hole, each calculated as the window
// calculates a hole of a result file; anything the window would tell is bad
// input and stops the export.
class ResultHoles {
 public:
  ResultHoles(const std::string& file, const std::string& programDir) : file_(file) {
    if (!isResultFileName(file)) throw ExportError(file + "：不是成果文件(*.RLT)");
    try {
      Read_Basic(s_, programDir);
    } catch (const ReadError& e) {
      stop("", readFaultText(e.file(), e.line(), e.cause()));
    }
    clearHole(s_);
    s_.DataFile = Value(file);
    s_.ResultMode = Value("Y");
    // Whoever chose the files has warned of one that looks like UTF-8.
    HoleStep first;
    try {
      in_ = std::make_unique<HoleFile>(file);
      in_->readHeading(s_);
      first = in_->next(s_);
    } catch (const ReadError& e) {
      stop("", readFaultText(e.file(), e.line(), e.cause()));
    } catch (const std::exception& e) {
      stop("", commandStoppedText(e));
    }
    if (!first.messages.empty()) stop("", first.messages.front().text);
    if (!first.read || s_.HoleNo.str().empty()) throw ExportError(file + "：文件中没有钻孔");
    cptchart::Limit_Chart_Ps(s_);
  }

  CptState& hole() { return s_; }
  // Reads the next hole; false at the end of the file.
  bool next() {
    const std::string before = s_.HoleNo.str();
    HoleStep step;
    try {
      step = in_->next(s_);
    } catch (const std::exception& e) {
      throw ExportError(file_ + "（" + before + "之后的孔）：" + e.what());
    }
    if (const HoleMessage* e = step.fault())
      throw ExportError(plain(e->file +
                              (e->line > 0 ? "，第" + std::to_string(e->line) + "行" : "") + "（" +
                              before + "之后的孔）：" + e->cause));
    if (!step.messages.empty()) stop(before, step.messages.front().text);
    if (step.read) cptchart::Limit_Chart_Ps(s_);
    return step.read;
  }

 private:
  [[noreturn]] void stop(const std::string& after, const std::string& message) {
    const std::string where = after.empty() ? "" : "（" + after + "之后的孔）";
    throw ExportError(plain(file_ + where + "：" + message));
  }

  std::string file_;
  CptState s_;
  std::unique_ptr<HoleFile> in_;
};

template <class F>
void forEachHole(const std::vector<std::string>& files, const std::string& programDir, F onHole) {
  for (const std::string& file : files) {
    ResultHoles reader(file, programDir);
    do onHole(reader.hole());
    while (reader.next());
  }
}

}  // namespace

int Count_Holes(const std::vector<std::string>& files, const std::string& programDir) {
  int n = 0;
  forEachHole(files, programDir, [&n](CptState&) { ++n; });
  return n;
}

int exportSheets(const std::vector<std::string>& files, const std::string& programDir,
                 Canvas& printer, bool paperA3, const ExportProgress& progress) {
  const int n = Count_Holes(files, programDir);
  int k = 0;
  // One count across the files, so the A3 pairs run on from file to file.
  std::int16_t sheets = 0;
  forEachHole(files, programDir, [&](CptState& s) {
    ++k;
    if (progress && !progress(k, n, s.HoleNo.str()))
      throw ExportError("已取消：停在第" + std::to_string(k) + "孔（" + s.HoleNo.str() +
                        "），未输出文件");
    s.SheetCount = sheets;
    try {
      cptchart::Print_Sheet(s, printer, paperA3);
    } catch (const CanvasError& e) {
      throw ExportError("第" + std::to_string(k) + "孔（" + s.HoleNo.str() + "）未能输出：" +
                        e.what());
    }
    sheets = s.SheetCount;
  });
  CptState end;
  end.SheetCount = sheets;
  cptchart::Finish_Open_Page(end, printer, paperA3);
  return k;
}

}  // namespace kv::cpt
