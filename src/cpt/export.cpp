#include "cpt/export.h"

#include "cpt/controls.h"
#include "cpt/window.h"
#include "cptchart/sheet.h"
#include "textio/value.h"

namespace kv::cpt {

namespace {

// A surface that keeps nothing: the hidden windows' chart.
class NoCanvas : public Canvas {
 public:
  void cls() override {}
  void line(double, double, double, double) override {}
  void box(double, double, double, double) override {}
  double textWidth(const std::string&) override { return 0; }
  double textHeight() override { return 0; }
  double averageCharWidth() override { return 0; }

 protected:
  void drawText(double, double, const std::string&) override {}
};

// Gives the file to the open command; any message the window shows is bad
// input and stops the export.
class NoPrompts : public NoUserDialogs {
 public:
  explicit NoPrompts(std::string file) : file_(std::move(file)) {}
  Answer messageBox(const std::string& text, const std::string&, Buttons, Icon) override {
    if (message.empty()) message = text;
    return Answer::OK;
  }
  std::optional<std::string> openFile(const FileDialogSpec&) override { return file_; }

  std::string message;

 private:
  std::string file_;
};

std::string plain(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\r' ? ' ' : c;
  return out;
}

// One result file read hole after hole by a window of its own.
class HoleReader {
 public:
  HoleReader(const std::string& file, const std::string& programDir)
      : file_(file), prompts_(file), window_(prompts_, screen_, printer_, programDir) {
    if (UCase(file.size() >= 4 ? file.substr(file.size() - 4) : file) != ".RLT")
      throw ExportError(file + "：不是成果文件(*.RLT)");
    window_.load();
    // Whoever chose the files has warned of one that looks like UTF-8.
    window_.utf8Warned = [](const std::string&) {};
    check("");
    window_.form().click(ctl::cmdinit_data);
    window_.form().click(ctl::cmdopenfile);  // reads and calculates the first hole
    check("");
    if (!window_.dataFileOpen() || window_.state().HoleNo.str().empty())
      throw ExportError(file + "：文件中没有钻孔");
  }

  CptState& hole() { return window_.state(); }
  // Reads the next hole; false at the end of the file.
  bool next() {
    const std::string before = hole().HoleNo.str();
    try {
      window_.Next_Hole();
    } catch (const ReadError& e) {
      throw ExportError(plain(e.file() +
                              (e.line() > 0 ? "，第" + std::to_string(e.line()) + "行" : "") +
                              "（" + before + "之后的孔）：" + e.cause()));
    } catch (const std::exception& e) {
      throw ExportError(file_ + "（" + before + "之后的孔）：" + e.what());
    }
    check(before);
    return window_.form().at(ctl::cmdnext_rlt).enabled;
  }

 private:
  void check(const std::string& after) {
    if (prompts_.message.empty()) return;
    const std::string where = after.empty() ? "" : "（" + after + "之后的孔）";
    throw ExportError(plain(file_ + where + "：" + prompts_.message));
  }

  std::string file_;
  NoPrompts prompts_;
  NoCanvas screen_, printer_;
  CptWindow window_;
};

template <class F>
void forEachHole(const std::vector<std::string>& files, const std::string& programDir, F onHole) {
  for (const std::string& file : files) {
    HoleReader reader(file, programDir);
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

int Export_Sheets(const std::vector<std::string>& files, const std::string& programDir,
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
