// The command-line exporter as a script runs it: exit status, what it says on
// stderr and the PDF it leaves (or does not leave).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "qt_fixtures.h"
#include "textio/textfile.h"

namespace {

struct ToolRun {
  int status = -1;
  QString err;
  QByteArray out;
};

// Standard output into `stdoutFile` (appended) when one is given.
ToolRun sheets(const QStringList& args, const QString& dir, const QString& stdoutFile = {}) {
  QProcess p;
  p.setWorkingDirectory(dir);
  if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile, QIODevice::Append);
  // No display: the tool finds its own way to draw.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KORVANE_SHEETS), args);
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardError()), p.readAllStandardOutput()};
}

QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pages(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(20000);
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                     .match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

const QString kSample = QStringLiteral(KORVANE_EXAMPLES_DIR "/CPT-SAMPLE.RLT");

TEST(SheetsTool, ExportsEveryHoleOfTheFilesInOrder) {
  QTemporaryDir dir;
  const ToolRun a4 = sheets({QStringLiteral("-o"), QStringLiteral("a4.pdf"), kSample}, dir.path());
  EXPECT_EQ(a4.status, 0) << a4.err.toStdString();
  EXPECT_EQ(pages(dir.filePath(QStringLiteral("a4.pdf"))), 4);
  EXPECT_TRUE(a4.err.contains(QStringLiteral("孔 1/4 JT1\n孔 2/4 JT2\n孔 3/4 JT3\n孔 4/4 JT4\n")))
      << a4.err.toStdString();

  // Two files, two sheets a page: the pairs run on across the files.
  const ToolRun a3 = sheets({QStringLiteral("--a3"), QStringLiteral("--program-folder"),
                             QStringLiteral(KORVANE_PROGRAMDIR), QStringLiteral("-o"),
                             QStringLiteral("a3.pdf"), kSample, kSample},
                            dir.path());
  EXPECT_EQ(a3.status, 0) << a3.err.toStdString();
  EXPECT_EQ(pages(dir.filePath(QStringLiteral("a3.pdf"))), 4);
  EXPECT_TRUE(a3.err.contains(QStringLiteral("孔 8/8 JT4")));

  // Three holes on A3: the last sheet alone on the left half of a page.
  ASSERT_TRUE(
      kv::cpt::testing::writeFirstLines(kSample, dir.filePath(QStringLiteral("three.RLT")), 39));
  const ToolRun odd = sheets({QStringLiteral("--a3"), QStringLiteral("-o"),
                              QStringLiteral("odd.pdf"), QStringLiteral("three.RLT")},
                             dir.path());
  EXPECT_EQ(odd.status, 0) << odd.err.toStdString();
  EXPECT_EQ(pages(dir.filePath(QStringLiteral("odd.pdf"))), 2);
}

// A result file saved as UTF-8 is read as GBK, as the window reads it: one
// warning for it on stderr, none for the GBK file beside it, every sheet out.
TEST(SheetsTool, WarnsOnceOfAUtf8FileAndExportsOn) {
  QTemporaryDir dir;
  QFile in(kSample), out(dir.filePath(QStringLiteral("U.RLT")));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
  const QByteArray gbk = in.readAll();
  const std::string utf8 = kv::gbkToUtf8(std::string_view(gbk.constData(), gbk.size()));
  ASSERT_NE(utf8.size(), static_cast<std::size_t>(gbk.size()));  // the sample holds Chinese
  out.write(utf8.data(), static_cast<qint64>(utf8.size()));
  out.close();
  const ToolRun r =
      sheets({QStringLiteral("-o"), QStringLiteral("u.pdf"), out.fileName(), kSample}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(pages(dir.filePath(QStringLiteral("u.pdf"))), 8);
  const QString warning = QStringLiteral(
                              "korvane-sheets：文件似乎是 UTF-8 编码，本程序按 GBK "
                              "读取，其中的中文将显示为乱码。请先将文件转换为 GBK 编码：") +
                          out.fileName() + QStringLiteral("\n");
  EXPECT_EQ(r.err.count(QStringLiteral("似乎是 UTF-8 编码")), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(warning)) << r.err.toStdString();
}

TEST(SheetsTool, BadInputNamesFileAndLineAndLeavesNoOutput) {
  QTemporaryDir dir;
  ASSERT_TRUE(
      kv::cpt::testing::writeFirstLines(kSample, dir.filePath(QStringLiteral("cut.RLT")), 30));

  struct Case {
    QStringList args;
    int status;
    QString says;
  };
  const Case cases[] = {
      {{QStringLiteral("-o"), QStringLiteral("out.pdf"), kSample, QStringLiteral("cut.RLT")},
       1,
       dir.filePath(QStringLiteral("cut.RLT")) + QStringLiteral("，第31行")},
      {{QStringLiteral("-o"), QStringLiteral("out.pdf"), QStringLiteral("missing.RLT")},
       1,
       QStringLiteral("missing.RLT")},
      {{QStringLiteral("-o"), QStringLiteral("out.pdf"),
        QStringLiteral(KORVANE_PROGRAMDIR "/basic.dat")},
       1,
       QStringLiteral("不是成果文件")},
      {{kSample}, 2, QStringLiteral("缺少 -o")},
      {{QStringLiteral("-o"), QStringLiteral("out.pdf"), QStringLiteral("sub")},
       1,
       QStringLiteral("这是一个文件夹：") + dir.filePath(QStringLiteral("sub"))},
      {{QStringLiteral("-o"), QStringLiteral("out.pdf"), QStringLiteral("missing.RLT")},
       1,
       QStringLiteral("找不到成果文件：") + dir.filePath(QStringLiteral("missing.RLT"))},
  };
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const ToolRun r = sheets(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cut.RLT")});
  }
}

TEST(SheetsTool, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("X.RLT"));
  ASSERT_TRUE(QFile::copy(kSample, input));
  const QString hard = dir.filePath(QStringLiteral("H.RLT")),
                soft = dir.filePath(QStringLiteral("S.pdf"));
  ASSERT_EQ(::link(input.toLocal8Bit().constData(), hard.toLocal8Bit().constData()), 0);
  ASSERT_TRUE(QFile::link(input, soft));
  const QByteArray before = bytes(input);
  const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::System);

  struct Case {
    QString out;
    QString shown;  // how the message names the output
    QString stdoutFile;
  };
  const Case cases[] = {
      {QStringLiteral("X.RLT"), input, {}},
      {QStringLiteral("H.RLT"), hard, {}},
      {QStringLiteral("S.pdf"), soft, {}},
      {QStringLiteral("-"), QStringLiteral("标准输出"), input},
  };
  for (const Case& c : cases) {
    for (const bool force : {false, true}) {
      SCOPED_TRACE(c.out.toStdString() + (force ? " --force" : ""));
      QStringList args{QStringLiteral("-o"), c.out, QStringLiteral("X.RLT")};
      if (force) args.prepend(QStringLiteral("--force"));
      const ToolRun r = sheets(args, dir.path(), c.stdoutFile);
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.err.contains(QStringLiteral("输出文件不能是成果文件：") + c.shown +
                                 QStringLiteral(" 与 ") + input + QStringLiteral(" 是同一个文件")))
          << r.err.toStdString();
      EXPECT_EQ(bytes(input), before);
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), files);
    }
  }
}

TEST(SheetsTool, AnExistingOutputIsReplacedOnlyWithForce) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out.pdf"));
  {
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("an earlier file");
  }
  const ToolRun kept =
      sheets({QStringLiteral("-o"), QStringLiteral("out.pdf"), kSample}, dir.path());
  EXPECT_EQ(kept.status, 2);
  EXPECT_TRUE(kept.err.contains(QStringLiteral("输出文件已存在：") + out +
                                QStringLiteral("（加 --force 覆盖）")))
      << kept.err.toStdString();
  EXPECT_EQ(bytes(out), QByteArray("an earlier file"));

  const ToolRun forced =
      sheets({QStringLiteral("--force"), QStringLiteral("-o"), QStringLiteral("out.pdf"), kSample},
             dir.path());
  EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
  EXPECT_EQ(pages(out), 4);
}

TEST(SheetsTool, DashWritesThePdfToStandardOutputAndNothingElse) {
  QTemporaryDir dir;
  const ToolRun r = sheets({QStringLiteral("-o"), QStringLiteral("-"), kSample}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("%PDF-"));
  EXPECT_TRUE(r.out.trimmed().endsWith("%%EOF"));
  EXPECT_TRUE(r.err.contains(QStringLiteral("孔 4/4 JT4"))) << r.err.toStdString();
  // No file named "-", nor any other, is left in the working folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), QStringList{});
  const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(r.out);
  f.close();
  EXPECT_EQ(pages(saved), 4);
}

}  // namespace
