// The command table of the root window: its rows, the reporting rule and
// the refresh of each row, the x-space rows, the numor directory, About,
// navigation, plot types, the tools (the fits of a known peak in both kinds
// of data among them), spectral lines and "Copy profile"; the exit
// sequence; the fault stops.
#include <algorithm>
#include <cmath>

#include "library/messages/message_windows.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/model3d/model_state.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plotter_shell/message_state.h"
#include "plotter/plotter_shell/start_up.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"
#include "plotter/plotter_shell/win_root.h"

using namespace shell_test;
namespace guikit = qv::guikit;
namespace pe = qv::plot_engine;

class Commands : public Shell {};

TEST_F(Commands, RowsOnlyForTheMenuCommands) {
  EXPECT_TRUE(sh::Has_Command_Row(40140));
  EXPECT_FALSE(sh::Has_Command_Row(40001));
}

TEST_F(Commands, TheWritersWriteTheFilesChosen) {
  start(2,
        "command 40208\nanswer-file \"out\"\n"
        "command 40209\nexpect-shown 183\nset-real 183 1674 30\npress 183 1\nanswer-file \"out.xys\"\n"
        "command 40009\nanswer-file \"out.buf\"\n"
        "command 40208\nanswer-file \"out.dat\"\nexpect-box \"Overwrite DAT file?\"\nanswer-box no\n");
  ps::Profile_Info(1).profile_dir = "/data";
  ps::Profile_Info(2).profile_dir = "/data";
  loop();
  // The free-format file of the first profile shown, its extension added.
  const std::string dat = read("out.dat");
  EXPECT_EQ(dat.substr(0, dat.find('\n')), "      10.000000       0.200000      50.000000  p1.dat");
  EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), 1 + 21) << "201 points, ten a line";
  // The x-y file from the lower limit set in its dialog.
  const std::string xys = read("out.xys");
  EXPECT_EQ(xys.rfind("XYDATA\nTITLE: p1.dat\n", 0), 0u) << xys.substr(0, 80);
  EXPECT_EQ(std::count(xys.begin(), xys.end(), '\n'), 6 + 101) << "30 to 50 by 0.2";
  EXPECT_EQ(read("out.buf"), "/data/p1.dat\n/data/p2.dat\n");
  EXPECT_EQ(read("out.dat"), dat) << "the refused overwrite kept the file";
  // Background points: none is refused, else they go to the file chosen.
  fresh();
  start(1, "expect-box \"Error Message\" \"No background points has been selected\"\nanswer-box ok\n"
           "answer-file \"out.bgr\"\n");
  ps::Profile_Info(1).profile_dir = "/data";
  sh::Run_Command(40002);
  EXPECT_FALSE(fs::exists("background.bgr"));
  ps::Background_Point_List.count = 2;
  ps::Background_Point_List.point[0] = {12.5f, 100.0f};
  ps::Background_Point_List.point[1] = {45.0f, 110.5f};
  sh::Run_Command(40002);
  loop();
  EXPECT_EQ(read("out.bgr"), "! Data file : /data/p1.dat\n! Format    : \n! Position      Background_value\n"
                             "       12.50000      100.00000\n       45.00000      110.50000\n");
}

TEST_F(Commands, PatternOperationRowsOpenTheirDialogs) {
  const struct {
    int command;
    std::string script;  // the dialog left without a change
    std::string shown;   // the transcript's line of it
  } rows[] = {
      {40023, "expect-shown 119\npress 119 2\n", "dialog 119 shown"},
      {40025, "expect-shown 142\npress 142 1\n", "dialog 142 shown"},
      {40037, "expect-shown 138\npress 138 2\n", "dialog 138 shown"},
      {40034, "expect-shown 110\npress 110 1\n", "dialog 110 shown"},
      {40158, "expect-shown 147\npress 147 1351\n", "dialog 147 shown"},
      {40036, "expect-shown 193\npress 193 2\n", "dialog 193 shown"},
      {40026, "expect-box \"Error Message\" \"Normalization impossible: non-uniform profiles\"\nanswer-box ok\n",
       "Normalization impossible"},
      {40101, "expect-shown 139\npress 139 2\n", "dialog 139 shown"},
      {40020, "expect-text 140 1329 \"No. points for Fourier window\"\npress 140 2\n", "dialog 140 shown"},
      {40090, "expect-text 140 1329 \"Select order polynomial\"\npress 140 2\n", "dialog 140 shown"},
      {40163, "answer-file cancel\n", "chooser open \"Select Eff files to open\""},
      {40180, "expect-shown 148\npress 148 2\n", "dialog 148 shown"},
      {40159, "expect-shown 149\npress 149 2\n", "dialog 149 shown"},
      {40222, "expect-shown 191\npress 191 2\n", "dialog 191 shown"},
      {40033, "expect-shown 115\npress 115 2\n", "dialog 115 shown"},
      {40030, "", "opened \"Quick View PRF Window\""},
      {40213, "expect-shown 184\npress 184 2\n", "dialog 184 shown"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    fresh();
    start(2, r.script);
    sh::Run_Command(r.command);
    loop();
    EXPECT_EQ(transcript_count(r.shown), 1) << qv::guikit_session::transcript_text();
    if (r.command != 40026) {
      EXPECT_EQ(transcript_count("box \"Error Message\""), 0) << "a cancelled dialog reports nothing";
    }
  }
}

TEST_F(Commands, ReportingRuleAndTheRefreshOfEachRow) {
  const struct {
    int command;
    const char* what;
    bool prf_loaded;      // the shift refuses a PRF profile before its dialog
    int dialog, button;   // the dialog shown and the button pressed (0: none)
    const char* message;  // the error box, nullptr for none
    bool refreshed;
  } cases[] = {
      {40141, "shift cancelled", false, 143, 2, nullptr, false},
      {40141, "shift refused", true, 0, 0, "Profile PRF in memory. Operation not permitted", false},
      {40141, "shift done", false, 143, 1, nullptr, true},
      // "Average" redraws in every case, "Summation" only after a sum.
      {40123, "average of nothing", false, 141, 1, "ERROR: No profile selected to make sum/average", true},
      {40100, "sum of nothing", false, 141, 1, "ERROR: No profile selected to make sum/average", false},
      {40100, "sum cancelled", false, 141, 2, nullptr, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.command) + " " + k.what);
    fresh();
    start(2, "");
    ps::PRF_Loaded = k.prf_loaded;
    if (k.dialog != 0) h->script().expect_shown(k.dialog).press(k.dialog, k.button);
    if (k.message) h->script().expect_box("Error Message", k.message).answer_box(1);
    const int bitmap = pe::Plot_Bitmap;
    sh::Run_Command(k.command);
    EXPECT_EQ(pe::Plot_Bitmap != bitmap, k.refreshed);
    EXPECT_EQ(transcript_count("box \"Error Message\""), k.message ? 1 : 0);
    ps::PRF_Loaded = false;
    loop();
  }
}

TEST_F(Commands, ProfileRowsChangeTheProfiles) {
  // Profile k is 100 k plus a peak of 1000 at 30 degrees (point 100).
  start(2, "");
  // The sum and the average of the two, appended to the list.
  h->script().expect_shown(141).expect_text(141, 1338, "Sum of profiles").check_cell(141, 1331, 4, 1, true)
      .check_cell(141, 1331, 4, 2, true).press(141, 1);
  sh::Run_Command(40100);
  ASSERT_EQ(ps::nperfiles, 3);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(3).y[100], 1100.0f + 1200.0f);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(3).y[0], ps::Profile_Pattern(1).y[0] + ps::Profile_Pattern(2).y[0]);
  EXPECT_EQ(ps::Profile_Info(3).profile_file.trimmed(), "<summation>");
  h->script().expect_shown(141).expect_text(141, 1338, "Average of profiles").check_cell(141, 1331, 4, 1, true)
      .check_cell(141, 1331, 4, 2, true).press(141, 1);
  sh::Run_Command(40123);
  ASSERT_EQ(ps::nperfiles, 4);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(4).y[100], 1150.0f);
  // An excluded region for the second profile only.
  h->script().expect_shown(121).set_text(121, 1225, "20").set_text(121, 1224, "25").check_cell(121, 1228, 3, 2, true)
      .press(121, 1);
  sh::Run_Command(40151);
  EXPECT_EQ(ps::Profile_Info(1).n_excl, 0);
  ASSERT_EQ(ps::Profile_Info(2).n_excl, 1);
  EXPECT_FLOAT_EQ(ps::Profile_Info(2).excl_low[0], 20.0f);
  EXPECT_FLOAT_EQ(ps::Profile_Info(2).excl_high[0], 25.0f);
  // The staggered shift: profile k moves by (k - 1) 0.5, the first stays.
  h->script().expect_shown(143).set_text(143, 1334, "0.5").set_text(143, 1335, "0").press(143, 1);
  sh::Run_Command(40141);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).x[0], 10.0f);
  for (const int i : {0, 100, 200})
    EXPECT_FLOAT_EQ(ps::Profile_Pattern(2).x[static_cast<std::size_t>(i)], 10.5f + 0.2f * static_cast<float>(i));
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(4).x[0], 11.5f);
  EXPECT_FLOAT_EQ(ps::Plot_Limits.x_data_max, 51.5f) << "the plot is remade on the shifted profiles";
  EXPECT_FLOAT_EQ(ps::Profile_Info(2).excl_low[0], 20.5f) << "the region moves with its profile";
  loop();
}

TEST_F(Commands, MultiplyShiftGridKeepsItsTotalsAndSavesThem) {
  start(2, "");
  // Every row shifted by 0.5 and doubled, twice; the totals saved; closed.
  h->script()
      .expect_shown(159)
      .expect_rows(159, 1527, 2)
      .press(159, 1332)
      .set_real(159, 1530, 0.5)
      .press(159, 1528)
      .set_real(159, 1531, 2.0)
      .press(159, 1529)
      .press(159, 1532)
      .press(159, 1532)
      .press(159, 1534)
      .press(159, 1533);
  sh::Run_Command(40162);
  EXPECT_EQ(transcript_count("box \"Error Message\""), 0) << "closing the grid reports nothing";
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).x[0], 11.0f);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(2).y[100], 4.0f * 1200.0f);
  EXPECT_EQ(read(std::string(qv::pattern_operations::Efficiency_File_Name)),
            "    1       1.00000       0.25000\n    2       1.00000       0.25000\n");
  // Apply with no row ticked: the grid closes with its message.
  h->script()
      .expect_shown(159)
      .press(159, 1532)
      .expect_box("Error Message", "ERROR: No profile selected to multiply")
      .answer_box(1);
  sh::Run_Command(40162);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).x[0], 11.0f);
  loop();
}

TEST_F(Commands, SelectionRowsStartTheirMouseSteps) {
  const struct {
    int command, dialog, grid, move_mode;
    const char* status;  // the tools part of the status bar after OK
    const char* refusal;
  } rows[] = {
      {40149, 105, 1340, 3, nullptr, "No files have been selected for offset/align. Operation cancelled"},
      {40124, 154, 1416, 5, "Select pivot reference point to scaling X",
       "No files have been selected for scaling X. Operation cancelled"},
      {40115, 152, 1412, 4, "Select pivot reference point to scaling Y",
       "No files have been selected for scaling Y. Operation cancelled"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    fresh();
    start(2, "");
    // Cancelled, then OK with nothing ticked: no mouse step.
    h->script().expect_shown(r.dialog).press(r.dialog, 2);
    sh::Run_Command(r.command);
    EXPECT_EQ(ps::MoveMode, 0);
    EXPECT_EQ(transcript_count("box \"Error Message\""), 0);
    h->script().expect_shown(r.dialog).press(r.dialog, 1).expect_box("Error Message", r.refusal).answer_box(1);
    sh::Run_Command(r.command);
    EXPECT_EQ(ps::MoveMode, 0);
    // The second profile ticked, the values left to the mouse.
    h->script().expect_shown(r.dialog).expect_check(r.dialog, r.dialog == 105 ? 1343 : r.dialog == 154 ? 1417 : 1411, true)
        .check_cell(r.dialog, r.grid, 3, 2, true).press(r.dialog, 1);
    sh::Run_Command(r.command);
    EXPECT_EQ(ps::MoveMode, r.move_mode);
    EXPECT_EQ(sh::Selected_Profiles, (std::vector<int>{0, 1}));
    if (r.status) {
      EXPECT_EQ(guikit::status_bar_text(pe::Status_Tools), r.status);
    }
    EXPECT_FLOAT_EQ(ps::Profile_Pattern(2).x[0], 10.0f) << "nothing moved yet";
    ps::MoveMode = 0;
    loop();
  }
}

TEST_F(Commands, WindowsWithLoopsOfTheirOwnGiveControlBack) {
  const auto next_window = [] { return qv::guikit::detail::kit().next_child; };
  const auto opened = [](int w, const std::string& title) {
    return transcript_count("window " + std::to_string(w) + " opened \"" + title + "\"");
  };
  start(3, "");
  // The 2-D detectors' window with its panel, closed by its close box.
  int w = next_window();
  h->script().expect_shown(165).close(w).expect_box("Information Message", " Leaving 2D mode").answer_box(1);
  sh::Run_Command(40169);
  EXPECT_EQ(opened(w, "Graphics in 2D"), 1) << qv::guikit_session::transcript_text();
  EXPECT_FALSE(guikit::window_exists(w));
  EXPECT_TRUE(ps::Detector2D_Active);
  loop();
  // Generic graphics: its title screen without the chooser; the plot is
  // remade when it closes.
  fresh();
  start(3, "");
  w = next_window();
  h->script().close(w);
  int bitmap = pe::Plot_Bitmap;
  sh::Run_Command(40179);
  EXPECT_EQ(opened(w, "Generic Graphics on Serapont"), 1);
  EXPECT_EQ(transcript_count("chooser open"), 0);
  EXPECT_FALSE(guikit::window_exists(w));
  EXPECT_NE(pe::Plot_Bitmap, bitmap);
  // The sequential view opens the chooser at once.
  w = next_window();
  h->script().cancel_file().close(w);
  sh::Run_Command(40155);
  EXPECT_EQ(opened(w, "Generic Graphics on Serapont"), 1);
  EXPECT_EQ(transcript_count("chooser open"), 1);
  EXPECT_FALSE(guikit::window_exists(w));
  loop();
  // The 3-D model of four profiles, given the program's home page.
  fresh();
  start(4, "");
  ps::Present_XSpace = "2theta";
  const std::string home(sh::Home_Page_Address.view());
  sh::Home_Page_Address = "https://example.org/serapont-test";
  w = next_window();
  h->script().close(w);
  sh::Run_Command(40022);
  EXPECT_EQ(transcript_count("window " + std::to_string(w) + " opened \"Serapont-2006 "), 1)
      << qv::guikit_session::transcript_text();
  EXPECT_FALSE(guikit::window_exists(w));
  EXPECT_EQ(qv::model3d::Model3D_State.Program_Web_Address.trimmed(), "https://example.org/serapont-test");
  sh::Home_Page_Address = home;
  loop();
}

TEST_F(Commands, XSpaceRowsWithMixedProfilesAndTheNumorDirectory) {
  start(2, "");
  ps::Plot_Limits.xspace_mixed = true;
  h->script()
      .expect_box("Error Message",
                  "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.")
      .answer_box(1);
  for (int k = 1; k <= 2; ++k) ps::Profile_Pattern(k).wave = {1.5406f, 1.5406f, 0.0f, 0.0f, 0.0f};
  ps::Present_XSpace = "2theta";
  sh::Run_Command(40042);
  EXPECT_EQ(ps::Profile_Pattern(1).x[100], 30.0f) << "nothing converted";
  ps::Plot_Limits.xspace_mixed = true;
  sh::Run_Command(40017);
  EXPECT_EQ(ps::Present_XSpace.trimmed(), "d-space") << "d-space converts anyway";
  EXPECT_NEAR(ps::Profile_Pattern(1).x[100], 2.976212f, 2e-5f);
  qv::datafiles::Numor_Directory = "";
  h->script().cancel_files().expect_shown(182).press(182, 2).cancel_files();
  sh::Run_Command(40212);
  fs::current_path(dir);
  sh::Run_Command(40211);
  sh::Run_Command(40210);
  // Set by the first numor command only: the later ones ran in another folder.
  EXPECT_EQ(qv::datafiles::Numor_Directory.trimmed(), (dir / "work").string() + "/");
  loop();
  // Each numor command reached its chooser or dialog, left there.
  EXPECT_EQ(transcript_count("chooser open several \"Select Numors to open\""), 2);
  EXPECT_EQ(transcript_count("dialog 182 shown"), 1);
}

TEST_F(Commands, XSpaceRowsConvertEveryProfile) {
  start(2, "");
  for (int k = 1; k <= 2; ++k) ps::Profile_Pattern(k).wave = {1.5406f, 1.5406f, 0.0f, 0.0f, 0.0f};
  ps::Present_XSpace = "2theta";
  h->script().expect_box("Error Message", "Same xspace...").answer_box(1);
  sh::Run_Command(40042);
  h->script().expect_box("Error Message", "Fault in Serapont: Impossible to convert 2theta -> TOF").answer_box(1);
  sh::Run_Command(40043);
  EXPECT_EQ(ps::Present_XSpace.trimmed(), "2theta");
  // The peak at 30 degrees: d = 1.5406 / (2 sin 15), q = 2 pi / d, s = 1 / d.
  const struct {
    int command;
    const char* xspace;
    float peak;
  } rows[] = {{40017, "d-space", 2.976212f}, {40089, "q-space", 2.111136f}, {40081, "s-space", 0.3359974f},
              {40042, "2theta", 30.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    sh::Run_Command(r.command);
    EXPECT_EQ(ps::Present_XSpace.trimmed(), r.xspace);
    for (int k = 1; k <= 2; ++k) EXPECT_NEAR(ps::Profile_Pattern(k).x[100], r.peak, 2e-5f * r.peak);
  }
  loop();
}

TEST_F(Commands, WavelengthAndDttGrids) {
  start(2, "");
  for (int k = 1; k <= 2; ++k) ps::Profile_Pattern(k).wave = {1.5406f, 1.5444f, 0.0f, 0.0f, 0.0f};
  h->script().expect_shown(129).press(129, 2);
  sh::Run_Command(40087);
  EXPECT_EQ(ps::Profile_Pattern(2).wave[0], 1.5406f) << "cancelled";
  h->script().set_real(129, 1327, 1.2).press(129, 1328).press(129, 1);
  sh::Run_Command(40087);
  for (int k = 1; k <= 2; ++k) EXPECT_FLOAT_EQ(ps::Profile_Pattern(k).wave[0], 1.2f);
  h->script().expect_shown(135).press(135, 2);
  sh::Run_Command(40088);
  loop();
}

TEST_F(Commands, ReflectionGeneratorSettingsThenItsWindow) {
  start(1, "");
  ps::Profile_Pattern(1).wave = {1.5406f, 1.5406f, 0.0f, 0.0f, 0.0f};
  ps::Present_XSpace = "2theta";
  h->script().expect_shown(157).press(157, 2);
  sh::Run_Command(40154);
  EXPECT_FALSE(ps::HKLGen_State.hklgen_active) << "cancelled";
  EXPECT_FALSE(guikit::dialog_shown(156));
  h->script().expect_shown(157).press(157, 1);
  sh::Run_Command(40154);
  EXPECT_TRUE(ps::HKLGen_State.hklgen_active);
  EXPECT_TRUE(guikit::dialog_shown(156));
  loop();
}

TEST_F(Commands, AboutDialogFields) {
  const std::string version = "Version: 0.50" + std::string(17, ' ') + "June 2013" + std::string(21, ' ');
  start(0, "command 40018\nexpect-shown 103\nexpect-text 103 1230 \"Serapont-2006\"\nexpect-text 103 1231 \"" + version +
               "\"\npress 103 1\n");
  loop();
  EXPECT_FALSE(guikit::dialog_shown(103));
}

TEST_F(Commands, Navigation) {
  const auto window = [] { return std::pair{ps::Plot_Limits.x_min, ps::Plot_Limits.x_max}; };
  start(2, "");
  auto& L = ps::Plot_Limits;
  L.x_min = 20;
  L.x_max = 40;
  sh::Run_Command(40106);
  EXPECT_FLOAT_EQ(L.x_min, 18);
  sh::Run_Command(40109);
  EXPECT_FLOAT_EQ(window().first, 20);
  EXPECT_FLOAT_EQ(window().second, 40);
  sh::Run_Command(40136);  // 19 .. 41
  sh::Run_Command(40137);  // 20.1 .. 39.9: not where it was
  EXPECT_FLOAT_EQ(L.x_min, 20.1f);
  EXPECT_FLOAT_EQ(L.x_max, 39.9f);
  L.x_min = 20;
  L.x_max = 40;
  sh::Run_Command(40133);
  EXPECT_FLOAT_EQ(L.x_min, L.x_data_min);
  EXPECT_FLOAT_EQ(L.x_max, L.x_data_min + 20);
  sh::Run_Command(40116);
  EXPECT_FLOAT_EQ(L.x_max, L.x_data_max);
  EXPECT_FLOAT_EQ(L.x_min, L.x_data_max - 20);
  const float y0 = L.y_min, h0 = L.y_max - L.y_min;
  sh::Run_Command(40118);
  EXPECT_FLOAT_EQ(L.y_min, y0 - 0.05f * h0);
  loop();
}

TEST_F(Commands, NavigationOutsideTheProfileModesStops) {
  start(0, "");
  EXPECT_THROW(sh::Run_Command(40106), Stopped);
  EXPECT_THROW(sh::Run_Command(40021), Stopped);
  loop();
}

TEST_F(Commands, PlotTypesAndTheirLogScaleAndViewAngles) {
  start(3,
        "command 40226\ncommand 40022\nexpect-box \"Error Message\"\nanswer-box ok\n"
        "command 40028\n"
        "expect-status 3 \" Rotation :      0.0\"\nexpect-status 4 \" Elevation :     22.0\"\n");
  const int next_window = qv::guikit::detail::kit().next_child;
  loop();
  EXPECT_FALSE(sh::Graph_Log_Scale);
  EXPECT_TRUE(ps::Mode_Is("graph3d"));
  EXPECT_EQ(qv::guikit::detail::kit().next_child, next_window) << "the grid refused: no model window";
}

TEST_F(Commands, LogScaleFlagFollowsThePlotTypes) {
  start(3, "");
  sh::Run_Command(40226);
  EXPECT_TRUE(sh::Graph_Log_Scale);
  EXPECT_TRUE(ps::Mode_Is("multi_log"));
  sh::Run_Command(40027);
  EXPECT_FALSE(sh::Graph_Log_Scale);
  EXPECT_TRUE(ps::Mode_Is("multi"));
  loop();
}

TEST_F(Commands, ProfileFittingTool) {
  start(5, "");
  ps::Peak_Mark_Table.count = 3;
  sh::Run_Command(40095);
  EXPECT_EQ(ps::Peak_Mark_Table.count, 0) << "the first Enable clears the table";
  EXPECT_TRUE(ps::Mode_Is("calculation"));
  EXPECT_EQ(guikit::status_bar_text(1), "Select the range for fitting procedure on two Background points");
  ps::Peak_Mark_Table.count = 2;
  sh::Run_Command(40095);
  EXPECT_EQ(ps::Peak_Mark_Table.count, 2) << "the second does not";
  sh::Run_Command(40146);
  EXPECT_EQ(ps::nperfiles, 1) << "Clear all keeps the first profile";
  EXPECT_TRUE(sh::Fit_First_Enable);
  loop();
}

// The fit's report window closed by its close button, as a user clears it
// off the menus before fitting again: the window goes, and the next report
// line opens a fresh one.
TEST_F(Commands, TheReportWindowClosesOnItsCloseButton) {
  start(1, "");
  qv::messages::Add_Info_Window_Line("  Final parameters and Standard Deviations");
  const int report = qv::messages::Info_Window_Handle;
  ASSERT_TRUE(guikit::window_exists(report));
  h->script().close(report);
  play();
  EXPECT_FALSE(qv::messages::Info_Window_Open);
  EXPECT_EQ(qv::messages::Info_Window_Handle, -1);
  EXPECT_FALSE(guikit::window_exists(report));
  qv::messages::Add_Info_Window_Line("  Reflection Parameters:");
  ASSERT_TRUE(qv::messages::Info_Window_Open);
  std::string text;
  guikit::editor_text(qv::messages::Info_Window_Handle, 0, text);
  EXPECT_EQ(text, "  Reflection Parameters:\r\n");
  loop();
}

// Profile 1 a Gaussian of FWHM 0.3 degrees and height 1000 at 30 degrees on
// a flat background of 100, from 28 to 32 in steps of 0.02.
void gaussian_at_30() {
  constexpr float fwhm = 0.3f;
  make_profile(1, 201, 28.0f, 0.02f, [](float x) {
    const float u = (x - 30.0f) / fwhm;
    return 100.0f + 1000.0f * std::exp(-4.0f * std::log(2.0f) * u * u);
  }, "p1.dat");
  ps::Profile_Pattern(1).wave = {1.5406f, 1.5406f, 0.0f, 0.0f, 0.0f};
  ps::Profile_Pattern(1).step = 0.02f;
  ps::nperfiles = 1;
  pe::Plot_ReMake();
}

struct Cell {
  int grid, column, row;
  const char* text;
};

// "Fit" (40150) through its dialog with the cells typed in and OK, the
// fit's report answered.
void fit_through(qv::guikit_session::test::Harness& h, int dialog, const std::vector<Cell>& cells) {
  auto& script = h.script().expect_shown(dialog);
  for (const auto& c : cells) script.set_cell(dialog, c.grid, c.column, c.row, c.text);
  script.press(dialog, 1).expect_box("Information Message").answer_box(1);
  sh::Run_Command(40150);
  EXPECT_TRUE(h.passed()) << h.report();
}

// The peak files in the working directory.
std::vector<std::string> pik_files() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(fs::current_path()))
    if (e.path().extension() == ".pik") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Commands, ProfileFittingFitsThePeakAndReadsItsFileBack) {
  start(0, "");
  gaussian_at_30();
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  auto& L = ps::Selected_Peak_List;
  // One background point and no fitting window: the background line is
  // refused before dialog 170 opens, the selected peak is not made into the
  // job, the user's point stays and no fit starts.
  B.count = 1;
  B.point[0] = {28.2f, 100.0f};
  L.count = 1;
  L.peak[0] = {30.06f, 900.0f, 100.0f};
  h->script().expect_box("Error Message", "ERROR: The background line is not yet selected!").answer_box(1);
  sh::Run_Command(40150);
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(B.count, 1);
  EXPECT_EQ(B.point[0].x, 28.2f);
  EXPECT_FALSE(T.Fit_Tables_Ready);
  EXPECT_EQ(T.record[0].Position, 0.0f);
  EXPECT_FALSE(fs::exists("p1_pf.out"));
  EXPECT_TRUE(pik_files().empty());
  // Two points and a peak: the job is made from them first, then dialog 170
  // starts the fit, which moves the peak from 30.06 to 30.
  B.count = 2;
  B.point[0] = {28.2f, 100.0f};
  B.point[1] = {31.8f, 100.0f};
  // The hand-picked peak has no width yet: its FWHM and area are typed in.
  fit_through(*h, 170, {{1625, 6, 1, "0.25"}, {1625, 4, 1, "300"}});
  EXPECT_TRUE(T.Fit_Tables_Ready);
  ASSERT_EQ(T.count, 1);
  EXPECT_NEAR(T.record[0].Position, 30.0f, 2e-3f);
  // The Gaussian's own FWHM, and its area H FWHM sqrt(pi / (4 ln 2)).
  EXPECT_NEAR(T.record[0].Shift_Width, 0.3f, 1e-3f);
  EXPECT_NEAR(T.record[0].Intensity, 1000.0 * 0.3 * std::sqrt(M_PI / (4.0 * std::log(2.0))), 0.1);
  EXPECT_TRUE(fs::exists("p1_pf.out"));
  const auto written = pik_files();
  ASSERT_EQ(written, std::vector<std::string>{"p1-0282-0318.pik"});
  // The file read back is the job fitted: dialog 170 shows it again, and
  // its Cancel starts no fit.
  T = ps::Peak_Mark_Table_Type{};
  B.count = 0;
  L.count = 0;
  h->script().answer_file(written[0]).expect_shown(170).press(170, 2);
  sh::Run_Command(40224);
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(B.count, 2);
  ASSERT_EQ(T.count, 1);
  EXPECT_NEAR(T.record[0].Position, 30.0f, 2e-3f);
  EXPECT_EQ(pik_files(), written);
  // A file that does not read.
  write(dir / "work" / "bad.pik", "title\nnot a job\n");
  h->script().answer_file("bad.pik").expect_box("Error Message").answer_box(1);
  h->script().expect_box("Error Message", "Error Reading the PIK file!").answer_box(1);
  sh::Run_Command(40224);
  // Time of flight opens the other dialog, and a variable without a fitter
  // is refused.
  ps::Profile_Pattern(1).scat_var = "TOF";
  h->script().expect_shown(178).press(178, 2);
  sh::Run_Command(40150);
  ps::Profile_Pattern(1).scat_var = "Energy";
  h->script().expect_box("Error Message", "Fitting procedure is not available for this type of data").answer_box(1);
  sh::Run_Command(40150);
  loop();
}

// In time of flight: a Gaussian of FWHM 20 microseconds and height 1000 at
// 6000 on a background of 100. Alpha and Beta equal make the fitted shape
// symmetric, so the fit centres it where the Gaussian is.
TEST_F(Commands, TofFitCentresTheSymmetricPeak) {
  start(0, "");
  make_profile(1, 201, 5800.0f, 2.0f, [](float x) {
    const float u = (x - 6000.0f) / 20.0f;
    return 100.0f + 1000.0f * std::exp(-4.0f * std::log(2.0f) * u * u);
  }, "t1.dat", "TOF");
  ps::Profile_Pattern(1).step = 2.0f;
  ps::nperfiles = 1;
  pe::Plot_ReMake();
  auto& B = ps::Background_Point_List;
  B.count = 2;
  B.point[0] = {5810.0f, 100.0f};
  B.point[1] = {6190.0f, 100.0f};
  ps::Selected_Peak_List.count = 1;
  ps::Selected_Peak_List.peak[0] = {6006.0f, 900.0f, 100.0f};
  // Alpha and Beta 0.5, Sig-0 60, the peak's area 20000.
  fit_through(*h, 178, {{1053, 1, 1, "0.5"}, {1053, 3, 1, "0.5"}, {1053, 9, 1, "60"}, {1630, 4, 1, "20000"}});
  const auto& T = ps::Peak_Mark_Table;
  ASSERT_EQ(T.count, 1);
  EXPECT_NEAR(T.record[0].Position, 6000.0f, 0.05f);
  // The area within 1 % of the Gaussian's (the shapes differ a little).
  const double area = 1000.0 * 20.0 * std::sqrt(M_PI / (4.0 * std::log(2.0)));
  EXPECT_NEAR(T.record[0].Intensity, area, 0.01 * area);
  EXPECT_TRUE(fs::exists("t1_pf.out"));
  EXPECT_TRUE(fs::exists("t1.pik"));
  loop();
}

TEST_F(Commands, FitAutoDetectsThePeaksOfTheJob) {
  start(0, "");
  gaussian_at_30();
  h->script().expect_shown(148).press(148, 1);
  sh::Run_Command(40194);
  EXPECT_TRUE(guikit::menu_checked(40194));
  EXPECT_TRUE(ps::Peak_Mark_Table.Fit_Tables_Ready);
  EXPECT_TRUE(ps::Peak_Mark_Table.Peaks_Just_Detected);
  ASSERT_EQ(ps::Peak_Mark_Table.count, 1);
  EXPECT_NEAR(ps::Peak_Mark_Table.record[0].Position, 30.0f, 0.05f);
  EXPECT_EQ(ps::Background_Point_List.count, 2) << "the window shown";
  loop();
}

TEST_F(Commands, PeakAndBackgroundTools) {
  start(1, "");
  sh::Run_Command(40096);
  EXPECT_EQ(ps::Mouse_Action_Mode, 2);
  sh::Run_Command(40093);
  EXPECT_TRUE(ps::Selected_Peak_List.insert);
  EXPECT_FALSE(ps::Selected_Peak_List.remove);
  EXPECT_EQ(guikit::status_bar_text(1), "Peaks allocation: Insert peak");
  ps::Selected_Peak_List.count = 3;
  ps::Peak_Mark_Table.Peaks_Just_Detected = true;
  sh::Run_Command(40147);
  EXPECT_EQ(ps::Selected_Peak_List.count, 0);
  EXPECT_FALSE(ps::Peak_Mark_Table.Peaks_Just_Detected);
  h->script().expect_shown(148).press(148, 2);
  sh::Run_Command(40092);
  EXPECT_TRUE(ps::Peak_Mark_Table.Peaks_Just_Detected) << "set in every case";
  EXPECT_EQ(ps::Selected_Peak_List.count, 0) << "cancelled";
  // Accepted, the conditions find the one peak of the profile.
  h->script().expect_shown(148).press(148, 1);
  sh::Run_Command(40092);
  ASSERT_EQ(ps::Selected_Peak_List.count, 1);
  EXPECT_NEAR(ps::Selected_Peak_List.peak[0].position, 30.0f, 0.2f);
  sh::Run_Command(40138);
  sh::Run_Command(40145);
  EXPECT_TRUE(ps::Background_Point_List.remove);
  EXPECT_EQ(guikit::status_bar_text(1), "Background allocation: Delete point");
  sh::Run_Command(40139);
  EXPECT_TRUE(ps::Mode_Is("single"));
  EXPECT_EQ(ps::Mouse_Action_Mode, 0);
  loop();
}

TEST_F(Commands, SpectralLines) {
  start(1, "");
  ps::Profile_Pattern(1).wave = {0.0f, 1.5444f, 0.5f, 1.3922f, 0.0f};
  h->script().expect_shown(191).press(191, 2);
  sh::Run_Command(40220);
  EXPECT_EQ(transcript_count("dialog 191 shown"), 1) << "a wavelength of 0 opens the settings at once";
  EXPECT_TRUE(sh::Spectral_Lines_On);
  EXPECT_FALSE(guikit::menu_enabled(40220));
  EXPECT_TRUE(guikit::menu_enabled(40217));
  sh::Run_Command(40217);
  EXPECT_TRUE(sh::Spectral_Line_Shown[1]);
  EXPECT_TRUE(guikit::menu_checked(40217));
  sh::Run_Command(40221);
  EXPECT_FALSE(sh::Spectral_Lines_On);
  EXPECT_FALSE(sh::Spectral_Line_Shown[1]);
  EXPECT_FALSE(guikit::menu_checked(40217));
  EXPECT_FALSE(guikit::menu_enabled(40217));
  ps::Profile_Pattern(1).wave = {1.5406f, 1.5444f, 1.0025f, 1.3922f, 0.0f};
  sh::Run_Command(40220);
  EXPECT_EQ(transcript_count("dialog 191 shown"), 1);
  loop();
}

TEST_F(Commands, CopyProfileAndAFullList) {
  start(3, "");
  ps::Profile_Info(1).profile_file = "rutile.prf";
  sh::Run_Command(40102);
  ASSERT_EQ(ps::nperfiles, 4);
  EXPECT_EQ(ps::Profile_Pattern(4).title.trimmed(), "Copy of rutile.prf");
  EXPECT_EQ(ps::Profile_Info(4).profile_file.trimmed(), "<copy>");
  EXPECT_EQ(ps::Profile_Info(4).origin.trimmed(), "COPY");
  EXPECT_EQ(ps::Profile_Pattern(4).y, ps::Profile_Pattern(1).y);
  ps::nperfiles = ps::Max_Profiles;
  h->script().expect_box("Error Message", "The maximum number of profiles has been attained!").answer_box(1);
  sh::Run_Command(40102);
  EXPECT_EQ(ps::nperfiles, ps::Max_Profiles);
  ps::nperfiles = 4;
  loop();
}

TEST_F(Commands, ExitWritesTheDirectoryMemoryAndTheRecentFiles) {
  start(0, "command 40005\n");
  const fs::path memory = dir / "home" / ".zqs" / "serapont.dir";
  loop();
  EXPECT_EQ(read(memory), (dir / "work").string() + "\n");
  EXPECT_EQ(read(dir / "home" / ".zqs" / "serapont.mlf"), "-\n-\n-\n-\n-\n") << "the five recent files";
  EXPECT_FALSE(guikit::window_exists(guikit::Main_Window));
  EXPECT_FALSE(fs::exists(memory.string() + ".part"));
  // The next start reads it back.
  sh::init_configure();
  sh::init_directories();
  EXPECT_EQ(ps::Plotter_Configuration.Last_Dir.trimmed(), (dir / "work").string());
}

TEST_F(Commands, AnUnknownMoveModeStops) {
  start(1, "");
  ps::MoveMode = 9;
  sh::Current_Message = {};
  sh::Current_Message.kind = guikit::Message_Kind::Mouse_Move;
  EXPECT_THROW(sh::Ihand_WinRoot(), Stopped);
  ps::MoveMode = 0;
  loop();
}
