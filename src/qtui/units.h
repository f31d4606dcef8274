// Window and printer units to device pixels. A twip is 1/1440 inch.
#pragma once

#include "form/canvas.h"
#include "form/form.h"

namespace kv::qtui {

inline double unitsPerInch(Unit u) {
  return u == Unit::Twips ? 1440.0 : 25.4;
}

// Device pixels for a length in a unit of `perInch` units per inch.
inline double toPixels(double v, double perInch, double dpi) {
  return v * dpi / perInch;
}
inline double fromPixels(double px, double perInch, double dpi) {
  return px * perInch / dpi;
}

}  // namespace kv::qtui
