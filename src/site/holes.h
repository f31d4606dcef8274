// The holes of a site: the holes of one or more result files, in the order
// given, each with its layers as the sheet shows them and the site-layer code
// the engineer gave each layer.
#pragma once

#include <cstddef>
#include <functional>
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

// A table entry of basic.dat for a layer: a number (a single, as the state
// holds the modulus, or a double) or none; a Value's text is never needed.
class TableEntry {
 public:
  TableEntry() = default;
  TableEntry(const Value& v)  // implicit: the entries come as the state holds them
      : num_(v.isNumber() ? v.num() : 0), kind_(v.isNumber() ? v.kind() : Value::Kind::Empty) {}
  Value value() const {
    if (kind_ == Value::Kind::Single) return Value::single(static_cast<float>(num_));
    return kind_ == Value::Kind::Double ? Value(num_) : Value();
  }
  bool isEmpty() const { return kind_ == Value::Kind::Empty; }

 private:
  double num_ = 0;  // a single widened, exactly
  Value::Kind kind_ = Value::Kind::Empty;
};

struct SiteLayer {
  int index = 0;  // 1-based, in the hole's layering
  double top = 0, bottom = 0;
  double ps = 0;                // the layer mean from the readings, MPa, before the chart's 6.0 cap
  TableEntry bearing, modulus;  // the table entries the sheet shows (MPa); empty: no entry
  std::string code;             // site-layer code ("2-1"); empty: uncoded
  bool excluded = false;        // left out of the statistics
  bool interbed = false;        // the readings look interbedded
  bool typed = false;           // the code was set by the engineer (or read from the codes file)
};

struct SiteHole {
  std::string file;              // the result file
  int line = 0;                  // the line of its header
  std::string number, location;  // as the holes table shows them
  std::string elevation;         // the profile's collar, or its chainage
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
// readings: a reader that needs them takes them in eachHole, which sees the
// state of every hole as it is read, in site order. Throws SiteError for a file that is not a
// result file, cannot be read, holds no hole or ends in a read fault (file, line and hole named);
// nothing is kept.
using HoleRead = std::function<void(const cpt::CptState&)>;
Site readSite(const std::vector<std::string>& resultFiles, const std::string& programDir,
              const HoleRead& eachHole = {});

// A result file named twice (again, or under another name of it: a link)
// would give a second, uncoded copy of its holes, counted again in every
// statistic. Takes each repeat out of `files`, keeping the first naming;
// one message per repeat ("成果文件给了两次：B 与 A 是同一个文件").
std::vector<std::string> dropRepeatedFiles(std::vector<std::string>& files);

// The codes in use, in the order of their first appearance in the site.
std::vector<std::string> codesInUse(const Site& site);

}  // namespace kv::site
