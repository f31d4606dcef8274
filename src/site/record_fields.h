// One write-style record read through the text layer's reader, field by
// field: the codes files and the soil summary check that each line holds
// the fields it should.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "site/holes.h"
#include "textio/reader.h"

namespace kv::site {

// Reads the fields of the next line: exactly `fields` of them, or SiteError
// naming file and line ("<what>应有N项"). fields 0: as many as the line holds.
std::vector<Value> readRecord(TextReader& in, std::size_t fields, const std::string& what);
// The same into `fields` kept from line to line (no allocation per line of
// a long file).
void readRecord(TextReader& in, std::size_t count, const std::string& what,
                std::vector<Value>& fields);

// A field as text without its spaces; a text field without a copy of it
// first.
std::string trimmedText(const Value& v);

// "FILE，第N行"
std::string lineText(const std::string& file, int line);

// A codes file (holes' or samples') that does not read is not replaced: the
// lines it keeps for what is not saved now would be lost. The refusal.
SiteError unreadableCodesFile(const std::string& path, const SiteError& why);

// The codes file at path replaced whole by bytes; SiteError when it cannot
// be, the old file left as it was.
void replaceCodesFile(const std::string& path, const std::string& bytes);

}  // namespace kv::site
