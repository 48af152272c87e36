/*
 * Lets the user set the view, light, scale and colours of the 3-D model, and shows its counts and
 * the program's texts. The settings live in Model3D_State: a trackbar change is stored there, the
 * position and the whole-number copies are worked out from it, the diagram is redrawn and the
 * model rendered last. The observer and light dialogs share one message loop and differ in the
 * handler they give it. The scale dialog is modal and rebuilds the model, because the factors
 * enter its vertices. A dialog that cannot be loaded ends its function at once, with the state
 * unchanged.
 */
#include "plotter/model3d/model_dialogs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/model3d.h"
#include "platform/runtime/edit_format.h"
#include "plotter/model3d/model_build.h"
#include "plotter/model3d/model_state.h"
#include "plotter/model3d/model_window.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"

namespace qv::model3d {

namespace ps = plot_state;
using guikit::Message_Kind;

namespace {

// The observer's and the light's numbers also identify their messages: poll_dialog compares them
// with the window a message comes from, so the dialog loaded and the dialog polled must have the
// same number.
constexpr int Observer_Dialog_Id = 123, Light_Dialog_Id = 130, Scale_Dialog_Id = 131, Info_Dialog_Id = 132,
              About_Dialog_Id = 103;
constexpr int Close_Button = 1257;
constexpr int Blue = 65536 * 255;

// Red is the lowest byte: rgb(255, 50, 50) is 255 + 12800 + 3276800 = 3289855. Each part must lie
// in 0..255, or it spills into the next.
int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// (F8.2), blanks on both sides removed.
std::string f82(float v) {
  // 12.5 is formatted eight wide, with three blanks in front, and leaves as "12.50"; a text of
  // blanks alone gives an empty string.
  const std::string t = runtime::Format_Text("(f8.2)", {v});
  const std::size_t a = t.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : std::string(runtime::Trim_Right(std::string_view(t).substr(a)));
}

// A disc or box filled with one colour and outlined in another.
void filled_circle(double x, double y, double r, int fill, int outline) {
  // The fill comes first, since drawn second it would cover part of the outline.
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::set_colour(fill);
  guikit::draw_circle(x, y, r);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(outline);
  guikit::draw_circle(x, y, r);
}

void filled_box(double x1, double y1, double x2, double y2, int fill, int outline) {
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::set_colour(fill);
  guikit::draw_rectangle(x1, y1, x2, y2);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(outline);
  guikit::draw_rectangle(x1, y1, x2, y2);
}

// The two panels: seen from above (the rotation R about the vertical) and
// from the side (the elevation E), each with its mark disc.
void draw_diagram(int picture, int background, int mark, float rotation, float elevation) {
  if (!guikit::field_select_drawing(picture)) return;
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, 300, 100);
  guikit::set_background_colour(background);
  guikit::clear_target();
  guikit::set_line_style(guikit::Line_Style::Solid);
  guikit::set_line_width(1);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(0);
  guikit::draw_rectangle(0, 0, 150, 100);
  guikit::draw_rectangle(150, 0, 300, 100);
  guikit::draw_line(75, 5, 75, 95);
  guikit::draw_line(20, 50, 130, 50);
  guikit::set_font(101);
  guikit::set_char_size(0.04, 0.16);
  guikit::set_text_justify(guikit::Justify::Left);
  guikit::set_text_angle(0);
  guikit::draw_text(135, 60, "+X");
  guikit::draw_text(100, 10, "+Z");
  guikit::draw_text(205, 90, "+Y");
  guikit::draw_text(205, 10, "-Y");
  guikit::draw_circle(75, 50, 40);
  // The half circle on the right of (225, 50), from 270 degrees over 180.
  std::vector<double> ax, ay;
  // 91 points, 2 degrees apart: k = 0 is the bottom (225, 10), k = 45 the rightmost point (265,
  // 50), k = 90 the top (225, 90). Half a circle is enough, as the elevation only runs between
  // straight down and straight up.
  for (int k = 0; k <= 90; ++k) {
    const double a = (270.0 + 2.0 * k) * Degree;
    ax.push_back(225 + 40 * std::cos(a));
    ay.push_back(50 + 40 * std::sin(a));
  }
  guikit::draw_polyline(ax, ay);
  const int material = Model3D_State.Material_Colour;
  filled_box(69, 46, 81, 54, material, Blue);
  filled_box(219, 46, 231, 54, material, Blue);
  const double r = rotation * Degree, e = elevation * Degree;
  // Rotation 0 puts the mark at (75, 10), on the +Z side, and 90 puts it at (115, 50), on the +X
  // side, which agrees with the positions computed in model_state.cpp. Elevation 30 puts the other
  // mark at about (259.6, 70).
  filled_circle(75 + 40 * std::sin(r), 50 - 40 * std::cos(r), 5, mark, Blue);
  filled_circle(225 + 40 * std::cos(e), 50 + 40 * std::sin(e), 5, mark, Blue);
  // Back to the model window and its units.
  guikit::select_window(Model3D_State.Win_Model3D);
  const auto& u = ps::Window_Units;
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(u.x1, u.y1, u.x2, u.y2);
}

int track_value(int field) {
  int v = 0;
  guikit::field_get_int(field, v);
  return v;
}

// The loop of a semi-modeless dialog: `changed` takes each trackbar change.
template <class Changed>
void poll_dialog(int dialog, Changed changed) {
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless, -1, -1);
  // Field 0 stands for no trackbar: the handler draws the starting state and skips the rendering,
  // as nothing has changed yet. A handler must therefore accept 0 and ignore numbers it does not
  // know.
  changed(0);
  // Switched on only for the loop, after the trackbars have been given their starting values, and
  // switched off again before the dialog is unloaded.
  guikit::enable_messages(Message_Kind::Field_Changed, true);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.window != dialog) continue;
    if (m.kind == Message_Kind::Push_Button) {
      if (m.value1 == guikit::Button_Cancel || m.value1 == Close_Button) break;
    } else if (m.kind == Message_Kind::Field_Changed) {
      // The handlers name fields by number alone, and the diagram drawn for the previous change
      // ended by selecting the model window, so the dialog is made current again first.
      guikit::dialog_select(dialog);
      changed(m.value1);
      // A message carries two field numbers; both are handed on, but a number that appears twice
      // is handled once.
      if (m.value2 != m.value1) changed(m.value2);
    }
  }
  guikit::enable_messages(Message_Kind::Field_Changed, false);
  guikit::dialog_select(dialog);
  guikit::dialog_unload();
}

// The caller's value is written only when the field could be read and the factor is in range;
// otherwise it stays as it was.
bool read_factor(int field, double& value) {
  guikit::clear_error();
  double v = 0;
  if (!guikit::field_get_real(field, v) || !Scale_Factor_Valid(v)) return false;
  value = v;
  return true;
}

}  // namespace

// Both limits are accepted. In Model_Vertices they keep the width G within 0.6 to 15, the depth H
// within 0.4 to 10 and the height h within 0.5 to 12.5, so no side of the model shrinks to nothing
// or turns negative.
bool Scale_Factor_Valid(double factor) { return std::isfinite(factor) && factor >= 0.2 && factor <= 5.0; }

// Reads Eye_Position as it stands, so Compute_Eye_Position must have run since the last change of
// angle or distance.
void Draw_Observer_Diagram() {
  const auto& s = Model3D_State;
  guikit::field_put_text(1268, f82(s.Eye_Position[0]));
  guikit::field_put_text(1269, f82(s.Eye_Position[1]));
  guikit::field_put_text(1270, f82(s.Eye_Position[2]));
  guikit::window_status_bar_put_text(s.Win_Model3D, 3, " Rotation : " + f82(s.Obs_Rotation));
  guikit::window_status_bar_put_text(s.Win_Model3D, 4, " Elevation : " + f82(s.Obs_Elevation));
  draw_diagram(1311, rgb(194, 162, 156), rgb(255, 50, 50), s.Obs_Rotation, s.Obs_Elevation);
}

void Draw_Light_Diagram() {
  const auto& s = Model3D_State;
  guikit::field_put_text(1271, f82(s.Light_Position[0]));
  guikit::field_put_text(1272, f82(s.Light_Position[1]));
  guikit::field_put_text(1293, f82(s.Light_Position[2]));
  draw_diagram(1045, rgb(100, 162, 80), rgb(220, 220, 220), s.Light_Rotation, s.Light_Elevation);
}

void Observer_Dialog() {
  auto& s = Model3D_State;
  if (!guikit::dialog_load(Observer_Dialog_Id)) return;
  // The trackbars take whole numbers. A rotation of 37.6 is shown as 37, but the state keeps 37.6
  // until that bar is moved.
  Truncate_View_Angles();
  guikit::field_put_int(1265, s.Obs_Rotation_Int);
  guikit::field_put_int(1262, s.Obs_Distance_Int);
  guikit::field_put_int(1263, s.Obs_Elevation_Int);
  Compute_Eye_Position();
  poll_dialog(Observer_Dialog_Id, [&s](int field) {
    // At 90 degrees the eye would stand straight above the model and the rotation would no longer
    // move it. A bar at 90 therefore gives 89.9, whose whole-number copy is 89.
    if (field == 1263) s.Obs_Elevation = std::clamp(static_cast<float>(track_value(1263)), -89.9f, 89.9f);
    else if (field == 1265) s.Obs_Rotation = static_cast<float>(track_value(1265));
    else if (field == 1262) s.Obs_Distance = static_cast<float>(track_value(1262));
    else if (field != 0) return;
    Compute_Eye_Position();
    Truncate_View_Angles();
    Draw_Observer_Diagram();
    if (field != 0) Render_Model3D();
  });
}

void Light_Dialog() {
  auto& s = Model3D_State;
  if (!guikit::dialog_load(Light_Dialog_Id)) return;
  Truncate_View_Angles();
  guikit::field_put_int(1258, s.Light_Elevation_Int);
  guikit::field_put_int(1259, s.Light_Rotation_Int);
  Compute_Light_Position();
  poll_dialog(Light_Dialog_Id, [&s](int field) {
    // The trackbar's own range, -89..89, keeps the light off the poles.
    if (field == 1258) s.Light_Elevation = static_cast<float>(track_value(1258));
    else if (field == 1259) s.Light_Rotation = static_cast<float>(track_value(1259));
    else if (field != 0) return;
    // The position comes before the diagram, which prints it in the dialog's fields. The light's
    // distance has no trackbar here and keeps its value.
    Compute_Light_Position();
    Truncate_View_Angles();
    Draw_Light_Diagram();
    if (field != 0) Render_Model3D();
  });
}

void Scale_Dialog() {
  auto& s = Model3D_State;
  if (!guikit::dialog_load(Scale_Dialog_Id)) return;
  guikit::field_put_real(1308, s.Scale_X);
  guikit::field_put_real(1309, s.Scale_Y);
  guikit::field_put_real(1310, s.Scale_Z);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  if (guikit::dialog_exit_button() == guikit::Button_Ok) {
    double x = 0, y = 0, z = 0;
    // Each read, so that a malformed field is refused like one out of range.
    const bool ok_x = read_factor(1308, x), ok_y = read_factor(1309, y), ok_z = read_factor(1310, z);
    // All three or none: with 2, 0.1 and 1 entered, the 0.1 is refused and the 2 is not taken
    // either.
    if (!(ok_x && ok_y && ok_z)) {
      messages::Show_Error("Invalid value. Try again.");
    } else {
      s.Scale_X = static_cast<float>(x);
      s.Scale_Y = static_cast<float>(y);
      s.Scale_Z = static_cast<float>(z);
      // Build_Model3D reads the factors from the state, so they are stored before the call. It
      // shows its own message when it fails, and the rendering is then skipped.
      if (Build_Model3D()) Render_Model3D();
    }
  }
  guikit::dialog_select(Scale_Dialog_Id);
  guikit::dialog_unload();
  // A malformed field may have left a kit error behind, which later code that tests the error code
  // could take for its own.
  guikit::clear_error();
}

bool Choose_Model_Colour(int& colour) {
  // The chooser writes into a copy, so a cancelled choice leaves the caller's colour alone. The
  // model is not touched here: applying the new colour is up to the caller.
  int chosen = colour;
  if (!guikit::choose_colour(colour, chosen)) return false;
  colour = chosen;
  return true;
}

void Model_Info_Dialog() {
  if (!guikit::dialog_load(Info_Dialog_Id)) return;
  guikit::field_put_int(1246, guikit_gl::model_info(1));
  guikit::field_put_int(1261, guikit_gl::model_info(2));
  guikit::field_put_int(1312, guikit_gl::model_info(3));
  guikit::field_put_int(1313, guikit_gl::model_info(4));
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  guikit::dialog_select(Info_Dialog_Id);
  guikit::dialog_unload();
}

void About_Model_Dialog() {
  const auto& c = ps::Plotter_Configuration;
  if (!guikit::dialog_load(About_Dialog_Id)) return;
  guikit::field_put_text(1230, c.Program_Name.trimmed());
  // Nothing is put between the version and its date, so a gap between them has to be part of the
  // texts.
  guikit::field_put_text(1231, std::string(c.Version_Text.view()) + std::string(c.Version_Date.view()));
  guikit::field_put_image(1288, 2001);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  guikit::dialog_select(About_Dialog_Id);
  guikit::dialog_unload();
  guikit::clear_error();
}

}  // namespace qv::model3d
