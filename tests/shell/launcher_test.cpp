/*
 * Checks the start window through the Form that Launcher hands out: its size, its background
 * picture, its three buttons and what a click on them runs. Controls are reached by key, and the
 * callbacks are members assigned after construction, so a test can count calls or leave them
 * unset. Of the folder passed in, the tests check only the picture's path, compared as text.
 */
#include "shell/launcher.h"
#include "shell/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::shell {
namespace {

TEST(Launcher, WindowIsBorderlessCentredAndSizedInTwips) {
  Launcher l("/opt/kv");
  const Form& f = l.form();
  EXPECT_EQ(f.name(), "frmkorvane");
  EXPECT_EQ(f.caption, "Korvane");
  EXPECT_EQ(f.unit(), Unit::Twips);
  EXPECT_TRUE(f.borderless);
  EXPECT_TRUE(f.centred);
  EXPECT_FALSE(f.maximised);
  EXPECT_FALSE(f.fixedDialog);
  EXPECT_EQ(f.width, 7650);
  EXPECT_EQ(f.height, 6030);
}

TEST(Launcher, BackgroundPictureFillsTheWindowFromTheProgramFolder) {
  Launcher l("/opt/kv");
  const Form& f = l.form();
  ASSERT_FALSE(f.order().empty());
  // Declared first, so it lies beneath the buttons.
  const Control& pic = f.at(ControlId::fromText(f.order().front()));
  EXPECT_EQ(pic.kind, ControlKind::Picture);
  EXPECT_EQ(pic.text, "/opt/kv/splash.png");
  EXPECT_EQ(pic.geometry, (Geometry{0, 0, 7650, 6030}));
  EXPECT_EQ(pic.parent, "");
}

struct ButtonCase {
  Key<ControlKind::Button> key;
  double top;
  std::string caption;
  // Indexes the calls array in the test below, so the numbers must keep the order in which the
  // lambdas count there.
  int callback;  // 0 openCpt, 1 openSoil, 2 exitProgram
};

TEST(Launcher, ButtonsHaveTheirPlaceCaptionAndCallback) {
  const std::vector<ButtonCase> cases = {
      {ctl::cmdstart_jlct, 1440, "进入静力触探综合成果整理", 0},
      {ctl::start_shd, 2760, "进入土壤常规试验成果整理", 1},
      {ctl::cmdend_to_system, 4080, "退出本系统", 2},
  };
  for (const ButtonCase& bc : cases) {
    SCOPED_TRACE(bc.key.str());
    Launcher l("/opt/kv");
    int calls[3] = {0, 0, 0};
    l.openCpt = [&] { ++calls[0]; };
    l.openSoil = [&] { ++calls[1]; };
    l.exitProgram = [&] { ++calls[2]; };

    const Control& b = l.form().at(bc.key);
    EXPECT_EQ(b.kind, ControlKind::Button);
    EXPECT_EQ(b.caption, bc.caption);
    // Tops step by 1320 twips and a button is 855 high, which leaves 465 between neighbours.
    EXPECT_EQ(b.geometry, (Geometry{1800, bc.top, 4095, 855}));
    EXPECT_TRUE(b.enabled);
    EXPECT_TRUE(b.visible);

    l.form().click(bc.key);
    // Comparing all three counters catches a button wired to a wrong or a second callback:
    // start_shd must give 0, 1, 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(calls[i], i == bc.callback ? 1 : 0) << "callback " << i;
  }
}

TEST(Launcher, HasExactlyThePictureAndThreeButtons) {
  Launcher l("p");
  const std::vector<std::string> expected = {"imgsplash", "cmdstart_jlct", "start_shd",
                                             "cmdend_to_system"};
  // Sequence counts as well as names, so an added, dropped or moved control fails.
  EXPECT_EQ(l.form().order(), expected);
}

TEST(Launcher, ButtonsWithoutCallbacksDoNothing) {
  Launcher l("p");
  EXPECT_NO_THROW(l.form().click(ctl::cmdstart_jlct));
  EXPECT_NO_THROW(l.form().click(ctl::start_shd));
  EXPECT_NO_THROW(l.form().click(ctl::cmdend_to_system));
}

}  // namespace
}  // namespace kv::shell
