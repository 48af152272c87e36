// Tab 116 "Profiles Data": the slot rows, the "All" row, Match and the two
// "Same color" buttons, played through the dialog.
#include "plotter/plot_preferences_dialog/tests/prefs_fixture.h"

using namespace prefs_test;

namespace {

std::string open_tab() { return "select-tab 115 1075 116\n"; }
const ps::Profile_Style& slot(int s) { return ps::Plot_Preferences.profile_styles[static_cast<std::size_t>(s - 1)]; }

}  // namespace

TEST_F(Prefs, AllStyleListSetsEverySlotAndStaysAfterReopening) {
  // Entry 7 of the "All" list, after its no-change entry: "DotDotDash".
  std::string s = open_tab() + "choose-option 116 1189 7\nexpect-option 116 1189 1\n";
  for (const auto& r : pd::Slot_Rows) s += "expect-option 116 " + std::to_string(r.style) + " 6\n";
  run(s + "press 115 1\npress 115 2\n");
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(slot(k).line_style, 4) << k;
  fresh();
  s = open_tab();
  for (const auto& r : pd::Slot_Rows) s += "expect-option 116 " + std::to_string(r.style) + " 6\n";
  run(s + "press 115 2\n");
}

TEST_F(Prefs, NoneInTheAllListDisablesEveryPitchList) {
  std::string s = open_tab() + "choose-option 116 1189 2\nexpect-state 116 1190 disabled\n";
  for (const auto& r : pd::Slot_Rows) s += "expect-state 116 " + std::to_string(r.pitch) + " disabled\n";
  // A slot's own style brings its pitch back.
  s += "choose-option 116 1108 2\nexpect-state 116 1109 enabled\nexpect-state 116 1209 disabled\n";
  run(s + "press 115 1\npress 115 2\n");
  EXPECT_EQ(slot(1).line_style, 0);
  for (int k = 2; k <= 12; ++k) EXPECT_EQ(slot(k).line_style, -1) << k;
}

TEST_F(Prefs, AllPitchAndAllMarkerListsTakeEffectThroughApply) {
  std::string s = open_tab() + "choose-option 116 1190 4\nchoose-option 116 1193 9\nexpect-option 116 1193 1\n";
  for (const auto& r : pd::Slot_Rows) s += "expect-option 116 " + std::to_string(r.marker) + " 8\n";
  // Exit without Apply drops them.
  run(s + "press 115 2\n");
  EXPECT_EQ(slot(5).marker_type, 2);
  EXPECT_EQ(slot(5).line_width, 1);
  fresh();
  run(open_tab() + "choose-option 116 1190 4\nchoose-option 116 1193 9\npress 115 1\npress 115 2\n");
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(slot(k).marker_type, 8) << k;
    EXPECT_EQ(slot(k).line_width, 3) << k;
  }
}

TEST_F(Prefs, MatchedMarkersFollowTheirLinesAndSameColourRespectsMatch) {
  const int red = ps::Rgb(200, 0, 0), green = ps::Rgb(0, 200, 0), blue = ps::Rgb(0, 0, 200);
  // Slot 9 is matched (the default): its marker follows its line colour.
  // Slot 2 is unmatched: "Same color" for markers reaches it alone.
  std::string s = open_tab() + "press 116 1152\nanswer-colour " + std::to_string(red) + "\n";
  s += "check 116 1117 off\nexpect-state 116 1200 enabled\nexpect-state 116 1156 disabled\n";
  s += "press 116 1192\nanswer-colour " + std::to_string(green) + "\n";
  run(s + "press 115 1\npress 115 2\n");
  EXPECT_EQ(slot(9).line_colour, red);
  EXPECT_EQ(slot(9).marker_colour, red);
  EXPECT_FALSE(slot(2).match_colour);
  EXPECT_EQ(slot(2).marker_colour, green);
  for (int k = 1; k <= 12; ++k)
    if (k != 2) {
      EXPECT_TRUE(slot(k).match_colour) << k;
      EXPECT_EQ(slot(k).marker_colour, slot(k).line_colour) << k;
    }
  // "Same color" for lines: every line, and the markers of matched slots.
  fresh();
  run(open_tab() + "press 116 1188\nanswer-colour " + std::to_string(blue) + "\npress 115 1\npress 115 2\n");
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(slot(k).line_colour, blue) << k;
  EXPECT_EQ(slot(2).marker_colour, green);
  EXPECT_EQ(slot(9).marker_colour, blue);
  // Unticking slot 9 clears slot 9 only.
  fresh();
  run(open_tab() + "check 116 1159 off\npress 115 1\npress 115 2\n");
  EXPECT_FALSE(slot(9).match_colour);
  for (const int k : {1, 8, 10, 12}) EXPECT_TRUE(slot(k).match_colour) << k;
}

TEST_F(Prefs, SwatchesShowTheWorkingColours) {
  load();
  auto& w = pd::Pref_Working_Copy.profile_styles[3];
  w.match_colour = false;
  w.line_colour = ps::Rgb(1, 2, 3);
  w.marker_colour = ps::Rgb(4, 5, 6);
  pd::Show_Colours_Profiles();
  EXPECT_EQ(back_colour(pd::Tab_Profiles, pd::Slot_Rows[3].line_swatch), ps::Rgb(1, 2, 3));
  EXPECT_EQ(back_colour(pd::Tab_Profiles, pd::Slot_Rows[3].marker_swatch), ps::Rgb(4, 5, 6));
  // A cancelled chooser changes neither colour nor swatch.
  h->script().cancel_colour();
  pd::Pref_Button_Pressed(pressed(pd::Tab_Profiles, pd::Slot_Rows[3].line_button));
  EXPECT_EQ(w.line_colour, ps::Rgb(1, 2, 3));
  gk::dialog_unload();
}
