// The splitting rule of the hole lines and the layering text: cut at the
// first comma, the head is one field, the rest is split again. A comma at the
// very end adds no empty field; quotes mean nothing here.
#pragma once

#include <string>

namespace kv::cpt {

// Takes the next field off `rest` (everything when it holds no comma).
inline std::string takeField(std::string& rest) {
  const auto comma = rest.find(',');
  std::string head;
  if (comma == std::string::npos) {
    head.swap(rest);
  } else {
    head = rest.substr(0, comma);
    rest.erase(0, comma + 1);
  }
  return head;
}

}  // namespace kv::cpt
