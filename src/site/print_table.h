// A site table printed on A4 landscape: the title, the files it was made
// from and the date above, the table in ruled cells below, its header
// repeated on every page and the page number at the foot. Drawn on any
// Canvas in millimetres; every text stays inside the printable area and
// inside its own cell (the font shrinks until the widest row fits).
#pragma once

#include <string>
#include <vector>

#include "form/canvas.h"
#include "site/tables.h"

namespace kv::site {

struct PrintHeading {
  std::string title;               // above the table, centred
  std::vector<std::string> files;  // the files the table was made from
  std::string date;                // the day it is printed
};

// The printable area of the page, in millimetres from its top-left corner.
struct PrintArea {
  double left = 15, top = 12, right = 297 - 15, bottom = 210 - 12;
};

// Draws the table's pages, each ended with endPage(); gives their number.
// Sending them (commit) or previewing them is the caller's.
int printTable(Canvas& c, const Table& table, const PrintHeading& heading,
               const PrintArea& area = {});

}  // namespace kv::site
