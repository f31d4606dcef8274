// The splitting rule of the hole lines and the layering text: cut at the
// first comma, the head is one field, the rest is split again. A comma at the
// very end adds no empty field; quotes mean nothing here.
#pragma once

#include <algorithm>
#include <string_view>

#include "textio/value.h"

namespace kv::cpt {

// Walks one line field by field, in time linear in the line's length. The
// line must outlive the splitter.
class FieldSplitter {
 public:
  explicit FieldSplitter(std::string_view line) : line_(line) {}

  // True when no field is left.
  bool empty() const { return pos_ >= line_.size(); }
  // Takes the next field (everything left when it holds no comma).
  std::string_view next() {
    const std::string_view rest = this->rest();
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos) {
      pos_ = line_.size();
      return rest;
    }
    pos_ += comma + 1;
    return rest.substr(0, comma);
  }
  // Takes the next field and reads it as Val does; a plain number is read in
  // the same scan that finds its end.
  double nextNumber() {
    const std::string_view rest = this->rest();
    const char* const end = rest.data() + rest.size();
    double d = 0;
    bool blanksAfter = false;
    const char* const stop = detail::quickNumber(rest.data(), end, &d, &blanksAfter);
    if (stop == end) {
      pos_ = line_.size();
      return d;
    }
    if (stop && *stop == ',') {
      pos_ += static_cast<std::size_t>(stop - rest.data()) + 1;
      return d;
    }
    return Val(next());
  }
  // What is left of the line, as LineBuffer holds it.
  std::string_view rest() const { return line_.substr(std::min(pos_, line_.size())); }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

}  // namespace kv::cpt
