#include "qtui/form_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextOption>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <future>
#include <memory>

#include "qtui/fonts.h"
#include "qtui/picture_mark.h"
#include "qtui/qt_text.h"
#include "qtui/screen_canvas.h"
#include "qtui/units.h"
#include "qtui/window_hints.h"

namespace kv::qtui {

namespace {

// A picture label whose picture may still be decoding on a worker thread:
// the decode runs while the window is built, shown and mapped, and the first
// paint waits for it, so the window never shows without its picture.
class PictureLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void setPicture(QPixmap pixmap) {
    pending_ = {};
    setPixmap(pixmap);
  }
  void setPictureLater(std::future<QImage> image, qreal dpr) {
    pending_ = std::move(image);
    pendingDpr_ = dpr;
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (pending_.valid()) {
      QPixmap pixmap = QPixmap::fromImage(pending_.get());
      pixmap.setDevicePixelRatio(pendingDpr_);
      setPixmap(pixmap);
    }
    QLabel::paintEvent(e);
  }

 private:
  std::future<QImage> pending_;
  qreal pendingDpr_ = 1;
};

// A frame whose empty area is clickable: presses on its controls do not
// reach it (they stop at the control).
class FrameBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  std::function<void()> onEmptyClick;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton)
      e->accept();
    else
      QGroupBox::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
      e->accept();
      if (onEmptyClick) onEmptyClick();
      return;
    }
    QGroupBox::mouseReleaseEvent(e);
  }
  // The caption sits on the frame's top line, as the frames are designed,
  // not above it: the etched line runs through the middle of the caption.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int line = title().isEmpty() ? 0 : fm.height() / 2;
    const QRect r = rect().adjusted(0, line, -2, -2);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(r.translated(1, 1));
    if (title().isEmpty()) return;
    const QRect text(fm.averageCharWidth(), 0, fm.horizontalAdvance(title()) + 4, fm.height());
    p.fillRect(text, palette().brush(QPalette::Window));
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, Qt::AlignCenter, title());
  }
};

// A rule only separates groups of controls: assistive technology meets it
// as a separator without a name, not as a frame named after its container.
class RuleAccessible : public QAccessibleWidget {
 public:
  explicit RuleAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Separator) {}
  QString text(QAccessible::Text) const override { return {}; }
};

// A label reads what it shows; an empty one shows nothing and says nothing,
// where a nameless widget would read its frame's caption, and it is no
// object on the screen for assistive technology.
class LabelAccessible : public QAccessibleWidget {
 public:
  explicit LabelAccessible(QLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (empty()) return {};
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return label()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (empty()) s.invisible = true;
    return s;
  }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto out = QAccessibleWidget::relations(match);
    if ((match & QAccessible::Labelled) && label()->buddy())
      if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
        out.append({buddy, QAccessible::Labelled});
    return out;
  }

 private:
  QLabel* label() const { return static_cast<QLabel*>(widget()); }
  bool empty() const { return label()->text().isEmpty(); }
};

// The surface a window draws its chart on is that chart: its description is
// what is drawn (nothing while nothing is), its tooltip a help text.
class SurfaceAccessible : public QAccessibleWidget {
 public:
  explicit SurfaceAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Chart) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return widget()->accessibleDescription();
    if (t == QAccessible::Help) return widget()->toolTip();
    return QAccessibleWidget::text(t);
  }
};

const char* const kRuleProperty = "kvRule";
const char* const kLabelProperty = "kvLabel";
const char* const kSurfaceProperty = "kvSurface";

QAccessibleInterface* controlFactory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (className == QLatin1String("QFrame") && object->property(kRuleProperty).toBool())
    return new RuleAccessible(w);
  if (className == QLatin1String("QLabel") && object->property(kLabelProperty).toBool())
    return new LabelAccessible(static_cast<QLabel*>(w));
  if (object->property(kSurfaceProperty).toBool()) return new SurfaceAccessible(w);
  return nullptr;
}

QColor colour(Rgb rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

Qt::Alignment horizontal(Align a) {
  switch (a) {
    case Align::Center:
      return Qt::AlignHCenter;
    case Align::Right:
      return Qt::AlignRight;
    case Align::Left:
      break;
  }
  return Qt::AlignLeft;
}

// Multi-line text boxes hold CR LF line breaks, the widget holds LF.
QString toWidgetText(const std::string& text) {
  QString s = qs(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

std::string fromWidgetText(QString s) {
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ss(s);
}

bool hasChildren(const Form& f, const ControlId& key) {
  return !f.children(key).empty();
}

}  // namespace

QString withMenuKey(const Control& c) {
  const QString caption = qs(c.caption);
  // A caption that names its own key keeps it.
  if (!c.mnemonic || caption.contains(QLatin1Char('&'))) return caption;
  return caption + QStringLiteral("(&") + QLatin1Char(c.mnemonic) + QLatin1Char(')');
}

QString withoutMnemonic(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

FormView::FormView(Form& form, ScreenCanvas* background, QWidget* parent)
    : QMainWindow(parent), form_(form), canvas_(background) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(controlFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setObjectName(qs(form_.name()));
  if (canvas_) {
    client_ = canvas_;
    // The surface draws in the window's font until a window sets its own.
    canvas_->setFontBold(form_.font.bold);
  } else {
    client_ = new QWidget;
  }
  client_->setObjectName(qs(form_.name()) + QStringLiteral(".client"));
  setCentralWidget(client_);
  client_->installEventFilter(this);
  if (!form_.surfaceName.empty()) {
    // Before anything asks for the surface's interface, which is made once.
    client_->setProperty(kSurfaceProperty, true);
    client_->setAccessibleName(qs(form_.surfaceName));
  }

  build();

  QPointer<FormView> self(this);
  form_.observe([self](const Control& c) {
    if (self) self->sync(c);
  });
  form_.showRequested = [self] {
    if (self) self->present();
  };
  form_.closeRequested = [self] {
    if (!self || self->inCloseEvent_) return;
    self->closingFromModel_ = true;
    self->close();
    if (self) self->closingFromModel_ = false;
  };
  form_.windowChanged = [self] {
    if (self) self->applyWindow();
  };
  form_.focusRequested = [self](const ControlId& key) {
    if (!self) return;
    QWidget* w = self->widgetFor(key);
    if (w && w->isEnabled() && w->isVisibleTo(self)) w->setFocus(Qt::OtherFocusReason);
  };
  form_.surfaceChanged = [self] {
    if (self) self->client_->setAccessibleDescription(qs(self->form_.surfaceDescription()));
  };
  form_.selectAllRequested = [self](const ControlId& key) {
    if (!self) return;
    // After the focus change has run its course: a mouse press that gave the
    // focus would otherwise place the cursor and drop the selection.
    if (auto* edit = qobject_cast<QLineEdit*>(self->widgetFor(key)))
      QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
  };

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this,
          [this] { dispatch([this] { form_.pressEscape(); }); });
  if (!form_.defaultKey.empty()) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
      auto* enter = new QShortcut(QKeySequence(key), this);
      enter->setContext(Qt::WindowShortcut);
      connect(enter, &QShortcut::activated, this, [this] { pressEnter(); });
    }
    if (auto* b = qobject_cast<QPushButton*>(widgetFor(form_.defaultKey))) {
      b->setDefault(true);
      b->setFocus(Qt::OtherFocusReason);
    }
  }
}

void FormView::pressEnterOf(const ControlId& box) {
  if (syncing_ || !form_.has(box)) return;
  const ControlId button = ControlId::fromText(form_.at(box).enterKey);
  if (button.empty() || !form_.reachable(button)) return;
  dispatch([this, button] { form_.click(button); });
  resync(button);
}

void FormView::pressEnter() {
  QWidget* focus = QApplication::focusWidget();
  auto* focused = qobject_cast<QPushButton*>(focus);
  if (focused && focused->window() == this && keyOf_.count(focused)) {
    focused->click();
    return;
  }
  if (auto it = keyOf_.find(focus); it != keyOf_.end() && !form_.at(it->second).enterKey.empty()) {
    pressEnterOf(it->second);
    return;
  }
  if (auto* b = qobject_cast<QPushButton*>(widgetFor(form_.defaultKey)))
    if (b->isEnabled() && b->isVisible()) b->click();
}

std::vector<QWidget*> FormView::tabStopsIn(const ControlId& containerKey) const {
  // Declaration order is the order the user reads the frame in.
  std::vector<QWidget*> stops;
  std::function<void(const ControlId&)> collect = [&](const ControlId& key) {
    for (const Control* c : form_.children(key)) {
      QWidget* w = widgetFor(c->id());
      if (!w) continue;
      if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus))
        stops.push_back(w);
      else
        collect(c->id());
    }
  };
  collect(containerKey);
  return stops;
}

void FormView::focusFirstIn(const ControlId& containerKey) {
  const std::vector<QWidget*> stops = tabStopsIn(containerKey);
  if (!stops.empty()) stops.front()->setFocus(Qt::OtherFocusReason);
}

bool FormView::focusNextPrevChild(bool next) {
  QWidget* focus = focusWidget();
  for (const Control* c : form_.children({})) {
    QWidget* panel = widgetFor(c->id());
    if (!c->keepsTab || !panel || !panel->isVisible() || !focus || !panel->isAncestorOf(focus))
      continue;
    const std::vector<QWidget*> stops = tabStopsIn(c->id());
    if (stops.empty()) break;
    const auto at = std::find(stops.begin(), stops.end(), focus);
    const auto n = static_cast<std::ptrdiff_t>(stops.size());
    const std::ptrdiff_t i = at == stops.end() ? (next ? -1 : 0) : at - stops.begin();
    stops[static_cast<std::size_t>((i + (next ? 1 : n - 1)) % n)]->setFocus(
        next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return QMainWindow::focusNextPrevChild(next);
}

FormView::~FormView() {
  form_.showRequested = nullptr;
  form_.closeRequested = nullptr;
  form_.windowChanged = nullptr;
  form_.surfaceChanged = nullptr;
  form_.selectAllRequested = nullptr;
  form_.focusRequested = nullptr;
  // Take the control widgets down while the view is whole, so nothing they
  // emit on the way reaches a half-destroyed view or the model.
  syncing_ = 1;
  for (auto& [key, w] : widgets_) {
    w->removeEventFilter(this);
    disconnect(w, nullptr, this, nullptr);
  }
  for (auto& [key, a] : actions_) disconnect(a, nullptr, this, nullptr);
  client_->removeEventFilter(this);
  delete client_;
  client_ = nullptr;
  canvas_ = nullptr;
}

QWidget* FormView::widgetFor(const ControlId& key) const {
  auto it = widgets_.find(key.str());
  return it == widgets_.end() ? nullptr : it->second;
}

QAction* FormView::actionFor(const ControlId& key) const {
  auto it = actions_.find(key.str());
  return it == actions_.end() ? nullptr : it->second;
}

int FormView::toPixelsX(double v) const {
  return qRound(toPixels(v, unitsPerInch(form_.unit()), logicalDpiX()) * scale_);
}
int FormView::toPixelsY(double v) const {
  return qRound(toPixels(v, unitsPerInch(form_.unit()), logicalDpiY()) * scale_);
}
double FormView::fromPixelsX(double px) const {
  return fromPixels(px / scale_, unitsPerInch(form_.unit()), logicalDpiX());
}
double FormView::fromPixelsY(double px) const {
  return fromPixels(px / scale_, unitsPerInch(form_.unit()), logicalDpiY());
}

double FormView::fittingScale() const {
  // Resizable windows only: the fixed ones keep their designed size.
  if (!form_.maximised || form_.width <= 0) return 1;
  double bottom = 0;
  for (const Control* c : form_.children({})) {
    if (!c->visible || (c->kind != ControlKind::Frame && c->kind != ControlKind::Panel)) continue;
    bottom = std::max(bottom, c->geometry.top + c->geometry.height);
  }
  const double perInch = unitsPerInch(form_.unit());
  const double needW = toPixels(form_.width, perInch, logicalDpiX());
  // A little room under the lowest frame.
  const double needH = toPixels(bottom, perInch, logicalDpiY()) + 4;
  double s = std::min(1.0, client_->width() / needW);
  if (bottom > 0) s = std::min(s, client_->height() / needH);
  return std::max(s, 0.3);
}

void FormView::fitControls() {
  const double s = fittingScale();
  if (std::abs(s - scale_) < 0.005) return;
  scale_ = s;
  fitting_ = true;
  ++syncing_;
  applyWindow();
  for (const std::string& key : form_.order()) sync(form_.at(ControlId::fromText(key)));
  --syncing_;
  fitting_ = false;
  emit rescaled();
}

QFont FormView::scaledFont(const Font& f, const QFont& base) const {
  QFont q = qtFont(f, base);
  if (f.size > 0 && scale_ != 1) q.setPointSizeF(f.size * scale_);
  return q;
}

void FormView::build() {
  ++syncing_;
  if (form_.borderless) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  } else if (form_.fixedDialog) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
  }
  applyWindow();
  buildChildren(ControlId(), client_);
  buildMenus();
  resizeClientToForm();
  --syncing_;
}

void FormView::applyWindow() {
  setWindowTitle(qs(form_.caption));
  QFont windowFont = scaledFont(form_.font, QApplication::font());
  if (form_.font.size <= 0 && scale_ != 1)
    windowFont.setPointSizeF(QApplication::font().pointSizeF() * scale_);
  setFont(windowFont);
  if (form_.backColor) {
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, colour(*form_.backColor));
    client_->setPalette(pal);
    client_->setAutoFillBackground(true);
  }
  if (!form_.maximised && form_.width > 0 && form_.height > 0 && !reportingSize_ &&
      (qAbs(client_->width() - toPixelsX(form_.width)) > 1 ||
       qAbs(client_->height() - toPixelsY(form_.height)) > 1))
    resizeClientToForm();
}

void FormView::resizeClientToForm() {
  if (form_.width <= 0 || form_.height <= 0) return;
  const int w = toPixelsX(form_.width);
  int h = toPixelsY(form_.height);
  if (menuWidget()) h += menuWidget()->sizeHint().height();
  if (form_.borderless || form_.fixedDialog)
    setFixedSize(w, h);
  else
    resize(w, h);
}

void FormView::buildChildren(const ControlId& parentKey, QWidget* parent) {
  for (const Control* c : form_.children(parentKey)) {
    if (c->kind == ControlKind::Menu || c->kind == ControlKind::MenuItem) continue;
    QWidget* w = createWidget(*c, parent);
    const ControlId key = c->id();
    w->setObjectName(qs(key.str()));
    w->setAttribute(Qt::WA_NoMousePropagation);
    widgets_[key.str()] = w;
    keyOf_[w] = key;
    syncWidget(w, *c);
    if (c->kind == ControlKind::Picture) w->lower();
    buildChildren(key, w);
  }
}

QWidget* FormView::createWidget(const Control& c, QWidget* parent) {
  const ControlId key = c.id();
  auto guarded = [this, key](std::function<void()> act) {
    return [this, key, act = std::move(act)] {
      if (syncing_) return;
      if (!form_.reachable(key)) {
        resync(key);
        return;
      }
      dispatch(act);
      resync(key);
    };
  };
  switch (c.kind) {
    case ControlKind::Frame: {
      auto* box = new FrameBox(parent);
      box->onEmptyClick = guarded([this, key] { form_.click(key); });
      return box;
    }
    case ControlKind::Panel: {
      auto* panel = new QLabel(parent);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setLineWidth(2);
      panel->setAlignment(Qt::AlignCenter);
      panel->setWordWrap(true);
      return panel;
    }
    case ControlKind::Line: {
      auto* rule = new QFrame(parent);
      rule->setProperty(kRuleProperty, true);
      rule->setFrameShadow(QFrame::Sunken);
      return rule;
    }
    case ControlKind::Button: {
      auto* b = new QPushButton(parent);
      // Enter and keypad Enter press the button that has the focus, as Space does.
      b->setAutoDefault(true);
      connect(b, &QPushButton::clicked, this, guarded([this, key] { form_.click(key); }));
      b->installEventFilter(this);
      return b;
    }
    case ControlKind::CheckBox: {
      auto* b = new QCheckBox(parent);
      // Toggled, not clicked: assistive technology toggles the box without
      // a click, and that is the user's change as much as a click is.
      connect(b, &QCheckBox::toggled, this, guarded([this, key] { form_.click(key); }));
      b->installEventFilter(this);
      return b;
    }
    case ControlKind::TextBox: {
      if (c.multiLine) {
        auto* e = new QPlainTextEdit(parent);
        connect(e, &QPlainTextEdit::textChanged, this, [this, key, e] {
          if (syncing_) return;
          const std::string text = fromWidgetText(e->toPlainText());
          if (!form_.reachable(key) || form_.at(key).readOnly) {
            resync(key);
            return;
          }
          dispatch([this, key, text] { form_.type(key, text); });
          resync(key);
        });
        e->installEventFilter(this);
        return e;
      }
      auto* e = new QLineEdit(parent);
      // Every change the user causes, not only typing: paste, undo, an input
      // method or assistive technology setting the text. The model's own
      // changes arrive while syncing and are not echoed back.
      connect(e, &QLineEdit::textChanged, this, [this, key](const QString& text) {
        if (syncing_) return;
        if (!form_.reachable(key) || form_.at(key).readOnly) {
          resync(key);
          return;
        }
        const std::string t = ss(text);
        dispatch([this, key, t] { form_.type(key, t); });
        resync(key);
      });
      connect(e, &QLineEdit::returnPressed, this, [this, key] { pressEnterOf(key); });
      e->installEventFilter(this);
      return e;
    }
    case ControlKind::Drawing: {
      auto* area = new ScreenCanvas(Unit::Millimetres, parent);
      area->setAutoFillBackground(true);
      return area;
    }
    case ControlKind::Picture: {
      auto* pic = new PictureLabel(parent);
      pic->setScaledContents(true);
      pic->installEventFilter(this);
      return pic;
    }
    case ControlKind::Label:
    case ControlKind::Menu:
    case ControlKind::MenuItem:
      break;
  }
  auto* label = new QLabel(parent);
  label->setProperty(kLabelProperty, true);
  label->installEventFilter(this);
  return label;
}

void FormView::buildMenus() {
  // No menu bar for a window without menus: an empty one shows nothing, but
  // making it loads the style's icons and with them every image plugin.
  const std::vector<const Control*> top = form_.children(ControlId());
  if (std::none_of(top.begin(), top.end(),
                   [](const Control* c) { return c->kind == ControlKind::Menu; }))
    return;
  addMenuEntries(menuBar(), ControlId());
}

// The menu bar holds the top-level menus, a menu its items; an entry with
// items of its own opens a submenu, any other is clicked.
template <class Container>
void FormView::addMenuEntries(Container* container, const ControlId& parentKey) {
  for (const Control* c : form_.children(parentKey)) {
    if (parentKey.empty() && c->kind != ControlKind::Menu) continue;
    const ControlId key = c->id();
    QAction* a = nullptr;
    if (c->caption == "-") {
      a = container->addSeparator();
    } else if (hasChildren(form_, key)) {
      QMenu* sub = container->addMenu(QString());
      sub->setObjectName(qs(key.str()));
      sub->setToolTipsVisible(true);
      a = sub->menuAction();
      addMenuEntries(sub, key);
    } else {
      a = container->addAction(QString());
      connect(a, &QAction::triggered, this, [this, key] {
        if (syncing_ || !form_.reachable(key)) return;
        dispatch([this, key] { form_.click(key); });
        resync(key);
      });
    }
    a->setObjectName(qs(key.str()));
    actions_[key.str()] = a;
    keyOf_[a] = key;
    syncAction(a, *c);
  }
}

void FormView::resync(const ControlId& key) {
  if (form_.has(key)) sync(form_.at(key));
}

void FormView::sync(const Control& c) {
  const ControlId key = c.id();
  ++syncing_;
  QWidget* w = widgetFor(key);
  const bool container = c.kind == ControlKind::Frame || c.kind == ControlKind::Panel;
  const bool wasHidden = w && w->isHidden(), wasDisabled = w && !w->isEnabled();
  if (w) syncWidget(w, c);
  // A frame hidden with the focus in it can leave the focus on no control the
  // user sees; once the command has run (it may show another frame), such a
  // focus goes to the client area, which stays.
  if (container && w && !wasHidden && w->isHidden())
    QTimer::singleShot(0, this, [self = QPointer<FormView>(this)] {
      if (!self) return;
      QWidget* f = self->focusWidget();
      if (!f || !f->isVisibleTo(self) || f->size().isEmpty() || !f->isEnabled())
        self->client_->setFocus(Qt::OtherFocusReason);
    });
  // A frame a command shows takes the focus to its first control, so the
  // keyboard user goes on where the work now is; so does a frame enabled
  // again when the focus was left on nothing.
  if (container && c.parent.empty() && wasHidden != w->isHidden() && !fitting_)
    QTimer::singleShot(0, this, [self = QPointer<FormView>(this)] {
      if (self) self->fitControls();
    });
  if (container && w->isVisibleTo(this) && w->isEnabled()) {
    QWidget* f = focusWidget();
    const bool lost = !f || !f->isVisibleTo(this) || !f->isEnabled();
    if (wasHidden || (wasDisabled && lost)) focusFirstIn(key);
  }
  if (QAction* a = actionFor(key)) syncAction(a, c);
  // Text boxes named by this label follow its caption.
  if (c.kind == ControlKind::Label) {
    for (const auto& [k, box] : widgets_) {
      const Control& other = form_.at(ControlId::fromText(k));
      if (other.kind == ControlKind::TextBox && other.buddy == key.str())
        box->setAccessibleName(accessibleNameFor(other));
    }
  }
  --syncing_;
}

QString FormView::accessibleNameFor(const Control& c) const {
  if (c.kind == ControlKind::Label) {
    // What a label shows is its data: a name of its own goes before it.
    const QString shown = withoutMnemonic(qs(c.caption));
    if (shown.isEmpty() || c.accessibleName.empty()) return shown;
    return qs(c.accessibleName) + QStringLiteral("：") + shown;
  }
  if (!c.accessibleName.empty()) return qs(c.accessibleName);
  if (c.kind == ControlKind::TextBox) {
    const ControlId buddy = ControlId::fromText(c.buddy);
    if (!c.buddy.empty() && form_.has(buddy)) return withoutMnemonic(qs(form_.at(buddy).caption));
    return withoutMnemonic(qs(c.caption));
  }
  return withoutMnemonic(qs(c.caption));
}

namespace {

// A reader of the format its name says, and no other: a reader that may
// still guess loads every image plugin (GIF, ICO, JPEG, SVG with its
// library) to ask whether it reads that format, even one built in.
class NamedFormatReader : public QImageReader {
 public:
  explicit NamedFormatReader(const QString& path)
      : QImageReader(path, QFileInfo(path).suffix().toLower().toLatin1()) {
    setAutoDetectImageFormat(false);
  }
};

// The picture file to read for `shown` pixels: on a screen that shows a
// picture larger than its file, the copy at twice its size beside it
// ("name@2x.png") when the tool that drew the two marked them as one
// picture. A picture the office put there itself carries no such mark, or
// not its copy's, and is read as it is.
QString pictureFile(const QString& path, QSize shown) {
  NamedFormatReader base(path);
  const QSize size = base.size();
  if (!size.isValid() || (shown.width() <= size.width() && shown.height() <= size.height()))
    return path;
  const QFileInfo info(path);
  const QString doubled = info.path() + QLatin1Char('/') + info.completeBaseName() +
                          QStringLiteral("@2x.") + info.suffix();
  const QString mark = base.text(QString::fromLatin1(kPictureMark));
  if (mark.isEmpty() || !QFileInfo::exists(doubled)) return path;
  NamedFormatReader copy(doubled);
  if (copy.size() != size * 2 || copy.text(QString::fromLatin1(kPictureMark)) != mark) return path;
  return doubled;
}

// A picture decoded by the reader its file name calls for and scaled once,
// as the label would scale it, to the pixels it covers: the label keeps no
// full-size copy of a large picture and scales nothing when it paints.
// Safe on any thread: it makes a QImage, not a pixmap.
QImage pictureAt(const QString& file, QSize shown) {
  const QString path = pictureFile(file, shown);
  // Read as the format its name says first. A file whose contents are some
  // other format is still read, by its contents.
  QImage image = NamedFormatReader(path).read();
  if (image.isNull()) image = QImageReader(path).read();
  if (!image.isNull() && !shown.isEmpty() && image.size() != shown)
    image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

// pictureAt on a thread of the global pool: scaling a large picture from a
// thread outside it would start a dozen more pool threads, each with its
// stack and heap, for a scale that takes a few milliseconds on one.
std::future<QImage> pictureLater(const QString& path, QSize shown) {
  auto picture = std::make_shared<std::promise<QImage>>();
  std::future<QImage> later = picture->get_future();
  QThreadPool::globalInstance()->start([picture, path, shown] {
    try {
      picture->set_value(pictureAt(path, shown));
    } catch (...) {
      picture->set_exception(std::current_exception());
    }
  });
  return later;
}

}  // namespace

void FormView::syncWidget(QWidget* w, const Control& c) {
  ++syncing_;
  const Geometry& g = c.geometry;
  // Each edge rounded on its own: controls that meet in the window's units
  // meet on the screen, and none reaches into its neighbour's pixels.
  const int left = toPixelsX(g.left), top = toPixelsY(g.top);
  QRect r(left, top, toPixelsX(g.left + g.width) - left, toPixelsY(g.top + g.height) - top);
  // A rule drawn as a line of no thickness still shows its two pixels.
  if (c.kind == ControlKind::Line) {
    if (g.height <= g.width)
      r.setHeight(std::max(r.height(), 2));
    else
      r.setWidth(std::max(r.width(), 2));
  }
  w->setGeometry(r);
  w->setFont(scaledFont(c.font, font()));

  // Each control sets its own text colours, so a frame's caption colour
  // does not run into the controls it holds. Disabled text stays grey.
  const QPalette app = QApplication::palette();
  QPalette pal = w->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const bool own = c.foreColor && group != QPalette::Disabled;
      pal.setColor(group, role, own ? colour(*c.foreColor) : app.color(group, role));
    }
  }
  if (c.backColor) {
    const QColor back = colour(*c.backColor);
    switch (c.kind) {
      case ControlKind::Button:
        pal.setColor(QPalette::Button, back);
        break;
      case ControlKind::TextBox:
        pal.setColor(QPalette::Base, back);
        break;
      default:
        pal.setColor(QPalette::Window, back);
        w->setAutoFillBackground(true);
        break;
    }
  }
  w->setPalette(pal);

  const QString caption = qs(c.caption);
  switch (c.kind) {
    case ControlKind::Frame:
      static_cast<QGroupBox*>(w)->setTitle(caption);
      break;
    case ControlKind::Panel:
      static_cast<QLabel*>(w)->setText(caption);
      break;
    case ControlKind::Line: {
      auto* rule = static_cast<QFrame*>(w);
      rule->setFrameShape(g.height > g.width ? QFrame::VLine : QFrame::HLine);
      rule->setFrameShadow(QFrame::Sunken);
      break;
    }
    case ControlKind::Button: {
      auto* b = static_cast<QPushButton*>(w);
      b->setText(caption);
      // The caption's own key, unless the button carries a shortcut.
      b->setShortcut(c.shortcut.empty() ? QKeySequence::mnemonic(caption)
                                        : QKeySequence(qs(c.shortcut)));
      break;
    }
    case ControlKind::CheckBox: {
      auto* b = static_cast<QCheckBox*>(w);
      const QSignalBlocker block(b);
      b->setText(caption);
      b->setChecked(c.checked);
      break;
    }
    case ControlKind::TextBox: {
      if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        const QString text = toWidgetText(c.text);
        if (e->toPlainText() != text) e->setPlainText(text);
        e->setReadOnly(c.readOnly);
        e->setFocusPolicy(c.readOnly ? Qt::ClickFocus : Qt::StrongFocus);
        e->setFrameShape(c.border ? QFrame::StyledPanel : QFrame::NoFrame);
        QTextOption opt = e->document()->defaultTextOption();
        if (opt.alignment() != horizontal(c.align)) {
          opt.setAlignment(horizontal(c.align));
          e->document()->setDefaultTextOption(opt);
        }
      } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        const QString text = qs(c.text);
        if (l->text() != text) l->setText(text);
        l->setReadOnly(c.readOnly);
        // What the user cannot change is no stop on the way through the
        // window; a click still reaches it for copying.
        l->setFocusPolicy(c.readOnly ? Qt::ClickFocus : Qt::StrongFocus);
        l->setFrame(c.border);
        l->setAlignment(horizontal(c.align) | Qt::AlignVCenter);
      }
      if (!c.buddy.empty())
        if (auto* label = qobject_cast<QLabel*>(widgetFor(ControlId::fromText(c.buddy))))
          label->setBuddy(w);
      break;
    }
    case ControlKind::Picture: {
      auto* pic = static_cast<PictureLabel*>(w);
      const QString path = qs(c.text);
      const qreal dpr = pic->devicePixelRatioF();
      const QSize shown = (QSizeF(r.size()) * dpr).toSize();
      const QString key =
          QStringLiteral("%1|%2x%3").arg(path).arg(shown.width()).arg(shown.height());
      if (pic->property("kvPicture").toString() != key) {
        pic->setProperty("kvPicture", key);
        if (path.isEmpty())
          pic->setPicture(QPixmap());
        else
          pic->setPictureLater(pictureLater(path, shown), dpr);
      }
      pic->setFrameStyle(c.border ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
      break;
    }
    case ControlKind::Drawing: {
      // Drawn anew at the size shown, so the picture fits the area.
      auto* area = static_cast<ScreenCanvas*>(w);
      area->cls();
      form_.paint(c.id(), *area, area->fromPixelsX(area->width()),
                  area->fromPixelsY(area->height()));
      break;
    }
    case ControlKind::Label: {
      auto* l = static_cast<QLabel*>(w);
      const bool wasEmpty = l->text().isEmpty();
      l->setText(caption);
      l->setAlignment(horizontal(c.align) | Qt::AlignTop);
      // A label that comes to show something, or stops, appears to assistive
      // technology or leaves it.
      if (wasEmpty != caption.isEmpty() && w->isVisible() && QAccessible::isActive()) {
        QAccessibleEvent shown(
            w, caption.isEmpty() ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
      }
      break;
    }
    case ControlKind::Menu:
    case ControlKind::MenuItem:
      break;
  }
  w->setAccessibleName(accessibleNameFor(c));
  if (w->accessibleDescription() != qs(c.description))
    w->setAccessibleDescription(qs(c.description));
  w->setToolTip(qs(c.toolTip));
  w->setEnabled(c.enabled);
  w->setHidden(!c.visible);
  --syncing_;
}

void FormView::syncAction(QAction* a, const Control& c) {
  ++syncing_;
  if (c.caption != "-") a->setText(withMenuKey(c));
  a->setToolTip(c.toolTip.empty() ? withoutMnemonic(qs(c.caption)) : qs(c.toolTip));
  a->setEnabled(c.enabled);
  a->setVisible(c.visible);
  if (!c.shortcut.empty()) a->setShortcut(QKeySequence(qs(c.shortcut)));
  if (c.checked || a->isCheckable()) {
    a->setCheckable(true);
    a->setChecked(c.checked);
  }
  --syncing_;
}

void FormView::present() {
  if (isMinimized()) showNormal();
  if (form_.maximised) {
    showMaximized();
  } else {
    if (form_.centred && !property("kvPlaced").toBool()) {
      setProperty("kvPlaced", true);
      QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
      if (s) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
      }
    }
    if (form_.fixedDialog && !isVisible()) {
      winId();
      hintFixedDialog(this);
    }
    show();
  }
  raise();
  activateWindow();
}

void FormView::dispatch(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    reportFailure(QString::fromUtf8(e.what()));
  } catch (...) {
    reportFailure(QStringLiteral("命令未能完成。"));
  }
}

void FormView::reportFailure(const QString& message) {
  if (report_) {
    report_(message);
    return;
  }
  QMessageBox::critical(this, QStringLiteral("Korvane"), message);
}

void FormView::closeEvent(QCloseEvent* event) {
  if (!closingFromModel_) {
    inCloseEvent_ = true;
    dispatch([this] { form_.close(); });
    inCloseEvent_ = false;
  }
  event->accept();
  emit closed();
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_) {
    if (event->type() == QEvent::Resize && !syncing_) {
      // On a small screen the frames shrink together rather than lose rows.
      fitControls();
      reportingSize_ = true;
      const QSize size = client_->size();
      dispatch(
          [this, size] { form_.resize(fromPixelsX(size.width()), fromPixelsY(size.height())); });
      reportingSize_ = false;
    }
    return QMainWindow::eventFilter(watched, event);
  }
  auto it = keyOf_.find(watched);
  if (it == keyOf_.end() || syncing_) return QMainWindow::eventFilter(watched, event);
  const ControlId key = it->second;
  const ControlKind kind = form_.at(key).kind;
  switch (event->type()) {
    case QEvent::FocusIn:
      if (form_.reachable(key)) dispatch([this, key] { form_.focus(key); });
      break;
    case QEvent::MouseButtonDblClick:
      if (form_.reachable(key)) dispatch([this, key] { form_.dblClick(key); });
      break;
    case QEvent::MouseButtonRelease:
      if ((kind == ControlKind::Label || kind == ControlKind::Picture) && form_.reachable(key)) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        if (me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint()))
          dispatch([this, key] { form_.click(key); });
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace kv::qtui
