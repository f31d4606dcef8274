// The drawing surface of a window's client area. What is drawn is kept as a
// display list and replayed on every paint, so covering, resizing or
// repainting the window keeps the drawing until cls().
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QScrollBar;

#include "form/canvas.h"

namespace kv::qtui {

class ScreenCanvas : public QWidget, public Canvas {
 public:
  explicit ScreenCanvas(Unit unit = Unit::Millimetres, QWidget* parent = nullptr);

  void cls() override;
  void line(double x1, double y1, double x2, double y2) override;
  void box(double x1, double y1, double x2, double y2) override;
  double textWidth(const std::string& utf8) override;
  double textHeight() override;
  double averageCharWidth() override;
  void toolTip(double x1, double y1, double x2, double y2, const std::string& utf8) override;

  // Called with a left click's point in canvas units (the view zoom and
  // scrolling taken out); none: clicks do nothing.
  std::function<void(double x, double y)> clicked;
  // A point of the widget in canvas units.
  QPointF toCanvas(QPointF widgetPixels) const;
  // The widget pixel that shows the canvas point (x, y).
  QPointF toWidget(double x, double y) const;

  // Number of drawing operations kept since the last cls().
  std::size_t itemCount() const { return items_.size(); }
  // The font a text drawn now would use: the canvas face (empty: the
  // window's face, as drawingFace sets it), its size in points and weight.
  QFont currentFont() const;

  // Canvas unit <-> widget pixels with the widget's logical DPI (the
  // drawing's own measure; the view zoom below does not change it).
  double toPixelsX(double v) const;
  double toPixelsY(double v) const;
  double fromPixelsX(double px) const;
  double fromPixelsY(double px) const;

  // --- view zoom: how the drawing is shown, never what is drawn ---
  // Off by default (the drawing at its logical size). On: 100 % shows the
  // canvas units at the window's own millimetres (the logical DPI the
  // controls are laid out in, so a scale factor enlarges the drawing as it
  // does the controls); "fit" (the start, kept through resizes until the
  // user picks a zoom) enlarges or shrinks the whole drawing to the free
  // area; Ctrl + wheel, the zoom commands' shortcuts and the context menu
  // zoom; scroll bars show when the drawing is larger than the area, and the
  // arrow keys and Page Up / Down scroll it while the area has the focus.
  void setZoomable(bool on);
  // The free area's width in pixels from the left edge (the rest is covered
  // by controls); a negative width means the whole width.
  void setFreeWidth(int pixels);
  // The free area's width as the drawing is fitted and clipped to it.
  int freeWidth() const;
  // Shown pixels per logical pixel of the drawing (1 at 100 %).
  double viewScale() const;
  bool fitsWindow() const { return fit_; }
  void fitToWindow();
  void setZoom(double percent);  // leaves the fit mode
  double zoomPercent() const { return viewScale() * 100; }
  void zoomIn();
  void zoomOut();
  // 100 %, 适合窗口, 放大, 缩小 with their shortcuts (window-wide while the
  // view is zoomable), for the context menu and any other menu.
  QList<QAction*> zoomActions() const { return zoomActions_; }
  QScrollBar* horizontalBar() const { return hbar_; }
  QScrollBar* verticalBar() const { return vbar_; }

 protected:
  void drawText(double x, double y, const std::string& utf8) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Item {
    enum class Type { Line, Box, Text } type;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // canvas units
    int pen = 1;                            // window pixels
    bool dashed = false;
    QString text;
    QFont font;
  };
  // The drawing's extent right and down from the origin, logical pixels.
  // Painting asks for it every time; items are only appended or all cleared,
  // so it is kept and grown by the items added since (measured anew when the
  // list was cleared or the screen's resolution changed).
  QSizeF extent() const;
  mutable QSizeF extent_{0, 0};
  mutable std::size_t extentItems_ = 0;
  mutable QPoint extentDpi_;
  double fitScale() const;
  void layoutView();
  void changed();
  bool relayoutPending_ = false;

  std::vector<Item> items_;
  struct Tip {
    double x1, y1, x2, y2;  // canvas units
    QString text;
  };
  std::vector<Tip> tips_;
  bool zoomable_ = false;
  bool fit_ = true;
  double zoom_ = 1;  // view scale when not fitting
  int freeWidth_ = -1;
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QList<QAction*> zoomActions_;
  QAction* fitAction_ = nullptr;
  bool focusTaken_ = false;  // the user gave the area the focus
};

// The point size a font request draws at on the screen.
double screenPointSize(double points);

}  // namespace kv::qtui
