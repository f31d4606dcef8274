// The faces the windows and the sheet name, mapped to the faces installed here.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "form/form.h"

namespace kv::qtui {

// Each face the system names with the installed faces that stand in for it,
// best first.
const std::vector<std::pair<QString, QStringList>>& faceSubstitutes();

// Registers the substitutions with QFont, so Chinese text never shows as boxes.
void installFontSubstitutions();

// The face a drawing sets its text in where it names none, for a window in
// `windowFace`. A Latin window face (MS Sans Serif) has no Chinese, and the
// office's Chinese systems set such a drawing's text in the Song face, digits
// and letters in half-em columns. The Latin face's stand-in here is a sixth
// wider, which runs the chart's "0  (MPa)" up to the next tick label; the
// fixed-pitch Song face's stand-in keeps the columns. Other faces are kept.
QString drawingFace(const QString& windowFace);

// The QFont for a control's font: an empty face or a zero size takes the
// window's; a font left wholly unset is the window's font.
QFont qtFont(const Font& f, const QFont& windowFont);

// The average character width that print zones count in, in pixels of the
// metrics' device. A face with full-width Chinese glyphs reports an average
// near one em, twice a column of its half-width characters; for such a face
// (average above 3/4 em) the width of one column, half an em, is used, as the
// double-byte faces the system names measure it.
double averageColumnWidth(const QFontMetricsF& metrics, double emPixels);

// Where a line of text stands, in device pixels: the baseline below the
// text's top edge and the height of the line.
struct TextCell {
  double ascent = 0;
  double height = 0;
};

// The text cell of a font on a device. The Chinese faces lay their glyphs
// in an em box; their substitutes (the CJK faces here) report line metrics
// with a large built-in gap, which would set every text lower and every line
// further apart than the system places them. For those the face's own em box
// (its typographic ascender and descender) is the cell; other faces use
// their line metrics.
TextCell textCell(const QFont& font, const QPaintDevice* device);

}  // namespace kv::qtui
