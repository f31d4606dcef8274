#include "qtui/printer_canvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "qt_app.h"

namespace kv::qtui {
namespace {

QString pdfinfo(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("9"), pdf});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Page size in points of page n, from pdfinfo's "Page    n size: w x h pts".
QSizeF pageSize(const QString& info, int n) {
  const QRegularExpression re(
      QStringLiteral("Page\\s+%1 size:\\s+([0-9.]+) x ([0-9.]+) pts").arg(n));
  const auto m = re.match(info);
  if (!m.hasMatch()) return {};
  return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

int pageCount(const QString& info) {
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page n rendered at 10 pixels per millimetre.
QImage render(const QString& pdf, int n, const QString& dir) {
  const QString stem = dir + QStringLiteral("/page");
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"), QString::number(n),
           QStringLiteral("-l"), QString::number(n), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), pdf, stem});
  p.waitForFinished(30000);
  return QImage(stem + QStringLiteral(".png"));
}

bool darkAt(const QImage& img, double xmm, double ymm) {
  return qGray(img.pixel(qRound(xmm * 10), qRound(ymm * 10))) < 128;
}

class PrinterCanvasTest : public testing::WithApp, public ::testing::Test {
 protected:
  PrinterCanvasTest() : printer(QPrinter::HighResolution) {
    testing::app();
    pdf = dir.filePath(QStringLiteral("sheets.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  }
  QTemporaryDir dir;
  QString pdf;
  QPrinter printer;
};

TEST_F(PrinterCanvasTest, PagesTakeTheirPaperAndTurnAndAccumulateUntilEndDoc) {
  PrinterCanvas c(printer);
  c.setDrawWidth(24);  // printer pixels: about 1 mm at 600 dpi
  c.setPaper(Paper::A4, Orientation::Portrait);
  c.box(20, 20, 100, 50);
  c.endPage();
  EXPECT_FALSE(c.documentOpen());
  c.setPaper(Paper::A3, Orientation::Landscape);
  c.line(20, 100, 190, 100);  // left half
  // The page stays open between two sheets of the A3 pair.
  EXPECT_TRUE(c.documentOpen());
  c.line(230, 100, 400, 100);  // right half
  c.endPage();
  EXPECT_EQ(c.pagesStarted(), 2);
  c.endDoc();
  EXPECT_FALSE(c.documentOpen());

  const QString info = pdfinfo(pdf);
  ASSERT_EQ(pageCount(info), 2) << info.toStdString();
  // Qt writes the media box in whole points: A4 595.28 x 841.89 pt becomes
  // 595 x 842, A3 landscape 1190.55 x 841.89 becomes 1191 x 842.
  const QSizeF a4 = pageSize(info, 1), a3 = pageSize(info, 2);
  EXPECT_NEAR(a4.width(), 595.28, 0.5);
  EXPECT_NEAR(a4.height(), 841.89, 0.5);
  EXPECT_NEAR(a3.width(), 1190.55, 0.5);
  EXPECT_NEAR(a3.height(), 841.89, 0.5);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+1 size:.*\\(A4\\)"))));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:.*\\(A3\\)"))));

  // Full-page millimetres: the box's sides lie where they were drawn.
  const QImage p1 = render(pdf, 1, dir.path());
  ASSERT_EQ(p1.width(), 2100);
  EXPECT_TRUE(darkAt(p1, 20, 35));
  EXPECT_TRUE(darkAt(p1, 100, 35));
  EXPECT_TRUE(darkAt(p1, 60, 20));
  EXPECT_FALSE(darkAt(p1, 60, 35));
  EXPECT_FALSE(darkAt(p1, 18, 35));
  // A PDF file takes an office printer's pixels (600 dpi): the 24-pixel pen
  // is 1 mm wide.
  EXPECT_TRUE(darkAt(p1, 20.4, 35));
  EXPECT_FALSE(darkAt(p1, 20.8, 35));
  const QImage p2 = render(pdf, 2, dir.path());
  ASSERT_NEAR(p2.width(), 4200, 3);
  EXPECT_TRUE(darkAt(p2, 100, 100));
  EXPECT_TRUE(darkAt(p2, 300, 100));
  EXPECT_FALSE(darkAt(p2, 210, 100));
}

TEST_F(PrinterCanvasTest, TextIsMeasuredAndDrawnInPointsOnThePage) {
  PrinterCanvas c(printer);
  c.setFontName("宋体");
  c.setFontSize(24);
  // One em per CJK glyph: 24 pt = 8.467 mm, the same on paper as anywhere.
  EXPECT_NEAR(c.textWidth("孔号"), 2 * 24 / 72.0 * 25.4, 0.2);
  // A Chinese face's line is its em box, one em high.
  EXPECT_NEAR(c.textHeight(), 24 / 72.0 * 25.4, 1e-6);
  EXPECT_NEAR(c.averageCharWidth(), 12 / 72.0 * 25.4, 1e-9) << "half an em";
  EXPECT_FALSE(c.documentOpen()) << "measuring opens no page";
  c.printAt(50, 60, Value("孔号"));
  EXPECT_NEAR(c.currentY, 60 + c.textHeight(), 1e-9);
  c.endDoc();

  const QImage p1 = render(pdf, 1, dir.path());
  int dark = 0, outside = 0;
  for (int y = 0; y < p1.height(); y += 2)
    for (int x = 0; x < p1.width(); x += 2) {
      if (qGray(p1.pixel(x, y)) >= 128) continue;
      // Ink only inside the text's cell: 2 em wide, 1 em (84.7 px) high.
      const bool inside = x >= 500 && x <= 500 + 2 * 85 && y >= 600 && y <= 600 + 85;
      (inside ? dark : outside) += 1;
    }
  EXPECT_GT(dark, 50);
  EXPECT_EQ(outside, 0);
}

TEST_F(PrinterCanvasTest, AnUnwritableTargetIsACanvasErrorAndTheSheetIsDropped) {
  printer.setOutputFileName(dir.filePath(QStringLiteral("missing/folder/out.pdf")));
  PrinterCanvas c(printer);
  c.line(0, 0, 10, 10);
  EXPECT_THROW(c.commit(), CanvasError);
  EXPECT_FALSE(c.documentOpen());
  EXPECT_NO_THROW(c.endPage());
  EXPECT_NO_THROW(c.endDoc());
  // The printer is free for another choice, and the dropped drawing is gone.
  printer.setOutputFileName(pdf);
  EXPECT_EQ(printer.outputFileName(), pdf);
  c.line(0, 0, 10, 10);
  c.endPage();
  c.commit();
  EXPECT_EQ(pageCount(pdfinfo(pdf)), 1);
}

// What pdftotext reads on page n, and what qpdf finds wrong in the file.
QString textOn(const QString& pdf, int n) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n), pdf,
           QStringLiteral("-")});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QString problemsIn(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
  p.waitForFinished(20000);
  return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PrinterCanvasTest, EachPressAddsOnlyItsPagesAndTheHalfPageIsCompletedInTheFile) {
  PrinterCanvas c(printer);
  c.setFontName("宋体");
  c.setFontSize(20);
  auto press = [&](double x, const char* text, bool end) {
    c.printAt(x, 100, Value(text));
    if (end) c.endPage();
    c.commit();
  };
  struct After {
    const char* step;
    int pages;
    QString lastPage;
  };
  c.setPaper(Paper::A3, Orientation::Landscape);
  std::vector<QByteArray> files;
  const After steps[] = {{"left sheet", 1, QStringLiteral("左孔")},
                         {"right sheet", 1, QStringLiteral("左孔 右孔")},
                         {"next page", 2, QStringLiteral("第二页")},
                         {"its half", 3, QStringLiteral("第三页")}};
  for (const After& after : steps) {
    SCOPED_TRACE(after.step);
    const std::string step = after.step;
    if (step == "left sheet") press(20, "左孔", false);
    if (step == "right sheet") press(230, "右孔", true);
    if (step == "next page") press(20, "第二页", true);
    if (step == "its half") press(20, "第三页", false);
    // Whole and valid after every press, with every page printed so far.
    EXPECT_EQ(problemsIn(pdf), QString());
    EXPECT_EQ(pageCount(pdfinfo(pdf)), after.pages);
    EXPECT_EQ(textOn(pdf, after.pages), after.lastPage);
    if (after.pages > 1) {
      EXPECT_EQ(textOn(pdf, 1), QStringLiteral("左孔 右孔"));
    }
    // The bytes of the earlier presses stay as they were: a press writes
    // only what it adds.
    const QByteArray now = bytesOf(pdf);
    if (!files.empty()) {
      EXPECT_TRUE(now.startsWith(files.back()));
    }
    files.push_back(now);
  }
  // A file someone else replaced since is written whole again with this
  // run's pages, the open half included.
  QFile::remove(pdf);
  QFile other(pdf);
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write(files.front());
  other.close();
  press(230, "右三", true);
  EXPECT_EQ(problemsIn(pdf), QString());
  ASSERT_EQ(pageCount(pdfinfo(pdf)), 3);
  EXPECT_EQ(textOn(pdf, 2), QStringLiteral("第二页"));
  EXPECT_EQ(textOn(pdf, 3), QStringLiteral("第三页 右三"));
}

TEST_F(PrinterCanvasTest, APrintThroughALinkWritesTheFileItNamesAndKeepsItsMode) {
  const QString real = dir.filePath(QStringLiteral("real.pdf"));
  QFile f(real);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  ASSERT_TRUE(QFile::link(real, pdf));
  PrinterCanvas c(printer);
  for (int k = 0; k < 2; ++k) {
    c.line(10, 10 + k, 100, 10 + k);
    c.endPage();
    c.commit();
  }
  EXPECT_TRUE(QFileInfo(pdf).isSymLink());
  EXPECT_EQ(pageCount(pdfinfo(real)), 2);
  EXPECT_EQ(QFileInfo(real).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
  EXPECT_TRUE(QDir(dir.path())
                  .entryList({QStringLiteral("*.part"), QStringLiteral("*tmp*")},
                             QDir::Files | QDir::Hidden)
                  .isEmpty());
}

TEST_F(PrinterCanvasTest, EndDocWithoutDrawingWritesNothing) {
  PrinterCanvas c(printer);
  c.setPaper(Paper::A3, Orientation::Landscape);
  c.endPage();
  c.endDoc();
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(c.pagesStarted(), 0);
}

}  // namespace
}  // namespace kv::qtui
