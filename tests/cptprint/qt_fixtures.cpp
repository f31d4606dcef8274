#include "qt_fixtures.h"

#include <QFile>

#include "qt_app.h"

namespace kv::cpt::testing {

bool writeFirstLines(const QString& from, const QString& to, int lines) {
  QFile whole(from), part(to);
  if (!whole.open(QIODevice::ReadOnly) || !part.open(QIODevice::WriteOnly)) return false;
  return part.write(whole.readAll().split('\n').mid(0, lines).join('\n') + '\n') >= 0;
}

void ensureApplication() {
  kv::qtui::testing::app();
}

}  // namespace kv::cpt::testing
