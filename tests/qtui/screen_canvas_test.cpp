#include "qtui/screen_canvas.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include "qt_app.h"

namespace kv::qtui {
namespace {

bool dark(const QImage& img, double x, double y) {
  const int ix = qRound(x), iy = qRound(y);
  if (!img.rect().contains(ix, iy)) return false;
  return qGray(img.pixel(ix, iy)) < 100;
}

// Dark pixels inside a rectangle of the image.
int darkIn(const QImage& img, QRect r) {
  int n = 0;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

class ScreenCanvasTest : public testing::WithApp, public ::testing::Test {
 protected:
  ScreenCanvasTest() {
    testing::app();
    canvas.setPalette(QPalette(Qt::white));
    canvas.resize(400, 300);
    canvas.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  }
  QImage image() { return canvas.grab().toImage(); }
  ScreenCanvas canvas;
};

TEST_F(ScreenCanvasTest, DrawingSurvivesResizeAndRepaintUntilCls) {
  canvas.setDrawWidth(3);
  canvas.line(10, 10, 60, 10);  // millimetres
  canvas.box(20, 30, 50, 50);
  const double y = canvas.toPixelsY(10);
  const double x = canvas.toPixelsX(35);
  QImage before = image();
  EXPECT_TRUE(dark(before, x, y));
  EXPECT_FALSE(dark(before, x, y + 6));
  EXPECT_TRUE(dark(before, canvas.toPixelsX(20), canvas.toPixelsY(40)));   // left side
  EXPECT_FALSE(dark(before, canvas.toPixelsX(35), canvas.toPixelsY(40)));  // inside: no fill

  canvas.resize(520, 380);
  canvas.repaint();
  QImage after = image();
  EXPECT_EQ(after.size(), QSize(520, 380) * after.devicePixelRatio());
  EXPECT_TRUE(dark(after, x, y));
  EXPECT_TRUE(dark(after, canvas.toPixelsX(50), canvas.toPixelsY(40)));  // right side

  canvas.cls();
  EXPECT_EQ(canvas.itemCount(), 0u);
  EXPECT_EQ(canvas.currentX, 0);
  EXPECT_EQ(canvas.currentY, 0);
  QImage cleared = image();
  EXPECT_FALSE(dark(cleared, x, y));
  EXPECT_EQ(darkIn(cleared, cleared.rect()), 0);
}

TEST_F(ScreenCanvasTest, PrintedTextStandsAtTheCurrentPositionInItsFont) {
  canvas.setFontName("宋体");
  canvas.setFontSize(12);
  canvas.printAt(20, 40, Value("孔号"));
  // The text's top-left corner is at (20, 40) mm; the list end moved one line down.
  EXPECT_EQ(canvas.currentX, 0);
  EXPECT_NEAR(canvas.currentY, 40 + canvas.textHeight(), 1e-9);
  const QImage img = image();
  const int left = qRound(canvas.toPixelsX(20)), top = qRound(canvas.toPixelsY(40));
  const int w = qRound(canvas.toPixelsX(canvas.textWidth("孔号")));
  const int h = qRound(canvas.toPixelsY(canvas.textHeight()));
  EXPECT_GT(darkIn(img, QRect(left, top, w, h)), 10);
  EXPECT_EQ(darkIn(img, QRect(0, 0, left - 1, img.height())), 0) << "nothing left of the text";
  EXPECT_EQ(darkIn(img, QRect(0, 0, img.width(), top - 1)), 0) << "nothing above the text";
  // The line is the face's em box: one em high, the ink inside it.
  EXPECT_NEAR(canvas.textHeight(), 12 / 72.0 * 25.4, 1e-6);
  EXPECT_EQ(darkIn(img, QRect(0, top + h + 1, img.width(), img.height())), 0)
      << "nothing below the text's line";
}

TEST_F(ScreenCanvasTest, MetricsAreThoseOfTheFaceActuallyUsedInCanvasUnits) {
  canvas.setFontName("宋体");
  canvas.setFontSize(12);
  // A CJK glyph of the substituted face is one em wide: 12 pt = 12/72 inch.
  EXPECT_NEAR(canvas.textWidth("孔号孔号"), 4 * 12 / 72.0 * 25.4, 0.3);
  const double mm = canvas.textWidth("ABC");
  canvas.setUnit(Unit::Twips);
  EXPECT_NEAR(canvas.textWidth("ABC"), mm / 25.4 * 1440, 1e-6);
  canvas.setUnit(Unit::Millimetres);
  // Print zones count half-width columns: half an em in a Chinese face, the
  // face's own average in a Latin one.
  EXPECT_NEAR(canvas.averageCharWidth(), 6 / 72.0 * 25.4, 1e-9);
  canvas.setFontName("MS Sans Serif");
  const double em = 12 / 72.0 * 25.4;
  EXPECT_GT(canvas.averageCharWidth(), 0.4 * em);
  EXPECT_LT(canvas.averageCharWidth(), 0.6 * em);
  canvas.print({{Value("A"), ','}, {Value("B"), ';'}});
  EXPECT_NEAR(canvas.currentX, 14 * canvas.averageCharWidth() + canvas.textWidth("B"), 1e-9);
  canvas.setFontName("宋体");
  canvas.setUnit(Unit::Twips);
  canvas.setFontSize(24);
  EXPECT_NEAR(canvas.textWidth("孔号孔号"), 4 * 24 * 20.0, 4 * 24 * 20.0 * 0.02);
}

TEST_F(ScreenCanvasTest, SizesBelowTheWindowFacesSmallestDrawAtItsSmallest) {
  canvas.setFontName("宋体");
  canvas.setFontSize(8);
  const double at8 = canvas.textWidth("比贯入阻力");
  canvas.setFontSize(10 / 1.5 / 4);  // the chart's heading size
  EXPECT_DOUBLE_EQ(canvas.currentFont().pointSizeF(), 8);
  EXPECT_DOUBLE_EQ(canvas.textWidth("比贯入阻力"), at8) << "centring measures what is drawn";
  canvas.setFontSize(6);  // the plot's labels keep their size
  EXPECT_DOUBLE_EQ(canvas.currentFont().pointSizeF(), 6);
  canvas.setFontSize(16 / 3.0);
  EXPECT_DOUBLE_EQ(canvas.currentFont().pointSizeF(), 16 / 3.0);
}

// The view zoom changes how the drawing is shown, not what was drawn: the
// display list and the text metrics stay, the pixels scale.
TEST_F(ScreenCanvasTest, ViewZoomFitsTheFreeAreaScalesTheViewAndScrolls) {
  canvas.setFontSize(10);
  const double text = canvas.textWidth("深度");
  canvas.setDrawWidth(1);
  canvas.box(0, 0, 100, 60);  // larger than the free area at any true size here
  canvas.setZoomable(true);
  canvas.setFreeWidth(200);
  QCoreApplication::processEvents();
  ASSERT_TRUE(canvas.fitsWindow()) << "the start: fit, since 100 % does not fit";
  const double fit = canvas.viewScale();
  EXPECT_NEAR(canvas.toPixelsX(100) * fit, 192, 1.5) << "the box's width fills the free area";
  QImage img = image();
  EXPECT_TRUE(dark(img, canvas.toPixelsX(100) * fit, 20) ||
              dark(img, canvas.toPixelsX(100) * fit - 1, 20));
  EXPECT_EQ(darkIn(img, QRect(201, 0, 200, 300)), 0) << "nothing under the frames' area";
  EXPECT_FALSE(canvas.horizontalBar()->isVisible());

  canvas.setZoom(100);
  EXPECT_DOUBLE_EQ(canvas.viewScale(), 1) << "100 %: the window's own millimetres";
  EXPECT_NEAR(canvas.zoomPercent(), 100, 1e-9);
  // Ctrl + wheel and Ctrl + plus / minus step the zoom.
  QWheelEvent wheel(QPointF(50, 50), canvas.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&canvas, &wheel);
  EXPECT_NEAR(canvas.zoomPercent(), 125, 1e-9);
  QTest::keyClick(&canvas, Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(&canvas, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_NEAR(canvas.zoomPercent(), 80, 1e-9);
  canvas.setZoom(400);
  EXPECT_TRUE(canvas.horizontalBar()->isVisible()) << "larger than the area: scroll bars";
  EXPECT_TRUE(canvas.verticalBar()->isVisible());
  EXPECT_GT(canvas.horizontalBar()->maximum(), 0);

  EXPECT_EQ(canvas.itemCount(), 1u);
  EXPECT_DOUBLE_EQ(canvas.textWidth("深度"), text) << "metrics do not follow the view";
  canvas.fitToWindow();
  EXPECT_DOUBLE_EQ(canvas.viewScale(), fit);
}

// 适合窗口 enlarges a drawing smaller than the area as well as it shrinks a
// larger one, keeps the aspect ratio and stays in force through resizes; a
// zoom the user chose stays as chosen.
TEST_F(ScreenCanvasTest, FitEnlargesKeepsItsAspectAndFollowsResizes) {
  canvas.setDrawWidth(1);
  canvas.box(0, 0, 30, 20);  // about 113 x 76 pixels at 96 DPI
  canvas.setZoomable(true);
  QCoreApplication::processEvents();
  auto shown = [&] {
    return QSizeF(canvas.toPixelsX(30) * canvas.viewScale(),
                  canvas.toPixelsY(20) * canvas.viewScale());
  };
  ASSERT_TRUE(canvas.fitsWindow());
  EXPECT_GT(canvas.viewScale(), 2) << "a small drawing is enlarged to the area";
  EXPECT_NEAR(shown().width(), 392, 1.5) << "the width limits at 400 x 300";
  EXPECT_LE(shown().height(), 300);
  QImage img = image();
  EXPECT_TRUE(dark(img, shown().width() - 0.5, shown().height() / 2) ||
              dark(img, shown().width() - 1.5, shown().height() / 2));

  canvas.resize(800, 300);
  QCoreApplication::processEvents();
  EXPECT_NEAR(shown().height(), 292, 1.5) << "the height limits once the area is wide";
  EXPECT_NEAR(shown().width() / shown().height(), 1.5 * canvas.logicalDpiX() / canvas.logicalDpiY(),
              0.01);
  EXPECT_FALSE(canvas.horizontalBar()->isVisible());

  canvas.setZoom(150);
  canvas.resize(400, 300);
  QCoreApplication::processEvents();
  EXPECT_FALSE(canvas.fitsWindow());
  EXPECT_NEAR(canvas.zoomPercent(), 150, 1e-9) << "the chosen zoom survives the resize";
}

// The zoom commands carry their shortcuts window-wide; with the area's focus
// the arrow keys and Page Up / Down scroll a zoomed drawing, while a control
// inside the area keeps its keys to itself.
TEST_F(ScreenCanvasTest, ZoomShortcutsAndScrollingKeys) {
  canvas.setDrawWidth(1);
  canvas.box(0, 0, 150, 120);  // larger than 400 x 300 at 100 %
  canvas.setZoomable(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(canvas.focusPolicy(), Qt::StrongFocus) << "Tab and a click reach the drawing";
  QStringList menu;
  for (QAction* a : canvas.zoomActions())
    menu << a->text() + QLatin1Char('=') + a->shortcut().toString(QKeySequence::PortableText);
  EXPECT_EQ(menu, QStringList({QStringLiteral("100%=Ctrl+0"), QStringLiteral("适合窗口=Ctrl+9"),
                               QStringLiteral("放大=Ctrl++"), QStringLiteral("缩小=Ctrl+-")}));

  canvas.activateWindow();
  canvas.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
  const double fit = canvas.viewScale();
  QTest::keyClick(&canvas, Qt::Key_0, Qt::ControlModifier);
  EXPECT_NEAR(canvas.zoomPercent(), 100, 1e-9);
  QTest::keyClick(&canvas, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_NEAR(canvas.zoomPercent(), 125, 1e-9);
  QTest::keyClick(&canvas, Qt::Key_9, Qt::ControlModifier);
  EXPECT_TRUE(canvas.fitsWindow());
  EXPECT_DOUBLE_EQ(canvas.viewScale(), fit);

  QTest::keyClick(&canvas, Qt::Key_0, Qt::ControlModifier);
  QScrollBar* v = canvas.verticalBar();
  QScrollBar* h = canvas.horizontalBar();
  ASSERT_TRUE(v->isVisible() && h->isVisible());
  const QPointF origin = canvas.toWidget(0, 0);
  QTest::keyClick(&canvas, Qt::Key_Down);
  EXPECT_EQ(v->value(), v->singleStep());
  QTest::keyClick(&canvas, Qt::Key_PageDown);
  EXPECT_EQ(v->value(), std::min(v->maximum(), v->singleStep() + v->pageStep()));
  QTest::keyClick(&canvas, Qt::Key_Right);
  EXPECT_EQ(h->value(), h->singleStep());
  EXPECT_EQ(canvas.toWidget(0, 0), origin - QPointF(h->value(), v->value()))
      << "the drawing moves with the bars";
  QTest::keyClick(&canvas, Qt::Key_PageUp);
  QTest::keyClick(&canvas, Qt::Key_Up);
  EXPECT_EQ(v->value(), 0);

  // A child control's unused arrow key travels up to the area: no scroll.
  QWidget child(&canvas);
  child.setFocusPolicy(Qt::StrongFocus);
  child.show();
  child.setFocus();
  QTest::keyClick(&child, Qt::Key_Down);
  EXPECT_EQ(v->value(), 0);
}

TEST_F(ScreenCanvasTest, NegativeCoordinatesAreKeptAndDrawnOffTheWidget) {
  canvas.setDrawWidth(3);
  canvas.line(-10, 5, 20, 5);
  EXPECT_EQ(canvas.itemCount(), 1u);
  const QImage img = image();
  EXPECT_TRUE(dark(img, 2, canvas.toPixelsY(5)));
}

// A tooltip shows over its rectangle of the drawing, also zoomed and
// scrolled, and goes with the drawing.
TEST_F(ScreenCanvasTest, ToolTipsShowOverTheirRectangleUntilCleared) {
  ScreenCanvas c;
  c.resize(600, 600);
  c.setZoomable(true);
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  c.line(0, 0, 200, 200);  // larger than the widget: scroll bars
  c.toolTip(10, 20, 50, 40, "第1层");
  c.toolTip(10, 40, 50, 60, "第2层");
  c.setZoom(150);
  c.verticalBar()->setValue(30);
  auto tipAt = [&](double x, double y) {
    const QPoint at = c.toWidget(x, y).toPoint();
    QHelpEvent e(QEvent::ToolTip, at, c.mapToGlobal(at));
    QApplication::sendEvent(&c, &e);
    // Outside every rectangle the event is left to the widget's parent.
    return e.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(30, 30), QStringLiteral("第1层"));
  EXPECT_EQ(tipAt(30, 45), QStringLiteral("第2层"));
  EXPECT_EQ(tipAt(30, 70), QString());
  c.cls();
  EXPECT_EQ(tipAt(30, 30), QString());
}

}  // namespace
}  // namespace kv::qtui
