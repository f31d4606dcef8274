// The drawing surface of a window's client area. What is drawn is kept as a
// display list and replayed on every paint, so covering, resizing or
// repainting the window keeps the drawing until cls().
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

#include "form/canvas.h"

namespace kv::qtui {

class ScreenCanvas : public QWidget, public Canvas {
 public:
  explicit ScreenCanvas(CanvasUnit unit = CanvasUnit::Millimetres, QWidget* parent = nullptr);

  void cls() override;
  void line(double x1, double y1, double x2, double y2) override;
  void box(double x1, double y1, double x2, double y2) override;
  double textWidth(const std::string& utf8) override;
  double textHeight() override;
  double averageCharWidth() override;

  // Number of drawing operations kept since the last cls().
  std::size_t itemCount() const { return items_.size(); }
  // The font a text drawn now would use: the canvas face (empty: the
  // window's face), its size in points and weight.
  QFont currentFont() const;

  // Canvas unit <-> widget pixels with the widget's logical DPI.
  double toPixelsX(double v) const;
  double toPixelsY(double v) const;
  double fromPixelsX(double px) const;
  double fromPixelsY(double px) const;

 protected:
  void drawText(double x, double y, const std::string& utf8) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Item {
    enum class Type { Line, Box, Text } type;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // canvas units
    int pen = 1;                            // window pixels
    QString text;
    QFont font;
  };
  std::vector<Item> items_;
};

// The point size a font request draws at on the screen.
double screenPointSize(double points);

}  // namespace kv::qtui
