#include "qtui/form_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "qt_app.h"
#include "qtui/screen_canvas.h"
#include "shell/controls.h"
#include "shell/launcher.h"

namespace kv::qtui {
namespace {

// Whole pixels of a length at the view's DPI, worked out here rather than by
// the view: 25.4 mm or 1440 twips to the inch.
constexpr double kMmPerInch = 25.4, kTwipsPerInch = 1440;
int pxX(const QWidget& v, double units, double perInch) {
  return qRound(units * v.logicalDpiX() / perInch);
}
int pxY(const QWidget& v, double units, double perInch) {
  return qRound(units * v.logicalDpiY() / perInch);
}
int mmX(const QWidget& v, double mm) {
  return pxX(v, mm, kMmPerInch);
}
int mmY(const QWidget& v, double mm) {
  return pxY(v, mm, kMmPerInch);
}

TEST(LauncherView, ShowsTheButtonsByNameWithCaptionsAndPlaces) {
  testing::app();
  shell::Launcher launcher(KORVANE_PROGRAMDIR);
  FormView view(launcher.form());
  view.present();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  struct Case {
    const char* key;
    const char* caption;
    double top;
  };
  const Case cases[] = {{"cmdstart_jlct", "进入静力触探综合成果整理", 1440},
                        {"start_shd", "进入土壤常规试验成果整理", 2760},
                        {"cmdend_to_system", "退出本系统", 4080}};
  const double dpi = view.logicalDpiX();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto* b = view.findChild<QPushButton*>(QString::fromUtf8(c.key));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(b->accessibleName(), QString::fromUtf8(c.caption));
    EXPECT_EQ(b->geometry(), QRect(qRound(1800 * dpi / 1440), qRound(c.top * dpi / 1440),
                                   qRound(4095 * dpi / 1440), qRound(855 * dpi / 1440)));
  }
  // 7650 x 6030 twips, without border or title bar, not resizable.
  EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
  // A tool window: the desktop leaves it out of the task bar.
  EXPECT_EQ(view.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_EQ(view.client()->size(),
            QSize(pxX(view, 7650, kTwipsPerInch), pxY(view, 6030, kTwipsPerInch)));
  EXPECT_EQ(view.minimumSize(), view.maximumSize());
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Korvane"));

  auto* picture = view.findChild<QLabel*>(QStringLiteral("imgsplash"));
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->pixmap().isNull()) << "splash.png in the program folder";
  EXPECT_EQ(picture->geometry(), QRect(QPoint(0, 0), view.client()->size()));
}

// A picture is on the window's first paint, whether its contents are the
// format its name says or another one.
TEST(PictureView, TheFirstPaintShowsThePictureWhateverFormatItsFileHolds) {
  testing::app();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    const char* format;
  };
  for (const Case& c : {Case{"right.png", "PNG"}, Case{"jpeg-inside.png", "JPEG"}}) {
    SCOPED_TRACE(c.name);
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(red.save(path, c.format));
    Form form("frmpic", Unit::Twips);
    form.width = 1200;
    form.height = 900;
    constexpr Key<ControlKind::Picture> imgpic{"imgpic"};
    form.declare({{imgpic, {}, "", {0, 0, 1200, 900}}});
    form.edit(imgpic).text = path.toStdString();
    FormView view(form);
    view.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shown = view.grab().toImage();
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 50);
  }
}

// A picture shown larger than its file is read from its copy at twice the
// size when the picture tool marked the two as one picture; a picture put
// there by hand, or a copy that is not its own, leaves the file read and
// scaled as it is.
TEST(PictureView, AScaledScreenShowsTheMarkedCopyAtTwiceTheSize) {
  testing::app();
  QWidget probe;
  const QSize shown(pxX(probe, 1200, kTwipsPerInch), pxY(probe, 900, kTwipsPerInch));
  const QColor red(200, 0, 0), blue(0, 0, 200);
  struct Case {
    const char* what;
    QSize base;
    const char* baseMark;
    QSize copy;
    const char* copyMark;
    QColor seen;
  };
  const Case cases[] = {
      {"the shipped pair", shown / 2, "Korvane launcher", shown, "Korvane launcher", blue},
      {"a picture of the office's own", shown / 2, "", shown, "Korvane launcher", red},
      {"another picture's copy", shown / 2, "Korvane launcher", shown, "Other", red},
      {"a copy not twice the size", shown / 2, "Korvane launcher", shown / 2 * 3 / 2,
       "Korvane launcher", red},
      {"a picture as large as shown", shown, "Korvane launcher", shown * 2, "Korvane launcher",
       red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto save = [&](const QString& name, QSize size, const char* mark, const QColor& colour) {
      QImage image(size, QImage::Format_RGB32);
      image.fill(colour);
      if (*mark) image.setText(QStringLiteral("Picture"), QString::fromLatin1(mark));
      ASSERT_TRUE(image.save(dir.filePath(name)));
    };
    save(QStringLiteral("splash.png"), c.base, c.baseMark, red);
    save(QStringLiteral("splash@2x.png"), c.copy, c.copyMark, blue);
    Form form("frmpic", Unit::Twips);
    form.width = 1200;
    form.height = 900;
    constexpr Key<ControlKind::Picture> imgpic{"imgpic"};
    form.declare({{imgpic, {}, "", {0, 0, 1200, 900}}});
    form.edit(imgpic).text = dir.filePath(QStringLiteral("splash.png")).toStdString();
    FormView view(form);
    view.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage seen = view.grab().toImage();
    EXPECT_EQ(seen.pixelColor(seen.width() / 2, seen.height() / 2), c.seen);
  }
}

// A drawing area shows the model's picture, drawn at the size the view shows
// it, and drawn anew when the model says it changed or the area is resized.
TEST(DrawingView, PaintsThePictureAtTheSizeShownAndAgainOnChange) {
  testing::app();
  Form form("frmdraw", Unit::Millimetres);
  form.width = 150;
  form.height = 90;
  constexpr Key<ControlKind::Drawing> picplot{"picplot"};
  form.declare({{picplot, {}, "", {10, 10, 50, 40}}});
  int lines = 1;
  std::vector<std::pair<double, double>> sizes;
  form.onPaint(picplot, [&](Canvas& c, double w, double h) {
    sizes.emplace_back(w, h);
    for (int i = 0; i < lines; ++i) c.line(0, i, w, i);
  });
  FormView view(form);
  view.present();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto* area = dynamic_cast<ScreenCanvas*>(view.findChild<QWidget*>(QStringLiteral("picplot")));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->size(), QSize(mmX(view, 50), mmY(view, 40)));
  ASSERT_FALSE(sizes.empty());
  EXPECT_NEAR(sizes.back().first, 50, 0.3);
  EXPECT_NEAR(sizes.back().second, 40, 0.3);
  EXPECT_EQ(area->itemCount(), 1u);

  lines = 3;
  form.repaint(picplot);
  EXPECT_EQ(area->itemCount(), 3u) << "the old picture is cleared first";
  form.setGeometry(picplot, {10, 10, 120, 60});
  EXPECT_NEAR(sizes.back().first, 120, 0.3);
  EXPECT_NEAR(sizes.back().second, 60, 0.3);
  EXPECT_EQ(area->itemCount(), 3u);
}

TEST(LauncherView, ClickReachesTheModelAndModelChangesReachTheButton) {
  testing::app();
  shell::Launcher launcher(KORVANE_PROGRAMDIR);
  int cpt = 0, exits = 0;
  launcher.openCpt = [&] { ++cpt; };
  launcher.exitProgram = [&] { ++exits; };
  FormView view(launcher.form());
  view.present();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Centred on the screen.
  EXPECT_LE((view.frameGeometry().center() - view.screen()->availableGeometry().center())
                .manhattanLength(),
            2);

  auto* start = view.findChild<QPushButton*>(QStringLiteral("cmdstart_jlct"));
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(cpt, 1);

  launcher.form().setCaption(shell::ctl::cmdstart_jlct, "已打开");
  launcher.form().setEnabled(shell::ctl::cmdstart_jlct, false);
  EXPECT_EQ(start->text(), QStringLiteral("已打开"));
  EXPECT_EQ(start->accessibleName(), QStringLiteral("已打开"));
  EXPECT_FALSE(start->isEnabled());
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(cpt, 1) << "a disabled button does not click";

  QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("cmdend_to_system")),
                    Qt::LeftButton);
  EXPECT_EQ(exits, 1);
}

// The test window's controls.
namespace ctl {
using K = ControlKind;
inline constexpr Key<K::Frame> Frame1{"Frame1"};
inline constexpr Key<K::Button> cmdgo{"cmdgo"};
inline constexpr Key<K::Label> lblinfo{"lblinfo"};
inline constexpr Key<K::CheckBox> chkA3{"chkA3"};
inline constexpr Key<K::Label> lblno{"lblno"};
inline constexpr Key<K::TextBox> txtno{"txtno"};
inline constexpr Key<K::Label> Label2{"Label2"};
inline constexpr Key<K::TextBox> Text1{"Text1"};
inline constexpr Key<K::Button> cmdnosave{"cmdnosave"};
inline constexpr Key<K::Menu> mnufile{"mnufile"};
inline constexpr Key<K::MenuItem> mnufile_open{"mnufile_open"};
inline constexpr Key<K::MenuItem> mnufile_sep{"mnufile_sep"};
inline constexpr Key<K::MenuItem> mnufile_exit{"mnufile_exit"};
inline constexpr Key<K::Menu> mnuhelp{"mnuhelp"};
inline constexpr Key<K::MenuItem> mnuhelp_about{"mnuhelp_about"};
inline constexpr Key<K::Menu> mnushow{"mnushow"};
inline constexpr ArrayKey<K::TextBox> txtbz{"txtbz", 2};
}  // namespace ctl

// A window in millimetres with one of each kind of control.
class TestWindow : public ::testing::Test {
 protected:
  TestWindow() : form("frmtest", Unit::Millimetres) {
    testing::app();
    form.caption = "测试窗口";
    form.width = 120;
    form.height = 90;
    form.font = Font{"MS Sans Serif", 8.25, true};
    form.escapeKey = ctl::cmdnosave;
    add({.name = "Frame1",
         .kind = ControlKind::Frame,
         .caption = "命令按钮区",
         .font = {"楷体_GB2312", 16.5, true},
         .foreColor = 0x0000FF,
         .backColor = 0xFFC0C0,
         .geometry = {70, 2, 45, 70}});
    add({.name = "cmdgo",
         .kind = ControlKind::Button,
         .parent = ctl::Frame1.str(),
         .caption = "开始(&B)",
         .font = {"宋体", 12, true},
         .geometry = {2, 12, 36, 8.7}});
    add({.name = "lblinfo",
         .kind = ControlKind::Label,
         .parent = ctl::Frame1.str(),
         .caption = "说明",
         .geometry = {2, 25, 30, 5}});
    add({.name = "chkA3",
         .kind = ControlKind::CheckBox,
         .parent = ctl::Frame1.str(),
         .caption = "打印纸为A3",
         .geometry = {2, 33, 40, 6}});
    add({.name = "lblno",
         .kind = ControlKind::Label,
         .caption = "钻孔编号",
         .geometry = {2, 2, 18, 5}});
    add({.name = "txtno",
         .kind = ControlKind::TextBox,
         .geometry = {22, 2, 25, 6},
         .buddy = ctl::lblno.str()});
    add({.name = "Label2",
         .kind = ControlKind::Label,
         .caption = "资料整理",
         .enabled = false,
         .geometry = {2, 12, 18, 5}});
    add({.name = "txtbz",
         .index = 0,
         .kind = ControlKind::TextBox,
         .readOnly = true,
         .geometry = {2, 20, 20, 6}});
    add({.name = "txtbz",
         .index = 1,
         .kind = ControlKind::TextBox,
         .readOnly = true,
         .geometry = {2, 27, 20, 6}});
    add({.name = "Text1",
         .kind = ControlKind::TextBox,
         .text = "第一行\r\n第二行",
         .readOnly = true,
         .multiLine = true,
         .geometry = {2, 50, 50, 15}});
    add({.name = "cmdnosave",
         .kind = ControlKind::Button,
         .caption = "不存盘",
         .geometry = {2, 36, 25, 8}});
    add({.name = "mnufile", .kind = ControlKind::Menu, .caption = "文件操作"});
    add({.name = "mnufile_open",
         .kind = ControlKind::MenuItem,
         .parent = ctl::mnufile.str(),
         .caption = "打开文件"});
    add({.name = "mnufile_sep",
         .kind = ControlKind::MenuItem,
         .parent = ctl::mnufile.str(),
         .caption = "-"});
    add({.name = "mnufile_exit",
         .kind = ControlKind::MenuItem,
         .parent = ctl::mnufile.str(),
         .caption = "退出系统(&X)",
         .enabled = false});
    add({.name = "mnuhelp", .kind = ControlKind::Menu, .caption = "热线帮助"});
    add({.name = "mnuhelp_about",
         .kind = ControlKind::MenuItem,
         .parent = ctl::mnuhelp.str(),
         .caption = "关于本软件",
         .shortcut = "F1"});
    add({.name = "mnushow", .kind = ControlKind::Menu, .caption = "使用菜单命令(&M)"});

    const ControlId clickable[] = {ctl::Frame1,    ctl::cmdgo,        ctl::chkA3,
                                   ctl::cmdnosave, ctl::mnufile_open, ctl::mnuhelp_about,
                                   ctl::mnushow,   ctl::lblinfo};
    for (const ControlId& key : clickable)
      form.on(Event::Click, key, [this, k = key.str()] { clicks.push_back(k); });
    form.on(Event::DblClick, ctl::Label2, [this] { clicks.push_back("dbl:Label2"); });
    form.on(Event::Change, ctl::txtno, [this] { changes.push_back(form.at(ctl::txtno).text); });
    form.on(Event::GotFocus, ctl::txtno, [this] { ++focusCount; });
    form.onClose([this] { ++closeCount; });
  }

  void add(Control c) { form.add(std::move(c)); }
  template <class T>
  T* find(const char* key) {
    return view->findChild<T*>(QString::fromUtf8(key));
  }
  void open() {
    view = std::make_unique<FormView>(form);
    view->setErrorReporter([this](const QString& m) { failures << m; });
    view->present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  Form form;
  std::unique_ptr<FormView> view;
  std::vector<std::string> clicks;
  std::vector<std::string> changes;
  int focusCount = 0;
  int closeCount = 0;
  QStringList failures;
};

TEST_F(TestWindow, EveryControlHasItsWidgetNamedByKey) {
  open();
  auto* frame = find<QGroupBox>("Frame1");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(), QStringLiteral("命令按钮区"));
  EXPECT_EQ(frame->font().families().value(0), QStringLiteral("楷体_GB2312"));
  EXPECT_DOUBLE_EQ(frame->font().pointSizeF(), 16.5);
  EXPECT_EQ(frame->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(0xFF, 0xC0, 0xC0));

  auto* go = find<QPushButton>("cmdgo");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->parentWidget(), frame);
  EXPECT_EQ(go->geometry(), QRect(mmX(*view, 2), mmY(*view, 12), mmX(*view, 36), mmY(*view, 8.7)));
  EXPECT_EQ(go->accessibleName(), QStringLiteral("开始(B)"));
  // The frame's caption colour stays on the frame.
  EXPECT_EQ(find<QLabel>("lblinfo")->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));

  EXPECT_EQ(find<QLineEdit>("txtno")->accessibleName(), QStringLiteral("钻孔编号"));
  EXPECT_EQ(find<QLabel>("lblno")->buddy(), find<QLineEdit>("txtno"));
  ASSERT_NE(find<QLineEdit>("txtbz(1)"), nullptr);
  EXPECT_TRUE(find<QLineEdit>("txtbz(1)")->isReadOnly());
  auto* text1 = find<QPlainTextEdit>("Text1");
  ASSERT_NE(text1, nullptr);
  EXPECT_EQ(text1->toPlainText(), QStringLiteral("第一行\n第二行"));

  ASSERT_NE(view->menuWidget(), nullptr);
  QAction* sep = view->actionFor(ctl::mnufile_sep);
  ASSERT_NE(sep, nullptr);
  EXPECT_TRUE(sep->isSeparator());
  EXPECT_FALSE(view->actionFor(ctl::mnufile_exit)->isEnabled());
  EXPECT_EQ(view->actionFor(ctl::mnuhelp_about)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(view->actionFor(ctl::mnushow)->menu(), nullptr) << "a menu without items is an item";
  EXPECT_NE(view->actionFor(ctl::mnufile)->menu(), nullptr);
  EXPECT_EQ(view->client()->size(), QSize(mmX(*view, 120), mmY(*view, 90)));
}

TEST_F(TestWindow, ModelChangesUpdateWidgetsWithoutRaisingUserEvents) {
  open();
  form.setCaption(ctl::cmdgo, "继续");
  form.setEnabled(ctl::Label2, true);
  form.setVisible(ctl::cmdnosave, false);
  form.setChecked(ctl::chkA3, true);
  form.move(ctl::cmdgo, 3, 40);
  form.setCaption(ctl::lblno, "孔号");
  form.setText(ctl::txtno, "ZK1");
  form.setText(ctl::Text1, "甲\r\n乙");
  form.setEnabled(ctl::mnufile_exit, true);
  form.setCaption(ctl::mnushow, "使用命令按钮(&T)");
  form.setToolTip(ctl::Frame1, "汇总表文件：/data/S.TXT");
  form.setToolTip(ctl::mnufile_open, "打开数据文件或结果文件");

  EXPECT_EQ(find<QPushButton>("cmdgo")->text(), QStringLiteral("继续"));
  EXPECT_EQ(find<QPushButton>("cmdgo")->pos(), QPoint(mmX(*view, 3), mmY(*view, 40)));
  EXPECT_TRUE(find<QLabel>("Label2")->isEnabled());
  EXPECT_TRUE(find<QPushButton>("cmdnosave")->isHidden());
  EXPECT_TRUE(find<QCheckBox>("chkA3")->isChecked());
  EXPECT_EQ(find<QLineEdit>("txtno")->accessibleName(), QStringLiteral("孔号"));
  EXPECT_EQ(find<QLineEdit>("txtno")->text(), QStringLiteral("ZK1"));
  EXPECT_EQ(find<QPlainTextEdit>("Text1")->toPlainText(), QStringLiteral("甲\n乙"));
  EXPECT_TRUE(view->actionFor(ctl::mnufile_exit)->isEnabled());
  EXPECT_EQ(view->actionFor(ctl::mnushow)->text(), QStringLiteral("使用命令按钮(&T)"));
  EXPECT_EQ(find<QGroupBox>("Frame1")->toolTip(), QStringLiteral("汇总表文件：/data/S.TXT"));
  EXPECT_EQ(view->actionFor(ctl::mnufile_open)->toolTip(),
            QStringLiteral("打开数据文件或结果文件"));
  // The program's setText ran the change handler once; the view added no
  // typing of its own, and nothing was clicked.
  EXPECT_EQ(changes, std::vector<std::string>{"ZK1"});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(form.at(ctl::Text1).text, "甲\r\n乙");
}

TEST_F(TestWindow, TypingRunsTheChangeHandlerPerEditAndFollowsTheModel) {
  // The handler rewrites the text, as a window model may.
  form.on(Event::Change, ctl::txtno, [this] {
    changes.push_back(form.at(ctl::txtno).text);
    if (form.at(ctl::txtno).text == "zk") form.setText(ctl::txtno, "ZK");
  });
  open();
  auto* box = find<QLineEdit>("txtno");
  box->setFocus();
  QTest::keyClicks(box, QStringLiteral("zk"));
  EXPECT_EQ(changes, (std::vector<std::string>{"z", "zk", "ZK"}));
  EXPECT_EQ(form.at(ctl::txtno).text, "ZK");
  EXPECT_EQ(box->text(), QStringLiteral("ZK"));
  EXPECT_GE(focusCount, 1);
}

TEST_F(TestWindow, EveryChangeTheUserCausesReachesTheModelOnce) {
  open();
  auto* box = find<QLineEdit>("txtno");
  box->setFocus();
  struct Route {
    const char* how;
    std::function<void()> act;
    std::string expected;
  };
  const Route routes[] = {
      {"assistive technology",
       [&] {
         QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
         ASSERT_NE(a, nullptr);
         ASSERT_NE(a->editableTextInterface(), nullptr);
         a->editableTextInterface()->replaceText(0, static_cast<int>(box->text().size()),
                                                 QStringLiteral("NOPE"));
       },
       "NOPE"},
      {"paste",
       [&] {
         QGuiApplication::clipboard()->setText(QStringLiteral("ZK7"));
         box->selectAll();
         box->paste();
       },
       "ZK7"},
      {"undo", [&] { box->undo(); }, "NOPE"},
      {"input method",
       [&] {
         box->selectAll();
         QInputMethodEvent commit;
         commit.setCommitString(QStringLiteral("钻孔"));
         QCoreApplication::sendEvent(box, &commit);
       },
       "钻孔"},
  };
  for (const Route& r : routes) {
    changes.clear();
    r.act();
    EXPECT_EQ(form.at(ctl::txtno).text, r.expected) << r.how;
    EXPECT_EQ(changes, std::vector<std::string>{r.expected}) << r.how << ": one change, once";
  }
  // A check box toggled by assistive technology is clicked once, as by the mouse.
  auto* chk = find<QCheckBox>("chkA3");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(chk);
  ASSERT_NE(a->actionInterface(), nullptr);
  a->actionInterface()->doAction(a->actionInterface()->actionNames().value(0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.at(ctl::chkA3).checked; }, 1000));
  QTest::mouseClick(chk, Qt::LeftButton);
  EXPECT_FALSE(form.at(ctl::chkA3).checked);
  EXPECT_EQ(clicks, (std::vector<std::string>{"chkA3", "chkA3"}));
  // A read-only box keeps the model's text whatever is set in it.
  find<QLineEdit>("txtbz(0)")->setText(QStringLiteral("x"));
  EXPECT_EQ(form.at(ctl::txtbz[0]).text, "");
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TestWindow, ATextBoxSelectsItsWholeTextWhenTheModelAsks) {
  form.on(Event::GotFocus, ctl::txtno, [this] { form.selectAll(ctl::txtno); });
  form.setText(ctl::txtno, "1.5");
  open();
  auto* box = find<QLineEdit>("txtno");
  // A click gives the focus and would place the cursor.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
  // The selection may follow the click's own cursor placement a moment later.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return box->hasFocus() && !box->selectedText().isEmpty(); }, 2000));
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->selectedText(), QStringLiteral("1.5"));
}

TEST_F(TestWindow, ClicksGoToTheControlUnderThePointer) {
  open();
  QTest::mouseClick(find<QPushButton>("cmdgo"), Qt::LeftButton);
  auto* frame = find<QGroupBox>("Frame1");
  // Empty area of the frame, below its controls.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, frame->height() - 5));
  // A label inside the frame is not the frame's empty area.
  QTest::mouseClick(find<QLabel>("lblinfo"), Qt::LeftButton);
  QTest::mouseClick(find<QCheckBox>("chkA3"), Qt::LeftButton);
  EXPECT_TRUE(form.at(ctl::chkA3).checked);
  EXPECT_TRUE(find<QCheckBox>("chkA3")->isChecked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"cmdgo", "Frame1", "lblinfo", "chkA3"}));

  // A disabled control's frame: nothing inside it clicks.
  clicks.clear();
  form.setEnabled(ctl::Frame1, false);
  QTest::mouseClick(find<QPushButton>("cmdgo"), Qt::LeftButton);
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, frame->height() - 5));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(TestWindow, DoubleClickReachesALabelOnlyWhileEnabled) {
  open();
  auto* label = find<QLabel>("Label2");
  QTest::mouseDClick(label, Qt::LeftButton);
  EXPECT_TRUE(clicks.empty());
  form.setEnabled(ctl::Label2, true);
  QTest::mouseDClick(label, Qt::LeftButton);
  EXPECT_EQ(clicks, std::vector<std::string>{"dbl:Label2"});
}

TEST_F(TestWindow, MenusShortcutsAndEscapeClickTheirControls) {
  open();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  view->actionFor(ctl::mnufile_open)->trigger();
  view->actionFor(ctl::mnushow)->trigger();
  view->actionFor(ctl::mnufile_exit)->trigger();  // disabled: nothing
  QTest::keyClick(view.get(), Qt::Key_F1);
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(clicks,
            (std::vector<std::string>{"mnufile_open", "mnushow", "mnuhelp_about", "cmdnosave"}));

  // Escape does nothing while its button is hidden.
  clicks.clear();
  form.setVisible(ctl::cmdnosave, false);
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(TestWindow, ResizeReportsTheClientSizeInTheWindowUnit) {
  // Keeps the frame 1 mm from the right edge, as the CPT window does.
  form.onResize(
      [this] { form.move(ctl::Frame1, form.width - form.at(ctl::Frame1).geometry.width - 1, 2); });
  open();
  view->resize(view->width() + 100, view->height() + 50);
  // The window system applies the new size in its own time; 100 more pixels
  // are over 20 mm at any usual DPI.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.width > 120 + 20; }, 2000)) << form.width;
  const QWidget* client = view->client();
  EXPECT_NEAR(form.width, client->width() * kMmPerInch / view->logicalDpiX(), 1e-9);
  EXPECT_NEAR(form.height, client->height() * kMmPerInch / view->logicalDpiY(), 1e-9);
  auto* frame = find<QGroupBox>("Frame1");
  EXPECT_NEAR(frame->geometry().right() + 1, client->width() - mmX(*view, 1), 1);
}

TEST_F(TestWindow, ClosingByUserOrModelRunsTheCloseHandlerOnce) {
  open();
  view->close();
  EXPECT_EQ(closeCount, 1);
  EXPECT_TRUE(form.closed());
  EXPECT_FALSE(view->isVisible());

  form.show();
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(form.closed());

  form.close();
  EXPECT_EQ(closeCount, 2);
  EXPECT_FALSE(view->isVisible());
}

TEST_F(TestWindow, AFailingHandlerIsReportedAndTheWindowStays) {
  form.on(Event::Click, ctl::cmdgo, [] { throw std::runtime_error("数据文件读不出"); });
  open();
  QTest::mouseClick(find<QPushButton>("cmdgo"), Qt::LeftButton);
  EXPECT_EQ(failures, QStringList{QStringLiteral("数据文件读不出")});
  EXPECT_TRUE(view->isVisible());
  QTest::mouseClick(find<QPushButton>("cmdnosave"), Qt::LeftButton);
  EXPECT_EQ(clicks, std::vector<std::string>{"cmdnosave"});
}

TEST_F(TestWindow, ABackgroundCanvasIsTheClientAreaBeneathTheControls) {
  auto* canvas = new ScreenCanvas(Unit::Millimetres);
  FormView v(form, canvas);
  EXPECT_EQ(v.client(), canvas);
  EXPECT_EQ(v.findChild<QPushButton*>(QStringLiteral("cmdnosave"))->parentWidget(), canvas);
  // The canvas takes the window's font when it names none; the Latin window
  // face draws as the office's systems set a drawing's text, in the Song
  // face's half-em columns.
  EXPECT_EQ(canvas->currentFont().families().value(0), QStringLiteral("新宋体"));
  EXPECT_EQ(QFontInfo(canvas->currentFont()).family(), QStringLiteral("Noto Sans Mono CJK SC"));
}

TEST(WindowKinds, FixedDialogsAndMaximisedWindowsShowAsTheFormAsks) {
  testing::app();
  Form about("frmabout", Unit::Twips);
  about.caption = "关于";
  about.fixedDialog = true;
  about.width = 6390;
  about.height = 5340;
  FormView aboutView(about);
  aboutView.present();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&aboutView));
  const Qt::WindowFlags flags = aboutView.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint) << "no control box";
  EXPECT_EQ(aboutView.minimumSize(), aboutView.maximumSize());
  EXPECT_EQ(aboutView.client()->size(),
            QSize(pxX(aboutView, 6390, kTwipsPerInch), pxY(aboutView, 5340, kTwipsPerInch)));

  Form main("frmmain", Unit::Millimetres);
  main.maximised = true;
  main.width = 168.3;
  main.height = 144.2;
  int resizes = 0;
  main.onResize([&] { ++resizes; });
  FormView mainView(main);
  mainView.present();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainView));
  EXPECT_TRUE(mainView.isMaximized());
  EXPECT_FALSE(mainView.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_GE(resizes, 1) << "the first show reports the size";
  EXPECT_NEAR(main.width, mainView.client()->width() * kMmPerInch / mainView.logicalDpiX(), 1e-9);
}

}  // namespace
}  // namespace kv::qtui

namespace kv::qtui {
namespace {

// What assistive technology reads follows what the controls show: a label
// with a name of its own reads it with its text, an empty label reads
// nothing and is not on the screen for it (not its frame's caption), a
// drawing and the window's surface read the descriptions the model gives.
TEST(AccessibleView, LabelsAndDrawingsReadWhatTheyShowInStepWithTheModel) {
  testing::app();
  Form form("frmread", Unit::Millimetres);
  form.width = 120;
  form.height = 80;
  form.surfaceName = "成果图";
  constexpr Key<ControlKind::Frame> frame{"Framsyx"};
  constexpr Key<ControlKind::Label> reading{"lblh1"}, heading{"lblhead"};
  constexpr Key<ControlKind::Drawing> plots{"picplots"};
  form.declare({{frame, {}, "塑液限含水量", {2, 2, 60, 40}},
                {reading, frame, "", {2, 8, 20, 5}},
                {heading, frame, "h1", {2, 16, 20, 5}},
                {plots, {}, "", {65, 2, 50, 40}}});
  form.edit(reading).accessibleName = "h1 第1组";
  FormView view(form);
  view.present();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto read = [&](const ControlId& key) {
    return QAccessible::queryAccessibleInterface(view.widgetFor(key));
  };
  auto name = [&](const ControlId& key) {
    return read(key)->text(QAccessible::Name).toStdString();
  };
  auto description = [&](QAccessibleInterface* a) {
    return a->text(QAccessible::Description).toStdString();
  };
  auto hidden = [&](const ControlId& key) { return bool(read(key)->state().invisible); };

  struct Step {
    const char* shown;  // the reading label's text
    std::string reads;
  };
  for (const Step& s :
       {Step{"", ""}, Step{"6.1", "h1 第1组：6.1"}, Step{"6.3", "h1 第1组：6.3"}, Step{"", ""}}) {
    SCOPED_TRACE(s.shown);
    form.setCaption(reading, s.shown);
    EXPECT_EQ(name(reading), s.reads);
    EXPECT_EQ(description(read(reading)), "");
    EXPECT_EQ(hidden(reading), s.reads.empty());
  }
  EXPECT_EQ(name(heading), "h1") << "a label without a name of its own reads its text";
  EXPECT_FALSE(hidden(heading));
  form.setCaption(heading, "");
  EXPECT_EQ(name(heading), "") << "not the frame's caption";
  EXPECT_TRUE(hidden(heading));

  EXPECT_EQ(description(read(plots)), "");
  form.setDescription(plots, "WL=41.14，WP=24.40");
  EXPECT_EQ(description(read(plots)), "WL=41.14，WP=24.40");

  QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(view.client());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->role(), QAccessible::Chart);
  EXPECT_EQ(surface->text(QAccessible::Name).toStdString(), "成果图");
  view.client()->setToolTip(QStringLiteral("图形视图"));
  EXPECT_EQ(description(surface), "") << "nothing drawn, nothing read; the tooltip is help";
  form.setSurfaceDescription("钻孔JT1，分 3 层");
  EXPECT_EQ(description(surface), "钻孔JT1，分 3 层");
  form.setSurfaceDescription("");
  EXPECT_EQ(description(surface), "");
}

}  // namespace
}  // namespace kv::qtui
