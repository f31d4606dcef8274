#include "cpt/state.h"

namespace kv::cpt {

const std::array<Value, 4>& CptState::columnHead(int n) const {
  switch (n) {
    case 1:
      return SheetColumnHead1;
    case 2:
      return SheetColumnHead2;
    case 3:
      return SheetColumnHead3;
    case 4:
      return SheetColumnHead4;
    case 5:
      return SheetColumnHead5;
    default:
      return SheetColumnHead6;
  }
}

}  // namespace kv::cpt
