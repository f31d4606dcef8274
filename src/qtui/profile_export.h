// The profile along the route into a file: PDF through the program's printer
// canvas (one page; a long sheet is one page of its own length, for a
// plotter), or SVG for drawing programs and reports. Either file appears
// whole or not at all.
#pragma once

#include <QString>
#include <string>

#include "qtui/printer_canvas.h"
#include "site/profile.h"

namespace kv::qtui {

// Throws CanvasError when the file cannot be written.
void writeProfilePdf(const site::ProfileSource& src, const site::ProfileSheet& sheet,
                     const std::string& date, const QString& path);
void writeProfileSvg(const site::ProfileSource& src, const site::ProfileSheet& sheet,
                     const std::string& date, const QString& path);

// Draws the pages a printer gets on the canvas, each ended: the sheet, or a
// long one cut into A3 landscape pages that join up.
void printProfile(PrinterCanvas& canvas, const site::ProfileSource& src,
                  const site::ProfileSheet& sheet, const std::string& date);

}  // namespace kv::qtui
