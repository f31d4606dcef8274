// The holes of a site: the holes of one or more result files, in the order
// given, each with its layers as the sheet shows them and the site-layer code
// the engineer gave each layer.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "cpt/hole_file.h"
#include "textio/value.h"

namespace kv::site {

// Bad input that stops a read or a write, in the words the user reads (file,
// line and hole named).
class SiteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SiteLayer {
  int index = 0;  // 1-based, in the hole's layering
  double top = 0, bottom = 0;
  double ps = 0;           // the layer mean from the readings, MPa, before the chart's 6.0 cap
  Value bearing, modulus;  // the table entries the sheet shows (MPa); empty: no entry
  std::string code;        // site-layer code ("2-1"); empty: uncoded
  bool excluded = false;   // left out of the statistics
  bool interbed = false;   // the readings look interbedded
  bool typed = false;      // the code was set by the engineer (or read from the codes file)
};

struct SiteHole {
  std::string file;  // the result file
  int line = 0;      // the line of its header
  std::string number, location, elevation, date;
  double depth = 0;
  bool refused = false;  // its layering line was refused: no layers
  std::vector<SiteLayer> layers;
};

struct Site {
  std::string title;  // DataTitle of the first file
  std::string compiledBy, checkedBy;
  std::vector<std::string> files;
  std::vector<SiteHole> holes;
  std::vector<cpt::HoleMessage> messages;  // warnings and refused layerings, with file, line, hole
};

// Reads the holes of the result files through the CPT core's hole file, in
// file order; the bearing capacity and modulus come from the tables of
// basic.dat in programDir. Only the holes' layers are kept, never their
// readings. Throws SiteError for a file that is not a result file, cannot be
// read, holds no hole or ends in a read fault (file, line and hole named);
// nothing is kept.
Site readSite(const std::vector<std::string>& resultFiles, const std::string& programDir);

// The codes in use, in the order of their first appearance in the site.
std::vector<std::string> codesInUse(const Site& site);

}  // namespace kv::site
