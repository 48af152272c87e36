// The preferences record: the defaults installed, what the reset leaves
// alone, the style-slot rule and the code tables.
#include "plotter/plot_state/plot_preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "plotter/plot_state/state_reset.h"

using namespace qv::plot_state;

TEST(PlotPreferences, DefaultsLeaveTheWindowAndEnvironmentTextsAlone) {
  Plot_Preferences.main_window.Window_Width = 1024;
  Plot_Preferences.environment.editor_program = "emacs";
  Plot_Preferences.environment.Install_Dir = "/opt/quorvane";
  Plot_Preferences.environment.use_internal_editor = false;
  Plot_Preferences.profile_styles[4].line_colour = 1;
  Plot_Preferences.prf.hide_negative = false;
  Plot_Preferences.contour2d.custom_colours[19] = 0;
  Set_Default_Graph_Prefs();
  const auto& p = Plot_Preferences;
  EXPECT_EQ(p.main_window.Window_Width, 1024);
  EXPECT_EQ(std::string(p.environment.editor_program.trimmed()), "emacs");
  EXPECT_EQ(std::string(p.environment.Install_Dir.trimmed()), "/opt/quorvane");
  EXPECT_TRUE(p.environment.use_internal_editor);
  EXPECT_TRUE(p.prf.hide_negative);
  // Slots 1..6 and 7..12 repeat the six colours; markers follow the lines.
  const int colours[6] = {0x0000FF, 0xFF0000, Rgb(204, 102, 0), Rgb(0, 140, 0), Rgb(192, 0, 192), Rgb(0, 128, 128)};
  for (int s = 1; s <= Style_Slots; ++s) {
    const Profile_Style& st = p.profile_styles[static_cast<std::size_t>(s - 1)];
    EXPECT_EQ(st.line_colour, colours[(s - 1) % 6]) << s;
    EXPECT_EQ(st.marker_colour, st.line_colour) << s;
    EXPECT_TRUE(st.match_colour);
    EXPECT_EQ(st.marker_type, 2);
  }
  EXPECT_EQ(p.contour2d.custom_colours[19], Rgb(223, 0, 0));
  EXPECT_EQ(p.graph2d.label_y.placement, 7);
  EXPECT_EQ(p.graph2d.title.size, 20);
  EXPECT_EQ(std::string(p.graph2d.title_multi.trimmed()), "Plot multi file");
  EXPECT_EQ(p.prf.reflections_colour, 0x008000);
  Reset_Plot_State();
}

// The contrast ratio of two colours (relative luminances of sRGB, with
// 0.05 for the flare), 1 to 21.
double contrast(int a, int b) {
  auto luminance = [](int c) {
    auto lin = [](int v) {
      const double x = v / 255.0;
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c & 255) + 0.7152 * lin((c >> 8) & 255) + 0.0722 * lin((c >> 16) & 255);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every curve and its legend stand out on the plot's light grey by 3:1 at
// least (yellow was 1.1:1, green 1.15, cyan 1.05, magenta 2.6).
TEST(PlotPreferences, TheFirstCurvesReadOnThePlot) {
  Set_Default_Graph_Prefs();
  const int plot = Plot_Preferences.graph2d.frame_foreground;
  for (int s = 0; s < Style_Slots; ++s)
    EXPECT_GE(contrast(Plot_Preferences.profile_styles[static_cast<std::size_t>(s)].line_colour, plot), 3.0) << s + 1;
  Reset_Plot_State();
}

TEST(PlotPreferences, SlotRuleAndCodeTables) {
  const int slots[][2] = {{1, 1}, {12, 12}, {13, 1}, {24, 12}, {25, 1}, {2000, 8}, {0, 1}};
  for (const auto& s : slots) EXPECT_EQ(Style_Slot(s[0]), s[1]) << s[0];
  const int bits[] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  for (int code = 1; code <= 9; ++code) EXPECT_EQ(Text_Style_Bits(code), bits[code - 1]) << code;
  EXPECT_EQ(Text_Style_Bits(0), 0);
  EXPECT_EQ(Font_Family(4), 104);
  EXPECT_EQ(Font_Family(7), 101);
}
