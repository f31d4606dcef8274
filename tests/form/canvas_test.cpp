#include <gtest/gtest.h>

#include "support/recording_canvas.h"

namespace kv {
namespace {

constexpr double kMm = 25.4 / 72;  // one point in millimetres

TEST(Canvas, PrintItemsFollowTheCurrentPositionAndZones) {
  RecordingCanvas c(Unit::Millimetres, 10);  // em = 10 pt
  const double col = 5 * kMm;                // half an em per column
  c.currentX = 3;
  c.currentY = 7;
  // "g=" ; 2.7 , "r=" ; 1.95
  c.print({{"g=", ';'}, {2.7, ','}, {"r=", ';'}, {1.95, 0}});
  auto t = c.texts();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].text, "g=");
  EXPECT_NEAR(t[0].x1, 3, 1e-9);
  EXPECT_EQ(t[1].text, " 2.7 ");  // printed number form
  EXPECT_NEAR(t[1].x1, 3 + 2 * col, 1e-9);
  EXPECT_NEAR(t[2].x1, 14 * col, 1e-9);  // next zone of 14 average widths
  EXPECT_EQ(t[3].text, " 1.95 ");
  EXPECT_NEAR(t[3].x1, 16 * col, 1e-9);
  // End of list: left edge, one line down.
  EXPECT_NEAR(c.currentX, 0, 1e-12);
  EXPECT_NEAR(c.currentY, 7 + 10 * kMm, 1e-9);
}

TEST(Canvas, OpenLineAndEmptyList) {
  RecordingCanvas c(Unit::Twips, 9.75);
  c.print({{"a", ';'}});  // the line stays open
  // One column: half of an em of 9.75 pt at 20 twips a point.
  EXPECT_NEAR(c.currentX, 9.75 * 20 / 2, 1e-9);
  EXPECT_EQ(c.currentY, 0);
  c.print({});  // an empty list ends the line
  EXPECT_EQ(c.currentX, 0);
  EXPECT_NEAR(c.currentY, 9.75 * 20, 1e-9);  // one em
  c.print({{Value(), 0}});                   // an empty value draws nothing
  EXPECT_EQ(c.texts().size(), 1u);
}

// A text that fills its zone exactly ends at the next zone's start, and ','
// then moves on one more zone: the same columns as a file record's.
TEST(Canvas, ZoneAfterAFullZoneIsTheOneBeyond) {
  RecordingCanvas c(Unit::Millimetres, 10);
  const double col = 5 * kMm;
  c.print({{"12345678901234", ','}, {"x", 0}});
  EXPECT_NEAR(c.findText("x").x1, 28 * col, 1e-9);
}

TEST(Canvas, PrintAtPlacesTheTopLeftCornerAndRecordsTheFont) {
  RecordingCanvas c;
  c.setFontSize(6);
  c.setDrawWidth(3);
  c.printAt(-2.5, -21.333, Value(-0.5));
  c.line(0, 0, 1, 1);
  const auto& t = c.findText("-.5 ");
  EXPECT_EQ(t.x1, -2.5);
  EXPECT_EQ(t.y1, -21.333);
  EXPECT_EQ(t.fontSize, 6);
  EXPECT_EQ(c.ofType(CanvasOp::Type::Line).at(0).drawWidth, 3);
  EXPECT_THROW(c.findText("nothing"), std::out_of_range);
  // A double-byte character is two columns wide.
  EXPECT_NEAR(c.textWidth("钻孔"), 4 * 3 * kMm, 1e-9);
}

}  // namespace
}  // namespace kv
