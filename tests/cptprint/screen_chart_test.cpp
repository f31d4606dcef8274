// The results chart on the window's drawing surface: it stays where it was
// drawn when the window is resized and repainted, and clearing removes it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include "cptchart/chart.h"
#include "qt_fixtures.h"
#include "qtui/screen_canvas.h"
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

TEST(ScreenChart, PaintsAndSurvivesAResize) {
  ensureApplication();
  qtui::ScreenCanvas canvas;
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(8.25);
  font.setBold(true);
  canvas.setFont(font);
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
