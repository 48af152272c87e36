/*
 * Decides which section of the density map is shown: a layer across one of three axes, a sum over
 * a range of layers, or a plane through three points. All commands work on the shared Map_View,
 * where Plane_Mode and Add_Layers tell which kind is current, and the status text is built from
 * the same state. The axis and single-step commands only change that state, while the dialogs and
 * the show also redraw through Draw_Map_Contours. Set_Layer_Ranges and Accept_Plane turn entered
 * numbers into view state and return a message when they refuse them.
 */
#include "fourier/map_layers.h"

#include <algorithm>
#include <cmath>

#include "fourier/density_file.h"
#include "fourier/map_contours.h"
#include "fourier/map_isosurface.h"
#include "fourier/map_sections.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/timer.h"
#include "platform/runtime/edit_format.h"

namespace qv::fourier {

namespace {

constexpr float Near = 1.0e-4f;
constexpr float Max_Plane_Radius = 1.0e4f;  // angstrom
constexpr double Rad = 180.0 / 3.14159265358979323846;

// Returns a reference, so callers can assign the index as well as read it. Axis 1 steps along Z, 2
// along X and 3 along Y, and layer_count must keep the same mapping.
int& layer_of_axis() {
  auto& v = Map_View;
  return v.View_Axis == 1 ? v.Layer_Index[2] : v.View_Axis == 2 ? v.Layer_Index[0] : v.Layer_Index[1];
}

// Counts grid steps, not layers: n steps have n + 1 nodes, so layers run from 1 to n + 1. With
// limits 0 to 1 and 50 steps of 0.02, layer 51 lies at 1.0.
int layer_count() {
  const auto& g = Density.Rho_Dims;
  return Map_View.View_Axis == 1 ? g[2] : Map_View.View_Axis == 2 ? g[0] : g[1];
}

float frac_part(float t) { return t - std::trunc(t); }

// A piece joined one blank after the last non-blank character of the text.
void join(std::string& t, std::string_view piece) {
  t = std::string(runtime::Trim_Right(t));
  t += ' ';
  t += piece;
}

void signed_piece(std::string& t, float value, std::string_view fmt) {
  if (value < 0.0f) {
    join(t, runtime::Format_Text(fmt, {value}));
  } else {
    join(t, "+");
    join(t, runtime::Format_Text(fmt, {value}));
  }
}

std::string f124_left(float t) {
  return std::string(runtime::Trim_Right(runtime::Adjust_Left(runtime::Format_Text("(f12.4)", {t}))));
}

}  // namespace

// The axis goes 1, 2, 3, 1. Layer_Index holds a number for each axis, so a new axis resumes at the
// layer it was left on.
void Cycle_View_Axis() {
  auto& v = Map_View;
  v.Add_Layers = v.Plane_Mode = false;
  v.Range_Count = 1;
  v.Sum_All = true;
  v.Sum_Positive = v.Sum_Negative = false;
  v.View_Axis = v.View_Axis % 3 + 1;
}

// A plane moves by 0.1 with no bound, whereas a layer number stops at the last node, layer_count()
// + 1.
void Next_Layer() {
  auto& v = Map_View;
  v.Add_Layers = false;
  v.Range_Count = 1;
  if (v.Plane_Mode) v.Plane_Offset += 0.1f;
  else layer_of_axis() = std::min(layer_of_axis() + 1, layer_count() + 1);
}

void Previous_Layer() {
  auto& v = Map_View;
  v.Add_Layers = false;
  v.Range_Count = 1;
  if (v.Plane_Mode) v.Plane_Offset -= 0.1f;
  else layer_of_axis() = std::max(layer_of_axis() - 1, 1);
}

namespace {

// The show's pace: each layer stays this long on screen, on the kit's timer
// of this number.
constexpr int Show_Timer = 7;
constexpr int Show_Step_Ms = 400;

// The wait between two layers of the show, the screen showing the last one
// drawn; a message other than the timer's tick (a command, a close, a
// resize) ends the show and is put back for the window's loop. True when
// the show goes on.
bool Show_Pause() {
  guikit::timer_start(Show_Timer, Show_Step_Ms);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Timer && m.value1 == Show_Timer) break;
    // Moves are dropped rather than put back, so a shifting mouse does not stop the show. A tick
    // from a timer with another number does stop it.
    if (m.kind == guikit::Message_Kind::Mouse_Move) continue;
    guikit::timer_stop(Show_Timer);
    guikit::put_back_message(m);
    return false;
  }
  guikit::timer_stop(Show_Timer);
  return true;
}

}  // namespace

// A plane is shown at 21 offsets, from 1.0 below to 1.0 above the current one, which is then
// restored. In layer mode the index stays at the last layer drawn, so an interrupted show leaves
// the view there.
void Animate_Layers() {
  auto& v = Map_View;
  v.Add_Layers = false;
  v.Range_Count = 1;
  // The legend is off while the layers pass, and comes back after them
  // with the last layer drawn whole (its status with it).
  const bool legends = v.Legends_On;
  v.Legends_On = false;
  Set_Item_Checked(Cmd_Legends, false);
  const auto after = [&] {
    v.Legends_On = legends;
    Set_Item_Checked(Cmd_Legends, legends);
    if (legends) Draw_Map_Contours();
  };
  if (v.Plane_Mode) {
    const float p = v.Plane_Offset;
    for (int k = -10; k <= 10; ++k) {
      v.Plane_Offset = p + 0.1f * static_cast<float>(k);
      Draw_Map_Contours();
      if (k < 10 && !Show_Pause()) break;
    }
    v.Plane_Offset = p;
    after();
    return;
  }
  for (int L = 1; L <= layer_count() + 1; ++L) {
    layer_of_axis() = L;
    Draw_Map_Contours();
    if (L <= layer_count() && !Show_Pause()) break;
  }
  after();
}

std::optional<std::string> Set_Layer_Ranges(float a, float b) {
  auto& v = Map_View;
  v.Range_From = {0.0f, 0.0f};
  v.Range_To = {0.0f, 0.0f};
  v.Add_Layers = true;
  v.Range_Count = 1;
  if (a >= 0.0f && b >= 0.0f) {
    if (a > 1.0f && b > 1.0f) a = frac_part(a), b = frac_part(b);
    v.Sum_From = std::min(a, b);
    v.Sum_To = std::max(a, b);
    if (v.Sum_To > 1.0f) {
      v.Range_Count = 2;
      v.Range_From = {v.Sum_From, 0.0f};
      v.Range_To = {1.0f, frac_part(v.Sum_To)};
    } else {
      v.Range_From[0] = v.Sum_From;
      v.Range_To[0] = v.Sum_To;
    }
  } else if (a < 0.0f && b < 0.0f) {
    v.Sum_From = a + 1.0f;
    v.Sum_To = b + 1.0f;
    v.Range_From[0] = std::min(v.Sum_From, v.Sum_To);
    v.Range_To[0] = std::max(v.Sum_From, v.Sum_To);
  } else {
    // With mixed signs the pair is kept as typed for the status text. The ranges are built from
    // the larger value c and the smaller value d, the part below zero moving up one cell.
    v.Sum_From = a;
    v.Sum_To = b;
    const float c = std::max(a, b), d = std::min(a, b);
    if (c - d > 2.0f) return std::string("Interval exceedes 2 units");
    if (c > 1.0f) return std::string("Upper conditions exceedes the unit");
    v.Range_Count = 2;
    v.Range_From = {0.0f, d + 1.0f};
    v.Range_To = {c, 1.0f};
  }
  return std::nullopt;
}

void Edit_Layer_Sum() {
  auto& v = Map_View;
  v.Range_From = {0.0f, 0.0f};
  v.Range_To = {0.0f, 0.0f};
  if (!guikit::dialog_load(Dialog_Layer_Sum)) return;
  guikit::field_put_real(1115, 0.0);
  guikit::field_put_real(1173, 1.0);
  guikit::field_put_radio(v.Sum_Positive ? 1099 : v.Sum_Negative ? 1100 : 1098);
  double from = 0, to = 1;
  for (;;) {
    guikit::dialog_show(guikit::Dialog_Mode::Modal);
    if (guikit::dialog_exit_button() != guikit::Button_Ok) {
      guikit::dialog_unload();
      v.Add_Layers = false;
      v.Range_Count = 1;
      return;
    }
    if (guikit::field_get_real(1115, from) && guikit::field_get_real(1173, to) && std::isfinite(from) &&
        std::isfinite(to))
      break;
  }
  int choice = 1;
  guikit::field_get_radio(1098, choice);
  guikit::dialog_unload();
  // The radio group yields a position: 1 is all, 2 positive, 3 negative.
  v.Sum_All = choice != 2 && choice != 3;
  v.Sum_Positive = choice == 2;
  v.Sum_Negative = choice == 3;
  if (const auto why = Set_Layer_Ranges(static_cast<float>(from), static_cast<float>(to))) {
    v.Range_From = {0.0f, 0.0f};
    v.Range_To = {0.0f, 0.0f};
    messages::Show_Error(*why);
    return;
  }
  Draw_Map_Contours();
}

void Edit_Map_Limits() {
  auto& v = Map_View;
  if (v.Draw_Mode == 4) {
    Edit_Isosurface_Limits();
    return;
  }
  auto& d = Density;
  // The layers return to 1 before the dialog opens, so Cancel ends in a redraw too.
  v.Layer_Index = {1, 1, 1};
  v.Add_Layers = false;
  v.Range_Count = 1;
  if (!guikit::dialog_load(Dialog_Limits)) return;
  const std::array<int, 3> lo_fields = {1071, 1072, 1073}, hi_fields = {1074, 1075, 1076};
  for (std::size_t k = 0; k < 3; ++k) {
    guikit::field_put_real(lo_fields[k], d.Map_Limits[k][0]);
    guikit::field_put_real(hi_fields[k], d.Map_Limits[k][1]);
  }
  for (;;) {
    guikit::dialog_show(guikit::Dialog_Mode::Modal);
    if (guikit::dialog_exit_button() != guikit::Button_Ok) break;
    std::array<std::array<double, 2>, 3> l{};
    bool ok = true;
    for (std::size_t k = 0; k < 3; ++k) {
      ok = ok && guikit::field_get_real(lo_fields[k], l[k][0]) && guikit::field_get_real(hi_fields[k], l[k][1]);
      ok = ok && std::isfinite(l[k][0]) && std::isfinite(l[k][1]);
    }
    if (!ok) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      d.Map_Limits[k] = {static_cast<float>(l[k][0]), static_cast<float>(l[k][1])};
      // New limits keep the number of steps and change their size: 0 to 0.5 over 50 steps gives
      // 0.01. Equal limits would give a zero step, so 1 is stored instead.
      const int n = std::max(d.Rho_Dims[k], 1);
      float step = std::fabs(d.Map_Limits[k][1] - d.Map_Limits[k][0]) / static_cast<float>(n);
      if (step <= Near) step = 1.0f;
      d.Grid_Step[k] = step;
    }
    // The grid is prepared only after all three axes are stored, and the oblique-axes setting is
    // put back so that new limits leave it as it was.
    const auto oblique = v.Oblique_Axes;
    Prepare_Display_Grid();
    v.Oblique_Axes = oblique;
    break;
  }
  guikit::dialog_hide();
  guikit::dialog_unload();
  Draw_Map_Contours();
}

// The normal is the cross product of the edges from the first point to the other two, in Cartesian
// coordinates. Plane_Mode is set only past both refusals, so a refused set does not switch the
// view to a plane.
std::optional<std::string> Accept_Plane(const std::array<std::array<float, 3>, 3>& points, float radius) {
  auto& v = Map_View;
  v.Plane_Points = points;
  const Point3 p1 = Frac_To_Cart(points[0]), p2 = Frac_To_Cart(points[1]), p3 = Frac_To_Cart(points[2]);
  const double ax = p2[0] - p1[0], ay = p2[1] - p1[1], az = p2[2] - p1[2];
  const double bx = p3[0] - p1[0], by = p3[1] - p1[1], bz = p3[2] - p1[2];
  const std::array<float, 3> n = {static_cast<float>(ay * bz - az * by), static_cast<float>(az * bx - ax * bz),
                                  static_cast<float>(ax * by - ay * bx)};
  v.Plane_Normal = n;
  const double len = std::sqrt(double{n[0]} * n[0] + double{n[1]} * n[1] + double{n[2]} * n[2]);
  // Points that coincide or lie on one line give a normal of almost no length; the negated test
  // also refuses a length that is not a number.
  if (!(len > Near)) return std::string("The points aren\xEF\xBF\xBDt defining a plane");
  if (std::fabs(n[0]) <= Near && std::fabs(n[1]) <= Near && std::fabs(n[2]) >= Near)
    return std::string("For these points you don\xEF\xBF\xBDt need define a plane");
  const auto into_circle = [](double deg) { return static_cast<float>(std::fmod(deg + 360.0, 360.0)); };
  // For the normal (0, -2, 0) phi is -90 and becomes 270, and theta is 90. The clamp keeps
  // rounding from giving acos a value just outside -1 to 1.
  v.Plane_Phi = into_circle(std::atan2(double{n[1]}, double{n[0]}) * Rad);
  v.Plane_Theta = into_circle(std::acos(std::clamp(n[2] / len, -1.0, 1.0)) * Rad);
  const float r = std::clamp(radius, 0.0f, Max_Plane_Radius);
  // To_Plane_Frame receives only a point, so the plane's orientation has to reach it through
  // shared state; the angles must be set before these calls.
  std::array<Point3, 3> q{To_Plane_Frame(p1), To_Plane_Frame(p2), To_Plane_Frame(p3)};
  float xmin = q[0][0], xmax = q[0][0], ymin = q[0][1], ymax = q[0][1];
  for (const auto& p : q) xmin = std::min(xmin, p[0]), xmax = std::max(xmax, p[0]), ymin = std::min(ymin, p[1]), ymax = std::max(ymax, p[1]);
  // The window is centred on the rectangle enclosing the points: x from 1 to 4 with radius 5 gives
  // -2.5 to 7.5.
  const float mx = 0.5f * (xmin + xmax), my = 0.5f * (ymin + ymax);
  v.Plane_Window = {mx - r, mx + r, my - r, my + r};
  v.Plane_Offset = q[2][2];
  v.Plane_Mode = true;
  for (std::size_t k = 0; k < 3; ++k)
    v.Plane_Point_Text[k] = f124_left(points[k][0]) + "   " + f124_left(points[k][1]) + "   " + f124_left(points[k][2]);
  return std::nullopt;
}

// A field without exactly three finite numbers counts as the point (0, 0, 0). Two such fields make
// coinciding points, which Accept_Plane refuses. The dialog itself asks again only when the radius
// is unreadable or not finite.
void Define_Plane() {
  auto& v = Map_View;
  // The angles of the plane shown change only when a new plane is accepted.
  if (!guikit::dialog_load(Dialog_Plane)) return;
  const std::array<int, 3> fields = {1095, 1096, 1097};
  for (std::size_t k = 0; k < 3; ++k) guikit::field_put_text(fields[k], v.Plane_Point_Text[k].trimmed());
  std::array<std::array<float, 3>, 3> points{};
  double radius = 5.0;
  for (;;) {
    guikit::dialog_show(guikit::Dialog_Mode::Modal);
    if (guikit::dialog_exit_button() != guikit::Button_Ok) {
      guikit::dialog_unload();
      return;
    }
    points = {};
    for (std::size_t k = 0; k < 3; ++k) {
      std::string t;
      guikit::field_get_text(fields[k], t);
      std::array<float, 10> val{};
      std::array<int, 10> ival{};
      int count = 0;
      text::GETNUM(t, val, ival, count);
      if (count == 3 && std::isfinite(val[0]) && std::isfinite(val[1]) && std::isfinite(val[2]))
        points[k] = {val[0], val[1], val[2]};
    }
    if (guikit::field_get_real(1059, radius) && std::isfinite(radius)) break;
  }
  guikit::dialog_unload();
  const auto keep_phi = v.Plane_Phi, keep_theta = v.Plane_Theta;
  if (const auto why = Accept_Plane(points, static_cast<float>(radius))) {
    v.Plane_Phi = keep_phi;
    v.Plane_Theta = keep_theta;
    messages::Show_Information(*why);
    return;
  }
  Draw_Map_Contours();
}

std::string Section_Status_Text() {
  const auto& v = Map_View;
  const auto& d = Density;
  std::string t;
  if (v.Plane_Mode && v.Add_Layers) {
    t = " ";
  } else if (v.Plane_Mode) {
    const auto& n = v.Plane_Normal;
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    t = "Plane " + runtime::Format_Text("(f10.3)", {n[0]});
    join(t, "X");
    signed_piece(t, n[1], "(f10.3)");
    join(t, "Y");
    signed_piece(t, n[2], "(f10.3)");
    join(t, "Z");
    // The offset is measured along the unit normal, but the normal shown is not scaled, hence the
    // factor len: (3, 0, 4) has length 5, so an offset of 2 gives -10.
    signed_piece(t, -len * v.Plane_Offset, "(f12.3)");
    join(t, " = 0");
  } else if (v.Add_Layers) {
    const char* axis = v.View_Axis == 1 ? "Z" : v.View_Axis == 2 ? "X" : "Y";
    t = runtime::Format_Text("(a,10x,f7.4,\" <->\",f7.4)",
                             {std::string(" Add Layers ") + axis + " ", v.Sum_From, v.Sum_To});
  } else {
    const std::size_t k = v.View_Axis == 1 ? 2 : v.View_Axis == 2 ? 0 : 1;
    const char* axis = v.View_Axis == 1 ? "Z" : v.View_Axis == 2 ? "X" : "Y";
    const int index = v.Layer_Index[k];
    const float coord = d.Map_Limits[k][0] + static_cast<float>(index - 1) * d.Grid_Step[k];
    t = runtime::Format_Text("(a,i3,\"/\",i3,10x,a,f7.4)",
                             {std::string(" Layer ") + axis + ": ", index, d.Rho_Dims[k] + 1,
                              std::string(" ") + axis + ": ", coord});
  }
  // Pads or cuts the text to exactly 100 characters.
  t.resize(100, ' ');
  return t;
}

void Show_Section_Status() { guikit::status_bar_put_text(1, Section_Status_Text()); }

}  // namespace qv::fourier
