// The site's tables as an Excel workbook (.xlsx), one sheet per table:
// numbers as numbers with the decimals the table shows as their cell
// format, texts as texts, the header rows frozen. No Qt.
#pragma once

#include <string>
#include <vector>

#include "site/tables.h"

namespace kv::site {

// The bytes of the .xlsx file holding `tables`, one sheet each, named by the
// table. The library writes only to a named file: it assembles the workbook
// under a temporary name beside `path`, taken away again before this
// returns. Throws WriteError naming `path` when the workbook cannot be made.
std::string workbookBytes(const std::vector<Table>& tables, const std::string& path);

// Writes the workbook of `tables` to `path` whole, through the text layer's
// replaceFile: a failure leaves no file (and an old one as it was). Throws
// WriteError.
void writeWorkbook(const std::string& path, const std::vector<Table>& tables);

}  // namespace kv::site
