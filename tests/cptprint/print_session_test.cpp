// Print sessions as a user runs them in the CPT window, on the real printer
// canvas and Qt's print dialog, printing into a PDF file: what the file
// holds after each command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/app.h"
#include "cpt/controls.h"
#include "cpt/window.h"
#include "qt_fixtures.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_dialogs.h"
#include "support/command_output.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

namespace kv::cpt {
namespace {

std::string run(const std::string& command) {
  return kv::test::commandOutput(command);
}

struct HoleOnPage {
  int page;
  std::string hole;
  double x;  // millimetres from the page's left edge
  bool operator==(const HoleOnPage&) const = default;
};

std::ostream& operator<<(std::ostream& o, const HoleOnPage& h) {
  return o << "{page " << h.page << ", " << h.hole << ", x " << h.x << "}";
}

// The hole numbers (JT1 ...) the PDF shows in its sheets' header, page by
// page, with where they stand, rounded to whole millimetres.
std::vector<HoleOnPage> holesIn(const std::string& pdf) {
  const std::string html = run("pdftotext -bbox '" + pdf + "' - 2>&1");
  const std::regex re(R"re(<page |<word xMin="([0-9.]+)"[^>]*>[^<]*(JT\d)</word>)re");
  std::vector<HoleOnPage> out;
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
       ++it) {
    if (it->str(0) == "<page ") {
      ++page;
      continue;
    }
    out.push_back(
        {page, it->str(2), static_cast<double>(std::lround(std::stod(it->str(1)) * 25.4 / 72))});
  }
  return out;
}

// The print dialog's answers: the user's choice, and Yes to Qt's question
// whether an existing file may be replaced.
void answerNextPrintDialog(bool accept) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, accept] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->button(QMessageBox::Yes)->click();
    } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
      timer->stop();
      timer->deleteLater();
      accept ? dialog->accept() : dialog->reject();
    }
  });
  timer->start();
}

// Answers the modal dialogs that come up, in order: each step is given the
// modal widget and says whether it was its dialog. Qt's question whether an
// existing file may be replaced is answered Yes on the way.
void answerModals(std::vector<std::function<bool(QWidget*)>> steps) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  auto left = std::make_shared<std::vector<std::function<bool(QWidget*)>>>(std::move(steps));
  QObject::connect(timer, &QTimer::timeout, [timer, left] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->button(QMessageBox::Yes)->click();
    } else if (modal && !left->empty() && left->front()(modal)) {
      left->erase(left->begin());
      if (left->empty()) {
        timer->stop();
        timer->deleteLater();
      }
    }
  });
  timer->start();
}

// Files and answers scripted, the print dialog Qt's own.
struct SessionDialogs : ScriptedDialogs {
  explicit SessionDialogs(qtui::QtDialogs& real) : qt(real) {}
  bool printDialog(const std::string& defaultFile) override {
    shown.push_back({ShownPrompt::Kind::Print, defaultFile});
    return qt.printDialog(defaultFile);
  }
  bool printPreview() override {
    shown.push_back({ShownPrompt::Kind::Preview});
    return qt.printPreview();
  }
  qtui::QtDialogs& qt;
};

struct WithApp {
  WithApp() { testing::ensureApplication(); }
};

struct PrintSession : WithApp, ::testing::Test {
  PrintSession() {
    // The sample result file, in a folder of its own (the default print file
    // goes beside it).
    QFile::copy(QStringLiteral(KORVANE_EXAMPLES_DIR "/CPT-SAMPLE.RLT"),
                dir.filePath(QStringLiteral("CPT.RLT")));
    printer.setOutputFormat(QPrinter::PdfFormat);
  }
  std::string file(const char* name) const {
    return dir.filePath(QString::fromUtf8(name)).toStdString();
  }

  QTemporaryDir dir;
  QPrinter printer{QPrinter::HighResolution};
  qtui::PrinterCanvas canvas{printer};
  qtui::QtDialogs qt{printer, &canvas};
  SessionDialogs dialogs{qt};
};

// A CPT window on the session's printer with the sample result file open
// (its first hole charted).
struct Window {
  RecordingCanvas screen;
  CptWindow w;
  Window(PrintSession& s) : w(s.dialogs, screen, s.canvas, KORVANE_PROGRAMDIR) {
    w.load();
    s.dialogs.open(s.file("CPT.RLT"));
    w.form().click(ctl::cmdinit_data);
    w.form().click(ctl::cmdopenfile);
  }
  void click(const ControlId& key) { w.form().click(key); }
};

TEST_F(PrintSession, EverySheetPrintedToAFileStaysInItAcrossDialogsAndWindows) {
  const std::string pdf = file("sheets.pdf");
  printer.setOutputFileName(QString::fromStdString(pdf));
  {
    Window win(*this);
    win.click(ctl::cmdsent_to_printer);  // JT1
    // Complete at once, not only when the window closes.
    EXPECT_EQ(holesIn(pdf), (std::vector<HoleOnPage>{{1, "JT1", 21}}));
    answerNextPrintDialog(false);
    win.click(ctl::mnuprinter_setup);  // cancelled: nothing happens
    win.click(ctl::cmdnext);
    win.click(ctl::cmdsent_to_printer);  // JT2
    answerNextPrintDialog(true);
    win.click(ctl::mnuprinter_setup);  // the same file confirmed
    win.click(ctl::cmdnext);
    win.click(ctl::mnuprinter_sent);  // JT3
    win.click(ctl::cmdexit);
  }
  {
    Window again(*this);
    again.click(ctl::cmdsent_to_printer);  // JT1 once more
  }
  EXPECT_EQ(holesIn(pdf), (std::vector<HoleOnPage>{
                              {1, "JT1", 21}, {2, "JT2", 21}, {3, "JT3", 21}, {4, "JT1", 21}}));
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PrintSession, AFailedSheetIsNotCountedAndPrintsAgainOnItsHalf) {
  // No printer chosen yet: the PDF printer without a file.
  Window win(*this);
  win.click(ctl::chkPaper_A3);
  dialogs.message(Answer::OK);
  win.click(ctl::cmdsent_to_printer);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("未打印"), std::string::npos) << dialogs.messages()[0];
  EXPECT_EQ(win.w.state().SheetCount, 0);

  // The print dialog offers the result file's name with .pdf, in its folder;
  // cancelled, it leaves the printer as it was.
  answerNextPrintDialog(false);
  win.click(ctl::mnuprinter_setup);
  EXPECT_TRUE(printer.outputFileName().isEmpty());
  EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
  // Confirmed, the printer takes it after the failure.
  answerNextPrintDialog(true);
  win.click(ctl::mnuprinter_setup);
  EXPECT_EQ(dialogs.shown.back().text, file("CPT.pdf"));
  const std::string pdf = file("CPT.pdf");
  EXPECT_EQ(printer.outputFileName().toStdString(), pdf);
  win.click(ctl::cmdsent_to_printer);  // JT1 on the left half
  EXPECT_EQ(win.w.state().SheetCount, 1);
  EXPECT_EQ(holesIn(pdf), (std::vector<HoleOnPage>{{1, "JT1", 21}}));

  // The file cannot be replaced (a folder took its name): the right half is
  // not printed and not counted, and the half-filled page stays as it was.
  QFile::remove(QString::fromStdString(pdf));
  QDir().mkdir(QString::fromStdString(pdf));
  win.click(ctl::cmdnext);
  dialogs.message(Answer::OK);
  win.click(ctl::cmdsent_to_printer);
  EXPECT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(win.w.state().SheetCount, 1);
  QDir().rmdir(QString::fromStdString(pdf));
  win.click(ctl::cmdsent_to_printer);  // JT2 again, on the right half
  EXPECT_EQ(win.w.state().SheetCount, 2);
  EXPECT_EQ(holesIn(pdf), (std::vector<HoleOnPage>{{1, "JT1", 21}, {1, "JT2", 231}}));
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(PrintSession, ThePreviewShowsThePageAsItWouldPrintAndPrintsFromIt) {
  const std::string pdf = file("sheets.pdf");
  printer.setOutputFileName(QString::fromStdString(pdf));
  Window win(*this);
  win.click(ctl::chkPaper_A3);
  win.click(ctl::cmdsent_to_printer);  // JT1 on the left half
  win.click(ctl::cmdnext);
  const std::vector<HoleOnPage> leftHalf{{1, "JT1", 21}};

  // The A3 page with its left half as it stands and JT2 on the right; closed
  // without printing, nothing changes.
  int pagesShown = 0;
  std::vector<qtui::PrinterCanvas::Page> previewed;
  auto look = [&](QWidget* modal) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
    if (!preview) return false;
    pagesShown = preview->findChild<QPrintPreviewWidget*>()->pageCount();
    previewed = canvas.previewPages();
    // KORVANE_SHOTS names a folder to keep a picture of the preview in.
    if (const char* shots = std::getenv("KORVANE_SHOTS")) {
      preview->resize(1100, 800);
      preview->grab().save(QString::fromUtf8(shots) + QStringLiteral("/preview.png"));
    }
    return true;
  };
  answerModals({[&](QWidget* modal) {
    if (!look(modal)) return false;
    modal->close();
    return true;
  }});
  // A mean above 60 the sheet would limit.
  win.w.state().LayerPs[1] = 75;
  win.click(ctl::mnuprinter_preview);
  EXPECT_EQ(pagesShown, 1);
  ASSERT_EQ(previewed.size(), 1u);
  EXPECT_EQ(win.w.state().SheetCount, 1);
  EXPECT_EQ(win.w.state().LayerPs[1].num(), 75) << "the preview changes no layer";
  EXPECT_EQ(holesIn(pdf), leftHalf);

  // Printed from the preview (its print dialog confirmed): the print command.
  answerModals({[&](QWidget* modal) {
                  if (!look(modal)) return false;
                  for (QAction* a : modal->findChildren<QAction*>())
                    if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                      QTimer::singleShot(0, a, &QAction::trigger);
                  return true;
                },
                [](QWidget* modal) {
                  auto* dialog = qobject_cast<QPrintDialog*>(modal);
                  if (dialog) dialog->accept();
                  return dialog != nullptr;
                }});
  win.click(ctl::mnuprinter_preview);
  EXPECT_EQ(win.w.state().SheetCount, 2);
  EXPECT_EQ(holesIn(pdf), (std::vector<HoleOnPage>{{1, "JT1", 21}, {1, "JT2", 231}}));
  // The page printed is the page previewed, drawing for drawing.
  const auto printed = canvas.pdfPages(QString::fromStdString(pdf));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0] == previewed[0]);
  EXPECT_GT(printed[0].ops.size(), 200u);
  EXPECT_EQ(dialogs.pending(), 0u);
}

// The files in a folder, but for the result file the session copied there.
QStringList filesBeside(const QTemporaryDir& dir) {
  QStringList names = QDir(dir.path()).entryList(QDir::Files);
  names.removeAll(QStringLiteral("CPT.RLT"));
  return names;
}

TEST_F(PrintSession, AllHolesOfAResultFileGoToOnePdfAndTheWindowKeepsItsHole) {
  app::App app(KORVANE_PROGRAMDIR, dialogs, canvas);
  app.openCpt();
  Form& f = app.cpt()->form();
  dialogs.open(file("CPT.RLT"));
  f.click(ctl::cmdinit_data);
  f.click(ctl::cmdopenfile);
  f.click(ctl::cmdnext);  // JT2 on the window
  const CptState before = app.cpt()->state();

  for (bool a3 : {false, true}) {
    SCOPED_TRACE(a3);
    if (a3) f.click(ctl::chkPaper_A3);
    const std::string pdf = file(a3 ? "A3.pdf" : "A4.pdf");
    dialogs.open(file("CPT.RLT")).save(pdf).message(Answer::OK, "已将4个孔的成果图输出到\r" + pdf);
    f.click(ctl::mnuprinter_export);
    EXPECT_EQ(holesIn(pdf),
              a3 ? (std::vector<HoleOnPage>{
                       {1, "JT1", 21}, {1, "JT2", 231}, {2, "JT3", 21}, {2, "JT4", 231}})
                 : (std::vector<HoleOnPage>{
                       {1, "JT1", 21}, {2, "JT2", 21}, {3, "JT3", 21}, {4, "JT4", 21}}));
  }
  // The file dialogs offered the open result file, then its name with .pdf.
  const FileDialogSpec& source = dialogs.shown[dialogs.shown.size() - 3].file;
  EXPECT_EQ(source.startDir, dir.path().toStdString());
  EXPECT_EQ(source.startFile, file("CPT.RLT"));
  EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].file.startFile, file("CPT.pdf"));
  const CptState& after = app.cpt()->state();
  EXPECT_EQ(after.HoleNo.str(), "JT2");
  EXPECT_EQ(after.SheetCount, before.SheetCount);
  EXPECT_EQ(after.LayerCount.num(), before.LayerCount.num());
  EXPECT_TRUE(f.at(ctl::cmdnext).enabled) << "the window reads on from its own hole";
  EXPECT_EQ(filesBeside(dir), (QStringList{QStringLiteral("A3.pdf"), QStringLiteral("A4.pdf")}));
  EXPECT_EQ(dialogs.pending(), 0u);
}

// A result file saved as UTF-8 chosen for the export: one warning in the
// window, then every hole goes to the PDF as it would in GBK.
TEST_F(PrintSession, AUtf8ResultFileIsWarnedOfOnceAndExported) {
  app::App app(KORVANE_PROGRAMDIR, dialogs, canvas);
  app.openCpt();
  QFile gbk(dir.filePath(QStringLiteral("CPT.RLT"))), utf8(dir.filePath(QStringLiteral("U.RLT")));
  ASSERT_TRUE(gbk.open(QIODevice::ReadOnly) && utf8.open(QIODevice::WriteOnly));
  const QByteArray bytes = gbk.readAll();
  utf8.write(QByteArray::fromStdString(gbkToUtf8(bytes.toStdString())));
  utf8.close();
  const std::string pdf = file("U.pdf");
  dialogs.open(file("U.RLT"))
      .message(Answer::OK,
               "文件似乎是 UTF-8 编码，本程序按 GBK 读取，其中的中文将显示为乱码。请先将文件转换为 "
               "GBK 编码：" +
                   file("U.RLT"))
      .save(pdf)
      .message(Answer::OK, "已将4个孔的成果图输出到\r" + pdf);
  app.cpt()->form().click(ctl::mnuprinter_export);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(holesIn(pdf).size(), 4u);
}

TEST_F(PrintSession, ACancelledOrFailedExportLeavesNoFileAndNamesTheHole) {
  app::App app(KORVANE_PROGRAMDIR, dialogs, canvas);
  app.openCpt();
  Form& f = app.cpt()->form();
  const std::string pdf = file("all.pdf");

  // Cancelled while the second hole prints.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!progress || progress->value() < 1) return;
    if (const char* shots = std::getenv("KORVANE_SHOTS"))
      progress->grab().save(QString::fromUtf8(shots) + QStringLiteral("/progress.png"));
    progress->cancel();
    timer->deleteLater();
  });
  timer->start(0);
  dialogs.open(file("CPT.RLT")).save(pdf).message(Answer::OK);
  f.click(ctl::mnuprinter_export);
  ASSERT_FALSE(dialogs.messages().empty());
  const std::string cancelled = dialogs.messages().back();
  EXPECT_NE(cancelled.find("已取消：停在第"), std::string::npos) << cancelled;
  EXPECT_NE(cancelled.find("孔（JT"), std::string::npos) << cancelled;
  EXPECT_TRUE(filesBeside(dir).isEmpty()) << filesBeside(dir).join(QLatin1Char(' ')).toStdString();

  // A result file cut short inside its third hole: nothing is written.
  ASSERT_TRUE(testing::writeFirstLines(dir.filePath(QStringLiteral("CPT.RLT")),
                                       dir.filePath(QStringLiteral("CUT.RLT")), 30));
  dialogs.open(file("CUT.RLT")).save(pdf).message(Answer::OK);
  f.click(ctl::mnuprinter_export);
  const std::string failed = dialogs.messages().back();
  EXPECT_NE(failed.find("没有生成文件"), std::string::npos) << failed;
  EXPECT_NE(failed.find(file("CUT.RLT")), std::string::npos) << failed;
  EXPECT_NE(failed.find("第"), std::string::npos) << failed;
  EXPECT_EQ(filesBeside(dir), QStringList{QStringLiteral("CUT.RLT")});
  EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace
}  // namespace kv::cpt
