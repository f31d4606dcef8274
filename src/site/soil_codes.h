// The soil window's summary file (S.CSV) read as samples with their numeric
// columns, a site-layer code per sample kept beside it (S.LYR: one
// write-style line per sample, "sample number","code",excluded), codes
// suggested from soil name and depth, and the statistics of every numeric
// column per code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "site/codes.h"
#include "site/holes.h"
#include "site/statistics.h"

namespace kv::site {

struct SoilSample {
  int line = 0;              // in the summary file
  std::vector<Value> cells;  // one per column, as read
  std::string code;
  bool excluded = false;
  bool typed = false;
  // The cell of a column as a number; nullopt for an empty or non-numeric cell.
  std::optional<double> number(std::size_t column) const;
};

struct SoilSummary {
  std::string file;
  std::string title;                 // HeadTitle of the heading rows
  std::vector<std::string> columns;  // the names of the column row
  std::vector<SoilSample> samples;
  std::vector<std::size_t> numericColumns;                     // the columns the statistics take
  std::size_t site = 0, number = 1, depth = 2, soilName = 18;  // columns by meaning
};

// Reads a summary file as the soil window writes it; throws SiteError for a
// file that cannot be read or lacks the expected heading rows and columns
// (file and line named).
SoilSummary readSoilSummary(const std::string& path);

// S.CSV -> S.LYR.
std::string soilCodesFileName(const std::string& summaryFile);

// Reads the codes of S.LYR into the samples (matched by sample number, in
// order); gives what does not match, sample by sample. A missing file gives
// nothing and codes nothing.
std::vector<CodeMismatch> readSoilCodes(const std::string& path, SoilSummary& soil);
// Writes S.LYR whole through replaceFile. Throws SiteError for a code
// codeFault refuses, WriteError when the file cannot be replaced.
void writeSoilCodes(const std::string& path, const SoilSummary& soil);

// Codes the samples from soil name and depth: samples of the same soil name
// at overlapping depths take the same code, in the order of first depth.
// With keepTyped, typed codes stay.
void suggestSoilCodes(SoilSummary& soil, bool keepTyped);

struct SoilStatistics {
  std::string code;
  std::vector<Statistic> of;                      // per numeric column, as numericColumns
  std::vector<std::vector<std::size_t>> samples;  // the samples each statistic took
};

// The side a column's value is unfavourable on (GB 50021's sign rule): high
// for the water contents, porosity, void ratio, liquidity index and
// saturation, low for the rest.
Side soilSide(std::size_t column);

// Per code in use, every numeric column; excluded samples left out.
std::vector<SoilStatistics> soilStatistics(const SoilSummary& soil);

}  // namespace kv::site
