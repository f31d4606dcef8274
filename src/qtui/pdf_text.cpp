/*
 * Rewrites the ToUnicode maps inside a finished PDF so that its text is found and copied as
 * ordinary characters. The bytes are parsed into qpdf's object model, each font's map is decoded,
 * its destination codes are replaced through regular expressions, and the file is written again
 * only if a map changed. All replacements go through one code point lookup, backed by a table
 * built from the sheet's font on first need and then shared for the life of the process. Failures
 * lead back to the input: an undecodable map is skipped, and a file that cannot be read comes back
 * byte for byte.
 */
#include "qtui/pdf_text.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <QFont>
#include <QRawFont>
#include <QRegularExpression>
#include <exception>
#include <map>
#include <set>

#include "qtui/pdf_objects.h"

namespace kv::qtui {

namespace {

// The two radical blocks lie back to back, so one range covers both.
constexpr char32_t kRadicalsFirst = 0x2E80, kRadicalsLast = 0x2FDF;

bool isRadical(char32_t c) {
  return c >= kRadicalsFirst && c <= kRadicalsLast;
}

// Radical -> unified ideograph, from the glyphs the sheet's face shares
// between them (what was printed), else the compatibility decomposition.
const std::map<char32_t, char32_t>& radicalTable() {
  static const std::map<char32_t, char32_t> table = [] {
    std::map<char32_t, char32_t> t;
    QFont face;
    face.setFamilies({QStringLiteral("宋体")});
    face.setPixelSize(32);
    const QRawFont raw = QRawFont::fromFont(face);
    std::map<quint32, char32_t> byGlyph;
    if (raw.isValid()) {
      QString unified;
      // Each of these characters is a single UTF-16 unit, so glyph i below belongs to code point
      // 0x4E00 + i.
      for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) unified += QChar(static_cast<char16_t>(c));
      const QList<quint32> glyphs = raw.glyphIndexesForString(unified);
      // Glyph 0 means the face lacks the character; keeping it would tie every missing radical to
      // a missing ideograph. emplace keeps the first entry, so the lowest ideograph wins when
      // several share a glyph.
      for (qsizetype i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] != 0) byGlyph.emplace(glyphs[i], 0x4E00 + static_cast<char32_t>(i));
    }
    for (char32_t r = kRadicalsFirst; r <= kRadicalsLast; ++r) {
      const QString one(QChar(static_cast<char16_t>(r)));
      if (raw.isValid()) {
        const QList<quint32> g = raw.glyphIndexesForString(one);
        if (!g.isEmpty() && g[0] != 0) {
          const auto it = byGlyph.find(g[0]);
          if (it != byGlyph.end()) {
            t[r] = it->second;
            continue;
          }
        }
      }
      const QString d = one.normalized(QString::NormalizationForm_KC);
      // A character without a decomposition comes back as itself, below 0x3400, and gets no entry;
      // printedCodePoint then leaves it alone.
      if (d.size() == 1 && d[0].unicode() >= 0x3400) t[r] = d[0].unicode();
    }
    return t;
  }();
  return table;
}

// "<XXXX>" destination codes of a ToUnicode map, corrected.
QByteArray hex4(char32_t c) {
  return QByteArray::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, '0');
}

QByteArray fixCode(const QByteArray& hex) {
  bool ok = false;
  const uint c = hex.toUInt(&ok, 16);
  if (!ok || hex.size() != 4) return hex;
  const char32_t p = printedCodePoint(c);
  // An unchanged code keeps its original spelling, lower-case digits included, so that
  // correctTextMaps can detect a change by comparing bytes.
  return p == c ? hex : hex4(p);
}

// The body of one ToUnicode CMap with every destination corrected; ranges
// whose destinations count up are written out when one of them changes.
QByteArray fixCMap(const QByteArray& cmap) {
  static const QRegularExpression range(
      QStringLiteral(R"(<([0-9A-Fa-f]{4})>\s*<([0-9A-Fa-f]{4})>\s*(<[0-9A-Fa-f]{4}>|\[[^\]]*\]))"));
  static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]{4})>"));
  QByteArray out;
  qsizetype pos = 0;
  // Latin-1 gives one character per byte, so match offsets in the text are also valid offsets in
  // cmap.
  const QString text = QString::fromLatin1(cmap);
  // bfchar and bfrange sections: each entry is a source code (or range) and
  // its destinations.
  static const QRegularExpression section(
      QStringLiteral(R"((beginbfchar|beginbfrange)(.*?)(endbfchar|endbfrange))"),
      QRegularExpression::DotMatchesEverythingOption);
  for (auto it = section.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    // Copies what lies between section bodies, including the begin keyword; the end keyword
    // follows with the next gap or the final tail.
    out += cmap.mid(pos, m.capturedStart(2) - pos);
    const QString body = m.captured(2);
    QByteArray fixed;
    if (m.captured(1) == QLatin1String("beginbfchar")) {
      static const QRegularExpression pair(
          QStringLiteral(R"((<[0-9A-Fa-f]{4}>)(\s*)<([0-9A-Fa-f]{4})>)"));
      qsizetype at = 0;
      // Destinations of other lengths, such as a ligature's several characters, do not match and
      // are copied as they stand.
      for (auto p = pair.globalMatch(body); p.hasNext();) {
        const auto e = p.next();
        fixed += body.mid(at, e.capturedStart() - at).toLatin1();
        fixed += e.captured(1).toLatin1() + e.captured(2).toLatin1() + '<' +
                 fixCode(e.captured(3).toLatin1()) + '>';
        at = e.capturedEnd();
      }
      fixed += body.mid(at).toLatin1();
    } else {
      qsizetype at = 0;
      for (auto r = range.globalMatch(body); r.hasNext();) {
        const auto e = r.next();
        fixed += body.mid(at, e.capturedStart() - at).toLatin1();
        const QString dst = e.captured(3);
        QByteArray entry = '<' + e.captured(1).toLatin1() + "> <" + e.captured(2).toLatin1() + "> ";
        if (dst.startsWith(QLatin1Char('['))) {
          QByteArray list = "[";
          for (auto c = code.globalMatch(dst); c.hasNext();)
            list += '<' + fixCode(c.next().captured(1).toLatin1()) + "> ";
          entry += list + ']';
        } else {
          const uint lo = e.captured(1).toUInt(nullptr, 16), hi = e.captured(2).toUInt(nullptr, 16);
          const uint first = dst.mid(1, 4).toUInt(nullptr, 16);
          bool changes = false;
          // For example, <0003> <0004> <0009> maps to 0009 and 000A. The tab becomes 0020, which
          // breaks the counting sequence, so the entry is written as <0003> <0004> [<0020> <000A>
          // ].
          for (uint k = 0; k + lo <= hi; ++k) changes |= printedCodePoint(first + k) != first + k;
          if (!changes) {
            entry += dst.toLatin1();
          } else {
            QByteArray list = "[";
            for (uint k = 0; k + lo <= hi; ++k)
              list += '<' + hex4(printedCodePoint(first + k)) + "> ";
            entry += list + ']';
          }
        }
        fixed += entry;
        at = e.capturedEnd();
      }
      fixed += body.mid(at).toLatin1();
    }
    out += fixed;
    pos = m.capturedEnd(2);
  }
  out += cmap.mid(pos);
  return out;
}

}  // namespace

char32_t printedCodePoint(char32_t c) {
  if (c == 0x09) return 0x20;
  if (!isRadical(c)) return c;
  // Reached for radicals only, so a file without them never pays for building the table.
  const auto& t = radicalTable();
  const auto it = t.find(c);
  return it == t.end() ? c : it->second;
}

bool correctTextMaps(QPDF& pdf) {
  bool changed = false;
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle font : pdf.getAllObjects()) {
    if (!font.isDictionary() || !font.getKey("/Type").isNameAndEquals("/Font")) continue;
    QPDFObjectHandle map = font.getKey("/ToUnicode");
    // Fonts may share one map stream; the object id makes sure it is handled once.
    if (!map.isStream() || !seen.insert(map.getObjGen()).second) continue;
    QByteArray cmap;
    try {
      const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
      cmap = QByteArray(reinterpret_cast<const char*>(data->getBuffer()),
                        static_cast<qsizetype>(data->getSize()));
    } catch (const std::exception&) {
      continue;  // a filter the library cannot undo: the map stays
    }
    if (!cmap.contains("begincmap")) continue;
    const QByteArray fixed = fixCMap(cmap);
    if (fixed == cmap) continue;
    // qCompress puts the length before the zlib stream Flate holds.
    const QByteArray zlib = qCompress(fixed).mid(4);
    // The null replaces the old decode parameters, which described the previous encoding and not
    // this one.
    map.replaceStreamData(zlib.toStdString(), QPDFObjectHandle::newName("/FlateDecode"),
                          QPDFObjectHandle::newNull());
    changed = true;
  }
  return changed;
}

QByteArray searchableText(const QByteArray& pdf) {
  try {
    QPDF doc;
    readStrictly(doc, "pdf", pdf);
    // Returning the input here avoids a needless rewrite of the file's layout.
    if (!correctTextMaps(doc)) return pdf;
    return wholeFile(doc);
  } catch (const std::exception&) {
    return pdf;  // not a file the library reads as it is: left as it was
  }
}

}  // namespace kv::qtui
