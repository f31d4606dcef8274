#include "qtui/file_filters.h"

#include "qtui/qt_text.h"

namespace kv::qtui {

QStringList nameFilters(const std::string& filter) {
  const QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QStringList patterns;
    for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString p = raw.trimmed();
      if (p.isEmpty()) continue;
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
      if (!patterns.contains(p)) patterns << p;
      const QString lower = p.toLower();
      if (!patterns.contains(lower)) patterns << lower;
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

QString defaultSuffix(const std::string& defaultExt) {
  QString s = qs(defaultExt).trimmed();
  if (s.startsWith(QLatin1Char('*'))) s.remove(0, 1);
  if (s.startsWith(QLatin1Char('.'))) s.remove(0, 1);
  if (s.contains(QLatin1Char('*'))) return {};
  return s;
}

}  // namespace kv::qtui
