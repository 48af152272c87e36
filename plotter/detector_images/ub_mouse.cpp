/*
 * Turns the mouse messages of the detector window into zones, cut lines and cursor read-outs, and
 * takes a 3 x 3 matrix typed into a dialog. Press, move and release form one drag, held in
 * Drag_Active, Drag_Start and Drag_Last: the press starts it, a move redraws the band, and the
 * release erases the band and acts by Display_Kind and Aux_View. The drag is kept in graphics
 * units and the zone in picture units, with Graphics_To_Picture between them. The matrix dialog
 * runs its own message loop and stores its result only after Read_UB_Text has accepted the text.
 */
#include "plotter/detector_images/ub_mouse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/runtime/edit_format.h"
#include "plotter/detector_images/cuts_scans.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/detector_images/frame_image.h"
#include "plotter/detector_images/numor_panel.h"
#include "plotter/plot_state/configuration.h"

namespace qv::detector_images {

namespace in = instruments;
using guikit::Message_Kind;

namespace {

constexpr int Yellow = 255 + 256 * 255;

std::string trim(std::string s) {
  const auto b = s.find_first_not_of(' ');
  // A text of blanks alone must leave here: substr would throw on a start of npos.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void status(int part, std::string_view text) {
  guikit::window_status_bar_put_text(Detector2D_State.Win2D_Handle, part, text);
}

// Drawn in XOR mode, so a second call with the same coordinates erases the first. Callers must
// therefore pair their calls exactly, and Select_Shape must not change between the two.
void band(double x0, double y0, double x1, double y1) {
  const auto& s = Detector2D_State;
  guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
  guikit::set_xor_mode(true);
  guikit::set_colour(Yellow);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  if (s.Select_Shape == 0) guikit::draw_rectangle(x0, y0, x1, y1);
  else guikit::draw_line(x0, y0, x1, y1);
  guikit::set_xor_mode(false);
}

bool inside_image(double x, double y) {
  const auto& s = Detector2D_State;
  return x >= s.ImgWin_Xmin && x <= s.ImgWin_Xmax && y >= s.ImgWin_Ymin && y <= s.ImgWin_Ymax;
}

int locate(const std::vector<float>& axis, double x) {
  // 0 lies below the 1-based range, and mouse_move rejects it with its i < 1 test.
  if (axis.empty()) return 0;
  return math::Bisect_Locate_Array(lib::Vector_View<const float>(axis.data(), static_cast<int>(axis.size())), static_cast<float>(x));
}

// Halves go away from zero (2.5 gives 3). The clamp comes before the cast because converting a
// double beyond the int range is undefined; NaN and infinity give 0.
int nint(double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)) : 0; }

// K is vertical in the HK view alone; the HL and KL views both have L upwards.
const std::vector<float>& vertical_axis() {
  const auto& s = Detector2D_State;
  return s.View_HK ? s.Axis_K : s.Axis_L;
}

void reset_zone() {
  auto& s = Detector2D_State;
  if (!s.Rlu_Axes) {
    s.Zone_X1 = 1, s.Zone_X2 = static_cast<float>(s.Nx_Pix), s.Zone_Y1 = 1, s.Zone_Y2 = static_cast<float>(s.Ny_Pix);
  } else {
    const std::vector<float>& ax = s.View_KL ? s.Axis_K : s.Axis_H;
    const std::vector<float>& ay = vertical_axis();
    // front() and back() need an element, so with an empty axis the zone stays as it was.
    if (ax.empty() || ay.empty()) return;
    s.Zone_X1 = ax.front(), s.Zone_X2 = ax.back(), s.Zone_Y1 = ay.front(), s.Zone_Y2 = ay.back();
  }
}

void open_aux(int& handle, const char* title) {
  // A window already open is reused, and its handle stays the same.
  if (handle > 0) return;
  handle = guikit::open_child_window(title, 220, 280);
}

void mouse_down(const guikit::Message& m) {
  auto& s = Detector2D_State;
  double x = 0, y = 0;
  if (m.window == s.Win2D_Handle && m.value1 == 1) {
    Graphics_To_Picture(m.gx, m.gy, x, y);
    // Drag_Active stays 0 for a press outside the image, so the release that follows does nothing.
    if (!inside_image(x, y)) return;
    guikit::enable_messages(Message_Kind::Mouse_Up, true);
    s.Drag_Active = 1;
    s.Drag_Start = {m.gx, m.gy};
    s.Drag_Last = {m.gx, m.gy};
    // This first band has no extent, but it must be drawn: the next move or the release erases it
    // by drawing it again.
    band(m.gx, m.gy, m.gx, m.gy);
  } else if (m.value1 == 3) {
    if (m.window == s.Win2D_Handle) {
      if (s.Display_Kind != 0) return;
      reset_zone();
      Draw_Frame_Image(s.Zone_X1, s.Zone_X2, s.Zone_Y1, s.Zone_Y2);
    } else if (m.window == s.Win_CrossSection && s.Win_CrossSection > 0) {
      guikit::close_child_window(s.Win_CrossSection);
      s.Win_CrossSection = -1;
    } else if (m.window == s.Win_Surface3D && s.Win_Surface3D > 0) {
      guikit_gl::release_gl(guikit::Target_Ref::window(s.Win_Surface3D));
      guikit::close_child_window(s.Win_Surface3D);
      s.Win_Surface3D = -1;
    }
  }
}

void mouse_up(const guikit::Message& m) {
  auto& s = Detector2D_State;
  if (s.Drag_Active != 1) return;
  guikit::enable_messages(Message_Kind::Mouse_Up, false);
  // Erases with Drag_Last and not with the release position, because the band on the screen ends
  // at Drag_Last.
  band(s.Drag_Start[0], s.Drag_Start[1], s.Drag_Last[0], s.Drag_Last[1]);
  s.Drag_Active = 0;
  double x = 0, y = 0, x0 = 0, y0 = 0;
  Graphics_To_Picture(m.gx, m.gy, x, y);
  // The drag is already ended and the band gone, so a release outside the image simply cancels the
  // selection.
  if (!inside_image(x, y)) return;
  Graphics_To_Picture(s.Drag_Start[0], s.Drag_Start[1], x0, y0);
  if (s.Display_Kind == 1) {
    Draw_Cut_Or_Scan();
    return;
  }
  if (s.Display_Kind != 0) return;
  if (s.Aux_View == 0 || s.Aux_View == 2) {
    // Horizontal travel of at most 0.02 picture units counts as a click and takes the whole
    // visible picture as the zone.
    if (std::abs(x - x0) <= 0.02) {
      s.Zone_X1 = s.ImgWin_Xmin, s.Zone_X2 = s.ImgWin_Xmax, s.Zone_Y1 = s.ImgWin_Ymin, s.Zone_Y2 = s.ImgWin_Ymax;
    } else {
      // The ends are sorted, so the direction of the drag does not matter: from 80 to 20 gives
      // Zone_X1 = 20 and Zone_X2 = 80.
      s.Zone_X1 = static_cast<float>(std::max<double>(std::min(x0, x), s.ImgWin_Xmin));
      s.Zone_X2 = static_cast<float>(std::min<double>(std::max(x0, x), s.ImgWin_Xmax));
      double ylo = 1, yhi = s.Ny_Pix;
      if (s.Rlu_Axes && !vertical_axis().empty()) ylo = vertical_axis().front(), yhi = vertical_axis().back();
      s.Zone_Y1 = static_cast<float>(std::max(std::min(y0, y), ylo));
      s.Zone_Y2 = static_cast<float>(std::min(std::max(y0, y), yhi));
    }
    if (s.Aux_View == 0) {
      Draw_Frame_Image(s.Zone_X1, s.Zone_X2, s.Zone_Y1, s.Zone_Y2);
    } else {
      // Noted before open_aux changes the handle, so that GL is attached once to a new window and
      // not again to one that was already open.
      const bool opened = s.Win_Surface3D <= 0;
      open_aux(s.Win_Surface3D, "3D Surface");
      if (opened && s.Win_Surface3D > 0) guikit_gl::attach_gl(guikit::Target_Ref::window(s.Win_Surface3D));
      Redraw_2D_Views();
    }
  } else if (s.Aux_View == 1) {
    const float p1[2] = {static_cast<float>(x0), static_cast<float>(y0)};
    const float p2[2] = {static_cast<float>(x), static_cast<float>(y)};
    // Two rows by N_Cut_Points columns, stored column by column: the point with i = 3 is xy[6],
    // xy[7].
    float xy[2 * N_Cut_Points] = {};
    math::Segment_Points_2D(lib::Vector_View<const float>(p1, 2), lib::Vector_View<const float>(p2, 2), N_Cut_Points,
                            lib::Matrix_View<float>(xy, 2, N_Cut_Points));
    for (int i = 0; i < N_Cut_Points; ++i)
      s.Cut_Points[static_cast<std::size_t>(i)] = {xy[2 * i], xy[2 * i + 1]};
    open_aux(s.Win_CrossSection, "Cross Section");
    Redraw_2D_Views();
  }
}

void mouse_move(const guikit::Message& m) {
  auto& s = Detector2D_State;
  if (m.window != s.Win2D_Handle) return;
  if (s.Drag_Active == 1) {
    // The old band is erased before the new one is drawn, and Drag_Last is renewed last; any other
    // order would leave traces on the image.
    band(s.Drag_Start[0], s.Drag_Start[1], s.Drag_Last[0], s.Drag_Last[1]);
    band(s.Drag_Start[0], s.Drag_Start[1], m.gx, m.gy);
    s.Drag_Last = {m.gx, m.gy};
  }
  double x = 0, y = 0;
  Graphics_To_Picture(m.gx, m.gy, x, y);
  // The band above still follows the pointer out here; only the read-out is blanked.
  if (!inside_image(x, y)) {
    for (int p = 1; p <= 4; ++p) status(p, " ");
    return;
  }
  if (s.Display_Kind == 0) {
    status(3, " X= " + trim(runtime::Format_Text("(F10.4)", {static_cast<float>(x)})));
    status(4, " Y= " + trim(runtime::Format_Text("(F10.4)", {static_cast<float>(y)})));
    int i = 0, j = 0;
    if (!s.Rlu_Axes) {
      // Pixel centres lie on whole numbers, so x = 12.6 belongs to pixel 13.
      i = nint(x), j = nint(y);
    } else {
      i = locate(s.Axis_X, x), j = locate(s.Axis_Y, y);
    }
    if (i < 1 || j < 1 || i > s.Image_Nx || j > s.Image_Ny) return;
    status(2, " Int= " + trim(runtime::Format_Text("(F10.2)", {Image_At(i, j)})));
    if (!s.Hkl_Available) return;
    if (!s.Rlu_Axes) {
      if (s.Numor_Index < 1 || s.Numor_Index > static_cast<int>(s.SXTAL_Numors.size())) return;
      // Picture pixel (i, j) is count k = (j - 1) Nx_Pix + i of the frame,
      // which is pixel (p1, p2) of the geometry with k = (p2 - 1) N1 + p1.
      const int N1 = std::max(in::SXTAL_Geometry_Data.n_v, 1);
      // With Nx_Pix = 4 and N1 = 2, picture pixel (3, 2) is k = 7, which gives p1 = 1 and p2 = 4;
      // back again, (4 - 1) * 2 + 1 = 7. The product is formed in long long so that it cannot
      // overflow an int.
      const long long k = static_cast<long long>(j - 1) * s.Nx_Pix + i;
      const int p1 = static_cast<int>((k - 1) % N1) + 1, p2 = static_cast<int>((k - 1) / N1) + 1;
      in::Pixel_To_Z1(p1, p2, s.Frame_Current, s.SXTAL_Numors[static_cast<std::size_t>(s.Numor_Index - 1)], s.Z_Cursor);
      in::Reset_Numor_Error();
      // The inverse matrix times Z_Cursor gives h, k and l, one row for each; u counts from 1 and
      // the arrays from 0.
      const auto& u = in::Current_Instrm.ub_inverse;
      for (int r = 1; r <= 3; ++r)
        s.Hkl_Cursor[static_cast<std::size_t>(r - 1)] = u(r, 1) * s.Z_Cursor[0] + u(r, 2) * s.Z_Cursor[1] + u(r, 3) * s.Z_Cursor[2];
    } else {
      // Looks up a 1-based position and gives 0 when the frame lies outside the axis.
      const auto at = [](const std::vector<float>& a, int n) {
        return n >= 1 && n <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(n - 1)] : 0.0f;
      };
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Two indices come from the cursor; the third is constant over the picture and is taken from
      // its axis at the current frame.
      if (s.View_HK) s.Hkl_Cursor = {fx, fy, at(s.Axis_L, s.Frame_Current)};
      else if (s.View_HL) s.Hkl_Cursor = {fx, at(s.Axis_K, s.Frame_Current), fy};
      else s.Hkl_Cursor = {at(s.Axis_H, s.Frame_Current), fx, fy};
    }
    std::string t = runtime::Format_Text("(A,3F10.3)", {" Last (h,k,l)-real :", s.Hkl_Cursor[0], s.Hkl_Cursor[1], s.Hkl_Cursor[2]});
    t.resize(100, ' ');
    status(1, t.substr(0, t.find_last_not_of(' ') + 1));
  } else if (s.Display_Kind == 1) {
    // In the scan display the horizontal axis is the frame number and the vertical one the
    // intensity, so the cursor position itself is the read-out.
    status(1, " Numor= " + trim(runtime::Format_Text("(I8)", {s.Numor_Shown})));
    status(2, " Frame= " + trim(runtime::Format_Text("(I4)", {nint(x)})));
    status(3, " Int= " + trim(runtime::Format_Text("(F10.2)", {static_cast<float>(y)})));
  }
}

}  // namespace

std::string UB_Matrix_Text(const math3d::Matrix3<float>& ub, std::string_view sep) {
  return runtime::Format_Text("(3F10.6,A,3F10.6,A,3F10.6)", {ub(1, 1), ub(1, 2), ub(1, 3), sep, ub(2, 1), ub(2, 2), ub(2, 3),
                                                               sep, ub(3, 1), ub(3, 2), ub(3, 3)});
}

// Words are parsed one by one into v, then placed in a local matrix; ub is assigned after the last
// test, which is what keeps it unchanged on failure.
bool Read_UB_Text(std::string_view text, math3d::Matrix3<float>& ub, std::string& message) {
  std::vector<float> v;
  std::size_t k = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; };
  while (k < text.size()) {
    while (k < text.size() && blank(text[k])) ++k;
    if (k >= text.size()) break;
    std::size_t e = k;
    while (e < text.size() && !blank(text[e])) ++e;
    float x = 0;
    const char* b = text.data() + k;
    const auto r = std::from_chars(b, text.data() + e, x);
    // A word must be a number to its last character, so "1.5x" is refused, and so is a leading
    // plus sign, which from_chars does not accept. A tenth number fails here at once.
    if (r.ec != std::errc() || r.ptr != text.data() + e || !std::isfinite(x) || v.size() >= 9) {
      message = " Error reading the UB-Matrix";
      return false;
    }
    v.push_back(x);
    k = e;
  }
  if (v.size() != 9) {
    message = " Error reading the UB-Matrix";
    return false;
  }
  math3d::Matrix3<float> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = v[static_cast<std::size_t>(3 * (i - 1) + (j - 1))];
  // Expanded along the first row in double, since the differences of float products could lose the
  // digits that matter for a small determinant.
  const double det = static_cast<double>(m(1, 1)) * (static_cast<double>(m(2, 2)) * m(3, 3) - static_cast<double>(m(2, 3)) * m(3, 2)) -
                     static_cast<double>(m(1, 2)) * (static_cast<double>(m(2, 1)) * m(3, 3) - static_cast<double>(m(2, 3)) * m(3, 1)) +
                     static_cast<double>(m(1, 3)) * (static_cast<double>(m(2, 1)) * m(3, 2) - static_cast<double>(m(2, 2)) * m(3, 1));
  // Written as a negation so that NaN is refused too. A diagonal of 1e-6 (determinant 1e-18)
  // passes, one of 1e-7 (1e-21) does not.
  if (!(std::abs(det) > 1e-20) || !std::isfinite(det)) {
    message = "Singular UB or Setting Matrix";
    return false;
  }
  ub = m;
  message.clear();
  return true;
}

void Edit_UB_Matrix() {
  auto& s = Detector2D_State;
  const bool wind = plot_state::Plotter_Configuration.OS_Code.trimmed() == "WIND";
  // Either form reads back, as Read_UB_Text skips both characters.
  const std::string sep = wind ? "\r\n" : "\n";
  guikit::dialog_load(Dialog_UB);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::dialog_select(Dialog_UB);
  // A matrix entered earlier takes precedence over that of the numor; with neither, no text is put
  // into the field.
  if (s.UB_User_Set) guikit::field_put_text(1655, UB_Matrix_Text(s.UB_User, sep));
  else if (s.Numors_Read && s.Numor_Index >= 1 && s.Numor_Index <= static_cast<int>(s.SXTAL_Numors.size()))
    guikit::field_put_text(1655, UB_Matrix_Text(s.SXTAL_Numors[static_cast<std::size_t>(s.Numor_Index - 1)].ub, sep));
  int button = 0;
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == Message_Kind::Push_Button && m.window == Dialog_UB && (m.value1 == 1 || m.value1 == 2)) {
      button = m.value1;
      break;
    }
    // Closing the 2D window counts as Cancel, so the loop cannot outlast it waiting for a button.
    if (m.kind == Message_Kind::Close_Request && m.window == s.Win2D_Handle) {
      button = 2;
      break;
    }
  }
  guikit::dialog_select(Dialog_UB);
  std::string text;
  // The text has to be fetched before the dialog is unloaded.
  if (button == 1) guikit::field_get_text(1655, text);
  guikit::dialog_unload();
  guikit::dialog_select(Dialog_Panel);
  if (button != 1) return;
  std::string message;
  math3d::Matrix3<float> ub{};
  if (!Read_UB_Text(text, ub, message)) {
    messages::Show_Information(message);
    guikit::dialog_select(Dialog_Panel);
    return;
  }
  s.UB_User = ub;
  s.UB_User_Set = true;
}

// Goes through a fraction of the pane. With units 0 to 1000, gx = 500 gives fx = 0.5; an area from
// 0.1 to 0.9 showing 1 to 65 then gives x = 1 + 0.5 * 64 = 33. Positions beyond the area are
// extrapolated, so callers test them with inside_image. A span of zero width gives its lower end
// instead of a division by zero.
void Graphics_To_Picture(double gx, double gy, double& x, double& y) {
  const int p = Detector2D_State.Display_Kind == 1 ? 2 : 1;
  // The graphics units of the pane are area 1's.
  const double ux1 = Get_Area(1, Un_X1), ux2 = Get_Area(1, Un_X2), uy1 = Get_Area(1, Un_Y1), uy2 = Get_Area(1, Un_Y2);
  const double fx = ux2 != ux1 ? (gx - ux1) / (ux2 - ux1) : 0, fy = uy2 != uy1 ? (gy - uy1) / (uy2 - uy1) : 0;
  const double ax1 = Get_Area(p, Pa_X1), ax2 = Get_Area(p, Pa_X2), ay1 = Get_Area(p, Pa_Y1), ay2 = Get_Area(p, Pa_Y2);
  const double px1 = Get_Area(p, Pu_X1), px2 = Get_Area(p, Pu_X2), py1 = Get_Area(p, Pu_Y1), py2 = Get_Area(p, Pu_Y2);
  x = ax2 != ax1 ? px1 + (fx - ax1) / (ax2 - ax1) * (px2 - px1) : px1;
  y = ay2 != ay1 ? py1 + (fy - ay1) / (ay2 - ay1) * (py2 - py1) : py1;
}

void Mouse_2D_Image(const guikit::Message& msg) {
  switch (msg.kind) {
    case Message_Kind::Mouse_Down: mouse_down(msg); break;
    case Message_Kind::Mouse_Up: mouse_up(msg); break;
    case Message_Kind::Mouse_Move: mouse_move(msg); break;
    default: break;
  }
}

}  // namespace qv::detector_images
