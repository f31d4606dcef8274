// The window 场地分层统计 over a small result file: what its tables show is
// what the site core computes, an excluded value is struck and leaves the
// statistics at once, codes are typed and refused as a file needs, the
// codes file written is the one expected, the close asks about unsaved
// codes, and the printed statistics reach a PDF file.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "qt_app.h"
#include "qtui/printer_canvas.h"
#include "qtui/site_window.h"
#include "site/codes.h"
#include "site/statistics.h"
#include "site/tables.h"
#include "support/command_output.h"
#include "support/scripted_dialogs.h"
#include "textio/files.h"
#include "textio/gbk.h"

namespace kv::qtui {
namespace {

const std::string kProgramDir = KORVANE_PROGRAMDIR;

struct Layer {
  double bottom;
  int reading;
};

// One hole of a result file: header, corrections, a line of ten readings a
// metre, the layering line.
std::string hole(const std::string& number, double depth, const std::vector<Layer>& layers) {
  std::ostringstream o;
  o << number << ",K1+" << number.substr(2) << "00,2026-10-12,120.00, " << depth << " , 1 \r\n";
  const int metres = static_cast<int>(depth);
  for (int i = 0; i <= metres; ++i) o << " 0 ,";
  o << "\r\n";
  for (int m = 0; m < metres; ++m) {
    for (int k = 0; k < 10; ++k) {
      const double at = m + k / 10.0 + 0.05;
      int r = layers.back().reading;
      for (const Layer& l : layers)
        if (at < l.bottom) {
          r = l.reading;
          break;
        }
      o << (k ? " , " : " ") << r;
    }
    o << " \r\n";
  }
  o << " " << layers.size();
  for (const Layer& l : layers) o << " , " << l.bottom;
  o << " \r\n";
  return o.str();
}

// Twenty holes along a route: a hard crust, a soft layer (JT7's reading
// above the others: beyond φm ± 3σ), and in the first four holes a third
// layer below 4 m.
constexpr int kHoles = 20;
std::string siteFile() {
  std::string s = "\"SITE-A\",\"ZHANG\",\"LI\"\r\n";
  for (int i = 1; i <= kHoles; ++i) {
    const std::string no = "JT" + std::to_string(i);
    const int soft = i == 7 ? 60 : 50 + i % 3;
    if (i <= 4)
      s += hole(no, 6, {{1.2, 130 + i}, {4, soft}, {6, 118 + i}});
    else
      s += hole(no, 4, {{1.2, 130 + i}, {4, soft}});
  }
  return s;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int column(const QAbstractItemModel* m, const QString& heading) {
  for (int j = 0; j < m->columnCount(); ++j)
    if (m->headerData(j, Qt::Horizontal, Qt::DisplayRole).toString() == heading) return j;
  ADD_FAILURE() << "no column " << heading.toStdString();
  return -1;
}

// The row of the statistics table for code and quantity.
int statisticsRow(const QAbstractItemModel* m, const QString& code, const QString& quantity) {
  for (int r = 0; r < m->rowCount(); ++r)
    if (m->index(r, 0).data().toString() == code && m->index(r, 1).data().toString() == quantity)
      return r;
  ADD_FAILURE() << "no statistics row " << code.toStdString() << " " << quantity.toStdString();
  return -1;
}

// Every cell of the view as the core's table has it.
void expectShows(const QAbstractItemModel* m, const site::Table& t) {
  ASSERT_EQ(m->rowCount(), static_cast<int>(t.rows.size())) << t.name;
  ASSERT_EQ(m->columnCount(), static_cast<int>(t.header.size())) << t.name;
  for (int j = 0; j < m->columnCount(); ++j)
    EXPECT_EQ(m->headerData(j, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
              t.header[static_cast<std::size_t>(j)]);
  for (int r = 0; r < m->rowCount(); ++r)
    for (int j = 0; j < m->columnCount(); ++j)
      EXPECT_EQ(m->index(r, j).data().toString().toStdString(),
                t.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)].text)
          << t.name << " row " << r << " column " << j;
}

const QString kPs = QString::fromUtf8(site::quantityName(site::Quantity::Ps));

struct SiteWindowTest : testing::WithApp, ::testing::Test {
  QTemporaryDir dir;
  std::string rlt = dir.filePath(QStringLiteral("ROUTE.RLT")).toStdString();
  std::string lyr = dir.filePath(QStringLiteral("ROUTE.LYR")).toStdString();
  std::string pdf = dir.filePath(QStringLiteral("ROUTE.pdf")).toStdString();
  QPrinter printer{QPrinter::HighResolution};
  ScriptedDialogs d;
  PrinterCanvas canvas{printer};
  SiteWindow w{kProgramDir, d, canvas};

  SiteWindowTest() {
    replaceFile(rlt, siteFile());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
  }
  QAbstractItemModel* holes() const { return w.holesView()->model(); }
  QAbstractItemModel* stats() const { return w.statisticsView()->model(); }

  // The route in two result files of one site: JT1 to JT10 in A.RLT, the
  // rest in B.RLT.
  std::pair<std::string, std::string> twoFiles() {
    const std::string whole = siteFile();
    const std::size_t split = whole.find("JT11,");
    EXPECT_NE(split, std::string::npos);
    const std::string heading = whole.substr(0, whole.find("\r\n") + 2);
    const std::string a = dir.filePath(QStringLiteral("A.RLT")).toStdString();
    const std::string b = dir.filePath(QStringLiteral("B.RLT")).toStdString();
    replaceFile(a, whole.substr(0, split));
    replaceFile(b, heading + whole.substr(split));
    return {a, b};
  }

  // Codes not saved, as the user finds out: closing `win` asks about them;
  // answered 取消, the window stays.
  void expectAskedOnClose(SiteWindow& win) {
    win.show();
    const std::size_t shown = d.messages().size(), pending = d.pending();
    d.message(Answer::Cancel, "编码已修改，是否保存？");
    win.close();
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(d.messages().size(), shown + 1);
    EXPECT_EQ(d.pending(), pending) << "the question asked";
  }
  // Nothing to save: closing `win` asks nothing and closes it.
  void expectClosesWithoutAsking(SiteWindow& win) {
    win.show();
    const std::size_t shown = d.messages().size();
    win.close();
    EXPECT_FALSE(win.isVisible());
    EXPECT_EQ(d.messages().size(), shown);
  }
};

TEST_F(SiteWindowTest, ShowsTheCoresTablesWithReasonsAndOutliers) {
  ASSERT_TRUE(w.openResults({rlt}));
  EXPECT_EQ(d.pending(), 0u);
  expectShows(holes(), site::holesTable(w.site()));
  expectShows(stats(), site::statisticsTable(w.site()));
  EXPECT_EQ(holes()->index(0, 0).data().toString(), QStringLiteral("JT1"));
  // Never coded: the suggestion, circled, the first hole numbering 1, 2, 3.
  EXPECT_EQ(holes()->index(0, column(holes(), QStringLiteral("第2层编号"))).data().toString(),
            QStringLiteral("②"));
  expectAskedOnClose(w);  // the suggestion is not saved yet

  // Four values of ③: no standard value, the reason in the tooltip.
  const int three = statisticsRow(stats(), QStringLiteral("③"), kPs);
  const int standard = column(stats(), QStringLiteral("标准值φk"));
  ASSERT_GE(three, 0);
  EXPECT_EQ(stats()->index(three, standard).data().toString(), QStringLiteral("—"));
  EXPECT_EQ(stats()->index(three, standard).data(Qt::ToolTipRole).toString().toStdString(),
            site::kTooFewSamples);
  // Twenty of ②: a standard value.
  const int two = statisticsRow(stats(), QStringLiteral("②"), kPs);
  EXPECT_NE(stats()->index(two, standard).data().toString(), QStringLiteral("—"));

  // JT7's soft layer beyond φm ± 3σ: its Ps cell flagged with a tooltip, a
  // neighbour's not.
  const int ps2 = column(holes(), QStringLiteral("第2层Ps(MPa)"));
  EXPECT_TRUE(holes()->index(6, ps2).data(Qt::BackgroundRole).isValid());
  EXPECT_TRUE(
      holes()->index(6, ps2).data(Qt::ToolTipRole).toString().contains(QStringLiteral("φm±3σ")));
  EXPECT_FALSE(holes()->index(5, ps2).data(Qt::BackgroundRole).isValid());
}

// A long location far down a long route widens its column as the shorter
// ones above it do not: the text is not cut off where the user scrolls to it.
TEST_F(SiteWindowTest, AColumnIsAsWideAsItsWidestCellAnywhereInTheTable) {
  std::string s = "\"SITE-B\",\"ZHANG\",\"LI\"\r\n";
  for (int i = 1; i <= 300; ++i) s += hole("JT" + std::to_string(i), 4, {{1.2, 130}, {4, 50}});
  const std::string plain = "JT280,K1+28000,";
  const QString longer = QStringLiteral("K1+280 右幅路基外侧边坡第二级平台");
  const std::size_t at = s.find(plain);
  ASSERT_NE(at, std::string::npos);
  s.replace(at, plain.size(), "JT280," + utf8ToGbk(longer.toStdString()) + ",");
  replaceFile(rlt, s);
  ASSERT_TRUE(w.openResults({rlt}));
  const int location = column(holes(), QStringLiteral("位置"));
  ASSERT_EQ(holes()->index(279, location).data().toString(), longer);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTableView* v = w.holesView();
  EXPECT_GT(v->columnWidth(location), v->fontMetrics().horizontalAdvance(longer));
}

TEST_F(SiteWindowTest, ExcludedValueIsStruckAndLeavesTheStatisticsAtOnce) {
  ASSERT_TRUE(w.openResults({rlt}));
  const int code2 = column(holes(), QStringLiteral("第2层编号"));
  const int ps2 = column(holes(), QStringLiteral("第2层Ps(MPa)"));
  const int n = column(stats(), QStringLiteral("样本数n"));
  const int max = column(stats(), QStringLiteral("最大值"));
  const int row = statisticsRow(stats(), QStringLiteral("②"), kPs);
  EXPECT_EQ(stats()->index(row, n).data().toString(), QStringLiteral("20"));
  const QString before = stats()->index(row, max).data().toString();
  EXPECT_EQ(before, holes()->index(6, ps2).data().toString()) << "JT7's is the largest";

  // Ticked in the table, as a click on the code cell's check box does.
  const QModelIndex box = holes()->index(6, code2);
  ASSERT_TRUE(holes()->flags(box) & Qt::ItemIsUserCheckable);
  ASSERT_TRUE(holes()->setData(box, Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(holes()->index(6, ps2).data(Qt::FontRole).value<QFont>().strikeOut());
  EXPECT_FALSE(holes()->index(5, ps2).data(Qt::FontRole).value<QFont>().strikeOut());
  EXPECT_EQ(stats()->index(row, n).data().toString(), QStringLiteral("19"));
  EXPECT_NE(stats()->index(row, max).data().toString(), before);
  expectShows(stats(), site::statisticsTable(w.site()));

  // Unticked from the editor below the table: back to twenty.
  auto* excluded = w.findChild<QCheckBox*>();
  ASSERT_NE(excluded, nullptr);
  w.holesView()->setCurrentIndex(box);
  EXPECT_TRUE(excluded->isChecked());
  excluded->setChecked(false);
  EXPECT_EQ(stats()->index(row, n).data().toString(), QStringLiteral("20"));
}

TEST_F(SiteWindowTest, CodesTypedRefusedAndSavedBesideTheResultFile) {
  const std::string before = readBytes(rlt);
  ASSERT_TRUE(w.openResults({rlt}));
  const int code1 = column(holes(), QStringLiteral("第1层编号"));
  // Typed in the table: "2-1" shows as ②-1; a comma cannot be kept in the file.
  EXPECT_TRUE(holes()->setData(holes()->index(1, code1), QStringLiteral("2-1"), Qt::EditRole));
  EXPECT_EQ(holes()->index(1, code1).data().toString(), QStringLiteral("②-1"));
  d.message(Answer::OK);
  EXPECT_FALSE(holes()->setData(holes()->index(2, code1), QStringLiteral("1,2"), Qt::EditRole));
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("钻孔JT3第1层"), std::string::npos) << d.messages()[0];
  EXPECT_NE(d.messages()[0].find("逗号"), std::string::npos) << d.messages()[0];
  EXPECT_EQ(holes()->index(2, code1).data().toString(), QStringLiteral("①"));
  // JT1's soft layer excluded.
  holes()->setData(holes()->index(0, column(holes(), QStringLiteral("第2层编号"))), Qt::Checked,
                   Qt::CheckStateRole);

  ASSERT_TRUE(w.saveCodes());
  expectClosesWithoutAsking(w);
  std::string want =
      "\"JT1\",1,1.2,\"1\",0\r\n\"JT1\",2,4,\"2\",1\r\n\"JT1\",3,6,\"3\",0\r\n"
      "\"JT2\",1,1.2,\"2-1\",0\r\n\"JT2\",2,4,\"2\",0\r\n\"JT2\",3,6,\"3\",0\r\n";
  for (int i = 3; i <= 4; ++i)
    want += "\"JT" + std::to_string(i) + "\",1,1.2,\"1\",0\r\n\"JT" + std::to_string(i) +
            "\",2,4,\"2\",0\r\n\"JT" + std::to_string(i) + "\",3,6,\"3\",0\r\n";
  for (int i = 5; i <= kHoles; ++i)
    want += "\"JT" + std::to_string(i) + "\",1,1.2,\"1\",0\r\n\"JT" + std::to_string(i) +
            "\",2,4,\"2\",0\r\n";
  EXPECT_EQ(readBytes(lyr), want);
  EXPECT_EQ(readBytes(rlt), before) << "the result file is never written";

  // Opened again: the codes and the exclusion read back, nothing to save.
  SiteWindow again{kProgramDir, d, canvas};
  ASSERT_TRUE(again.openResults({rlt}));
  expectClosesWithoutAsking(again);
  EXPECT_EQ(again.holesView()->model()->index(1, code1).data().toString(), QStringLiteral("②-1"));
  EXPECT_TRUE(again.site().holes[0].layers[1].excluded);
}

// The profile's fills stay in the codes file when the window saves its codes.
TEST_F(SiteWindowTest, SavedCodesKeepTheFillsOfTheProfile) {
  ASSERT_TRUE(w.openResults({rlt}));
  ASSERT_TRUE(w.saveCodes());
  site::writeFills(lyr, {{0, "1", 1}, {0, "2", 5}});
  const std::string fills = utf8ToGbk("\" 填充\",1,1,\"1\",0\r\n\" 填充\",2,5,\"2\",0\r\n");
  const std::string before = readBytes(lyr);
  ASSERT_TRUE(before.ends_with(fills)) << before;
  const int code1 = column(holes(), QStringLiteral("第1层编号"));
  ASSERT_TRUE(holes()->setData(holes()->index(1, code1), QStringLiteral("2-1"), Qt::EditRole));
  ASSERT_TRUE(w.saveCodes());
  std::string want = before;
  const std::string jt2 = "\"JT2\",1,1.2,\"1\",0";
  want.replace(want.find(jt2), jt2.size(), "\"JT2\",1,1.2,\"2-1\",0");
  EXPECT_EQ(readBytes(lyr), want);
}

// "剖面图": the window 剖面图 over the site's result files; unsaved codes
// are saved first when the user says so, else the profile says it draws
// the saved ones.
TEST_F(SiteWindowTest, TheProfileButtonOpensTheProfileOfTheSitesFiles) {
  QPushButton* button = nullptr;
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("剖面图(&M)…")) button = b;
  ASSERT_NE(button, nullptr);
  auto profileWindow = [] {
    QMainWindow* found = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->windowTitle() == QStringLiteral("剖面图 - ROUTE.RLT") && t->isVisible())
        found = qobject_cast<QMainWindow*>(t);
    return found;
  };
  auto closeIt = [](QMainWindow* p) {
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };

  d.message(Answer::OK, "请先打开结果文件，剖面图按结果文件中的孔绘制。");
  button->click();
  EXPECT_EQ(profileWindow(), nullptr);

  ASSERT_TRUE(w.openResults({rlt}));
  expectAskedOnClose(w);  // the suggestion is not saved yet
  d.message(Answer::Yes, "编码已修改，剖面图按已保存的编码绘制。是否先保存编码？");
  button->click();
  EXPECT_EQ(d.pending(), 0u);
  EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("编码已保存到 ROUTE.LYR"));
  EXPECT_TRUE(std::ifstream(lyr).good()) << "saved before the drawing";
  QMainWindow* p = profileWindow();
  ASSERT_NE(p, nullptr);
  // Its holes are the site's.
  QStringList holesShown;
  for (QAction* m : p->menuBar()->actions())
    if (m->text() == QStringLiteral("钻孔(&H)"))
      for (QAction* a : m->menu()->actions()) holesShown << a->text();
  ASSERT_EQ(holesShown.size(), kHoles);
  EXPECT_EQ(holesShown.front(), QStringLiteral("JT1"));
  EXPECT_EQ(holesShown.back(), QStringLiteral("JT20"));
  closeIt(p);

  // Not saved: drawn from the file, and said so.
  const std::string saved = readBytes(lyr);
  const int code1 = column(holes(), QStringLiteral("第1层编号"));
  ASSERT_TRUE(holes()->setData(holes()->index(1, code1), QStringLiteral("2-1"), Qt::EditRole));
  d.message(Answer::No, "编码已修改，剖面图按已保存的编码绘制。是否先保存编码？");
  button->click();
  p = profileWindow();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->statusBar()->currentMessage().contains(QStringLiteral("按已保存的编码绘制")))
      << p->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(readBytes(lyr), saved);
  expectAskedOnClose(w);
  closeIt(p);

  d.message(Answer::Cancel, "编码已修改，剖面图按已保存的编码绘制。是否先保存编码？");
  button->click();
  EXPECT_EQ(profileWindow(), nullptr);
  EXPECT_EQ(d.pending(), 0u);
}

TEST_F(SiteWindowTest, CloseAsksAboutUnsavedCodes) {
  ASSERT_TRUE(w.openResults({rlt}));
  w.show();
  d.message(Answer::Cancel, "编码已修改，是否保存？");
  w.close();
  EXPECT_TRUE(w.isVisible()) << "取消 keeps the window";
  EXPECT_FALSE(std::ifstream(lyr).good());
  d.message(Answer::Yes, "编码已修改，是否保存？");
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(std::ifstream(lyr).good()) << "是 saves the codes";
  EXPECT_EQ(d.pending(), 0u);
}

TEST_F(SiteWindowTest, PrintedStatisticsReachThePdfFile) {
  ASSERT_TRUE(w.openResults({rlt}));
  // The preview shows the page and sends nothing; printing from it prints.
  d.preview(false);
  w.printPreview();
  ASSERT_EQ(canvas.previewPages().size(), 1u);
  EXPECT_EQ(canvas.previewPages()[0].layout.orientation(), QPageLayout::Landscape);
  EXPECT_FALSE(std::ifstream(pdf).good());
  d.preview(true).print(true);
  w.printPreview();
  EXPECT_EQ(d.pending(), 0u);
  const std::string text = test::commandOutput("pdftotext -layout '" + pdf + "' -");
  for (const char* want :
       {"SITE-A", "场地分层统计表", "文件：ROUTE.RLT", "打印日期：2026-12-31", "标准值φk", "—"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " not in\n" << text;
  if (const char* keep = std::getenv("KORVANE_KEEP_PDF"))
    std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
  const std::string info = test::commandOutput("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << "A4 landscape:\n" << info;
}

// Two result files of one site: one site in the order given, each file's
// codes saved beside it and read back from there.
TEST_F(SiteWindowTest, SeveralFilesAreOneSiteEachWithItsCodesFile) {
  const auto [a, b] = twoFiles();
  ASSERT_TRUE(w.openResults({b, a}));
  ASSERT_EQ(w.site().holes.size(), 20u);
  EXPECT_EQ(w.site().holes.front().number, "JT11") << "in the order given";
  ASSERT_TRUE(w.setCode(0, 0, "5"));
  ASSERT_TRUE(w.saveCodes());
  const std::string codesA = readBytes(dir.filePath(QStringLiteral("A.LYR")).toStdString());
  const std::string codesB = readBytes(dir.filePath(QStringLiteral("B.LYR")).toStdString());
  EXPECT_EQ(codesB.rfind("\"JT11\",1,1.2,\"5\",0\r\n", 0), 0u) << codesB;
  EXPECT_EQ(codesB.find("\"JT1\","), std::string::npos) << codesB;
  EXPECT_EQ(codesA.rfind("\"JT1\",1,1.2,", 0), 0u) << codesA;
  EXPECT_EQ(codesA.find("JT11"), std::string::npos) << codesA;

  SiteWindow again{kProgramDir, d, canvas};
  ASSERT_TRUE(again.openResults({b, a}));
  EXPECT_EQ(d.pending(), 0u);
  expectClosesWithoutAsking(again);
  EXPECT_EQ(again.site().holes[0].layers[0].code, "5");
}

// A save of several files that fails part way names the files already saved
// and the one that failed, which keeps its bytes.
TEST_F(SiteWindowTest, APartlyFailedSaveNamesTheFilesSavedAndTheOneThatFailed) {
  const auto [a, b] = twoFiles();
  ASSERT_TRUE(w.openResults({a, b}));
  // B.LYR spoilt after the site was read: it no longer reads.
  const std::string spoilt = "\"JT11\",x,1.2,\"1\",0\r\n";
  const std::string codesB = dir.filePath(QStringLiteral("B.LYR")).toStdString();
  replaceFile(codesB, spoilt);
  d.message(Answer::OK);
  EXPECT_FALSE(w.saveCodes());
  ASSERT_EQ(d.messages().size(), 1u);
  const std::string said = d.messages().front();
  EXPECT_NE(said.find("编码只保存了一部分：已保存到 A.LYR；B.LYR 及其后的文件未保存"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("未受影响"), std::string::npos) << said;
  EXPECT_EQ(
      readBytes(dir.filePath(QStringLiteral("A.LYR")).toStdString()).rfind("\"JT1\",1,1.2,", 0),
      0u);
  EXPECT_EQ(readBytes(codesB), spoilt);
  d.message(Answer::No, "编码已修改，是否保存？");
  w.close();
  EXPECT_EQ(d.pending(), 0u) << "the codes not all saved are still asked about";
}

// A result file chosen twice, again or under a second name (a link), is read
// once and the user told: a second, uncoded copy of its holes would count
// again in the statistics.
TEST_F(SiteWindowTest, AFileChosenTwiceIsReadOnce) {
  const std::string link = dir.filePath(QStringLiteral("LINK.RLT")).toStdString();
  std::filesystem::create_symlink(rlt, link);
  SiteWindow once{kProgramDir, d, canvas};
  ASSERT_TRUE(once.openResults({rlt}));
  bool first = true;
  for (const std::vector<std::string>& files :
       {std::vector<std::string>{rlt, rlt}, std::vector<std::string>{rlt, link, rlt}}) {
    if (!first) d.message(Answer::No, "编码已修改，是否保存？");
    first = false;
    d.message(Answer::OK);
    ASSERT_TRUE(w.openResults(files));
    ASSERT_FALSE(d.messages().empty());
    const std::string said = d.messages().back();
    EXPECT_NE(said.find("同一个结果文件选了两次，只读入一次"), std::string::npos) << said;
    EXPECT_NE(said.find("成果文件给了两次：" + files[1] + " 与 " + rlt + " 是同一个文件"),
              std::string::npos)
        << said;
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QStringLiteral("已读入20个钻孔")))
        << w.statusBar()->currentMessage().toStdString();
    expectShows(holes(), site::holesTable(once.site()));
    expectShows(stats(), site::statisticsTable(once.site()));
  }
  EXPECT_EQ(d.pending(), 0u);
}

// The tables exported as the core writes them: each CSV its table's
// csvText, the workbook an .xlsx file.
TEST_F(SiteWindowTest, TablesExportAsCsvAndWorkbook) {
  ASSERT_TRUE(w.openResults({rlt}));
  const std::string holesCsv = dir.filePath(QStringLiteral("H.CSV")).toStdString();
  const std::string statsCsv = dir.filePath(QStringLiteral("T.CSV")).toStdString();
  d.save(holesCsv).save(statsCsv);
  w.exportCsv();
  EXPECT_EQ(readBytes(holesCsv), site::csvText(site::holesTable(w.site())));
  EXPECT_EQ(readBytes(statsCsv), site::csvText(site::statisticsTable(w.site())));
  const std::string xlsx = dir.filePath(QStringLiteral("ROUTE.xlsx")).toStdString();
  d.save(xlsx);
  w.exportExcel();
  EXPECT_EQ(readBytes(xlsx).substr(0, 2), "PK");
  EXPECT_EQ(d.pending(), 0u);
  EXPECT_TRUE(d.messages().empty());
}

// An export never replaces a file the window reads: the result file (by a
// second name too), its codes file.
TEST_F(SiteWindowTest, AnExportOverAFileTheWindowReadsIsRefused) {
  ASSERT_TRUE(w.openResults({rlt}));
  ASSERT_TRUE(w.saveCodes());
  const std::string link = dir.filePath(QStringLiteral("LINK.CSV")).toStdString();
  std::filesystem::create_symlink(rlt, link);
  const std::string rltBytes = readBytes(rlt), lyrBytes = readBytes(lyr);
  d.save(rlt).message(Answer::OK).save(link).message(Answer::OK);
  w.exportCsv();
  d.save(lyr).message(Answer::OK);
  w.exportExcel();
  EXPECT_EQ(d.pending(), 0u);
  const std::vector<std::string> said = d.messages();
  ASSERT_EQ(said.size(), 3u);
  const std::pair<std::string, std::string> named[] = {{rlt, rlt}, {link, rlt}, {lyr, lyr}};
  for (std::size_t i = 0; i < said.size(); ++i)
    EXPECT_EQ(said[i], "不能导出到所读的文件：" + named[i].first + " 与 " + named[i].second +
                           " 是同一个文件，导出会覆盖它。\r\r未导出，请另选文件名。");
  EXPECT_EQ(readBytes(rlt), rltBytes);
  EXPECT_EQ(readBytes(lyr), lyrBytes);
}

// Escape gives up a cell's edit first, then closes the window (asking
// about the codes not saved).
TEST_F(SiteWindowTest, EscapeEndsAnEditThenCloses) {
  ASSERT_TRUE(w.openResults({rlt}));
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const QModelIndex cell = holes()->index(0, column(holes(), QStringLiteral("第1层编号")));
  w.holesView()->setFocus();
  w.holesView()->setCurrentIndex(cell);
  w.holesView()->edit(cell);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(w.holesView()->viewport()->isAncestorOf(editor));
  QTest::keyClicks(editor, QStringLiteral("9"));
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.holesView()->viewport()->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(cell.data().toString(), QStringLiteral("①")) << "the edit given up";
  d.message(Answer::No, "编码已修改，是否保存？");
  QTest::keyClick(w.holesView(), Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(d.pending(), 0u);
  EXPECT_FALSE(std::ifstream(lyr).good()) << "否 saves nothing";
}

// Bad input told, file, line and hole named: a hole whose layering is
// refused shows without layers; a codes file that no longer matches is told
// hole by hole and those holes show uncoded, the others keep their codes.
TEST_F(SiteWindowTest, RefusedHolesAndMismatchedCodesAreToldHoleByHole) {
  std::string file = siteFile();
  const std::string jt3 = hole("JT3", 6, {{1.2, 133}, {4, 50}, {6, 121}});
  const std::size_t at = file.find(jt3);
  ASSERT_NE(at, std::string::npos);
  std::string refused = jt3;
  refused.replace(refused.rfind(" 3 , 1.2 , 4 , 6 "), 17, " 3 , 4 , 1.2 , 6 ");
  file.replace(at, jt3.size(), refused);
  replaceFile(rlt, file);
  // JT1's second layer ends at 5 m in the codes file, JT99 is no hole of the
  // file, JT3 has no layers now; the rest match.
  std::string codes =
      "\"JT1\",1,1.2,\"1\",0\r\n\"JT1\",2,5,\"2\",0\r\n\"JT1\",3,6,\"3\",0\r\n"
      "\"JT2\",1,1.2,\"7\",0\r\n\"JT2\",2,4,\"8\",1\r\n\"JT2\",3,6,\"9\",0\r\n"
      "\"JT4\",1,1.2,\"1\",0\r\n\"JT4\",2,4,\"2\",0\r\n\"JT4\",3,6,\"3\",0\r\n";
  for (int i = 5; i <= kHoles; ++i)
    codes += "\"JT" + std::to_string(i) + "\",1,1.2,\"1\",0\r\n\"JT" + std::to_string(i) +
             "\",2,4,\"2\",0\r\n";
  replaceFile(lyr, codes + "\"JT99\",1,1.2,\"1\",0\r\n");
  d.message(Answer::OK).message(Answer::OK);
  ASSERT_TRUE(w.openResults({rlt}));
  ASSERT_EQ(d.messages().size(), 2u);
  const std::string layering = d.messages()[0];
  EXPECT_NE(layering.find("ROUTE.RLT"), std::string::npos) << layering;
  EXPECT_NE(layering.find("JT3"), std::string::npos) << layering;
  EXPECT_NE(layering.find("第"), std::string::npos) << layering;
  EXPECT_TRUE(w.site().holes[2].layers.empty());
  const int code1 = column(holes(), QStringLiteral("第1层编号"));
  EXPECT_EQ(holes()->index(2, code1).data().toString(), QString()) << "no layers";
  EXPECT_FALSE(holes()->flags(holes()->index(2, code1)) & Qt::ItemIsEditable);

  const std::string told = d.messages()[1];
  EXPECT_NE(told.find("第2行，钻孔JT1"), std::string::npos) << told;
  EXPECT_NE(told.find("JT99"), std::string::npos) << told;
  EXPECT_EQ(told.find("钻孔JT2"), std::string::npos) << "JT2 matches:\n" << told;
  EXPECT_EQ(holes()->index(0, code1).data().toString(), QString()) << "JT1 stays uncoded";
  EXPECT_EQ(holes()->index(1, code1).data().toString(), QStringLiteral("⑦"));
  EXPECT_TRUE(w.site().holes[1].layers[1].excluded);
  expectClosesWithoutAsking(w);  // nothing changes until the user does
}

// The soil tab on the summary the soil window writes: the samples and the
// statistics of its numeric columns as the core computes them, a code typed
// and an exclusion, S.LYR written beside the summary, the summary untouched.
TEST_F(SiteWindowTest, SoilSamplesCodedExcludedAndSavedBesideTheSummary) {
  const std::string csv = dir.filePath(QStringLiteral("S.CSV")).toStdString();
  const std::string summary = readBytes(KORVANE_SOIL_SUMMARY);
  replaceFile(csv, summary);
  ASSERT_TRUE(w.openSoil(csv));
  EXPECT_EQ(w.tabs()->currentIndex(), 1);
  QAbstractItemModel* samples = w.samplesView()->model();
  QAbstractItemModel* soilStats = w.soilStatisticsView()->model();
  expectShows(samples, site::soilSamplesTable(w.soil()));
  expectShows(soilStats, site::soilStatisticsTable(w.soil()));
  ASSERT_EQ(samples->rowCount(), 2);

  const int code = column(samples, QStringLiteral("分层编号"));
  EXPECT_TRUE(samples->setData(samples->index(1, code), QStringLiteral("4"), Qt::EditRole));
  EXPECT_EQ(samples->index(1, code).data().toString(), QStringLiteral("④"));
  ASSERT_TRUE(samples->setData(samples->index(0, code), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(samples->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
  expectShows(soilStats, site::soilStatisticsTable(w.soil()));
  const std::string first = w.soil().samples[0].code;
  ASSERT_FALSE(first.empty()) << "suggested from its soil name";

  ASSERT_TRUE(w.saveCodes());
  EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("S.LYR")).toStdString()),
            "\"T-1\",\"" + first + "\",1\r\n\"T-2\",\"4\",0\r\n");
  EXPECT_EQ(readBytes(csv), summary);
  expectClosesWithoutAsking(w);
}

}  // namespace
}  // namespace kv::qtui
