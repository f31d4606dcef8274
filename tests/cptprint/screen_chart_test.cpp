// The results chart on the window's drawing surface: it stays where it was
// drawn when the window is resized and repainted, clearing removes it, and
// its texts stand clear of the lines beside them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpt/window.h"
#include "cptchart/chart.h"
#include "qt_fixtures.h"
#include "qtui/form_view.h"
#include "qtui/screen_canvas.h"
#include "support/recording_canvas.h"
#include "support/sample_hole.h"
#include "support/scripted_dialogs.h"

namespace kv::cpt {
namespace {

using testing::ensureApplication;
using testing::sampleHole;

QImage shot(qtui::ScreenCanvas& c) {
  return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool dark(const QImage& img, int x, int y) {
  return qGray(img.pixel(x, y)) < 128;
}

int darkPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += dark(img, x, y);
  return n;
}

// KORVANE_SHOTS names a folder to keep the pictures in, to look at them.
void keep(const QImage& img, const char* name) {
  if (const char* dir = std::getenv("KORVANE_SHOTS"))
    img.save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name));
}

// The CPT window's face, which its chart takes.
QFont windowFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

// The real window canvas, keeping where each text went, with its box as the
// canvas itself measures it (advance and line cell).
class MeasuredCanvas : public qtui::ScreenCanvas {
 public:
  struct Box {
    std::string text;
    double left, top, right, bottom;
  };
  std::vector<Box> texts;

  // The text `t` drawn at the height `top`.
  const Box* text(const std::string& t, double top) const {
    for (const Box& b : texts)
      if (b.text == t && b.top == top) return &b;
    return nullptr;
  }

 protected:
  // A number prints with a space either side: its box is its digits'.
  void drawText(double x, double y, const std::string& utf8) override {
    const auto first = utf8.find_first_not_of(' '), last = utf8.find_last_not_of(' ');
    const std::string shown =
        first == std::string::npos ? "" : utf8.substr(first, last - first + 1);
    const double left = x + textWidth(utf8.substr(0, first == std::string::npos ? 0 : first));
    texts.push_back({shown, left, y, left + textWidth(shown), y + textHeight()});
    ScreenCanvas::drawText(x, y, utf8);
  }
};

TEST(ScreenChart, TextsStandClearOfTheLinesBesideThem) {
  ensureApplication();
  ScriptedDialogs d;
  RecordingCanvas printer;
  auto* canvas = new MeasuredCanvas;
  CptWindow w(d, *canvas, printer, KORVANE_PROGRAMDIR);
  // The chart in the face and weight the CPT window gives its surface.
  qtui::FormView view(w.form(), canvas);
  MeasuredCanvas& c = *canvas;
  CptState s = sampleHole("ZK-01");
  cptchart::Draw_Chart(s, c);
  constexpr double k = 1.5, ox = 115 / k, oy = 25 / k;

  // The Ps axis's unit runs from its origin towards the first labelled tick.
  const MeasuredCanvas::Box* unit = c.text("0  (MPa)", oy - 3 / k);
  const MeasuredCanvas::Box* two = c.text("2", oy - 3 / k);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(two, nullptr);
  // Half an em at 6 pt: the office's faces set Latin and digits in such
  // columns, which leave the two texts 1.9 mm apart.
  const double column = 6 * 25.4 / 72 / 2;
  EXPECT_GE(two->left - unit->right, column)
      << "\"0  (MPa)\" ends " << two->left - unit->right << " mm before the tick label \"2\"";

  // "(M)" stands 4/k mm left of the depth axis: three half-em columns at
  // 6 pt (3.18 mm) cross it by 0.51 mm in the office's own faces, and by no
  // more here.
  const MeasuredCanvas::Box* depthUnit = c.text("(M)", oy);
  ASSERT_NE(depthUnit, nullptr);
  EXPECT_DOUBLE_EQ(depthUnit->left, ox - 4 / k);
  EXPECT_LE(depthUnit->right - ox, 3 * column - 4 / k + 0.01)
      << "\"(M)\" crosses the depth axis by " << depthUnit->right - ox << " mm";

  // Each layer's values stand above its boundary line, clear of it.
  int rows = 0;
  for (int l = 1; l <= 3; ++l) {
    const double y = oy + 15 * s.LayerDepth.at(l).num() / k;
    for (const auto& b : c.texts) {
      if (b.top != y - 3 / k) continue;
      ++rows;
      EXPECT_LE(b.bottom, y) << "layer " << l << " value \"" << b.text << "\" reaches "
                             << b.bottom - y << " mm below its line";
    }
  }
  EXPECT_EQ(rows, 3 * 4);
}

TEST(ScreenChart, PaintsAndSurvivesAResize) {
  ensureApplication();
  qtui::ScreenCanvas canvas;
  canvas.setFont(windowFont());
  canvas.setPalette(QPalette(Qt::black, Qt::white));
  canvas.resize(640, 600);
  canvas.show();

  CptState s = sampleHole("ZK-01");
  ScriptedDialogs d;
  d.input("1");
  canvas.cls();
  cptchart::Draw_Preview(s, canvas, d);
  keep(shot(canvas), "preview.png");

  cptchart::Draw_Chart(s, canvas);
  const QImage before = shot(canvas);
  keep(before, "chart.png");
  // The table frame's left edge at 10/1.5 mm, halfway down the table.
  const int fx = static_cast<int>(canvas.toPixelsX(10 / 1.5) + 0.5);
  const int fy = static_cast<int>(canvas.toPixelsY(70));
  EXPECT_TRUE(dark(before, fx, fy) || dark(before, fx - 1, fy) || dark(before, fx + 1, fy));
  EXPECT_FALSE(dark(before, fx + 8, fy + 3)) << "inside the stratum column";

  canvas.resize(900, 760);
  const QImage after = shot(canvas);
  EXPECT_EQ(after.copy(0, 0, before.width(), before.height()), before);

  canvas.cls();
  EXPECT_EQ(darkPixels(shot(canvas)), 0);
}

}  // namespace
}  // namespace kv::cpt
