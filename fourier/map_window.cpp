/*
 * Runs the map window as a loop inside the main window. Entry saves the menu states, greys the
 * main menu, loads the map toolbars and sets up the drawing area and bitmap; the loop then hands
 * commands to Run_Map_Command and redraws on expose or resize. Each way out of the loop goes
 * through leave_map_window, which relies on what entry saved. Map_View outlives the window, so the
 * next visit resumes its mode and switches, while the background and foreground colours are set
 * anew.
 */
#include "fourier/map_window.h"

#include <string>

#include "fourier/density_file.h"
#include "fourier/main_program.h"
#include "fourier/map_atoms.h"
#include "fourier/map_contours.h"
#include "fourier/map_isosurface.h"
#include "fourier/map_layers.h"
#include "fourier/map_levels.h"
#include "fourier/menu_states.h"
#include "library/messages/message_windows.h"
#include "library/atoms/atom_records.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"

namespace qv::fourier {

namespace {

// An item's position here is its index in Map_View.Saved_Menu_States, which has eight places: a
// longer list needs a longer array there.
constexpr std::array<int, 8> Kept_Items = {Menu_Edit, Menu_Plot,  Menu_Save,         Menu_Print_File,
                                           Menu_Fourier_Program, Menu_File, Menu_Calculations, Menu_Help};
// The main menu's popups and Plot: none of their commands runs while the map
// window is up, so they are greyed then and given back their states after
// it. Quit stays live: it leaves the map window and ends the program.
constexpr std::array<int, 5> Main_Popups = {Menu_File, Menu_Edit, Menu_Calculations, Menu_Plot, Menu_Help};
// The order follows Draw_Mode: entry i stands for mode i + 1.
constexpr std::array<int, 4> Mode_Items = {Cmd_Contour, Cmd_Filled, Cmd_Contour_3D, Cmd_Isosurface};

// The items' states as the view's flags have them: the toolbars are loaded
// afresh at each entry, so the checks and greyed buttons of the last visit
// are put back from the state that survived it.
void apply_item_states() {
  const auto& v = Map_View;
  for (int i = 0; i < 4; ++i) Set_Item_Checked(Mode_Items[static_cast<std::size_t>(i)], v.Draw_Mode == i + 1);
  Set_Item_Enabled(Cmd_Perspective, false);
  Set_Item_Checked(Cmd_Pointer, v.Pointer_On);
  Set_Item_Checked(Cmd_Atoms, v.Atoms_On);
  Set_Item_Checked(Cmd_Legends, v.Legends_On);
  if (v.Draw_Mode == 4) {
    for (int c : Iso_Disabled_Items) Set_Item_Enabled(c, false);
  } else {
    Set_Item_Enabled(Cmd_Pointer, v.Draw_Mode != 3);
    // The contour surface and the pointer exclude each other: mode 3 greys the pointer here, and a
    // live pointer or shown atoms grey the surface button.
    Set_Item_Enabled(Cmd_Contour_3D, !v.Pointer_On && !v.Atoms_On);
  }
  const bool moves = v.Draw_Mode >= 3 || v.Pointer_On;
  // Mouse_Up is switched together with Mouse_Move because it is the message that clears
  // Mouse_Button; without it a button would still count as held during later moves.
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, moves);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, moves);
}

// Needs the states saved at entry: Saved_Menu_States starts as zeros, so without a save the
// restore below would grey every kept item.
void leave_map_window() {
  atoms::Free_Atom_List(Display_Atoms);
  // Cleared along with the list, so that the next visit does not take the freed atoms for a built
  // list.
  Display_Atoms_Built = false;
  if (View_Bitmap != 0) guikit::destroy_bitmap(View_Bitmap);
  // Zero marks that there is no bitmap, which keeps a later call from destroying the same handle
  // twice.
  View_Bitmap = 0;
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, false);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, false);
  guikit::toolbar_load(0, guikit::Toolbar_Second);
  guikit::toolbar_load(Main_Toolbar, guikit::Toolbar_Main);
  Restore_Menu_States();
  guikit::select_window(guikit::Main_Window);
  guikit::set_window_title(guikit::Main_Window, "VLumeria Program");
  guikit::status_bar_put_text(1, std::string(14, ' '));
  Restore_Graphics_Area();
  guikit::set_background_colour(Palette[Palette_Background]);
  guikit::clear_target();
}

}  // namespace

void Set_Item_Enabled(int command, bool enabled) {
  // The target depends on the toolbars loaded at this moment: a command found on one changes its
  // button, any other its menu item. States therefore have to be set after the toolbars are
  // loaded.
  if (guikit::toolbar_has(command)) guikit::toolbar_set_enabled(command, enabled);
  else guikit::set_menu_enabled(command, enabled);
}

void Set_Item_Checked(int command, bool checked) {
  if (guikit::toolbar_has(command)) guikit::toolbar_set_check(command, checked);
  else guikit::set_menu_check(command, checked);
}

// Fields not assigned here keep their earlier values, among them the sum limits and the plane's
// normal and window. Toolbar checks are not touched either; apply_item_states sets them from these
// flags at entry.
void Reset_Map_View() {
  auto& v = Map_View;
  v.Draw_Mode = 1;
  v.View_Axis = 1;
  v.Layer_Index = {1, 1, 1};
  v.Oblique_Axes = {};
  v.Plane_Mode = false;
  v.Add_Layers = false;
  // A new map shows the legend of its levels and the value under the pointer
  // from the start; both can be turned off by their commands.
  v.Legends_On = v.Pointer_On = true;
  v.Atoms_On = v.Peaks_On = false;
  v.Num_Levels = 20;
  v.Levels_In_Sigma = v.User_Level_Limits = v.User_Colours_Kept = false;
  v.Model_Loaded = v.Iso_Box_Fixed = false;
  for (auto& t : v.Plane_Point_Text) t.blank();
  v.Range_Count = 1;
  v.Iso_Sigma_Level = 1.5f;
  v.Surface_Azimuth = -90.0f;
  v.Surface_Elevation = 22.5f;
  Restore_Graphics_Area();
}

void Restore_Graphics_Area() {
  // Without a main window this does nothing, so Reset_Map_View can also run before the window
  // exists.
  if (!guikit::window_exists(guikit::Main_Window)) return;
  guikit::select_window(guikit::Main_Window);
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, 1, 1);
  guikit::set_presentation_area(0, 0, 1, 1);
  guikit::set_presentation_units(0, 0, 1, 1);
  guikit::clear_clip();
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_line_style(guikit::Line_Style::Solid);
}

void Save_Menu_States() {
  // Has to run before the popups are greyed, or the greyed state would be what comes back when the
  // map window is left.
  for (std::size_t i = 0; i < Kept_Items.size(); ++i)
    Map_View.Saved_Menu_States[i] = guikit::menu_enabled(Kept_Items[i]) ? 1 : 0;
}

void Restore_Menu_States() {
  for (std::size_t i = 0; i < Kept_Items.size(); ++i)
    guikit::set_menu_enabled(Kept_Items[i], Map_View.Saved_Menu_States[i] != 0);
}

void Take_View_Bitmap() {
  if (View_Bitmap != 0) guikit::destroy_bitmap(View_Bitmap);
  View_Bitmap = 0;
  int w = 0, h = 0;
  // A failed size query or an empty client area falls back to 1 x 1, so the bitmap is never
  // requested with a zero or negative size.
  if (!guikit::window_client_size(guikit::Main_Window, 0, w, h) || w < 1 || h < 1) w = h = 1;
  View_Bitmap = guikit::create_bitmap(w, h);
}

void Redraw_Map_View() {
  if (Map_View.Draw_Mode == 4) Draw_Isosurface();
  else Draw_Map_Contours();
}

// By the time false is returned the window has already been taken down, so the caller has to stop
// its loop without cleaning up again.
bool Run_Map_Command(int command) {
  auto& v = Map_View;
  switch (command) {
    case Cmd_Background:
    case Cmd_Foreground: {
      // The choosers return nothing, so comparing the colour before and after is how a real change
      // is told from an unchanged choice, which needs no redraw.
      const int before = command == Cmd_Background ? v.Background_Colour : v.Foreground_Colour;
      if (command == Cmd_Background) Select_Background_Colour();
      else Select_Foreground_Colour();
      const int after = command == Cmd_Background ? v.Background_Colour : v.Foreground_Colour;
      // The view is drawn again in its own mode (the isosurface too).
      if (after != before) Redraw_Map_View();
      break;
    }
    case Cmd_Animate: Animate_Layers(); break;
    case Cmd_Pointer: Toggle_Map_Pointer(); break;
    case Cmd_Atoms:
      Toggle_Map_Atoms();
      break;
    case Cmd_Exit_Map: leave_map_window(); return false;
    case Menu_Quit:
      // The map window is taken down first, so the exit sequence starts with the main window's
      // menus and toolbar restored. Should that sequence return, the loop still ends.
      leave_map_window();
      Exit_Sequence();
      return false;
    case Cmd_View_Axis:
      // The step changes only the view state; the section has to be drawn afterwards, as with the
      // two layer commands below.
      Cycle_View_Axis();
      Draw_Map_Contours();
      break;
    case Cmd_Limits: Edit_Map_Limits(); break;
    case Cmd_Layer_Up:
      Next_Layer();
      Draw_Map_Contours();
      break;
    case Cmd_Layer_Down:
      Previous_Layer();
      Draw_Map_Contours();
      break;
    case Cmd_Plane: Define_Plane(); break;
    case Cmd_Print: Print_Map_View(); break;
    case Cmd_Metafile: Export_Map_Metafile(); break;
    case Cmd_PostScript: Export_Map_PostScript(); break;
    case Cmd_Ascii: Export_Map_Ascii(); break;
    case Cmd_Reset: Reset_Map_Graphics(); break;
    case Cmd_Levels: Edit_Map_Levels(); break;
    case Cmd_Layer_Sum: Edit_Layer_Sum(); break;
    case Cmd_Legends: Toggle_Map_Legends(); break;
    case Cmd_Contour: Set_Draw_Mode_Contour(); break;
    case Cmd_Filled: Set_Draw_Mode_Filled(); break;
    case Cmd_Contour_3D: Set_Draw_Mode_3D(); break;
    case Cmd_Isosurface: Set_Draw_Mode_Isosurface(); break;
    // An unknown command is ignored and the window stays open.
    default: break;
  }
  return true;
}

void Show_Density_Map() {
  auto& v = Map_View;
  // Both arrays have to be filled. This test comes before anything is saved or greyed, so the
  // early return has nothing to undo.
  if (Density.Rho.empty() || Density.Rho_Ext.empty()) {
    messages::Show_Error("No density map is loaded: nothing to show");
    return;
  }
  guikit::select_window(guikit::Main_Window);
  Save_Menu_States();
  // The kit keeps one menu per window: the main menu stays in place, greyed,
  // its commands not acted on while the map window runs.
  for (const int popup : Main_Popups) guikit::set_menu_enabled(popup, false);
  guikit::set_window_title(guikit::Main_Window, "VLumeria Program: " + Model.Title.str());
  guikit::toolbar_load(Map_Toolbar_1, guikit::Toolbar_Main);
  guikit::toolbar_load(Map_Toolbar_2, guikit::Toolbar_Second);
  // Comes after both toolbar loads, since Set_Item_Enabled and Set_Item_Checked look for the
  // buttons on the loaded toolbars.
  apply_item_states();
  // The crosshair belongs to the flat section modes 1 and 2; in modes 3 and 4 the cursor is left
  // as it is, even with Pointer_On set.
  if (v.Pointer_On && v.Draw_Mode <= 2) guikit::set_cursor(guikit::Cursor_Shape::Crosshair);
  v.Background_Colour = 0;
  // Three components of one byte each packed into an integer; all at 255 they give 16777215,
  // white.
  v.Foreground_Colour = 255 + 256 * 255 + 65536 * 255;
  Palette[Palette_Background] = v.Background_Colour;
  Palette[Palette_Foreground] = v.Foreground_Colour;
  Restore_Graphics_Area();
  Take_View_Bitmap();
  // Elsewhere the first picture waits for a message that causes drawing, such as Expose.
  if (OS_Tag == "UNIX") Redraw_Map_View();
  for (;;) {
    const guikit::Message msg = guikit::next_message();
    switch (msg.kind) {
      case guikit::Message_Kind::Menu_Select:
        if (!Run_Map_Command(msg.value1)) return;
        break;
      case guikit::Message_Kind::Mouse_Down:
        Mouse_Button = msg.value1;
        v.Last_Pointer_X = static_cast<float>(msg.gx);
        v.Last_Pointer_Y = static_cast<float>(msg.gy);
        break;
      case guikit::Message_Kind::Mouse_Up: Mouse_Button = 0; break;
      case guikit::Message_Kind::Mouse_Move: Track_Map_Pointer(msg); break;
      case guikit::Message_Kind::Expose:
      case guikit::Message_Kind::Resize:
        // The bitmap has to be replaced before the redraw, since a resize leaves the old one at
        // the wrong size.
        Restore_Graphics_Area();
        Take_View_Bitmap();
        Redraw_Map_View();
        break;
      case guikit::Message_Kind::Close_Request:
        // Only a request for the main window ends the loop; for another window the output window
        // is closed, if it exists, and the map stays up.
        if (msg.window == guikit::Main_Window) {
          leave_map_window();
          return;
        }
        if (Output_Window > 0 && guikit::window_exists(Output_Window)) guikit::close_child_window(Output_Window);
        Output_Window = -1;
        break;
      default: break;
    }
  }
}

}  // namespace qv::fourier
