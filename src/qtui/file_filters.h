// The system's common-dialog filters and default extensions in Qt's terms.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace kv::qtui {

// "原始数据(*.DAT)|*.DAT|全部文件(*.*)|*.*" -> {"原始数据(*.DAT) (*.DAT *.dat)",
// "全部文件(*.*) (*)"}: description and patterns in pairs, in order. Patterns
// (separated by ';') get a lower-case twin so they match without regard to
// case; "*.*" means every file, also one without an extension.
QStringList nameFilters(const std::string& filter);

// The suffix Qt appends to a typed name without one: "*.CSV" -> "CSV",
// ".DAT" -> "DAT", "*.*" or "*" -> "".
QString defaultSuffix(const std::string& defaultExt);

}  // namespace kv::qtui
