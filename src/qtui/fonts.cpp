#include "qtui/fonts.h"

#include <QFontInfo>
#include <QRawFont>

#include "qtui/qt_text.h"

namespace kv::qtui {

const std::vector<std::pair<QString, QStringList>>& faceSubstitutes() {
  // Song and Kai/Li styles are brush faces: the serif CJK face is nearest.
  // Hei and Youyuan are plain strokes: the sans CJK face. Latin-only faces
  // fall back to the CJK sans for Chinese captions.
  static const std::vector<std::pair<QString, QStringList>> table = {
      {QStringLiteral("宋体"),
       {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}},
      {QStringLiteral("黑体"), {QStringLiteral("Noto Sans CJK SC")}},
      // The fixed-pitch Song face: a Chinese character two columns wide.
      {QStringLiteral("新宋体"),
       {QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")}},
      {QStringLiteral("楷体_GB2312"),
       {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}},
      {QStringLiteral("隶书"),
       {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}},
      {QStringLiteral("幼圆"), {QStringLiteral("Noto Sans CJK SC")}},
      {QStringLiteral("MS Sans Serif"),
       {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")}},
  };
  return table;
}

void installFontSubstitutions() {
  for (const auto& [face, substitutes] : faceSubstitutes())
    QFont::insertSubstitutions(face, substitutes);
}

QString drawingFace(const QString& windowFace) {
  for (const auto& [face, substitutes] : faceSubstitutes())
    if (face == windowFace && !substitutes.front().contains(QLatin1String(" CJK ")))
      return QStringLiteral("新宋体");
  return windowFace;
}

QFont qtFont(const Font& f, const QFont& windowFont) {
  QFont q = windowFont;
  if (f.face.empty() && f.size <= 0 && !f.bold) return q;
  if (!f.face.empty()) q.setFamilies({qs(f.face)});
  if (f.size > 0) q.setPointSizeF(f.size);
  q.setBold(f.bold);
  return q;
}

double averageColumnWidth(const QFontMetricsF& metrics, double emPixels) {
  const double average = metrics.averageCharWidth();
  if (emPixels > 0 && average > 0.75 * emPixels) return 0.5 * emPixels;
  return average;
}

namespace {

int bigEndian16(const QByteArray& table, int offset, bool isSigned) {
  const auto hi = static_cast<unsigned char>(table[offset]);
  const auto lo = static_cast<unsigned char>(table[offset + 1]);
  const int v = (hi << 8) | lo;
  return isSigned && v >= 0x8000 ? v - 0x10000 : v;
}

}  // namespace

TextCell textCell(const QFont& font, const QPaintDevice* device) {
  const QFontMetricsF fm(font, device);
  TextCell cell{fm.ascent(), fm.height()};
  if (!QFontInfo(font).family().contains(QLatin1String(" CJK "))) return cell;
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  const QByteArray head = raw.fontTable("head");
  if (os2.size() < 72 || head.size() < 20) return cell;
  const int unitsPerEm = bigEndian16(head, 18, false);
  const int typoAscender = bigEndian16(os2, 68, true);
  const int typoDescender = bigEndian16(os2, 70, true);
  if (unitsPerEm <= 0 || typoAscender <= typoDescender) return cell;
  const double em =
      font.pointSizeF() > 0 ? font.pointSizeF() * device->logicalDpiY() / 72.0 : font.pixelSize();
  cell.ascent = em * typoAscender / unitsPerEm;
  cell.height = em * (typoAscender - typoDescender) / unitsPerEm;
  return cell;
}

}  // namespace kv::qtui
