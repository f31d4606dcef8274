#include "qtui/pdf_text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <vector>

#include "qt_app.h"

namespace kv::qtui {
namespace {

// A small PDF: a catalogue, a text map (Flate-compressed or not) and a font
// after it, with its cross-reference table.
QByteArray pdfWith(const QByteArray& cmap, bool flate) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> at;
  at.push_back(pdf.size());
  pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  at.push_back(pdf.size());
  const QByteArray data = flate ? qCompress(cmap).mid(4) : cmap;
  pdf += "2 0 obj\n<< /Length " + QByteArray::number(data.size()) +
         (flate ? " /Filter /FlateDecode" : "") + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  at.push_back(pdf.size());
  pdf += "3 0 obj\n<< /Type /Font /ToUnicode 2 0 R >>\nendobj\n";
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (qsizetype o : at) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// The map of object 2 and whether every offset of the table (and startxref)
// points where it should.
struct Read {
  QByteArray cmap;
  bool offsetsRight = true;
};

Read readBack(const QByteArray& pdf) {
  Read r;
  const auto table =
      QRegularExpression(QStringLiteral("(\\d{10}) 00000 n")).globalMatch(QString::fromLatin1(pdf));
  int n = 0;
  for (auto it = table; it.hasNext();) {
    const qsizetype o = it.next().captured(1).toLongLong();
    r.offsetsRight &= pdf.mid(o, 8) == QByteArray::number(++n) + " 0 obj\n";
  }
  const auto start =
      QRegularExpression(QStringLiteral("startxref\\n(\\d+)")).match(QString::fromLatin1(pdf));
  r.offsetsRight &= pdf.mid(start.captured(1).toLongLong(), 5) == "xref\n";
  const auto m =
      QRegularExpression(QStringLiteral("/Length (\\d+)( /Filter /FlateDecode)? >>\\nstream\\n"))
          .match(QString::fromLatin1(pdf));
  const QByteArray data = pdf.mid(m.capturedEnd(), m.captured(1).toLongLong());
  if (m.captured(2).isEmpty()) {
    r.cmap = data;
  } else {
    QByteArray framed(4, '\0');
    framed[1] = 1;  // 64 KiB, more than the map
    r.cmap = qUncompress(framed + data);
  }
  return r;
}

TEST(PdfText, TextMapsReadAsPrintedCompressedOrNot) {
  testing::app();
  const QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "1 beginbfchar\n<0001> <2F12>\nendbfchar\n"
      "3 beginbfrange\n<0002> <0003> [<0009> <2EE2> ]\n<0004> <0005> <2F1C>\n"
      "<0006> <0007> <0041>\nendbfrange\nendcmap\nend\nend\n";
  for (bool flate : {false, true}) {
    SCOPED_TRACE(flate);
    const Read r = readBack(searchableText(pdfWith(cmap, flate)));
    EXPECT_TRUE(r.offsetsRight);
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
