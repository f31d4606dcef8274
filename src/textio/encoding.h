// Telling a file an editor saved as UTF-8 from the GBK files the program
// reads, so that the user is warned before its Chinese shows garbled.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// True when the bytes are well-formed UTF-8 throughout and hold at least one
// character beyond ASCII (a byte order mark counts). Chinese in GBK nearly
// never passes: its lead bytes are seldom followed by the continuation bytes
// UTF-8 asks for.
bool looksLikeUtf8(std::string_view bytes);
// The same for a regular file, read once in chunks and stopped at the first
// byte that is not UTF-8; false for a file that cannot be read (its reader
// reports that).
bool fileLooksLikeUtf8(const std::string& path);
// The warning for a file that looks like UTF-8, naming it; nullopt for any
// other file.
std::optional<std::string> utf8Warning(const std::string& path);

}  // namespace kv
