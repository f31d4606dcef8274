// The program's windows through the real widgets: the launcher opens both
// module windows, each comes forward while open and starts anew after it was
// closed; the about box's help button asks the desktop for the help page, or
// shows it in a window of its own where the desktop cannot;
// "退出本系统" keeps what was written and finishes a half-filled A3 page.
#include "app/app.h"
#include "support/command_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "cpt/controls.h"
#include "qt_app.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_dialogs.h"
#include "qtui/screen_canvas.h"
#include "shell/controls.h"
#include "soillab/controls.h"
#include "support/scripted_dialogs.h"
#include "textio/textfile.h"

namespace kv::qtui {
namespace {

using app::App;

const std::string kProgramDir = KORVANE_PROGRAMDIR;

void press(FormView* view, const ControlId& key) {
  auto* button = qobject_cast<QPushButton*>(view->widgetFor(key));
  ASSERT_NE(button, nullptr) << key;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Lets a closed window's deferred deletion run.
void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

struct AppTest : testing::WithApp, ::testing::Test {
  QTemporaryDir dir;
  QPrinter printer{QPrinter::HighResolution};
  std::string pdf = dir.filePath(QStringLiteral("sheets.pdf")).toStdString();
  AppTest() {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
  }
};

TEST_F(AppTest, BothModuleWindowsOpenAtOnceComeForwardAndStartAnewAfterClosing) {
  ScriptedDialogs dialogs;
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.showLauncher();
  press(app.launcherView(), shell::ctl::cmdstart_jlct);
  press(app.launcherView(), shell::ctl::start_shd);
  ASSERT_NE(app.cpt(), nullptr);
  ASSERT_NE(app.soil(), nullptr);
  EXPECT_TRUE(app.cptView()->isVisible());
  EXPECT_TRUE(app.soilView()->isVisible());
  EXPECT_TRUE(app.launcherView()->isVisible()) << "the launcher stays open beneath them";

  // Pressed again while open: the same window, its state kept.
  cpt::CptWindow* first = app.cpt();
  app.cpt()->form().type(cpt::ctl::txtkk, "2.5");
  press(app.launcherView(), shell::ctl::cmdstart_jlct);
  EXPECT_EQ(app.cpt(), first);
  EXPECT_EQ(app.cpt()->state().ProbeFactor.num(), 2.5);

  // Closed by its own exit button, then opened again: a new window.
  app.cpt()->form().click(cpt::ctl::cmdexit);
  settle();
  EXPECT_EQ(app.cpt(), nullptr);
  EXPECT_EQ(app.cptView(), nullptr);
  ASSERT_NE(app.soil(), nullptr) << "the other module stays";
  press(app.launcherView(), shell::ctl::cmdstart_jlct);
  ASSERT_NE(app.cpt(), nullptr);
  EXPECT_EQ(app.cpt()->form().at(cpt::ctl::txtkk).text, " 1");
  EXPECT_EQ(dialogs.pending(), 0u);
}

// The chart area of the CPT window ends where the frames at the right edge
// begin, also after a resize that scales the controls anew, and takes the
// whole width while the frames are hidden.
TEST_F(AppTest, CptChartAreaEndsAtTheFramesAtTheRightEdge) {
  ScriptedDialogs dialogs;
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.showLauncher();
  press(app.launcherView(), shell::ctl::cmdstart_jlct);
  FormView* view = app.cptView();
  ASSERT_NE(view, nullptr);
  Form& form = app.cpt()->form();
  ScreenCanvas* chart = view->canvas();
  const auto framesLeft = [&] { return view->toPixelsX(form.at(cpt::ctl::Frame5).geometry.left); };
  ASSERT_GT(framesLeft(), 0);
  ASSERT_LT(framesLeft(), chart->width());
  EXPECT_EQ(chart->freeWidth(), framesLeft());
  const int before = framesLeft();
  view->resize(view->width() + 200, view->height());
  settle();
  EXPECT_GT(framesLeft(), before);
  EXPECT_EQ(chart->freeWidth(), framesLeft());
  form.click(cpt::ctl::mnushow_or_hide);
  EXPECT_EQ(chart->freeWidth(), chart->width());
  form.click(cpt::ctl::mnushow_or_hide);
  EXPECT_EQ(chart->freeWidth(), framesLeft());
}

// However far a small client area shrinks the controls, two controls of a
// frame that do not overlap in the window's units share no pixel on screen:
// no label reaches into the box beside it.
TEST_F(AppTest, ControlsThatMeetInTheLayoutShareNoPixelAtAnyScale) {
  ScriptedDialogs dialogs;
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.openCpt();
  app.openSoil();
  const auto apart = [](const Geometry& a, const Geometry& b) {
    return a.left + a.width <= b.left || b.left + b.width <= a.left || a.top + a.height <= b.top ||
           b.top + b.height <= a.top;
  };
  // The soil window's check frame is the lowest: shown, it sets the scale.
  app.soilView()->form().setVisible(soil::ctl::Framcheckresult, true);
  for (FormView* view : {app.soilView(), app.cptView()}) {
    const Form& form = view->form();
    std::map<std::string, std::vector<const Control*>> siblings;
    for (const std::string& key : form.order()) {
      const Control& c = form.at(ControlId::fromText(key));
      if (view->widgetFor(c.id()) && c.kind != ControlKind::Line) siblings[c.parent].push_back(&c);
    }
    int overlapsSeen = 0;
    // From tall to short: each height a smaller scale.
    for (int height = 900; height >= 200; height -= 2) {
      view->resize(1400, height);
      settle();
      for (const auto& [parent, controls] : siblings) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
          for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Control& a = *controls[i];
            const Control& b = *controls[j];
            if (!apart(a.geometry, b.geometry)) continue;
            const QRect ra = view->widgetFor(a.id())->geometry();
            const QRect rb = view->widgetFor(b.id())->geometry();
            if (ra.intersects(rb)) {
              ++overlapsSeen;
              ADD_FAILURE() << form.name() << " at height " << height << ": " << a.key() << " "
                            << ra.x() << "," << ra.y() << " " << ra.width() << "x" << ra.height()
                            << " meets " << b.key() << " " << rb.x() << "," << rb.y() << " "
                            << rb.width() << "x" << rb.height();
            }
            if (overlapsSeen > 5) return;
          }
        }
      }
    }
  }
}

// What assistive technology reads, window by window: every control the user
// can work has a name of its own, and a rule is a nameless separator.
TEST_F(AppTest, EveryInteractiveControlHasAUniqueMeaningfulAccessibleName) {
  ScriptedDialogs dialogs;
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.showLauncher();
  press(app.launcherView(), shell::ctl::cmdstart_jlct);
  press(app.launcherView(), shell::ctl::start_shd);
  app.showCptAbout();
  app.showSoilAbout();
  for (FormView* view : {app.launcherView(), app.cptView(), app.soilView(), app.cptAboutView(),
                         app.soilAboutView()}) {
    ASSERT_NE(view, nullptr);
    std::map<QString, QString> owner;  // name -> control key
    int rules = 0;
    for (QWidget* w : view->findChildren<QWidget*>()) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      if (!a || view->widgetFor(ControlId::fromText(w->objectName().toStdString())) != w) continue;
      const QString key = w->objectName(), name = a->text(QAccessible::Name);
      const QAccessible::Role role = a->role();
      if (w->property("kvRule").toBool()) {
        ++rules;
        EXPECT_EQ(role, QAccessible::Separator) << key.toStdString();
        EXPECT_TRUE(name.isEmpty()) << key.toStdString() << " reads " << name.toStdString();
        continue;
      }
      if (role != QAccessible::Button && role != QAccessible::CheckBox &&
          role != QAccessible::EditableText)
        continue;
      EXPECT_FALSE(name.trimmed().isEmpty())
          << view->objectName().toStdString() << " " << key.toStdString();
      const auto [it, fresh] = owner.emplace(name, key);
      EXPECT_TRUE(fresh) << view->objectName().toStdString() << ": " << key.toStdString() << " and "
                         << it->second.toStdString() << " both read " << name.toStdString();
    }
    if (view == app.soilView()) {
      EXPECT_EQ(rules, 1);
    }
  }
  auto name = [](FormView* v, const ControlId& key) {
    return QAccessible::queryAccessibleInterface(v->widgetFor(key))->text(QAccessible::Name);
  };
  EXPECT_EQ(name(app.soilView(), soil::ctl::chkhsl[2]), QStringLiteral("天然含水量 第3行 确认"));
  EXPECT_EQ(name(app.soilView(), soil::ctl::txtbz[0]), QStringLiteral("比重 第1行 比重瓶编号"));
  EXPECT_EQ(name(app.soilView(), soil::ctl::lblsyxh2[1]), QString())
      << "an empty label reads nothing: neither its frame's caption nor a name of its own";
  EXPECT_EQ(name(app.cptAboutView(), shell::ctl::Text1), QStringLiteral("说明"));
  EXPECT_EQ(name(app.cptView(), cpt::ctl::txtgotono), QStringLiteral("要转到的钻孔编号"))
      << "not the caption of its frame";
}

TEST_F(AppTest, HelpButtonAsksTheDesktopToOpenTheHelpPagesFileUrl) {
  QtDialogs dialogs(printer);
  std::vector<QUrl> asked;
  dialogs.openWithDesktop = [&](const QUrl& url) {
    asked.push_back(url);
    return true;
  };
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.openCpt();
  ASSERT_TRUE(app.cpt()->form().shortcut("F1"));
  ASSERT_NE(app.cptAboutView(), nullptr);
  press(app.cptAboutView(), shell::ctl::cmdhelp);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], QUrl::fromLocalFile(QString::fromStdString(kProgramDir + "/Korvane.htm")));
  EXPECT_TRUE(app.cptAboutView()->isVisible()) << "the about box stays open";

  // The soil window's about box opens from its own menu and closes by its button.
  app.openSoil();
  ASSERT_TRUE(app.soil()->form().shortcut("F1"));
  ASSERT_NE(app.soilAboutView(), nullptr);
  press(app.soilAboutView(), shell::ctl::Command1);
  settle();
  EXPECT_EQ(app.soilAboutView(), nullptr);
}

// Where the desktop has no handler for the page, 帮助 shows it in the
// program's own window, with its pictures, and Escape closes that window.
// The desktop services are the real ones: the offscreen platform has none
// for documents, and with PATH empty no launcher is found on X either.
TEST_F(AppTest, HelpPageShowsInTheProgramWhenTheDesktopCannotOpenIt) {
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "");
  QtDialogs dialogs(printer);
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.openCpt();
  ASSERT_TRUE(app.cpt()->form().shortcut("F1"));
  // A message box instead would wait for a click: it is noted and closed.
  QString modal;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      modal = m->text();
      m->reject();
    }
  });
  closer.start(50);
  press(app.cptAboutView(), shell::ctl::cmdhelp);
  closer.stop();
  qputenv("PATH", path);
  EXPECT_EQ(modal.toStdString(), "") << "a message instead of the page";

  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("帮助 - Korvane")) window = w;
  ASSERT_NE(window, nullptr) << "no window titled 帮助 - Korvane";
  auto* browser = window->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  const QString text = browser->document()->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Korvane 岩土工程数据处理系统 使用说明")))
      << text.left(200).toStdString();
  for (const char* picture : {"help/launcher.png", "help/about.png", "help/cpt.png"}) {
    const QVariant image = browser->document()->resource(QTextDocument::ImageResource,
                                                         QUrl(QString::fromLatin1(picture)));
    EXPECT_FALSE(image.isNull()) << picture << " is not found";
    // The file's bytes, or the picture they became once laid out.
    const QImage decoded = image.typeId() == QMetaType::QPixmap ? image.value<QPixmap>().toImage()
                           : image.typeId() == QMetaType::QImage
                               ? image.value<QImage>()
                               : QImage::fromData(image.toByteArray());
    EXPECT_FALSE(decoded.isNull()) << picture;
  }
  EXPECT_GE(window->width(), 600);
  // The 1280-pixel screenshot is scaled down to the page's width.
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat() &&
          it.fragment().charFormat().toImageFormat().name() == QStringLiteral("help/cpt.png")) {
        const qreal width = it.fragment().charFormat().toImageFormat().width();
        EXPECT_GT(width, 0);
        EXPECT_LE(width, browser->viewport()->width());
      }
  EXPECT_TRUE(app.cptAboutView()->isVisible()) << "the about box stays open";

  QTest::keyClick(browser, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible()) << "Escape closes the page";
}

bool visibleInClient(FormView* view, const ControlId& key) {
  QWidget* w = view->widgetFor(key);
  return w && w->isVisible() &&
         view->client()->rect().contains(QRect(w->mapTo(view->client(), QPoint()), w->size()));
}

std::string focused() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName().toStdString() : "(nothing)";
}

// The keyboard user's way through the soil window: each frame a command shows
// takes the focus to its first control, and Tab passes over what cannot be
// changed.
TEST_F(AppTest, FocusGoesToTheFrameACommandShowsAndTabSkipsReadOnlyBoxes) {
  ScriptedDialogs dialogs;
  dialogs.open(std::string(KORVANE_EXAMPLES_DIR) + "/SOIL-SAMPLE.DAT");
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.openSoil();
  FormView* view = app.soilView();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));

  press(view, soil::ctl::cmdmain_init);
  EXPECT_EQ(focused(), "txtbzp_name") << "准备数据库 shows the library frame";
  press(view, soil::ctl::cmdinit_ok);
  EXPECT_EQ(focused(), "cmdmain_init") << "the command frame is back";
  press(view, soil::ctl::cmdmain_openfile);
  press(view, soil::ctl::cmdmain_calculate);
  EXPECT_EQ(focused(), "txtwz") << "计算 shows the check frame";

  std::vector<std::string> stops;
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    stops.push_back(focused());
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    EXPECT_FALSE(box && box->isReadOnly()) << "Tab stopped at " << focused();
  }
  EXPECT_THAT(stops, ::testing::Contains("chksyx(5)"));
  EXPECT_THAT(stops, ::testing::Contains("cmdnosave"));
}

// The about boxes answer the keys of a dialog: 确定 has the focus as the
// default button; Enter, Space and Escape close the box.
TEST_F(AppTest, AboutBoxesFocusTheirOkButtonAndCloseByEnterSpaceOrEscape) {
  ScriptedDialogs dialogs;
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.openCpt();
  app.openSoil();
  struct Case {
    bool cpt;
    Qt::Key key;
    Key<ControlKind::Button> ok;
  };
  for (const Case& c : {Case{true, Qt::Key_Escape, shell::ctl::cmdquit},
                        Case{true, Qt::Key_Return, shell::ctl::cmdquit},
                        Case{true, Qt::Key_Space, shell::ctl::cmdquit},
                        Case{false, Qt::Key_Escape, shell::ctl::Command1},
                        Case{false, Qt::Key_Enter, shell::ctl::Command1}}) {
    if (c.cpt)
      app.showCptAbout();
    else
      app.showSoilAbout();
    FormView* box = c.cpt ? app.cptAboutView() : app.soilAboutView();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    EXPECT_EQ(focused(), c.ok.str());
    EXPECT_TRUE(qobject_cast<QPushButton*>(box->widgetFor(c.ok))->isDefault());
    QTest::keyClick(QApplication::focusWidget(), c.key);
    settle();
    EXPECT_EQ(c.cpt ? app.cptAboutView() : app.soilAboutView(), nullptr)
        << c.ok << " key " << c.key;
  }
}

// The CPT chart draws in the window's bold font; 继续下一次计算 maximises the
// window again after the user made it smaller.
TEST_F(AppTest, TheChartIsBoldAndTheNextCalculationMaximisesTheWindowAgain) {
  ScriptedDialogs dialogs;
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.openCpt();
  FormView* view = app.cptView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  EXPECT_TRUE(view->canvas()->currentFont().bold());
  app.openSoil();
  EXPECT_FALSE(app.soilView()->canvas()->currentFont().bold())
      << "the soil window's font is not bold";

  view->showNormal();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isMaximized(); }));
  press(view, cpt::ctl::cmdinit_program);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->isMaximized(); }));
}

// On a client area smaller than the frames were designed for (a 1366 x 768
// screen at twice the scale), the frames shrink together and keep every row.
TEST_F(AppTest, FramesKeepEveryRowOnASmallClientArea) {
  ScriptedDialogs dialogs;
  PrinterCanvas canvas(printer);
  App app(kProgramDir, dialogs, canvas);
  app.openSoil();
  app.openCpt();
  for (FormView* view : {app.soilView(), app.cptView()}) {
    view->showNormal();
    view->resize(683, 330);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->client()->height() < 330; }));
  }
  press(app.soilView(),
        soil::ctl::cmdmain_init);  // shows the library frame below the command frame
  QCoreApplication::processEvents();
  for (FormView* view : {app.soilView(), app.cptView()}) {
    const QRect client = view->client()->rect();
    for (const Control* c : view->form().children({})) {
      if (!c->visible || c->kind != ControlKind::Frame) continue;
      QWidget* frame = view->widgetFor(c->id());
      EXPECT_TRUE(client.contains(frame->geometry())) << c->key() << " lies outside the client";
      for (const Control* row : view->form().children(c->id())) {
        QWidget* w = view->widgetFor(row->id());
        if (!w || !row->visible) continue;
        EXPECT_TRUE(frame->rect().contains(w->geometry())) << row->key() << " cut off";
      }
    }
  }
  EXPECT_TRUE(visibleInClient(app.soilView(), soil::ctl::txtlh_name));
}

TEST_F(AppTest, ExitKeepsWhatWasAppendedAndFinishesTheHalfFilledA3Page) {
  const std::string summary = dir.filePath(QStringLiteral("汇总.TXT")).toStdString();
  ScriptedDialogs dialogs;
  dialogs.open(std::string(KORVANE_EXAMPLES_DIR) + "/CPT-SAMPLE.RLT")
      .input(summary)
      .message(Answer::Yes);
  bool exited = false;
  {
    PrinterCanvas canvas(printer);
    App app(kProgramDir, dialogs, canvas);
    QObject::connect(&app, &App::exitRequested, [&] { exited = true; });
    app.openCpt();
    Form& f = app.cpt()->form();
    f.click(cpt::ctl::cmdinit_data);
    f.click(cpt::ctl::cmdopenfile);  // a result file: the first hole is charted at once
    f.click(cpt::ctl::Frame1);       // the summary table on
    f.click(cpt::ctl::cmdnext);      // the next hole, charted and summarised
    f.click(cpt::ctl::chkPaper_A3);
    f.click(cpt::ctl::cmdsent_to_printer);  // the left half of an A3 page
    EXPECT_TRUE(app.cpt()->dataFileOpen());
    app.launcher().form().click(shell::ctl::cmdend_to_system);
    EXPECT_TRUE(exited);
    // Finished by the exit itself, while the printer is still the program's.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf))) << pdf;
    const std::string info = kv::test::commandOutput("pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+1\n)"))) << info;
    EXPECT_NE(info.find("1191 x 842 pts"), std::string::npos) << info;
  }
  EXPECT_EQ(dialogs.pending(), 0u);
  // The file, the summary's name and its confirmation: the exit asked nothing.
  EXPECT_EQ(dialogs.shown.size(), 3u);
  std::ifstream in(summary, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // One line, for the second hole of the sample (JT2 at "K12+600 中线", 8.3 m
  // deep): hole, location and depth, then its range of layer means.
  const std::string head = utf8ToGbk("JT2,K12+600 中线, 8.3,");
  EXPECT_EQ(bytes.substr(0, head.size()), head) << "the summary line stays in its file";
  EXPECT_EQ(bytes.find("\r\n"), bytes.size() - 2) << "one line, ended by CR LF";
}

}  // namespace
}  // namespace kv::qtui
