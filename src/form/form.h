// The presentation model: a window as named controls and the system's events.
// Window models declare their controls once, in a table, and attach
// handlers; FormView renders any Form as widgets; code and tests name the
// controls through each window's typed keys.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "form/key.h"
#include "form/unit.h"

namespace kv {

class Canvas;

enum class Align { Left, Center, Right };

struct Font {
  std::string face;  // the face the system names ("宋体", "MS Sans Serif", ...)
  double size = 0;   // points; 0 means the window's font
  bool bold = false;
  bool operator==(const Font&) const = default;
};

struct Geometry {
  double left = 0, top = 0, width = 0, height = 0;  // in the window's unit
  bool operator==(const Geometry&) const = default;
};

using Rgb = std::uint32_t;  // 0xRRGGBB

struct Control {
  std::string name;
  int index = -1;  // control arrays: name + index
  ControlKind kind = ControlKind::Label;
  std::string parent;  // key of the containing frame or menu; "" = window
  std::string caption;
  std::string text;  // text box text
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  bool readOnly = false;
  bool multiLine = false;
  bool border = true;
  Align align = Align::Left;
  Font font;  // face empty: the window's font
  std::optional<Rgb> foreColor;
  std::optional<Rgb> backColor;
  Geometry geometry;
  std::string shortcut;  // menu items and buttons: "F1", "Ctrl+P"
  // Menus and menu items: the letter that opens or presses it from the
  // keyboard within its menu (Alt + letter on the menu bar); the view shows it
  // after the caption, which stays as the window declares it. 0 = none.
  char mnemonic = 0;
  std::string buddy;  // text boxes: key of the label that names it
  // Text boxes: the button that Return in the box presses; "" = none.
  std::string enterKey;
  // Panels shown over the window: Tab goes round the panel's own controls
  // while it is shown, not on to the controls it covers.
  bool keepsTab = false;
  // What assistive technology reads where the caption does not tell the
  // control apart (rows of like controls, empty labels); "" = the caption.
  std::string accessibleName;
  // What assistive technology reads beside the name: the results a drawing
  // shows only as pixels. "" = none.
  std::string description;
  std::string toolTip;  // shown when the pointer rests on the control

  std::string key() const;  // "txtbz(2)" or "cmdexit"
  ControlId id() const { return ControlId::fromText(key()); }
  bool is(const ControlId& k) const { return key() == k.str(); }
  // The same without building either key's text: observers ask it of every change.
  template <ControlKind K>
  bool is(const Key<K>& k) const {
    return index == k.index && name == k.name;
  }
};

// A control of a form found once, for code that sets the same controls again
// and again (for every hole of a file): no lookup by key on each call. Valid
// as long as its form.
class ControlRef {
 public:
  const Control& operator*() const { return *control_; }
  const Control* operator->() const { return control_; }

 private:
  friend class Form;
  ControlRef(Control& c, ControlId key) : control_(&c), key_(std::move(key)) {}
  Control* control_;
  ControlId key_;
};

// A row of a window's control table: the control's key (which gives its
// kind), container (none: the window), caption and place. Every other
// property starts at its default.
struct ControlRow {
  template <ControlKind K>
  ControlRow(Key<K> k, ControlId in, std::string cap, Geometry g = {})
      : name(k.name),
        index(k.index),
        kind(K),
        parent(std::move(in)),
        caption(std::move(cap)),
        geometry(g) {}
  std::string name;
  int index;
  ControlKind kind;
  ControlId parent;
  std::string caption;
  Geometry geometry;
};

// The control of a table row.
Control makeControl(const ControlRow& row);

enum class Event { Click, DblClick, Change, GotFocus, Resize };

// What the view learns from the model: which control changed.
using ControlObserver = std::function<void(const Control&)>;

class Form {
 public:
  Form(std::string name, Unit unit);

  // --- declaring ---
  Control& add(Control c);  // returns the stored control; throws on a duplicate key
  // Adds the rows of a control table in order (the order is the tab order).
  void declare(const std::vector<ControlRow>& table);
  // The stored control, to set what its table row leaves at the default.
  // Only while declaring: the view does not follow.
  Control& edit(const ControlId& key) { return ref(key); }
  const std::vector<std::string>& order() const { return order_; }  // keys in declaration order

  // Window properties.
  const std::string& name() const { return name_; }
  Unit unit() const { return unit_; }
  std::string caption;
  Font font;
  std::optional<Rgb> backColor;
  bool borderless = false;       // no border, no title bar (the launcher)
  bool fixedDialog = false;      // fixed dialog border (the about boxes)
  bool maximised = false;        // shown maximised
  bool centred = false;          // centred on the screen at start
  double width = 0, height = 0;  // client size in the window's unit
  ControlId escapeKey;           // the button that Escape presses
  ControlId defaultKey;          // the default button: focused at start, Enter presses it
  // What assistive technology reads for the window's own surface, where the
  // program draws (the CPT chart): its name, and a description of what is
  // drawn now. Empty name: the surface is no object of its own.
  std::string surfaceName;
  const std::string& surfaceDescription() const { return surfaceDescription_; }
  void setSurfaceDescription(const std::string& text);

  // --- reading ---
  bool has(const ControlId& key) const;
  const Control& at(const ControlId& key) const;  // throws std::out_of_range
  // The controls in a container (none: the window's own), in order.
  std::vector<const Control*> children(const ControlId& parent) const;
  // Enabled and visible, and so is every container up to the window.
  bool reachable(const ControlId& key) const;

  // The control, found once; throws std::out_of_range.
  ControlRef find(const ControlId& key);

  // --- the program changes controls (the view follows) ---
  // Sets a text box's text; runs its change handler when the text changed.
  void setText(const ControlId& key, const std::string& text);
  void setText(const ControlRef& c, const std::string& text);
  void setCaption(const ControlId& key, const std::string& caption);
  void setToolTip(const ControlId& key, const std::string& tip);
  // The key combination that presses a button or menu item; "" = none.
  void setShortcut(const ControlId& key, const std::string& shortcut);
  void setDescription(const ControlId& key, const std::string& text);
  void setEnabled(const ControlId& key, bool on);
  void setEnabled(const ControlRef& c, bool on);
  void setVisible(const ControlId& key, bool on);
  // Sets a check box; runs nothing.
  void setChecked(const ControlId& key, bool on);
  void move(const ControlId& key, double left, double top);
  void setGeometry(const ControlId& key, const Geometry& g);
  // Selects the whole text of a text box (the view follows).
  void selectAll(const ControlId& key);
  std::function<void(const ControlId& key)> selectAllRequested;  // set by the view
  // Moves the keyboard focus to a control, where the user's next step is
  // (the view follows); runs no handler.
  void requestFocus(const ControlId& key);
  std::function<void(const ControlId& key)> focusRequested;  // set by the view

  // --- handlers (window models) ---
  using Handler = std::function<void()>;
  void on(Event e, const ControlId& key, Handler h);
  void onResize(Handler h) { resizeHandler_ = std::move(h); }
  // Runs when the window is asked to close (by the user or by close()).
  void onClose(Handler h) { closeHandler_ = std::move(h); }

  // --- drawing areas ---
  // A Drawing control's painter: draws its picture on c, an area of
  // areaWidth x areaHeight millimetres from (0, 0). The view calls it
  // whenever it shows the control, at the size it shows it.
  using Painter = std::function<void(Canvas& c, double areaWidth, double areaHeight)>;
  void onPaint(const ControlId& key, Painter p);
  // Draws the control's picture on c; nothing without a painter.
  void paint(const ControlId& key, Canvas& c, double areaWidth, double areaHeight) const;
  // The picture changed: the view draws it again.
  void repaint(const ControlId& key);

  // --- the user acts (the view and the tests) ---
  // Each throws std::logic_error when the user could not do it (control
  // unreachable), so a test cannot press a disabled button.
  void click(const ControlId& key);  // check boxes flip first, then Click runs
  void dblClick(const ControlId& key);
  void type(const ControlId& key, const std::string& text);  // user edits a text box
  void focus(const ControlId& key);
  void pressEscape();  // presses escapeKey when it is reachable
  // Menu shortcut such as "F1": clicks the item that carries it, if reachable.
  bool shortcut(const std::string& keyName);
  void resize(double w, double h);  // the view reports the client size

  // --- window lifetime ---
  // Asks the view to close the window; runs the close handler once.
  void close();
  bool closed() const { return closed_; }
  // Asks the view to show the window (again) and bring it forward.
  void show();
  std::function<void()> showRequested;   // set by the view
  std::function<void()> closeRequested;  // set by the view

  // --- view sync ---
  // Called after any property of a control changed (also by the user).
  void observe(ControlObserver o) { observers_.push_back(std::move(o)); }
  // Window caption or size changed.
  std::function<void()> windowChanged;
  // The surface's description changed.
  std::function<void()> surfaceChanged;

 private:
  Control& ref(const ControlId& key);
  void setText(Control& c, const ControlId& key, const std::string& text);
  void setEnabled(Control& c, bool on);
  void notify(const Control& c);
  void run(Event e, const ControlId& key);

  std::string name_;
  Unit unit_;
  // Looked up for every control the program sets, so hashed; order_ keeps the
  // declaration order.
  std::unordered_map<std::string, Control> controls_;
  std::vector<std::string> order_;
  struct HandlerSlot {
    int event;
    std::string key;
    bool operator==(const HandlerSlot&) const = default;
  };
  struct HandlerSlotHash {
    std::size_t operator()(const HandlerSlot& s) const {
      return std::hash<std::string>()(s.key) * 31 + static_cast<std::size_t>(s.event);
    }
  };
  // Shared, so that running one costs no copy of it and it outlives its own replacement.
  std::unordered_map<HandlerSlot, std::shared_ptr<const Handler>, HandlerSlotHash> handlers_;
  std::map<std::string, Painter> painters_;
  Handler resizeHandler_;
  Handler closeHandler_;
  std::vector<ControlObserver> observers_;
  std::string surfaceDescription_;
  bool closed_ = false;
};

}  // namespace kv
