// The preferences dialog: the tab it opens on, the fill of tabs 117 and 125
// with their rules, the working copy against Exit and Apply, the palette.
#include "platform/guikit/controls.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_preferences_dialog/palette_tables.h"
#include "plotter/quick_view/quick_view.h"
#include "plotter/plot_preferences_dialog/tests/prefs_fixture.h"

using namespace prefs_test;

// Each case opens the dialog once and then tries to move to the two profile tabs, 116 and 117.
TEST_F(Prefs, OpensOnTheTabOfThePlotMode) {
  // The last two columns are the expected tab and whether the profile tabs are locked. An open
  // quick view outranks the mode: "single" alone opens 111, but with the quick view open it opens
  // 113.
  const struct { const char* mode; bool prf; bool quick; int tab; bool styles_locked; } cases[] = {
      {"none", false, false, 118, false},          {"single", false, false, 111, false},
      {"multi_log", true, false, 117, false},      {"graph2dcontour", false, false, 125, true},
      {"graph2dcontour_log", false, false, 125, true}, {"graph3d", false, false, 112, true},
      {"graph3dsurf", false, false, 114, true},    {"calculation", false, false, 118, false},
      {"single", false, true, 113, false},
  };
  for (const auto& c : cases) {
    ps::Reset_Plot_State();
    ps::Plot_Mode = c.mode;
    ps::PRF_Loaded = c.prf;
    ps::QuickView_Open = c.quick;
    // A loaded PRF needs an active index inside the list, or filling tab 117 stops the program;
    // see AnActiveIndexOutsideTheListStopsTheProgram.
    if (c.prf) {
      ps::nperfiles = ps::ProfilePRFactive = 1;
      ps::Profile_Info(1).profile_file = "run.prf";
      ps::Profile_Info(1).origin = "PRF";
    }
    // The two tabs of profiles cannot be chosen in the contour and 3-D modes.
    run("expect-tab 115 1075 " + std::to_string(c.tab) + "\nselect-tab 115 1075 116\nselect-tab 115 1075 117\n", false);
    const auto& f = h->failures();
    // Shows that the script ran to its end; without that, a low count of failures would prove
    // nothing.
    EXPECT_EQ(h->steps_left(), 0u) << c.mode;
    // In a locked mode each of the two select-tab lines is refused, which makes exactly two
    // failures.
    EXPECT_EQ(f.size(), c.styles_locked ? 2u : 0u) << c.mode << "\n" << h->report();
    // A wrong opening tab is also a failure, so the text is checked to keep it from passing as one
    // of the refusals.
    for (const auto& line : f) EXPECT_NE(line.find("is disabled"), std::string::npos) << line;
    // A new harness, so that this case's failures are not counted in the next.
    fresh();
  }
}

TEST_F(Prefs, PrfTabShowsTheActiveProfileAndLocksCurvesOfMono) {
  ps::Plot_Mode = "single";
  // Profile 14 lies beyond the twelve style slots, and the tab is expected to show 2, that is 14 -
  // 12.
  ps::nperfiles = 14;
  ps::PRF_Loaded = true;
  ps::ProfilePRFactive = 14;
  ps::Profile_Info(14).profile_file = "mono.int";
  ps::Profile_Info(14).origin = "MONO";
  std::string s = "expect-tab 115 1075 117\nexpect-text 117 1240 \"2\"\nexpect-text 117 1241 \"mono.int\"\n";
  for (const int f : {1243, 1242, 1249, 1248}) s += "expect-state 117 " + std::to_string(f) + " disabled\n";
  run(s + "press 115 2\n");
  // Only the origin changes between the two runs, so the four fields must take their state from it
  // each time the dialog opens.
  ps::Profile_Info(14).origin = "PRF";
  s = "";
  for (const int f : {1243, 1242, 1249, 1248}) s += "expect-state 117 " + std::to_string(f) + " enabled\n";
  run(s + "press 115 2\n");
  // Without a calculated profile.
  ps::PRF_Loaded = false;
  // The active index is still 14 here; the loaded flag alone must bring up the placeholder texts.
  run("expect-text 117 1241 \"--- No file PRF loaded --\"\nexpect-text 117 1240 \"---\"\npress 115 2\n");
}

TEST_F(Prefs, AnActiveIndexOutsideTheListStopsTheProgram) {
  ps::PRF_Loaded = true;
  ps::nperfiles = 2;
  // With two profiles the valid indexes are 1 and 2, so these are the nearest values on either
  // side.
  for (const int active : {0, 3}) {
    ps::ProfilePRFactive = active;
    gk::dialog_load(pd::Dialog_Preferences);
    // The fixture's exit handler turns the stop into the exception. Tab 117 is filled directly,
    // not through load(), so the throw is caught right at its source.
    EXPECT_THROW(pd::PutFieldSubD_Pref_PRF(), Stopped) << active;
    // The exception leaves the dialog loaded, and the next turn loads it again.
    gk::dialog_unload();
  }
}

// Levels are held to 3..50. Granularity becomes one of 4, 8, 12, 16 and 20, shown as entries 1 to
// 5.
TEST_F(Prefs, LevelsAndGranularityAreForcedIntoTheirSets) {
  auto& c = ps::Plot_Preferences.contour2d;
  // Granularity is divided by 4 and rounded down, then held to 1..5: 10 gives entry 2, 7 gives 1
  // and not the nearer 2, 3 gives 0 and is raised to 1, 99 gives 24 and is cut to 5.
  const struct { int levels, granularity, shown_levels, entry; } cases[] = {
      {2, 10, 3, 2}, {51, 7, 50, 1}, {30, 3, 30, 1}, {-5, 99, 3, 5}, {50, 16, 50, 4}};
  for (const auto& k : cases) {
    c.n_levels = k.levels;
    c.granularity = k.granularity;
    run("expect-text 125 1484 \"" + std::to_string(k.shown_levels) + "\"\nexpect-option 125 1442 " +
        std::to_string(k.entry) + "\npress 115 1\npress 115 2\n");
    EXPECT_EQ(c.n_levels, k.shown_levels) << k.levels;
    EXPECT_EQ(c.granularity, 4 * k.entry) << k.granularity;
  }
  // Stored back at opening, before any Apply.
  c.n_levels = 2;
  // This run leaves by Exit alone, yet the corrected level count stays: the fill itself writes it
  // into Plot_Preferences, so Exit does not bring back the 2.
  run("press 115 2\n");
  EXPECT_EQ(c.n_levels, 3);
}

TEST_F(Prefs, ExitDropsTheWorkingCopyAndApplyKeepsIt) {
  const auto before = ps::Plot_Preferences;
  // Changes on two different tabs, so that a colour kept from either one would show.
  run("select-tab 115 1075 111\npress 111 1059\nanswer-colour 1 2 3\nselect-tab 115 1075 113\npress 113 1071\n"
      "answer-colour 4 5 6\npress 115 2\n");
  EXPECT_EQ(ps::Plot_Preferences.graph2d.frame_background, before.graph2d.frame_background);
  EXPECT_EQ(ps::Plot_Preferences.quickview.background, before.quickview.background);
  // The second chooser is cancelled, so Apply must store the new frame background while the title
  // keeps its old colour.
  run("select-tab 115 1075 111\npress 111 1059\nanswer-colour 1 2 3\npress 111 1078\nanswer-colour cancel\npress 115 1\npress 115 2\n");
  EXPECT_EQ(ps::Plot_Preferences.graph2d.frame_background, ps::Rgb(1, 2, 3));
  EXPECT_EQ(ps::Plot_Preferences.graph2d.title.colour, before.graph2d.title.colour);
}

// Which fields Apply takes from the controls and which from the working
// copy: the dialog is filled from the defaults, the working copy is then
// replaced by that of a record A and Plot_Preferences by a record B. A
// field read from its control comes back as the default, one with a copy
// as A's, one the dialog does not edit stays B's.
TEST_F(Prefs, ApplyTakesEachFieldFromItsControlOrItsCopy) {
  // Three records that differ from one another make the source of a value readable from the value:
  // for the legend size, a holds 12 and b holds 13, and the default is neither.
  const ps::Plot_Preferences_Type d = ps::Plot_Preferences;
  ps::Plot_Preferences_Type a = d, b = d;
  scramble(a, 1);
  scramble(b, 2);
  // The scramble does not reach these three fields, so they are moved by hand in b only; they must
  // come through Apply as b has them.
  b.main_window.Window_Width = 640;
  b.quickview.excluded_colour = 77;
  b.quickview.show_excluded = false;
  // The order matters: load() fills both the controls and the working copy from the defaults, and
  // only then are the copy and the global record replaced. Loading later would overwrite what sets
  // them apart.
  load();
  pd::Pref_Working_Copy = pd::Working_Copy_Of(a);
  ps::Plot_Preferences = b;
  pd::Apply_Preferences();
  gk::dialog_unload();
  const auto& p = ps::Plot_Preferences;
  enum From { Control, Copy, Untouched };
  const struct { const char* name; int got, dflt, a, b; From from; } rows[] = {
#define ROW(f, from) {#f, static_cast<int>(p.f), static_cast<int>(d.f), static_cast<int>(a.f), static_cast<int>(b.f), from}
      ROW(profile_styles[0].line_colour, Copy),      ROW(profile_styles[11].line_style, Copy),
      ROW(profile_styles[4].line_width, Copy),       ROW(profile_styles[7].marker_colour, Copy),
      ROW(profile_styles[2].match_colour, Copy),     ROW(profile_styles[0].marker_type, Control),
      ROW(profile_styles[11].marker_size, Control),  ROW(graph2d.frame_background, Copy),
      ROW(graph2d.frame_foreground, Copy),           ROW(graph2d.title.colour, Copy),
      ROW(graph2d.label_x.colour, Copy),             ROW(graph2d.label_y.colour, Copy),
      ROW(graph2d.scale_x.colour, Copy),             ROW(graph2d.scale_y.colour, Copy),
      ROW(graph2d.title.placement, Control),         ROW(graph2d.title.font, Control),
      ROW(graph2d.title.style, Control),             ROW(graph2d.title.size, Control),
      ROW(graph2d.label_x.placement, Control),       ROW(graph2d.label_y.placement, Control),
      ROW(graph2d.label_y.size, Control),            ROW(graph2d.scale_x.font, Control),
      ROW(graph2d.scale_y.style, Control),           ROW(graph2d.scale_y.size, Control),
      ROW(graph2d.legend.placement, Control),        ROW(graph2d.legend.size, Control),
      ROW(prf.ycalc.colour, Copy),                   ROW(prf.ydif.colour, Copy),
      ROW(prf.reflections_colour, Copy),             ROW(prf.excluded_colour, Copy),
      ROW(prf.ycalc.line_style, Copy),               ROW(prf.ydif.line_style, Copy),
      ROW(prf.ycalc.line_width, Copy),               ROW(prf.ydif.line_width, Copy),
      ROW(prf.reflections_width, Copy),              ROW(prf.live_reflections, Copy),
      ROW(prf.ycalc.marker_type, Control),           ROW(prf.ydif.marker_size, Control),
      ROW(prf.show_excluded, Control),               ROW(prf.excluded_match_foreground, Control),
      ROW(prf.ignore_excluded_at_sides, Control),    ROW(prf.hide_negative, Control),
      ROW(contour2d.background, Copy),               ROW(contour2d.max_z_colour, Copy),
      ROW(contour2d.graph_type, Copy),               ROW(contour2d.granularity, Copy),
      ROW(contour2d.custom_colours[19], Copy),       ROW(contour2d.n_levels, Control),
      ROW(graph3d.background, Copy),                 ROW(surface3d.background, Copy),
      ROW(surface3d.lattice_colour, Copy),           ROW(surface3d.min_z_colour, Copy),
      ROW(surface3d.graph_type, Copy),               ROW(quickview.background, Copy),
      ROW(quickview.foreground, Copy),               ROW(quickview.excluded_colour, Untouched),
      ROW(quickview.show_excluded, Untouched),       ROW(main_window.Window_Width, Untouched),
#undef ROW
  };
  for (const auto& r : rows) {
    // A control still holds the default, the copy holds a's value, and a field that Apply leaves
    // alone keeps b's.
    const int want = r.from == Control ? r.dflt : r.from == Copy ? r.a : r.b;
    EXPECT_EQ(r.got, want) << r.name;
    // Guards the table itself: where a equals the default, a field read from the wrong place would
    // still pass. Untouched rows are exempt, since a was never moved there.
    EXPECT_TRUE(r.a != r.dflt || r.from == Untouched) << r.name << ": the table does not tell";
  }
  // The texts read from their fields.
  EXPECT_EQ(p.graph2d.title_multi.trimmed(), d.graph2d.title_multi.trimmed());
  // The records a and b hold "contour 1" and "contour 2", so getting the default back shows that
  // the text came from its control.
  EXPECT_EQ(p.contour2d.title.trimmed(), d.contour2d.title.trimmed());
  EXPECT_EQ(p.graph3d.title.trimmed(), d.graph3d.title.trimmed());
  EXPECT_EQ(p.surface3d.title.trimmed(), d.surface3d.title.trimmed());
  EXPECT_EQ(p.environment.editor_program.trimmed(), d.environment.editor_program.trimmed());
}

TEST_F(Prefs, TypedNumbersAndCodesStayInsideTheirSets) {
  // A spin typed beyond its range reads clamped; a text that is no number
  // keeps the value; a list takes only its own entries.
  run("select-tab 115 1075 111\nset-text 111 1088 \"999\"\nset-text 111 1296 \"abc\"\nselect-tab 115 1075 125\n"
      "set-text 125 1484 \"1\"\nselect-tab 115 1075 116\nset-text 116 1082 \"77\"\nselect-tab 115 1075 111\n"
      "choose-option 111 1091 11\npress 115 1\npress 115 2\n",
      false);
  // The one expected failure is the choice of entry 11, which the list does not have. The typed
  // texts are accepted by the script and corrected by the dialog.
  ASSERT_EQ(h->failures().size(), 1u) << h->report();
  EXPECT_NE(h->failures()[0].find("choose-option 111 1091 11"), std::string::npos) << h->report();
  const auto& p = ps::Plot_Preferences;
  // 999 is cut to the upper limit of 60; below, "abc" leaves 15 standing, 1 level is raised to 3,
  // and marker size 77 is cut to 30.
  EXPECT_EQ(p.graph2d.title.size, 60);
  EXPECT_EQ(p.graph2d.label_x.size, 15);
  EXPECT_EQ(p.contour2d.n_levels, 3);
  EXPECT_EQ(p.profile_styles[0].marker_size, 30);
  EXPECT_EQ(p.graph2d.label_y.placement, 7);
  // Values read from a file outside the lists show as the nearest entry and
  // are stored so at Apply.
  fresh();
  // A reference into the global record, so the checks after the run see what Apply stored.
  auto& s = ps::Plot_Preferences.profile_styles[0];
  s.marker_type = 99;
  s.line_width = 0;
  s.line_style = 9;
  ps::Plot_Preferences.contour2d.granularity = 7;
  ps::Plot_Preferences.prf.ycalc.marker_type = -3;
  // Type 99 shows as the last marker, 8, and width 0 as 1. Style 9 shows as entry 6 but is stored
  // as 4, so a position in the style list is not the style's code.
  run("expect-option 116 1213 8\nexpect-option 116 1109 1\nexpect-option 116 1108 6\nexpect-option 125 1442 1\n"
      "expect-option 117 1244 1\npress 115 1\npress 115 2\n");
  EXPECT_EQ(s.marker_type, 8);
  EXPECT_EQ(s.line_width, 1);
  EXPECT_EQ(s.line_style, 4);
  EXPECT_EQ(ps::Plot_Preferences.contour2d.granularity, 4);
  EXPECT_EQ(ps::Plot_Preferences.prf.ycalc.marker_type, 1);
}

TEST_F(Prefs, GranularityGreysTheUnusedPaletteAndPaletteASetsItsEntries) {
  load();
  // Taken by value before anything changes, as the later checks need the original colours.
  const auto before = pd::Pref_Working_Copy.custom_colours;
  gk::dialog_select(pd::Tab_Contour);
  // Setting the option from code runs no message loop, so the field-changed message is handed over
  // below. The tab must be selected for this call, and the main dialog again after it.
  gk::field_put_option(1442, 2);
  gk::dialog_select(pd::Dialog_Preferences);
  pd::Pref_Field_Changed(changed(pd::Tab_Contour, 1442));
  EXPECT_EQ(pd::Pref_Working_Copy.granularity, 8);
  // Level k has its swatch at 1443 + k and its button at 1463 + k, so level 8 is 1451 and 1471.
  // With granularity 8, levels 9 to 20 turn grey and their buttons are disabled.
  for (int k = 1; k <= 20; ++k) {
    const int want = k <= 8 ? before[static_cast<std::size_t>(k - 1)] : ps::Rgb(192, 192, 192);
    EXPECT_EQ(back_colour(pd::Tab_Contour, 1443 + k), want) << "level " << k;
    EXPECT_EQ(state(pd::Tab_Contour, 1463 + k), k <= 8 ? gk::Field_State::Enabled : gk::Field_State::Disabled) << k;
  }
  pd::Pref_Button_Pressed(pressed(pd::Tab_Contour, 1506));
  for (int k = 1; k <= 20; ++k) {
    // The palette replaces only the eight levels in use. The others keep their colours in the
    // working copy, although their swatches show grey.
    const int want = k <= 8 ? pd::palette::g8[static_cast<std::size_t>(k - 1)] : before[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(pd::Pref_Working_Copy.custom_colours[static_cast<std::size_t>(k - 1)], want) << k;
  }
  EXPECT_EQ(back_colour(pd::Tab_Contour, 1444), ps::Rgb(255, 255, 192));
  gk::dialog_unload();
  // The five tables against their rows as given.
  EXPECT_EQ(pd::palette::g16[8], ps::Rgb(200, 193, 255));
  EXPECT_EQ(pd::palette::g16[7], pd::palette::g12[7]);
  // Indexes start at 0, so these two lines check levels 16 and 17, where the table jumps from red
  // to purple.
  EXPECT_EQ(pd::palette::g20[15], ps::Rgb(255, 0, 0));
  EXPECT_EQ(pd::palette::g20[16], ps::Rgb(170, 0, 153));
}

TEST_F(Prefs, FrameForegroundCarriesTheExcludedColourWhileMatched) {
  // The match is on by default, so setting the frame foreground alone must change the excluded
  // colour too.
  run("select-tab 115 1075 111\npress 111 1060\nanswer-colour 10 20 30\npress 115 1\npress 115 2\n");
  EXPECT_EQ(ps::Plot_Preferences.prf.excluded_colour, ps::Rgb(10, 20, 30));
  // Unticked, the excluded colour keeps its own, and its button is free.
  run("select-tab 115 1075 117\ncheck 117 1396 off\nexpect-state 117 1398 enabled\nselect-tab 115 1075 111\npress 111 1060\nanswer-colour 40 50 60\npress 115 1\n"
      "press 115 2\n");
  // The second run set the foreground to 40 50 60; the excluded colour stays at what the first run
  // stored.
  EXPECT_EQ(ps::Plot_Preferences.prf.excluded_colour, ps::Rgb(10, 20, 30));
  EXPECT_FALSE(ps::Plot_Preferences.prf.excluded_match_foreground);
}

TEST_F(Prefs, ApplyRedrawsTheMainWindowAndTheOpenQuickView) {
  namespace qvw = qv::quick_view;
  qvw::Open_Quick_View_Window();
  // Makes the dialog open on tab 113 and Apply redraw the quick view.
  ps::QuickView_Open = true;
  auto& p = qvw::Quick_View.pattern;
  p.npts = 3;
  p.x = {1, 2, 3};
  p.y = {0, 10, 5};
  p.has_x = p.has_y = true;
  p.xmin = 1;
  p.xmax = 3;
  p.ymax = 10;
  qvw::Quick_View.n = 1;
  // The lower limit of -2 is below the data's lowest value, 0, so a redraw that worked out its
  // view anew from the data would lose it.
  qvw::Draw_Quick_View(1, 3, -2, 10);
  // Drawing the main window again is expected to give a new bitmap, so a changed handle is the
  // sign of it.
  const int main_before = qv::plot_engine::Plot_Bitmap;
  run("expect-tab 115 1075 113\npress 113 1071\nanswer-colour 12 34 56\npress 115 1\npress 115 2\n");
  EXPECT_NE(qv::plot_engine::Plot_Bitmap, main_before) << "the main window was not drawn again";
  // The quick view drawn again in its present view with the new background.
  EXPECT_EQ(qvw::Quick_View.view.ymin, -2.0f);
  const auto* list = gk::display_list(gk::Target_Ref::window(ps::QuickView_Window));
  ASSERT_NE(list, nullptr);
  bool background = false;
  // The new background is looked for as a filled area in the window's own display list, since the
  // stored preference alone would not prove a redraw.
  for (const auto& it : *list)
    background = background || (it.kind == gk::Item_Kind::Rectangle && it.colour == static_cast<std::uint32_t>(ps::Rgb(12, 34, 56)));
  EXPECT_TRUE(background);
  ps::QuickView_Open = false;
}

TEST_F(Prefs, EverySpinKeepsItsRange) {
  // The pointers lead into the global record, so they show the values after each Apply. The limits
  // differ between fields: the title starts at 10, the levels at 3 and the rest at 1.
  const struct { int page, field, lo, hi; int* value; } spins[] = {
      {111, 1088, 10, 60, &ps::Plot_Preferences.graph2d.title.size},
      {111, 1296, 1, 40, &ps::Plot_Preferences.graph2d.label_x.size},
      {111, 1298, 1, 40, &ps::Plot_Preferences.graph2d.label_y.size},
      {111, 1297, 1, 30, &ps::Plot_Preferences.graph2d.legend.size},
      {111, 1100, 1, 30, &ps::Plot_Preferences.graph2d.scale_x.size},
      {111, 1304, 1, 30, &ps::Plot_Preferences.graph2d.scale_y.size},
      {117, 1194, 1, 30, &ps::Plot_Preferences.prf.ycalc.marker_size},
      {117, 1245, 1, 30, &ps::Plot_Preferences.prf.ydif.marker_size},
      {125, 1484, 3, 50, &ps::Plot_Preferences.contour2d.n_levels},
      {116, 1185, 1, 30, &ps::Plot_Preferences.profile_styles[11].marker_size},
  };
  // One value above every range and two below; zero is the near miss for the fields that start at
  // 1.
  for (const char* typed : {"100000", "-7", "0"}) {
    std::string s;
    for (const auto& c : spins)
      s += "select-tab 115 1075 " + std::to_string(c.page) + "\nset-text " + std::to_string(c.page) + " " +
           std::to_string(c.field) + " \"" + typed + "\"\n";
    run(s + "press 115 1\npress 115 2\n");
    for (const auto& c : spins) {
      EXPECT_GE(*c.value, c.lo) << c.field << " " << typed;
      EXPECT_LE(*c.value, c.hi) << c.field << " " << typed;
    }
    fresh();
  }
  // The last round typed 0, so the title must stand at its own lower limit, not at 1.
  EXPECT_EQ(ps::Plot_Preferences.graph2d.title.size, 10);
}
