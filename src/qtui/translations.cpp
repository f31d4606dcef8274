#include "qtui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kv::qtui {

QString translationsFolder() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installTranslations(QCoreApplication& app) {
  // Dates, sizes and file type names in Qt's dialogs follow the default
  // locale; the numbers the system writes do not (textio is locale-free).
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), translationsFolder())) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace kv::qtui
