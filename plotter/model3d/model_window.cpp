/*
 * Runs the 3-D view of the pattern grid from opening to closing, with the view, the drag and the
 * animation shared through Model3D_State. Model3D_Main checks, cleans and smooths the grid, opens
 * the window, attaches OpenGL and builds the model, then stays in run_loop until a command or a
 * close request ends it, and leave gives the screen back to the main window. A drag, the wheel and
 * the timer go through turned, which moves the eye and draws the model as it stands; the smoothing
 * and colour commands go through rebuild, which makes the model again first.
 */
#include "plotter/model3d/model_window.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/timer.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/model3d.h"
#include "plotter/model3d/model_build.h"
#include "plotter/model3d/model_dialogs.h"
#include "plotter/model3d/model_output.h"
#include "plotter/model3d/model_state.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"

namespace qv::model3d {

namespace gl = guikit_gl;
namespace pe = plot_engine;
namespace ps = plot_state;
using guikit::Message;
using guikit::Message_Kind;

namespace {

// Packed as R + 256 G + 65536 B: 192 + 49152 + 12582912 = 12632256.
constexpr int Grey = 192 + 256 * 192 + 65536 * 192;

// Reads the handle at each call, so it names the model window only while Win_Model3D still holds
// it.
guikit::Target_Ref model_target() { return guikit::Target_Ref::window(Model3D_State.Win_Model3D); }

// The whole window with the main window's plot units.
void window_units() {
  const auto& u = ps::Window_Units;
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(u.x1, u.y1, u.x2, u.y2);
}

void check_render_item(int method) {
  for (int c = Cmd_Render_First; c <= Cmd_Render_Last; ++c)
    guikit::set_window_menu_check(Model3D_State.Win_Model3D, c, c - Cmd_Render_First == method);
}

// When the build fails nothing is drawn, and the last picture stays on the screen.
void rebuild() {
  if (Build_Model3D()) Render_Model3D();
}

// The steps given are positive, so starting the animation sets the direction as well as the speed.
void play(float step) {
  Model3D_State.Anim_Step = step;
  guikit::enable_messages(Message_Kind::Timer, true);
  guikit::timer_start(Animation_Timer, 30);
}

// Render_Model3D reads Eye_Position, not the angles, so the position has to be computed first. The
// integer copies are renewed here too, or the dialogs' trackbars would open on the old view.
void turned() {
  Compute_Eye_Position();
  Truncate_View_Angles();
  Render_Model3D();
}

// Dragging by dx, dy graphics units: half a turn for the whole width or
// height of the window.
void drag_to(double gx, double gy) {
  auto& s = Model3D_State;
  const auto& u = ps::Window_Units;
  // The stored position moves on with each message, so a move adds only its own increment.
  // Movement beyond the elevation limit is not saved up: pulling back turns the view at once.
  const double dx = s.Drag_X - gx, dy = s.Drag_Y - gy;
  s.Drag_X = gx;
  s.Drag_Y = gy;
  float e = s.Obs_Elevation + static_cast<float>(180.0 * dy / (u.y2 - u.y1));
  // With a width of 800 units, a move of 200 to the left adds 180 * 200 / 800 = 45 degrees; from
  // 170 that makes 215, which the loops below bring to -145.
  float r = s.Obs_Rotation + static_cast<float>(180.0 * dx / (u.x2 - u.x1));
  while (r > 180.0f) r -= 360.0f;
  while (r < -180.0f) r += 360.0f;
  // At 90 degrees cos E is 0 and the eye sits on the vertical axis, where the rotation no longer
  // moves it; the limit stays just short of that.
  s.Obs_Elevation = std::clamp(e, -89.9f, 89.9f);
  s.Obs_Rotation = r;
  turned();
}

void tick() {
  auto& s = Model3D_State;
  float r = s.Obs_Rotation + s.Anim_Step;
  // With a step of 5, a rotation of 180 is kept; the next tick makes 185, which becomes 5 - 180 =
  // -175.
  if (r > 180.0f) r = s.Anim_Step - 180.0f;
  else if (r < -180.0f) r = s.Anim_Step + 180.0f;
  s.Obs_Rotation = r;
  turned();
}

// True when the command leaves the window.
bool command(int c) {
  auto& s = Model3D_State;
  // The six render items are consecutive, so the offset is the method's code: 40053 gives 3.
  if (c >= Cmd_Render_First && c <= Cmd_Render_Last) {
    s.Render_Method = c - Cmd_Render_First;
    check_render_item(s.Render_Method);
    Render_Model3D();
    return false;
  }
  switch (c) {
    case Cmd_Exit: return true;
    case Cmd_Save_As: Show_Save_As_Notice(); break;
    case Cmd_Save_W3D: Save_Model3D_W3D(); break;
    case Cmd_Print: Print_Model3D(); break;
    case Cmd_Light: Light_Dialog(); break;
    case Cmd_View: Observer_Dialog(); break;
    case Cmd_Scale: Scale_Dialog(); break;
    case Cmd_Filter:
      Smooth_Model_Grid();
      rebuild();
      break;
    case Cmd_Material_Colour:
      if (Choose_Model_Colour(s.Material_Colour)) rebuild();
      break;
    case Cmd_Edge_Colour:
      if (Choose_Model_Colour(s.Edge_Colour)) rebuild();
      break;
    case Cmd_Play_High: play(5.0f); break;
    case Cmd_Play_Medium: play(2.0f); break;
    case Cmd_Play_Low: play(1.0f); break;
    // Only the sign changes. A running animation turns the other way from its next tick, and a
    // stopped one stays stopped.
    case Cmd_Clockwise: s.Anim_Step = std::abs(s.Anim_Step); break;
    case Cmd_Anti_Clockwise: s.Anim_Step = -std::abs(s.Anim_Step); break;
    case Cmd_Stop: guikit::timer_stop(Animation_Timer); break;
    case Cmd_Web_Site: Open_Web_Site(); break;
    case Cmd_Info: Model_Info_Dialog(); break;
    case Cmd_About: About_Model_Dialog(); break;
    default: break;
  }
  return false;
}

void run_loop() {
  auto& s = Model3D_State;
  for (;;) {
    guikit::select_window(s.Win_Model3D);
    const Message m = guikit::next_message();
    // Timer messages are taken by their timer number, before the window is compared.
    if (m.kind == Message_Kind::Timer) {
      if (m.value1 == Animation_Timer) tick();
      continue;
    }
    // Messages of other windows are dropped here, which is what makes the window modal.
    if (m.window != s.Win_Model3D) continue;
    switch (m.kind) {
      case Message_Kind::Menu_Select:
        if (command(m.value1)) return;
        break;
      case Message_Kind::Expose:
      case Message_Kind::Resize: Render_Model3D(); break;
      case Message_Kind::Mouse_Down:
        if (m.value1 == 1) {
          // Releases are asked for only while a button is down; moves arrive all the time, and
          // Dragging tells which of them turn the view.
          guikit::enable_messages(Message_Kind::Mouse_Up, true);
          s.Drag_X = m.gx;
          s.Drag_Y = m.gy;
          s.Dragging = true;
        } else if (m.value1 == 4 || m.value1 == 5) {
          // Buttons 4 and 5 are the wheel: one unit farther up to 30, or one nearer down to 2.
          s.Obs_Distance = m.value1 == 4 ? std::min(s.Obs_Distance + 1.0f, 30.0f) : std::max(s.Obs_Distance - 1.0f, 2.0f);
          turned();
        }
        break;
      case Message_Kind::Mouse_Up:
        guikit::enable_messages(Message_Kind::Mouse_Up, false);
        s.Dragging = false;
        break;
      case Message_Kind::Mouse_Move:
        if (s.Dragging) drag_to(m.gx, m.gy);
        break;
      case Message_Kind::Close_Request: return;
      default: break;
    }
  }
}

// The main window's plot mode from its text; a text the model window does
// not know gives the multi mode, with the message.
void restore_plot_mode() {
  if (ps::Mode_Is("multi")) pe::Set_Mode_Multi();
  else if (ps::Mode_Is("multi_log")) pe::Set_Mode_Multi("log");
  else if (ps::Mode_Is("graph2dcontour") || ps::Mode_Is("graph_2dcontour")) pe::Set_Mode_Graph2DContour();
  else if (ps::Mode_Is("graph2dcontour_log")) pe::Set_Mode_Graph2DContour_Log();
  else if (ps::Mode_Is("graph3d")) pe::Set_Mode_Graph3D();
  else if (ps::Mode_Is("graph3dsurf")) pe::Set_Mode_Graph3DSurf();
  else {
    // Once this stopped the whole plotter, profiles and all.
    const std::string text = "Fault: /kserp_3dmodel/Model3D_Main/019";
    std::cerr << text << " (plot mode '" << ps::Plot_Mode.trimmed() << "'): the multi mode is taken\n";
    messages::Show_Error(text);
    pe::Set_Mode_Multi();
  }
}

// The order matters: the OpenGL binding is released while the window and its handle still exist,
// the handle is cleared after the closing, and the plot mode is set before the redraw that uses
// it.
void leave() {
  auto& s = Model3D_State;
  guikit::timer_stop(Animation_Timer);
  guikit::enable_messages(Message_Kind::Mouse_Up, false);
  guikit::enable_messages(Message_Kind::Mouse_Move, false);
  gl::release_gl(model_target());
  guikit::close_child_window(s.Win_Model3D);
  s.Win_Model3D = -1;
  s.Dragging = false;
  if (guikit::window_exists(guikit::Main_Window)) guikit::select_window(guikit::Main_Window);
  restore_plot_mode();
  pe::Update_Recent_Files_Menu();
  pe::Plot_Redraw();
}

}  // namespace

void Render_Model3D() {
  const auto& s = Model3D_State;
  // Without a current OpenGL context the calls below would have nothing to draw into.
  if (!gl::select_gl(model_target())) return;
  guikit::set_colour(s.Edge_Colour);
  guikit::set_background_colour(Grey);
  gl::model_light(s.Light_Position[0], s.Light_Position[1], s.Light_Position[2]);
  gl::model_view(s.Eye_Position[0], s.Eye_Position[1], s.Eye_Position[2]);
  gl::Render_Method method;
  if (!gl::render_method_from_code(s.Render_Method, method)) method = gl::Render_Method::Lit_Gouraud;
  // The drawing goes to the hidden buffer, so after a failed rendering the last complete picture
  // stays visible.
  if (gl::model_render(method)) gl::swap_gl_buffers();
}

void Model3D_Main() {
  auto& g = ps::Pattern_Grid;
  // Refused before any window or state is touched, so there is nothing to undo.
  if (const std::string why = Model_Grid_Error(g); !why.empty()) {
    messages::Show_Error(why);
    return;
  }
  // Has to come before the smoothing: a NaN in a weighted sum makes the sum NaN and would spread
  // to its neighbours.
  if (const int bad = Clean_Model_Grid(g); bad > 0)
    messages::Show_Warning(std::to_string(bad) + " values of the pattern grid are not finite numbers: " +
                           "they are drawn at the lowest height");
  auto& s = Model3D_State;
  const auto& c = ps::Plotter_Configuration;
  const std::string title = std::string(c.Program_Name.trimmed()) + " " + std::string(c.Version_Text.trimmed());
  // Flags 39: system menu, minimise and maximise boxes, a status bar.
  s.Win_Model3D = guikit::open_child_window(title, 800, 600, Model_Menu, true);
  if (s.Win_Model3D < 0) {
    messages::Show_Error("The 3-D model window could not be opened: " + guikit::error_message());
    return;
  }
  guikit::select_window(s.Win_Model3D);
  guikit::window_status_bar_set_parts(s.Win_Model3D, {4500, 1500, 1500, 1500, guikit::Status_Rest});
  guikit::window_status_bar_put_text(s.Win_Model3D, 5, "Model 3D");
  guikit::set_window_menu_check(s.Win_Model3D, 40051, false);
  guikit::set_window_menu_check(s.Win_Model3D, 40055, false);
  window_units();
  guikit::set_background_colour(Grey);
  guikit::clear_target();
  if (!gl::attach_gl(model_target())) {
    messages::Show_Error("OpenGL could not be attached to the 3-D model window: " + guikit::error_message());
    guikit::close_child_window(s.Win_Model3D);
    s.Win_Model3D = -1;
    if (guikit::window_exists(guikit::Main_Window)) guikit::select_window(guikit::Main_Window);
    return;
  }
  // Comes before the menu check and the build, which read the render method and the scale factors
  // it sets.
  Reset_Model3D_View();
  check_render_item(s.Render_Method);
  guikit::enable_messages(Message_Kind::Mouse_Move, true);
  // Smooths Pattern_Grid itself, so each later Cmd_Filter adds a pass: three commands after the
  // opening make four.
  Smooth_Model_Grid();
  if (Build_Model3D()) Render_Model3D();
  run_loop();
  leave();
}

}  // namespace qv::model3d
