// Sheets printed through the real printer canvas into a PDF file, checked
// with poppler's tools: page count and size, embedded fonts, and where the
// texts stand on the page.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cptchart/sheet.h"
#include "qt_fixtures.h"
#include "qtui/printer_canvas.h"
#include "support/command_output.h"
#include "support/recording_canvas.h"

namespace kv::cpt {
namespace {

using testing::ensureApplication;
using testing::sampleHole;

constexpr double kPtPerMm = 72 / 25.4;
constexpr double kTolMm = 0.1;

std::string run(const std::string& command) {
  return kv::test::commandOutput(command);
}

struct Word {
  int page;
  std::string text;
  double x, y;   // top-left, millimetres from the paper's top-left corner
  double right;  // the word's right edge
};

// The PDF's text layer may name a CJK glyph by its Kangxi radical code point
// (U+2F12 for 力): texts are compared in compatibility form.
std::string compatible(const std::string& utf8) {
  return QString::fromStdString(utf8).normalized(QString::NormalizationForm_KC).toStdString();
}

std::vector<Word> wordsOf(const std::string& pdf) {
  const std::string html = run("pdftotext -bbox '" + pdf + "' -");
  std::vector<Word> words;
  const std::regex re(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
       ++it) {
    const auto& m = *it;
    if (m.str(0) == "<page ") {
      ++page;
      continue;
    }
    words.push_back({page, compatible(m.str(4)), std::stod(m.str(1)) / kPtPerMm,
                     std::stod(m.str(2)) / kPtPerMm, std::stod(m.str(3)) / kPtPerMm});
  }
  return words;
}

// The word `text` on `page` nearest to (x, y), or nullptr.
const Word* nearest(const std::vector<Word>& words, int page, const std::string& text, double x,
                    double y) {
  const Word* best = nullptr;
  double bestD = std::numeric_limits<double>::max();
  for (const Word& w : words)
    if (w.page == page && w.text == compatible(text)) {
      const double d = std::hypot(w.x - x, w.y - y);
      if (d < bestD) bestD = d, best = &w;
    }
  return best;
}

// The word `text` on `page` nearest to (x, y) must stand within 0.1 mm of it.
::testing::AssertionResult wordAt(const std::vector<Word>& words, int page, const std::string& text,
                                  double x, double y) {
  const Word* best = nearest(words, page, text, x, y);
  if (!best) {
    // What stands there instead, e.g. a text whose digits the PDF's text
    // layer lost.
    std::string there;
    for (const Word& w : words)
      if (w.page == page && std::hypot(w.x - x, w.y - y) < 5) there += " \"" + w.text + "\"";
    return ::testing::AssertionFailure()
           << "\"" << text << "\" not on page " << page << "; at its place:" << there;
  }
  if (std::fabs(best->x - x) < kTolMm && std::fabs(best->y - y) < kTolMm)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" at (" << best->x << ", " << best->y
                                       << ") mm, expected (" << x << ", " << y << ")";
}

// The `emb` column of every font pdffonts lists.
std::vector<std::string> embeddedColumn(const std::string& pdf) {
  std::istringstream in(run("pdffonts '" + pdf + "'"));
  std::string header, dashes, line;
  std::getline(in, header);
  std::getline(in, dashes);
  const std::size_t emb = header.find("emb");
  std::vector<std::string> out;
  while (std::getline(in, line))
    if (line.size() > emb + 3) out.push_back(line.substr(emb, 3));
  return out;
}

struct PdfInfo {
  int pages = 0;
  double width = 0, height = 0;  // points
};

PdfInfo pdfInfo(const std::string& pdf) {
  const std::string text = run("pdfinfo '" + pdf + "'");
  PdfInfo info;
  std::smatch m;
  if (std::regex_search(text, m, std::regex(R"re(Pages:\s+(\d+))re")))
    info.pages = std::stoi(m.str(1));
  if (std::regex_search(text, m, std::regex(R"re(Page size:\s+([0-9.]+) x ([0-9.]+) pts)re"))) {
    info.width = std::stod(m.str(1));
    info.height = std::stod(m.str(2));
  }
  return info;
}

// KORVANE_SHOTS names a folder to keep the PDF in, to look at it.
void keep(const std::string& path, const char* name) {
  if (const char* dir = std::getenv("KORVANE_SHOTS"))
    QFile::copy(QString::fromStdString(path),
                QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name));
}

struct Pdf {
  QTemporaryDir dir;
  std::string path;
  QPrinter printer{QPrinter::HighResolution};
  Pdf() {
    path = dir.filePath(QStringLiteral("sheets.pdf")).toStdString();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
  }
};

// pdftotext puts a word's top at the face's ascender. The canvas sets a text
// in the em box of the CJK faces instead (typographic ascender 0.88 em, like
// the cell of the sheet's face), so a text placed at y shows its word top at
// y + 0.88 em - ascender.
double pdfTop(const QPrinter& printer, double y, double points) {
  QFont f;
  f.setFamilies({QStringLiteral("宋体")});
  f.setPointSizeF(points);
  const double ascenderMm =
      QFontMetricsF(f, const_cast<QPrinter*>(&printer)).ascent() * 25.4 / printer.resolution();
  return y + 0.88 * points * 25.4 / 72 - ascenderMm;
}

// Width of a text in the sheet's face at `points`, as the canvas measures it.
double widthOn(qtui::PrinterCanvas& c, const std::string& text, double points) {
  c.setFontName("宋体");
  c.setFontSize(points);
  return c.textWidth(text);
}

TEST(PrintPdf, TwoSheetsFillOneA3LandscapePage) {
  ensureApplication();
  Pdf pdf;
  qtui::PrinterCanvas canvas(pdf.printer);
  // One hole state, as the window keeps it: the counter decides the half.
  CptState s = sampleHole("ZK-01");
  cptchart::Print_Sheet(s, canvas, true);
  s.HoleNo = "ZK-02";
  cptchart::Print_Sheet(s, canvas, true);
  canvas.endDoc();
  EXPECT_EQ(s.SheetCount, 2);
  keep(pdf.path, "sheets.pdf");

  const PdfInfo info = pdfInfo(pdf.path);
  EXPECT_EQ(info.pages, 1);
  // A3 landscape is 1190.55 x 841.89 pt; the PDF writer rounds the page
  // box to whole points.
  EXPECT_NEAR(info.width, 1190.55, 0.5);
  EXPECT_NEAR(info.height, 841.89, 0.5);

  const auto emb = embeddedColumn(pdf.path);
  ASSERT_FALSE(emb.empty());
  for (const auto& e : emb) EXPECT_EQ(e, "yes");

  const auto words = wordsOf(pdf.path);
  const double title = widthOn(canvas, "静力触探综合成果图", 24);
  const double heading = widthOn(canvas, "承载力", 10);
  const double mean = widthOn(canvas, "6.0", 8);
  const double space8 = widthOn(canvas, " ", 8);
  const double firstMean = widthOn(canvas, "1.8", 8);
  struct Sheet {
    double x0;
    const char* holeNo;
  };
  for (const Sheet& sh : {Sheet{20, "孔号：ZK-01"}, Sheet{230, "孔号：ZK-02"}}) {
    SCOPED_TRACE(sh.x0);
    const double x0 = sh.x0, X = x0 + 105;
    const auto top = [&](double y, double points) { return pdfTop(pdf.printer, y, points); };
    EXPECT_TRUE(
        wordAt(words, 1, "静力触探综合成果图", x0 + (170 - title) / 2, top(47 - 25 / 1.2, 24)));
    EXPECT_TRUE(wordAt(words, 1, sh.holeNo, x0 + 1, top(37, 10)));
    EXPECT_TRUE(wordAt(words, 1, "孔深(m)：5.3", x0 + 67, top(42, 10)));
    EXPECT_TRUE(wordAt(words, 1, "探头系数：1.000", x0 + 121, top(42, 10)));
    EXPECT_TRUE(wordAt(words, 1, "资料整理：张三", x0 + 1, top(269, 10)));
    EXPECT_TRUE(wordAt(words, 1, "资料复核：李四", x0 + 101, top(269, 10)));
    EXPECT_TRUE(wordAt(words, 1, "承载力", x0 + 41 + (25 - heading) / 2, top(55.5, 10)));
    EXPECT_TRUE(wordAt(words, 1, "1.8", x0 + 12 + (29 - firstMean) / 2, top(90.75 - 2.95, 8)));
    EXPECT_TRUE(wordAt(words, 1, "6.0", x0 + 12 + (29 - mean) / 2, top(72 + 12.5 * 5.3 + 0.1, 8)));
    EXPECT_TRUE(wordAt(words, 1, "0(MPa)", X - 1, top(72 - 3, 6)));
    // The axis units clear of their neighbours: "0(MPa)" at least a half-em
    // column before the tick label "1" (the office's face leaves 3.2 mm),
    // "(M)" ending left of the depth axis.
    const Word* unit = nearest(words, 1, "0(MPa)", X - 1, top(72 - 3, 6));
    const Word* one = nearest(words, 1, "1", X + 7.5, top(72 - 3, 6));
    const Word* depthUnit = nearest(words, 1, "(M)", X - 4, top(72, 6));
    ASSERT_TRUE(unit && one && depthUnit);
    EXPECT_GE(one->x - unit->right, 6 * 25.4 / 72 / 2)
        << "\"0(MPa)\" ends " << one->x - unit->right << " mm before the tick label \"1\"";
    EXPECT_LT(depthUnit->right, X) << "\"(M)\" crosses the depth axis";
    EXPECT_TRUE(wordAt(words, 1, "5.3", X + 15 + space8, top(72 + 1.25 * 53 + 1 / 1.2, 8)));
  }
}

TEST(PrintPdf, AnOddSheetLeftOpenIsFinished) {
  ensureApplication();
  Pdf pdf;
  qtui::PrinterCanvas canvas(pdf.printer);
  CptState s = sampleHole("ZK-03");
  for (int i = 0; i < 3; ++i) cptchart::Print_Sheet(s, canvas, true);
  cptchart::Finish_Open_Page(s, canvas, true);
  canvas.endDoc();
  EXPECT_EQ(pdfInfo(pdf.path).pages, 2);
  const auto words = wordsOf(pdf.path);
  EXPECT_TRUE(wordAt(words, 2, "孔号：ZK-03", 21, pdfTop(pdf.printer, 37, 10)));
}

// The words a sheet's texts give, split at spaces as a reader splits them.
std::vector<std::string> sortedWords(std::vector<std::string> texts) {
  std::vector<std::string> words;
  for (const std::string& t : texts) {
    std::istringstream in(t);
    for (std::string w; in >> w;) words.push_back(w);
  }
  std::sort(words.begin(), words.end());
  return words;
}

TEST(PrintPdf, TheTextLayerReadsAsPrinted) {
  ensureApplication();
  Pdf pdf;
  qtui::PrinterCanvas canvas(pdf.printer);
  CptState s = sampleHole("ZK-01");
  // Every character the sheet's face shares with a radical, and a space.
  s.HoleLocation = "力口工日米高 马见";
  s.SheetModeFlag = "Y";
  CptState same = s;
  cptchart::Print_Sheet(s, canvas, false);
  canvas.endDoc();
  RecordingCanvas record;
  cptchart::Print_Sheet(same, record, false);

  std::vector<std::string> printed;
  for (const CanvasOp& op : record.texts()) printed.push_back(op.text);
  std::vector<std::string> read;
  const std::string html = run("pdftotext -bbox '" + pdf.path + "' -");
  const std::regex word(R"re(<word [^>]*>([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it)
    read.push_back(it->str(1));
  EXPECT_EQ(sortedWords(read), sortedWords(printed));

  const std::string raw = run("pdftotext -raw '" + pdf.path + "' -");
  EXPECT_NE(raw.find("位置：力口工日米高 马见"), std::string::npos) << raw;
  EXPECT_NE(raw.find("孔口标高：125.36"), std::string::npos) << raw;
  EXPECT_EQ(raw.find('\t'), std::string::npos) << "spaces read as spaces";
  const QString text = QString::fromStdString(raw);
  for (const QChar c : text)
    EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << int(c.unicode());
  // Still a valid file: every page and font is found through its table.
  EXPECT_EQ(pdfInfo(pdf.path).pages, 1);
  EXPECT_EQ(run("pdfinfo '" + pdf.path + "' 2>&1 >/dev/null"), "");
}

}  // namespace
}  // namespace kv::cpt
