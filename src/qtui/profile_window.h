// The window 剖面图: the CPT profile along the route of result files on the
// screen canvas, with zoom (适合窗口, 100 %, Ctrl + wheel), the paper, print
// preview, print and PDF. Plain Qt Widgets over the site's Qt-free drawing.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace kv::qtui {

// Opens a 剖面图 window over the result files (modeless, deleted when it
// closes) and gives it; the site window and the CPT window's menu call it.
// A file that cannot be read is told in a message box over parent, and no
// window opens (nullptr). programDir holds basic.dat.
QWidget* openProfileWindow(QWidget* parent, std::vector<std::string> files,
                           const std::string& programDir);

}  // namespace kv::qtui
