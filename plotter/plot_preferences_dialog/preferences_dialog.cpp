/*
 * Runs the preferences dialog from loading to unloading and routes its messages. Edit_Preferences
 * fills the working copy and the tabs, then stays in Pref_Dialog_Loop until the dialog is closed.
 * Colours, line styles and graph types chosen meanwhile go into the working copy, and
 * Apply_Preferences moves them to the stored preferences, reads the remaining controls and redraws
 * the plots. Field access depends on the currently selected page, so handlers select a page before
 * using its fields and go back to the main dialog afterwards.
 */
#include "plotter/plot_preferences_dialog/preferences_dialog.h"

#include <algorithm>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_preferences_dialog/dialog_support.h"
#include "plotter/plot_preferences_dialog/environment_tab.h"
#include "plotter/plot_preferences_dialog/palette_tables.h"
#include "plotter/plot_preferences_dialog/profiles_tab.h"
#include "plotter/plot_preferences_dialog/working_copy.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/quick_view/quick_view_drawing.h"
#include "plotter/quick_view/quick_view_state.h"

namespace qv::plot_preferences_dialog {

namespace ps = plot_state;
using guikit::Message_Kind;

namespace {

constexpr int Button_Apply = 1, Button_Exit = 2;

// Lets the loop ignore buttons and field changes from other windows, whose control numbers could
// otherwise be mistaken for those of this dialog.
bool is_page(int window) {
  for (const int p : {Dialog_Preferences, Tab_Environment, Tab_Graph2D, Tab_Graph3D, Tab_Surface, Tab_Profiles, Tab_PRF,
                      Tab_QuickView, Tab_Contour})
    if (window == p) return true;
  return false;
}

// A colour button of tabs 111, 117, 125, 112, 114 and 113: the working
// colour it edits and the swatches repainted after it.
struct Colour_Button {
  int button;
  int Pref_Working_Copy_Type::*colour;
  void (*repaint)();
};
using W = Pref_Working_Copy_Type;
// The pointer to member lets one loop in Pref_Button_Pressed serve all these buttons. The repaint
// routine in a row has to be that of the tab showing the colour.
const Colour_Button colour_buttons[] = {
    {1059, &W::frame_background, Show_Colours_Graph2D},   {1060, &W::frame_foreground, Show_Colours_Graph2D},
    {1078, &W::title_colour, Show_Colours_Graph2D},       {1084, &W::label_x_colour, Show_Colours_Graph2D},
    {1090, &W::label_y_colour, Show_Colours_Graph2D},     {1096, &W::scale_x_colour, Show_Colours_Graph2D},
    {1102, &W::scale_y_colour, Show_Colours_Graph2D},     {1255, &W::ycalc_colour, Show_Colours_PRF},
    {1254, &W::ydif_colour, Show_Colours_PRF},            {1256, &W::reflections_colour, Show_Colours_PRF},
    {1398, &W::excluded_colour, Show_Colours_PRF},        {1277, &W::contour_background, Show_Colours_Contour},
    {1278, &W::contour_foreground, Show_Colours_Contour}, {1279, &W::contour_min_z, Show_Colours_Contour},
    {1280, &W::contour_max_z, Show_Colours_Contour},      {1074, &W::graph3d_background, Show_Colours_3D},
    {1065, &W::surface_background, Show_Colours_Surface}, {1066, &W::lattice_colour, Show_Colours_Surface},
    {1067, &W::surface_min_z, Show_Colours_Surface},      {1068, &W::surface_max_z, Show_Colours_Surface},
    {1071, &W::quickview_background, Show_Colours_QuickView},
    {1072, &W::quickview_foreground, Show_Colours_QuickView},
};

void choose_tab() {
  const bool contour = ps::Mode_Is("graph2dcontour") || ps::Mode_Is("graph2dcontour_log");
  // Zero means that the plot mode has no tab of its own, and the tab control then keeps its
  // present selection.
  int tab = 0;
  if (ps::Mode_Is("none")) tab = Tab_Environment;
  else if (ps::Mode_Is("single") || ps::Mode_Is("multi") || ps::Mode_Is("multi_log"))
    tab = ps::PRF_Loaded ? Tab_PRF : Tab_Graph2D;
  else if (contour) tab = Tab_Contour;
  else if (ps::Mode_Is("graph3d")) tab = Tab_Graph3D;
  else if (ps::Mode_Is("graph3dsurf")) tab = Tab_Surface;
  // Contour and 3-D plots get no access to the two profile tabs. None of these modes chooses
  // either of them above, so a disabled tab is not selected.
  if (contour || ps::Mode_Is("graph3d") || ps::Mode_Is("graph3dsurf")) {
    guikit::tab_set_enabled(Tab_Control, Tab_Profiles, false);
    guikit::tab_set_enabled(Tab_Control, Tab_PRF, false);
  }
  if (tab != 0) guikit::tab_select(Tab_Control, tab);
  // Comes last so that an open quick view wins over the tab chosen for the plot mode.
  if (ps::QuickView_Open) guikit::tab_select(Tab_Control, Tab_QuickView);
}

}  // namespace

void Show_All_Colours() {
  Show_Colours_Profiles();
  Show_Colours_PRF();
  Show_Colours_Contour();
  Show_Colours_Graph2D();
  Show_Colours_3D();
  Show_Colours_Surface();
  Show_Colours_QuickView();
}

void PutFieldSubD_Pref() {
  // Must come before the fills, which show the working copy and also correct it.
  Pref_Working_Copy = Working_Copy_Of(ps::Plot_Preferences);
  PutFieldSubD_Pref_Env();
  PutFieldSubD_Pref_Profiles();
  PutFieldSubD_Pref_PRF();
  PutFieldSubD_Pref_Contour();
  PutFieldSubD_Pref_Graph2D();
  PutFieldSubD_Pref_3D();
  PutFieldSubD_Pref_Surface();
  // Painted after the fills because they can alter what is seen: put_match may replace a marker
  // colour, and the corrected granularity decides which palette swatches are grey.
  Show_All_Colours();
}

void Set_Palette_A(int granularity) {
  auto& p = Pref_Working_Copy.custom_colours;
  // Copies as many entries as the row has and leaves the rest alone. With granularity 8, entries 0
  // to 7 are replaced, while 8 to 19 keep their colours and are painted grey.
  auto put = [&p](const auto& row) { std::copy(row.begin(), row.end(), p.begin()); };
  switch (granularity) {
    case 4: put(palette::g4); break;
    case 8: put(palette::g8); break;
    case 12: put(palette::g12); break;
    case 16: put(palette::g16); break;
    case 20: put(palette::g20); break;
    default: break;
  }
}

void Pref_Field_Changed(const guikit::Message& msg) {
  // A notification whose two values differ is dropped before any page is selected.
  if (msg.value1 != msg.value2) return;
  const int f = msg.value1;
  auto& w = Pref_Working_Copy;
  select_page(msg.window);
  switch (msg.window) {
    case Tab_Environment: Env_Field_Changed(f); break;
    case Tab_Profiles: Profiles_Field_Changed(f); break;
    case Tab_Surface:
      if (f == 1222) {
        w.surface_graph_type = std::clamp(get_code(1222, w.surface_graph_type), 1, 4);
        Show_Colours_Surface();
      }
      break;
    case Tab_Contour:
      if (f == 1281) w.contour_graph_type = std::clamp(get_code(1281, w.contour_graph_type), 1, 5);
      if (f == 1442) {
        // Entry 3 gives granularity 12. The palette colours stay as they are; button 1506 is what
        // loads a ready-made row.
        w.granularity = 4 * std::clamp(get_code(1442, w.granularity / 4), 1, 5);
        // Has to precede Show_Colours_Contour, which selects the main dialog again and so takes
        // away the page these buttons are on.
        Set_Palette_Buttons();
        Show_Colours_Contour();
      }
      break;
    case Tab_PRF:
      // The field holds entries 1 to 4 and the working copy 0 to 3, hence the shift in both
      // directions.
      if (f == 1243) w.ycalc_line_style = std::clamp(get_code(1243, w.ycalc_line_style + 1), 1, 4) - 1;
      if (f == 1249) w.ydif_line_style = std::clamp(get_code(1249, w.ydif_line_style + 1), 1, 4) - 1;
      if (f == 1242) w.ycalc_width = std::clamp(get_code(1242, w.ycalc_width), 1, 5);
      if (f == 1248) w.ydif_width = std::clamp(get_code(1248, w.ydif_width), 1, 5);
      if (f == 1253) w.reflections_width = std::clamp(get_code(1253, w.reflections_width), 1, 5);
      if (f == 1260) w.live_reflections = get_check(1260, w.live_reflections);
      if (f == 1396) {
        const bool on = get_check(1396, false);
        enable(1398, !on);
        // Ticking the box overwrites the excluded colour with the frame foreground. Unticking only
        // frees the button and does not bring the earlier colour back.
        if (on) {
          w.excluded_colour = w.frame_foreground;
          Show_Colours_PRF();
        }
      }
      break;
    default: break;
  }
  select_main();
}

void Pref_Button_Pressed(const guikit::Message& msg) {
  const int b = msg.value1;
  auto& w = Pref_Working_Copy;
  if (b == Button_Apply) {
    Apply_Preferences();
    return;
  }
  // Each of the two returns true for a button it owns, even if the user then chose nothing, so the
  // search ends there.
  if (Env_Button_Pressed(b) || Profiles_Button_Pressed(b)) return;
  for (const Colour_Button& c : colour_buttons) {
    if (c.button != b) continue;
    // The chooser works directly on the working colour, and the swatches are repainted only if it
    // reports a choice.
    if (choose(w.*c.colour)) {
      c.repaint();
      if (b == 1060) {
        // The excluded colour follows the frame foreground while 1396 is ticked.
        select_page(Tab_PRF);
        // The state of 1396 has no working copy, so it is read from the control on its own page.
        // The stored preference would be out of date until "Apply".
        const bool match = get_check(1396, false);
        select_main();
        if (match) {
          w.excluded_colour = w.frame_foreground;
          Show_Colours_PRF();
        }
      }
    }
    return;
  }
  if (b >= 1464 && b <= 1483) {
    // Button 1464 edits entry 0 and 1483 entry 19, the same order as the swatches 1444 to 1463.
    if (choose(w.custom_colours[static_cast<std::size_t>(b - 1464)])) Show_Colours_Contour();
    return;
  }
  if (b == 1506) {
    Set_Palette_A(w.granularity);
    Show_Colours_Contour();
  }
}

void Apply_Preferences() {
  auto& p = ps::Plot_Preferences;
  const auto& w = Pref_Working_Copy;
  // The fields with a working copy first; the read-back below then fills
  // the rest from the controls.
  Put_Working_Copy(w, p);
  // Tab 116: marker lists and sizes.
  GetFieldSubD_Pref_Profiles();
  // Tab 111.
  GetFieldSubD_Pref_Graph2D();
  // Tab 117.
  GetFieldSubD_Pref_PRF();
  // Tab 112.
  select_page(Tab_Graph3D);
  // Titles have no working copy, so this is the point where edited ones are taken over.
  p.graph3d.title = get_text(1284);
  // Tab 125.
  select_page(Tab_Contour);
  p.contour2d.title = get_text(1286);
  // Repeats the limits used when the tab was filled, since the field may have been edited since.
  p.contour2d.n_levels = std::clamp(get_spin(1484, p.contour2d.n_levels), 3, 50);
  // Tab 114.
  select_page(Tab_Surface);
  p.surface3d.title = get_text(1287);
  select_main();
  // Tab 118.
  GetFieldSubD_Pref_Env();
  // The quick view, in its present view.
  if (ps::QuickView_Open && guikit::window_exists(ps::QuickView_Window) && quick_view::Quick_View.n > 0) {
    // The limits stored with the quick view are passed back in, so it is redrawn with the range it
    // shows now.
    const auto& v = quick_view::Quick_View.view;
    quick_view::Draw_Quick_View(v.xmin, v.xmax, v.ymin, v.ymax);
  }
  // The main window.
  plot_engine::Get_Profiles_XRange();
  // Follows Get_Profiles_XRange, so the redraw comes after the range has been determined.
  plot_engine::Plot_Redraw();
  // Makes the dialog current again after the drawing, as it stays open after "Apply".
  select_main();
}

void Pref_Dialog_Loop() {
  for (;;) {
    const guikit::Message msg = guikit::next_message();
    switch (msg.kind) {
      case Message_Kind::Push_Button:
        if (!is_page(msg.window)) break;
        // "Exit" leaves without applying. Choices still waiting in the working copy are then
        // discarded by Edit_Preferences.
        if (msg.value1 == Button_Exit) return;
        Pref_Button_Pressed(msg);
        break;
      case Message_Kind::Field_Changed:
        if (is_page(msg.window)) Pref_Field_Changed(msg);
        break;
      case Message_Kind::Expose:
        // Swatches are painted rather than held by fields, so they are drawn again after an
        // expose, together with the plot window.
        Show_All_Colours();
        plot_engine::Refresh_Plot_Window();
        select_main();
        break;
      case Message_Kind::Close_Request:
        // The dialog's own close, or the end of the session's messages.
        if (msg.window == Dialog_Preferences || msg.window == guikit::Main_Window) return;
        break;
      default: break;
    }
  }
}

void Edit_Preferences(std::optional<int> owner) {
  (void)owner;  // the kit places a dialog over the window that has the focus
  if (!guikit::dialog_load(Dialog_Preferences)) return;
  // The fields are filled before the dialog is shown and before field-changed messages are
  // enabled, so the loop starts with complete tabs.
  PutFieldSubD_Pref();
  select_main();
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  choose_tab();
  guikit::enable_messages(Message_Kind::Field_Changed, true);
  Pref_Dialog_Loop();
  // Switched off before unloading, which balances the call made ahead of the loop.
  guikit::enable_messages(Message_Kind::Field_Changed, false);
  select_main();
  guikit::dialog_unload();
  // Resets the working copy so that nothing left unapplied remains after closing. The next opening
  // fills it afresh.
  Pref_Working_Copy = Pref_Working_Copy_Type{};
}

}  // namespace qv::plot_preferences_dialog
