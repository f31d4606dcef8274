// The codes file: the site-layer code of every hole layer, kept beside the
// result file (NAME.RLT -> NAME.LYR), GBK, CR LF. One write-style line per
// hole layer: "hole number",layer index,bottom depth,"code",excluded (0 or 1),
// as the result file's records are written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "site/holes.h"

namespace kv::site {

// NAME.RLT -> NAME.LYR (the extension's case followed: name.rlt -> name.lyr).
std::string codesFileName(const std::string& resultFile);

struct CodeLine {
  int line = 0;  // in the codes file
  std::string hole;
  int layer = 0;
  double bottom = 0;
  std::string code;
  bool excluded = false;
};

// The fill a site-layer code is drawn with on the profile, kept in the same
// file as a line of its own: " 填充",place,hatch,"code",0. Its first field
// starts with a space, which no hole number can (numbers are read trimmed),
// and its five fields read as a hole layer's: an earlier reader takes the
// lines for a hole the site lacks, tells so and keeps them on a save.
struct CodeFill {
  int line = 0;  // in the codes file
  std::string code;
  int hatch = 0;  // the profile's hatch number; 0: none
};

struct CodesFile {
  std::string path;
  std::vector<CodeLine> lines;
  std::vector<CodeFill> fills;
};

// Reads a codes file; a missing file gives no lines. Throws SiteError for a
// line that cannot be read (file and line named).
CodesFile readCodes(const std::string& path);

// What does not match between the codes file and the site, hole by hole.
struct CodeMismatch {
  std::string file;  // the result file of the hole, or the codes file for a hole the site lacks
  int line = 0;      // the line there
  std::string hole;
  std::string text;  // the message, in Chinese, naming file, line and hole
};

// Gives the site's layers the codes and excluded flags of the file. A hole
// of the site the file lacks, or whose layers differ (count, a bottom depth),
// stays uncoded; a hole of the file the site lacks is reported too (its
// lines are kept by writeCodes). A codes file that matches no hole of the
// site is reported once, as the codes of another result file; an empty or
// missing codes file leaves the site uncoded and tells nothing.
std::vector<CodeMismatch> applyCodes(Site& site, const CodesFile& codes);

// Writes the site's codes whole through the text layer's replaceFile: one
// line per hole layer, in site order (a hole without layers, its layering
// refused, keeps its lines of the file already at path in its place), then
// that file's lines of holes the site does not hold (the codes of holes not
// opened this time are not lost), then the file's fills. Throws SiteError,
// nothing written, for a code codeFault refuses, for a file at path that
// does not read (its lines would be lost) and when the file cannot be
// replaced.
void writeCodes(const std::string& path, const Site& site);

// Replaces the fills of the codes file at path (created when missing),
// keeping its hole layers' lines as they are; a fill with hatch 0 is not
// written. Throws SiteError for a file that does not read (nothing written)
// or cannot be replaced, or for a code codeFault refuses.
void writeFills(const std::string& path, const std::vector<CodeFill>& fills);

// Why a code cannot be kept in a file: not GBK-encodable, a comma, a double
// quote, a line break. nullopt for a code the file can hold.
std::optional<std::string> codeFault(const std::string& code);

// The code as the tables show it: "2-1" -> "②-1", "3" -> "③"; a code that
// does not start with a whole number 1..10 unchanged (GBK holds ① to ⑩ only).
std::string circledCode(const std::string& code);

}  // namespace kv::site
