// Sites with known strata for the tests and the benchmark of the suggested
// codes: holes along a route, each layer knowing the stratum it belongs to,
// written as a result file the save command would write. Not part of the
// program.
#pragma once

#include <string>
#include <vector>

namespace kv::site::synthetic {

struct Layer {
  double bottom = 0;  // m, on whole tenths
  double ps = 0;      // MPa, every reading of the layer
  int stratum = 0;    // the true stratum, 1-based from the top of the column
};

struct Hole {
  std::string number;
  double depth = 0;  // the last layer's bottom
  std::vector<Layer> layers;
};

// What departs from a plain layer-cake along the route.
struct Features {
  bool pinchOut = false;    // stratum 3 thins out and is absent in the middle third
  bool split = false;       // stratum 2 layered as two layers in every fourth hole
  bool missingTop = false;  // stratum 1 absent in every fifth hole
};

// `holes` holes of five strata whose thickness and Ps drift along the route
// (a seeded generator, the same site for the same seed).
std::vector<Hole> site(int holes, unsigned seed, Features features);

// The holes as the bytes of a result file (GBK, CR LF): heading, and per
// hole its header, corrections, readings and layering line.
std::string resultFileBytes(const std::vector<Hole>& holes, const std::string& title = "合成场地");

}  // namespace kv::site::synthetic
