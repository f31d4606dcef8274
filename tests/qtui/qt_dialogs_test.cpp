#include "qtui/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "cpt/layer_picks.h"
#include "qt_app.h"
#include "qtui/layering_box.h"
#include "qtui/screen_canvas.h"

namespace kv::qtui {
namespace {

// Runs `act` on the modal dialog once it is up, looking again every 10 ms.
// Each look schedules the next with its own copy, so nothing holds itself.
template <class D>
void whenShown(std::function<void(D*)> act, int delayMs = 0) {
  QTimer::singleShot(delayMs, [act] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      act(d);
      return;
    }
    whenShown<D>(act, 10);
  });
}

class QtDialogsTest : public testing::WithApp, public ::testing::Test {
 protected:
  QtDialogsTest() : printer(QPrinter::HighResolution), dialogs(printer) { testing::app(); }
  QPrinter printer;
  QtDialogs dialogs;
};

TEST_F(QtDialogsTest, InputBoxShowsPromptLinesTitleAndDefault) {
  QString label, title, initial;
  whenShown<QInputDialog>([&](QInputDialog* d) {
    label = d->labelText();
    title = d->windowTitle();
    initial = d->textValue();
    d->setTextValue(QStringLiteral("1.5"));
    d->accept();
  });
  EXPECT_EQ(dialogs.inputBox("请输入比例\r\n例如：1", "比例", "2"), "1.5");
  EXPECT_EQ(label, QStringLiteral("请输入比例\n例如：1"));
  EXPECT_EQ(title, QStringLiteral("比例"));
  EXPECT_EQ(initial, QStringLiteral("2"));

  whenShown<QInputDialog>([&](QInputDialog* d) {
    title = d->windowTitle();
    d->setTextValue(QStringLiteral("typed"));
    d->reject();
  });
  EXPECT_EQ(dialogs.inputBox("孔号", "", "ZK1"), "") << "cancel gives an empty answer";
  EXPECT_EQ(title, QStringLiteral("Korvane"));
}

TEST_F(QtDialogsTest, MessageBoxMapsButtonsToAnswers) {
  // The first button is the default one, as in the system's own boxes.
  struct Case {
    Buttons buttons;
    Icon icon;
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButton press;
    Answer expected;
    QMessageBox::StandardButton defaultButton;
  };
  const Case cases[] = {
      {Buttons::OK, Icon::Information, QMessageBox::Information, QMessageBox::Ok, Answer::OK,
       QMessageBox::Ok},
      {Buttons::OKCancel, Icon::Critical, QMessageBox::Critical, QMessageBox::Cancel,
       Answer::Cancel, QMessageBox::Ok},
      {Buttons::YesNo, Icon::Question, QMessageBox::Question, QMessageBox::No, Answer::No,
       QMessageBox::Yes},
      {Buttons::YesNoCancel, Icon::Warning, QMessageBox::Warning, QMessageBox::Yes, Answer::Yes,
       QMessageBox::Yes},
      {Buttons::RetryCancel, Icon::None, QMessageBox::NoIcon, QMessageBox::Retry, Answer::Retry,
       QMessageBox::Retry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    QString title, text;
    QMessageBox::Icon shownIcon{};
    QMessageBox::StandardButton defaultButton{};
    whenShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      shownIcon = box->icon();
      defaultButton = box->standardButton(box->defaultButton());
      box->button(c.press)->click();
    });
    EXPECT_EQ(dialogs.messageBox("第一行\r第二行", "", c.buttons, c.icon), c.expected);
    EXPECT_EQ(title, QStringLiteral("Korvane"));
    EXPECT_EQ(text, QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(shownIcon, c.shownIcon);
    EXPECT_EQ(defaultButton, c.defaultButton);
  }
}

// Escape never gives a committing answer: Cancel where there is one, No to a
// question without Cancel, OK where OK is all there is.
TEST_F(QtDialogsTest, EscapeGivesTheCancelLikeAnswer) {
  const std::pair<Buttons, Answer> cases[] = {
      {Buttons::OK, Answer::OK},
      {Buttons::OKCancel, Answer::Cancel},
      {Buttons::YesNo, Answer::No},
      {Buttons::YesNoCancel, Answer::Cancel},
      {Buttons::RetryCancel, Answer::Cancel},
  };
  for (const auto& [buttons, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(buttons));
    whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.messageBox("继续?", "", buttons, Icon::Question), expected);
  }
}

TEST_F(QtDialogsTest, OpenDialogStartsInTheFolderWithTheSystemsFilters) {
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("hole.dat")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  FileDialogSpec request{"打开数据文件", "原始数据(*.DAT)|*.DAT|全部文件(*.*)|*.*",
                         "DAT",          dir.path().toStdString(),
                         true,           false};
  QStringList filters;
  QString title, folder;
  QFileDialog::FileMode mode{};
  whenShown<QFileDialog>([&](QFileDialog* d) {
    filters = d->nameFilters();
    title = d->windowTitle();
    folder = d->directory().absolutePath();
    mode = d->fileMode();
    d->selectFile(QStringLiteral("hole.dat"));
    static_cast<QDialog*>(d)->accept();
  });
  const auto chosen = dialogs.openFile(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("hole.dat")).toStdString());
  EXPECT_EQ(title, QStringLiteral("打开数据文件"));
  EXPECT_EQ(filters, (QStringList{QStringLiteral("原始数据(*.DAT) (*.DAT *.dat)"),
                                  QStringLiteral("全部文件(*.*) (*)")}));
  EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
  EXPECT_EQ(mode, QFileDialog::ExistingFile);

  whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_FALSE(dialogs.openFile(request).has_value()) << "cancel is detectable";

  // A file offered at first is the one taken when the user just accepts.
  request.startFile = dir.filePath(QStringLiteral("hole.dat")).toStdString();
  whenShown<QFileDialog>([](QFileDialog* d) { static_cast<QDialog*>(d)->accept(); });
  EXPECT_EQ(dialogs.openFile(request), request.startFile);
}

TEST_F(QtDialogsTest, SaveDialogAppendsTheDefaultExtensionAndAcceptsAnExistingFile) {
  QTemporaryDir dir;
  QFile existing(dir.filePath(QStringLiteral("old.CSV")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  FileDialogSpec request{
      "保存汇总文件", "汇总(*.CSV)|*.CSV", "*.CSV", dir.path().toStdString(), false, false};
  whenShown<QFileDialog>([](QFileDialog* d) {
    d->selectFile(QStringLiteral("summary"));
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_EQ(dialogs.saveFile(request), dir.filePath(QStringLiteral("summary.CSV")).toStdString());

  // Output files are appended to: choosing one that exists asks nothing.
  whenShown<QFileDialog>([](QFileDialog* d) {
    d->selectFile(QStringLiteral("old.CSV"));
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_EQ(dialogs.saveFile(request), dir.filePath(QStringLiteral("old.CSV")).toStdString());
}

// What the dialog shows is Chinese whatever the system's locale (the tests run
// under the C locale): title, buttons and every column of the file list, all
// of them in view.
TEST_F(QtDialogsTest, FileDialogsShowTheirPurposeAndChineseColumnsInFullView) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("孔")));
  QFile f(dir.filePath(QStringLiteral("BZP.DAT")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(941, 'x'));
  f.close();
  struct Case {
    FileDialogSpec request;
    bool save;
    QString title, accept;
  };
  const Case cases[] = {
      {{"输入数据文件", "原始数据(*.DAT)|*.DAT", "DAT", dir.path().toStdString(), true},
       false,
       QStringLiteral("输入数据文件"),
       QStringLiteral("打开")},
      {{.filter = "DATA FILE(*.CSV)|*.CSV|ALL FILES(*.*)|*.*",
        .startDir = dir.path().toStdString(),
        .writesInto = true},
       false,
       QStringLiteral("保存文件"),
       QStringLiteral("保存")},
      {{"输出数据文件", "最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "RLT", dir.path().toStdString()},
       true,
       QStringLiteral("输出数据文件"),
       QStringLiteral("保存")},
  };
  for (const Case& c : cases) {
    const bool listsDat = c.request.filter.find("*.DAT") != std::string::npos;
    QString title, accept, cancel;
    QMap<QString, QStringList> rows;
    QStringList headers;
    int listWidth = 0, columnsWidth = 0;
    whenShown<QFileDialog>([&](QFileDialog* d) {
      title = d->windowTitle();
      auto* box = d->findChild<QDialogButtonBox*>();
      accept = box->buttons().value(0)->text();
      cancel = box->button(QDialogButtonBox::Cancel)->text();
      auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
      QAbstractItemModel* m = list->model();
      const int expected = listsDat ? 2 : 1;
      EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCount(list->rootIndex()) >= expected; }));
      for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) {
        QStringList row;
        for (int col = 1; col < 4; ++col)
          row << m->index(r, col, list->rootIndex()).data().toString();
        rows[m->index(r, 0, list->rootIndex()).data().toString()] = row;
      }
      for (int col = 0; col < 4; ++col) headers << m->headerData(col, Qt::Horizontal).toString();
      listWidth = list->viewport()->width();
      columnsWidth = list->header()->length();
      d->reject();
    });
    if (c.save)
      dialogs.saveFile(c.request);
    else
      dialogs.openFile(c.request);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(accept.remove(QStringLiteral("(&O)")).remove(QStringLiteral("(&S)")), c.accept);
    EXPECT_EQ(cancel, QStringLiteral("取消"));
    EXPECT_EQ(headers, (QStringList{QStringLiteral("名称"), QStringLiteral("大小"),
                                    QStringLiteral("类型"), QStringLiteral("修改日期")}));
    EXPECT_EQ(rows.value(QStringLiteral("孔")).value(1), QStringLiteral("文件夹"));
    if (listsDat) {
      EXPECT_EQ(rows.value(QStringLiteral("BZP.DAT")).value(0), QStringLiteral("941 字节"));
    }
    const QString date = rows.value(QStringLiteral("孔")).value(2);
    EXPECT_FALSE(date.isEmpty());
    EXPECT_FALSE(date.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << date.toStdString();
    EXPECT_LE(columnsWidth, listWidth) << "every column in view";
  }
}

TEST_F(QtDialogsTest, CreatePromptAsksBeforeAMissingFileAndKeepsTheDialogOnNo) {
  QTemporaryDir dir;
  QFile existing(dir.filePath(QStringLiteral("old.RLT")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  FileDialogSpec request{"输出数据文件", "最终结果(*.RLT)|*.RLT", "RLT", dir.path().toStdString()};
  request.createPrompt = true;
  const auto choose = [](const QString& name) {
    whenShown<QFileDialog>([name](QFileDialog* d) {
      d->selectFile(name);
      static_cast<QDialog*>(d)->accept();
    });
  };
  QStringList asked;
  dialogs.confirmCreateHook = [&](const QString& path) {
    asked << path;
    if (asked.size() == 1) {
      choose(QStringLiteral("new"));  // the dialog stays: choose again
      return false;
    }
    return true;
  };
  choose(QStringLiteral("new"));
  const QString made = dir.filePath(QStringLiteral("new.RLT"));
  EXPECT_EQ(dialogs.saveFile(request), made.toStdString());
  EXPECT_EQ(asked, (QStringList{made, made}));

  // An existing file is appended to: nothing is asked.
  asked.clear();
  choose(QStringLiteral("old.RLT"));
  EXPECT_EQ(dialogs.saveFile(request), dir.filePath(QStringLiteral("old.RLT")).toStdString());
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(QtDialogsTest, DocumentsOpenThroughTheDesktopOnlyWhenTheyExist) {
  QTemporaryDir dir;
  const QString page = dir.filePath(QStringLiteral("Korvane.htm"));
  QFile f(page);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QStringList opened;
  dialogs.openWithDesktop = [&](const QUrl& url) {
    EXPECT_EQ(url.scheme(), QStringLiteral("file"));
    opened << url.toLocalFile();
    return true;
  };
  EXPECT_TRUE(dialogs.openDocument(page.toStdString()));
  EXPECT_FALSE(dialogs.openDocument(dir.filePath(QStringLiteral("none.htm")).toStdString()));
  EXPECT_EQ(opened, QStringList{page});

  const Date d = dialogs.today();
  EXPECT_EQ(QDate(d.year, d.month, d.day), QDate::currentDate());
}

// The layering input box over a window with the preview: real clicks on the
// preview pick boundaries, the rest of the window waits, F2 and typing work.
TEST_F(QtDialogsTest, LayeringBoxTakesClicksOnThePreviewOnly) {
  using namespace Qt::StringLiterals;
  cpt::CptState s;
  s.HoleDepth = Value(6.0);
  for (int k = 1; k <= 60; ++k) s.PsSeries[k] = Value(k > 30 ? 400 : 100);
  QWidget window;
  auto* canvas = new ScreenCanvas(Unit::Millimetres);
  canvas->setMinimumSize(400, 500);
  auto* button = new QPushButton(QStringLiteral("开始计算、绘图"));
  int pressed = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
  auto* about = new QAction(&window);
  about->setShortcut(Qt::Key_F1);
  window.addAction(about);
  int helped = 0;
  QObject::connect(about, &QAction::triggered, [&] { ++helped; });
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(canvas);
  layout->addWidget(button);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  whenShown<QInputDialog>([](QInputDialog* d) {
    d->setTextValue(QStringLiteral("1"));
    d->accept();
  });
  const double k = cptchart::Draw_Preview(s, *canvas, dialogs);
  cpt::PreviewPicks picks(s, *canvas, k);
  picks.drawMarks();

  const cptchart::PreviewScale p{k};
  QString title, prompt;
  QStringList texts;
  bool buttonBlocked = false;
  std::function<void()> work = [&] {
    LayeringBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<LayeringBox*>(w); b && b->isVisible()) box = b;
    if (!box) {
      QTimer::singleShot(10, work);
      return;
    }
    title = box->windowTitle();
    prompt = box->label()->text();
    auto clickAt = [&](double depth) {
      QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(30, p.y(depth)).toPoint());
      texts << box->edit()->text();
    };
    clickAt(2.0);
    clickAt(4.5);
    clickAt(2.0);
    QTest::mouseClick(button, Qt::LeftButton);
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F1);
    buttonBlocked = pressed == 0 && helped == 0;
    QTest::keyClick(box->edit(), Qt::Key_F2);
    texts << box->edit()->text();
    box->edit()->selectAll();
    QTest::keyClicks(box->edit(), QStringLiteral("3,1,4.5,6"));
    QTest::keyClick(box->edit(), Qt::Key_Return);
  };
  QTimer::singleShot(0, work);
  const std::string answer =
      dialogs.layeringInputBox("请输入总层数 JJ\r及各层深度 Ｈ(1...JJ)\r\r默认分一层",
                               "分层情况输入框---按Ps值", "", *canvas, picks);
  EXPECT_EQ(title, QStringLiteral("分层情况输入框---按Ps值"));
  EXPECT_EQ(prompt, QStringLiteral("请输入总层数 JJ\n及各层深度 Ｈ(1...JJ)\n\n默认分一层"));
  EXPECT_EQ(texts, QStringList({u"2,2,6"_s, u"3,2,4.5,6"_s, u"2,4.5,6"_s, u"2,3,6"_s}));
  EXPECT_TRUE(buttonBlocked) << "the rest of the window waits for the box";
  EXPECT_EQ(answer, "3,1,4.5,6");
  EXPECT_FALSE(canvas->clicked) << "clicks go nowhere once the box is closed";
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::keyClick(&window, Qt::Key_F1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(helped, 1);
}

// 粗 / 中 / 细 in the layering box: the suggestion follows the choice at once,
// into the box when it holds the suggestion.
TEST_F(QtDialogsTest, LayeringBoxDetailChangesTheSuggestion) {
  using namespace Qt::StringLiterals;
  cpt::CptState s;
  s.HoleDepth = Value(6.0);
  // A 0.4 m stiff lens: a layer at 中; 粗 takes 0.6 m at least.
  for (int k = 1; k <= 60; ++k) s.PsSeries[k] = Value(k > 20 && k <= 24 ? 400 : 100);
  ScreenCanvas canvas(Unit::Millimetres);
  canvas.setMinimumSize(400, 500);
  canvas.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  whenShown<QInputDialog>([](QInputDialog* d) {
    d->setTextValue(QStringLiteral("1"));
    d->accept();
  });
  const double k = cptchart::Draw_Preview(s, canvas, dialogs);
  cpt::PreviewPicks picks(s, canvas, k);
  picks.drawMarks();
  QStringList texts, choices;
  std::function<void()> work = [&] {
    LayeringBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<LayeringBox*>(w); b && b->isVisible()) box = b;
    if (!box || !box->details()) {
      QTimer::singleShot(10, work);
      return;
    }
    for (QAbstractButton* b : box->details()->buttons())
      choices << b->text() + (b->isChecked() ? u"*"_s : QString());
    QTest::keyClick(box->edit(), Qt::Key_F2);
    texts << box->edit()->text();
    QTest::mouseClick(box->details()->button(0), Qt::LeftButton);
    texts << box->edit()->text();
    QTest::mouseClick(box->details()->button(2), Qt::LeftButton);
    texts << box->edit()->text();
    // A text of the user's own stays as it is.
    box->edit()->setText(u"2,3,6"_s);
    QTest::mouseClick(box->details()->button(1), Qt::LeftButton);
    texts << box->edit()->text();
    QTest::keyClick(box->edit(), Qt::Key_Return);
  };
  QTimer::singleShot(0, work);
  const std::string answer =
      dialogs.layeringInputBox("请输入分层", "分层情况输入框---按Ps值", "", canvas, picks);
  EXPECT_EQ(choices, QStringList({u"粗"_s, u"中*"_s, u"细"_s}));
  EXPECT_EQ(texts, QStringList({u"3,2,2.4,6"_s, u"3,1.8,2.4,6"_s, u"3,2,2.4,6"_s, u"2,3,6"_s}));
  EXPECT_EQ(answer, "2,3,6");
}

TEST_F(QtDialogsTest, TableShowsItsHeaderAndCellsUntilClosed) {
  QString title;
  QStringList shown;
  whenShown<QDialog>([&](QDialog* d) {
    title = d->windowTitle();
    auto* grid = d->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    for (int c = 0; c < grid->columnCount(); ++c) shown << grid->horizontalHeaderItem(c)->text();
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c) shown << grid->item(r, c)->text();
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
  });
  dialogs.showTable("分层统计：钻孔JT1", {{"层号", "平均值(MPa)"}, {{"1", "1.10"}, {"2", "4.00"}}});
  EXPECT_EQ(title, QStringLiteral("分层统计：钻孔JT1"));
  EXPECT_EQ(shown.join(u'|'), QStringLiteral("层号|平均值(MPa)|1|1.10|2|4.00"));
}

}  // namespace
}  // namespace kv::qtui
