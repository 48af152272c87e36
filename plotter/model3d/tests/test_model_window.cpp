// The model window played as a person plays it, headless: the drag and the
// wheel, the animation, the leaving with each plot mode, the dialogs of the
// observer, the scale factors and the model counts, a grid that is not
// finite everywhere.
#include "plotter/model3d/model_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model_fixture.h"
#include "platform/guikit_gl/model3d.h"

using namespace model_test;

namespace {

// Read-only view of the global state for the checks. A test that presets a value writes
// m3::Model3D_State itself, so a check made through here cannot change what it checks.
const auto& state() { return m3::Model3D_State; }

}  // namespace

// The state is dirtied before the opening, so that values which come back can be told from values
// which merely stay.
TEST_F(Model_Test, TheWindowOpensWithItsTitleStatusAndStartView) {
  two_peak_grid(20, 6);
  m3::Model3D_State.Obs_Rotation = 100;  // the start values come back at each opening
  m3::Model3D_State.Anim_Step = -2;      // ... but not the step
  script().close(W());
  run();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("window 60001 opened \"Serapont-2006 Version: 0.50\" 800x600"));
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("status 60001:5 \"Model 3D\""));
  EXPECT_EQ(state().Obs_Rotation, -45.0f);
  EXPECT_EQ(state().Anim_Step, -2.0f);
  EXPECT_EQ(state().Render_Method, 4);
  EXPECT_EQ(state().Win_Model3D, -1);
  EXPECT_FALSE(qv::guikit::window_exists(W()));
  // The start view's eye, as the table of start values gives it.
  EXPECT_NEAR(state().Eye_Position[0], -13.065629, 1e-5);
  // The eye is at distance 20, elevation 22.5 and rotation -45: y = 20 sin 22.5 = 7.654, x = 20
  // cos 22.5 sin(-45) = -13.066, and z is the same with the cosine, +13.066.
  EXPECT_NEAR(state().Eye_Position[1], 7.6536694, 1e-5);
  EXPECT_NEAR(state().Eye_Position[2], 13.065629, 1e-5);
  // The light is 12 away, so a height of 8.485 is 12 sin 45.
  EXPECT_NEAR(state().Light_Position[1], 8.485281, 1e-5);
}

// A drag of 1200 across turns the view by 180 degrees, 0.15 a unit, and a drag to the left adds.
// From -45, the third drag gives 135. The fourth gives -225, and adding 360 brings it to 135 too.
// The elevation does not wrap but stops at 89.9 on either side, just short of the poles.
TEST_F(Model_Test, DragsAndTheWheelKeepTheViewInItsRanges) {
  two_peak_grid(20, 6);
  const struct {
    const char* what;
    double x0, y0, x1, y1;
    float elevation, rotation;
  } drags[] = {
      {"down past the pole", 600, 700, 600, 100, 89.9f, -45.0f},
      {"up past the other pole", 600, 100, 600, 700, -89.9f, -45.0f},
      {"across the whole width", 1200, 400, 0, 400, 22.5f, 135.0f},
      {"across it and half again", 0, 400, 1200, 400, 22.5f, 135.0f},  // -225 comes back into range
  };
  // The view goes back to -45 and 22.5 at each opening, so the cases do not add up and their order
  // does not matter.
  for (const auto& d : drags) {
    script().mouse_down(W(), 0, 1, d.x0, d.y0).mouse_move(W(), 0, d.x1, d.y1).mouse_up(W(), 0, 1, d.x1, d.y1).close(W());
    run();
    EXPECT_NEAR(state().Obs_Elevation, d.elevation, 1e-4) << d.what;
    EXPECT_NEAR(state().Obs_Rotation, d.rotation, 1e-4) << d.what;
  }
  // A move after the button is released turns nothing.
  script().mouse_down(W(), 0, 1, 600, 400).mouse_up(W(), 0, 1, 600, 400).mouse_move(W(), 0, 0, 0).close(W());
  run();
  EXPECT_EQ(state().Obs_Rotation, -45.0f);
  EXPECT_EQ(state().Obs_Elevation, 22.5f);
  // The wheel: forward moves away up to 30, backward nearer down to 2.
  for (int k = 0; k < 12; ++k) script().mouse_down(W(), 0, 4, 600, 400);
  // Twelve turns have to cover the 10 from the start distance 20 to the limit 30, so the check
  // holds for a wheel step of at least 10/12.
  script().close(W());
  run();
  EXPECT_EQ(state().Obs_Distance, 30.0f);
  for (int k = 0; k < 20; ++k) script().mouse_down(W(), 0, 5, 600, 400);
  script().close(W());
  // The distance starts at 20 again here, not at the 30 just reached, so twenty turns have 18 to
  // cover.
  run();
  EXPECT_EQ(state().Obs_Distance, 2.0f);
  const double d = std::hypot(state().Eye_Position[0], state().Eye_Position[1], state().Eye_Position[2]);
  EXPECT_NEAR(d, 2.0, 1e-5) << "the eye follows the distance";
}

// Each run starts again at rotation -45 but keeps the step the run before left, so the order of
// the three runs matters.
TEST_F(Model_Test, TheAnimationTurnsByItsStepAndWraps) {
  two_peak_grid(20, 6);
  // -45 - 133 = -178 by a drag, then High anti-clockwise: -5 + 180.
  script()
      .mouse_down(W(), 0, 1, 0, 400)
      .mouse_move(W(), 0, 886.6666667, 400)
      .mouse_up(W(), 0, 1, 886.6666667, 400)
      .command_in(W(), m3::Cmd_Play_High)
      .command_in(W(), m3::Cmd_Anti_Clockwise)
      .timer(1)
      .close(W());
  run();
  // The tick takes -178 to -183, past the end of the range. The animation then goes on from 180
  // plus the step, which is 175. Adding 360, as a drag does, would give 177. The tolerance is
  // wider because the drag's length is a rounded fraction.
  EXPECT_NEAR(state().Obs_Rotation, 175.0f, 1e-3);
  EXPECT_EQ(state().Anim_Step, -5.0f);
  EXPECT_FALSE(qv::guikit::timer_running(m3::Animation_Timer)) << "leaving stops the animation";
  // Play sets the step positive whatever the direction was; Stop ends the ticks.
  script().command_in(W(), m3::Cmd_Play_Low).timer(1).timer(1).timer(1).command_in(W(), m3::Cmd_Stop).close(W());
  // The step is still -5 from the run before. Low has to make it +1, not -1, for three ticks to
  // lead from -45 to -42.
  run();
  EXPECT_NEAR(state().Obs_Rotation, -42.0f, 1e-4);
  script().command_in(W(), m3::Cmd_Play_Medium).command_in(W(), m3::Cmd_Clockwise).timer(1).close(W());
  // Medium is a step of 2, and clockwise leaves it positive: -45 + 2 = -43.
  run();
  EXPECT_NEAR(state().Obs_Rotation, -43.0f, 1e-4);
}

TEST_F(Model_Test, LeavingRestoresThePlotModeFromItsText) {
  two_peak_grid(20, 6);
  const struct { const char* before; const char* after; } cases[] = {
      {"multi", "multi"},
      {"multi_log", "multi_log"},
      {"graph2dcontour", "graph2dcontour"},
      {"graph_2dcontour", "graph2dcontour"},  // as the 2D-detector preferences leave it
      {"graph2dcontour_log", "graph2dcontour_log"},
      {"graph3d", "graph3d"},
      {"graph3dsurf", "graph3dsurf"},
  };
  for (const auto& c : cases) {
    // The mode is set before the opening, since the leaving finds the mode to go back to from this
    // text.
    ps::Plot_Mode = c.before;
    script().close(W());
    run();
    EXPECT_TRUE(ps::Mode_Is(c.after)) << c.before << " gave " << ps::Plot_Mode.trimmed();
  }
}

TEST_F(Model_Test, AnUnknownPlotModeGivesTheMultiModeAndTheProgramGoesOn) {
  two_peak_grid(20, 6);
  ps::Plot_Mode = "single";
  // The box is expected after the exit command because the mode's text is looked at on leaving. An
  // unknown one must not stop the window from closing.
  script().command_in(W(), m3::Cmd_Exit).expect_box("Error Message", "Fault: /kserp_3dmodel/Model3D_Main/019").answer_box(1);
  // The capture has to begin before the run, because the same fault is written to stderr as well
  // as shown in the box.
  testing::internal::CaptureStderr();
  run();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Fault: /kserp_3dmodel/Model3D_Main/019"), std::string::npos) << err;
  EXPECT_TRUE(ps::Mode_Is("multi"));
}

// Field 1268 is the eye's x and 1269 its height. At the start x is 20 cos 22.5 sin(-45) = -13.07.
// At elevation 89 the height is 20 sin 89 = 19.997, shown as 20.00. With rotation 90 and distance
// 10, x is 10 cos 89 = 0.17.
TEST_F(Model_Test, TheObserverDialogTurnsTheViewAndShowsWhereTheEyeIs) {
  two_peak_grid(20, 6);
  script()
      .command_in(W(), m3::Cmd_View)
      .expect_shown(123)
      .expect_text(123, 1268, "-13.07")
      .track(123, 1263, 89)
      .expect_text(123, 1269, "20.00")
      .track(123, 1265, 90)
      .track(123, 1262, 10)
      .expect_text(123, 1268, "0.17")
      .press(123, 1257)
      .close(W());
  run();
  EXPECT_EQ(state().Obs_Elevation, 89.0f);
  EXPECT_EQ(state().Obs_Rotation, 90.0f);
  EXPECT_EQ(state().Obs_Distance, 10.0f);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("status 60001:3 \" Rotation : 90.00\""));
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("status 60001:4 \" Elevation : 89.00\""));
  EXPECT_FALSE(qv::guikit::dialog_shown(123));
  // The light dialog: the elevation as the trackbar gives it.
  script().command_in(W(), m3::Cmd_Light).track(130, 1258, -59).track(130, 1259, 30).press(130, 1257).close(W());
  run();
  EXPECT_EQ(state().Light_Elevation, -59.0f);
  EXPECT_EQ(state().Light_Rotation, 30.0f);
  // The sign has to survive: at -59 the light is below the model, at 12 sin(-59) = -10.29.
  EXPECT_NEAR(state().Light_Position[1], 12 * std::sin(-59 * m3::Degree), 1e-5);
}

// Both ends of the range, 0.2 and 5.0, are allowed, and 0.19 and 5.01 lie just outside. A nan
// compares false with either end, so a plain test for "too small or too large" would let it
// through.
TEST_F(Model_Test, ScaleFactorsOutsideTheirRangeOrNotNumbersAreRefused) {
  two_peak_grid(20, 6);
  const struct { const char* x; const char* y; const char* z; bool taken; } cases[] = {
      {"0.2", "5.0", "1.00", true},  {"0.19", "1.00", "1.00", false}, {"1.00", "5.01", "1.00", false},
      {"1.00", "1.00", "abc", false}, {"nan", "1.00", "1.00", false},  {"1.00", "inf", "1.00", false},
  };
  // The accepted case comes first on purpose: the next one expects 1.00 in the field again, which
  // shows that the factors return to 1 at each opening.
  for (const auto& c : cases) {
    script()
        .command_in(W(), m3::Cmd_Scale)
        .expect_text(131, 1308, "1.00")
        .set_text(131, 1308, c.x)
        .set_text(131, 1309, c.y)
        .set_text(131, 1310, c.z)
        .press(131, 1);
    if (!c.taken) script().expect_box("Error Message", "Invalid value. Try again.").answer_box(1);
    script().close(W());
    run();
    if (c.taken) {
      EXPECT_FLOAT_EQ(state().Scale_X, 0.2f);
      EXPECT_FLOAT_EQ(state().Scale_Y, 5.0f);
      // The model was rebuilt with them: G = 0.6.
      EXPECT_NEAR(qv::guikit_gl::current_model().x[0], -0.3, 1e-6);
    } else {
      // One bad field refuses all three, so the two valid entries beside it are not taken either.
      EXPECT_EQ(state().Scale_X, 1.0f) << c.x << " " << c.y << " " << c.z;
      EXPECT_EQ(state().Scale_Y, 1.0f);
      EXPECT_EQ(state().Scale_Z, 1.0f);
    }
  }
}

TEST_F(Model_Test, TheInfoDialogShowsTheModelCounts) {
  two_peak_grid(40, 10);
  // The grid has 40 x 10 = 400 points and 39 x 9 = 351 cells between them. The dialog therefore
  // shows 720, 655, 1200 and 3600.
  const int n = 400;
  script()
      .command_in(W(), m3::Cmd_Info)
      .expect_text(132, 1246, std::to_string(n + 320))
      .expect_text(132, 1261, std::to_string(39 * 9 + 304))
      .expect_text(132, 1312, std::to_string(3 * n))
      .expect_text(132, 1313, std::to_string(9 * n))
      .press(132, 1)
      .command_in(W(), m3::Cmd_About)
      .expect_text(103, 1230, "Serapont-2006")
      .press(103, 1)
      .close(W());
  run();
}

TEST_F(Model_Test, ValuesThatAreNotFiniteAreDrawnLowestWithOneMessage) {
  two_peak_grid(20, 6);
  // A reference into the shared grid, so the bad values go where the window reads them. It has to
  // follow two_peak_grid, which fills that grid.
  auto& z = ps::Pattern_Grid.grid_z;
  z[3] = std::nanf("");
  // Plus infinity is counted with the others and drawn at the lowest height, not the highest.
  z[50] = INFINITY;
  z[51] = -INFINITY;
  script()
      .expect_box("Warning Message", "3 values of the pattern grid are not finite numbers: they are drawn at the lowest height")
      .answer_box(1)
      .command_in(W(), m3::Cmd_Filter)
      .close(W());
  run();
  // The model outlives its window, so it can still be read after the close. The assertion ends the
  // test at the first bad height.
  for (const float y : qv::guikit_gl::current_model().y) ASSERT_TRUE(std::isfinite(y));
  // A grid too small for a model opens nothing.
  set_grid(1, 4, {1}, {1, 2, 3, 4}, {1, 2, 3, 4});
  // Taken before the run, to compare with afterwards: an opening would have used this number up. A
  // grid of one column has no cell to draw, (1 - 1) x (4 - 1) = 0.
  const int next = W();
  script().expect_box("Error Message").answer_box(1);
  run();
  EXPECT_FALSE(qv::guikit::window_exists(next));
  EXPECT_EQ(W(), next) << "no window was opened";
}

TEST_F(Model_Test, ColoursAreTakenWhenConfirmedAndKeptToTheNextOpening) {
  two_peak_grid(20, 6);
  // Colours are packed with red in the lowest byte and blue in the third.
  const int red = 255, blue = 65536 * 255;
  script()
      .command_in(W(), m3::Cmd_Material_Colour)
      .answer_colour(red)
      .command_in(W(), m3::Cmd_Edge_Colour)
      .answer_colour(blue)
      .command_in(W(), m3::Cmd_Material_Colour)
      .cancel_colour()
      .command_in(W(), m3::Cmd_Save_As)
      .expect_box("Information", "This option is not working presently, please use the W3D option. ")
      .answer_box(1)
      .close(W());
  run();
  // The second choice of a material colour was cancelled, so the first one has to be still there.
  EXPECT_EQ(state().Material_Colour, red);
  EXPECT_EQ(state().Edge_Colour, blue);
  EXPECT_EQ(qv::guikit_gl::current_model().materials[1], red) << "the model was rebuilt";
  // Nothing is chosen in this second opening: unlike the view and the scale factors, the colours
  // are not set back, and the new model is built with them.
  script().close(W());
  run();
  EXPECT_EQ(state().Material_Colour, red);
  EXPECT_EQ(qv::guikit_gl::current_model().materials[1], red);
}
