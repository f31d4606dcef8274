/*
 * Drives a soil window through its form as a user would and checks what shows on the controls, in
 * the state record and in the scripted dialogs. The harness builds and loads a fresh window in a
 * scratch folder for each test, so a test writes its files and queues its dialog answers before
 * the click that needs them. The clicks have an order: confirming the libraries or starting the
 * next round frees the open command, opening a data file frees the calculate command, and
 * calculating shows the check frame. That frame keeps the command frame disabled until it is
 * closed.
 */
#include <sys/stat.h>

#include "soil_harness.h"
#include "soillab/controls.h"
#include "support/deadline.h"

namespace kv::soil::test {
namespace {

using Window = SoilHarness;

TEST_F(Window, StartsWithOnlyTheCommandFrame) {
  const Form& f = form();
  EXPECT_EQ(f.caption, "土壤常规试验成果整理");
  EXPECT_EQ(f.unit(), Unit::Twips);
  EXPECT_EQ(f.font, (Font{"MS Sans Serif", 9.75, false}));
  EXPECT_TRUE(f.maximised);
  EXPECT_EQ(f.escapeKey, soil::ctl::cmdnosave);
  EXPECT_TRUE(f.reachable(soil::ctl::cmdmain_init));
  EXPECT_TRUE(f.reachable(soil::ctl::cmdmain_next));
  EXPECT_TRUE(f.reachable(soil::ctl::cmdquit));
  EXPECT_FALSE(f.at(soil::ctl::cmdmain_openfile).enabled);
  EXPECT_FALSE(f.at(soil::ctl::cmdmain_calculate).enabled);
  EXPECT_FALSE(f.at(soil::ctl::Framinit).visible);
  EXPECT_FALSE(f.at(soil::ctl::Framcheckresult).visible);
  // The number of blanks counts: once a sample has been calculated the caption is rewritten with
  // two blanks, as the file cycle below checks.
  EXPECT_EQ(caption(soil::ctl::lblsyx_w), "WL=        WP=");
  EXPECT_EQ(caption(soil::ctl::cmdmain_next), " 进入下一轮");
  EXPECT_EQ(caption(soil::ctl::cmdmain_calculate), "计    算");
  EXPECT_EQ(text(soil::ctl::txtbzp_name), "BZP.DAT");
  EXPECT_EQ(text(soil::ctl::txthd_name), "HD.DAT");
  EXPECT_EQ(text(soil::ctl::txtlh_name), "LH.DAT");
  // Control arrays and their places.
  EXPECT_EQ(f.at(soil::ctl::txtsyx[5]).geometry, (Geometry{1440, 1080 + 360 * 5, 1332, 288}));
  EXPECT_EQ(f.at(soil::ctl::chkhsl[5]).geometry.top, 360 + 480 * 5);
  EXPECT_EQ(f.at(soil::ctl::lblsyxh2[2]).geometry, (Geometry{1080 + 960 * 2, 720, 732, 252}));
  EXPECT_EQ(f.at(soil::ctl::chkbz[2]).parent, "Framcheckbz");
  EXPECT_EQ(f.at(soil::ctl::mnuabout).shortcut, "F1");
  // Row labels reach the value box at 1440, in a face small enough for a
  // pycnometer number of three digits.
  for (const auto& label :
       {soil::ctl::lblbz[2], soil::ctl::lblhd[0], soil::ctl::lblhsl[5], soil::ctl::lblsyx[3]}) {
    EXPECT_EQ(f.at(label).geometry.left + f.at(label).geometry.width, 1440) << label;
    EXPECT_EQ(f.at(label).font, (Font{"MS Sans Serif", 9, false})) << label;
  }
  // The separator has a height to be drawn in.
  EXPECT_EQ(f.at(soil::ctl::Line1).geometry, (Geometry{360, 2040, 2172, 30}));
}

TEST_F(Window, LibraryEntryCancelAndConfirm) {
  form().click(soil::ctl::cmdmain_init);
  EXPECT_TRUE(form().at(soil::ctl::Framinit).visible);
  EXPECT_FALSE(form().reachable(soil::ctl::cmdmain_openfile));
  // The quit command was reachable at the start, so this is the line that shows the open library
  // frame blocking the command frame; the open command was disabled anyway.
  EXPECT_FALSE(form().reachable(soil::ctl::cmdquit));
  form().click(soil::ctl::cmdinit_cancel);
  EXPECT_FALSE(form().at(soil::ctl::Framinit).visible);
  EXPECT_TRUE(form().reachable(soil::ctl::cmdquit));
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_openfile).enabled);
  EXPECT_TRUE(st().BzpFile.isEmpty());

  // The libraries are written only now, since the cancelled entry above has to get by without
  // them.
  standardLibraries();
  form().click(soil::ctl::cmdmain_init);
  // The blanks around the name must be dropped before it is joined to the folder, or the path
  // compared below would not match. The other two names stay as loaded.
  form().type(soil::ctl::txthd_name, "  HD.DAT ");
  form().click(soil::ctl::cmdinit_ok);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(st().BzpFile.str(), path("BZP.DAT"));
  EXPECT_EQ(st().HdFile.str(), path("HD.DAT"));
  EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_openfile));
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
  // The ring row is 1,40,60, that is number, mass and volume, so ring 1 lands at index 0 with
  // volume 60.
  EXPECT_EQ(st().HdLibVolume[0], Value(60.0));
}

TEST_F(Window, ResizePlacesFramesAndResetsTheMenuCounter) {
  form().resize(19200, 11000);
  // The left edge is 19200 - 2895 - 120 = 16185, which keeps a margin of 120 at the right.
  EXPECT_EQ(form().at(soil::ctl::Frammain).geometry,
            (Geometry{19200 - 2895 - 120, 10, 2895, 6015}));
  EXPECT_EQ(form().at(soil::ctl::Framcheckresult).geometry.left, 40);
  EXPECT_EQ(form().at(soil::ctl::Framcheckresult).geometry.top, 10);
  // The top is 6135, while the command frame ends at 10 + 6015 = 6025, so the two frames stay 110
  // apart.
  EXPECT_EQ(form().at(soil::ctl::Framinit).geometry,
            (Geometry{19200 - 8172 - 120, 6015 + 120, 8172, 1812}));

  // An odd click count hides the frame and an even one shows it. Here the count goes to 1, back to
  // 0 on the resize, then to 1 (still hidden) and 2 (shown). Without the reset the second click
  // would already show the frame.
  form().click(soil::ctl::mnumenu_button);
  EXPECT_FALSE(form().at(soil::ctl::Frammain).visible);
  form().resize(19000, 11000);  // counter back to 0, frame stays hidden
  form().click(soil::ctl::mnumenu_button);
  EXPECT_FALSE(form().at(soil::ctl::Frammain).visible);
  form().click(soil::ctl::mnumenu_button);
  EXPECT_TRUE(form().at(soil::ctl::Frammain).visible);
  EXPECT_EQ(st().MenuClicks, 2);
}

TEST_F(Window, MenusWithoutActionAndTheAboutItem) {
  int shown = 0;
  form().click(soil::ctl::mnuabout);  // no about box wired: nothing happens
  // The callback is set after the first click, so the count of 1 below can come only from F1.
  window->showAbout = [&] { ++shown; };
  EXPECT_TRUE(form().shortcut("F1"));
  form().click(soil::ctl::mnufile_openfile);
  form().click(soil::ctl::mnuother_more);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_openfile).enabled);
  // An empty list shows that the menu's open item does not bring up the file dialog as the open
  // command does.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Window, NextRoundBeforeLibrariesLeavesEveryRowEmpty) {
  file("S.DAT",
       {"\"t\",\"a\",\"b\"", "\"K1\",1,\"S1\"", "1,1,1,0", "1,60,156.3", "1,160", "1,45,40"});
  // The next round frees the open command without any library being loaded, which is how a sample
  // gets calculated against empty libraries.
  form().click(soil::ctl::cmdmain_next);
  EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_openfile));
  openData("S.DAT");
  form().click(soil::ctl::cmdmain_calculate);
  for (const soil::ctl::TestRows& rows :
       {soil::ctl::bzRows, soil::ctl::hdRows, soil::ctl::hslRows}) {
    EXPECT_EQ(text(rows.value[0]), "") << rows.value.name;
    EXPECT_FALSE(form().at(rows.confirm[0]).enabled) << rows.value.name;
  }
  // The number comes from the data file, so it is shown even though no library entry matches it.
  EXPECT_EQ(caption(soil::ctl::lblbz[0]), "比重瓶编号1");
  EXPECT_EQ(caption(soil::ctl::lblbz_g), "G=0.00");
}

TEST_F(Window, CycleThroughAFile) {
  standardLibraries();
  file("S.DAT", {"\"t\",\"a\",\"b\"", "\"K1\",1,\"S1\"", "1,0,0,0", "1,60,156.3", "\"K2\",2,\"S2\"",
                 "0,1,0,0", "1,160"});
  loadLibraries();
  openData("S.DAT");
  // This must stop the test on failure, because the next line takes the first element.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  const FileDialogSpec& dialog = dialogs.shown[0].file;
  EXPECT_EQ(dialog.filter, "DATA FILE(*.DAT)|*.DAT|ALL FILES(*.*)|*.*");
  EXPECT_EQ(dialog.defaultExt, "*.DAT");
  EXPECT_EQ(dialog.startDir, dir);
  EXPECT_TRUE(dialog.mustExist) << "a data file is read, so only an existing one is taken";
  EXPECT_EQ(st().HeadTitle, Value("t"));
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_openfile).enabled);

  form().click(soil::ctl::cmdmain_calculate);
  EXPECT_TRUE(form().at(soil::ctl::Framcheckresult).visible);
  EXPECT_FALSE(form().at(soil::ctl::Frammain).enabled);
  EXPECT_EQ(caption(soil::ctl::cmdmain_calculate), "计算(下一个)");
  EXPECT_EQ(caption(soil::ctl::lblsyx_w), "WL=  WP=");
  // The command itself stays enabled; it is the disabled frame around it that keeps it out of
  // reach.
  EXPECT_TRUE(form().at(soil::ctl::cmdmain_calculate).enabled);
  // Escape works through the form's escape key, which is the command that closes the check frame
  // without saving.
  form().pressEscape();
  EXPECT_FALSE(form().at(soil::ctl::Framcheckresult).visible);

  form().click(soil::ctl::cmdmain_calculate);  // the last sample closes the file
  EXPECT_FALSE(window->dataFileOpen());
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
  EXPECT_EQ(text(soil::ctl::txtwz), "K2");
  // Ring 1 has mass 40 and volume 60, so a reading of 160 gives (160 - 40) / 60 = 2.0000.
  EXPECT_EQ(text(soil::ctl::txthd[0]), "2.0000");
  form().click(soil::ctl::cmdnosave);
  EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_next));

  form().click(soil::ctl::cmdmain_next);
  EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_openfile));
  openData("S.DAT");
  EXPECT_EQ(caption(soil::ctl::cmdmain_calculate), "计    算");
  EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_calculate));
  form().click(soil::ctl::cmdmain_init);  // resets the sample, keeps the file open
  form().click(soil::ctl::cmdinit_cancel);
  EXPECT_TRUE(window->dataFileOpen());
  // The reset leaves a single blank, not an empty value, and cancelling the library entry does not
  // bring the old sample back.
  EXPECT_EQ(st().SampleSite, Value(" "));
  form().click(soil::ctl::cmdquit);
  EXPECT_TRUE(form().closed());
  EXPECT_FALSE(window->dataFileOpen());
}

TEST_F(Window, CancelledOpenChangesNothing) {
  form().click(soil::ctl::cmdmain_next);
  // An empty answer stands for the user cancelling the file dialog.
  dialogs.open(std::nullopt);
  form().click(soil::ctl::cmdmain_openfile);
  EXPECT_TRUE(form().at(soil::ctl::cmdmain_openfile).enabled);
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
  EXPECT_TRUE(st().DataFile.isEmpty());
}

TEST_F(Window, DataFileThatCannotBeOpenedIsReported) {
  form().click(soil::ctl::cmdmain_next);
  // Answers are queued in the order they are used: first the chosen path, then the message box
  // that reports the failure.
  dialogs.open(path("MISSING.DAT")).message();
  form().click(soil::ctl::cmdmain_openfile);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find(path("MISSING.DAT")), std::string::npos);
  EXPECT_NE(dialogs.messages()[0].find("请重新打开数据文件，或按“ 进入下一轮”。"),
            std::string::npos)
      << dialogs.messages()[0];
  EXPECT_FALSE(window->dataFileOpen());
  EXPECT_FALSE(form().at(soil::ctl::cmdmain_calculate).enabled);
  // The open command is offered again at once.
  EXPECT_TRUE(form().reachable(soil::ctl::cmdmain_openfile));
  // No further click on the next round is needed before this second attempt.
  writeBytes(path("S.DAT"), gbkLines({"t,a,b", "K,1,S", "0,0,0,0"}));
  openData("S.DAT");
  EXPECT_TRUE(window->dataFileOpen());
  EXPECT_TRUE(form().at(soil::ctl::cmdmain_calculate).enabled);
}

// A FIFO chosen as the data file would wait for a writer for ever.
TEST_F(Window, AFifoIsRefusedAsDataFileWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path("PIPE.DAT").c_str(), 0666), 0);
  // The body runs in a forked child, so its clicks leave this process's window untouched and only
  // the exit code comes back. A failed expectation inside would go unnoticed here, hence the plain
  // return codes. The five seconds are a limit, not a delay: the wait ends soon after the child
  // does.
  const int code = kv::test::exitCodeWithin(std::chrono::seconds(5), [&] {
    form().click(soil::ctl::cmdmain_next);
    dialogs.open(path("PIPE.DAT")).message();
    form().click(soil::ctl::cmdmain_openfile);
    const std::string m = dialogs.messages().empty() ? "" : dialogs.messages()[0];
    if (m.find("无法打开数据文件 " + path("PIPE.DAT") + "：不是普通文件。") == std::string::npos)
      return 1;
    // The condition is the whole "or" expression: 2 if a file counts as open or the open command
    // is not offered again, otherwise 0.
    return window->dataFileOpen() || !form().at(soil::ctl::cmdmain_openfile).enabled ? 2 : 0;
  });
  // Two more codes can turn up: 99 if the body threw, and -2 if the child died by a signal or
  // could not be forked.
  EXPECT_EQ(code, 0) << "-1: blocked; 1: message; 2: state";
}

}  // namespace
}  // namespace kv::soil::test
