// The text layer of the PDF files Qt writes, made to read as printed.
//
// Qt's font subsets map each glyph back to the lowest code point the face
// gives it. The CJK faces here draw a Kangxi radical (U+2F00..U+2FD5) or a
// CJK radical supplement (U+2E80..U+2EFF) and its unified ideograph with one
// glyph, so 力 口 工 日 米 高 ... would be searched and copied as radicals; the
// space shares its glyph with the tab. The fix rewrites the ToUnicode maps
// of the fonts (in the file's object model, whatever its layout): each
// radical to its unified ideograph, the tab to a space. Nothing else
// changes, so the pages look the same to the pixel.
#pragma once

#include <QByteArray>
#include <QString>

class QPDF;

namespace kv::qtui {

// The unified ideograph a radical stands for (its compatibility
// decomposition, or the ideograph the sheet's face draws with the same
// glyph); a tab becomes a space; any other code point stays as it is.
char32_t printedCodePoint(char32_t c);

// Corrects the ToUnicode map of every font in `pdf`; false when none
// needed it (nothing changed).
bool correctTextMaps(QPDF& pdf);

// A whole PDF file with its text maps corrected; the bytes as they are when
// nothing needs it or the file cannot be read as it is.
QByteArray searchableText(const QByteArray& pdf);

}  // namespace kv::qtui
