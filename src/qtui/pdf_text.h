// The text layer of the PDF files Qt writes, made to read as printed.
//
// Qt's font subsets map each glyph back to the lowest code point the face
// gives it. The CJK faces here draw a Kangxi radical (U+2F00..U+2FD5) or a
// CJK radical supplement (U+2E80..U+2EFF) and its unified ideograph with one
// glyph, so 力 口 工 日 米 高 ... would be searched and copied as radicals; the
// space shares its glyph with the tab. The fix rewrites the ToUnicode maps
// of the fonts: each radical to its unified ideograph, the tab to a space,
// and writes the file again with a correct cross-reference table. Nothing
// else changes, so the pages look the same to the byte.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace kv::qtui {

// The unified ideograph a radical stands for (its compatibility
// decomposition, or the ideograph the sheet's face draws with the same
// glyph); a tab becomes a space; any other code point stays as it is.
char32_t printedCodePoint(char32_t c);

// A whole PDF file with its text maps corrected.
QByteArray searchableText(const QByteArray& pdf);

// Copies the PDF `from` (a file Qt wrote) to `to` with its text maps
// corrected. Only the end of the file, where Qt writes its fonts, is held in
// memory (the whole file when its maps are compressed). False when reading
// or writing fails.
bool copySearchable(QIODevice& from, QIODevice& to);

}  // namespace kv::qtui
