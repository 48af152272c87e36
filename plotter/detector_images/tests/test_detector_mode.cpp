// The detector mode played as a person plays it, headless: entering, the
// instrument and the fake store's directory, Read of a range with missing
// and doubled numors, numor and frame steps, reciprocal space with its
// views and projection, the read-out at the spot, a zoom and a cut line,
// the UB dialog, the toolbar's check marks, leaving and entering again.
#include "plotter/detector_images/detector_mode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "detector_fixture.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"

using namespace detector_test;
using qv::guikit_session::test::transcript_has;

namespace {

auto& S() { return di::Detector2D_State; }

// Graphics units of the pane (0..1200, 0..800) of a picture point of a
// 32 x 32 frame drawn over its whole extent (the square plot area 0.15..0.85).
double gx_of(double x) { return 1200 * (0.15 + (x - 1) / 31 * 0.7); }
double gy_of(double y) { return 800 * (0.15 + (y - 1) / 31 * 0.7); }

class Mode_Test : public Detector_Test {
 protected:
  // Y3K, the store as data directory, the range 1000..1003 read.
  void read_store(int w) {
    script()
        .choose_option(165, 1577, 3)
        .expect_box("Error Message")  // the data root of the instruments does not exist here
        .answer_box(1)
        .press(165, 1578)
        .answer_dir(store_dir())
        .expect_text(165, 1580, "1001")
        .expect_text(165, 1581, "1016")
        .expect_text(165, 1582, "1001")
        .expect_text(165, 1583, "1003")  // the second of the five names in listing order
        .set_int(165, 1582, 1000)
        .press(165, 1584)
        .expect_text(165, 1585, "1001")
        .expect_text(165, 1586, "10")  // the frame of the spot's maximum
        .expect_state(165, 2017, "disabled")
        .expect_state(165, 2019, "enabled");
    (void)w;
  }
  void leave(int w) {
    script().close(w).expect_box("Information Message", " Leaving 2D mode").answer_box(1);
  }
  void run() {
    testing::internal::CaptureStdout();
    try {
      di::Detector2D_Main();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the session aborted:\n" << a.report;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(harness->passed()) << harness->report();
  }
};

}  // namespace

TEST_F(Mode_Test, EnteringShowsTheStartScreenAndADisabledPanel) {
  const int w = W();
  script()
      .expect_state(165, 1584, "disabled")
      .expect_state(165, 1620, "disabled")
      .expect_state(165, 2019, "disabled")
      .expect_state(165, 1648, "disabled");
  leave(w);
  run();
  EXPECT_TRUE(transcript_has("\"Graphics in 2D\" 1000x650")) << harness->report();
  EXPECT_EQ(S().Year_List[0].trimmed(), "----");
  EXPECT_EQ(S().Year_List[1].trimmed(), "1973");
  EXPECT_FALSE(S().Plot2D_Shown);
  EXPECT_FALSE(qv::guikit::window_exists(w));
  EXPECT_EQ(S().Win_CrossSection, -1);
}

TEST_F(Mode_Test, ReadStepsAndLeavingKeepTheNumors) {
  const int w = W();
  read_store(w);
  script()
      // 1002 has no file: the next step goes on to 1003, the last.
      .press(165, 2019)
      .expect_text(165, 1585, "1003")
      .expect_state(165, 2019, "disabled")
      .expect_state(165, 2017, "enabled")
      .press(165, 2017)
      .expect_text(165, 1585, "1001")
      .press(165, 2020)
      .expect_text(165, 1586, "20")
      .expect_state(165, 2018, "disabled")
      .press(165, 2016)
      .expect_text(165, 1586, "19")
      .press(165, 2024)
      .expect_text(165, 1586, "10");
  leave(w);
  run();
  // "001003" and "1003" name one numor: read once.
  ASSERT_EQ(S().N_Numors, 2);
  EXPECT_EQ(S().SXTAL_Numors[0].numor, 1001);
  EXPECT_EQ(S().SXTAL_Numors[1].numor, 1003);
  EXPECT_TRUE(S().Numors_Read);
  // Entering again: the numors are still there, the panel disabled.
  const int w2 = W();
  script().expect_state(165, 2019, "disabled");
  leave(w2);
  run();
  EXPECT_EQ(S().N_Numors, 2);
  EXPECT_FALSE(S().Plot2D_Shown);
}

// A range whose numbers are mostly missing: each step looks up at most 11
// numbers and, finding none, says so and keeps the numor shown.
TEST_F(Mode_Test, StepsOverLongGapsEndWithTheirMessage) {
  const int w = W();
  read_store(w);
  const char* missing = "Searched Numor is not loaded in the list, change the range and re-start reading!";
  script()
      .set_int(165, 1583, 1016)
      .press(165, 1584)
      .expect_text(165, 1585, "1001")
      .press(165, 2019)
      .expect_text(165, 1585, "1003")
      .press(165, 2019)  // 1004 .. 1014: nothing
      .expect_box("Error Message", missing)
      .answer_box(1)
      .expect_text(165, 1585, "1003")
      .press(165, 2021)
      .expect_text(165, 1585, "1016")
      .press(165, 2017)  // 1015 .. 1005: nothing; the range's first is shown
      .expect_box("Error Message", missing)
      .answer_box(1)
      .expect_text(165, 1585, "1001");
  leave(w);
  run();
  EXPECT_EQ(S().Numor_Shown, 1001);
  EXPECT_EQ(S().Numor_Index, 1);
  EXPECT_EQ(S().N_Numors, 3);
}

TEST_F(Mode_Test, ASecondReadAndY8RAreSafe) {
  const int w = W();
  read_store(w);
  // Read again at once: the directory is listed again, the same two numors.
  script().press(165, 1584).expect_text(165, 1585, "1001");
  // Y8R keeps its detector size and reads nothing.
  script()
      .choose_option(165, 1577, 2)
      .expect_box("Error Message")
      .answer_box(1)
      .press(165, 1578)
      .answer_dir(store_dir())
      .press(165, 1584)
      .expect_box("Information Message", " Y8R numors are not single-crystal numors: use the powder commands ")
      .answer_box(1);
  leave(w);
  run();
  EXPECT_EQ(S().N_Numors, 2);
  EXPECT_EQ(S().Nx_Pix, 3200);
  EXPECT_EQ(S().Ny_Pix, 128);
}

// 32 x 32 numors read for the 128 x 128 detector: refused, naming the
// numor, before anything is taken from their counts.
TEST_F(Mode_Test, NumorsThatDoNotFitTheDetectorAreRefused) {
  const int w = W();
  script()
      .choose_option(165, 1577, 4)
      .expect_box("Error Message")
      .answer_box(1)
      .press(165, 1578)
      .answer_dir(store_dir())
      .press(165, 1584)
      .expect_box("Information Message", " Numor 1001: 20 frames of 1024 counts; the detector Y3K has 128 x 128 pixels")
      .answer_box(1)
      .expect_state(165, 2019, "disabled");
  leave(w);
  run();
  EXPECT_FALSE(S().Numors_Read);
  EXPECT_EQ(S().N_Numors, 0);
}

// The search needs a year and a cycle together (and a year ending in 00 is
// none); the instrument-settings box enables its file field.
TEST_F(Mode_Test, SearchFieldsAndIgnoredMessages) {
  const int w = W();
  const char* both = "Please, Select a Year and the Reactor cycle on the respective list!!";
  script()
      .choose_option(165, 1577, 3)
      .expect_box("Error Message")
      .answer_box(1)
      .set_int(165, 1620, 1001)
      .choose_option(165, 1626, 2)  // 1973 without a cycle
      .press(165, 1628)
      .expect_box("Information Message", both)
      .answer_box(1)
      .choose_option(165, 1626, 29)  // 2000
      .choose_option(165, 1627, 1)
      .press(165, 1628)
      .expect_box("Information Message", both)
      .answer_box(1)
      .expect_state(165, 1657, "disabled")
      .check(165, 1656, true)
      .expect_state(165, 1657, "enabled")
      .expect_state(165, 1658, "enabled")
      .check(165, 1656, false)
      .expect_state(165, 1658, "disabled");
  leave(w);
  run();
  EXPECT_FALSE(S().Load_Instrm_Settings);
  EXPECT_EQ(S().Year_List[28].trimmed(), "2000");
}

TEST_F(Mode_Test, TheReadOutAtTheSpotGivesItsHkl) {
  const int w = W();
  read_store(w);
  script().mouse_move(w, 2, gx_of(16.4), gy_of(12.0));
  leave(w);
  run();
  // numpy: UB^-1 z of pixel (16, 12) in frame 10 (make_fixtures.py).
  EXPECT_NEAR(S().Hkl_Cursor[0], 1.0000033, 2e-5);
  EXPECT_NEAR(S().Hkl_Cursor[1], 0.9999926, 2e-5);
  EXPECT_NEAR(S().Hkl_Cursor[2], -0.0095612, 2e-5);
  EXPECT_TRUE(transcript_has("\" Last (h,k,l)-real :     1.000     1.000    -0.010\"")) << harness->report();
  EXPECT_TRUE(transcript_has("\" X= 16.4000\"")) << harness->report();
}

TEST_F(Mode_Test, ReciprocalSpaceViewsAndProjection) {
  const int w = W();
  read_store(w);
  script()
      .choose_option(165, 1648, 2)
      .expect_text(165, 1586, "1")
      .expect_text(165, 1596, "25")  // L sections of the grid
      .expect_state(165, 2019, "disabled")
      .select_radio(165, 1650)
      .press(165, 1652)
      .expect_text(165, 1596, "29")  // K sections
      .press(165, 2024)
      .expect_text(165, 1586, "19")  // the K index of the grid's maximum
      .press(165, 1653)
      .expect_text(165, 1596, "1")
      .expect_state(165, 2018, "disabled")
      .press(165, 1653)
      .expect_state(165, 2018, "enabled")
      .choose_option(165, 1648, 1)
      .expect_state(165, 2019, "enabled");
  leave(w);
  run();
  EXPECT_FALSE(S().Rlu_Axes);
  EXPECT_EQ(S().N_Grid_K, 29);
}

TEST_F(Mode_Test, ARubberBandZoomsAndALineCuts) {
  const int w = W();
  read_store(w);
  script()
      .mouse_down(w, 2, 1, gx_of(5), gy_of(6))
      .mouse_move(w, 2, gx_of(20), gy_of(25))
      .mouse_up(w, 2, 1, gx_of(20), gy_of(25))
      .mouse_move(w, 2, gx_of(2), gy_of(2))  // in the zoomed picture: (5 + 15/31, 6 + 19/31)
      .mouse_down(w, 2, 3, gx_of(10), gy_of(10))  // the right button: the whole picture again
      .toolbar(w, 40181)
      .mouse_down(w, 2, 1, gx_of(8), gy_of(12))
      .mouse_up(w, 2, 1, gx_of(24), gy_of(12));
  leave(w);
  run();
  EXPECT_TRUE(transcript_has("status 60001:3 \" X= 5.4839\"")) << harness->report();
  // The zone, then the whole picture after the right button.
  EXPECT_EQ(S().Zone_X1, 1);
  EXPECT_EQ(S().Zone_X2, 32);
  EXPECT_EQ(S().Aux_View, 1);
  EXPECT_NEAR(S().Cut_Points[0][0], 8, 1e-3);
  EXPECT_NEAR(S().Cut_Points[49][0], 24, 1e-3);
  // The cut runs through the spot: its largest value near x = 16.5.
  int at = 0;
  for (int i = 0; i < 50; ++i)
    if (S().Cut_Intensity[i] > S().Cut_Intensity[at]) at = i;
  EXPECT_NEAR(S().Cut_Points[at][0], 16.5, 0.5);
  EXPECT_EQ(S().Win_CrossSection, -1) << "leaving closes the cross-section window";
}

TEST_F(Mode_Test, TheUBDialogTakesWholeMatricesOnly) {
  const int w = W();
  read_store(w);
  script()
      .press(165, 1654)
      // The numor's matrix, its zeros as the store wrote them (cctbx gives -0).
      .expect_text(181, 1655, "  0.200000  0.000000  0.000000\n -0.000000  0.166667  0.000000\n -0.000000 -0.000000  0.142857")
      .set_text(181, 1655, "0.2 0 0 0 0.25 0 0 0 0.125")  // pasted on one line
      .press(181, 1)
      .press(165, 1654)
      .set_text(181, 1655, "0.3 0 0\n0 0.3 0")  // two rows
      .press(181, 1)
      .expect_box("Information Message", " Error reading the UB-Matrix")
      .answer_box(1)
      .press(165, 1654)
      .set_text(181, 1655, "1 2 3\n4 5 6\n7 8 9")
      .press(181, 1)
      .expect_box("Information Message", "Singular UB or Setting Matrix")
      .answer_box(1)
      .press(165, 1654)
      .expect_text(181, 1655, "  0.200000  0.000000  0.000000\n  0.000000  0.250000  0.000000\n  0.000000  0.000000  0.125000")
      .press(181, 2);
  leave(w);
  run();
  EXPECT_TRUE(S().UB_User_Set);
  EXPECT_FLOAT_EQ(S().UB_User(2, 2), 0.25f);
  EXPECT_FLOAT_EQ(S().UB_User(3, 3), 0.125f);
}

// The table of check marks, played on the 2D window's toolbar without its
// loop (the kit's check marks of a child window are read back directly).
TEST_F(Detector_Test, TheToolbarsCheckMarks) {
  load_current_numor();
  auto& s = S();
  s.Win2D_Handle = qv::guikit::open_child_window("Graphics in 2D", 1000, 650, 0, true);
  qv::guikit::split_window(s.Win2D_Handle, qv::guikit::Split::Left_Right, 0.3);
  qv::guikit::dialog_load(di::Dialog_Panel);
  qv::guikit::window_put_dialog(s.Win2D_Handle, 1, di::Dialog_Panel);
  qv::guikit::window_toolbar_load(s.Win2D_Handle, di::Toolbar_2D);
  di::Init_Graphics_Pane();
  di::Set_Toolbar_Defaults();
  s.Frame_Current = 3;
  struct Row { int command; std::vector<int> on, off; int display, aux, scale, shape; };
  const Row rows[] = {
      {40181, {40181, 40187}, {40182, 40186}, 0, 1, 0, 1},
      {40181, {40186}, {40181, 40187}, 0, 0, 0, 0},
      {40182, {40182, 40186}, {40181, 40187}, 0, 2, 0, 0},
      {40182, {40186}, {40182, 40181}, 0, 0, 0, 0},
      {40185, {40185}, {40183, 40184}, 0, 0, 1, 0},
      {40184, {40184}, {40183, 40185}, 0, 0, 2, 0},
      {40190, {40190, 40186}, {40189, 40181, 40182}, 1, 0, 2, 0},
      {40181, {40190}, {40181}, 1, 0, 2, 0},  // ignored while the scan is shown
      {40183, {40183}, {40184, 40185}, 1, 0, 0, 0},
      {40189, {40189, 40186}, {40190, 40187}, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    di::Handle_2D_Toolbar(r.command);
    for (int c : r.on) EXPECT_TRUE(di::Toolbar_Checked(c)) << r.command << " " << c;
    for (int c : r.off) EXPECT_FALSE(di::Toolbar_Checked(c)) << r.command << " " << c;
    EXPECT_EQ(s.Display_Kind, r.display) << r.command;
    EXPECT_EQ(s.Aux_View, r.aux) << r.command;
    EXPECT_EQ(s.Intensity_Scale, r.scale) << r.command;
    EXPECT_EQ(s.Select_Shape, r.shape) << r.command;
  }
  EXPECT_EQ(s.Frame_Current, 10) << "40189 shows the frame of the largest count";
  EXPECT_TRUE(harness->passed()) << harness->report();
}
