// Typed control keys. A window declares its controls once, in a table of
// rows built from these keys, and its code and tests name a control only
// through the window's constants, so a misspelt or misplaced control does
// not compile:
//
//   inline constexpr Key<ControlKind::Button> cmdopenfile{"cmdopenfile"};
//   inline constexpr ArrayKey<ControlKind::TextBox> txtJCCJ{"txtJCCJ", 3};
//   form.click(cmdopenfile); form.setText(txtJCCJ[2], "0.000");
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv {

enum class ControlKind {
  Frame,     // group box with a caption (a click on its empty area is a click)
  Panel,     // three-dimensional panel showing its caption
  Line,      // thin rule
  Button,    // push button
  TextBox,   // single or multi-line text box
  Label,     // static text
  CheckBox,  // check box (caption beside the box)
  Menu,      // top-level menu; a Menu without items is itself clickable
  MenuItem,  // item of a Menu; caption "-" is a separator
  Picture,   // background picture: `text` holds the image file path
  Drawing,   // an area the window model draws on a Canvas in millimetres (onPaint)
};

// Builds the key text of a control: name, or name(index) for an element of
// a control array.
std::string controlKey(std::string_view name, int index = -1);

// One control of a window of some kind: a window's constant, an element of
// a control array or the control the view holds. What Form is addressed by.
class ControlId {
 public:
  ControlId() = default;  // no control: the window itself, or "none"

  // A key the model holds as text (a control's container or buddy, the
  // declaration order); never for a key written in code.
  static ControlId fromText(std::string key) {
    ControlId id;
    id.key_ = std::move(key);
    return id;
  }

  const std::string& str() const { return key_; }  // "txtbz(2)" or "cmdexit"
  bool empty() const { return key_.empty(); }
  bool operator==(const ControlId&) const = default;

 private:
  template <ControlKind>
  friend struct Key;
  ControlId(std::string_view name, int index) : key_(controlKey(name, index)) {}

  std::string key_;
};

// The key text, for messages and test output.
std::ostream& operator<<(std::ostream& out, const ControlId& key);

// A single control of kind K.
template <ControlKind K>
struct Key {
  static constexpr ControlKind kind = K;
  std::string_view name;
  int index = -1;

  constexpr explicit Key(std::string_view n, int i = -1) : name(n), index(i) {}
  operator ControlId() const { return ControlId(name, index); }
  std::string str() const { return controlKey(name, index); }
};

// A control array of `size` controls of kind K, indexed from 0.
template <ControlKind K>
struct ArrayKey {
  static constexpr ControlKind kind = K;
  std::string_view name;
  int size;

  constexpr ArrayKey(std::string_view n, int count) : name(n), size(count) {}
  constexpr Key<K> operator[](int i) const {
    if (i < 0 || i >= size) throw std::out_of_range("control array index out of range");
    return Key<K>(name, i);
  }
};

}  // namespace kv
