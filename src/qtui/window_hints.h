// What the window manager is told about a window beyond Qt's own flags.
#pragma once

class QWidget;

namespace kv::qtui {

// A fixed dialog border: a title bar, no control box (no system menu,
// minimise, maximise or close button), movable but not resizable. Qt's
// flags reach an X window manager only as a functions hint, which leaves
// the manager's full decorations; this sets the decorations as well. The
// window must be created (winId()) and not yet shown. Does nothing off X11.
void hintFixedDialog(QWidget* window);

// Widens a dialog so that its title bar shows the whole title beside the
// window manager's buttons.
void fitTitle(QWidget* dialog);

}  // namespace kv::qtui
