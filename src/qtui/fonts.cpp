#include "qtui/fonts.h"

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

}  // namespace kv::qtui
