// The window 剖面图 on the sample result file, as a user meets it: its
// title, the drawing shown, the paper and zoom commands, Escape, and the
// message of a file it cannot read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "qt_app.h"
#include "qtui/printer_canvas.h"
#include "qtui/profile_export.h"
#include "qtui/profile_window.h"
#include "qtui/qt_text.h"
#include "qtui/screen_canvas.h"
#include "textio/files.h"
#include "textio/gbk.h"

namespace kv::qtui {
namespace {

const std::string kSample = KORVANE_EXAMPLES_DIR "/CPT-SAMPLE.RLT";

QAction* menuAction(QMainWindow& w, const QString& menu, const QString& text) {
  for (QAction* m : w.menuBar()->actions())
    if (m->text() == menu && m->menu())
      for (QAction* a : m->menu()->actions())
        if (a->text() == text) return a;
  return nullptr;
}

QString statusText(QMainWindow& w) {
  const QList<QLabel*> labels = w.statusBar()->findChildren<QLabel*>();
  return labels.isEmpty() ? QString() : labels.front()->text();
}

// Pixels darker than the paper: lines and texts drawn.
int inkOf(QWidget& w) {
  const QImage img = w.grab().toImage();
  int ink = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) ink += qGray(img.pixel(x, y)) < 128;
  return ink;
}

TEST(ProfileWindow, ShowsTheProfileOfTheResultFile) {
  testing::app();
  QPointer<QWidget> opened = openProfileWindow(nullptr, {kSample}, KORVANE_PROGRAMDIR);
  ASSERT_TRUE(opened);
  auto* w = qobject_cast<QMainWindow*>(opened.data());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("剖面图 - CPT-SAMPLE.RLT"));
  auto* canvas = w->findChild<ScreenCanvas*>(QStringLiteral("profileCanvas"));
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->itemCount(), 100u);
  EXPECT_TRUE(canvas->fitsWindow());
  EXPECT_GT(inkOf(*canvas), 500);
  EXPECT_EQ(statusText(*w), QStringLiteral("4 孔  水平 1:5000  竖向 1:100"));
  for (const char* item : {"打印预览(&V)", "打印(&P)…", "输出PDF(&E)…", "输出SVG(&S)…"})
    EXPECT_NE(menuAction(*w, QStringLiteral("文件(&F)"), QString::fromUtf8(item)), nullptr) << item;
  EXPECT_EQ(menuAction(*w, QStringLiteral("文件(&F)"), QStringLiteral("打印预览(&V)"))->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+Shift+P")));

  // A hole left out, another scale: drawn again at once.
  menuAction(*w, QStringLiteral("钻孔(&H)"), QStringLiteral("JT4"))->trigger();
  EXPECT_EQ(statusText(*w), QStringLiteral("3 孔  水平 1:5000  竖向 1:100"));
  QAction* scales = nullptr;
  for (QAction* m : w->menuBar()->actions())
    if (m->text() == QStringLiteral("比例(&S)")) scales = m;
  ASSERT_NE(scales, nullptr);
  for (QAction* sub : scales->menu()->actions())
    if (sub->text() == QStringLiteral("水平比例(&H)"))
      for (QAction* a : sub->menu()->actions())
        if (a->text() == QStringLiteral("1:10000")) a->trigger();
  EXPECT_EQ(statusText(*w), QStringLiteral("3 孔  水平 1:10000  竖向 1:100"));

  // The long sheet: the same holes at the plotter's scale, in A3 pages for a printer.
  QAction* longSheet =
      menuAction(*w, QStringLiteral("图纸(&A)"), QStringLiteral("长图（绘图仪）(&L)"));
  ASSERT_NE(longSheet, nullptr);
  longSheet->trigger();
  EXPECT_TRUE(statusText(*w).contains(QStringLiteral("长图 420 mm，打印时分为 1 页 A3")))
      << statusText(*w).toStdString();
  // 100 % leaves the fit; Escape closes the window, which goes.
  canvas->setZoom(100);
  EXPECT_FALSE(canvas->fitsWindow());
  QTest::keyClick(w, Qt::Key_Escape);
  QTest::qWait(50);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(opened.isNull());
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// "填充与图例…": a combo box of the fills for each code in use; OK draws
// them and keeps them in the codes file beside the result file, after its
// hole layers' lines.
TEST(ProfileWindow, FillsChosenPerCodeAreDrawnAndKeptInTheCodesFile) {
  testing::app();
  QTemporaryDir dir;
  const std::string rlt = dir.filePath(QStringLiteral("S.RLT")).toStdString();
  const std::string lyr = dir.filePath(QStringLiteral("S.LYR")).toStdString();
  replaceFile(rlt, bytesOf(kSample));
  const std::string codes =
      "\"JT1\",1,1.2,\"1\",0\r\n\"JT1\",2,4,\"2\",0\r\n\"JT1\",3,6,\"3\",0\r\n"
      "\"JT2\",1,1.5,\"1\",0\r\n\"JT2\",2,3.8,\"2\",0\r\n\"JT2\",3,6.2,\"2-1\",0\r\n"
      "\"JT2\",4,8.3,\"3\",0\r\n\"JT3\",1,2,\"1\",0\r\n\"JT3\",2,4.5,\"2-1\",0\r\n"
      "\"JT3\",3,7.6,\"3\",0\r\n\"JT3\",4,10.8,\"4\",0\r\n\"JT3\",5,14,\"\",0\r\n"
      "\"JT4\",1,3.7,\"1\",0\r\n";
  replaceFile(lyr, codes);
  QPointer<QWidget> opened = openProfileWindow(nullptr, {rlt}, KORVANE_PROGRAMDIR);
  ASSERT_TRUE(opened);
  auto* w = qobject_cast<QMainWindow*>(opened.data());
  auto* canvas = w->findChild<ScreenCanvas*>(QStringLiteral("profileCanvas"));
  const std::size_t unfilled = canvas->itemCount();
  QAction* fills = menuAction(*w, QStringLiteral("图纸(&A)"), QStringLiteral("填充与图例(&T)…"));
  ASSERT_NE(fills, nullptr);

  QStringList listed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
      listed << box->accessibleName();
      if (box->accessibleName() == QStringLiteral("②-1"))
        box->setCurrentText(QStringLiteral("斜线"));
      if (box->accessibleName() == QStringLiteral("④")) box->setCurrentText(QStringLiteral("短划"));
    }
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  fills->trigger();
  EXPECT_EQ(listed, (QStringList{QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                                 QStringLiteral("②-1"), QStringLiteral("④")}));
  EXPECT_EQ(bytesOf(lyr),
            codes + utf8ToGbk("\" 填充\",1,1,\"2-1\",0\r\n\" 填充\",2,6,\"4\",0\r\n"));
  EXPECT_GT(canvas->itemCount(), unfilled + 50) << "the hatches drawn";
  EXPECT_TRUE(statusText(*w).startsWith(QStringLiteral("填充已存入：")))
      << statusText(*w).toStdString();

  // Opened again, the window draws what the file keeps; "无" takes a fill out.
  const std::size_t filled = canvas->itemCount();
  w->close();
  QPointer<QWidget> again = openProfileWindow(nullptr, {rlt}, KORVANE_PROGRAMDIR);
  ASSERT_TRUE(again);
  auto* w2 = qobject_cast<QMainWindow*>(again.data());
  EXPECT_EQ(w2->findChild<ScreenCanvas*>(QStringLiteral("profileCanvas"))->itemCount(), filled);
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
      if (box->accessibleName() == QStringLiteral("②-1")) {
        EXPECT_EQ(box->currentText(), QStringLiteral("斜线"));
        box->setCurrentText(QStringLiteral("无"));
      }
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  menuAction(*w2, QStringLiteral("图纸(&A)"), QStringLiteral("填充与图例(&T)…"))->trigger();
  EXPECT_EQ(bytesOf(lyr), codes + utf8ToGbk("\" 填充\",1,6,\"4\",0\r\n"));
  w2->close();
}

TEST(ProfilePrint, ALongSheetGoesToAPrinterAsA3PagesThatJoinUp) {
  testing::app();
  // The sample four times over, 100 m apart: 16 holes on a long sheet at 1:500.
  std::vector<std::string> files(4, kSample);
  const site::ProfileSource src = site::loadProfile(files, KORVANE_PROGRAMDIR, "");
  site::ProfileSource spread = src;
  for (std::size_t i = 0; i < spread.site.holes.size(); ++i) {
    spread.site.holes[i].number = "H" + std::to_string(i + 1);
    spread.site.holes[i].location = site::chainageText(1000 + 100 * static_cast<double>(i));
  }
  site::ProfileOptions o;
  o.paper = site::ProfilePaper::Long;
  o.hscale = 500;
  const site::ProfileSheet sheet = site::layoutProfile(spread.site, o);
  ASSERT_GT(sheet.width, 2 * 420.0);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  PrinterCanvas canvas(printer);
  canvas.beginPreview();
  printProfile(canvas, spread, sheet, "2027-01-01");
  const std::vector<PrinterCanvas::Page> pages = canvas.previewPages();
  canvas.endPreview();
  ASSERT_EQ(static_cast<int>(pages.size()), site::printerPages(sheet));
  EXPECT_EQ(pages.size(), static_cast<std::size_t>(std::ceil(sheet.width / 420)));
  int texts = 0;
  for (const PrinterCanvas::Page& p : pages) {
    EXPECT_EQ(p.layout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(p.layout.orientation(), QPageLayout::Landscape);
    for (const PrinterCanvas::Op& op : p.ops) {
      texts += op.kind == PrinterCanvas::Op::Kind::Text;
      EXPECT_TRUE(op.a.x() >= -1e-6 && op.a.x() <= 420 + 1e-6) << op.text.toStdString();
    }
  }
  // Every hole's number is on one of the pages.
  for (const site::SiteHole& h : spread.site.holes) {
    int found = 0;
    for (const PrinterCanvas::Page& p : pages)
      for (const PrinterCanvas::Op& op : p.ops) found += op.text == qs(h.number);
    EXPECT_GE(found, 1) << h.number;
  }
  EXPECT_GT(texts, 100);
}

TEST(ProfileWindow, AFileItCannotReadIsToldAndNoWindowOpens) {
  testing::app();
  QString told;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->text();
      box->accept();
    }
  });
  QWidget* w = openProfileWindow(nullptr, {"/nonexistent/NONE.RLT"}, KORVANE_PROGRAMDIR);
  EXPECT_EQ(w, nullptr);
  EXPECT_TRUE(told.contains(QStringLiteral("NONE.RLT"))) << told.toStdString();
}

}  // namespace
}  // namespace kv::qtui
