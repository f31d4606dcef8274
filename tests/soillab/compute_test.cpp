#include "soil_harness.h"
#include "soillab/controls.h"
#include "soillab/report.h"

namespace kv::soil::test {
namespace {

using Compute = SoilHarness;

// The worked rows: Gs 2.7027, rho 2, w 0.25; boxes 1..6 also carry the
// limit rows 0.30, 0.30, 0.32, 0.32, 0.40, 0.40 with cone readings 5, 10, 18.
const std::initializer_list<std::string> kSample = {
    "t,a,b",   "K1,1,S1", "1,1,6,1", "1,60,156.3", "1,160",   "1,45,40", "2,45,40",
    "3,45,40", "4,45,40", "5,45,40", "6,48,40",    "5,10,18", "5,10,18", "1,46,40",
    "2,46,40", "3,53,45", "4,53,45", "5,48,40",    "6,48,40"};

TEST_F(Compute, RowsAndMeansOfTheWorkedExamples) {
  standardLibraries();
  firstSample(kSample);
  EXPECT_EQ(text(soil::ctl::txtbz[0]), "2.7027");
  EXPECT_TRUE(form().at(soil::ctl::chkbz[0]).checked);
  EXPECT_EQ(caption(soil::ctl::lblbz_g), "G=2.70");
  EXPECT_EQ(text(soil::ctl::txthd[0]), "2.0000");
  EXPECT_EQ(caption(soil::ctl::lblhd_r), "R=2.00");
  EXPECT_EQ(text(soil::ctl::txthsl[0]), "25.0000");
  EXPECT_EQ(text(soil::ctl::txthsl[5]), "40.0000");
  // Rows 4 to 6 enter the mean: (5 * 0.25 + 0.40) / 6 = 27.50 %.
  EXPECT_EQ(caption(soil::ctl::lblhsl_w), "W=27.50");
  // In single precision: five times 0.25 sums exactly to 1.25, plus 0.40 is
  // the single 1.65, and 1.65 / 6 is the single 0.275.
  EXPECT_EQ(st().MeanW, Value::single(0.275f));
  EXPECT_TRUE(st().MeanGs.isSingle());
  // Rows beyond the counts are empty and cannot be confirmed.
  EXPECT_EQ(text(soil::ctl::txtbz[1]), "");
  EXPECT_EQ(caption(soil::ctl::lblbz[1]), "");
  EXPECT_FALSE(form().at(soil::ctl::chkbz[1]).enabled);
  EXPECT_FALSE(form().at(soil::ctl::lblbz[1]).enabled);
  // The limits of the worked example.
  EXPECT_EQ(caption(soil::ctl::lblsyxh1[2]), "18");
  EXPECT_EQ(caption(soil::ctl::lblsyx_w), "WL=41.14    WP=24.40");
  EXPECT_EQ(Format(st().LimitWL, "##0.00"), "41.14");
  EXPECT_EQ(Format(st().LimitWP, "##0.00"), "24.40");
}

TEST_F(Compute, ConfirmBoxesRecomputeTheirTest) {
  standardLibraries();
  // As the worked sample, but limit row 5 at 0.44: group 2 averages 0.42.
  std::vector<std::string> lines(kSample);
  lines.back() = "6,48.8,40";
  writeBytes(path("S.DAT"), gbkLines(lines));
  loadLibraries();
  openData("S.DAT");
  form().click(soil::ctl::cmdmain_calculate);
  // Row 5: (48.8 - 40) / (40 - 20) = 0.44; group 2: (0.40 + 0.44) / 2 = 0.42,
  // x3 = lg 42 = 1.6232. With x0 = 1.4911, y0 = 0.8495, y3 = 1.2553:
  // X = 0.4505 * 0.1321 / 0.4058 + 1.4911 = 1.6378, WL = 10 ^ X = 43.43;
  // hho = 43.43 / (0.524 * 43.43 - 7.606) = 2.866, hp = 0.4573;
  // xp = (0.4573 - 0.8495) * 0.3256 + 1.4911 = 1.3635, WP = 10 ^ xp = 23.09.
  const std::string bothRows = "WL=43.43    WP=23.09";
  EXPECT_EQ(caption(soil::ctl::lblsyx_w), bothRows);
  struct Step {
    ControlId click;
    ControlId label;
    const char* want;
  } steps[] = {
      {soil::ctl::chkbz[0], soil::ctl::lblbz_g, "G=0.00"},
      {soil::ctl::chkbz[0], soil::ctl::lblbz_g, "G=2.70"},
      {soil::ctl::chkhd[0], soil::ctl::lblhd_r, "R=0.00"},
      {soil::ctl::chkhsl[5], soil::ctl::lblhsl_w, "W=25.00"},
      // Unticking row 5 of the limits: group 2's mean is row 4's value alone.
      {soil::ctl::chksyx[5], soil::ctl::lblsyx_w, "WL=41.14    WP=24.40"},
      {soil::ctl::chksyx[0], soil::ctl::lblsyx_w, "WL=41.14    WP=24.40"},
      {soil::ctl::chksyx[5], soil::ctl::lblsyx_w, ""},
  };
  for (const Step& s : steps) {
    form().click(s.click);
    EXPECT_EQ(caption(s.label), *s.want ? s.want : bothRows) << s.click;
  }
  EXPECT_EQ(st().MeanRho, Value::single(0));
  for (int k : {1, 2, 3, 4, 5}) form().click(soil::ctl::chksyx[k]);
  EXPECT_EQ(caption(soil::ctl::lblsyx_w), "WL=1.00    WP=1.00");
  EXPECT_EQ(st().LimitWP, 1.0f);
}

TEST_F(Compute, RowWithAZeroDivisorHasNoValue) {
  // Box 1 of mass 20 with a dry mass of 20; pycnometer row with Ms + M1 - M2 = 0.
  standardLibraries();
  firstSample({"t,a,b", "K,1,S", "1,0,2,0", "1,60,160", "1,45,20", "2,45,40"});
  EXPECT_EQ(text(soil::ctl::txtbz[0]), "");
  EXPECT_FALSE(form().at(soil::ctl::chkbz[0]).enabled);
  EXPECT_EQ(caption(soil::ctl::lblbz[0]), "比重瓶编号1");
  EXPECT_EQ(text(soil::ctl::txthsl[0]), "");
  EXPECT_FALSE(form().at(soil::ctl::chkhsl[0]).checked);
  EXPECT_EQ(text(soil::ctl::txthsl[1]), "25.0000");
  EXPECT_EQ(caption(soil::ctl::lblhsl_w), "W=25.00");
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Compute, UndefinedLimitLineLeavesTheLimitsAtZero) {
  struct Case {
    const char* name;
    std::string h1, h2;
  } cases[] = {
      {"all readings 0", "0,0,0", "0,0,0"},
      {"equal readings", "10,10,10", "10,10,10"},
  };
  standardLibraries();
  loadLibraries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file("S.DAT", {"t,a,b", "K,1,S", "0,0,0,1", c.h1, c.h2, "1,46,40", "2,46,40", "3,53,45",
                   "4,53,45", "5,48,40", "6,48,40"});
    form().click(soil::ctl::cmdmain_next);
    openData("S.DAT");
    form().click(soil::ctl::cmdmain_calculate);
    EXPECT_EQ(caption(soil::ctl::lblsyx_w), "WL=  WP=");
    EXPECT_EQ(st().LimitWL, Value(0));
    EXPECT_EQ(st().LimitWP, 0.0f);
    form().click(soil::ctl::chksyx[1]);  // recomputing keeps them so
    EXPECT_EQ(caption(soil::ctl::lblsyx_w), "WL=  WP=");
    form().click(soil::ctl::cmdnosave);
  }
}

TEST(Limits, LogTenAndThePointsOfTheWorkedExample) {
  EXPECT_TRUE(Log_Ten(0).isEmpty());
  EXPECT_TRUE(Log_Ten(-3).isEmpty());
  EXPECT_DOUBLE_EQ(Log_Ten(1000).num(), 3);
  SoilRecord s;
  for (int g = 0; g < 3; ++g) s.ConeH1[g] = s.ConeH2[g] = Value(g == 0 ? 5.0 : g == 1 ? 10 : 18);
  const LimitPoints p = computeLimits({0.30f, 0.32f, 0.40f}, s);
  ASSERT_TRUE(p.defined());
  struct Row {
    const char* name;
    double value;
    const char* shown;
  } rows[] = {
      {"x1", p.x[0].num(), "1.477"}, {"y1", p.y[0].num(), "0.699"}, {"x2", p.x[1].num(), "1.505"},
      {"y2", p.y[1].num(), "1.000"}, {"x3", p.x[2].num(), "1.602"}, {"y3", p.y[2].num(), "1.255"},
      {"x0", p.x0, "1.491"},         {"y0", p.y0, "0.849"},         {"X", p.X, "1.614"},
      {"WL", p.WL, "41.14"},         {"hho", p.hho, "2.949"},       {"hp", p.hp.num(), "0.470"},
      {"xp", p.xp, "1.387"},         {"WP", p.WP, "24.40"}};
  for (const Row& r : rows)
    EXPECT_EQ(Format(r.value, r.name[0] == 'W' ? "##0.00" : "###0.000"), r.shown) << r.name;
}

// The report is written from the sample's values and the rows confirmed
// alone: a copy of the sample, with a row left out, gives its own mean lines
// whatever the window's boxes show.
TEST_F(Compute, TheReportComesFromTheValuesAndTheRowsConfirmed) {
  standardLibraries();
  firstSample(kSample);
  struct Case {
    const char* what;
    int leftOut;  // water content row not confirmed, -1: none
    const char* meanLine;
    float mean;
  };
  const Case cases[] = {
      {"every row", -1, "W = (0.250 + 0.250 + 0.250 + 0.250 + 0.250 + 0.400) / 6 = 0.275", 0.275f},
      {"the sixth row left out", 5, "W = (0.250 + 0.250 + 0.250 + 0.250 + 0.250) / 5 = 0.250",
       0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoilRecord s = st();
    ConfirmedRows rows;
    rows.bz = {true, false, false};
    rows.hd = {true, false, false};
    rows.hsl.fill(true);
    rows.syx.fill(true);
    if (c.leftOut >= 0) rows.hsl[static_cast<std::size_t>(c.leftOut)] = false;
    RecordWriter f;
    Write_Calculate(f, s, rows);
    EXPECT_NE(f.bytes().find(std::string(c.meanLine) + "\r\n"), std::string::npos) << f.bytes();
    EXPECT_NE(f.bytes().find("G = (2.703) / 1 = 2.703\r\n"), std::string::npos);
    EXPECT_EQ(s.MeanW, Value::single(c.mean));
  }
  // The window's own sample is left as it was.
  EXPECT_EQ(st().MeanW, Value::single(0.275f));
}

}  // namespace
}  // namespace kv::soil::test
