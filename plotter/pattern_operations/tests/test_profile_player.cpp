// The profile player of dialog 147 driven by scripted timer ticks: the
// wrap of auto repeat, the stop at the end, reverse, the speed, the
// temperature text, and the selection and styles restored on leaving.
#include <string>
#include <vector>

#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/profile_player.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_preferences.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::Commands;
using pattern_test::want;

std::vector<int> shown(int n) {
  std::vector<int> v;
  for (int k = 1; k <= n; ++k) v.push_back(ps::Profile_Shown(k) ? 1 : 0);
  return v;
}

std::vector<int> style_colours() {
  std::vector<int> v;
  for (const auto& s : ps::Plot_Preferences.profile_styles) v.push_back(s.line_colour * 100 + s.marker_type);
  return v;
}

void load_four() {
  const float temps[] = {300, 0.0001f, 10, 20};
  for (int k = 0; k < 4; ++k) {
    const int j = add_profile("p" + std::to_string(k + 1) + ".dat", "DATA", {1, 2}, {1, 2});
    ps::Profile_Pattern(j).t_sample = temps[k];
  }
}

TEST(PlayerTexts, TemperatureAndInterval) {
  EXPECT_EQ(po::Player_Temperature_Text(300.0f, true), want("  300.00 K      26.84 C"));
  EXPECT_EQ(po::Player_Temperature_Text(300.0f, false), "  300.00 K       26.84 C");
  EXPECT_EQ(po::Player_Interval(3), 3333);
  EXPECT_EQ(po::Player_Interval(2), 5000);
  EXPECT_EQ(po::Player_Interval(100), 100);
}

TEST_F(Commands, ForwardWithRepeatWrapsAndForgetsTheKeptProfiles) {
  load_four();
  ps::Profile_Shown(3) = false;
  auto& styles = ps::Plot_Preferences.profile_styles;
  for (int s = 0; s < 12; ++s) styles[static_cast<std::size_t>(s)].line_colour = s + 1;
  const std::vector<int> before_styles = style_colours();
  h.script()
      .expect_shown(147)
      .expect_text(147, 1315, "p1.dat")
      .expect_text(147, 1735, "  300.00 K      26.84 C")
      .check(147, 1734, true)  // keep
      .press(147, 1348)
      .expect_state(147, 1348, "disabled")
      .timer(1)
      .expect_text(147, 1315, "p2.dat")
      .expect_text(147, 1735, "  300.00 K      26.84 C")  // 0.0001 K keeps the previous text
      .timer(1)
      .expect_text(147, 1735, "   10.00 K     -263.16 C")
      .timer(1)
      .timer(1)  // wraps to 1; the kept ones are forgotten
      .expect_text(147, 1315, "p1.dat")
      .press(147, 1349)
      .expect_state(147, 1348, "enabled")
      .press(147, 1351);
  po::Play_Profiles();
  EXPECT_EQ(shown(4), want(std::vector<int>{1, 1, 0, 1}));
  EXPECT_EQ(style_colours(), before_styles);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, KeepAndEndOfListAndReverse) {
  load_four();
  // Keep: every profile played stays drawn; without repeat the last tick stops.
  h.script()
      .expect_shown(147)
      .check(147, 1734, true)
      .check(147, 1353, false)
      .press(147, 1348)
      .timer(1)
      .timer(1)
      .timer(1)
      .timer(1)  // at the last profile: playing ends
      .expect_state(147, 1348, "enabled")
      .expect_text(147, 1315, "p4.dat")
      .press(147, 1354)  // Step at the last leaves it current
      .expect_text(147, 1315, "p4.dat")
      .press(147, 1350)  // Stop with keep: back to 1, nothing forgotten
      .expect_text(147, 1315, "p1.dat")
      .check(147, 1355, true)
      .check(147, 1353, true)
      .check(147, 1734, false)
      .press(147, 1354)  // reverse from 1 goes to the last
      .expect_text(147, 1315, "p4.dat")
      .press(147, 1354)
      .expect_text(147, 1315, "p3.dat")
      .track(147, 1347, 3)  // stopped: no timer starts
      .clock(20000)
      .expect_text(147, 1315, "p3.dat")
      .press(147, 1351);
  po::Play_Profiles();
  EXPECT_EQ(shown(4), want(std::vector<int>{1, 1, 1, 1}));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, PlayerWithNoProfileReturnsAtOnce) {
  // The perturbed run expects the dialog that a player without the guard
  // would show: its steps stay unplayed.
  if (pattern_test::Perturbed_Expectations()) h.script().expect_shown(147).press(147, 2);
  po::Play_Profiles();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(h.steps_left(), 0u) << h.report();
}

}  // namespace
