// The unit of a window's geometry and of a drawing surface.
#pragma once

namespace kv {

enum class Unit { Millimetres, Twips };

}  // namespace kv
