// Qt's own Chinese texts (dialog buttons 打开, 取消, 确定 ...).
#pragma once

#include <QString>

class QCoreApplication;

namespace kv::qtui {

// Loads qtbase_zh_CN from Qt's translations folder into the application.
// Returns false (and changes nothing) when the file is missing.
bool installTranslations(QCoreApplication& app);
// The folder the translations are looked up in.
QString translationsFolder();

}  // namespace kv::qtui
