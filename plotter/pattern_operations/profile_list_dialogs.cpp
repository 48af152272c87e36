/*
 * Runs four semi-modeless dialogs that work directly on the shared profile list, display flags and
 * plot limits in plot_state. Each one loads its dialog, fills it from that state, shows it, loops
 * on Next_Dialog_Message until a button or a close request ends it, and then unloads it. The
 * dialog is selected again after a message arrives and after a message box or redraw, because the
 * field and grid calls rely on the current dialog. Profiles, grid rows and grid columns count from
 * 1, while the vectors exchanged with a grid column count from 0, hence the k - 1 in the index
 * expressions.
 */
#include "plotter/pattern_operations/profile_list_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "library/core/views.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "plotter/datafiles/buffer_files.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

constexpr int Dialog_Delete = 138;
constexpr int Grid_Delete = 1220;
constexpr int Column_Del = 2;
constexpr int Button_Delete_Select_All = 1409;
constexpr int Button_Delete_Deselect_All = 1410;

constexpr int Dialog_Sort = 142;
constexpr int Grid_Sort = 1290;
constexpr int Column_Temp = 3;
constexpr int Column_Custom = 4;
constexpr int Radio_Sort_By = 1020;
constexpr int Radio_Order = 1229;
constexpr int Button_Apply = 1320;

constexpr int Dialog_Show = 119;
constexpr int Group_Prf = 1032;
constexpr int Check_Ycalc = 1040;
constexpr int Check_Ydif = 1042;
constexpr int Check_Reflections = 1044;
constexpr int Check_Background = 1739;
constexpr int Grid_Show = 1033;
constexpr int Column_Show = 3;
constexpr int Button_Show_Select_All = 1043;
constexpr int Button_Show_Deselect_All = 1408;
constexpr int Command_Save_Buffer = 40009;

constexpr int Dialog_Focus = 193;
constexpr int Field_Xmin = 1716, Field_Xmax = 1717, Field_Ymin = 1714, Field_Ymax = 1715;

// The limit covers the whole text, heading and closing question included, and not the names alone.
constexpr std::size_t Confirmation_Length = 500;

// Right-aligned in four places, so row 7 becomes three blanks and a 7 and the labels line up.
std::string row_label(int k) { return runtime::Format_Text("(i4)", {k}); }

// The window is compared as well as the kind, since a semi-modeless dialog's loop can also receive
// messages that belong to another window.
bool pressed(const guikit::Message& m, int dialog) {
  return m.kind == guikit::Message_Kind::Push_Button && m.window == dialog;
}

// Data, info and the two display flags are parallel tables indexed by slot, so all four must move
// together. Delete_Flagged_Profiles calls this only with a marked for deletion and b kept. What
// has to survive is b's record arriving in a; whatever is left in b is later overwritten by
// another kept profile or reset.
void exchange_slots(int a, int b) {
  ps::Assign_Profile_Pattern(ps::Profile_Pattern(a), ps::Profile_Pattern(b));
  ps::Assign_Profile_Info(ps::Profile_Info(a), ps::Profile_Info(b));
  std::swap(ps::Profile_Shown(a), ps::Profile_Shown(b));
  std::swap(ps::Profile_Calc_Shown(a), ps::Profile_Calc_Shown(b));
}

}  // namespace

std::string Delete_Confirmation(const std::vector<int>& flags) {
  std::string text = std::string("The following profiles will be delete:") + CR + CR;
  // Bounded by both lengths: entries beyond the list are ignored, and profiles beyond the vector
  // count as not chosen. With three profiles and flags 0 1 1, the second and third are named.
  const int n = std::min(ps::Loaded_Profiles(), static_cast<int>(flags.size()));
  for (int k = 1; k <= n; ++k)
    if (flags[static_cast<std::size_t>(k - 1)] == 1) text += Profile_Name(k) + CR;
  // CR is turned into a string first, because adding a character to a literal would move the
  // pointer instead of joining text.
  text += std::string(1, CR) + "Are you sure?";
  if (text.size() > Confirmation_Length) text.resize(Confirmation_Length);
  return text;
}

// Works as a stable partition in place: marked profiles drift to the end of the list, the count is
// lowered, and the freed slots are cleared. Needs no dialog, so it can be called with flags from
// elsewhere.
void Delete_Flagged_Profiles(const std::vector<int>& flags_in) {
  const int n = ps::Loaded_Profiles();
  // Slot 0 is unused, so flag[k] belongs to profile k. Profiles for which flags_in has no entry
  // stay at 0 and are kept.
  std::vector<int> flag(static_cast<std::size_t>(n) + 1, 0);
  int count = 0;
  for (int k = 1; k <= n && k <= static_cast<int>(flags_in.size()); ++k)
    if (flags_in[static_cast<std::size_t>(k - 1)] == 1) {
      flag[static_cast<std::size_t>(k)] = 1;
      ++count;
    }
  if (count == 0) return;
  // With no profile left there is nothing to close up, so the plot engine resets the list as a
  // whole and the plot mode is cleared too.
  if (count == n) {
    plot_engine::Reset_Profile_List();
    plot_engine::Set_Mode_None();
    return;
  }
  // Bubble passes over neighbouring slots. Flags 1 0 1 0 become 0 1 0 1 after the first pass and 0
  // 0 1 1 after the second; the third moves nothing and ends the loop.
  for (int pass = 0; pass < n; ++pass) {
    bool moved = false;
    for (int j = 1; j < n; ++j) {
      auto& a = flag[static_cast<std::size_t>(j)];
      auto& b = flag[static_cast<std::size_t>(j + 1)];
      // Only a marked profile standing directly before a kept one is moved, so two kept profiles
      // never pass each other and their order survives.
      if (a == 1 && b == 0) {
        exchange_slots(j, j + 1);
        a = 0;
        b = 1;
        moved = true;
      }
    }
    if (!moved) break;  // the later passes would move nothing
  }
  ps::nperfiles = n - count;
  // With n = 5 and count = 2, slots 4 and 5 are cleared. They hold marked or already copied
  // records that must not linger behind the shortened list.
  for (int k = n - count + 1; k <= n; ++k) {
    ps::Reset_Profile_Pattern(ps::Profile_Pattern(k));
    ps::Reset_Profile_Info(ps::Profile_Info(k));
    ps::Profile_Shown(k) = true;
    ps::Profile_Calc_Shown(k) = false;
  }
}

void Delete_Profiles() {
  const int n = ps::Loaded_Profiles();
  if (n == 0) return;
  if (!guikit::dialog_load(Dialog_Delete)) return;
  guikit::grid_set_rows(Grid_Delete, n);
  for (int k = 1; k <= n; ++k) {
    guikit::grid_set_row_label(Grid_Delete, k, row_label(k));
    guikit::grid_put_text(Grid_Delete, 1, k, Profile_Name(k));
    guikit::grid_put_check(Grid_Delete, Column_Del, k, false);
    guikit::grid_put_text(Grid_Delete, 3, k, ps::Profile_Info(k).origin.view());
    guikit::grid_put_text(Grid_Delete, 4, k, ps::Profile_Pattern.read(k).scat_var.view());
    guikit::grid_put_text(Grid_Delete, 5, k, ps::Profile_Pattern.read(k).title.trimmed());
  }
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog_Delete);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (!pressed(m, Dialog_Delete)) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == Button_Delete_Select_All || m.value1 == Button_Delete_Deselect_All) {
      // One loop serves both buttons: the tick is the result of the comparison, true for select
      // all and false for deselect all.
      for (int k = 1; k <= n; ++k)
        guikit::grid_put_check(Grid_Delete, Column_Del, k, m.value1 == Button_Delete_Select_All);
    } else if (m.value1 == guikit::Button_Ok) {
      std::vector<int> flags;
      guikit::grid_get_check_column(Grid_Delete, Column_Del, flags);
      // OK without a tick closes the dialog without asking, as there is nothing to confirm.
      if (std::count(flags.begin(), flags.end(), 1) == 0) break;
      guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Exclamation, 2, Delete_Confirmation(flags),
                          "Warning");
      guikit::dialog_select(Dialog_Delete);
      // A refusal returns to the loop with the ticks untouched, so the choice can be corrected and
      // confirmed again.
      if (guikit::message_box_answer() != guikit::Answer_Yes) continue;
      Delete_Flagged_Profiles(flags);
      break;
    }
  }
  guikit::dialog_select(Dialog_Delete);
  guikit::dialog_unload();
}

// Called before the dialog is shown and again after a sort, so the rows follow the list order.
// Sort_Profiles reads the temperature and custom columns back from the grid, so the values
// standing there, and not the records, become the keys.
void Fill_Sort_Grid(const std::vector<float>& keys) {
  const int n = ps::Loaded_Profiles();
  guikit::grid_set_rows(Grid_Sort, n);
  for (int k = 1; k <= n; ++k) {
    guikit::grid_set_row_label(Grid_Sort, k, row_label(k));
    guikit::grid_put_text(Grid_Sort, 1, k, Profile_Name(k));
    guikit::grid_put_text(Grid_Sort, 2, k, ps::Profile_Pattern.read(k).title.trimmed());
    guikit::grid_put_real(Grid_Sort, Column_Temp, k, ps::Profile_Pattern.read(k).t_sample);
    const float key = static_cast<std::size_t>(k) <= keys.size() ? keys[static_cast<std::size_t>(k - 1)] : 0.0f;
    guikit::grid_put_real(Grid_Sort, Column_Custom, k, key);
  }
}

void Sort_Profiles() {
  // Gives 1, 2, 3 and so on, one per loaded profile, so that custom keys left as they are stand
  // for the present order. The length is taken anew at each call.
  const auto counting = [] {
    std::vector<float> c(static_cast<std::size_t>(ps::Loaded_Profiles()));
    for (std::size_t k = 0; k < c.size(); ++k) c[k] = static_cast<float>(k + 1);
    return c;
  };
  if (!guikit::dialog_load(Dialog_Sort)) return;
  Fill_Sort_Grid(counting());
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog_Sort);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (!pressed(m, Dialog_Sort)) continue;
    // Sorting happens at Apply only; OK and Cancel both just close, and a sort already applied
    // stays.
    if (m.value1 == guikit::Button_Ok || m.value1 == guikit::Button_Cancel) break;
    if (m.value1 != Button_Apply) continue;
    const int n = ps::Loaded_Profiles();
    std::vector<double> temperature, custom;
    // Both columns must read as numbers, even though only one of them supplies the keys; a failure
    // in either refuses the Apply.
    const bool read = guikit::grid_get_real_column(Grid_Sort, Column_Temp, temperature) &&
                      guikit::grid_get_real_column(Grid_Sort, Column_Custom, custom);
    int by = 3, order = 1;
    guikit::field_get_radio(Radio_Sort_By, by);
    guikit::field_get_radio(Radio_Order, order);
    // The radio value follows the column numbers: 4 takes the custom keys, anything else the
    // temperatures.
    const std::vector<double>& source = by == 4 ? custom : temperature;
    bool finite = read && static_cast<int>(source.size()) >= n;
    std::vector<float> key(static_cast<std::size_t>(n));
    for (int k = 0; finite && k < n; ++k) {
      const double v = source[static_cast<std::size_t>(k)];
      // 3.4e38 lies just under the largest float, about 3.4028e38. A key of 1e39, an infinity or a
      // NaN ends the loop and leads to the error message, so the sort never receives it.
      finite = std::isfinite(v) && std::fabs(v) <= 3.4e38;
      key[static_cast<std::size_t>(k)] = static_cast<float>(v);
    }
    if (!finite) {
      messages::Show_Error("ERROR: the sort keys must be numbers");
      guikit::dialog_select(Dialog_Sort);
      continue;
    }
    // The view only points into key, which therefore has to outlive the call.
    ps::Sort_Profile_List(order, lib::Vector_View<float>(key.data(), static_cast<int>(key.size())));
    // Refilling renumbers the custom column from 1 in the new order, so keys typed for this sort
    // are gone afterwards.
    Fill_Sort_Grid(counting());
    plot_engine::Plot_Redraw();
    guikit::dialog_select(Dialog_Sort);
  }
  guikit::dialog_select(Dialog_Sort);
  guikit::dialog_unload();
}

void ShowProfile_Config() {
  if (!guikit::dialog_load(Dialog_Show)) return;
  const int n = ps::Loaded_Profiles();
  // The index is checked against the list as well as the loaded flag, because it is used below to
  // fetch the profile's name.
  const bool prf = ps::PRF_Loaded && ps::ProfilePRFactive >= 1 && ps::ProfilePRFactive <= n;
  const int checks[] = {Check_Ycalc, Check_Ydif, Check_Reflections, Check_Background};
  // Runs parallel to checks: entry i of one belongs to entry i of the other, so a new switch must
  // be added at the same place in both.
  bool* switches[] = {&ps::Show_Ycalc, &ps::Show_Ydif, &ps::Show_Reflections, &ps::Show_Background};
  guikit::field_put_text(Group_Prf, "File PRF loaded : <<< none >>> ");
  guikit::field_set_state(Group_Prf, guikit::Field_State::Disabled);
  // Everything starts cleared and disabled, and the branch below enables it again when a PRF
  // profile is active.
  for (const int c : checks) {
    guikit::field_put_check(c, false);
    guikit::field_set_state(c, guikit::Field_State::Disabled);
  }
  if (prf) {
    guikit::field_put_text(Group_Prf, "File PRF loaded : " + Profile_Name(ps::ProfilePRFactive) + " ");
    guikit::field_set_state(Group_Prf, guikit::Field_State::Enabled);
    for (int i = 0; i < 4; ++i) {
      guikit::field_set_state(checks[i], guikit::Field_State::Enabled);
      guikit::field_put_check(checks[i], *switches[i]);
    }
  }
  guikit::grid_set_rows(Grid_Show, n);
  for (int k = 1; k <= n; ++k) {
    guikit::grid_set_row_label(Grid_Show, k, row_label(k));
    guikit::grid_put_text(Grid_Show, 1, k, Profile_Name(k));
    guikit::grid_put_text(Grid_Show, 2, k, ps::Profile_Info(k).origin.view());
    guikit::grid_put_check(Grid_Show, Column_Show, k, ps::Profile_Shown(k));
    guikit::grid_put_text(Grid_Show, 4, k, ps::Profile_Pattern.read(k).title.trimmed());
  }
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog_Show);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    // Tested before pressed(), which would drop the command when it comes as a menu selection.
    if ((m.kind == guikit::Message_Kind::Push_Button || m.kind == guikit::Message_Kind::Menu_Select) &&
        m.value1 == Command_Save_Buffer) {
      datafiles::Write_Buffer_File();
      guikit::dialog_select(Dialog_Show);
      continue;
    }
    if (!pressed(m, Dialog_Show)) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == Button_Show_Select_All || m.value1 == Button_Show_Deselect_All) {
      // Here the shown flags change at once along with the ticks, without waiting for OK; this
      // branch asks for no redraw.
      const bool on = m.value1 == Button_Show_Select_All;
      for (int k = 1; k <= n; ++k) {
        ps::Profile_Shown(k) = on;
        guikit::grid_put_check(Grid_Show, Column_Show, k, on);
      }
    } else if (m.value1 == guikit::Button_Ok) {
      // Without an active PRF profile the boxes were cleared only for display. Reading them back
      // then would switch off the stored settings.
      if (prf)
        for (int i = 0; i < 4; ++i) guikit::field_get_check(checks[i], *switches[i]);
      std::vector<int> shown;
      guikit::grid_get_check_column(Grid_Show, Column_Show, shown);
      for (int k = 1; k <= n && k <= static_cast<int>(shown.size()); ++k)
        ps::Profile_Shown(k) = shown[static_cast<std::size_t>(k - 1)] == 1;
      // OK applies the choice and leaves the dialog open; Cancel or a close request ends it.
      plot_engine::Plot_Redraw();
      guikit::dialog_select(Dialog_Show);
    }
  }
  guikit::dialog_select(Dialog_Show);
  guikit::dialog_unload();
}

void Focus_Profile(bool& error, std::string& message) {
  // Set in advance so that a failed load, Cancel and a close request all report a cancelled
  // command; only an accepted OK clears both.
  error = true;
  message = "Cancelled";
  if (!guikit::dialog_load(Dialog_Focus)) return;
  auto& l = ps::Plot_Limits;
  const int fields[] = {Field_Xmin, Field_Xmax, Field_Ymin, Field_Ymax};
  // Same order as fields, since index i ties a field to its limit.
  float* limits[] = {&l.x_min, &l.x_max, &l.y_min, &l.y_max};
  for (int i = 0; i < 4; ++i) guikit::field_put_real(fields[i], *limits[i]);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog_Focus);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (!pressed(m, Dialog_Focus)) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 != guikit::Button_Ok) continue;
    double v[4] = {0, 0, 0, 0};
    bool ok = true;
    // ok stands last in the condition so that the remaining fields are still read after one has
    // failed. The bound keeps the values within the range of a float.
    for (int i = 0; i < 4; ++i)
      ok = guikit::field_get_real(fields[i], v[i]) && std::isfinite(v[i]) && std::fabs(v[i]) <= 3.4e38 && ok;
    if (!ok) {
      messages::Show_Error("ERROR: the limits of the plot must be numbers");
      guikit::dialog_select(Dialog_Focus);
      continue;
    }
    // Written only once all four values have passed, so a rejected entry leaves the plot limits as
    // they were.
    for (int i = 0; i < 4; ++i) *limits[i] = static_cast<float>(v[i]);
    error = false;
    message.clear();
    break;
  }
  guikit::dialog_select(Dialog_Focus);
  guikit::dialog_unload();
}

}  // namespace qv::pattern_operations
