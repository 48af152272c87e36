/*
 * Moves, rescales and normalises loaded profiles in place, and runs the dialogs that ask for the
 * numbers. The work goes through change(), run over all the profiles concerned twice: a trial that
 * only tests the results, then the run that stores them. The selection commands share
 * run_selection, which turns a ticked grid into a vector and hands it with the field values to
 * Offset_Selected or Scale_Selected. The shift and the normalisation take the whole list, get
 * their numbers from read_values_dialog and rebuild limits from the points. The last shifts live
 * in plot_state, because a new shift is applied relative to them.
 */
#include "plotter/pattern_operations/offset_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::pattern_operations {

namespace ps = plot_state;
using ps::Diffraction_Pattern_Type;
using ps::Profile_Info_Type;

namespace {

constexpr float Big = diffraction_patterns::Largest_Real;

// Profiles count from 1 and the vector from 0. A selection shorter than the list leaves the
// profiles past its end unchosen, and an entry other than 1 means not chosen.
bool chosen(const std::vector<int>& s, int k) {
  return k >= 1 && static_cast<std::size_t>(k) <= s.size() && s[static_cast<std::size_t>(k - 1)] == 1;
}

// Keeps the count within 0 and the maximum before it is used to index excl_low and excl_high.
int region_count(const Profile_Info_Type& info) { return std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions); }

// The least and greatest element (Big and -Big for none).
void extremes(const std::vector<float>& v, float& lo, float& hi) {
  // The start values lie the wrong way round so that the first finite element sets both. std::min
  // and std::max return their first argument when the second is NaN, so keeping lo and hi first is
  // what skips NaN elements.
  lo = Big;
  hi = -Big;
  for (const float t : v) {
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
}

// One change of a profile: fx on x (count elements, or all when count < 0),
// the x limits and the regions, fy on y and the y limits. Run first with
// apply false to see that every result is finite, then with apply true.
template <class Fx, class Fy>
bool change(int k, int count, bool apply, Fx fx, Fy fy, bool limits) {
  auto& p = ps::Profile_Pattern(k);
  auto& info = ps::Profile_Info(k);
  bool ok = true;
  // A negative count takes the whole vector and a larger one is cut to its size. With count 90 and
  // 100 elements, the last ten keep their values.
  const auto run = [&](std::vector<float>& v, auto f) {
    const std::size_t n = count < 0 ? v.size() : std::min(v.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < n; ++i) {
      const float t = f(v[i], static_cast<int>(i));
      // The trial fails only when a finite value would turn non-finite: 3e38 times 2 overflows a
      // float and refuses the change. An element that is already NaN or infinite does not block
      // it.
      if (apply) v[i] = t;
      else ok = ok && (std::isfinite(t) || !std::isfinite(v[i]));
    }
  };
  const auto one = [&](float& v, auto f) {
    const float t = f(v, 0);
    if (apply) v = t;
    else ok = ok && (std::isfinite(t) || !std::isfinite(v));
  };
  run(p.x, fx);
  run(p.y, fy);
  // A caller that passes false has to rebuild the limits of the axis it changes, as Shift_All and
  // Normalize_All do with extremes().
  if (limits) {
    one(p.xmin, fx);
    one(p.xmax, fx);
    one(p.ymin, fy);
    one(p.ymax, fy);
  }
  // Regions are intervals on x, so they follow fx whatever `limits` says; left behind, they would
  // cover other points than before.
  for (int r = 0; r < region_count(info); ++r) {
    one(info.excl_low[static_cast<std::size_t>(r)], fx);
    one(info.excl_high[static_cast<std::size_t>(r)], fx);
  }
  return ok;
}

// Tries all the chosen profiles before storing into the first: if profile 5 would overflow,
// profiles 1 to 4 are still as they were. With points_only the vectors change only over their
// first Point_Count elements, while limits and regions are changed in either case.
template <class Fx, class Fy>
bool change_chosen(const std::vector<int>& s, bool points_only, Fx fx, Fy fy, std::string& message) {
  const int n = ps::Loaded_Profiles();
  for (int k = 1; k <= n; ++k)
    if (chosen(s, k) && !change(k, points_only ? Point_Count(ps::Profile_Pattern.read(k)) : -1, false, fx, fy, true)) {
      message = Not_Finite_Message;
      return false;
    }
  for (int k = 1; k <= n; ++k)
    if (chosen(s, k)) change(k, points_only ? Point_Count(ps::Profile_Pattern.read(k)) : -1, true, fx, fy, true);
  return true;
}

}  // namespace

bool Offset_Selected(const std::vector<int>& s, float dx, float dy, std::string& message) {
  return change_chosen(
      s, false, [dx](float v, int) { return v + dx; }, [dy](float v, int) { return v + dy; }, message);
}

bool Scale_Selected(char axis, const std::vector<int>& s, float r, float p, float q, std::string& message) {
  if (p == r) {
    message = Same_Reference_Message;
    return false;
  }
  // The line keeps r in place and takes p to q. With r = 10, p = 20 and q = 30, a = 20 / 10 = 2
  // and b = 10 * (-10) / 10 = -10, so 10 stays 10, 15 becomes 20 and 20 becomes 30. When p and r
  // nearly coincide the division can still overflow, hence the test below.
  const float a = (q - r) / (p - r), b = r * (p - q) / (p - r);
  if (!std::isfinite(a) || !std::isfinite(b)) {
    message = Not_Finite_Message;
    return false;
  }
  const auto scale = [a, b](float v, int) { return a * v + b; };
  const auto same = [](float v, int) { return v; };
  if (axis == 'x') return change_chosen(s, true, scale, same, message);
  return change_chosen(s, true, same, scale, message);
}

// Applies only the difference from the last shift, so giving the same values again moves nothing.
// With a last X shift of 5 and a new one of 8, dx is 3: profile 1 stays, profile 2 moves by 3 and
// profile 3 by 6.
bool Shift_All(float sx, float sy, std::string& message) {
  const float dx = sx - ps::Shift_Last_X, dy = sy - ps::Shift_Last_Y;
  const int n = ps::Loaded_Profiles();
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 1; k <= n; ++k) {
      const float t = static_cast<float>(k - 1);
      const bool ok = change(
          k, -1, pass == 1, [t, dx](float v, int) { return v + t * dx; }, [t, dy](float v, int) { return v + t * dy; },
          false);
      if (!ok) {
        message = Not_Finite_Message;
        return false;
      }
      if (pass == 1) {
        auto& p = ps::Profile_Pattern(k);
        extremes(p.x, p.xmin, p.xmax);
        extremes(p.y, p.ymin, p.ymax);
      }
    }
  }
  // Stored only after both passes; if a refused shift were recorded, the next difference would
  // start from a position the profiles never had.
  ps::Shift_Last_X = sx;
  ps::Shift_Last_Y = sy;
  return true;
}

bool Normalize_All(float norm, std::string& message) {
  const int n = ps::Loaded_Profiles();
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 1; k <= n; ++k) {
      auto& p = ps::Profile_Pattern(k);
      const float m = p.monitor;
      const auto same = [](float v, int) { return v; };
      // With norm 200 and a monitor of 100, a y of 50 becomes 100. A zero monitor gives an
      // infinity or NaN for a finite y, which the trial pass refuses. x passes through unchanged,
      // so only the y limits are rebuilt below.
      if (!change(k, -1, pass == 1, same, [norm, m](float v, int) { return v * norm / m; }, false)) {
        message = Not_Finite_Message;
        return false;
      }
      if (pass == 1) extremes(p.y, p.ymin, p.ymax);
    }
  return true;
}

// ---- The dialogs ----------------------------------------------------------------

namespace {

constexpr int Button_Select_All = 1332;
constexpr int Button_Deselect_All = 1333;
constexpr int Column_Sel = 3;

// What lets one run_selection serve three dialogs. The first field_count entries of `fields` are
// in use, and their order is the order of the values given to `apply`: dx, dy for the offset and
// r, p, q for the scalings.
struct Selection_Dialog {
  int dialog, grid, manual_box;
  int fields[3];
  int field_count;
  const char* refusal;
};
constexpr Selection_Dialog Offset_Dialog{105, 1340, 1343, {1341, 1342, 0}, 2,
                                         "No files have been selected for offset/align. Operation cancelled"};
constexpr Selection_Dialog Scale_X_Dialog{154, 1416, 1417, {1418, 1419, 1420}, 3,
                                          "No files have been selected for scaling X. Operation cancelled"};
constexpr Selection_Dialog Scale_Y_Dialog{152, 1412, 1411, {1413, 1414, 1415}, 3,
                                          "No files have been selected for scaling Y. Operation cancelled"};

// Stops at the first bad field, so `out` is complete only when the result is true. The bound
// 3.4e38 lies just below the largest float, which keeps the cast from overflowing.
bool read_fields(const int* fields, int count, float* out) {
  for (int i = 0; i < count; ++i) {
    double v = 0;
    if (!guikit::field_get_real(fields[i], v) || !std::isfinite(v) || std::fabs(v) > 3.4e38) {
      messages::Show_Error("ERROR: the values must be numbers");
      return false;
    }
    out[i] = static_cast<float>(v);
  }
  return true;
}

void set_value_fields(const Selection_Dialog& d, bool manual) {
  for (int i = 0; i < d.field_count; ++i)
    guikit::field_set_state(d.fields[i], manual ? guikit::Field_State::Disabled : guikit::Field_State::Enabled);
}

// Steps common to the three selection dialogs; `apply` changes the chosen
// profiles from the values read and returns false with a message to refuse.
template <class Apply>
void run_selection(const Selection_Dialog& d, bool& manual, std::vector<int>& selected, bool& error,
                   std::string& message, Apply apply) {
  // The outcome starts as a cancel, so a failed load, Close and Cancel can simply leave; only an
  // accepted OK clears it.
  error = true;
  manual = true;
  message = "Cancelled";
  if (!guikit::dialog_load(d.dialog)) return;
  const int n = ps::Loaded_Profiles();
  guikit::grid_set_rows(d.grid, n);
  set_value_fields(d, true);
  guikit::field_put_check(d.manual_box, true);
  for (int k = 1; k <= n; ++k) {
    guikit::grid_set_row_label(d.grid, k, runtime::Format_Text("(i4)", {k}));
    guikit::grid_put_text(d.grid, 1, k, Profile_Name(k));
    guikit::grid_put_text(d.grid, 2, k, ps::Profile_Info(k).origin.view());
    guikit::grid_put_check(d.grid, Column_Sel, k, false);
    if (Is_Calculated(k)) guikit::grid_set_cell_state(d.grid, Column_Sel, k, guikit::Field_State::Read_Only);
  }
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(d.dialog);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    // Close requests are tested before the window is, so one from any window ends the dialog.
    // Other messages count only when they come from this dialog.
    if (m.window != d.dialog) continue;
    if (m.kind == guikit::Message_Kind::Field_Changed && m.value1 == d.manual_box) {
      guikit::field_get_check(d.manual_box, manual);
      set_value_fields(d, manual);
      continue;
    }
    if (m.kind != guikit::Message_Kind::Push_Button) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == Button_Select_All || m.value1 == Button_Deselect_All) {
      for (int k = 1; k <= n; ++k)
        guikit::grid_put_check(d.grid, Column_Sel, k, m.value1 == Button_Select_All && !Is_Calculated(k));
      continue;
    }
    if (m.value1 != guikit::Button_Ok) continue;
    guikit::field_get_check(d.manual_box, manual);
    std::vector<int> ticked;
    guikit::grid_get_check_column(d.grid, Column_Sel, ticked);
    // Brought to one entry per profile, so that the loop below can index k - 1 for the whole list.
    ticked.resize(static_cast<std::size_t>(n), 0);
    for (int k = 1; k <= n; ++k)  // a calculated profile is never chosen
      if (Is_Calculated(k)) ticked[static_cast<std::size_t>(k - 1)] = 0;
    float v[3] = {0, 0, 0};
    if (!manual && !read_fields(d.fields, d.field_count, v)) {
      guikit::dialog_select(d.dialog);
      continue;
    }
    // The caller gets the selection even when the change is then refused. An empty one closes the
    // dialog with d.refusal. With the manual box ticked, OK succeeds without calling `apply`, and
    // the profiles are left unchanged here.
    selected = ticked;
    if (std::count(ticked.begin(), ticked.end(), 1) == 0) {
      message = d.refusal;
    } else if (manual || apply(ticked, v, message)) {
      error = false;
      message.clear();
    }
    break;
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::dialog_select(d.dialog);
  guikit::dialog_unload();
}

// A dialog of two or more real fields polled until OK reads them all.
bool read_values_dialog(int dialog, const int* fields, int count, float* values) {
  // The caller loads the dialog before and unloads it after, whatever the result. Bad numbers keep
  // the loop going; Close and Cancel end it with false.
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(dialog);
    if (m.kind == guikit::Message_Kind::Close_Request) return false;
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != dialog) continue;
    if (m.value1 == guikit::Button_Cancel) return false;
    if (m.value1 != guikit::Button_Ok) continue;
    if (read_fields(fields, count, values)) return true;
    guikit::dialog_select(dialog);
  }
}

constexpr std::string_view Prf_Refusal = "Profile PRF in memory. Operation not permitted";

}  // namespace

void Offset_Align_Profiles(bool& manual, std::vector<int>& selected, bool& error, std::string& message) {
  run_selection(Offset_Dialog, manual, selected, error, message,
                [](const std::vector<int>& s, const float* v, std::string& m) { return Offset_Selected(s, v[0], v[1], m); });
}

void Scale_X_Profiles(bool& manual, std::vector<int>& selected, bool& error, std::string& message) {
  run_selection(Scale_X_Dialog, manual, selected, error, message,
                [](const std::vector<int>& s, const float* v, std::string& m) {
                  return Scale_Selected('x', s, v[0], v[1], v[2], m);
                });
}

void Scale_Y_Profiles(bool& manual, std::vector<int>& selected, bool& error, std::string& message) {
  run_selection(Scale_Y_Dialog, manual, selected, error, message,
                [](const std::vector<int>& s, const float* v, std::string& m) {
                  return Scale_Selected('y', s, v[0], v[1], v[2], m);
                });
}

void Shift_Profiles(bool& error, std::string& message) {
  error = true;
  if (ps::PRF_Loaded) {
    message = Prf_Refusal;
    return;
  }
  message = "Cancelled";
  if (!guikit::dialog_load(143)) return;
  // Both pairs of fields start from the last shifts, but only 1334 and 1335 are read back.
  guikit::field_put_real(1334, ps::Shift_Last_X);
  guikit::field_put_real(1336, ps::Shift_Last_X);
  guikit::field_put_real(1335, ps::Shift_Last_Y);
  guikit::field_put_real(1337, ps::Shift_Last_Y);
  const int fields[] = {1334, 1335};
  float v[2] = {0, 0};
  if (read_values_dialog(143, fields, 2, v) && Shift_All(v[0], v[1], message)) {
    error = false;
    message.clear();
  }
  guikit::dialog_select(143);
  guikit::dialog_unload();
}

void Normalize_Profiles_Monitor(bool& error, std::string& message) {
  error = true;
  if (ps::PRF_Loaded) {
    message = Prf_Refusal;
    return;
  }
  if (!ps::Uniform_Profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  const int n = ps::Loaded_Profiles();
  float sum = 0;
  for (int k = 1; k <= n; ++k) {
    const float m = ps::Profile_Pattern.read(k).monitor;
    // The negated comparison also catches NaN. Refusing monitors below 1 keeps Normalize_All from
    // dividing by zero.
    if (!(m >= 1.0f) || !std::isfinite(m)) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
    sum = sum + m;
  }
  // Monitors of 100 and 300 give 200, which doubles y in the first profile and multiplies it by
  // 2/3 in the second. An empty list gives 1 instead of a division by zero.
  const float average = std::max(1.0f, n > 0 ? sum / static_cast<float>(n) : 0.0f);
  message = "Cancelled";
  if (!guikit::dialog_load(146)) return;
  guikit::field_put_real(1345, average);
  guikit::field_put_real(1346, average);
  const int fields[] = {1346};
  float v[1] = {0};
  if (read_values_dialog(146, fields, 1, v)) {
    // A typed value below 1 is replaced by the average, not refused.
    const float norm = v[0] < 1.0f ? average : v[0];
    if (Normalize_All(norm, message)) {
      error = false;
      message.clear();
    }
  }
  guikit::dialog_select(146);
  guikit::dialog_unload();
}

}  // namespace qv::pattern_operations
