// The faces the windows and the sheet name, mapped to the faces installed here.
#pragma once

#include <QFont>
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

// The QFont for a control's font: an empty face or a zero size takes the
// window's; a font left wholly unset is the window's font.
QFont qtFont(const Font& f, const QFont& windowFont);

}  // namespace kv::qtui
