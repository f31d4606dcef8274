#include "qtui/window_hints.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

#ifdef KORVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace kv::qtui {

void hintFixedDialog(QWidget* window) {
#ifdef KORVANE_HAVE_XCB
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !window ||
      !window->internalWinId())
    return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  const char name[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  if (!atom) return;
  // flags, functions, decorations, input mode, status (the Motif layout).
  enum : std::uint32_t { kFunctions = 1, kDecorations = 2 };
  enum : std::uint32_t { kFuncMove = 4 };
  enum : std::uint32_t { kDecorBorder = 2, kDecorTitle = 8 };
  const std::uint32_t hints[5] = {kFunctions | kDecorations, kFuncMove, kDecorBorder | kDecorTitle,
                                  0, 0};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->internalWinId()),
                      atom->atom, atom->atom, 32, 5, hints);
  xcb_flush(c);
  std::free(atom);
#else
  (void)window;
#endif
}

void fitTitle(QWidget* dialog) {
  // The manager draws the title in a face of its own: measured here in the
  // application's face made bold, which is no narrower, with room for the
  // icon and the three buttons of the title bar.
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics fm(font);
  const int needed = fm.horizontalAdvance(dialog->windowTitle()) + 6 * fm.height();
  dialog->setMinimumWidth(std::max(dialog->minimumWidth(), needed));
}

}  // namespace kv::qtui
