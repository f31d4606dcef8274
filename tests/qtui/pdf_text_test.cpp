#include "qtui/pdf_text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "qt_app.h"

namespace kv::qtui {
namespace {

// A small PDF: a catalogue, a text map (Flate-compressed or not) and a font
// after it, and the page that uses the font, with its cross-reference table.
QByteArray pdfWith(const QByteArray& cmap, bool flate) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> at;
  at.push_back(pdf.size());
  pdf += "1 0 obj\n<< /Type /Catalog /Pages 4 0 R >>\nendobj\n";
  at.push_back(pdf.size());
  const QByteArray data = flate ? qCompress(cmap).mid(4) : cmap;
  pdf += "2 0 obj\n<< /Length " + QByteArray::number(data.size()) +
         (flate ? " /Filter /FlateDecode" : "") + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  at.push_back(pdf.size());
  pdf +=
      "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 2 0 R >>\nendobj\n";
  at.push_back(pdf.size());
  pdf += "4 0 obj\n<< /Type /Pages /Kids [5 0 R] /Count 1 >>\nendobj\n";
  at.push_back(pdf.size());
  pdf +=
      "5 0 obj\n<< /Type /Page /Parent 4 0 R /MediaBox [0 0 100 100] "
      "/Resources << /Font << /F1 3 0 R >> >> >>\nendobj\n";
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 6\n0000000000 65535 f \n";
  for (qsizetype o : at) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// What the library reads back from a file: its structure checked by qpdf
// (empty when it finds nothing wrong) and the text map of its font, read
// from a copy with every stream uncompressed.
struct Read {
  QString problems;
  QByteArray cmap;
};

QString run(const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start(QStringLiteral("qpdf"), args);
  p.waitForFinished(20000);
  if (out) *out = p.readAllStandardOutput();
  return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

// `pdf` rewritten by qpdf with the options `how`; `problems` what its check
// of `pdf` says.
QByteArray throughQpdf(const QByteArray& pdf, const QStringList& how, QString* problems = nullptr) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.pdf")),
                out = dir.filePath(QStringLiteral("out.pdf"));
  QFile f(in);
  f.open(QIODevice::WriteOnly);
  f.write(pdf);
  f.close();
  if (problems) *problems = run({QStringLiteral("--check"), in});
  run(how + QStringList{in, out});
  QFile o(out);
  o.open(QIODevice::ReadOnly);
  return o.readAll();
}

Read readBack(const QByteArray& pdf) {
  Read r;
  const QByteArray all = throughQpdf(
      pdf, {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")}, &r.problems);
  const qsizetype from = all.indexOf("begincmap"), to = all.indexOf("endcmap");
  if (from >= 0 && to > from) r.cmap = all.mid(from, to - from);
  return r;
}

TEST(PdfText, TextMapsReadAsPrintedCompressedOrNot) {
  testing::app();
  const QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "1 beginbfchar\n<0001> <2F12>\nendbfchar\n"
      "3 beginbfrange\n<0002> <0003> [<0009> <2EE2> ]\n<0004> <0005> <2F1C>\n"
      "<0006> <0007> <0041>\nendbfrange\nendcmap\nend\nend\n";
  // The maps are found in the file's objects, however it is laid out: the
  // map compressed or not, the font in an object stream with a
  // cross-reference stream.
  const struct {
    const char* layout;
    QByteArray pdf;
  } files[] = {
      {"plain", pdfWith(cmap, false)},
      {"compressed", pdfWith(cmap, true)},
      {"object streams",
       throughQpdf(pdfWith(cmap, true), {QStringLiteral("--object-streams=generate")})},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.layout);
    ASSERT_TRUE(file.pdf.startsWith("%PDF"));
    const Read r = readBack(searchableText(file.pdf));
    EXPECT_EQ(r.problems, QString());
    EXPECT_TRUE(r.cmap.contains("<0001> <529B>")) << r.cmap.toStdString();     // 力
    EXPECT_TRUE(r.cmap.contains("[<0020> <9A6C> ]")) << r.cmap.toStdString();  // space, 马
    EXPECT_TRUE(r.cmap.contains("<0004> <0005> [<53C8> <53E3> ]")) << r.cmap.toStdString();  // 又口
    EXPECT_TRUE(r.cmap.contains("<0006> <0007> <0041>")) << "a range left as it was";
  }
  // Nothing to correct: the bytes stay.
  const QByteArray plain = pdfWith(cmap.left(cmap.indexOf("3 beginbfrange")) + "endcmap\n", false)
                               .replace("<2F12>", "<529B>");
  EXPECT_EQ(searchableText(plain), plain);
}

}  // namespace
}  // namespace kv::qtui
