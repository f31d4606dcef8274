// A workbook read back by a real reader: openpyxl under the system's Python
// (python3-openpyxl), each sheet dumped as lines the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/tool_run.h"

namespace kv::site::testing {

// One line per sheet ("sheet NAME frozen A2") and per non-empty cell
// ("B3 n 1.25 0.00", with " struck" and " tip: TEXT" where they apply); a
// column narrower than its longest entry adds "narrow B". An unreadable file
// gives the reader's error.
inline const char* const kDumpWorkbook = R"(
import sys, openpyxl
from openpyxl.utils import get_column_letter
book = openpyxl.load_workbook(sys.argv[1])
def width(text):
    return sum(2 if ord(ch) >= 0x2460 else 1 for ch in text)
for sheet in book.worksheets:
    print("sheet", sheet.title, "frozen", sheet.freeze_panes)
    longest = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            line = "%s %s %s %s" % (cell.coordinate, cell.data_type, cell.value, cell.number_format)
            if cell.font.strike:
                line += " struck"
            if cell.comment:
                line += " tip: " + cell.comment.text
            print(line)
            shown = cell.value if cell.data_type == "s" else "%.*f" % (
                len(cell.number_format.partition(".")[2]), cell.value)
            longest[cell.column] = max(longest.get(cell.column, 0), width(shown))
    for column, need in sorted(longest.items()):
        letter = get_column_letter(column)
        if sheet.column_dimensions[letter].width < min(need, 46):
            print("narrow", letter)
)";

// True when the reader is missing and the test is to be skipped; on CI,
// where the set-up installs it, that is a failure.
inline bool readerMissing() {
  if (kv::test::runTool({{"/usr/bin/python3", "-c", "import openpyxl"}}).code == 0) return false;
  const char* ci = std::getenv("CI");
  if (ci && std::string(ci) == "true") ADD_FAILURE() << "python3-openpyxl is missing";
  return true;
}

// The dump of the workbook at `path`.
inline std::string dumpWorkbook(const std::string& path) {
  const kv::test::ToolRun r = kv::test::runTool({{"/usr/bin/python3", "-c", kDumpWorkbook, path}});
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

}  // namespace kv::site::testing
