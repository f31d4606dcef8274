#include "qtui/screen_canvas.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "qtui/fonts.h"
#include "qtui/qt_text.h"
#include "qtui/units.h"

namespace kv::qtui {

ScreenCanvas::ScreenCanvas(Unit unit, QWidget* parent) : QWidget(parent) {
  setUnit(unit);
  setAutoFillBackground(true);
}

double ScreenCanvas::toPixelsX(double v) const {
  return toPixels(v, unitsPerInch(unit()), logicalDpiX());
}
double ScreenCanvas::toPixelsY(double v) const {
  return toPixels(v, unitsPerInch(unit()), logicalDpiY());
}
double ScreenCanvas::fromPixelsX(double px) const {
  return fromPixels(px, unitsPerInch(unit()), logicalDpiX());
}
double ScreenCanvas::fromPixelsY(double px) const {
  return fromPixels(px, unitsPerInch(unit()), logicalDpiY());
}

QFont ScreenCanvas::currentFont() const {
  QFont f = font();
  f.setFamilies({fontName().empty() ? drawingFace(f.family()) : qs(fontName())});
  if (fontSize() > 0) f.setPointSizeF(screenPointSize(fontSize()));
  f.setBold(fontBold());
  return f;
}

double screenPointSize(double points) {
  // The window's designed face has no size below 8 points, so a smaller
  // request (the chart's 5/3-point headings) comes out at its smallest size,
  // which still fits the headings' 3.4 mm line spacing.
  return points < 5 ? 8 : points;
}

void ScreenCanvas::changed() {
  // The view is laid out again once the drawing command has run.
  if (zoomable_ && !relayoutPending_) {
    relayoutPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          relayoutPending_ = false;
          layoutView();
        },
        Qt::QueuedConnection);
  }
  update();
}

void ScreenCanvas::cls() {
  items_.clear();
  tips_.clear();
  extent_ = QSizeF(0, 0);
  extentItems_ = 0;
  currentX = 0;
  currentY = 0;
  layoutView();
}

void ScreenCanvas::line(double x1, double y1, double x2, double y2) {
  items_.push_back({Item::Type::Line, x1, y1, x2, y2, drawWidth(), dashed(), {}, {}});
  changed();
}

void ScreenCanvas::box(double x1, double y1, double x2, double y2) {
  items_.push_back({Item::Type::Box, x1, y1, x2, y2, drawWidth(), dashed(), {}, {}});
  changed();
}

void ScreenCanvas::drawText(double x, double y, const std::string& utf8) {
  items_.push_back({Item::Type::Text, x, y, x, y, drawWidth(), false, qs(utf8), currentFont()});
  changed();
}

double ScreenCanvas::textWidth(const std::string& utf8) {
  return fromPixelsX(QFontMetricsF(currentFont(), this).horizontalAdvance(qs(utf8)));
}

double ScreenCanvas::textHeight() {
  return fromPixelsY(textCell(currentFont(), this).height);
}

double ScreenCanvas::averageCharWidth() {
  const QFont f = currentFont();
  const double em = f.pointSizeF() * logicalDpiY() / 72.0;
  return fromPixelsX(averageColumnWidth(QFontMetricsF(f, this), em));
}

void ScreenCanvas::setZoomable(bool on) {
  if (zoomable_ == on) return;
  zoomable_ = on;
  // Tab and a click give the drawing the focus, for the keys that scroll it.
  setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
  if (on && !hbar_) {
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_->setObjectName(QStringLiteral("chartHorizontalBar"));
    vbar_->setObjectName(QStringLiteral("chartVerticalBar"));
    hbar_->setAccessibleName(QStringLiteral("图形水平滚动条"));
    vbar_->setAccessibleName(QStringLiteral("图形垂直滚动条"));
    for (QScrollBar* bar : {hbar_, vbar_}) {
      // The bars are worked with the mouse; the keys go to the drawing.
      bar->setFocusPolicy(Qt::NoFocus);
      connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    auto command = [this](const QString& text, QList<QKeySequence> keys, auto act) {
      auto* a = new QAction(text, this);
      a->setShortcuts(keys);
      a->setShortcutContext(Qt::WindowShortcut);
      connect(a, &QAction::triggered, this, act);
      addAction(a);
      zoomActions_.push_back(a);
      return a;
    };
    command(QStringLiteral("100%"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { setZoom(100); });
    fitAction_ = command(QStringLiteral("适合窗口"), {QKeySequence(Qt::CTRL | Qt::Key_9)},
                         [this] { fitToWindow(); });
    fitAction_->setCheckable(true);
    command(QStringLiteral("放大"),
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            [this] { zoomIn(); });
    command(QStringLiteral("缩小"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
            [this] { zoomOut(); });
    setToolTip(
        QStringLiteral("图形视图：Ctrl+滚轮或 Ctrl+加号/减号缩放，Ctrl+0 为 100%，Ctrl+9 适合窗口；"
                       "右键或菜单键打开缩放菜单；选中图形后可用方向键和 PageUp/PageDown 滚动"));
  }
  layoutView();
}

void ScreenCanvas::setFreeWidth(int pixels) {
  if (freeWidth_ == pixels) return;
  freeWidth_ = pixels;
  layoutView();
}

int ScreenCanvas::freeWidth() const {
  return freeWidth_ < 0 ? width() : std::min(freeWidth_, width());
}

QSizeF ScreenCanvas::extent() const {
  const QPoint dpi(logicalDpiX(), logicalDpiY());
  if (dpi != extentDpi_) {
    extent_ = QSizeF(0, 0);
    extentItems_ = 0;
    extentDpi_ = dpi;
  }
  double w = extent_.width(), h = extent_.height();
  for (auto i = extentItems_; i < items_.size(); ++i) {
    const Item& it = items_[i];
    double right = std::max(it.x1, it.x2), bottom = std::max(it.y1, it.y2);
    double rx = toPixelsX(right), by = toPixelsY(bottom);
    if (it.type == Item::Type::Text) {
      const QFontMetricsF m(it.font, this);
      rx += m.horizontalAdvance(it.text);
      by += m.height();
    }
    w = std::max(w, rx);
    h = std::max(h, by);
  }
  extent_ = QSizeF(w, h);
  extentItems_ = items_.size();
  return extent_;
}

double ScreenCanvas::fitScale() const {
  const QSizeF e = extent();
  const double margin = 8;  // clear of the focus frame
  if (e.width() <= 0 || e.height() <= 0) return 1;
  return std::clamp(std::min((freeWidth() - margin) / e.width(), (height() - margin) / e.height()),
                    0.05, 8.0);
}

double ScreenCanvas::viewScale() const {
  if (!zoomable_) return 1;
  if (fit_) return fitScale();
  return zoom_;
}

void ScreenCanvas::fitToWindow() {
  fit_ = true;
  layoutView();
}

void ScreenCanvas::setZoom(double percent) {
  fit_ = false;
  zoom_ = std::clamp(percent, 10.0, 800.0) / 100;
  layoutView();
}

void ScreenCanvas::zoomIn() {
  setZoom(zoomPercent() * 1.25);
}

void ScreenCanvas::zoomOut() {
  setZoom(zoomPercent() / 1.25);
}

void ScreenCanvas::layoutView() {
  if (!hbar_) {
    update();
    return;
  }
  const QSizeF e = extent() * viewScale();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int w = freeWidth(), h = height();
  const bool needH = zoomable_ && e.width() > w, needV = zoomable_ && e.height() > h;
  hbar_->setVisible(needH);
  vbar_->setVisible(needV);
  const int viewW = w - (needV ? bar : 0), viewH = h - (needH ? bar : 0);
  hbar_->setGeometry(0, h - bar, std::max(0, viewW), bar);
  vbar_->setGeometry(w - bar, 0, bar, std::max(0, viewH));
  hbar_->setRange(0, needH ? qCeil(e.width() - viewW) : 0);
  vbar_->setRange(0, needV ? qCeil(e.height() - viewH) : 0);
  hbar_->setPageStep(std::max(1, viewW));
  vbar_->setPageStep(std::max(1, viewH));
  // An arrow key moves a tenth of the view.
  hbar_->setSingleStep(std::max(1, viewW / 10));
  vbar_->setSingleStep(std::max(1, viewH / 10));
  fitAction_->setChecked(fit_);
  hbar_->raise();
  vbar_->raise();
  update();
}

void ScreenCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutView();
}

void ScreenCanvas::wheelEvent(QWheelEvent* event) {
  if (!zoomable_) return QWidget::wheelEvent(event);
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->angleDelta().y() > 0) zoomIn();
    if (event->angleDelta().y() < 0) zoomOut();
  } else if (vbar_->isVisible()) {
    vbar_->setValue(vbar_->value() - event->angleDelta().y() / 2);
  }
  event->accept();
}

void ScreenCanvas::contextMenuEvent(QContextMenuEvent* event) {
  if (!zoomable_) return QWidget::contextMenuEvent(event);
  QMenu menu(this);
  menu.addActions(zoomActions_);
  // From the keyboard (the menu key) the menu opens at the drawing's corner.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(8, 8))
                                                                   : event->globalPos();
  menu.exec(at);
}

void ScreenCanvas::keyPressEvent(QKeyEvent* event) {
  // Keys a control inside the area left unused reach here too: only the
  // area's own focus scrolls.
  if (!zoomable_ || !hasFocus() || event->modifiers() & ~Qt::KeypadModifier)
    return QWidget::keyPressEvent(event);
  struct Scroll {
    int key;
    QScrollBar* bar;
    QAbstractSlider::SliderAction action;
  };
  const Scroll keys[] = {
      {Qt::Key_Left, hbar_, QAbstractSlider::SliderSingleStepSub},
      {Qt::Key_Right, hbar_, QAbstractSlider::SliderSingleStepAdd},
      {Qt::Key_Up, vbar_, QAbstractSlider::SliderSingleStepSub},
      {Qt::Key_Down, vbar_, QAbstractSlider::SliderSingleStepAdd},
      {Qt::Key_PageUp, vbar_, QAbstractSlider::SliderPageStepSub},
      {Qt::Key_PageDown, vbar_, QAbstractSlider::SliderPageStepAdd},
      {Qt::Key_Home, vbar_, QAbstractSlider::SliderToMinimum},
      {Qt::Key_End, vbar_, QAbstractSlider::SliderToMaximum},
  };
  for (const Scroll& s : keys) {
    if (s.key != event->key()) continue;
    if (s.bar->isVisible()) s.bar->triggerAction(s.action);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScreenCanvas::focusInEvent(QFocusEvent* event) {
  // The area is first in its window's focus chain, as the parent of the
  // controls; a window coming up gives its first control the focus, and the
  // drawing takes it only by Tab, a click or a window given back to it.
  if (event->reason() == Qt::ActiveWindowFocusReason && !focusTaken_ && focusNextPrevChild(true))
    return;
  focusTaken_ = true;
  QWidget::focusInEvent(event);
  update();  // the focus frame
}

void ScreenCanvas::focusOutEvent(QFocusEvent* event) {
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
    focusTaken_ = false;
  QWidget::focusOutEvent(event);
  update();
}

QPointF ScreenCanvas::toWidget(double x, double y) const {
  // The view transform: scale, then the scrolled offset.
  const double z = viewScale();
  const double sx = hbar_ && hbar_->isVisible() ? hbar_->value() : 0;
  const double sy = vbar_ && vbar_->isVisible() ? vbar_->value() : 0;
  return QPointF(toPixelsX(x) * z - sx, toPixelsY(y) * z - sy);
}

QPointF ScreenCanvas::toCanvas(QPointF px) const {
  const double z = viewScale();
  const double sx = hbar_ && hbar_->isVisible() ? hbar_->value() : 0;
  const double sy = vbar_ && vbar_->isVisible() ? vbar_->value() : 0;
  return QPointF(fromPixelsX((px.x() + sx) / z), fromPixelsY((px.y() + sy) / z));
}

void ScreenCanvas::toolTip(double x1, double y1, double x2, double y2, const std::string& utf8) {
  tips_.push_back(
      {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), qs(utf8)});
}

void ScreenCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !clicked) return QWidget::mousePressEvent(event);
  const QPointF at = toCanvas(event->position());
  clicked(at.x(), at.y());
  event->accept();
}

bool ScreenCanvas::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QPointF at = toCanvas(help->pos());
  for (const Tip& t : tips_) {
    if (at.x() >= t.x1 && at.x() <= t.x2 && at.y() >= t.y1 && at.y() < t.y2) {
      const QPointF a = toWidget(t.x1, t.y1), b = toWidget(t.x2, t.y2);
      QToolTip::showText(help->globalPos(), t.text, this, QRectF(a, b).toAlignedRect());
      return true;
    }
  }
  QToolTip::hideText();
  event->ignore();
  return true;
}

void ScreenCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double z = viewScale();
  auto at = [&](double x, double y) { return toWidget(x, y); };
  if (zoomable_) p.setClipRect(QRect(0, 0, freeWidth(), height()));
  for (const Item& it : items_) {
    if (it.type == Item::Type::Text) {
      QFont f = it.font;
      if (z != 1) f.setPointSizeF(it.font.pointSizeF() * z);
      p.setFont(f);
      p.setPen(Qt::black);
      const TextCell cell = textCell(it.font, this);
      p.drawText(at(it.x1, it.y1) + QPointF(0, cell.ascent * z), it.text);
      continue;
    }
    QPen pen(Qt::black);
    pen.setWidth(it.pen < 1 ? 1 : it.pen);
    if (it.dashed) pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF a = at(it.x1, it.y1);
    const QPointF b = at(it.x2, it.y2);
    if (it.type == Item::Type::Line)
      p.drawLine(a, b);
    else
      p.drawRect(QRectF(a, b).normalized());
  }
  if (zoomable_ && hasFocus()) {
    // The drawing has the keys: a dotted frame round the area says so.
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, freeWidth() - 1, height() - 1));
  }
}

}  // namespace kv::qtui
