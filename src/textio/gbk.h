// The code page of the files the program reads and writes: GBK (936).
#pragma once

#include <string>
#include <string_view>

namespace kv {

// GBK (code page 936) bytes <-> UTF-8 text. A byte that is not part of a valid
// GBK character is kept as U+F780 + (byte - 0x80) (a private-use code point
// that the code page does not use) so that it is written back unchanged.
std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

}  // namespace kv
