// The mouse actions armed by the root window's commands: the pan, the
// excluded-region band, the two scalings and the offset of chosen profiles.
#include <algorithm>
#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plotter_shell/message_state.h"
#include "plotter/plotter_shell/mouse.h"
#include "plotter/plotter_shell/mouse_support.h"
#include "plotter/plotter_shell/win_root.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {

// The colour of the drag figures. They are drawn in XOR mode, where drawing the same figure twice
// restores what lay under it.
constexpr int Yellow = ps::Rgb(255, 255, 0);
constexpr int Black = 0;
constexpr const char* Mode_Fault = "Fault /kserp_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine";

// Narrower than the test used for the navigation commands: "calculation" is not accepted here.
bool profile_mode() { return ps::Mode_Is("single") || ps::Mode_Is("multi") || ps::Mode_Is("multi_log"); }

// Mouse-up messages are switched on at a press and off again when the drag ends or is cancelled,
// so the handlers see releases that belong to a drag.
void release_messages(bool on) { guikit::enable_messages(guikit::Message_Kind::Mouse_Up, on); }

// The position is the last cursor place in user units, not graphics units, so differences can be
// added straight to the window limits.
struct Pan_State {
  bool dragging = false;
  float x = 0, y = 0;
};
Pan_State Pan;

// State is 1 while the button is held. The ends are kept in graphics units so that the erasing
// rectangle matches the one drawn before.
struct Band_State {
  int state = 0;
  double start = 0, end = 0;  // graphics X
};
Band_State Band;

// P is where the arrow starts and C where it ends, both in graphics units. For a scaling,
// reference says that the pivot has been chosen and positive gives the pivot's side of 0; the
// offset uses neither.
struct Scale_State {
  int dragging = 0;
  Point P, C;
  bool in_graph = false;
  bool reference = false;
  bool positive = false;
};
Scale_State Scale_X, Scale_Y, Offset;

// Status parts 3 and 4 of a move, blank outside the graph; whether inside.
bool move_status(const guikit::Message& m, float& x, float& y) {
  if (user_from_graphics(m.gx, m.gy, x, y) && inside_graph(x, y)) {
    put_xy_status(x, y);
    return true;
  }
  pe::put_status(pe::Status_X, " ");
  pe::put_status(pe::Status_Y, " ");
  return false;
}

// The band's X for a user abscissa: at user 0 left of 0, at the frame's
// left edge left of the graph, at the right edge beyond it.
double band_x(const guikit::Message& m) {
  float x = 0, y = 0;
  // Without a conversion to user units there is nothing to compare with the graph's limits, so the
  // raw position is used.
  if (!user_from_graphics(m.gx, m.gy, x, y)) return m.gx;
  const auto& L = ps::Plot_Limits;
  const Frame f = frame();
  double gx = m.gx;
  if (x < 0) gx = graphics_x(0.0f);
  else if (x < L.graph_x_min) gx = f.left;
  if (x > L.graph_x_max) gx = f.right;
  return gx;
}

// Spans the full height of the frame. Called in XOR mode with unchanged ends, it erases the band
// it drew before.
void draw_band() {
  const Frame f = frame();
  guikit::draw_rectangle(Band.start, f.bottom, Band.end, f.top);
}

// Strips blanks on both sides, so 1.5 in "(F12.4)" becomes "1.5000". The function below keeps the
// leading blanks and gives "   1.500" for "(F8.3)".
std::string adjusted(std::string_view fmt, float v) {
  return std::string(runtime::Trim_Right(runtime::Adjust_Left(runtime::Format_Text(fmt, {v}))));
}

std::string trimmed_number(std::string_view fmt, float v) {
  return std::string(runtime::Trim_Right(runtime::Format_Text(fmt, {v})));
}

// The names of the chosen profiles, each followed by a carriage return.
std::string chosen_names(const std::vector<int>& chosen) {
  // The flags count from 0 and the profiles from 1. The smaller of the two lengths bounds the
  // loop, so a flag list longer or shorter than the profile list is never read past its end.
  std::string s;
  for (int k = 1; k <= std::min(ps::Loaded_Profiles(), static_cast<int>(chosen.size())); ++k)
    if (chosen[static_cast<std::size_t>(k - 1)] == 1) s += std::string(ps::Profile_Info(k).profile_file.trimmed()) + "\r";
  return s;
}

bool confirmed(std::string text) {
  // Many long names could make the question very large; the text is cut at 500 characters, which
  // may drop names from the question but not from the change.
  if (text.size() > 500) text.resize(500);
  messages::Ask_Yes_No(text, "Confirmation");
  return guikit::message_box_answer() == guikit::Answer_Yes;
}

// Uses the same test and bounds as chosen_names, so the profiles changed are the ones collected
// for the question.
template <class Change>
void for_chosen(const std::vector<int>& chosen, Change change) {
  for (int k = 1; k <= std::min(ps::Loaded_Profiles(), static_cast<int>(chosen.size())); ++k)
    if (chosen[static_cast<std::size_t>(k - 1)] == 1) change(ps::Profile_Pattern(k), ps::Profile_Info(k));
}

// Ends a scaling or offset whether or not the user agreed; the redraw also clears the arrow and
// guide lines from the plot.
void end_redraw() {
  if (!profile_mode()) runtime::Program_Stop(1, Mode_Fault);
  pe::Plot_Redraw();
}

// The arrow of a scaling or offset with the line at its end (none for the
// offset).
void arrow(const Point& a, const Point& b, bool vertical_line, bool horizontal_line) {
  // In XOR mode a second call with the same points and flags erases the first, so callers must
  // keep both points until the old arrow is gone. The guide lines are drawn at width 1, after the
  // width is put back.
  const Frame f = frame();
  guikit::set_line_width(2);
  guikit::draw_arrow(a.x, a.y, b.x, b.y, guikit::Arrow_Head::Open, 12);
  guikit::set_line_width(1);
  if (vertical_line) guikit::draw_line(b.x, f.bottom, b.x, f.top);
  if (horizontal_line) guikit::draw_line(f.left, b.y, f.right, b.y);
}

// Scaling X (x_axis) or Y: a reference, then the factor.
void scaling(bool x_axis, const std::vector<int>& chosen) {
  // One body serves both axes and takes two press-and-release rounds. The first round picks the
  // pivot and sets reference; the second drags an arrow from a new press to the end value, and its
  // release gives the factor. Between the rounds the state lives in s, as each call handles a
  // single message. A right click at either stage drops the whole action with the profiles
  // unchanged.
  const guikit::Message& m = Current_Message;
  Scale_State& s = x_axis ? Scale_X : Scale_Y;
  const std::string axis = x_axis ? "X" : "Y";
  window_drawing();
  float ux = 0, uy = 0;
  if (m.kind == guikit::Message_Kind::Mouse_Move) {
    // Kept in the state because presses and releases rely on the last move to tell whether the
    // cursor is in the graph.
    s.in_graph = move_status(m, ux, uy);
    if (s.in_graph)
      pe::put_status(pe::Status_Tools, s.reference ? "Select multiply factor to scaling " + axis + "."
                                                   : "Select pivot reference point to scaling " + axis + ".");
    else pe::put_status(pe::Status_Tools, "Warning, out of plotting zone.");
    // The arrow belongs to the second round; during the first, a move updates the status texts
    // alone.
    if (s.dragging != 1 || !s.reference) return;
    guikit::set_colour(Yellow);
    guikit::set_xor_mode(true);
    arrow(s.P, s.C, x_axis, !x_axis);  // erases the last one
    float cx = 0, cy = 0;
    if (!user_from_graphics(m.gx, m.gy, cx, cy)) return;
    const auto& L = ps::Plot_Limits;
    float v = x_axis ? cx : cy;
    // Outside the graph the value stops at the nearer window limit, so the arrow stays within the
    // plot.
    if (!s.in_graph) v = x_axis ? std::clamp(v, L.x_min, L.x_max) : std::clamp(v, L.y_min, L.y_max);
    // The end value may not cross to the other side of 0 from the reference. With a reference at
    // 30, a cursor at -5 gives 0 and a warning.
    if ((!s.positive && v >= 0) || (s.positive && v <= 0)) {
      v = 0;
      pe::put_status(pe::Status_Tools, "Warning, " + axis + " final value can't be " +
                                           (s.positive ? "lower" : "upper") + " that " + axis + " ref selected.");
    }
    // Only the coordinate of the scaled axis follows the cursor; the other stays that of P, which
    // keeps the arrow parallel to the axis.
    s.C = x_axis ? Point{graphics_x(v), s.P.y} : Point{s.P.x, graphics_y(v)};
    arrow(s.P, s.C, x_axis, !x_axis);
    return;
  }
  // Button 3 cancels: the reference is forgotten, MoveMode goes back to 0 and normal drawing is
  // restored.
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 3) {
    s.dragging = 0;
    ps::MoveMode = 0;
    s.reference = false;
    pe::put_status(pe::Status_Tools, " ");
    release_messages(false);
    guikit::set_xor_mode(false);
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 1 && s.in_graph) {
    // First round: the press records the starting place, and the release decides whether it is
    // accepted as the reference.
    if (!s.reference) {
      release_messages(true);
      s.dragging = 1;
      s.P = s.C = {m.gx, m.gy};
      pe::put_status(pe::Status_Tools, "Select multiply factor to scaling " + axis + ".");
      return;
    }
    // Second round: this press, not the place of the first click, becomes the start of the arrow
    // and the divisor of the factor.
    s.P = s.C = {m.gx, m.gy};
    if (!user_from_graphics(m.gx, m.gy, ux, uy)) return;
    const float v = x_axis ? ux : uy;
    if (v == 0) {
      // A factor against 0 is not finite: back to choosing the reference.
      s.reference = false;
      messages::Show_Error("Error selecting " + axis + " ref. Try again!");
      return;
    }
    s.positive = v > 0;
    release_messages(true);
    s.dragging = 1;
    const Frame f = frame();
    // The guide line at the reference is drawn in normal mode so that it stays while the arrow is
    // erased and redrawn. XOR mode must be back on before the first arrow, since the next move
    // erases it by drawing it again.
    guikit::set_xor_mode(false);
    guikit::set_colour(Black);
    if (x_axis) guikit::draw_line(s.P.x, f.bottom, s.P.x, f.top);
    else guikit::draw_line(f.left, s.P.y, f.right, s.P.y);
    guikit::set_colour(Yellow);
    guikit::set_xor_mode(true);
    arrow(s.P, s.C, x_axis, !x_axis);
    return;
  }
  // From here on a message is the release of button 1 inside the graph, ending one of the two
  // rounds.
  if (m.kind != guikit::Message_Kind::Mouse_Up || m.value1 != 1 || !s.in_graph || s.dragging != 1) return;
  if (!s.reference) {
    // The drag ends before the checks, so a rejected reference leaves the tool armed and ready for
    // another press.
    release_messages(false);
    s.dragging = 0;
    s.C = {m.gx, m.gy};
    float px = 0, py = 0, cx = 0, cy = 0;
    const bool ok = user_from_graphics(s.P.x, s.P.y, px, py) && user_from_graphics(s.C.x, s.C.y, cx, cy);
    const float across = x_axis ? std::abs(py - cy) : std::abs(px - cx);
    const float at = x_axis ? cx : cy;
    // A reference at 0 would make the factor infinite.
    if (!ok || across > 0.02f || at == 0) {
      messages::Show_Error("Error selecting " + axis + " ref. Try again!");
      return;
    }
    const Frame f = frame();
    guikit::set_xor_mode(false);
    guikit::set_colour(Black);
    guikit::set_line_width(2);
    if (x_axis) guikit::draw_line(s.C.x, f.bottom, s.C.x, f.top);
    else guikit::draw_line(f.left, s.C.y, f.right, s.C.y);
    guikit::set_line_width(1);
    // The next press now starts the second round.
    s.reference = true;
    return;
  }
  // The tool is put back to rest before the question opens, so no drag, XOR drawing or release
  // message is pending while the box is up.
  ps::MoveMode = 0;
  s.reference = false;
  s.dragging = 0;
  pe::put_status(pe::Status_Tools, " ");
  release_messages(false);
  guikit::set_line_width(1);
  guikit::set_xor_mode(false);
  float px = 0, py = 0, cx = 0, cy = 0;
  user_from_graphics(s.P.x, s.P.y, px, py);
  user_from_graphics(s.C.x, s.C.y, cx, cy);
  // End value over reference value: from 20 to 30 the factor is 1.5, and a point at 40 moves to
  // 60. The press has already refused a reference of 0.
  const float factor = x_axis ? cx / px : cy / py;
  const std::string text = "The following profiles will be scaling at " + axis + " according\rto following equation: " +
                           axis + "' = " + adjusted("(F12.4)", factor) + axis + adjusted("(F12.4)", 0.0f) + "\r" +
                           chosen_names(chosen);
  if (confirmed(text)) {
    for_chosen(chosen, [x_axis, factor](ps::Diffraction_Pattern_Type& p, ps::Profile_Info_Type& info) {
      if (x_axis) {
        for (int i = 0; i < std::min(p.npts, static_cast<int>(p.x.size())); ++i) p.x[static_cast<std::size_t>(i)] *= factor;
        p.xmin *= factor;
        p.xmax *= factor;
        // Excluded regions are ranges of X, so they scale with the points here and are left alone
        // when Y is scaled. As the end value is held to the reference's side of 0, scaling does
        // not swap a region's ends.
        for (int r = 0; r < std::min(info.n_excl, ps::Max_Excluded_Regions); ++r) {
          info.excl_low[static_cast<std::size_t>(r)] *= factor;
          info.excl_high[static_cast<std::size_t>(r)] *= factor;
        }
      } else {
        // The smaller of the point count and the array length bounds the loop, so a count larger
        // than the stored array does no harm.
        for (int i = 0; i < std::min(p.npts, static_cast<int>(p.y.size())); ++i) p.y[static_cast<std::size_t>(i)] *= factor;
        p.ymin *= factor;
        p.ymax *= factor;
      }
    });
  }
  end_redraw();
}

}  // namespace

// Moves the window with the mouse while button 1 is held, redrawing at each move inside it. The
// mode stays on after a release, so several drags can follow one another, until button 3 ends it.
void MouseMovement_DragPlot() {
  const guikit::Message& m = Current_Message;
  auto& L = ps::Plot_Limits;
  float x = 0, y = 0;
  const bool converted = user_from_graphics(m.gx, m.gy, x, y);
  // The comparison is strict, so a cursor exactly on a window limit counts as outside and does not
  // start or continue a pan.
  const bool inside = converted && L.x_min < x && x < L.x_max && L.y_min < y && y < L.y_max;
  switch (m.kind) {
    case guikit::Message_Kind::Mouse_Down:
      if (m.value1 == 1 && inside) {
        release_messages(true);
        Pan = {true, x, y};
      } else if (m.value1 == 3) {
        ps::MoveMode = 0;
        guikit::set_cursor(guikit::Cursor_Shape::Arrow);
        pe::set_command_state(40113, false);
        pe::set_command_state(40105, true);
      }
      return;
    case guikit::Message_Kind::Mouse_Up:
      release_messages(false);
      Pan.dragging = false;
      return;
    case guikit::Message_Kind::Mouse_Move:
      if (!converted) return;
      if (Pan.dragging && inside) {
        // The window moves by half the cursor's travel and against it. Going from 30 to 32 gives
        // dx = -1, and a window of 20..60 becomes 19..59.
        const float dx = (Pan.x - x) / 2, dy = (Pan.y - y) / 2;
        L.x_min += dx;
        L.x_max += dx;
        L.y_min += dy;
        L.y_max += dy;
        if (!profile_mode()) runtime::Program_Stop(1, "Fault /kserp_win_root/MouseMovement_DragPlot/026 operation not permited");
        pe::Plot_Redraw();
      }
      // Stored after the step, and also when the window did not move, so the next difference
      // starts from this place and not from the press.
      Pan.x = x;
      Pan.y = y;
      return;
    default: return;
  }
}

// Marks a range of X by dragging a hatched band and stores it as an excluded region when button 1
// is released. No confirmation is asked.
void MouseMovement_SelExclReg() {
  const guikit::Message& m = Current_Message;
  window_drawing();
  guikit::set_colour(Yellow);
  guikit::set_hatch(guikit::Hatch_Style::Diagonal_Up);
  if (m.kind == guikit::Message_Kind::Mouse_Move) {
    float x = 0, y = 0;
    move_status(m, x, y);
    if (Band.state != 1) return;
    guikit::set_xor_mode(true);
    guikit::set_fill(guikit::Fill_Mode::Hatched);
    // The first call erases the band at its old end and the second draws it at the new one;
    // changing Band.end before the first would leave traces on the plot.
    draw_band();
    Band.end = band_x(m);
    draw_band();
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 1) {
    release_messages(true);
    Band.state = 1;
    // Start and end coincide at the press, and the band is drawn at once so that the first move
    // has a figure to erase.
    Band.start = Band.end = band_x(m);
    guikit::set_xor_mode(true);
    guikit::set_fill(guikit::Fill_Mode::Hatched);
    draw_band();
    return;
  }
  // Shared by the cancel and the normal end. It leaves Band.start and Band.end untouched, which
  // the release still needs after calling it.
  const auto finish = [] {
    Band.state = 0;
    pe::set_command_state(40110, true);
    release_messages(false);
    ps::MoveMode = 0;
    guikit::set_fill(guikit::Fill_Mode::Outline);
    guikit::set_xor_mode(false);
  };
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 3) {
    finish();
    return;
  }
  if (m.kind != guikit::Message_Kind::Mouse_Up || m.value1 != 1 || Band.state != 1) return;
  finish();
  float a = 0, b = 0, y = 0;
  // Only the abscissas matter; 400 is the middle of the frame's 120..680 and merely gives the
  // conversion a height inside the plot.
  user_from_graphics(Band.start, 400, a, y);
  user_from_graphics(Band.end, 400, b, y);
  if (ps::Loaded_Profiles() == 1) {
    auto& info = ps::Profile_Info(1);
    if (info.n_excl < ps::Max_Excluded_Regions) {
      // n_excl is both the count and the index of the next free place. The ends are sorted, so
      // dragging from 45 back to 40 stores 40..45.
      info.excl_low[static_cast<std::size_t>(info.n_excl)] = std::min(a, b);
      info.excl_high[static_cast<std::size_t>(info.n_excl)] = std::max(a, b);
      ++info.n_excl;
    } else {
      messages::Show_Error("Profile No " + std::string(info.profile_file.trimmed()) +
                           "has too much number of Excluded Regions");
    }
  } else {
    // With several profiles loaded, the pattern operation takes the two ends and decides how the
    // region is added; here only its error is reported.
    bool error = true;
    std::string message;
    pattern_operations::Add_Excluded_Region(a, b, error, message);
    Report(error, message);
  }
  if (!profile_mode())
    runtime::Program_Stop(1, "Fault /kserp_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
  // When excluded regions at the sides are ignored, the new region can change the extent of the
  // plot, so it is remade and not just redrawn.
  if (ps::Plot_Preferences.prf.ignore_excluded_at_sides) pe::Plot_ReMake();
  else pe::Plot_Redraw();
}

void MouseMovement_ScalingX(const std::vector<int>& chosen) { scaling(true, chosen); }
void MouseMovement_ScalingY(const std::vector<int>& chosen) { scaling(false, chosen); }

// Shifts the chosen profiles by the arrow drawn in one drag. There is no reference round: the
// press gives the start, and the place of the last move gives the end.
void MouseMovement_OffsetAlign(const std::vector<int>& chosen) {
  const guikit::Message& m = Current_Message;
  Scale_State& s = Offset;
  window_drawing();
  guikit::set_colour(Yellow);
  float x = 0, y = 0;
  if (m.kind == guikit::Message_Kind::Mouse_Move) {
    s.in_graph = move_status(m, x, y);
    if (s.dragging != 1) return;
    guikit::set_xor_mode(true);
    arrow(s.P, s.C, false, false);
    if (!user_from_graphics(m.gx, m.gy, x, y)) return;
    const auto& L = ps::Plot_Limits;
    // A cursor outside the graph is held at the window limits, so the shift cannot exceed what the
    // window shows in that direction.
    if (!s.in_graph) {
      x = std::clamp(x, L.x_min, L.x_max);
      y = std::clamp(y, L.y_min, L.y_max);
    }
    s.C = {graphics_x(x), graphics_y(y)};
    arrow(s.P, s.C, false, false);
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 3) {
    s.dragging = 0;
    ps::MoveMode = 0;
    release_messages(false);
    guikit::set_xor_mode(false);
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Down && m.value1 == 1) {
    s.P = s.C = {m.gx, m.gy};
    s.dragging = 1;
    release_messages(true);
    guikit::set_xor_mode(true);
    // The arrow has no length yet, but drawing it now pairs with the erasing call of the first
    // move.
    arrow(s.P, s.C, false, false);
    return;
  }
  if (m.kind != guikit::Message_Kind::Mouse_Up || m.value1 != 1 || s.dragging != 1) return;
  s.dragging = 0;
  ps::MoveMode = 0;
  release_messages(false);
  guikit::set_xor_mode(false);
  float px = 0, py = 0, cx = 0, cy = 0;
  user_from_graphics(s.P.x, s.P.y, px, py);
  user_from_graphics(s.C.x, s.C.y, cx, cy);
  // The shift is in user units: an arrow from (30, 100) to (30.5, 150) adds 0.5 to the abscissas
  // and 50 to the intensities.
  const float dx = cx - px, dy = cy - py;
  const std::string text = "The following profiles will be shift to\rthe relative position: " +
                           trimmed_number("(F8.3)", dx) + " , " + trimmed_number("(F8.1)", dy) + "\r" +
                           chosen_names(chosen);
  if (confirmed(text)) {
    for_chosen(chosen, [dx, dy](ps::Diffraction_Pattern_Type& p, ps::Profile_Info_Type& info) {
      for (int i = 0; i < std::min(p.npts, static_cast<int>(p.x.size())); ++i) p.x[static_cast<std::size_t>(i)] += dx;
      for (int i = 0; i < std::min(p.npts, static_cast<int>(p.y.size())); ++i) p.y[static_cast<std::size_t>(i)] += dy;
      // The stored extremes and the excluded regions move with the points, so they go on
      // describing the same part of the profile. Regions have no height and take dx alone.
      p.xmin += dx;
      p.xmax += dx;
      p.ymin += dy;
      p.ymax += dy;
      for (int r = 0; r < std::min(info.n_excl, ps::Max_Excluded_Regions); ++r) {
        info.excl_low[static_cast<std::size_t>(r)] += dx;
        info.excl_high[static_cast<std::size_t>(r)] += dx;
      }
    });
  }
  end_redraw();
}

// Forgets any drag, band or chosen reference. It touches the stored states only; MoveMode, the XOR
// mode and the mouse-up messages stay as they are.
void Reset_Action_State() {
  Pan = Pan_State{};
  Band = Band_State{};
  Scale_X = Scale_Y = Offset = Scale_State{};
}

}  // namespace qv::plotter_shell
