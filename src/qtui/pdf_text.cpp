#include "qtui/pdf_text.h"

#include <QFont>
#include <QIODevice>
#include <QRawFont>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <vector>

namespace kv::qtui {

namespace {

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
      for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) unified += QChar(static_cast<char16_t>(c));
      const QList<quint32> glyphs = raw.glyphIndexesForString(unified);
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
  const QString text = QString::fromLatin1(cmap);
  // bfchar and bfrange sections: each entry is a source code (or range) and
  // its destinations.
  static const QRegularExpression section(
      QStringLiteral(R"((beginbfchar|beginbfrange)(.*?)(endbfchar|endbfrange))"),
      QRegularExpression::DotMatchesEverythingOption);
  for (auto it = section.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += cmap.mid(pos, m.capturedStart(2) - pos);
    const QString body = m.captured(2);
    QByteArray fixed;
    if (m.captured(1) == QLatin1String("beginbfchar")) {
      static const QRegularExpression pair(
          QStringLiteral(R"((<[0-9A-Fa-f]{4}>)(\s*)<([0-9A-Fa-f]{4})>)"));
      qsizetype at = 0;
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

// A zlib stream (Flate) inflated; empty when it is not one.
QByteArray inflate(const QByteArray& zlib) {
  // qUncompress takes the expected size first; it grows the buffer as needed.
  const quint32 guess = static_cast<quint32>(std::min<qsizetype>(zlib.size() * 8, 1 << 24));
  QByteArray framed(4, '\0');
  for (int i = 0; i < 4; ++i) framed[i] = static_cast<char>((guess >> (24 - 8 * i)) & 0xFF);
  return qUncompress(framed + zlib);
}

struct Change {
  qint64 at;     // where the old bytes began, in the file
  qint64 delta;  // length added
};

// Rewrites the ToUnicode streams in `tail` (the file from offset `base` to
// its end, holding the fonts, the cross-reference table and the trailer) and
// the offsets of the table.
QByteArray fixTail(const QByteArray& tail, qint64 base) {
  // A stream's dictionary with its length and, maybe, the Flate filter.
  static const QRegularExpression stream(
      QStringLiteral(R"(<<((?:\s*/Length \d+|\s*/Filter\s*/FlateDecode)+)\s*>>(\s*stream\r?\n))"));
  static const QRegularExpression lengthRe(QStringLiteral(R"(/Length (\d+))"));
  QByteArray out;
  std::vector<Change> changes;
  qsizetype pos = 0;
  const QString latin = QString::fromLatin1(tail);
  for (auto it = stream.globalMatch(latin); it.hasNext();) {
    const auto m = it.next();
    if (m.capturedStart() < pos) continue;
    const qsizetype dataAt = m.capturedEnd();
    const qsizetype length = lengthRe.match(m.captured(1)).captured(1).toLongLong();
    const bool flate = m.captured(1).contains(QLatin1String("FlateDecode"));
    if (dataAt + length > tail.size()) break;
    const QByteArray raw = tail.mid(dataAt, length);
    const QByteArray data = flate ? inflate(raw) : raw;
    if (!data.contains("begincmap")) continue;
    const QByteArray fixed = fixCMap(data);
    if (fixed == data) continue;
    const QByteArray written = flate ? qCompress(fixed).mid(4) : fixed;
    out += tail.mid(pos, m.capturedStart() - pos);
    const QByteArray head = "<< /Length " + QByteArray::number(written.size()) +
                            (flate ? " /Filter /FlateDecode" : "") + " >>" +
                            m.captured(2).toLatin1();
    out += head + written;
    changes.push_back(
        {base + m.capturedStart(), static_cast<qint64>(head.size() + written.size()) -
                                       static_cast<qint64>(m.capturedLength() + length)});
    pos = dataAt + length;
  }
  if (changes.empty()) return tail;
  out += tail.mid(pos);

  auto moved = [&changes](qint64 offset) {
    qint64 d = 0;
    for (const Change& c : changes)
      if (c.at < offset) d += c.delta;
    return offset + d;
  };
  // The cross-reference table: fixed-width entries, so it keeps its size.
  static const QRegularExpression entry(QStringLiteral(R"((\d{10}) (\d{5}) n)"));
  const qsizetype xref = out.lastIndexOf("\nxref\n");
  const qsizetype startxref = out.lastIndexOf("startxref");
  if (xref < 0 || startxref < xref) return tail;
  QByteArray table = out.mid(xref, startxref - xref);
  const QString tableText = QString::fromLatin1(table);
  for (auto it = entry.globalMatch(tableText); it.hasNext();) {
    const auto e = it.next();
    const qint64 offset = e.captured(1).toLongLong();
    if (offset < base) continue;
    table.replace(e.capturedStart(1), 10,
                  QByteArray::number(moved(offset)).rightJustified(10, '0'));
  }
  static const QRegularExpression startRe(QStringLiteral(R"(startxref\s+(\d+))"));
  QByteArray trailer = out.mid(startxref);
  const auto s = startRe.match(QString::fromLatin1(trailer));
  if (!s.hasMatch()) return tail;
  trailer.replace(s.capturedStart(1), s.capturedLength(1),
                  QByteArray::number(moved(s.captured(1).toLongLong())));
  return out.left(xref) + table + trailer;
}

// Where the object holding the first text map begins in `bytes` (Qt writes
// the fonts, with their maps, after the pages), or -1.
qsizetype firstMapObject(const QByteArray& bytes) {
  const qsizetype hit = bytes.indexOf("/CIDInit /ProcSet findresource begin");
  if (hit < 0) return -1;
  const qsizetype obj = bytes.lastIndexOf(" 0 obj", hit);
  const qsizetype line = obj < 0 ? -1 : bytes.lastIndexOf('\n', obj);
  return line < 0 ? 0 : line;
}

}  // namespace

char32_t printedCodePoint(char32_t c) {
  if (c == 0x09) return 0x20;
  if (!isRadical(c)) return c;
  const auto& t = radicalTable();
  const auto it = t.find(c);
  return it == t.end() ? c : it->second;
}

QByteArray searchableText(const QByteArray& pdf) {
  // Compressed maps cannot be found by their text: the whole file is read.
  const qsizetype first = std::max<qsizetype>(firstMapObject(pdf), 0);
  return pdf.left(first) + fixTail(pdf.mid(first), first);
}

bool copySearchable(QIODevice& from, QIODevice& to) {
  // The file up to the first text map is copied as it is.
  constexpr qint64 kChunk = 1 << 20;
  const qint64 size = from.size();
  qint64 first = -1;
  QByteArray carry;
  for (qint64 at = 0; at < size && first < 0; at += kChunk) {
    if (!from.seek(at)) return false;
    const QByteArray chunk = carry + from.read(kChunk);
    const qsizetype found = firstMapObject(chunk);
    if (found >= 0) first = at - carry.size() + found;
    carry = chunk.right(256);
  }
  // Compressed maps cannot be found by their text: the whole file is read.
  if (first < 0) first = 0;
  if (!from.seek(0)) return false;
  for (qint64 left = first; left > 0;) {
    const QByteArray chunk = from.read(std::min(left, kChunk));
    if (chunk.isEmpty() || to.write(chunk) != chunk.size()) return false;
    left -= chunk.size();
  }
  const QByteArray tail = from.readAll();
  const QByteArray fixed = fixTail(tail, first);
  return to.write(fixed) == fixed.size();
}

}  // namespace kv::qtui
