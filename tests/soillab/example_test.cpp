#include <cstdlib>

#include "soil_harness.h"
#include "soillab/controls.h"

namespace kv::soil::test {
namespace {

// The example data file with the program folder's libraries, stored whole.
TEST(Example, EverySampleGivesPlausibleResults) {
  const std::string out = kv::test::freshTestFolder("korvane-soil-").string();
  ScriptedDialogs dialogs;
  RecordingCanvas background(Unit::Twips, 9.75);
  SoilWindow w(dialogs, background, KORVANE_PROGRAMDIR);
  w.load();
  Form& f = w.form();
  f.click(soil::ctl::cmdmain_init);
  f.click(soil::ctl::cmdinit_ok);
  ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messages()[0];
  dialogs.open(std::string(KORVANE_EXAMPLES_DIR) + "/SOIL-SAMPLE.DAT");
  f.click(soil::ctl::cmdmain_openfile);

  // The labels worked out by hand from the file and the libraries; for T-1:
  // pycnometer 3 (146.543, 46.179) with 60.639 and 155.667 gives
  // 14.460 / (14.460 + 146.543 - 155.667) = 2.7099, pycnometer 17 gives
  // 15.231 / 5.616 = 2.7121, so G = 2.71; rings 5 and 12 give
  // (154.70 - 38.90) / 60 = 1.9300 and (157.72 - 41.62) / 60 = 1.9350, R = 1.93;
  // boxes 21 and 22 give 6.11 / 25.333 = 0.2412 and 8.10 / 33.35 = 0.2429,
  // W = 24.20. The limit labels are the cone computation on the readings
  // 4.1/4.3, 10.0/10.2, 17.7/17.9, worked the same way.
  struct Expect {
    const char* no;
    bool limits;
    std::vector<ControlId> emptyRows;  // rows whose container gives no value
    const char *g, *r, *w, *wlwp;      // the four result labels
  } samples[] = {{"T-1", true, {}, "G=2.71", "R=1.93", "W=24.20", "WL=36.53    WP=19.75"},
                 {"T-2", false, {}, "G=2.69", "R=1.88", "W=27.63", "WL=  WP="},
                 // Pycnometer 77 is not in the library; ring 36 has volume 1.
                 {"T-3",
                  true,
                  {soil::ctl::txtbz[1], soil::ctl::txthd[0]},
                  "G=2.72",
                  "R=1.91",
                  "W=21.60",
                  "WL=42.00    WP=23.84"},
                 {"T-4", true, {}, "G=2.74", "R=1.84", "W=35.04", "WL=53.92    WP=28.61"}};
  for (const Expect& e : samples) {
    SCOPED_TRACE(e.no);
    f.click(soil::ctl::cmdmain_calculate);
    const SoilRecord& s = w.state();
    EXPECT_EQ(s.SampleNo, Value(e.no));
    EXPECT_NEAR(s.MeanGs.num(), 2.71, 0.04);
    EXPECT_NEAR(s.MeanRho.num(), 1.9, 0.08);
    EXPECT_GT(s.MeanW.num(), 0.15);
    EXPECT_LT(s.MeanW.num(), 0.40);
    EXPECT_EQ(f.at(soil::ctl::lblbz_g).caption, e.g);
    EXPECT_EQ(f.at(soil::ctl::lblhd_r).caption, e.r);
    EXPECT_EQ(f.at(soil::ctl::lblhsl_w).caption, e.w);
    EXPECT_EQ(f.at(soil::ctl::lblsyx_w).caption, e.wlwp);
    for (const ControlId& row : e.emptyRows) {
      EXPECT_EQ(f.at(row).text, "") << row;
      EXPECT_FALSE(f.at(row).enabled) << row;
    }
    if (e.limits) {
      EXPECT_GT(s.LimitWL.num(), 30);
      EXPECT_LT(s.LimitWL.num(), 60);
      EXPECT_GT(s.LimitWP, 15);
      EXPECT_LT(s.LimitWP, 30);
    } else {
      EXPECT_EQ(f.at(soil::ctl::lblsyx_w).caption, "WL=  WP=");
    }
    dialogs.open(out + "/result.csv");
    f.click(soil::ctl::cmdsavetofile);
    if (e.limits) {
      EXPECT_NE(s.SoilState, "");
    }
  }
  EXPECT_FALSE(f.at(soil::ctl::cmdmain_calculate).enabled);
  EXPECT_TRUE(dialogs.messages().empty());
  const std::string csv = gbkToUtf8(readBytes(out + "/result.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5 + 4);
  EXPECT_NE(csv.find("高液限"), std::string::npos);
  EXPECT_GT(fileLength(out + "/RESULT.OUT"), 0u);
  if (std::getenv("KORVANE_KEEP_EXAMPLE")) return;
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace kv::soil::test
