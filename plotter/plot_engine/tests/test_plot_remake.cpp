// The plot limits: the PRF case with its tick rows, mixed x-spaces, the
// excluded regions at the sides, the logarithmic window, the Y focus, and
// the refusals.
#include "plotter/plot_engine/plot_remake.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/guikit/toolbars.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/tests/engine_fixture.h"
#include "plotter/plot_state/plot_state.h"

using namespace qv;
using namespace qv::plot_engine;
namespace ps = qv::plot_state;
using engine_test::Engine;

namespace {

// Profile k: n points from x0 to x1 with intensities from y0 to y1 (linear).
void profile(int k, int n, float x0, float x1, float y0, float y1, const char* var = "2theta",
             const char* origin = "DATA") {
  auto& p = ps::Profile_Pattern(k);
  // Starts from an empty pattern: x and y are filled with push_back, so points from an earlier use
  // of the slot would otherwise stay in front of the new ones.
  p = ps::Diffraction_Pattern_Type{};
  p.scat_var = var;
  p.npts = n;
  p.has_x = p.has_y = true;
  for (int i = 0; i < n; ++i) {
    // A single point takes t = 0, which avoids dividing by n - 1 = 0. With 11 points over 0..10
    // and intensities 0..1000, t is i / 10, so point 4 lies at x = 4, y = 400.
    const float t = n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    p.x.push_back(x0 + t * (x1 - x0));
    p.y.push_back(y0 + t * (y1 - y0));
  }
  // x0 must not be above x1, as the two are stored unsorted; the intensities may fall as well as
  // rise.
  p.xmin = x0;
  p.xmax = x1;
  p.ymin = std::min(y0, y1);
  p.ymax = std::max(y0, y1);
  // The information is cleared too, so a test sets phases and excluded regions after calling this
  // function.
  ps::Profile_Info(k) = ps::Profile_Info_Type{};
  ps::Profile_Info(k).origin = origin;
  // The count can only grow here. A test that wants fewer profiles lowers nperfiles itself first.
  ps::nperfiles = std::max(ps::nperfiles, k);
}

// Thrown by the exit handler in place of ending the process, so a test can catch a stop and go on.
struct Stopped {
  int status;
};

class PlotLimits : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    // Starting in "none" means that the mode found after Plot_ReMake is one it chose itself.
    Set_Mode_None();
  }
  void TearDown() override {
    // The handler outlives the test that set it, so it is removed here; a stop in a later test
    // would otherwise throw Stopped.
    runtime::Set_Exit_Handler({});
    Engine::TearDown();
  }
};

}  // namespace

TEST_F(PlotLimits, PrfProfileWithTwoPhases) {
  profile(1, 101, 10, 110, 0, 1000, "2theta", "PRF");
  ps::Profile_Info(1).n_phases = 2;
  Plot_ReMake();
  const auto& L = ps::Plot_Limits;
  EXPECT_TRUE(ps::Mode_Is("single"));
  EXPECT_TRUE(ps::PRF_Loaded);
  EXPECT_EQ(ps::ProfilePRFactive, 1);
  // For intensities 0..1000 the top gains 5 percent (1050), the bottom drops by 20 percent (-200)
  // and the tick band takes 14 percent (140) just below 0.
  EXPECT_FLOAT_EQ(L.y_max, 1050);
  EXPECT_FLOAT_EQ(L.y_min, -200);
  EXPECT_FLOAT_EQ(L.tick_band_height, 140);
  EXPECT_FLOAT_EQ(L.tick_band_bottom, -140);
  // The band is divided into 8 steps for each phase plus 20, here 8 * 2 + 20 = 36. A row is 7
  // steps high with 1 step between rows: the first runs from -10 to -17 steps, the second from -18
  // to -25.
  EXPECT_FLOAT_EQ(L.tick_step, 140.0f / 36.0f);
  const float s = L.tick_step;
  EXPECT_FLOAT_EQ(L.tick_band_bottom + L.tick_top[0], -10 * s);
  EXPECT_FLOAT_EQ(L.tick_band_bottom + L.tick_bottom[0], -17 * s);
  EXPECT_FLOAT_EQ(L.tick_band_bottom + L.tick_top[1], -18 * s);
  EXPECT_FLOAT_EQ(L.tick_band_bottom + L.tick_bottom[1], -25 * s);
  EXPECT_EQ(L.x_min, 10.0f);
  EXPECT_EQ(L.x_max, 110.0f);
  EXPECT_EQ(L.last_pattern, 1);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_XSpace_2theta));
  // The PRF profile: profile fitting and the generator greyed.
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_Fit_Enable));
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_HKL_Gen));
  EXPECT_EQ(L.graph_y_min, -200.0f) << "drawn in the window";
}

TEST_F(PlotLimits, MoreThanSixteenPhasesLayOutSixteenRows) {
  profile(1, 11, 0, 10, 0, 100, "2theta", "PRF");
  ps::Profile_Info(1).n_phases = 20;
  Plot_ReMake();
  EXPECT_EQ(ps::Plot_Limits.nphases_prf, 16);
  // The step follows the limited number of rows: the band of 14 is divided by 148, not by the 180
  // that 20 phases would give.
  EXPECT_FLOAT_EQ(ps::Plot_Limits.tick_step, 14.0f / (8 * 16 + 20));
}

TEST_F(PlotLimits, MixedXSpacesGreyBothItemsAndGiveMulti) {
  profile(1, 11, 10, 20, 0, 10, "2theta");
  profile(2, 11, 1000, 2000, 0, 10, "TOF");
  Plot_ReMake();
  EXPECT_TRUE(ps::Plot_Limits.xspace_mixed);
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_XSpace_2theta));
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_XSpace_TOF));
  EXPECT_TRUE(ps::Mode_Is("multi"));
  // The range still spans both profiles, although their abscissae are of different kinds.
  EXPECT_EQ(ps::Plot_Limits.x_data_max, 2000.0f);
  // One kind again: its item enabled.
  ps::nperfiles = 1;
  profile(1, 11, 1000, 2000, 0, 10, "TOF");
  Plot_ReMake();
  EXPECT_FALSE(ps::Plot_Limits.xspace_mixed);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_XSpace_TOF));
}

TEST_F(PlotLimits, ExcludedRegionsAtTheSides) {
  ps::Plot_Preferences.prf.ignore_excluded_at_sides = true;
  const struct {
    float x0, x1;
    std::vector<std::pair<float, float>> regions;
    float lo, hi;
    const char* what;
  } cases[] = {
      {3, 100, {{0, 5}}, 5, 100, "a region over the start"},
      // Negative abscissae: [-5, 10] does not lie at the start (-20), so the
      // range keeps -20 (the first description began it at 10).
      {-20, 100, {{-5, 10}}, -20, 100, "a region inside, below 0"},
      {3, 100, {{20, 30}, {3, 20}}, 20, 100, "stored order, each visited once"},
      {3, 100, {{90, 120}}, 3, 90, "a region over the end"},
      {3, 100, {{0, 200}}, 3, 100, "everything excluded: the plain range"},
  };
  // In the third row the data start at 3. Region {20, 30} is visited first and does not hold 3,
  // then {3, 20} moves the start to 20; the first region is not visited again, so the start does
  // not go on to 30.
  for (const auto& c : cases) {
    ps::nperfiles = 0;
    profile(1, 98, c.x0, c.x1, 0, 10);
    auto& info = ps::Profile_Info(1);
    info.n_excl = static_cast<int>(c.regions.size());
    for (std::size_t r = 0; r < c.regions.size(); ++r) {
      info.excl_low[r] = c.regions[r].first;
      info.excl_high[r] = c.regions[r].second;
    }
    Plot_ReMake();
    EXPECT_EQ(ps::Plot_Limits.x_min, c.lo) << c.what;
    EXPECT_EQ(ps::Plot_Limits.x_max, c.hi) << c.what;
    // Plot_ReMake has just set these limits. Zeroing them makes Get_Profiles_XRange, called on its
    // own, write the start again before it is checked.
    ps::Plot_Limits.x_min = ps::Plot_Limits.x_max = 0;
    Get_Profiles_XRange();
    EXPECT_EQ(ps::Plot_Limits.x_min, c.lo) << c.what;
    EXPECT_EQ(ps::Plot_Limits.x_data_max, c.hi) << c.what;
  }
  ps::Plot_Preferences.prf.ignore_excluded_at_sides = false;
  Get_Profiles_XRange();
  EXPECT_EQ(ps::Plot_Limits.x_min, 3.0f);
}

TEST_F(PlotLimits, LogScaleKeepsTheWindowOnTheScaleDrawn) {
  profile(1, 11, 0, 10, 0, 1000);
  // The second profile brings the plot to a mode of several profiles and sets the top: 2000 plus 5
  // percent is 2100, whose logarithm is about 7.65.
  profile(2, 11, 0, 10, 0, 2000);
  Plot_ReMake();
  Set_Mode_Multi("log");
  Plot_ReMake();
  auto& L = ps::Plot_Limits;
  EXPECT_TRUE(ps::Mode_Is("multi_log"));
  EXPECT_EQ(L.y_min, 0.0f);
  EXPECT_FLOAT_EQ(L.y_max, std::log(2100.0f));
  EXPECT_FLOAT_EQ(L.graph_y_max, std::log(2100.0f));
  // A redraw (an expose, a resize, a tool) draws the same window.
  Plot_Redraw();
  EXPECT_EQ(L.graph_y_min, 0.0f);
  // The limits are already logarithms, so a redraw must not take them again; doing so would bring
  // the top down to about 2.03.
  EXPECT_FLOAT_EQ(L.graph_y_max, std::log(2100.0f));
  // The focus in "multi_log": logarithms of its limits.
  L.x_min = -1;
  L.x_max = 11;
  // The window from -1 to 11 holds all points, so the focus must reach the same range as before.
  Focus_Y_Range();
  EXPECT_FLOAT_EQ(L.y_max, std::log(2100.0f));
  EXPECT_EQ(L.y_min, 0.0f) << "ln(max(-100, 1))";
}

TEST_F(PlotLimits, FocusFitsTheVisiblePoints) {
  profile(1, 11, 0, 10, 0, 1000);  // y = 100 x
  // A flat profile at 500 lies within the 200..600 of the first one, so it does not widen the
  // result. The margins are 5 percent of 400, which gives 180 and 620.
  profile(2, 11, 0, 10, 500, 500);
  Plot_ReMake();
  auto& L = ps::Plot_Limits;
  L.x_min = 1.5f;
  L.x_max = 6.5f;  // points 2..6 of the first profile: 200..600
  Focus_Y_Range();
  EXPECT_FLOAT_EQ(L.y_max, 600 + 0.05f * 400);
  EXPECT_FLOAT_EQ(L.y_min, 200 - 0.05f * 400);
  // Between two points of every profile: nothing changes.
  const float y0 = L.y_min, y1 = L.y_max;
  L.x_min = 2.2f;
  L.x_max = 2.8f;
  Focus_Y_Range();
  EXPECT_EQ(L.y_min, y0);
  EXPECT_EQ(L.y_max, y1);
}

TEST_F(PlotLimits, FocusOfAPrfProfileLeavesRoomForWhatIsShown) {
  profile(1, 11, 0, 10, 0, 1000, "2theta", "PRF");
  ps::Profile_Info(1).n_phases = 1;
  Plot_ReMake();
  auto& L = ps::Plot_Limits;
  L.x_min = 1.5f;
  L.x_max = 6.5f;
  // The visible points span 400, or S = 440 with both margins, and y1 = 200 - 20 is the bottom
  // without extras. G is then 61.6, so the four rows expect about 92, 142.6, 118.4 and 180.
  const float S = 1.1f * 400, G = 0.14f * S, y1 = 180;
  const struct {
    bool ydif, refl;
    int phases;
    float y_min;
  } cases[] = {
      {true, true, 1, y1 - 0.2f * S},
      {false, true, 1, y1 - G + G - 17 * G / 28},  // the bottom of the only row
      {false, true, 0, y1 - G},                    // no row: the band's bottom
      {false, false, 1, y1},
  };
  for (const auto& c : cases) {
    ps::Show_Ydif = c.ydif;
    ps::Show_Reflections = c.refl;
    // Set in the limits and not in the profile's information, which still has one phase: the focus
    // takes its number of rows from here.
    L.nphases_prf = c.phases;
    Focus_Y_Range();
    EXPECT_NEAR(L.y_min, c.y_min, 1e-3) << c.ydif << c.refl << c.phases;
    EXPECT_NEAR(L.tick_band_bottom, y1 - G, 1e-3);
    EXPECT_NEAR(L.tick_band_height, 140, 1e-3) << "kept";
  }
}

TEST_F(PlotLimits, NoProfileDrawsTheTitleScreenAndOtherModesStop) {
  // A value that no profile gave, to show that the title screen is drawn without touching the
  // limits.
  ps::Plot_Limits.x_max = 7;
  Plot_ReMake();
  EXPECT_EQ(ps::Plot_Limits.x_max, 7.0f) << "nothing else changes";
  EXPECT_FALSE(engine_test::texts("Serapont-2006").empty()) << "the title screen";
  runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  Set_Mode_Graph3D();
  // Capturing has to begin before the call, since the message is written on the way to the exit
  // handler, whose exception then leaves Plot_ReMake.
  testing::internal::CaptureStderr();
  EXPECT_THROW(Plot_ReMake(), Stopped);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Fault /kserp_graphics/Plot_ReMake/02 mode invalid por this subroutine"),
            std::string::npos);
}
