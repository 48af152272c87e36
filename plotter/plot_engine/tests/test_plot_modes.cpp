// The plot modes: what each switch does to the toolbars, the menu states,
// the mouse messages, the cursor and the status bar; the tool items of the
// calculation tools; the reset of the profile list; the recent-file items.
#include "plotter/plot_engine/plot_modes.h"

#include <functional>
#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit_session/session.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/tests/engine_fixture.h"
#include "plotter/plot_state/plot_state.h"

using namespace qv;
using namespace qv::plot_engine;
namespace ps = qv::plot_state;
using engine_test::Engine;

namespace {

// Counts loads over the whole transcript so far, so the figure only grows; a test takes a baseline
// first and compares against it. The line must match in full, at place 1 or place 4.
int toolbar_loads(int toolbar) {
  int n = 0;
  for (const auto& line : guikit_session::transcript())
    if (line == "toolbar " + std::to_string(toolbar) + " at place 1" ||
        line == "toolbar " + std::to_string(toolbar) + " at place 4")
      ++n;
  return n;
}

// Whether mouse messages of a kind reach the program: a scripted user acts,
// then presses a menu command; the first message tells.
bool delivered(guikit_session::test::Harness& h, guikit::Message_Kind kind) {
  // At most one of these three applies for a given kind. The action is queued before the menu
  // command, so a kind that is reported comes out first and one that is switched off leaves the
  // command as the first message.
  if (kind == guikit::Message_Kind::Mouse_Move) h.script().mouse_move(0, 0, 600, 400);
  if (kind == guikit::Message_Kind::Mouse_Down) h.script().mouse_down(0, 0, 1, 600, 400);
  if (kind == guikit::Message_Kind::Mouse_Up) h.script().mouse_up(0, 0, 1, 600, 400);
  // The command serves as a marker: next_message has something to return even when the mouse
  // action is filtered out.
  h.script().command(40005);
  guikit::Message m = guikit::next_message();
  // When the first message was the mouse action, the menu command is still waiting. It is taken
  // here so that the next call starts with nothing left over; otherwise that call would read the
  // old command and report its own kind as not delivered.
  if (m.kind != guikit::Message_Kind::Menu_Select) guikit::next_message();
  return m.kind == kind;
}

}  // namespace

class PlotModes : public Engine {};

// Each row names one switch and the state expected after it. The loop drives the rows through the
// same checks, so a new mode needs a row and no new code.
TEST_F(PlotModes, EverySwitchSetsToolbarsMenusMouseCursorAndStatus) {
  const struct {
    // Compared twice: with the mode held in the plot state and with the text shown in the status
    // bar, so both must use the same spelling.
    const char* mode;
    std::function<void()> to;
    int main, second;  // toolbars after the switch from "single" (0 removed)
    // Command and whether it is enabled afterwards. A row lists only the items it wants to pin
    // down; an item left out is not checked for that mode.
    std::vector<std::pair<int, bool>> menu;
  } cases[] = {
      {"none", [] { Set_Mode_None(); }, Toolbar_Title, 0,
       {{Cmd_Open_Prf, true}, {Cmd_Print, false}, {Cmd_Focus, false}, {Cmd_Fit_Enable, true}, {Cmd_Peak_Enable, true},
        {Cmd_Bkg_Enable, true}, {Cmd_Peak_Clear, false}, {Cmd_XSpace_TOF, false}}},
      {"multi", [] { Set_Mode_Multi(); }, Toolbar_Multi, Toolbar_Navigation,
       {{Cmd_Graph2D, true}, {Cmd_Shift, true}, {Cmd_Playing, true}, {Cmd_Fit_Enable, false}, {Cmd_Drag_On, true},
        {Cmd_Drag_Off, false}, {Cmd_Sum, true}}},
      {"multi_log", [] { Set_Mode_Multi("log"); }, Toolbar_Multi, Toolbar_Navigation,
       {{Cmd_Graph2D_Log, true}, {Cmd_Normalize, true}}},
      {"graph2dcontour", [] { Set_Mode_Graph2DContour(); }, Toolbar_Multi, 0,
       {{Cmd_Contour, false}, {Cmd_Contour_Log, true}, {Cmd_Graph3D, true}, {Cmd_Open_Pattern, false},
        {Cmd_Save_Graphic, true}, {Cmd_Focus, false}}},
      {"graph2dcontour_log", [] { Set_Mode_Graph2DContour_Log(); }, Toolbar_Multi, 0,
       {{Cmd_Contour_Log, false}, {Cmd_Contour, true}}},
      {"graph3d", [] { Set_Mode_Graph3D(); }, Toolbar_Multi, 0,
       {{Cmd_Graph3D, false}, {Cmd_Contour, true}, {Cmd_Fit_Edit_Pik, false}, {Cmd_Fit_Load_Pik, false}}},
      {"graph3dsurf", [] { Set_Mode_Graph3DSurf(); }, Toolbar_Multi, 0,
       {{Cmd_Surface, false}, {Cmd_Graph3D, true}, {Cmd_OpenGL, true}}},
      {"calculation", [] { Set_Mouse_Mode(1); }, Toolbar_Single, Toolbar_Navigation,
       {{Cmd_Graph2D, false}, {Cmd_Graph3D, false}, {Cmd_Surface, false}, {Cmd_OpenGL, false}, {Cmd_Focus, true},
        {Cmd_Show, true}, {Cmd_Save_Buffer, true}, {Cmd_Print, true}, {Cmd_Save_Graphic, true}, {Cmd_Copy_Profile, false}}},
  };
  for (const auto& c : cases) {
    // Returning to "single" keeps the rows independent: the toolbars and items checked result from
    // one switch out of "single" and not from the row before.
    Set_Mode_Single();
    // MoveMode and the cursor are given values that differ from the expected ones, 0 and the
    // arrow, so the checks fail if a switch leaves either alone.
    ps::MoveMode = 3;
    guikit::set_cursor(guikit::Cursor_Shape::Move);
    c.to();
    EXPECT_TRUE(ps::Mode_Is(c.mode)) << c.mode;
    EXPECT_EQ(ps::MoveMode, 0) << c.mode;
    EXPECT_EQ(guikit::cursor(), guikit::Cursor_Shape::Arrow) << c.mode;
    EXPECT_EQ(guikit::status_bar_text(Status_Mode), c.mode);
    EXPECT_EQ(guikit::toolbar_at(guikit::Toolbar_Main), c.main) << c.mode;
    EXPECT_EQ(guikit::toolbar_at(guikit::Toolbar_Second), c.second) << c.mode;
    for (const auto& [command, enabled] : c.menu) EXPECT_EQ(guikit::toolbar_enabled(command), enabled) << c.mode << " " << command;
    EXPECT_FALSE(guikit::error_set()) << c.mode << ": " << guikit::error_message();
    // Clears the error after reporting it, so that a failure in one mode is not counted again
    // against the rows that follow.
    guikit::clear_error();
    // Compared as a string because c.mode is a plain character pointer. In this table "none" is
    // the one mode that receives neither moves nor button presses; button releases are expected in
    // no row.
    const bool none = std::string(c.mode) == "none";
    EXPECT_EQ(delivered(*h, guikit::Message_Kind::Mouse_Move), !none) << c.mode;
    EXPECT_EQ(delivered(*h, guikit::Message_Kind::Mouse_Down), !none) << c.mode;
    EXPECT_FALSE(delivered(*h, guikit::Message_Kind::Mouse_Up)) << c.mode;
  }
  // "single": its own toolbar, the tool "Enable" items left as they were.
  Set_Mode_None();
  // Coming from "none" matters: that switch enabled Cmd_Fit_Enable, as its row above expects, so
  // finding it still enabled shows that Set_Mode_Single did not touch it.
  Set_Mode_Single();
  EXPECT_EQ(guikit::toolbar_at(guikit::Toolbar_Main), Toolbar_Single);
  EXPECT_EQ(guikit::toolbar_at(guikit::Toolbar_Second), Toolbar_Navigation);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_Fit_Enable));
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_Graph2D));
  EXPECT_TRUE(h->passed()) << h->report();
}

TEST_F(PlotModes, ToolbarsReloadOnlyWhenTheKindOfModeChanges) {
  // Passing through "none" first makes the step to "single" a change of kind, whatever mode the
  // fixture left, so the baselines are taken with the toolbars of "single" in place.
  Set_Mode_None();
  Set_Mode_Single();
  const int single = toolbar_loads(Toolbar_Single), multi = toolbar_loads(Toolbar_Multi),
            nav = toolbar_loads(Toolbar_Navigation);
  Set_Mode_Single(1);  // "single" -> "single": no reload
  Set_Mode_Multi();    // reloads both
  EXPECT_EQ(toolbar_loads(Toolbar_Single), single);
  EXPECT_EQ(toolbar_loads(Toolbar_Multi), multi + 1);
  // The navigation toolbar belongs to both "single" and "multi", yet it is loaded once more on the
  // way between them: a change of kind reloads both places, even where the toolbar stays the same.
  EXPECT_EQ(toolbar_loads(Toolbar_Navigation), nav + 1);
  Set_Mode_Multi("log");
  Set_Mode_Multi();
  EXPECT_EQ(toolbar_loads(Toolbar_Multi), multi + 1) << "multi -> multi_log -> multi loads no toolbar";
  // The count is still the one reached on entering "multi", so switching the logarithm on and off
  // leaves the second toolbar alone as well.
  EXPECT_EQ(toolbar_loads(Toolbar_Navigation), nav + 1);
  // The navigation toolbar's tooltips come from the resources.
  EXPECT_EQ(guikit::toolbar_tooltip(40119), "Go Down");
  EXPECT_EQ(guikit::toolbar_tooltip(40021), "Focus option");
}

TEST_F(PlotModes, ToolItemsOfTheMouseModes) {
  // Peak detection without a PRF profile: "Satellites detection" greyed.
  Set_Mode_Single();
  Set_Mouse_Mode(2);
  EXPECT_EQ(ps::Mouse_Action_Mode, 2);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_Peak_Insert));
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_Peak_Satellites));
  // The "Enable" item of the tool in use is greyed while its other items are open.
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_Peak_Enable));
  ps::PRF_Loaded = true;
  // The mode is set again after the flag changes, because the item states are checked as the
  // result of a switch and not of the assignment to PRF_Loaded.
  Set_Mouse_Mode(2);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_Peak_Satellites));
  // Put back so that the background and fitting steps below run without a PRF profile.
  ps::PRF_Loaded = false;
  // Background: "Auto detection" greyed from "multi_log", enabled from
  // "single" and again from "calculation".
  Set_Mode_Multi("log");
  Set_Mouse_Mode(3);
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_Bkg_Auto));
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_Bkg_Save));
  Set_Mode_Single();
  Set_Mouse_Mode(3);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_Bkg_Auto));
  // No mode is set in between, so this call starts from "calculation", where the previous
  // Set_Mouse_Mode left the program.
  Set_Mouse_Mode(3);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_Bkg_Auto));
  // Profile fitting, and the generator's marks (no item).
  Set_Mouse_Mode(1);
  EXPECT_TRUE(guikit::toolbar_enabled(Cmd_Fit_Load_Pik));
  // Changing from the background tool to fitting must also grey the items of the tool that was
  // left, not just open those of the new one.
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_Bkg_Auto));
  for (const int code : {4, 9}) {
    Set_Mouse_Mode(code);
    for (const int c : {Cmd_Fit_Enable, Cmd_Fit_Disable, Cmd_Peak_Disable, Cmd_Bkg_Disable, Cmd_HKL_Gen})
      EXPECT_FALSE(guikit::toolbar_enabled(c)) << code << " " << c;
  }
  // Code 0: the three "Enable" items; "HKL Gen" greyed again by column K.
  Set_Mouse_Mode(0);
  for (const int c : {Cmd_Fit_Enable, Cmd_Peak_Enable, Cmd_Bkg_Enable}) EXPECT_TRUE(guikit::toolbar_enabled(c)) << c;
  EXPECT_FALSE(guikit::toolbar_enabled(Cmd_HKL_Gen));
  // Code 0 gives up the tool but not the mode: the program stays in "calculation" until another
  // mode is set.
  EXPECT_TRUE(ps::Mode_Is("calculation"));
}

TEST_F(PlotModes, SingleWithoutItsArgumentClearsTheFittingJob) {
  ps::Peak_Mark_Table.count = 3;
  // With an argument the marks survive, so the three set above are still there; the call without
  // one below empties the table.
  Set_Mode_Single(7);
  EXPECT_EQ(ps::Peak_Mark_Table.count, 3);
  Set_Mode_Single();
  EXPECT_EQ(ps::Peak_Mark_Table.count, 0);
  // The cleared table goes back to its starting values, in which fit_cycles is 30 and not 0.
  EXPECT_EQ(ps::Peak_Mark_Table.fit_cycles, 30);
}

TEST_F(PlotModes, NoneEmptiesTheListState) {
  ps::nperfiles = 3;
  ps::ProfilePRFactive = 2;
  ps::PRF_Loaded = true;
  ps::Plot_Limits.xspace_mixed = true;
  ps::Present_XSpace = "2theta";
  ps::X_Axis_Title = "2Theta";
  ps::Mouse_Action_Mode = 3;
  Set_Mode_None();
  // One sum checks three values, which start at 3, 2 and 3.
  EXPECT_EQ(ps::nperfiles + ps::ProfilePRFactive + ps::Mouse_Action_Mode, 0);
  EXPECT_FALSE(ps::PRF_Loaded || ps::Plot_Limits.xspace_mixed);
  // Trimmed before the comparison, so blanks around the text do not count. The emptied x-space
  // reads as four dashes and not as a blank string.
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "----");
  EXPECT_TRUE(ps::X_Axis_Title.is_blank() && ps::Y_Axis_Title.is_blank());
}

TEST_F(PlotModes, ResetGivesAllNineStepsAndKeepsTheRecentFiles) {
  // The list counts from 0 and the menu from 1, so entry 1 appears as item "2." in the captions
  // checked at the end.
  ps::Plotter_Configuration.Recent_Files[1] = "/data/a.prf";
  Update_Recent_Files_Menu();
  ps::nperfiles = 2;
  for (int k = 1; k <= 2; ++k) {
    ps::Profile_Pattern(k).title = "p";
    ps::Profile_Pattern(k).has_x = true;
    ps::Profile_Pattern(k).x = {1, 2};
    ps::Profile_Info(k).n_refl = 1;
  }
  // From here on the flags and counts are set away from what the reset should give, so that a step
  // left out shows up. Show_Background and the peak count are the exceptions: they must come
  // through unchanged.
  ps::Profile_Shown(2) = false;
  ps::Profile_Calc_Shown(1) = true;
  ps::Show_Ycalc = ps::Show_Ydif = ps::Show_Reflections = false;
  ps::Show_Background = true;
  ps::Raw_Data_Opened = true;
  ps::Selected_Peak_List.insert = ps::Background_Point_List.remove = true;
  ps::Background_Point_List.count = 5;
  ps::Selected_Peak_List.count = 4;
  ps::Target_At_Centre = true;
  // The tick in the menu is held apart from Target_At_Centre, so the reset has to clear both.
  guikit::set_menu_check(Cmd_Target_Centre, true);
  guikit::status_bar_put_text(Status_X, " X= 1");
  guikit::status_bar_put_text(Status_Y, " Y= 2");
  ps::Shift_Last_X = 3;
  ps::Detector2D_Active = ps::QuickView_Open = true;
  ps::Plot_Preferences.quickview.show_excluded = false;
  ps::HKLGen_Reflection_List.hklgen_count = 9;
  ps::HKLGen_State.hklgen_active = true;
  ps::Plotter_Configuration.Clipboard_Loaded = true;
  messages::Add_Info_Window_Line("fit report");
  // Adding a line is what opens the window. Without this check, the later expectation that it is
  // closed could pass on a window that never opened.
  ASSERT_TRUE(messages::Info_Window_Open);

  Reset_Profile_List();
  // The checks below see the result of both calls. The profile count, for one, also falls to 0
  // through Set_Mode_None alone, as the test before this one shows.
  Set_Mode_None();
  EXPECT_EQ(ps::nperfiles, 0);
  EXPECT_TRUE(ps::Profile_Pattern(1).x.empty() && ps::Profile_Pattern(2).title.is_blank());
  EXPECT_EQ(ps::Profile_Info(2).n_refl, 0);
  EXPECT_TRUE(ps::Profile_Shown(2));
  EXPECT_FALSE(ps::Profile_Calc_Shown(1));
  EXPECT_TRUE(ps::Show_Ycalc && ps::Show_Ydif && ps::Show_Reflections);
  EXPECT_TRUE(ps::Show_Background) << "kept";
  EXPECT_FALSE(ps::Raw_Data_Opened || ps::Selected_Peak_List.insert || ps::Background_Point_List.remove);
  EXPECT_EQ(ps::Background_Point_List.count, 0);
  EXPECT_EQ(ps::Selected_Peak_List.count, 4) << "not a step of the reset";
  EXPECT_FALSE(ps::Target_At_Centre || guikit::menu_checked(Cmd_Target_Centre));
  EXPECT_EQ(guikit::status_bar_text(Status_X), "");
  EXPECT_EQ(guikit::status_bar_text(Status_Y), "");
  EXPECT_EQ(guikit::status_bar_text(Status_Mode), "none");
  EXPECT_EQ(ps::Shift_Last_X, 0.0f);
  EXPECT_FALSE(ps::Detector2D_Active || ps::QuickView_Open);
  EXPECT_TRUE(ps::Plot_Preferences.quickview.show_excluded);
  EXPECT_EQ(ps::HKLGen_Reflection_List.hklgen_count, 0);
  EXPECT_FALSE(ps::HKLGen_State.hklgen_active || ps::Plotter_Configuration.Clipboard_Loaded);
  EXPECT_FALSE(messages::Info_Window_Open);
  // The caption was written before the reset and must still be there, since the recent files do
  // not belong to the profile list.
  EXPECT_EQ(guikit::menu_caption(40067), "2. /data/a.prf");
  EXPECT_EQ(guikit::menu_caption(40038), "1. <Empty>");
  EXPECT_TRUE(guikit::menu_enabled(40067));
}

TEST_F(PlotModes, RecentFileItemsGreyOnlyTheDashEntries) {
  auto& files = ps::Plotter_Configuration.Recent_Files;
  // Only a single dash stands for an unused entry. An empty name still gives an enabled item with
  // a bare number, and two dashes count as a file name.
  files[0] = "-";
  files[1] = "";
  // The blank inside the name stays and those at its end are dropped from the caption.
  files[2] = "/data/run 5.dat   ";
  files[3] = "--";
  files[4] = "-";
  Update_Recent_Files_Menu();
  const struct {
    // The first command does not run on from the other four, so the numbers are listed and cannot
    // be computed from the position.
    int command;
    const char* caption;
    bool enabled;
  } want[] = {{40038, "1. <Empty>", false},
              {40067, "2. ", true},
              {40068, "3. /data/run 5.dat", true},
              {40069, "4. --", true},
              {40070, "5. <Empty>", false}};
  for (const auto& w : want) {
    EXPECT_EQ(guikit::menu_caption(w.command), w.caption);
    EXPECT_EQ(guikit::menu_enabled(w.command), w.enabled) << w.command;
  }
}
