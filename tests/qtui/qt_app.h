// One QApplication for the whole test program, with the program's fonts and
// translations, as main() sets them up.
#pragma once

#include <QApplication>

#include "qtui/fonts.h"
#include "qtui/translations.h"

namespace kv::qtui::testing {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "korvane_qtui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    auto* created = new QApplication(argc, argv);
    installTranslations(*created);
    installFontSubstitutions();
    return created;
  }();
  return *a;
}

// Base of fixtures whose members need the application (QPrinter does).
struct WithApp {
  WithApp() { app(); }
};

}  // namespace kv::qtui::testing
