/*
 * Turns toolbar commands into the display state held in Detector2D_State and runs the interactive
 * view of the zone surface. A command changes fields of that state, sets the check marks to agree
 * with them and, where the picture itself is affected, asks for a redraw. Choosing an auxiliary
 * view records the choice here; its window is opened later by the drag in ub_mouse.cpp, which
 * reads Aux_View and Select_Shape. The surface loop takes over message reading until its window is
 * closed, keeping the view as a distance and a rotation matrix that Zoom_Step and Rotate_View
 * update.
 */
#include "plotter/detector_images/toolbar_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "plotter/detector_images/cuts_scans.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/detector_images/numor_panel.h"

namespace qv::detector_images {

using guikit::Message_Kind;

namespace {

void check(int command, bool on) { guikit::window_toolbar_set_check(Detector2D_State.Win2D_Handle, command, on); }

// The `off` list is applied last, so a command in both lists ends unchecked; a command in neither
// keeps its mark.
void checks(std::initializer_list<int> on, std::initializer_list<int> off) {
  for (int c : on) check(c, true);
  for (int c : off) check(c, false);
}

constexpr std::array<double, 16> Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

bool Toolbar_Checked(int command) { return guikit::window_toolbar_checked(Detector2D_State.Win2D_Handle, command); }

// Sets the marks alone: they match Display_Kind 0, Intensity_Scale 0 and Select_Shape 0, but those
// fields are not touched here.
void Set_Toolbar_Defaults() { checks({40189, 40183, 40186}, {40190, 40181, 40182, 40185, 40184, 40187}); }

void Handle_2D_Toolbar(int command) {
  auto& s = Detector2D_State;
  switch (command) {
    case 40181:
      if (s.Display_Kind == 1) {
        check(40181, false);  // the kit flips a pressed button: put it back
        return;
      }
      // The mark mirrors Aux_View (the kit has already flipped it).
      if (s.Aux_View != 1) {
        // A cut is picked along a line, so the shape mark moves from 40186 (rectangle) to 40187
        // (line) together with Select_Shape.
        s.Aux_View = 1;
        checks({40181, 40187}, {40182, 40186});
        s.Select_Shape = 1;
      } else {
        s.Aux_View = 0;
        s.Select_Shape = 0;
        checks({40186}, {40181, 40187});
        if (s.Win_CrossSection > 0) {
          guikit::close_child_window(s.Win_CrossSection);
          // -1 stands for "no window": open_aux in ub_mouse.cpp opens a new one only when the
          // handle is not positive.
          s.Win_CrossSection = -1;
          guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
        }
      }
      break;
    case 40182:
      if (s.Display_Kind == 1) {
        check(40182, false);
        return;
      }
      if (s.Aux_View != 2) {
        s.Aux_View = 2;
        checks({40182, 40186}, {40181, 40187});
        s.Select_Shape = 0;
      } else {
        s.Aux_View = 0;
        checks({}, {40182});
        if (s.Win_Surface3D > 0) {
          // The GL binding is released while the handle still names a live window, so this comes
          // before the close.
          guikit_gl::release_gl(guikit::Target_Ref::window(s.Win_Surface3D));
          guikit::close_child_window(s.Win_Surface3D);
          s.Win_Surface3D = -1;
          guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
        }
      }
      break;
    case 40183:
      // The three scale commands exclude one another, and their values do not follow the command
      // order: 40183 is 0, 40185 is 1, 40184 is 2.
      s.Intensity_Scale = 0;
      checks({40183}, {40185, 40184});
      Redraw_2D_Views();
      break;
    case 40184:
      s.Intensity_Scale = 2;
      checks({40184}, {40183, 40185});
      Redraw_2D_Views();
      break;
    case 40185:
      s.Intensity_Scale = 1;
      checks({40185}, {40183, 40184});
      Redraw_2D_Views();
      break;
    case 40189:
      s.Display_Kind = 0;
      s.Aux_View = 0;
      s.Select_Shape = 0;
      checks({40189, 40186}, {40190, 40181, 40182, 40187});
      s.Frame_Current = Frame_Of_Maximum();
      Show_Frame_Info();
      // The field calls name no dialog, so the panel has to be the selected one before them.
      guikit::dialog_select(Dialog_Panel);
      guikit::field_set_state(1586, guikit::Field_State::Enabled);
      guikit::field_set_state(2024, guikit::Field_State::Enabled);
      Show_Numor_Info();
      Redraw_2D_Views();
      break;
    case 40190:
      s.Display_Kind = 1;
      s.Aux_View = 0;
      s.Select_Shape = 0;
      checks({40190, 40186}, {40189, 40181, 40182, 40187});
      guikit::dialog_select(Dialog_Panel);
      s.Frame_Current = 1;
      // The field shows the same frame as Frame_Current, and is then locked until 40189 enables it
      // again.
      guikit::field_put_int(1586, 1);
      for (int f : {2022, 2016, 2018, 2020, 2024, 1586}) guikit::field_set_state(f, guikit::Field_State::Disabled);
      Redraw_2D_Views();
      break;
    default: break;
  }
}

// The step is 5, cut at the limit: 12 with button 4 gives 10, and 498 with button 5 gives 500.
double Zoom_Step(double d, int button) {
  if (button == 4) return std::max(d - 5, 10.0);
  if (button == 5) return std::min(d + 5, 500.0);
  return d;
}

// The new turn stands on the right of R, so it acts on a point before the turns already in R. From
// the identity, 90 degrees about axis 3 puts 1 in element 1 and -1 in element 4: x goes to y.
std::array<double, 16> Rotate_View(const std::array<double, 16>& R, int axis, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
  std::array<double, 16> M = Identity;
  // Column-major: M[col * 4 + row].
  const auto set = [&](int row, int col, double v) { M[static_cast<std::size_t>(col * 4 + row)] = v; };
  // Axis 1 turns rows 1 and 2, axis 2 rows 0 and 2, axis 3 rows 0 and 1.
  const int i = axis == 1 ? 1 : 0, j = axis == 3 ? 1 : 2;  // the plane turned
  set(i, i, c), set(j, j, c);
  // The sines change sign for axis 2, because its positive turn runs from z to x and not from x to
  // z.
  if (axis == 2) set(0, 2, s), set(2, 0, -s);
  else set(j, i, s), set(i, j, -s);
  std::array<double, 16> out{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double v = 0;
      for (int k = 0; k < 4; ++k) v += R[static_cast<std::size_t>(k * 4 + row)] * M[static_cast<std::size_t>(col * 4 + k)];
      out[static_cast<std::size_t>(col * 4 + row)] = v;
    }
  return out;
}

// Win_Surface3D must already be an open window with GL attached, as mouse_up leaves it.
void Show_Zone_Surface3D() {
  auto& s = Detector2D_State;
  const auto target = guikit::Target_Ref::window(s.Win_Surface3D);
  // The 3-D window's drawing context; a drag of the window's width turns the view by 180 degrees.
  guikit_gl::select_gl(target);
  int w = 1, h = 1;
  if (!guikit_gl::gl_size(w, h) || w < 1) guikit::window_client_size(s.Win_Surface3D, 0, w, h);
  // Degrees per pixel: a width of 900 gives 0.2, so a drag over 450 pixels turns the view by 90
  // degrees.
  const double k = 180.0 / std::max(w, 1);
  // The surface of the zone; without one, back to the 2-D pane.
  if (!Build_Zone_Surface()) {
    guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
    return;
  }
  // The first view: unrotated, at a distance of three times the highest count.
  float zmax = -std::numeric_limits<float>::infinity();
  // The maximum covers the whole frame and not just the zone; a highest count of 120 gives a
  // distance of 360. A NaN pixel never wins, as its comparison is false.
  for (float v : s.Frame_Image) zmax = std::max(zmax, v);
  double d = s.Frame_Image.empty() ? 0.0 : 3.0 * zmax;
  std::array<double, 16> R = Identity;
  // Captures d and R by reference, so a handler changes them first and then calls this.
  const auto redraw = [&] {
    guikit_gl::select_gl(target);
    Redraw_Surface_View(d, R);
    Surface_Last_Distance = d;
    Surface_Last_Rotation = R;
  };
  redraw();
  // Every message of the program comes here until the loop ends.
  bool dragging = false;
  int lx = 0, ly = 0;
  for (;;) {
    const guikit::Message m = guikit::next_message();
    switch (m.kind) {
      case Message_Kind::Mouse_Down:
        if (m.value1 == 1) {
          // Release messages are wanted only during a drag; Mouse_Up switches them off again.
          guikit::enable_messages(Message_Kind::Mouse_Up, true);
          lx = m.px, ly = m.py;
          dragging = true;
        } else if (m.value1 == 4 || m.value1 == 5) {
          d = Zoom_Step(d, m.value1);
          redraw();
        }
        break;
      case Message_Kind::Mouse_Up:
        if (m.value1 == 1) {
          guikit::enable_messages(Message_Kind::Mouse_Up, false);
          dragging = false;
        }
        break;
      case Message_Kind::Mouse_Move:
        if (dragging) {
          // Each move turns by the distance since the last one, so lx and ly are renewed after
          // both turns. At 0.2 degrees per pixel, going from 100 to 110 gives -2 degrees about
          // axis 2.
          R = Rotate_View(R, 2, (lx - m.px) * k);
          R = Rotate_View(R, 1, (m.py - ly) * k);
          lx = m.px, ly = m.py;
          redraw();
        }
        break;
      case Message_Kind::Expose:
      case Message_Kind::Resize: redraw(); break;
      case Message_Kind::Close_Request:
        guikit_gl::release_gl(target);
        guikit::close_child_window(s.Win_Surface3D);
        s.Win_Surface3D = -1;
        guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
        return;
      default: break;
    }
  }
}

}  // namespace qv::detector_images
