// Where the holes of a route stand: the chainage read from a hole's location
// (or its elevation text, where offices keep the chainage in the field the
// printed sheet labels 里程桩号), its offset from the centre line, its collar
// elevation, and the order along the route the profile draws them in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::site {

struct Chainage {
  double metres = 0;   // K12+350.5 -> 12350.5
  std::string offset;  // the text after it ("左20m", "中线"), trimmed
};

// The first K<km>+<m> in a text (K or k, also full-width Ｋ ｋ ＋), or nothing.
std::optional<Chainage> parseChainage(std::string_view utf8);

// A text that is a plain number (an elevation such as "125.36"), or nothing.
std::optional<double> plainNumber(std::string_view utf8);

// "K12+350.5" from 12350.5 metres: the route's own way of writing it.
std::string chainageText(double metres);

// What placement reads of a hole.
struct HoleMark {
  std::string number, location, elevation;
};

struct Station {
  std::size_t hole = 0;  // index into the holes given
  double chainage = 0;   // metres along the route
  std::string offset;
  bool noChainage = false;  // placed after the last at the mean spacing
  double collar = 0;        // collar elevation, metres
  bool collarKnown = true;  // false: the elevation is no number, drawn at 0
};

struct Placement {
  std::vector<Station> stations;   // in chainage order (file order at equal chainage)
  std::vector<std::string> notes;  // what the drawing notes about the placing
  double spacing = 0;              // mean spacing of the holes with a chainage
};

// Places the holes along the route: by chainage, a hole without one after the
// last at the mean spacing, in file order.
Placement placeHoles(const std::vector<HoleMark>& holes);

}  // namespace kv::site
