#include "plotter/pattern_operations/profile_arithmetic.h"

#include <algorithm>
#include <cstddef>

#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_redraw.h"

namespace qv::pattern_operations {

namespace ps = plot_state;
using ps::Diffraction_Pattern_Type;

namespace {

// The variance of point i of p; false when p carries no uncertainties for it.
bool variance(const Diffraction_Pattern_Type& p, std::size_t i, float& v) {
  if (!p.has_sigma || i >= p.sigma.size()) return false;
  const float s = p.sigma[i];
  v = p.sigma_is_variance ? s : s * s;
  return true;
}

bool carries_variances(const Diffraction_Pattern_Type& p) { return p.has_sigma && p.sigma.size() >= p.y.size(); }

void drop_variances(Diffraction_Pattern_Type& p) {
  std::vector<float>().swap(p.sigma);
  p.has_sigma = false;
}

// The profiles after the first one, with how far each one adds.
struct Sum_Inputs {
  std::vector<const float*> x, y;
  std::vector<std::size_t> adds;  // points of q added: min(the sum's length, q's intensities)
};

// Adds the intensities of the profiles `in` to the sum `out`, one profile
// after another (so every point takes them in the order of the selection),
// comparing their grids (n points each) with x1 when `compare`; true when
// every grid compared equals x1.
bool add_profiles(const float* x1, std::size_t n, float* out, const Sum_Inputs& in, bool compare) {
  bool same = true;
  for (std::size_t k = 0; k < in.y.size(); ++k) {
    if (compare) same = same && std::equal(x1, x1 + n, in.x[k]);
    const float* yq = in.y[k];
    for (std::size_t i = 0; i < in.adds[k]; ++i) out[i] = out[i] + yq[i];
  }
  return same;
}

// The variances of p (squared first when p keeps standard deviations), one
// for each intensity; p carries them.
std::vector<float> variances_of(const Diffraction_Pattern_Type& p) {
  std::vector<float> var(p.sigma.begin(), p.sigma.begin() + static_cast<std::ptrdiff_t>(p.y.size()));
  if (!p.sigma_is_variance)
    for (float& v : var) v = v * v;
  return var;
}

// Adds the variances of q to var, point by point; q carries them.
void add_variances(std::vector<float>& var, const Diffraction_Pattern_Type& q) {
  const float* s = q.sigma.data();
  float* v = var.data();
  const std::size_t count = std::min(var.size(), q.y.size());
  if (q.sigma_is_variance)
    for (std::size_t i = 0; i < count; ++i) v[i] = v[i] + s[i];
  else
    for (std::size_t i = 0; i < count; ++i) v[i] = v[i] + s[i] * s[i];
}

void fail(bool& error, std::string& message, std::string_view text) {
  error = true;
  message = text;
}

}  // namespace

void Sum_Average_Selected(int mode, const std::vector<int>& selection, bool& error, std::string& message) {
  error = true;
  const std::size_t m = selection.size();
  if (m == 0) return fail(error, message, "ERROR: No profile selected to make sum/average");
  if (m == 1) return fail(error, message, "ERROR: Only one profile selected to make sum/average");
  // Read only: mutable access would clear the grid stamps.
  const auto& list = ps::Profile_Pattern;
  const int r = selection[0];
  const auto& first = list.read(r);
  for (std::size_t j = 1; j < m; ++j)
    if (list.read(selection[j]).x.size() != first.x.size())
      return fail(error, message, "ERROR: The X step size of selected profiles are not equal");

  // The grids are compared and the intensities added into a work copy: the
  // list changes only once every check holds. Grids found equal are stamped
  // so: while none of them is written, a later call knows them equal
  // without reading them, and only adds.
  bool with_variances = true;
  for (const int k : selection) with_variances = with_variances && carries_variances(list.read(k));
  std::vector<float> sum = first.y, var;
  if (with_variances) var = variances_of(first);
  const float* x1 = first.x.data();
  const std::size_t n = first.x.size();
  Sum_Inputs in;
  bool compare = false;
  for (std::size_t j = 1; j < m; ++j) {
    const auto& q = list.read(selection[j]);
    in.x.push_back(q.x.data());
    in.y.push_back(q.y.data());
    in.adds.push_back(std::min(sum.size(), q.y.size()));
    compare = compare || !list.grids_known_equal(r, selection[j]);
  }
  if (!add_profiles(x1, n, sum.data(), in, compare))
    return fail(error, message, "ERROR: The points of selected profiles are at different positions ");
  if (compare)
    for (std::size_t j = 1; j < m; ++j) ps::Profile_Pattern.record_equal_grids(r, selection[j]);
  if (with_variances)
    for (std::size_t i = 1; i < m; ++i) add_variances(var, list.read(selection[i]));
  if (!List_Has_Room(message)) return;

  const int k = Append_Copy_Of(r);
  auto& p = ps::Profile_Pattern(k);
  p.y.swap(sum);
  auto& info = ps::Profile_Info(k);
  const float fm = static_cast<float>(m);
  if (mode == 0) {
    p.title = "Summation of profiles ";
    info.origin = "SUMM";
    info.profile_file = "<summation>";
  } else {
    for (float& v : p.y) v = v / fm;
    for (float& v : var) v = v / (fm * fm);
    p.title = "Average of profiles ";
    info.origin = "AVER";
    info.profile_file = "<Average>";
  }
  if (with_variances) {
    p.sigma.swap(var);
    p.sigma_is_variance = true;
  } else {
    drop_variances(p);
  }
  Set_Y_Range(p);
  // The new profile's grid is the first one's, copied whole; p is not
  // written after this.
  ps::Profile_Pattern.copy_grid_stamp(r, k);
  error = false;
}

void Difference_Of(int a, int b, bool& error, std::string& message) {
  error = true;
  if (Type_Is(a, "PRF") || Type_Is(a, "MONO") || Type_Is(b, "PRF") || Type_Is(b, "MONO"))
    return fail(error, message, "Difference operation in PRF file is not permitted");
  const auto& pa = ps::Profile_Pattern.read(a);
  const auto& pb = ps::Profile_Pattern.read(b);
  if (pa.x.size() != pb.x.size()) return fail(error, message, "Size of selected profiles must be the same");
  if (!ps::Profile_Pattern.grids_equal(a, b)) return fail(error, message, "X arrays of each profiles are diferents");
  if (!List_Has_Room(message)) return;

  const bool with_variances = carries_variances(pa) && carries_variances(pb);
  const std::string title = "Difference of profiles: " + Profile_Name(a) + " - " + Profile_Name(b);
  const int n = Append_Copy_Of(a);
  auto& p = ps::Profile_Pattern(n);
  const auto& q = ps::Profile_Pattern.read(b);  // b may be a itself: read before any change below
  const std::size_t count = std::min(p.y.size(), q.y.size());
  for (std::size_t i = 0; i < count; ++i) p.y[i] = p.y[i] - q.y[i];
  if (with_variances) {
    for (std::size_t i = 0; i < count; ++i) {
      float va = 0, vb = 0;
      variance(p, i, va);
      variance(q, i, vb);
      p.sigma[i] = va + vb;
    }
    p.sigma_is_variance = true;
  } else {
    drop_variances(p);
  }
  Set_Y_Range(p);
  p.title = title;
  auto& info = ps::Profile_Info(n);
  info.origin = "DIFF";
  info.profile_file = "<difference>";
  ps::Profile_Pattern.copy_grid_stamp(a, n);  // a's grid, copied whole
  error = false;
}

std::string Difference_List_Item(int k) {
  std::string item = runtime::Format_Text("(i5)", {k}) + ". " + Profile_Name(k);
  if (item.size() > 20) item.resize(20);
  return item;
}

// ---- The dialogs ----------------------------------------------------------------

namespace {

constexpr int Dialog_Sum = 141;
constexpr int Field_Sum_Label = 1338;
constexpr int Grid_Sum = 1331;
constexpr int Button_Select_All = 1332;
constexpr int Button_Deselect_All = 1333;
constexpr int Column_Sel = 4;

constexpr int Dialog_Difference = 139;
constexpr int List_A = 1226;
constexpr int List_B = 1227;

}  // namespace

void Sum_Average_Profiles(int mode, bool& error, std::string& message) {
  error = true;
  const int n = ps::Loaded_Profiles();
  if (n == 0) {
    message = "Cancelled";
    return;
  }
  if (!List_Has_Room(message)) return;
  if (!guikit::dialog_load(Dialog_Sum)) {
    message = "Cancelled";
    return;
  }
  guikit::field_put_text(Field_Sum_Label, mode != 0 ? "Average of profiles" : "Sum of profiles");
  guikit::grid_set_rows(Grid_Sum, n);
  for (int k = 1; k <= n; ++k) {
    guikit::grid_put_text(Grid_Sum, 1, k, Profile_Name(k));
    guikit::grid_put_text(Grid_Sum, 2, k, ps::Profile_Info(k).origin.trimmed());
    guikit::grid_put_int(Grid_Sum, 3, k, static_cast<int>(ps::Profile_Pattern.read(k).x.size()));
    guikit::grid_put_check(Grid_Sum, Column_Sel, k, false);
    if (Is_Calculated(k)) guikit::grid_set_cell_state(Grid_Sum, Column_Sel, k, guikit::Field_State::Read_Only);
  }
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_Sum) continue;
    guikit::dialog_select(Dialog_Sum);
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == Button_Deselect_All) {
      for (int k = 1; k <= n; ++k) guikit::grid_put_check(Grid_Sum, Column_Sel, k, false);
    } else if (m.value1 == Button_Select_All) {
      for (int k = 1; k <= n; ++k)
        if (!Is_Calculated(k)) guikit::grid_put_check(Grid_Sum, Column_Sel, k, true);
    } else if (m.value1 == guikit::Button_Ok) {
      ok = true;
      break;
    }
  }
  if (ok) {
    std::vector<int> ticked;
    guikit::grid_get_check_column(Grid_Sum, Column_Sel, ticked);
    std::vector<int> selection;
    for (std::size_t k = 0; k < ticked.size() && static_cast<int>(k) < n; ++k)
      if (ticked[k] != 0) selection.push_back(static_cast<int>(k) + 1);
    Sum_Average_Selected(mode, selection, error, message);
  } else {
    message = "Cancelled";
  }
  guikit::dialog_select(Dialog_Sum);
  guikit::dialog_unload();
}

void Difference_Profiles(bool& error, std::string& message) {
  error = true;
  const int n = ps::Loaded_Profiles();
  if (n == 0) {
    message = "Cancelled";
    return;
  }
  if (!List_Has_Room(message)) return;
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) items.push_back(Difference_List_Item(k));
  if (!guikit::dialog_load(Dialog_Difference)) {
    message = "Cancelled";
    return;
  }
  guikit::field_put_options(List_A, items, 1);
  guikit::field_put_options(List_B, items, 1);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  if (guikit::dialog_exit_button() != guikit::Button_Ok) {
    message = "Cancelled";
  } else {
    int a = 0, b = 0;
    guikit::field_get_option(List_A, a);
    guikit::field_get_option(List_B, b);
    if (a < 1 || a > n || b < 1 || b > n) message = "Cancelled";
    else Difference_Of(a, b, error, message);
  }
  guikit::dialog_select(Dialog_Difference);
  guikit::dialog_unload();
}

}  // namespace qv::pattern_operations
