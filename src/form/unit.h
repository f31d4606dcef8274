// The unit of a window's geometry and of a drawing surface.
#pragma once

namespace kv {

enum class Unit { Millimetres, Twips };

// TEMPORARY, to be removed once no code uses the old name.
using CanvasUnit = Unit;

}  // namespace kv
