// The site's tables as data: the window, the CSV, the workbook and the
// printed table are all made from these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "site/holes.h"
#include "site/soil_codes.h"
#include "site/statistics.h"

namespace kv::site {

struct Cell {
  std::string text;              // as shown
  std::optional<double> number;  // the value of a number cell
  int decimals = 0;              // the decimals shown of a number
  bool struck = false;           // an excluded value, shown struck through
  std::string tip;               // a tooltip (why no standard value, an outlier)
};

struct Table {
  std::string name;  // the sheet's name
  std::vector<std::string> header;
  std::vector<std::vector<Cell>> rows;
  int headerRows = 1;
};

// "钻孔分层": one row per hole, a column group per layer (bottom depth, Ps,
// bearing capacity, modulus, code).
Table holesTable(const Site& site);
// "分层统计": per code and quantity, n, min, max, mean, sd, cv, γs, standard.
Table statisticsTable(const Site& site);
Table statisticsTable(const std::vector<LayerStatistics>& stats, const Site& site);
// The holes table, the statistics and their table as the site window shows
// them, made at the same time (the site is only read meanwhile).
struct SiteTables {
  Table holes;
  std::vector<LayerStatistics> statistics;
  Table statisticsTable;
};
SiteTables siteTables(const Site& site);
// "试样": the samples with their codes.
Table soilSamplesTable(const SoilSummary& soil);
// "试样统计": per code and numeric column.
Table soilStatisticsTable(const SoilSummary& soil);

// The table as CSV: GBK bytes, CR LF, texts quoted, numbers in the office's
// forms (general form of the value rounded to its decimals).
std::string csvText(const Table& table);

}  // namespace kv::site
