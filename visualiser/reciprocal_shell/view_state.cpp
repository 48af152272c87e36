/*
 * Holds the viewer's colour tables, resets its per-thread state and fits the current extent into
 * the main window. Prepare_View_Frame turns the shown points, or the resolution sphere, into
 * limits and one common scale, then passes the resulting rectangle to Set_User_Units. That
 * function remembers the rectangle before the kit gets it, so Current_Units and Pixels_In_Units
 * can answer later. The layer functions work directly on the arrays of the input half.
 */
#include "visualiser/reciprocal_shell/view_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "platform/guikit/graphics.h"
#include "platform/guikit/windows.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;

const std::array<int, 20> Colour_Scale = {
    Packed(0, 255, 0),     Packed(0, 0, 251),     Packed(23, 23, 255),   Packed(62, 62, 255),  Packed(31, 131, 184),
    Packed(78, 176, 214),  Packed(128, 128, 255), Packed(3, 222, 222),   Packed(103, 254, 213), Packed(10, 245, 169),
    Packed(10, 245, 128),  Packed(16, 248, 33),   Packed(135, 222, 18),  Packed(199, 247, 53), Packed(234, 234, 0),
    Packed(255, 255, 0),   Packed(255, 62, 62),   Packed(255, 60, 60),   Packed(255, 0, 0),    Packed(223, 0, 0)};

const std::array<std::array<int, 3>, 3> Cell_Colours = {{
    {Packed(0, 0, 255), Packed(255, 0, 0), Packed(0, 255, 0)},
    {Packed(255, 255, 0), Packed(0, 255, 255), Packed(255, 0, 255)},
    {Packed(0, 0, 191), Packed(0, 0, 251), Packed(3, 222, 222)},
}};

const std::array<Circle_Row, Max_Circles> Default_Circle_Rows = {{
    {Packed(0, 0, 255), -1.0f},   {Packed(0, 128, 255), -1.0f}, {Packed(0, 255, 255), -1.0f},
    {Packed(128, 255, 128), -1.0f}, {Packed(0, 255, 64), -1.0f}, {Packed(255, 128, 0), -1.0f},
    {Packed(255, 0, 0), -1.0f},   {Packed(255, 255, 0), -1.0f}, {Packed(0, 0, 0), -1.0f},
    {Packed(255, 255, 255), -1.0f},
}};

namespace {
// These starting values are not handed out: both readers test Units_Set first.
thread_local std::array<double, 4> Units{0, 0, 1, 1};
thread_local bool Units_Set = false;
}  // namespace

// Returns a reference, so a caller steps the layer in place. The axis must be 1 to 3; a user
// direction (View_Axis 4) has no layer, and callers have to keep it out.
int& Layer(int axis) { return ri::Start_Indices[static_cast<std::size_t>(axis - 1)]; }
// The bounds lie in pairs, lowest first: axis 2 uses entries 2 and 3.
int Layer_Min(int axis) { return ri::Hkl_Ranges[static_cast<std::size_t>(2 * (axis - 1))]; }
int Layer_Max(int axis) { return ri::Hkl_Ranges[static_cast<std::size_t>(2 * (axis - 1) + 1)]; }

int Nint(double x) { return static_cast<int>(std::lround(x)); }

void Set_User_Units(double left, double bottom, double right, double top) {
  Units = {left, bottom, right, top};
  Units_Set = true;
  guikit::set_graphics_units(left, bottom, right, top);
}

bool Current_Units(double& left, double& bottom, double& right, double& top) {
  if (!Units_Set) return false;
  left = Units[0];
  bottom = Units[1];
  right = Units[2];
  top = Units[3];
  return true;
}

// With units from -450 to 450 across 900 pixels, 3 pixels give 3 units; after a zoom to -225 to
// 225 they give 1.5.
double Pixels_In_Units(double pixels) {
  int w = 0, h = 0;
  if (!Units_Set || !guikit::window_client_size(guikit::Main_Window, 0, w, h) || w < 1) return 0;
  return pixels * std::fabs(Units[2] - Units[0]) / w;
}

void Reset_Display_State() {
  // These fields outlive the reset: they are copied out, View is replaced whole, and they are put
  // back. A field added to View_State is therefore reset unless it is also kept here.
  const auto keep_press = std::make_tuple(View.Press_GX, View.Press_GY, View.Press_X, View.Press_Y);
  const auto keep_picked = View.Picked_Hkl;
  const auto keep_user = std::make_tuple(View.User_U1, View.User_U2, View.Zone_Axis);
  const auto keep_limits = View.Plot_Limits;
  const auto keep_hovered = View.Hovered_Hkl;
  View = View_State{};
  std::tie(View.Press_GX, View.Press_GY, View.Press_X, View.Press_Y) = keep_press;
  View.Picked_Hkl = keep_picked;
  std::tie(View.User_U1, View.User_U2, View.Zone_Axis) = keep_user;
  View.Plot_Limits = keep_limits;
  View.Hovered_Hkl = keep_hovered;
  // A default View_State has rows of colour 0, so the coloured rows go in after the assignment.
  View.Circle_Table = Default_Circle_Rows;
  View.Circle_Count = 0;
  // The module data of the input half: lists freed, counts 0, texts blank,
  // the geometry code -1, D_Min 1, D_Max 50; the wavelength and the box 0.
  ri::Reset_Reciprocal_Data();
  ri::Wavelength = 0;
  ri::View_Limits = {0, 0, 0, 0, 0, 0};
  ri::Node_List = {};
  ri::Node_Coordinates.clear();
  // This only forgets the handle; a live bitmap has to be destroyed before, as Close_Input does.
  Window_State.Plot_Bitmap = 0;
  Points_Frame = {};
  Axes_Orientation = math3d::Matrix3<float>::identity();
  View_Rotation = math3d::Matrix3<float>::identity();
}

void Prepare_View_Frame() {
  View.Plot_Scale = 1.0f;
  int w = 0, h = 0;
  guikit::window_client_size(guikit::Main_Window, 0, w, h);
  // The bounds start inverted, so the first point sets both ends, and with no point at all they
  // stay inverted for the fallback below to catch.
  constexpr float big = std::numeric_limits<float>::max();
  float x_min = big, x_max = -big, y_min = big, y_max = -big;
  auto take = [&](float x, float y) {
    x_min = std::min(x_min, x);
    x_max = std::max(x_max, x);
    y_min = std::min(y_min, y);
    y_max = std::max(y_max, y);
  };
  if (View.Plane_Mode) {
    const int n = std::min<int>(ri::Node_List.NRef, static_cast<int>(ri::Node_Coordinates.size()));
    for (int j = 0; j < n; ++j) take(ri::Node_Coordinates[static_cast<std::size_t>(j)][0],
                                     ri::Node_Coordinates[static_cast<std::size_t>(j)][1]);
  } else if (View.Space_Mode) {
    // The frame depends on D_Min alone here, so it stays put while rotation changes which
    // reflections are shown: D_Min 0.5 gives -2 to 2 on both axes.
    if (ri::Electron_Mode && ri::D_Min > 0) {
      x_max = 1.0f / ri::D_Min;
      x_min = -x_max;
      y_min = x_min;
      y_max = x_max;
    } else {
      const int n = std::min(ri::Shown_Count, ri::Shown_Rows());
      for (int j = 0; j < n; ++j) take(ri::Shown_Points[static_cast<std::size_t>(j)][0],
                                       ri::Shown_Points[static_cast<std::size_t>(j)][1]);
      // Widens each axis to be symmetric about the origin, which keeps it centred: -1 to 3 becomes
      // -3 to 3.
      if (n > 0) {
        if (std::fabs(x_max) <= std::fabs(x_min)) x_max = -x_min; else x_min = -x_max;
        if (std::fabs(y_max) <= std::fabs(y_min)) y_max = -y_min; else y_min = -y_max;
      }
    }
  }
  // A zero or empty extent (one reflection, reflections on a line, none)
  // would divide by zero: that axis takes the resolution sphere's span.
  const float reach = ri::D_Min > 0 ? 1.0f / ri::D_Min : 1.0f;
  if (!(x_max > x_min)) { x_min = -reach; x_max = reach; }
  if (!(y_max > y_min)) { y_min = -reach; y_max = reach; }
  View.Plot_Limits = {x_min, x_max, y_min, y_max};
  // For a window of 1000 by 800 and limits of -2 to 2, s is min(225, 180) = 180. The margins are
  // 140 and 40, and the units run from -500 to 500 and from -400 to 400.
  const float s = std::min(0.9f * static_cast<float>(w) / (x_max - x_min), 0.9f * static_cast<float>(h) / (y_max - y_min));
  View.Plot_Scale = s;
  const float mx = (static_cast<float>(w) - (x_max - x_min) * s) / 2;
  const float my = (static_cast<float>(h) - (y_max - y_min) * s) / 2;
  Set_User_Units(x_min * s - mx, y_min * s - my, x_max * s + mx, y_max * s + my);
}

}  // namespace qv::reciprocal_shell
