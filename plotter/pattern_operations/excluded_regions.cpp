/*
 * Runs two dialogs: one shows the excluded X regions of all loaded profiles as a tree and deletes
 * them, the other adds one region to the ticked profiles. The regions live in each profile's info
 * record as a count and two arrays of limits; the tree is only a view, rebuilt from them after a
 * change. A node's id carries both profile and region, which is how a deletion finds its target.
 * The insert button opens the second dialog from the loop of the first, so the code selects the
 * dialog it needs again before using its controls.
 */
#include "plotter/pattern_operations/excluded_regions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_redraw.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

constexpr int Dialog_Admin = 110;
constexpr int Tree = 1319;
constexpr int Button_Insert = 1324;
constexpr int Button_Delete = 1322;
constexpr int Button_Delete_All = 1323;

constexpr int Dialog_Add = 121;
constexpr int Field_From = 1225;
constexpr int Field_To = 1224;
constexpr int Grid_Add = 1228;
constexpr int Column_Tick = 3;
constexpr int Button_Select_All = 1332;
constexpr int Button_Deselect_All = 1333;

constexpr std::string_view Confirmation = "Confirmation....";

// Removes trailing blanks only; the leading ones from fixed-width number fields stay.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The box and its answer are two calls; any answer other than Yes counts as a refusal.
bool confirmed(const std::string& text) {
  guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2, text, Confirmation);
  return guikit::message_box_answer() == guikit::Answer_Yes;
}

// Zeroes the limits as well as the count, unlike remove_region, which leaves the last pair in
// place.
void clear_regions(ps::Profile_Info_Type& info) {
  info.n_excl = 0;
  info.excl_low.fill(0.0f);
  info.excl_high.fill(0.0f);
}

// Region j (1-based) of profile p removed; the former last pair stays
// above the new count.
void remove_region(ps::Profile_Info_Type& info, int j) {
  // The count is clamped because it bounds the indexes below. j must lie in 1 to n, which
  // delete_selected checks beforehand.
  const int n = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
  // Moves each later pair down one place: with three regions and j = 2, pair 3 goes to place 2 and
  // the count becomes 2. For the last region the loop does nothing and only the count drops.
  for (int i = j; i < n; ++i) {
    info.excl_low[static_cast<std::size_t>(i - 1)] = info.excl_low[static_cast<std::size_t>(i)];
    info.excl_high[static_cast<std::size_t>(i - 1)] = info.excl_high[static_cast<std::size_t>(i)];
  }
  info.n_excl = n - 1;
}

// Call it after the regions have changed, since the tree is built from them. The admin dialog is
// selected last so that control calls after the redraw reach it.
void rebuild_and_redraw() {
  Build_Excluded_Region_Tree();
  plot_engine::Plot_Redraw();
  guikit::dialog_select(Dialog_Admin);
}

void delete_selected() {
  // Preset to an id no node has, so that without a selection the function returns below.
  int id = -1;
  std::string text;
  guikit::tree_get_selected(Tree, id, text);
  if (id <= 0) return;
  // Undoes the id built in Build_Excluded_Region_Tree: 3 * Node_Scale + 2 gives profile 3, region
  // 2. This holds only while region numbers stay below Node_Scale. The placeholder node of a
  // profile without regions cannot be deleted.
  const int p = id / Node_Scale, j = id % Node_Scale;
  if (p < 1 || p > ps::Loaded_Profiles() || j == No_Region_Node) return;
  auto& info = ps::Profile_Info(p);
  // A count of zero or less ends here too, so selecting a profile without regions asks no
  // question.
  if (info.n_excl <= 0 || j > info.n_excl) return;
  const std::string name = Profile_Name(p);
  // A remainder of 0 is the profile's own node and stands for all its regions.
  if (j >= 1) {
    if (!confirmed(std::string("Do you want to delete the excluded region") + CR + "No " +
                   runtime::Format_Text("(i3)", {j}) + " of profile: " + name + " ?"))
      return;
    remove_region(info, j);
  } else {
    if (!confirmed(std::string("Do you want to delete ALL excluded regions") + CR + "of profile: " + name + " ?"))
      return;
    clear_regions(info);
  }
  rebuild_and_redraw();
}

// One question covers all profiles; after a refusal nothing is changed or redrawn.
void delete_all() {
  if (!confirmed(std::string("Do you want to delete ALL excluded regions") + CR + "of ALL profiles?")) return;
  for (int p = 1; p <= ps::Loaded_Profiles(); ++p) clear_regions(ps::Profile_Info(p));
  rebuild_and_redraw();
}

// Both limits read and finite; otherwise the dialog stays open with a message.
bool read_limits(float& from, float& to) {
  double a = 0, b = 0;
  const bool ok_a = guikit::field_get_real(Field_From, a), ok_b = guikit::field_get_real(Field_To, b);
  // The bound lies just below the largest float, so the casts below cannot overflow: 1e39 is a
  // finite double but is refused here.
  if (!ok_a || !ok_b || !std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 3.4e38 || std::fabs(b) > 3.4e38) {
    messages::Show_Error("ERROR: the limits of the excluded region must be numbers");
    return false;
  }
  from = static_cast<float>(a);
  to = static_cast<float>(b);
  return true;
}

// Only ever clears failed, so the caller must set it to true beforehand, as Add_Excluded_Region
// does.
void add_to_ticked(float from, float to, bool& failed, std::string& message) {
  std::vector<int> ticked;
  guikit::grid_get_check_column(Grid_Add, Column_Tick, ticked);
  const int n = std::min(ps::Loaded_Profiles(), static_cast<int>(ticked.size()));
  bool any = false;
  // A pass of its own, so that a missing tick is reported before any profile is changed.
  for (int p = 1; p <= n; ++p) any = any || ticked[static_cast<std::size_t>(p - 1)] == 1;
  if (!any) {
    message = "ERROR: No profile selected to add excluded region";
    return;
  }
  for (int p = 1; p <= n; ++p) {
    if (ticked[static_cast<std::size_t>(p - 1)] != 1) continue;
    auto& info = ps::Profile_Info(p);
    // A full profile is reported and skipped while the other ticked ones still get the region;
    // failed is cleared in either case.
    if (info.n_excl >= ps::Max_Excluded_Regions) {
      messages::Show_Error("Profile No " + runtime::Format_Text("(i5)", {p}) + " has too many Excluded Regions");
      continue;
    }
    // A negative count is taken as none. The region goes to the end, without sorting or merging: a
    // count of 2 becomes 3 and the limits go to index 2.
    info.n_excl = std::max(info.n_excl, 0) + 1;
    info.excl_low[static_cast<std::size_t>(info.n_excl - 1)] = from;
    info.excl_high[static_cast<std::size_t>(info.n_excl - 1)] = to;
  }
  failed = false;
}

}  // namespace

std::string Excluded_Region_Label(int j, float low, float high) {
  // Two digits suffice up to 99; from 100 on the wider field is needed. Region 1 from 10 to 12.5
  // reads "( 1)     10.0000 /     12.5000".
  std::string s = trimmed("(" + runtime::Format_Text(j < 100 ? "(i2)" : "(i3)", {j}) + ")");
  s = trimmed(s + runtime::Format_Text("(f12.4)", {low}));
  s = trimmed(s + " /");
  return trimmed(s + runtime::Format_Text("(f12.4)", {high}));
}

void Build_Excluded_Region_Tree() {
  guikit::dialog_select(Dialog_Admin);
  guikit::tree_clear(Tree);
  for (int p = 1; p <= ps::Loaded_Profiles(); ++p) {
    // The profile's node comes first because its regions name it as their parent. Region j gets
    // node + j, and delete_selected relies on this sum, so the two must change together.
    const int node = p * Node_Scale;
    guikit::tree_insert(Tree, node, 0, guikit::Tree_Last, Profile_Name(p));
    const auto& info = ps::Profile_Info(p);
    const int n = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
    if (n == 0) {
      // No_Region_Node must differ from every region number, or delete_selected would take a
      // region for this placeholder.
      guikit::tree_insert(Tree, node + No_Region_Node, node, guikit::Tree_Last, "No excluded regions");
      continue;
    }
    for (int j = 1; j <= n; ++j)
      guikit::tree_insert(Tree, node + j, node, guikit::Tree_Last,
                          Excluded_Region_Label(j, info.excl_low[static_cast<std::size_t>(j - 1)],
                                                info.excl_high[static_cast<std::size_t>(j - 1)]));
  }
}

void Admin_Excluded_Regions() {
  if (!guikit::dialog_load(Dialog_Admin)) return;
  Build_Excluded_Region_Tree();
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  std::string message;
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog_Admin);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_Admin) continue;
    // OK and Cancel do the same: deletions and insertions have already taken effect, and closing
    // undoes none of them.
    if (m.value1 == guikit::Button_Ok || m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == Button_Delete) {
      delete_selected();
    } else if (m.value1 == Button_Delete_All) {
      delete_all();
    } else if (m.value1 == Button_Insert) {
      // Both limits start at 0 for the user to overwrite.
      bool failed = true;
      Add_Excluded_Region(0.0f, 0.0f, failed, message);
      guikit::dialog_select(Dialog_Admin);
      // A cancelled insertion is silent; other failures are shown here, since Add_Excluded_Region
      // returns them as text after closing its dialog.
      if (!failed) rebuild_and_redraw();
      else if (message != "Cancelled") messages::Show_Error(message);
    }
  }
  guikit::dialog_select(Dialog_Admin);
  guikit::dialog_unload();
}

void Add_Excluded_Region(float a, float b, bool& failed, std::string& message) {
  // Set first, so a dialog that cannot be loaded, a close request and Cancel all end with this
  // result.
  failed = true;
  message = "Cancelled";
  // The proposed limits may come in either order: 30 and 20 appear as 20 and 30. Limits typed by
  // the user are not exchanged but tested below.
  const float from = std::min(a, b), to = std::max(a, b);
  if (!guikit::dialog_load(Dialog_Add)) return;
  const int n = ps::Loaded_Profiles();
  guikit::grid_set_rows(Grid_Add, n);
  guikit::field_put_real(Field_From, from);
  guikit::field_put_real(Field_To, to);
  for (int p = 1; p <= n; ++p) {
    guikit::grid_set_row_label(Grid_Add, p, runtime::Format_Text("(i4)", {p}));
    guikit::grid_put_text(Grid_Add, 1, p, Profile_Name(p));
    guikit::grid_put_text(Grid_Add, 2, p, ps::Profile_Info(p).origin.view());
    guikit::grid_put_check(Grid_Add, Column_Tick, p, false);
  }
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog_Add);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_Add) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == Button_Select_All || m.value1 == Button_Deselect_All) {
      for (int p = 1; p <= n; ++p) guikit::grid_put_check(Grid_Add, Column_Tick, p, m.value1 == Button_Select_All);
    } else if (m.value1 == guikit::Button_Ok) {
      float lo = 0, hi = 0;
      // Unreadable limits keep the dialog open for another try; read_limits has already shown the
      // message.
      if (!read_limits(lo, hi)) {
        guikit::dialog_select(Dialog_Add);
        continue;
      }
      // Equal limits are refused as well: 20 and 20 give the error. From here the dialog closes
      // whatever the outcome, and failed and message carry it to the caller.
      if (lo >= hi) message = "ERROR: minimal X value >= maximal X value";
      else add_to_ticked(lo, hi, failed, message);
      break;
    }
  }
  guikit::dialog_select(Dialog_Add);
  guikit::dialog_unload();
}

}  // namespace qv::pattern_operations
