// The layering of a hole: the text that gives the layer count and the depths
// of the layer bottoms ("JJ,H(1),...,H(JJ)"), its checks, and the layer means.
#pragma once

#include <string>
#include <string_view>

#include "cpt/split.h"
#include "cpt/state.h"

namespace kv::cpt {

// The fields of a layering text "JJ,H(1),...,H(JJ)" as the layering rules
// read them: cut at each comma (one at the very end adds no field), each
// field trimmed of its blanks and read as Val reads it (an empty field, or
// one that is no number, is 0). The depths are read one at a time, so a rule
// that stops early reads no further.
class LayeringFields {
 public:
  explicit LayeringFields(std::string_view text)
      : fields_(text), count_(Val(TrimView(fields_.next()))) {}
  // JJ: the first field (0 for an empty text).
  double count() const { return count_; }
  // True when no depth is left.
  bool empty() const { return fields_.empty(); }
  // The next depth, H(1) first.
  double nextDepth() { return Val(TrimView(fields_.next())); }

 private:
  FieldSplitter fields_;
  double count_;
};

// The outcome of one layering text: accepted, or the fault that refuses it
// with the title of its message. A wrong order in the one field after H(JJ)
// is told but refuses nothing.
struct LayeringCheck {
  bool accepted = false;
  bool extraOutOfOrder = false;
  std::string fault;
  std::string title = "分层深度输入错误";
};

// The fault of a depth above the one before it.
inline const char* const kLayerOrderFault = "H(K)<H(K-1),错误.....";
// What a refused layering typed in the box is told with, to be typed again.
inline const char* const kAskAgain = "\r\r重来......";

// Sets LayerCount and LayerDepth from a layering text and checks what it
// set. An empty text is one layer down to the hole depth.
LayeringCheck setLayering(CptState& s, std::string_view text);

// Leaves the hole without layers.
void clearLayering(CptState& s);

// LayerPs of every layer: the mean of its tenths of PsSeries, in 0.01 MPa.
void layerMeans(CptState& s);

}  // namespace kv::cpt
