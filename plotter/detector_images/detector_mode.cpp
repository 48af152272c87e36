/*
 * Runs the detector window with a message loop of its own. Detector2D_Main opens and splits the
 * window, loads the numor dialog, prepares the pane and hands messages to take until that returns
 * true. take passes toolbar, button, field and mouse messages on to their handlers and answers
 * expose, resize and close itself. They share Detector2D_State, where area 1 holds what repaint
 * needs to draw the picture again. The main window's plot area, units and mode are saved before
 * the loop and put back before the final redraw.
 */
#include "plotter/detector_images/detector_mode.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "plotter/detector_images/cuts_scans.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/detector_images/frame_image.h"
#include "plotter/detector_images/numor_panel.h"
#include "plotter/detector_images/toolbar_surface.h"
#include "plotter/detector_images/ub_mouse.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_mode.h"

namespace qv::detector_images {

namespace ps = plot_state;
namespace pe = plot_engine;
using guikit::Message_Kind;

namespace {

constexpr int Grey = 192 + 256 * 192 + 65536 * 192;
constexpr int Blue = 255 * 65536;

// The controls disabled on entry, beside the 18 numor controls.
constexpr int Entry_Disabled[] = {1620, 1626, 1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652, 1653, 1654};

// tm_year counts from 1900, so 100 becomes 2000; the year is that of local time.
int current_year() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

// The record stores both x values before the y values, while the kit takes x1, y1, x2, y2, so the
// indexes are not passed in running order.
void restore_area_1() {
  guikit::set_graphics_area(Get_Area(1, Gr_X1), Get_Area(1, Gr_Y1), Get_Area(1, Gr_X2), Get_Area(1, Gr_Y2));
  guikit::set_graphics_units(Get_Area(1, Un_X1), Get_Area(1, Un_Y1), Get_Area(1, Un_X2), Get_Area(1, Un_Y2));
}

// Draws from the saved state, so one path serves both an exposed and a resized window. Until a
// plot is shown, the title screen stands in for it. Draw_Frame_Image gets back the window it last
// stored in area 1 and makes a bitmap of the pane's present size, so a repaint keeps the zoom.
void repaint() {
  auto& s = Detector2D_State;
  guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
  if (!s.Plot2D_Shown) {
    Draw_Title_Screen2D();
    return;
  }
  if (s.Display_Kind == 0) {
    restore_area_1();
    Draw_Frame_Image(Get_Area(1, Pu_X1), Get_Area(1, Pu_X2), Get_Area(1, Pu_Y1), Get_Area(1, Pu_Y2));
  } else if (s.Display_Kind == 1) {
    restore_area_1();
    Redraw_Omega_Scan();
  }
}

// A handle of -1 means that no such window is open. The OpenGL binding is released while its
// window still exists, and both handles go back to -1 so that nothing later uses a closed window.
void close_aux_windows() {
  auto& s = Detector2D_State;
  if (s.Win_CrossSection > 0) guikit::close_child_window(s.Win_CrossSection);
  if (s.Win_Surface3D > 0) {
    guikit_gl::release_gl(guikit::Target_Ref::window(s.Win_Surface3D));
    guikit::close_child_window(s.Win_Surface3D);
  }
  s.Win_CrossSection = s.Win_Surface3D = -1;
}

// The main window in the plot mode it had when the mode was entered, with
// that mode's mouse messages (none in "none"; else button-down and move
// messages only) and the arrow cursor. Its menus, tools and pending mouse
// action were not touched meanwhile. It is not left in "calculation",
// which the commands that remake the plot refuse.
void give_back_main_window(const decltype(ps::Plot_Mode)& mode) {
  // The mode is restored before Mode_Is is asked, since the message switches depend on the
  // restored mode.
  ps::Plot_Mode = mode;
  const bool none = ps::Mode_Is("none");
  guikit::enable_messages(Message_Kind::Mouse_Down, !none);
  guikit::enable_messages(Message_Kind::Mouse_Move, !none);
  guikit::enable_messages(Message_Kind::Mouse_Up, false);
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
}

// True when the mode is left.
bool take(const guikit::Message& m) {
  auto& s = Detector2D_State;
  switch (m.kind) {
    case Message_Kind::Menu_Select:
      if (m.window == s.Win2D_Handle) Handle_2D_Toolbar(m.value1);
      break;
    case Message_Kind::Push_Button:
      if (m.window == Dialog_Panel) Handle_Numor_Dialog(m.value1);
      break;
    case Message_Kind::Mouse_Down:
    case Message_Kind::Mouse_Up:
    case Message_Kind::Mouse_Move: Mouse_2D_Image(m); break;
    case Message_Kind::Expose:
      // The two auxiliary windows are left out because repaint draws on the graphics pane.
      if (m.window == s.Win_CrossSection || m.window == s.Win_Surface3D) break;
      repaint();
      break;
    case Message_Kind::Resize:
      if (m.window == s.Win2D_Handle) {
        repaint();
      } else if (m.window == s.Win_CrossSection && s.Win_CrossSection > 0) {
        guikit::select_window(s.Win_CrossSection);
        // Display_Kind is 0 during the call and gets its old value back at once, because repaint
        // chooses its picture by it.
        const int kind = s.Display_Kind;
        s.Display_Kind = 0;
        Redraw_Omega_Scan();
        s.Display_Kind = kind;
        // The cross section was the drawing target, so the pane and its area are selected again
        // before anything else is drawn.
        guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
        restore_area_1();
        if (kind == 0 && s.Plot2D_Shown)
          Draw_Frame_Image(Get_Area(1, Pu_X1), Get_Area(1, Pu_X2), Get_Area(1, Pu_Y1), Get_Area(1, Pu_Y2));
      }
      break;
    case Message_Kind::Close_Request:
      // The request is just reported here; Detector2D_Main closes the window after the loop, once
      // the auxiliary windows and the bitmap are gone.
      if (m.window == s.Win2D_Handle) return true;
      if (m.window == s.Win_CrossSection && s.Win_CrossSection > 0) {
        guikit::close_child_window(s.Win_CrossSection);
        // Cleared at once so that a later resize message or close_aux_windows does not use the
        // closed window.
        s.Win_CrossSection = -1;
        guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
      } else if (m.window == s.Win_Surface3D && s.Win_Surface3D > 0) {
        guikit_gl::release_gl(guikit::Target_Ref::window(s.Win_Surface3D));
        guikit::close_child_window(s.Win_Surface3D);
        s.Win_Surface3D = -1;
        guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
      }
      break;
    case Message_Kind::Field_Changed:
      if (m.window == Dialog_Panel) Handle_Numor_Fields(m);
      break;
    default: break;
  }
  return false;
}

}  // namespace

void Draw_Title_Screen2D() {
  const auto& s = Detector2D_State;
  const auto& c = ps::Plotter_Configuration;
  const auto& u = ps::Window_Units;
  guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(u.x1, u.y1, u.x2, u.y2);
  guikit::set_background_colour(Grey);
  guikit::clear_target();
  guikit::set_colour(Blue);
  guikit::set_text_justify(guikit::Justify::Centre);
  // Text positions are fractions of the window units, counted from their start: with y from 0 to
  // 1000 the heading is at 600 and the subtitles at 200.
  const double w = u.x2 - u.x1, h = u.y2 - u.y1;
  guikit::set_text_font(101, 1, 0.05, 0.07);
  guikit::draw_text(u.x1 + 0.5 * w, u.y1 + 0.6 * h, c.Program_Name.trimmed());
  guikit::set_text_font(101, 3, 0.02, 0.04);
  guikit::draw_text(u.x1 + 0.5 * w, u.y1 + 0.5 * h, "2D/3D Image Visualisation of 2D-detectors");
  guikit::set_text_font(101, 1, 0.015, 0.03);
  guikit::draw_text(u.x1 + 0.5 * w, u.y1 + 0.2 * h,
                    std::string(c.Subtitle_1.trimmed()) + "  " + std::string(c.Subtitle_2.trimmed()));
  guikit::set_text_font(101, 0, 0.015, 0.03);
  guikit::set_text_justify(guikit::Justify::Left);
}

void Init_Graphics_Pane() {
  auto& s = Detector2D_State;
  guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
  guikit::window_status_bar_set_parts(s.Win2D_Handle, {4500, 2500, 1500, guikit::Status_Rest});
  const auto& u = ps::Window_Units;
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(u.x1, u.y1, u.x2, u.y2);
  guikit::set_background_colour(Grey);
  // Reset_Area comes first because it overwrites all 20 values. It leaves the graphics area at
  // 0..1, and Set_Area then replaces just the units.
  Reset_Area(1);
  Set_Area(1, {{Un_X1, u.x1}, {Un_X2, u.x2}, {Un_Y1, u.y1}, {Un_Y2, u.y2}});
  // Detector2D_State outlives the mode, so the switches of an earlier visit are cleared here. With
  // Plot2D_Shown false, repaint shows the title screen.
  s.Plot2D_Shown = false;
  s.Display_Kind = s.Aux_View = s.Intensity_Scale = s.Select_Shape = 0;
  s.Win_CrossSection = s.Win_Surface3D = -1;
}

void Detector2D_Main() {
  auto& s = Detector2D_State;
  // The window: the dialog pane on the left, the graphics pane on the right.
  s.Win2D_Handle = guikit::open_child_window("Graphics in 2D", 1000, 650, 0, true);
  if (s.Win2D_Handle < 0) {
    messages::Show_Error("The window \"Graphics in 2D\" could not be opened");
    return;
  }
  guikit::split_window(s.Win2D_Handle, guikit::Split::Left_Right, 0.3);
  s.Pane_Dialog = 1;
  s.Pane_Graphics = 2;
  guikit::dialog_load(Dialog_Panel);
  guikit::window_put_dialog(s.Win2D_Handle, s.Pane_Dialog, Dialog_Panel);
  // The main window's plot area and units, given back on leaving.
  const ps::Plot_Area_Type saved_area = ps::Plot_Area;
  // These are copies and not references, because Draw_Frame_Image changes Plot_Area while the mode
  // runs.
  const ps::Window_Units_Type saved_units = ps::Window_Units;
  // The main window's plot mode, given back on leaving.
  const auto saved_mode = ps::Plot_Mode;
  // The years of the year box, up to the current one.
  Build_Year_List(current_year());
  guikit::dialog_select(Dialog_Panel);
  std::vector<std::string> years;
  for (int k = 0; k < s.N_Years; ++k) years.emplace_back(s.Year_List[static_cast<std::size_t>(k)].view());
  guikit::field_put_options(1626, years, 1);
  // The controls disabled on entry, and the numor controls.
  for (int f : Entry_Disabled) guikit::field_set_state(f, guikit::Field_State::Disabled);
  Set_Numor_Controls(false);
  // The graphics pane and its title screen.
  Init_Graphics_Pane();
  Draw_Title_Screen2D();
  // The messages the window takes: changed fields and the mouse.
  guikit::enable_messages(Message_Kind::Field_Changed, true);
  guikit::enable_messages(Message_Kind::Mouse_Down, true);
  guikit::enable_messages(Message_Kind::Mouse_Move, true);
  // The messages, until one of them closes the window.
  for (;;)
    if (take(guikit::next_message())) break;
  // Leaving.
  close_aux_windows();
  messages::Show_Information(" Leaving 2D mode");
  // A bitmap handle of 0 means none. Clearing it keeps Draw_Frame_Image from destroying the same
  // bitmap again when the mode is next entered.
  if (s.Image_Bitmap != 0) guikit::destroy_bitmap(s.Image_Bitmap);
  s.Image_Bitmap = 0;
  // dialog_unload takes no dialog number, so the panel is selected first.
  guikit::dialog_select(Dialog_Panel);
  guikit::dialog_unload();
  guikit::close_child_window(s.Win2D_Handle);
  s.Win2D_Handle = -1;
  // Switched off before give_back_main_window, which may turn mouse moves on again for the
  // restored mode; in the reverse order they would stay off.
  guikit::enable_messages(Message_Kind::Mouse_Move, false);
  guikit::enable_messages(Message_Kind::Field_Changed, false);
  if (guikit::window_exists(guikit::Main_Window)) guikit::select_window(guikit::Main_Window);
  pe::Update_Recent_Files_Menu();
  give_back_main_window(saved_mode);
  ps::Plot_Area = saved_area;
  ps::Window_Units = saved_units;
  // This comes last because the redraw must find the main window's mode, area and units in place.
  pe::Plot_Redraw();
}

}  // namespace qv::detector_images
