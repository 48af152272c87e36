// The command table of the root window: every row reaches its operation,
// the reporting rule and the refresh of each row, the x-space rows, the
// numor directory, About, navigation, plot types, the tools, spectral lines
// and "Copy profile"; the exit sequence; the fault stops.
#include <algorithm>

#include "library/messages/message_windows.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "plotter/datafiles/plotter_files.h"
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

TEST_F(Commands, EveryRowReachesItsOperation) {
  const struct {
    int command;
    std::string script;  // answers the row needs
    std::string call;
  } rows[] = {
      {40169, "", "Detector2D_Main"},
      {40179, "", "Generic_Graphics_Main(-)"},
      {40141, "", "Shift_Profiles"},
      {40149, "", "Offset_Align_Profiles"},
      {40124, "", "Scale_X_Profiles"},
      {40115, "", "Scale_Y_Profiles"},
      {40151, "", "Add_Excluded_Region(0.000000,0.000000)"},
      {40100, "", "Sum_Average_Profiles(0)"},
      {40162, "", "Multiply_Shift_Normalize"},
      {40123, "", "Sum_Average_Profiles(1)"},
      {40194, "", "Prepare_Fit_Peaks"},
      {40150, "", "Set_CW_Fit_Parameters"},
      {40224, "answer-file \"f.pik\"\n", "Read_PIK_File(f.pik)"},
      {40010, "", "Write_Peak_File(FreeFormat)"},
      {40098, "answer-box no\n", "Write_Peak_File(DicvolFormat)"},
      {40155, "", "Generic_Graphics_Main(sequential)"},
      {40135, "", "Run_Refinement_Program"},
      {40161, "", "Make_Sequential_Batch"},
      {40207, "answer-file \"p.cfl\"\n", "Run_PDF_Program(p.cfl)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    fresh();
    // A batch that fails keeps the sequential run from starting.
    Log.results["Make_Sequential_Batch"].bools = {true};
    Log.results["Make_Sequential_Batch"].strings = {"", "Cancelled"};
    // The row itself, whatever the menu state of the mode.
    start(2, r.script);
    sh::Run_Command(r.command);
    loop();
    bool reached = false;
    for (const auto& c : Log.calls) reached = reached || c == r.call;
    EXPECT_TRUE(reached) << "calls: " << ::testing::PrintToString(Log.calls);
  }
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
    const char* op;
    const char* message;
    bool box, refreshed;
  } cases[] = {
      {40141, "Shift_Profiles", "Cancelled", false, false},
      {40141, "Shift_Profiles", "ERROR: no profile chosen", true, false},
      {40141, "Shift_Profiles", nullptr, false, true},
      {40123, "Sum_Average_Profiles", "ERROR: one profile", true, true},   // "Average" redraws in every case
      {40100, "Sum_Average_Profiles", "ERROR: one profile", true, false},  // "Summation" does not
      {40100, "Sum_Average_Profiles", "Cancelled", false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.command) + " " + (k.message ? k.message : "success"));
    fresh();
    static int bitmap_in_call;
    bitmap_in_call = -1;
    Log.results.clear();
    Log.results[k.op].bools = {k.message != nullptr};
    if (k.message) Log.results[k.op].strings = {k.message};
    Log.results[k.op].effect = [] { bitmap_in_call = pe::Plot_Bitmap; };
    std::string script = "command " + std::to_string(k.command) + "\n";
    if (k.box) script += "expect-box \"Error Message\" \"" + std::string(k.message) + "\"\nanswer-box ok\n";
    start(2, script);
    loop();
    EXPECT_NE(bitmap_in_call, -1);
    EXPECT_EQ(pe::Plot_Bitmap != bitmap_in_call, k.refreshed);
  }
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
  loop();
  EXPECT_FALSE(sh::Graph_Log_Scale);
  EXPECT_TRUE(ps::Mode_Is("graph3d"));
  EXPECT_EQ(Log.count("Model3D_Main"), 0) << "the grid refused: no model";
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
  // One background point: straight to the fitting dialog.
  Log.calls.clear();
  ps::Background_Point_List.count = 1;
  ps::Selected_Peak_List.count = 4;
  Log.results["Set_CW_Fit_Parameters"].bools = {false};
  sh::Run_Command(40150);
  EXPECT_EQ(Log.calls, (std::vector<std::string>{"Set_CW_Fit_Parameters", "Fit_CW_Peaks"}));
  // Two points and a peak: the peaks are prepared first.
  Log.calls.clear();
  ps::Background_Point_List.count = 2;
  sh::Run_Command(40150);
  EXPECT_EQ(Log.calls, (std::vector<std::string>{"Prepare_Fit_Peaks", "Set_CW_Fit_Parameters", "Fit_CW_Peaks"}));
  // Time of flight, and a variable without a fitter.
  Log.calls.clear();
  ps::Profile_Pattern(1).scat_var = "TOF";
  sh::Run_Command(40150);
  EXPECT_EQ(Log.calls, (std::vector<std::string>{"Set_TOF_Fit_Parameters", "Fit_TOF_Peaks"}));
  ps::Profile_Pattern(1).scat_var = "Energy";
  h->script().expect_box("Error Message", "Fitting procedure is not available for this type of data").answer_box(1);
  sh::Run_Command(40150);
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
  sh::Peaks_Detected = true;
  sh::Run_Command(40147);
  EXPECT_EQ(ps::Selected_Peak_List.count, 0);
  EXPECT_FALSE(sh::Peaks_Detected);
  h->script().expect_shown(148).press(148, 2);
  sh::Run_Command(40092);
  EXPECT_TRUE(sh::Peaks_Detected) << "set in every case";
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
