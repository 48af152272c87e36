/*
 * Runs the viewer's message loop, which takes one kit message at a time and hands it to a handler
 * until an exit is asked for. Commands change the flags in View and the module data of the input
 * half, regenerate the points where needed, refit the frame and draw. That order matters, since
 * the fit measures the points and sets the units for the drawing. The plane view is drawn afresh
 * on a repaint, while the space view copies a kept bitmap. A nonzero Input_Status after generating
 * points stops the refresh before the fit.
 */
#include "visualiser/reciprocal_shell/viewer_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"
#include "visualiser/reciprocal_geometry/cell_search.h"
#include "visualiser/reciprocal_geometry/lattice_nodes.h"
#include "visualiser/reciprocal_geometry/observed_points.h"
#include "visualiser/reciprocal_geometry/plane_frame.h"
#include "visualiser/reciprocal_geometry/plane_spots.h"
#include "visualiser/reciprocal_input/input_file.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_input/reflection_file.h"
#include "visualiser/reciprocal_shell/dynamic_cell.h"
#include "visualiser/reciprocal_shell/intensity_map.h"
#include "visualiser/reciprocal_shell/modeless_dialogs.h"
#include "visualiser/reciprocal_shell/plane_view.h"
#include "visualiser/reciprocal_shell/settings_dialogs.h"
#include "visualiser/reciprocal_shell/space_view.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;
namespace rg = reciprocal_geometry;
namespace gk = guikit;
using K = gk::Message_Kind;

namespace {

// The name the editor command offers next: the last one chosen.
thread_local std::string Editor_File_Name;

// A menu item and a toolbar button of one number share their states; a
// number on a toolbar only is set there (when that toolbar is loaded).
void Check(int command, bool on) {
  // The menu wins when both know the number. A number that neither knows is ignored, so callers
  // may name buttons of a toolbar that is not loaded.
  if (gk::menu_has(command)) gk::set_menu_check(command, on);
  else if (gk::toolbar_has(command)) gk::toolbar_set_check(command, on);
}
void Enable(int command, bool on) {
  if (gk::menu_has(command)) gk::set_menu_enabled(command, on);
  else if (gk::toolbar_has(command)) gk::toolbar_set_enabled(command, on);
}
bool Checked(int command) {
  // A number found in neither place reads as not ticked.
  if (gk::menu_has(command)) return gk::menu_checked(command);
  return gk::toolbar_has(command) && gk::toolbar_checked(command);
}

std::string Trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Observed reflections: those of a reflection file, or the records of an
// angle or spot file.
bool Has_Observed() { return ri::Held_Reflections() > 0 || ri::Observation_Count > 0; }

// Ticks "Observed reflections" when there are some, or when `nodes` says the
// shown points are the lattice nodes of a job without them.
void Show_Observed_If_Any(bool nodes = false) {
  if (Has_Observed() || nodes) {
    View.Show_Observed = true;
    Check(40105, true);
  }
}

// A repaint of the space view copies this bitmap, so it has to match the client area and is made
// anew after a resize. The old one is destroyed first, because its handle is about to be
// overwritten. The floor of 1 keeps the size valid when the client area is 0 wide or high.
void New_Bitmap() {
  if (Window_State.Plot_Bitmap != 0) gk::destroy_bitmap(Window_State.Plot_Bitmap);
  int w = 0, h = 0;
  gk::window_client_size(gk::Main_Window, 0, w, h);
  Window_State.Plot_Bitmap = gk::create_bitmap(std::max(1, w), std::max(1, h));
}

void Drop_Bitmap() {
  if (Window_State.Plot_Bitmap != 0) gk::destroy_bitmap(Window_State.Plot_Bitmap);
  Window_State.Plot_Bitmap = 0;
}

// Toolbar 0 is loaded first in either case, and an argument of 0 stops there. Ticks for buttons
// that exist only on the new toolbar must be set after this call, since Check skips numbers that
// are not loaded.
void Second_Toolbar(int toolbar) {
  gk::toolbar_load(0, gk::Toolbar_Second);
  if (toolbar != 0) gk::toolbar_load(toolbar, gk::Toolbar_Second);
}

// The four mouse modes exclude each other: the flags and the ticks are both derived from the one
// command, so they cannot drift apart.
void Set_Mouse_Mode(int command) {
  View.Rotate_XY = command == 40118;
  View.Rotate_Z = command == 40116;
  View.Translate = command == 40120;
  View.Zoom = command == 40119;
  for (int c : {40118, 40116, 40120, 40119}) Check(c, c == command);
}

// Two axes span the plane and the one left out becomes the layer axis: 40114 spans b* and c*, so
// View_Axis is 1 and the layer commands step h.
void Plane_Direction(int command) {
  static const std::array<float, 3> a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1};
  if (command == 40114) { View.Plane_U1 = b; View.Plane_U2 = c; View.View_Axis = 1; }
  if (command == 40101) { View.Plane_U1 = a; View.Plane_U2 = c; View.View_Axis = 2; }
  if (command == 40102) { View.Plane_U1 = a; View.Plane_U2 = b; View.View_Axis = 3; }
  for (int k : {40114, 40101, 40102}) Check(k, k == command);
  Check(40103, false);
  // Undoes the disabling done by User_Direction, whose plane has no layer axis.
  for (int k : {40104, 40110, 40109}) Enable(k, true);
  Refresh_Plane_View();
}

// The child window is selected so that the editor opens in it, and the main window is selected
// again so that later drawing does not land in the editor. The handle is recorded in
// Editor_Windows until On_Close_Request removes it.
void Open_Editor(const std::string& file) {
  const std::string name = Trim(file);
  if (name.empty()) return;
  const int handle = gk::open_child_window("KavRel ASCII Editor", 0, 0);
  if (handle < 0) return;
  Editor_Windows.push_back(handle);
  gk::select_window(handle);
  gk::editor_open(name, gk::Editor_Mode::Editable);
  gk::select_window(gk::Main_Window);
}

// The plane drawing is replayed between begin and end, so it goes to the device instead of the
// window. Failure is tested at both ends, because a device can accept the start and still fail to
// finish the output.
void Hard_Copy(gk::Hardcopy_Device device, const std::string& path) {
  gk::select_window(gk::Main_Window);
  gk::Hardcopy_Options options;
  options.background = true;
  // A picture that could not be written is said, naming its file.
  const std::string what = path.empty() ? std::string("the printer") : path;
  if (!gk::hardcopy_begin(device, path, options)) {
    messages::Show_Error("The picture could not be written to " + what + ": " + gk::error_message());
    return;
  }
  Draw_Plane_View();
  if (!gk::hardcopy_end()) messages::Show_Error("The picture could not be written to " + what + ": " + gk::error_message());
}

void Open_Input() {
  Select_Input_File();
  ri::Read_Reciprocal_Input();
  // A failed read leaves here before the status bar, the menus or the mode are touched.
  if (ri::Input_Status != 0) return;
  Show_Cell_Status(ri::Cells[0]);
  Show_Space_Group_Status(ri::Viewer_Space_Group);
  // The code -1 is also what a reset sets, so a job that gives no other geometry opens in the
  // plane view, and any other code opens in the space view.
  if (ri::Geometry_Code == -1) {
    for (int c : {40010, 40107, 40117, 40112}) Enable(c, true);
    Check(40117, true);
    Second_Toolbar(Plane_Toolbar);
    Check(40102, true);
    Enable(40023, false);
    View.Plane_Mode = true;
    // This is the plane of command 40102, ticked above: a* and b*, with the layers along c*.
    View.Plane_U1 = {1, 0, 0};
    View.Plane_U2 = {0, 1, 0};
    View.View_Axis = 3;
    if (Set_Plane_View()) {
      ri::Set_Index_Ranges();
      Prepare_View_Frame();
      if (Has_Observed()) {
        View.Show_Observed = true;
        Check(40105, true);
        Check(40013, true);
      }
      Draw_Plane_View();
    }
    return;
  }
  Enable(40010, true);
  Enable(40107, true);
  Enable(40117, false);
  Enable(40112, true);
  Check(40112, true);
  View.Plane_Mode = false;
  View.Space_Mode = true;
  Second_Toolbar(Space_Toolbar);
  View.Rotate_XY = true;
  Check(40118, true);
  // Electron jobs derive their points from the list of planes and D_Min, other jobs from the
  // measured records. Both report failure through Input_Status, which is tested before anything is
  // fitted or drawn.
  if (ri::Electron_Mode) {
    View.Show_Observed = true;
    Enable(40023, true);
    rg::Generate_Visible_Reflections(ri::Electron_Planes, ri::Plane_Count, ri::D_Min);
  } else {
    rg::Set_Observed_Points();
  }
  if (ri::Input_Status != 0) return;
  Set_Space_Axes();
  Prepare_View_Frame();
  New_Bitmap();
  if (Has_Observed()) {
    View.Show_Observed = true;
    Check(40105, true);
    Check(40013, true);
  }
  Draw_Space_View();
}

void Close_Input() {
  ri::Input_File_Path.blank();
  Environment.File_Code.blank();
  Enable(40010, false);
  Enable(40107, false);
  for (int c : {40117, 40112}) {
    Check(c, false);
    Enable(c, false);
  }
  Second_Toolbar(0);
  for (int part : {2, 4, 6}) gk::status_bar_put_text(part, " ");
  // The bitmap goes before the reset, which sets its handle to 0 and would leave nothing to
  // destroy it by. The start screen comes last, once both modes are off.
  Drop_Bitmap();
  Clear_Viewer_Graphics();
  Reset_Display_State();
  Draw_Start_Screen();
}

void User_Direction() {
  // The command is a toggle: choosing it while it is ticked returns to the plane of a* and b*.
  if (Checked(40103)) {
    Plane_Direction(40102);
    return;
  }
  for (int c : {40114, 40101, 40102, 40109}) Check(c, false);
  Check(40103, true);
  // A user direction is no single axis, so there is no layer to step; View_Axis 4 also makes the
  // layer commands skip their change.
  Enable(40104, false);
  Enable(40110, false);
  if (View.Cell_Shown[0]) View.Cell_Shown[0] = false;
  Enable(40109, false);
  // Zero means that a direction was accepted; its integer vectors are converted to the float pair
  // that Set_Plane_View reads. Any other result keeps the former vectors and nodes, and only fits
  // and draws them again.
  if (Zone_Axis_Dialog() == 0) {
    View.View_Axis = 4;
    for (int i = 0; i < 3; ++i) {
      View.Plane_U1[static_cast<std::size_t>(i)] = static_cast<float>(View.User_U1[static_cast<std::size_t>(i)]);
      View.Plane_U2[static_cast<std::size_t>(i)] = static_cast<float>(View.User_U2[static_cast<std::size_t>(i)]);
    }
    Refresh_Plane_View();
  } else {
    Prepare_View_Frame();
    Draw_Plane_View();
  }
}

void To_Plane_View() {
  // Only the space view uses the bitmap, so it is released before the mode changes; from then on a
  // repaint redraws the plane.
  Drop_Bitmap();
  View.Plane_Mode = true;
  View.Space_Mode = false;
  Check(40117, true);
  Check(40112, false);
  Second_Toolbar(Plane_Toolbar);
  Show_Observed_If_Any();
  Clear_Viewer_Graphics();
  Refresh_Plane_View();
}

void To_Space_View() {
  View.Plane_Mode = false;
  View.Space_Mode = true;
  Check(40117, false);
  Check(40112, true);
  Second_Toolbar(Space_Toolbar);
  View.Rotate_XY = true;
  Check(40118, true);
  // The nodes come first because the fit measures the shown points, and the bitmap is made before
  // the drawing so that later repaints have something to copy.
  rg::Generate_Lattice_Nodes();
  if (ri::Input_Status != 0) return;
  Set_Space_Axes();
  Prepare_View_Frame();
  New_Bitmap();
  // Without observed reflections the points are the nodes of the cell: they
  // are shown too, else the view would hold only the axes.
  Show_Observed_If_Any(ri::Shown_Count > 0);
  Draw_Space_View();
}

// The zoom lives in the lengths of the axis vectors, so dividing by the factor restores them: at
// factor 2 a component of 0.5 returns to 0.25. Setting the factor to 1 makes a second call
// harmless. The factor must not be 0.
void Zoom_Reset() {
  for (auto& set : ri::Axis_Vectors)
    for (auto& v : set)
      for (auto& x : v) x /= View.Zoom_Factor;
  View.Zoom_Factor = 1.0f;
}

// With no input open neither mode is set, and nothing happens.
void Refresh_Current() {
  if (View.Plane_Mode) Refresh_Plane_View();
  else if (View.Space_Mode) Refresh_Space_View();
}

// Tells whether a command would choose what is already chosen, so that the dispatcher can drop it
// without rebuilding the view. The user direction 40103 is left out on purpose of its toggle: it
// must still arrive when ticked.
bool Radio_Checked(int command) {
  switch (command) {
    case 40101: case 40102: case 40114: case 40112: case 40117:
    case 40116: case 40118: case 40119: case 40120:
      return Checked(command);
    default:
      return false;
  }
}

}  // namespace

// Rebuilds the nodes for the current plane vectors and D_Min. On false the caller must not fit or
// draw, as the nodes may be incomplete.
bool Set_Plane_View() {
  rg::Generate_Plane_Nodes(View.Plane_U1, View.Plane_U2, ri::D_Min);
  return ri::Input_Status == 0;
}

void Refresh_Plane_View() {
  if (!Set_Plane_View()) return;
  Prepare_View_Frame();
  Draw_Plane_View();
}

void Refresh_Space_View() {
  // Comes before the points are rebuilt, because two of the generators are given View_Rotation and
  // the new points should appear in the orientation the user has turned to.
  Update_Oriented_Axes();
  // The source is chosen in order: the planes of an electron job, then measured angles, and the
  // lattice nodes when neither applies.
  if (ri::Electron_Mode) rg::Generate_Visible_Reflections(ri::Electron_Planes, ri::Plane_Count, ri::D_Min, View_Rotation);
  else if (ri::Angles_Loaded) rg::Set_Observed_Points(View_Rotation);
  else rg::Generate_Lattice_Nodes();
  if (ri::Input_Status != 0) return;
  Prepare_View_Frame();
  New_Bitmap();
  Draw_Space_View();
}

void Select_Input_File() {
  Environment.Work_Path = os::current_directory() + Environment.Path_Separator + "*.cfl";
  // Blanked before the chooser opens, so a cancelled choice leaves no former file name behind.
  ri::Input_File_Path.blank();
  std::string chosen;
  if (!gk::choose_file(gk::Chooser_Mode::Open, gk::Chooser_Change_Directory, "Reciprocal Space Visualizer File (*.cfl)|*.cfl;*.CFL|All files (*)|*|",
                       "KavRel Files", Environment.Work_Path.substr(0, 512), chosen)) {
    Environment.File_Code.blank();
    return;
  }
  Environment.Work_Path = chosen;
  // Only the name is kept, since the chooser is asked to change to the directory of the file. The
  // code is cut at the last dot: "data/run.1.cfl" gives the name "run.1.cfl" and the code "run.1".
  const std::size_t sep = chosen.rfind(Environment.Path_Separator);
  const std::string name = (sep == std::string::npos ? chosen : chosen.substr(sep + 1)).substr(0, 150);
  ri::Input_File_Path = name;
  const std::string trimmed = Trim(name);
  if (!trimmed.empty()) {
    const std::size_t dot = trimmed.rfind('.');
    Environment.File_Code = dot == std::string::npos ? trimmed : trimmed.substr(0, dot);
  }
}

// Three fields of 12 and three of 8 make 60 characters, well within the buffer. Larger values
// widen their fields, and snprintf cuts the text rather than run past the end. Only trailing
// blanks are trimmed, so the columns keep their places.
std::string Cell_Status_Text(const cell::Cell_Type& c) {
  char b[96];
  std::snprintf(b, sizeof b, "%12.4f%12.4f%12.4f%8.2f%8.2f%8.2f", c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1],
                c.Angles[2]);
  return Trim(b);
}

void Show_Cell_Status(const cell::Cell_Type& c) {
  gk::status_bar_put_text(2, Cell_Status_Text(c));
}

void Show_Space_Group_Status(const symmetry::SpaceGroup_Type& g) {
  gk::select_window(gk::Main_Window);
  // The Hermann-Mauguin symbol is preferred, then the Hall symbol; one that holds only blanks
  // counts as absent.
  std::string text = "Unknown";
  auto left = [](std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string_view::npos ? std::string() : Trim(s.substr(a));
  };
  if (!left(g.HM_Symbol.view()).empty()) text = left(g.HM_Symbol.view());
  else if (!left(g.Hall_Symbol.view()).empty()) text = left(g.Hall_Symbol.view());
  gk::status_bar_put_text(4, text);
}

void Reciprocal_Viewer_Command() {
  // Cleared on entry, so that after the call the loop can read the flag as the answer of this
  // command alone.
  Window_State.Exit_Requested = false;
  const int command = Current_Message.value1;
  if (Radio_Checked(command)) return;
  switch (command) {
    case 40005: Show_Viewer_About(); break;
    case 40007: Open_Input(); break;
    case 40008: Hard_Copy(gk::Hardcopy_Device::PostScript, Trim(Environment.File_Code.view()) + ".ps"); break;
    case 40009: Hard_Copy(gk::Hardcopy_Device::Metafile, Trim(Environment.File_Code.view()) + ".emf"); break;
    case 40107: Hard_Copy(gk::Hardcopy_Device::Printer, ""); break;
    case 40010: Close_Input(); break;
    case 40012: {
      const float before = ri::D_Min;
      Resolution_Circles_Dialog();
      // The nodes depend on D_Min, so they are rebuilt only when the dialog has moved it
      // noticeably: 0.80 to 0.85 rebuilds, 0.800 to 0.805 only redraws.
      if (std::fabs(ri::D_Min - before) > 0.01f) {
        if (!Set_Plane_View()) break;
        Prepare_View_Frame();
      }
      Draw_Plane_View();
      break;
    }
    case 40013: case 40014: case 40017:
      ri::Intensity_Mode = command == 40013 ? 0 : command == 40014 ? 1 : 2;
      for (int c : {40013, 40014, 40017}) Check(c, c == command);
      Draw_Plane_View();
      break;
    case 40018: {
      std::string chosen;
      if (gk::choose_file(gk::Chooser_Mode::Open, 0, "All files|*.*|", "Editing-a-File", Editor_File_Name, chosen))
        Editor_File_Name = chosen.substr(0, 150);
      else
        Editor_File_Name.clear();
      Open_Editor(Editor_File_Name);
      break;
    }
    case 40115: Open_Editor(ri::Input_File_Path.str()); break;
    case 40019: case 40020: {
      const int r = command == 40019 ? Unit_Cells_Dialog() : Space_Group_Dialog();
      // Only a result of 0 calls for a rebuild; after any other the present view stands.
      if (r == 0) Refresh_Current();
      break;
    }
    case 40021: {
      const int r = Resolution_Dialog();
      // Runs whatever the dialog returned, and before the refresh, so that the rebuilt view starts
      // from axes of their true length.
      Zoom_Reset();
      if (r == 0) {
        if (View.Plane_Mode) Refresh_Plane_View();
        else Refresh_Space_View();
      }
      break;
    }
    case 40023: Planes_Dialog(); break;
    case 40024: Dynamic_Cell_Dialog(); break;
    case 40025: {
      const int r = Limits_Dialog();
      Zoom_Reset();
      if (r == 0) Refresh_Current();
      break;
    }
    case 40027: {
      bool found = false;
      rg::Find_Cells_From_Spots(found);
      break;
    }
    case 40101: case 40102: case 40114: Plane_Direction(command); break;
    case 40103: User_Direction(); break;
    case 40104: case 40110:
      // The step stops at the bounds: with a highest layer of 5, layer 5 stays 5. Where no single
      // axis is chosen the layer is left alone and the view is just redrawn.
      if (View.View_Axis >= 1 && View.View_Axis <= 3) {
        int& layer = Layer(View.View_Axis);
        layer = command == 40104 ? std::min(layer + 1, Layer_Max(View.View_Axis))
                                 : std::max(layer - 1, Layer_Min(View.View_Axis));
      }
      Draw_Plane_View();
      break;
    case 40105:
      View.Show_Observed = !View.Show_Observed;
      Check(40105, View.Show_Observed);
      if (View.Plane_Mode) Draw_Plane_View();
      if (View.Space_Mode) Draw_Space_View();
      break;
    case 40106:
      View.Show_Absences = !View.Show_Absences;
      Check(40106, View.Show_Absences);
      Draw_Plane_View();
      break;
    case 40109:
      if (!View.Show_Reciprocal_Cell) {
        Check(40109, true);
        View.Show_Reciprocal_Cell = true;
        // The choice of single cells belongs to the space view, so the first cell is switched on
        // and the dialog opened there only; the plane view needs just the flag.
        if (View.Space_Mode) {
          View.Cell_Shown[0] = true;
          Reciprocal_Cells_Dialog();
        }
      } else {
        Check(40109, false);
        View.Show_Reciprocal_Cell = false;
        if (View.Space_Mode) View.Cell_Shown[0] = false;
      }
      if (View.Plane_Mode) Draw_Plane_View();
      if (View.Space_Mode) Draw_Space_View();
      break;
    case 40111:
      View.Show_Resolution_Circles = !View.Show_Resolution_Circles;
      Check(40111, View.Show_Resolution_Circles);
      Draw_Plane_View();
      break;
    case 40112: To_Space_View(); break;
    case 40113: Window_State.Exit_Requested = true; break;
    case 40116: case 40118: case 40119: case 40120: Set_Mouse_Mode(command); break;
    case 40117: To_Plane_View(); break;
    case 40122:
      // Returns to rotation and removes the shift; the zoom factor and the axis vectors are not
      // touched here.
      Set_Mouse_Mode(40118);
      View.Translation_X = View.Translation_Y = 0;
      Draw_Space_View();
      break;
    default: break;
  }
}

void On_Mouse_Down() {
  const auto& m = Current_Message;
  // Release messages are switched on only for the length of a drag, and On_Mouse_Up switches them
  // off again. The press is kept in graphics units here; the space view also stores it in pixels.
  auto start_drag = [&] {
    gk::enable_messages(K::Mouse_Up, true);
    View.Dragging = true;
    View.Press_GX = m.gx;
    View.Press_GY = m.gy;
  };
  if (m.value1 == 1) {
    if (View.Space_Mode) {
      start_drag();
      View.Press_X = m.px;
      View.Press_Y = m.py;
    } else if (View.Plane_Mode) {
      if (m.window == Window_State.Child_Window) start_drag();
      // A negative result means that no reflection lies under the pointer, and the pick falls back
      // to 0 0 0.
      const int j = Find_Plane_Reflection(m.gx, m.gy);
      View.Picked_Hkl = j < 0 ? std::array<int, 3>{0, 0, 0} : Layer_Indices(j);
    }
  } else if (m.value1 == 3) {
    if (View.Space_Mode) {
      start_drag();
      View.Press_X = m.px;
      View.Press_Y = m.py;
    } else if (View.Plane_Mode) {
      // Button 3 does not pick: it shows the reflection last picked with button 1.
      Show_Picked_Reflection(View.Picked_Hkl);
    }
  }
}

void On_Mouse_Up() {
  // The same conditions under which a press starts a drag, so a release elsewhere changes nothing.
  if (View.Space_Mode || (View.Plane_Mode && Current_Message.window == Window_State.Child_Window)) {
    gk::enable_messages(K::Mouse_Up, false);
    View.Dragging = false;
  }
}

void On_Repaint() {
  if (View.Plane_Mode) {
    gk::select_window(gk::Main_Window);
    Draw_Plane_View();
  } else if (View.Space_Mode) {
    gk::select_window(gk::Main_Window);
    // The scene is not drawn again here; copying the kept bitmap is enough, and without one there
    // is nothing to copy.
    if (Window_State.Plot_Bitmap != 0) gk::copy_bitmap(Window_State.Plot_Bitmap);
  } else {
    Draw_Start_Screen();
  }
}

void On_Resize() {
  if (View.Plane_Mode) {
    gk::select_window(gk::Main_Window);
    // The units are one per pixel, so a new window size needs a new fit; the nodes themselves stay
    // valid.
    Prepare_View_Frame();
    Draw_Plane_View();
  } else if (View.Space_Mode) {
    New_Bitmap();
    Draw_Space_View();
  } else {
    Draw_Start_Screen();
  }
}

void On_Dialog_Button() {
  const int button = Current_Message.value1;
  if (button == 1 || button == 2 || button == 1037) {
    // The unload takes no argument and acts on the selected dialog, so the one that sent the
    // message is selected first.
    gk::dialog_select(Current_Message.window);
    gk::dialog_unload();
  } else if (button == 1066) {
    bool found = false;
    // The indices are written only after a successful search, since they need the cell it finds.
    rg::Find_Cells_From_Spots(found);
    if (found) Write_Plane_Indices();
    else messages::Show_Error(" Problem! The unit cell has not been determined! ");
  }
}

// True only for the main window, which ends the loop. Any other window is closed here and the loop
// goes on.
bool On_Close_Request() {
  const int w = Current_Message.window;
  if (w == gk::Main_Window) return true;
  if (w == Window_State.Child_Window) {
    gk::close_child_window(w);
    // Marks the child as gone, so that mouse messages are no longer matched against its old
    // handle.
    Window_State.Child_Window = -1;
  } else if (messages::Info_Window_Handle > 0 && w == messages::Info_Window_Handle) {
    messages::Close_Info_Window();
  } else {
    // An editor window (or any other child) closes alone.
    gk::close_child_window(w);
    // A window that is not in the list leaves the list as it was.
    Editor_Windows.erase(std::remove(Editor_Windows.begin(), Editor_Windows.end(), w), Editor_Windows.end());
  }
  // Closing a child may leave another window selected, and later drawing is meant for the main
  // one.
  gk::select_window(gk::Main_Window);
  return false;
}

void Reciprocal_Viewer_Loop() {
  Window_State.Exit_Requested = false;
  // The reset comes first, so the start screen is drawn and the first message handled with no mode
  // set and no data left from an earlier run.
  Reset_Display_State();
  gk::enable_messages(K::Field_Changed, true);
  gk::enable_messages(K::Mouse_Move, true);
  Clear_Viewer_Graphics();
  Draw_Start_Screen();
  // These commands need an input; Open_Input enables them once a file has been read.
  for (int c : {40010, 40107, 40117, 40112}) Enable(c, false);
  View.Dragging = false;
  for (;;) {
    Current_Message = gk::next_message();
    switch (Current_Message.kind) {
      case K::Menu_Select:
        Reciprocal_Viewer_Command();
        // Both ways out, this one and the closing of the main window, switch off the two message
        // kinds enabled above, so the caller does not go on receiving them.
        if (Window_State.Exit_Requested) {
          gk::enable_messages(K::Mouse_Move, false);
          gk::enable_messages(K::Field_Changed, false);
          return;
        }
        break;
      case K::Push_Button: On_Dialog_Button(); break;
      case K::Mouse_Down: On_Mouse_Down(); break;
      case K::Mouse_Up: On_Mouse_Up(); break;
      case K::Mouse_Move: Track_Mouse_Move(); break;
      case K::Expose: On_Repaint(); break;
      case K::Resize: On_Resize(); break;
      case K::Close_Request:
        if (On_Close_Request()) {
          gk::enable_messages(K::Mouse_Move, false);
          gk::enable_messages(K::Field_Changed, false);
          return;
        }
        break;
      case K::Field_Changed: Handle_Dialog_Field(); break;
      default: break;
    }
  }
}

}  // namespace qv::reciprocal_shell
