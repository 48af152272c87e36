// The read-out handler with its zoom, spectral lines and click actions, and
// the reflection read-out near the cursor with the clipboard dialog.
#include <algorithm>
#include <cmath>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/text/text_basics.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_engine/readout_marks.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plotter_shell/message_state.h"
#include "plotter/plotter_shell/mouse.h"
#include "plotter/plotter_shell/mouse_support.h"
#include "plotter/plotter_shell/shell_state.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {

constexpr int Yellow = ps::Rgb(255, 255, 0);
constexpr int Magenta = ps::Rgb(255, 0, 255);
constexpr int Green = ps::Rgb(0, 255, 0);
constexpr int Cyan = ps::Rgb(0, 255, 255);
// Must be in the same unit as the pattern's wave entries, because only its ratio to wave[0] enters
// the angle.
constexpr float Tungsten_L_Alpha1 = 1.4763f;

// Lives from one message to the next. drag is 1 between a press of button 1 and its release; start
// stays at the press, while current is the place where the band or the lines were last drawn and
// so where they must be drawn again to erase them. in_graph is set by moves alone, so a click acts
// on the answer of the last move.
struct Drag_State_Type {
  int drag = 0;
  Point start, current;  // graphics units
  bool in_graph = false;
};
Drag_State_Type Drag;

// The X of each shown spectral line for a cursor at X.
void spectral_lines(double gx_cursor) {
  float x = 0, y = 0;
  // Only x is used; the 400 is just a height to hand to the conversion. If the conversion fails, x
  // stays 0.
  user_from_graphics(gx_cursor, 400.0, x, y);
  const auto& wave = ps::Profile_Pattern.read(1).wave;
  // Entry 0 is the cursor itself. The others take the cursor's angle as measured at wave[0] and
  // give the angle of the same reflection at another wavelength. The order must match colours and
  // Spectral_Line_Shown, which share the index k.
  const float at[4] = {x, TwoTheta_At_Wavelength(x, wave[0], wave[1]), TwoTheta_At_Wavelength(x, wave[0], wave[3]),
                       TwoTheta_At_Wavelength(x, wave[0], Tungsten_L_Alpha1)};
  const int colours[4] = {Yellow, Magenta, Green, Cyan};
  const Frame f = frame();
  for (int k = 0; k < 4; ++k) {
    if (!Spectral_Line_Shown[static_cast<std::size_t>(k)]) continue;
    guikit::set_colour(colours[k]);
    guikit::draw_line(graphics_x(at[k]), f.bottom, graphics_x(at[k]), f.top);
  }
}

void frame_band(const Point& a, const Point& b) {
  // In the XOR mode of a drag, a second call with the same corners erases the first. Colour and
  // fill must therefore be the same in both calls, and the outline keeps the plot inside the band
  // untouched.
  guikit::set_colour(Yellow);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::draw_rectangle(a.x, a.y, b.x, b.y);
}

// The reflection read-out of a move without a drag.
void reflection_readout(float x, float y) {
  const bool live = ps::Plot_Preferences.prf.live_reflections;
  if (live && ps::PRF_Loaded && ps::Show_Reflections) {
    // ProfilePRFactive counts from 1 and is used to fetch the profile's record below, so a value
    // outside 1..nperfiles stops the program before that.
    if (ps::ProfilePRFactive < 1) runtime::Program_Stop(1, "Fault: /kserp_win_root/ ProfilePRFactive=0");
    if (ps::ProfilePRFactive > ps::nperfiles) runtime::Program_Stop(1, "Fault: /kserp_win_root/ ProfilePRFactive>nperfiles");
    bool show = false, refresh = false;
    Search_PRF_Refl(x, y, Readout_State.current_prf, show, refresh);
    const auto& found = Readout_State.current_prf;
    // The search asks for a refresh when the hits have just run out, and the repaint wipes the old
    // box. It asks for show when there is something new to draw; with neither, the screen is left
    // as it is, which avoids a repaint on each small move.
    if (refresh) {
      pe::Refresh_Plot_Window();
    } else if (show && found.count >= 1) {
      const auto& info = ps::Profile_Info(ps::ProfilePRFactive);
      int width = 0;
      for (int i = 0; i < found.count; ++i) {
        // The list holds reflection numbers from 1, hence the - 1 for the label table.
        const auto& label = info.refl_label[static_cast<std::size_t>(found.list[static_cast<std::size_t>(i)] - 1)];
        Readout_State.texts[static_cast<std::size_t>(i)] = std::string(label.view());
        // The box is sized by the longest label without its trailing blanks.
        width = std::max(width, label.trimmed_length());
      }
      // The repaint comes first to clear the previous marks and box; done later it would wipe the
      // new ones.
      pe::Refresh_Plot_Window();
      pe::Mark_PRF_Reflections(found.count, found.list);
      pe::Draw_Readout_Box(x, y, found.count, width, Readout_State.texts);
    }
  }
  const auto& gen = ps::HKLGen_Reflection_List;
  if (ps::HKLGen_State.hklgen_active && gen.hklgen_count >= 1) {
    bool show = false, refresh = false;
    Search_HKLGen_Refl(x, y, Readout_State.current_hkl, show, refresh);
    const auto& found = Readout_State.current_hkl;
    if (refresh) {
      pe::Refresh_Plot_Window();
    } else if (show && found.count >= 1) {
      for (int i = 0; i < found.count; ++i)
        Readout_State.texts[static_cast<std::size_t>(i)] =
            std::string(gen.hklgen_refl[static_cast<std::size_t>(found.list[static_cast<std::size_t>(i)] - 1)].hkl_label.view());
      pe::Refresh_Plot_Window();
      pe::Draw_HKLGen_Sticks(found.count, found.list);
      pe::Draw_Readout_Box(x, y, found.count, 14, Readout_State.texts);
    }
  }
}

// Entries 0..n-1 that pass `test`, in order, at most Max_Readout of them
// (as indices from 1). Blocks without a hit are passed over by a loop
// without branches (`hit` gives 0 or 1), which the compiler vectorises.
template <class Test, class Hit>
void scan_blocks(int n, Test test, Hit hit, Readout_List& found) {
  constexpr int Block = 64;
  // With n = 150 the blocks are 0..63, 64..127 and 128..149. The scan ends early once the list is
  // full, which also keeps the writes inside its array.
  for (int b = 0; b < n && found.count < Max_Readout; b += Block) {
    const int e = std::min(n, b + Block);
    int any = 0;
    // hit may be looser than test but must give 1 wherever test passes, otherwise a block with a
    // valid entry is passed over.
    for (int j = b; j < e; ++j) any |= hit(j);
    if (any == 0) continue;
    for (int j = b; j < e && found.count < Max_Readout; ++j)
      if (test(j)) found.list[static_cast<std::size_t>(found.count++)] = j + 1;
  }
}

// The comparison of a new list with the list on screen, which it replaces.
void compare_and_store(const Readout_List& found, std::array<int, Max_Readout>& on_screen, bool& shown, bool& show,
                       bool& refresh) {
  // Three cases: no hits asks for a refresh only if a box was up; the first hits after none ask
  // for show; hits while a box is up ask for show only if they differ from the stored ones.
  // Example: hits 5, 6 show a box, 5, 6 again do nothing, 7 shows a new box, and an empty list
  // then refreshes once.
  if (found.count == 0) {
    refresh = shown;
    show = false;
    shown = false;
  } else if (!shown) {
    show = true;
    refresh = false;
    shown = true;
  } else {
    show = !std::equal(found.list.begin(), found.list.begin() + found.count, on_screen.begin());
    refresh = false;
    shown = true;
  }
  // Stored in each case, so the next move is compared with this one.
  on_screen = found.list;
}

void click_actions(float x1, float y1) {
  // Reached from released when the press and the release are too close in x for a zoom. The limits
  // have by then been set back to those of the graph last drawn, and the redraw below uses them.
  if (ps::Mode_Is("single") || ps::Mode_Is_Multi()) {
    const auto& L = ps::Plot_Limits;
    if (!ps::Plot_Preferences.prf.live_reflections) {
      pe::Refresh_Plot_Window();
    } else if (!ps::PRF_Loaded || !ps::Show_Reflections) {
      pe::plot_graph2d(ps::Loaded_Profiles(), L.x_min, L.x_max, L.y_min, L.y_max,
                       ps::Mode_Is("multi_log") ? std::optional<std::string_view>("log") : std::nullopt);
    } else {
      // Uses the hits left by the last move, since the click itself does not search.
      Append_Reflection_Lines(Readout_State.current_prf.count, Readout_State.current_prf.list);
    }
    if (ps::Mode_Is_Multi()) {
      // The status shows 0 when no profile covers the clicked x.
      const int k = Search_Pointed_Profile(x1, y1);
      pe::put_status(pe::Status_Index, "Pointed Pattern " + runtime::Format_Text("(I4)", {k}));
    }
  } else if (ps::Mode_Is("calculation") && Drag.in_graph) {
    switch (ps::Mouse_Action_Mode) {
      case 1: {
        // Blanks are trimmed and case is dropped before the comparison, so " 2Theta " matches
        // "2theta". With a variable other than these two, no peak is selected.
        const std::string var =
            text::Lower_Case(runtime::Trim_Right(runtime::Adjust_Left(ps::Profile_Pattern.read(1).scat_var.view())));
        if (var == "2theta") ps::Select_Fit_Peak(x1, y1, false);
        else if (var == "tof") ps::Select_Fit_Peak(x1, y1, true);
        break;
      }
      case 2:
        ps::Insert_Delete_Peak(x1, y1, ps::Selected_Peak_List.insert, ps::Selected_Peak_List.remove);
        break;
      case 3:
        ps::Insert_Delete_Background_Point(x1, y1, ps::Background_Point_List.insert, ps::Background_Point_List.remove);
        break;
      default: break;
    }
    pe::Plot_Redraw();
  }
}

void released(const guikit::Message& m) {
  Drag.drag = 0;
  // These messages are switched on by the press and off again here, so they are wanted only during
  // a drag.
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, false);
  window_drawing();
  // Drawing once more at Drag.current erases the figure. This has to happen while XOR mode is
  // still on and before Drag.current takes the release position, or a trace of the band stays on
  // the graph.
  if (!Spectral_Lines_On) frame_band(Drag.start, Drag.current);
  else spectral_lines(Drag.current.x);
  guikit::set_xor_mode(false);
  // With spectral lines on, a drag only moves the lines; it neither zooms nor counts as a click.
  if (Spectral_Lines_On) return;
  Drag.current = {m.gx, m.gy};
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  user_from_graphics(Drag.start.x, Drag.start.y, x1, y1);
  user_from_graphics(Drag.current.x, Drag.current.y, x2, y2);
  auto& L = ps::Plot_Limits;
  // Only the x distance, in user units, tells a zoom from a click. A drag from 20.0 to 35.0 zooms,
  // while 20.000 to 20.001 is a click, as is a purely vertical drag.
  if (std::abs(x1 - x2) > 0.002f) {
    // Ordering the corners lets the band be drawn in either direction and still gives min below
    // max.
    L.x_min = std::min(x1, x2);
    L.x_max = std::max(x1, x2);
    L.y_min = std::min(y1, y2);
    L.y_max = std::max(y1, y2);
    pe::plot_graph2d(ps::Loaded_Profiles(), L.x_min, L.x_max, L.y_min, L.y_max,
                     ps::Mode_Is("multi_log") ? std::optional<std::string_view>("log") : std::nullopt);
    if (ps::Mode_Is("calculation")) pe::Plot_Redraw();
    // The redraw wiped the read-out box: the next list found is shown.
    Readout_State.prf_shown = Readout_State.hkl_shown = false;
    return;
  }
  L.x_min = L.graph_x_min;
  L.x_max = L.graph_x_max;
  L.y_min = L.graph_y_min;
  L.y_max = L.graph_y_max;
  click_actions(x1, y1);
}

}  // namespace

// By Bragg's law the spacing is the same at both wavelengths, so the sine of half the angle scales
// with lambda2 / lambda1. For 40 degrees, 1.5406 and 1.5444: sin 20 = 0.34202 becomes 0.34286,
// which gives about 40.10 degrees. lambda1 must not be zero.
float TwoTheta_At_Wavelength(float twotheta, float lambda1, float lambda2) {
  return 2.0f * math::Asin_Degrees((lambda2 / lambda1) * math::Sin_Degrees(twotheta / 2.0f));
}

// Gives the number, from 1, of the profile whose point located at x lies nearest to y, or 0 if
// there is none. With located points at 100 and 140 and y = 130 the distances are 30 and 10, so
// the second wins. On a tie the lower number stays, because the comparison is strict.
int Search_Pointed_Profile(float x, float y) {
  int best = 0;
  float distance = 1e30f;
  for (int k = 1; k <= ps::Loaded_Profiles(); ++k) {
    const auto& p = ps::Profile_Pattern.read(k);
    // The smallest of the three sizes keeps the search and the read of y inside both arrays even
    // if npts is larger.
    const int n = std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
    if (n < 1 || x < p.xmin || x > p.xmax) continue;
    const int i = math::Bisect_Locate(lib::Vector_View<const float>(p.x.data(), n), n, x);
    if (i < 1) continue;
    const float d = std::abs(p.y[static_cast<std::size_t>(i - 1)] - y);
    if (d < distance) {
      distance = d;
      best = k;
    }
  }
  return best;
}

void Search_PRF_Refl(float x, float y, Readout_List& found, bool& show, bool& refresh) {
  const auto& L = ps::Plot_Limits;
  found = Readout_List{};
  // The window is 2 percent of the shown x range to each side, so it narrows with the zoom: for a
  // range of 10 to 110, w = 2, and a cursor at 50 takes positions strictly between 48 and 52.
  const float w = 0.02f * (L.x_max - L.x_min);
  const int k = ps::ProfilePRFactive;
  // The phase count is checked because it indexes tick_bottom just below.
  if (k >= 1 && k <= ps::Loaded_Profiles() && L.nphases_prf >= 1 && L.nphases_prf <= ps::Max_Tick_Phases) {
    const auto& info = ps::Profile_Info(k);
    const int n = std::min(info.n_refl, static_cast<int>(info.refl_pos.size()));
    // The cursor must be at the height of the tick marks: from the bottom of the last phase's row
    // to the top of the first phase's row.
    const float low = L.tick_band_bottom + L.tick_bottom[static_cast<std::size_t>(L.nphases_prf - 1)];
    const float high = L.tick_band_bottom + L.tick_top[0];
    if (n >= 1 && x >= L.x_min && x <= L.x_max && y >= low && y <= high) {
      const float lo = x - w, hi = x + w;
      const float* pos = info.refl_pos.data();
      // Both functions make the same check; the second uses & in place of && so that it has no
      // branch.
      scan_blocks(n, [pos, lo, hi](int j) { return pos[j] > lo && pos[j] < hi; },
                  [pos, lo, hi](int j) { return static_cast<int>(pos[j] > lo) & static_cast<int>(pos[j] < hi); },
                  found);
    }
  }
  // Runs for a cursor outside the tick band too: the empty list is what takes a box off the
  // screen.
  compare_and_store(found, Readout_State.last_prf, Readout_State.prf_shown, show, refresh);
}

void Search_HKLGen_Refl(float x, float y, Readout_List& found, bool& show, bool& refresh) {
  const auto& L = ps::Plot_Limits;
  const auto& gen = ps::HKLGen_Reflection_List;
  found = Readout_List{};
  // Half as wide as the window of Search_PRF_Refl: 1 percent of the shown range to each side.
  const float w = 0.01f * (L.x_max - L.x_min);
  const int n = std::min(gen.hklgen_count, static_cast<int>(gen.hklgen_refl.size()));
  if (x >= L.x_min && x <= L.x_max && y >= L.y_min && y <= L.y_max) {
    const float lo = x - w, hi = x + w;
    const ps::HKLGen_Reflection* r = gen.hklgen_refl.data();
    // The cursor must also be below the reflection's height. The block check leaves this out, so
    // it can let through a block without a match but cannot lose one.
    scan_blocks(n, [r, lo, hi, y](int j) { return r[j].position > lo && r[j].position < hi && y < r[j].height; },
                [r, lo, hi](int j) {
                  return static_cast<int>(r[j].position > lo) & static_cast<int>(r[j].position < hi);
                },
                found);
  }
  compare_and_store(found, Readout_State.last_hkl, Readout_State.hkl_shown, show, refresh);
}

void Append_Reflection_Lines(int n, const std::array<int, Max_Readout>& list) {
  if (n < 1) return;
  n = std::min(n, Max_Readout);
  auto& c = ps::Plotter_Configuration;
  const int k = ps::ProfilePRFactive;
  if (k < 1 || k > ps::Loaded_Profiles()) return;
  const auto& info = ps::Profile_Info(k);
  // The dialog is loaded once and then reused. If loading fails the flag stays false, and the next
  // click tries again. Modeless lets the plot go on taking messages while the dialog is open.
  if (!c.Clipboard_Loaded) {
    if (!guikit::dialog_load(pe::Dialog_Clipboard)) return;
    guikit::dialog_show(guikit::Dialog_Mode::Modeless, 200, 100);
    c.Clipboard_Loaded = true;
  }
  guikit::dialog_select(pe::Dialog_Clipboard);
  std::string old;
  guikit::field_get_text(1264, old);
  if (old.size() > 10000) old.resize(10000);
  const std::string line_end(c.Line_End.view());
  std::string block = " ";
  for (int i = 1; i <= n; ++i) {
    const int j = list[static_cast<std::size_t>(i - 1)];
    // A number outside either table is passed over, yet i still advances, so the printed numbering
    // then has a gap.
    if (j < 1 || j > static_cast<int>(info.refl_pos.size()) || j > static_cast<int>(info.refl_label.size())) continue;
    std::string line = std::string(runtime::Trim_Right(runtime::Format_Text("(I4)", {i}))) + ") " +
                       runtime::Format_Text("(F10.4)", {info.refl_pos[static_cast<std::size_t>(j - 1)]}) +
                       std::string(info.refl_label[static_cast<std::size_t>(j - 1)].trimmed()) + line_end;
    // Each line goes in front of the earlier ones, so three reflections appear as 3), 2), 1). The
    // cut to 2000 characters therefore drops the lowest numbers first.
    block = line + std::string(runtime::Trim_Right(block));
    if (block.size() > 2000) block.resize(2000);
  }
  // The new block goes above the dashes and the former text below them, so the cut to 10000
  // characters loses the oldest entries.
  std::string text = std::string(runtime::Trim_Right(block)) + "---------" + line_end + std::string(runtime::Trim_Right(old));
  if (text.size() > 10000) text.resize(10000);
  guikit::field_put_text(1264, text);
}

// Handles the message in Current_Message: a move updates the status bar and then either the drag
// figure or the reflection box, a press of button 1 starts a drag, a press of button 3 restores
// the view, and a release goes to released.
void MouseMovement_Readout() {
  const guikit::Message& m = Current_Message;
  // Window and units are set up before the conversions and drawing below, which work in the main
  // window's units.
  window_drawing();
  if (m.kind == guikit::Message_Kind::Mouse_Move) {
    float x = 0, y = 0;
    const bool converted = user_from_graphics(m.gx, m.gy, x, y);
    const bool inside = converted && inside_graph(x, y);
    if (!inside) {
      Drag.in_graph = false;
      pe::put_status(pe::Status_Index, " ");
      pe::put_status(pe::Status_X, " ");
      pe::put_status(pe::Status_Y, " ");
    } else {
      Drag.in_graph = true;
      const auto& p = ps::Profile_Pattern.read(1);
      const int n = std::min(p.npts, static_cast<int>(p.x.size()));
      // An empty pattern gives index 0 without a search.
      const int index = n >= 1 ? math::Bisect_Locate(lib::Vector_View<const float>(p.x.data(), n), n, x) : 0;
      pe::put_status(pe::Status_Index, " N= " + std::string(runtime::Trim_Right(runtime::Format_Text("(I6)", {index}))));
      put_xy_status(x, y);
    }
    if (Drag.drag == 1 && !Spectral_Lines_On) {
      // The first call erases the band at its old corner, the second draws it at the new one;
      // Drag.current then records what is on screen.
      frame_band(Drag.start, Drag.current);
      frame_band(Drag.start, {m.gx, m.gy});
      Drag.current = {m.gx, m.gy};
    } else if (Drag.drag == 1) {
      const auto& L = ps::Plot_Limits;
      // Leaving before Drag.current changes keeps the lines at their last place, still ready to be
      // erased.
      if (x < L.graph_x_min || x > L.graph_x_max) return;
      spectral_lines(Drag.current.x);
      spectral_lines(m.gx);
      Drag.current = {m.gx, m.gy};
    } else if (Drag.drag == 0 && converted) {
      reflection_readout(x, y);
    }
    return;
  }
  if (m.kind == guikit::Message_Kind::Mouse_Down) {
    if (m.value1 == 1) {
      guikit::enable_messages(guikit::Message_Kind::Mouse_Up, true);
      Drag.drag = 1;
      Drag.start = Drag.current = {m.gx, m.gy};
      guikit::set_xor_mode(true);
      // Drawn at once, so that the first move or the release has a figure to erase.
      if (!Spectral_Lines_On) frame_band(Drag.start, Drag.current);
      else spectral_lines(m.gx);
    } else if (m.value1 == 3) {
      if (ps::Mode_Is("calculation")) {
        auto& L = ps::Plot_Limits;
        // The full data range is shown with 5 percent of its height added above and below: data
        // from 0 to 1000 give limits of -50 and 1050.
        const float d = L.y_data_max - L.y_data_min;
        L.x_min = L.x_data_min;
        L.x_max = L.x_data_max;
        L.y_min = L.y_data_min - 0.05f * d;
        L.y_max = L.y_data_max + 0.05f * d;
        pe::Plot_Redraw();
      } else {
        pe::Plot_ReMake();
      }
    }
    return;
  }
  // A release counts only if a press seen here began the drag.
  if (m.kind == guikit::Message_Kind::Mouse_Up && m.value1 == 1 && Drag.drag == 1) released(m);
}

void Reset_Mouse_State() {
  // Drag, hits and shown flags go back to their defaults together, so no later move erases or
  // compares against a figure from before the reset.
  Drag = Drag_State_Type{};
  Readout_State = Readout_State_Type{};
  Reset_Action_State();
}

}  // namespace qv::plotter_shell
