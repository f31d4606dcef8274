#include <cstdlib>

#include "soil_harness.h"

namespace kv::soil::test {
namespace {

// The example data file with the program folder's libraries, stored whole.
TEST(Example, EverySampleGivesPlausibleResults) {
  const std::string out =
      (std::filesystem::temp_directory_path() / "korvane-soil-example").string();
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  ScriptedDialogs dialogs;
  RecordingCanvas background(CanvasUnit::Twips, 9.75);
  SoilWindow w(dialogs, background, KORVANE_PROGRAMDIR);
  w.load();
  Form& f = w.form();
  f.click("cmdmain_init");
  f.click("cmdinit_ok");
  ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messages()[0];
  dialogs.open(std::string(KORVANE_EXAMPLES_DIR) + "/SOIL-SAMPLE.DAT");
  f.click("cmdmain_openfile");

  struct Expect {
    const char* no;
    bool limits;
    std::vector<const char*> emptyRows;  // rows whose container gives no value
  } samples[] = {{"T-1", true, {}},
                 {"T-2", false, {}},
                 // Pycnometer 77 is not in the library; ring 36 has volume 1.
                 {"T-3", true, {"txtbz(1)", "txthd(0)"}},
                 {"T-4", true, {}}};
  for (const Expect& e : samples) {
    SCOPED_TRACE(e.no);
    f.click("cmdmain_calculate");
    const SoilRecord& s = w.state();
    EXPECT_EQ(s.SampleNo, Value(e.no));
    EXPECT_NEAR(s.MeanGs.num(), 2.71, 0.04);
    EXPECT_NEAR(s.MeanRho.num(), 1.9, 0.08);
    EXPECT_GT(s.MeanW.num(), 0.15);
    EXPECT_LT(s.MeanW.num(), 0.40);
    for (const char* row : e.emptyRows) {
      EXPECT_EQ(f.at(row).text, "") << row;
      EXPECT_FALSE(f.at(row).enabled) << row;
    }
    if (e.limits) {
      EXPECT_GT(s.LimitWL.num(), 30);
      EXPECT_LT(s.LimitWL.num(), 60);
      EXPECT_GT(s.LimitWP, 15);
      EXPECT_LT(s.LimitWP, 30);
    } else {
      EXPECT_EQ(f.at("lblsyx_w").caption, "WL=  WP=");
    }
    dialogs.open(out + "/result.csv");
    f.click("cmdsavetofile");
    if (e.limits) {
      EXPECT_NE(s.SoilState, "");
    }
  }
  EXPECT_FALSE(f.at("cmdmain_calculate").enabled);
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
