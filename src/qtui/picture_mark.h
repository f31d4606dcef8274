// The text key under which the picture tool marks a picture and its copy at
// twice the size as one picture (a PNG text chunk, read from the file's
// header without decoding it).
#pragma once

namespace kv::qtui {

inline constexpr const char* kPictureMark = "Picture";

}  // namespace kv::qtui
