// UTF-8 std::string <-> QString at the boundary between the core and Qt.
#pragma once

#include <QString>
#include <string>

namespace kv::qtui {

inline QString qs(const std::string& utf8) {
  return QString::fromStdString(utf8);
}
inline std::string ss(const QString& s) {
  return s.toStdString();
}

}  // namespace kv::qtui
