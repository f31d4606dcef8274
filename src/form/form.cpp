#include "form/form.h"

#include <ostream>
#include <stdexcept>

namespace kv {

std::string controlKey(std::string_view name, int index) {
  std::string key(name);
  if (index >= 0) key += "(" + std::to_string(index) + ")";
  return key;
}

std::ostream& operator<<(std::ostream& out, const ControlId& key) {
  return out << key.str();
}

Control makeControl(const ControlRow& row) {
  Control c;
  c.kind = row.kind;
  c.name = row.name;
  c.index = row.index;
  c.parent = row.parent.str();
  c.caption = row.caption;
  c.geometry = row.geometry;
  return c;
}

std::string Control::key() const {
  return controlKey(name, index);
}

Form::Form(std::string name, Unit unit) : name_(std::move(name)), unit_(unit) {}

Control& Form::add(Control c) {
  const std::string k = c.key();
  if (controls_.count(k)) throw std::logic_error(name_ + ": duplicate control " + k);
  if (!c.parent.empty() && !controls_.count(c.parent))
    throw std::logic_error(name_ + ": " + k + " names an unknown container " + c.parent);
  order_.push_back(k);
  return controls_.emplace(k, std::move(c)).first->second;
}

void Form::declare(const std::vector<ControlRow>& table) {
  for (const ControlRow& row : table) add(makeControl(row));
}

bool Form::has(const ControlId& key) const {
  return controls_.count(key.str()) != 0;
}

const Control& Form::at(const ControlId& key) const {
  auto it = controls_.find(key.str());
  if (it == controls_.end()) throw std::out_of_range(name_ + ": no control " + key.str());
  return it->second;
}

Control& Form::ref(const ControlId& key) {
  return const_cast<Control&>(at(key));
}

std::vector<const Control*> Form::children(const ControlId& parent) const {
  std::vector<const Control*> out;
  for (const auto& k : order_) {
    const Control& c = controls_.at(k);
    if (c.parent == parent.str()) out.push_back(&c);
  }
  return out;
}

bool Form::reachable(const ControlId& key) const {
  if (closed_) return false;
  for (const Control* c = &at(key);;) {
    if (!c->enabled || !c->visible) return false;
    if (c->parent.empty()) return true;
    c = &at(ControlId::fromText(c->parent));
  }
}

void Form::onPaint(const ControlId& key, Painter p) {
  ref(key);  // a key of no control fails here, not at the first paint
  painters_[key.str()] = std::move(p);
}

void Form::paint(const ControlId& key, Canvas& c, double areaWidth, double areaHeight) const {
  auto it = painters_.find(key.str());
  if (it != painters_.end() && it->second) it->second(c, areaWidth, areaHeight);
}

void Form::repaint(const ControlId& key) {
  notify(ref(key));
}

void Form::notify(const Control& c) {
  for (auto& o : observers_) o(c);
}

void Form::run(Event e, const ControlId& key) {
  auto it = handlers_.find({static_cast<int>(e), key.str()});
  if (it != handlers_.end() && *it->second) {
    const auto h = it->second;  // a handler may replace itself
    (*h)();
  }
}

ControlRef Form::find(const ControlId& key) {
  return ControlRef(ref(key), key);
}

void Form::setText(const ControlId& key, const std::string& text) {
  setText(ref(key), key, text);
}

void Form::setText(const ControlRef& c, const std::string& text) {
  setText(*c.control_, c.key_, text);
}

void Form::setText(Control& c, const ControlId& key, const std::string& text) {
  if (c.text == text) return;
  c.text = text;
  notify(c);
  run(Event::Change, key);
}

void Form::setCaption(const ControlId& key, const std::string& text) {
  Control& c = ref(key);
  if (c.caption == text) return;
  c.caption = text;
  notify(c);
}

void Form::setToolTip(const ControlId& key, const std::string& tip) {
  Control& c = ref(key);
  if (c.toolTip == tip) return;
  c.toolTip = tip;
  notify(c);
}

void Form::setShortcut(const ControlId& key, const std::string& shortcut) {
  Control& c = ref(key);
  if (c.shortcut == shortcut) return;
  c.shortcut = shortcut;
  notify(c);
}

void Form::setDescription(const ControlId& key, const std::string& text) {
  Control& c = ref(key);
  if (c.description == text) return;
  c.description = text;
  notify(c);
}

void Form::setSurfaceDescription(const std::string& text) {
  if (surfaceDescription_ == text) return;
  surfaceDescription_ = text;
  if (surfaceChanged) surfaceChanged();
}

void Form::setEnabled(const ControlId& key, bool on) {
  setEnabled(ref(key), on);
}

void Form::setEnabled(const ControlRef& c, bool on) {
  setEnabled(*c.control_, on);
}

void Form::setEnabled(Control& c, bool on) {
  if (c.enabled == on) return;
  c.enabled = on;
  notify(c);
}

void Form::setVisible(const ControlId& key, bool on) {
  Control& c = ref(key);
  if (c.visible == on) return;
  c.visible = on;
  notify(c);
}

void Form::setChecked(const ControlId& key, bool on) {
  Control& c = ref(key);
  if (c.checked == on) return;
  c.checked = on;
  notify(c);
}

void Form::move(const ControlId& key, double left, double top) {
  Control& c = ref(key);
  if (c.geometry.left == left && c.geometry.top == top) return;
  c.geometry.left = left;
  c.geometry.top = top;
  notify(c);
}

void Form::setGeometry(const ControlId& key, const Geometry& g) {
  Control& c = ref(key);
  if (c.geometry == g) return;
  c.geometry = g;
  notify(c);
}

void Form::selectAll(const ControlId& key) {
  if (at(key).kind != ControlKind::TextBox)
    throw std::logic_error(name_ + ": " + key.str() + " holds no text");
  if (selectAllRequested) selectAllRequested(key);
}

void Form::requestFocus(const ControlId& key) {
  at(key);  // the control must exist
  if (focusRequested) focusRequested(key);
}

void Form::on(Event e, const ControlId& key, Handler h) {
  at(key);  // the control must exist
  handlers_[{static_cast<int>(e), key.str()}] = std::make_shared<const Handler>(std::move(h));
}

namespace {
[[noreturn]] void refuse(const std::string& form, const ControlId& key, const char* what) {
  throw std::logic_error(form + ": the user cannot " + what + " " + key.str() +
                         " (disabled, hidden or window closed)");
}
}  // namespace

void Form::click(const ControlId& key) {
  if (!reachable(key)) refuse(name_, key, "click");
  Control& c = ref(key);
  if (c.kind == ControlKind::CheckBox) {
    c.checked = !c.checked;
    notify(c);
  }
  run(Event::Click, key);
}

void Form::dblClick(const ControlId& key) {
  if (!reachable(key)) refuse(name_, key, "double-click");
  run(Event::DblClick, key);
}

void Form::type(const ControlId& key, const std::string& text) {
  if (!reachable(key)) refuse(name_, key, "type into");
  const Control& c = at(key);
  if (c.kind != ControlKind::TextBox || c.readOnly) refuse(name_, key, "type into");
  setText(key, text);
}

void Form::focus(const ControlId& key) {
  if (!reachable(key)) refuse(name_, key, "focus");
  run(Event::GotFocus, key);
}

void Form::pressEscape() {
  if (!escapeKey.empty() && reachable(escapeKey)) click(escapeKey);
}

bool Form::shortcut(const std::string& keyName) {
  for (const auto& k : order_) {
    const Control& c = controls_.at(k);
    if (c.shortcut == keyName && reachable(ControlId::fromText(k))) {
      click(ControlId::fromText(k));
      return true;
    }
  }
  return false;
}

void Form::resize(double w, double h) {
  width = w;
  height = h;
  if (resizeHandler_) resizeHandler_();
}

void Form::close() {
  if (closed_) return;
  closed_ = true;
  if (closeHandler_) closeHandler_();
  if (closeRequested) closeRequested();
}

void Form::show() {
  closed_ = false;
  if (showRequested) showRequested();
}

}  // namespace kv
