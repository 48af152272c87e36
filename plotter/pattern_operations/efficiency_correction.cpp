/*
 * Corrects the points of every loaded profile from a table read from a file, and runs a grid
 * dialog that shifts X and scales Y of ticked profiles. In the first command the longest profile
 * sets the table's size, the file is parsed completely, and the points are touched only once it
 * has been accepted. In the second, the set, select and normalize buttons change only grid cells;
 * Apply passes each ticked row to Shift_Multiply_Profile, which changes the points and the running
 * totals of that list position. Save writes those totals, not the cells.
 */
#include "plotter/pattern_operations/efficiency_correction.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstddef>

#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/units.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_redraw.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

// An empty string is blank too. A carriage return would count as content, so the reader strips
// line ends before it asks.
bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::string where(std::string_view file, long line, int field, std::string_view what) {
  return "ERROR in the efficiency file " + std::string(runtime::Trim_Right(file)) + ", line " + std::to_string(line) +
         ", field " + std::to_string(field) + " (" + std::string(what) + "): ";
}

// A NaN of its own payload, which no read of a number gives.
const float Unread = std::bit_cast<float>(std::uint32_t{0x7fc0dea1u});
// The bits are compared because a NaN never equals itself, so v == Unread would be false even for
// an untouched value. Testing for just any NaN would mix up a missing value with one that was read
// and is not finite, which gets its own message.
bool unread(float v) { return std::bit_cast<std::uint32_t>(v) == std::bit_cast<std::uint32_t>(Unread); }

constexpr std::string_view Field_Names[3] = {"point number", "additive correction", "efficiency"};

}  // namespace

bool Read_Efficiency_Records(const runtime::Record_Source& next, std::string_view file_name, int npmax,
                             Efficiency_Table& table, std::string& message) {
  // The start values are neutral in x + add and y / eff, so a point without a line stays
  // unchanged. A negative npmax gives empty vectors, and the range check below then refuses every
  // point number.
  std::vector<float> add(static_cast<std::size_t>(std::max(npmax, 0)), 0.0f);
  std::vector<float> eff(add.size(), 1.0f);
  std::string record;
  long line = 0;
  for (;;) {
    const int io = next(record);
    if (io == runtime::Io_End_Of_File) break;
    ++line;
    if (io != runtime::Io_Ok) {
      message = "ERROR reading the efficiency file " + std::string(runtime::Trim_Right(file_name)) + " at line " +
                std::to_string(line);
      return false;
    }
    while (!record.empty() && (record.back() == '\r' || record.back() == '\n')) record.pop_back();
    if (blank(record)) continue;
    // The values one by one, so that the failing field can be named; the
    // sentinels catch a value that a list read leaves alone ("5 /", "5,,1").
    int j = INT_MIN;
    float a = Unread, e = Unread;
    int field = 0;
    // The record is read again from its start with one, two and then three targets; the first read
    // that fails or leaves its last target at the sentinel gives the field. For "5 /" j becomes 5,
    // but a stays Unread, so field is 2; "7 0.1" fills a and fails on e, so field is 3.
    if (runtime::List_Read_Text(record, {j}) != runtime::Io_Ok || j == INT_MIN) field = 1;
    else if (runtime::List_Read_Text(record, {j, a}) != runtime::Io_Ok || unread(a)) field = 2;
    else if (runtime::List_Read_Text(record, {j, a, e}) != runtime::Io_Ok || unread(e)) field = 3;
    if (field != 0) {
      message = where(file_name, line, field, Field_Names[field - 1]) + "no number can be read";
      return false;
    }
    // Must come before the stores below, which use j - 1 as an index without a further check.
    if (j < 1 || j > npmax) {
      message = where(file_name, line, 1, Field_Names[0]) + std::to_string(j) + " lies outside 1 to " +
                std::to_string(npmax);
      return false;
    }
    // When both values are not finite, the additive correction (field 2) is the one named.
    if (!std::isfinite(a) || !std::isfinite(e)) {
      field = std::isfinite(a) ? 3 : 2;
      message = where(file_name, line, field, Field_Names[field - 1]) + "the value is not finite";
      return false;
    }
    add[static_cast<std::size_t>(j - 1)] = a;
    eff[static_cast<std::size_t>(j - 1)] = e;
  }
  // Reached only at the end of the file; the returns above leave the caller's table untouched
  // because the values were gathered in local vectors.
  table.add = std::move(add);
  table.eff = std::move(eff);
  return true;
}

bool Read_Efficiency_File(std::string_view path, int npmax, Efficiency_Table& table, std::string& message) {
  const std::string name(runtime::Trim_Right(path));
  int u = -1;
  // u starts at -1, and a unit still negative after this call takes the same path as a failed
  // open.
  text::Get_Free_Unit(u);
  runtime::Open_Options o;
  // Old requires an existing file, so a mistyped name is an error and does not create an empty
  // file.
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (u < 0 || runtime::Open_Unit(u, name, o) != runtime::Io_Ok) {
    message = "ERROR opening the file " + name;
    return false;
  }
  // The result is held in ok so that the unit is closed after a refused file as well as after an
  // accepted one.
  const bool ok = Read_Efficiency_Records([u](std::string& r) { return runtime::Read_Record(u, r); }, name, npmax,
                                          table, message);
  runtime::Close_Unit(u);
  return ok;
}

void Apply_Efficiency_Table(const Efficiency_Table& table) {
  const int n = ps::Loaded_Profiles();
  for (int k = 1; k <= n; ++k) {
    auto& p = ps::Profile_Pattern(k);
    // Stops at the shorter of profile and table. Only the length of add is tested, so eff must be
    // as long, as the reader makes it.
    const std::size_t count = std::min(static_cast<std::size_t>(Point_Count(p)), table.add.size());
    for (std::size_t j = 0; j < count; ++j) {
      // The floor also catches zero and negative efficiencies, so the divisions below neither
      // divide by zero nor change the sign of y.
      const float e = table.eff[j] < 0.0001f ? 1.0f : table.eff[j];
      p.x[j] = p.x[j] + table.add[j];
      p.y[j] = p.y[j] / e;
      // Errors scale with y, variances with the square. For e = 0.5 a y of 100 becomes 200, a
      // standard deviation of 10 becomes 20 and a variance of 100 becomes 400.
      if (p.has_sigma && j < p.sigma.size()) p.sigma[j] = p.sigma_is_variance ? p.sigma[j] / (e * e) : p.sigma[j] / e;
    }
    // Each point may have moved by its own amount, so the old limits cannot simply be shifted or
    // scaled.
    Set_Ranges_From_Points(p);
  }
}

void Apply_Efficiency_Correction(bool& error, std::string& message) {
  // Stays true through every early return and is cleared only after the profiles have been
  // corrected.
  error = true;
  const int n = ps::Loaded_Profiles();
  if (n == 0) {
    message = "Cancelled";
    return;
  }
  int npmax = 0;
  // A point number valid for the longest profile is accepted even if shorter profiles lack it;
  // Apply_Efficiency_Table skips it there.
  for (int k = 1; k <= n; ++k) npmax = std::max(npmax, Point_Count(ps::Profile_Pattern.read(k)));
  if (npmax == 0) {
    message = "ERROR zero points in profiles!";
    return;
  }
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Input Efficiency File |*.eff;*.xy|",
                           "Select Eff files to open", "", path)) {
    message = "Cancelled";
    return;
  }
  Efficiency_Table table;
  if (!Read_Efficiency_File(path, npmax, table, message)) return;
  Apply_Efficiency_Table(table);
  error = false;
}

// ---- The multiply-shift grid ------------------------------------------------------

void Shift_Multiply_Profile(int k, float s, float m) {
  auto& p = ps::Profile_Pattern(k);
  for (float& v : p.x) v = v + s;
  for (float& v : p.y) v = v * m;
  if (p.has_sigma) {
    // The sign of m must not reach the errors: for m = -2 a standard deviation of 3 becomes 6 and
    // a variance of 9 becomes 36.
    const float f = p.sigma_is_variance ? m * m : std::fabs(m);
    for (float& v : p.sigma) v = v * f;
  }
  p.xmin = p.xmin + s;
  p.xmax = p.xmax + s;
  p.ymin = p.ymin * m;
  p.ymax = p.ymax * m;
  // A negative multiplier reverses the order: limits 1 and 5 times -2 give -2 and -10, exchanged
  // to -10 and -2.
  if (p.ymin > p.ymax) std::swap(p.ymin, p.ymax);
  auto& info = ps::Profile_Info(k);
  // The regions move with x so that they keep covering the same points. The clamp keeps the index
  // inside the arrays whatever the count says.
  const int regions = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
  for (int r = 0; r < regions; ++r) {
    info.excl_low[static_cast<std::size_t>(r)] += s;
    info.excl_high[static_cast<std::size_t>(r)] += s;
  }
  // Successive calls add up: shifts 0.1 and 0.2 total 0.3, multipliers 2 and 3 total 6.
  Total_Shift(k) = Total_Shift(k) + s;
  Total_Multiplier(k) = Total_Multiplier(k) * m;
}

// The reciprocal is written because an efficiency divides y: a total multiplier of 4 is saved as
// 0.25000.
std::vector<std::string> Shift_Multiplier_Lines() {
  std::vector<std::string> lines;
  const int n = ps::Loaded_Profiles();
  for (int k = 1; k <= n; ++k)
    lines.push_back(runtime::Format_Text("(i5,2f14.5)", {k, Total_Shift(k), 1.0f / Total_Multiplier(k)}));
  return lines;
}

namespace {

constexpr int Dialog_Grid = 159;
constexpr int Grid = 1527;
constexpr int Column_Name = 1, Column_Sel = 2, Column_Shift = 3, Column_Multiplier = 4;
constexpr int Field_Shift = 1530, Field_Multiplier = 1531, Field_Maximum = 1666;
constexpr int Button_Set_Shift = 1528, Button_Set_Multiplier = 1529, Button_Normalize = 1665;
constexpr int Button_Select_All = 1332, Button_Deselect_All = 1333;
constexpr int Button_Apply = 1532, Button_Close = 1533, Button_Save = 1534;

// Applies the grid's values to the ticked rows; false when none is ticked.
bool apply_grid(int n) {
  // The result tells whether a row was ticked, not whether it was applied: a ticked row with an
  // unreadable value still counts.
  std::vector<int> ticked;
  guikit::grid_get_check_column(Grid, Column_Sel, ticked);
  bool any = false;
  for (int k = 1; k <= n && k <= static_cast<int>(ticked.size()); ++k) {
    if (ticked[static_cast<std::size_t>(k - 1)] == 0) continue;
    any = true;
    double s = 0, m = 1;
    // Both cells are read before anything is changed, so a bad multiplier cannot leave a profile
    // shifted but not scaled.
    if (!guikit::grid_get_real(Grid, Column_Shift, k, s) || !guikit::grid_get_real(Grid, Column_Multiplier, k, m)) {
      messages::Show_Error("The X-Shift or Y-Multp of row " + std::to_string(k) + " cannot be read: " +
                           Profile_Name(k) + " is left as it was");
      continue;
    }
    // The cells keep their values afterwards, so a second Apply shifts and multiplies once more.
    Shift_Multiply_Profile(k, static_cast<float>(s), static_cast<float>(m));
  }
  return any;
}

// Fills the multiplier cells of all rows, ticked or not; the profiles change only on Apply. A
// wanted maximum of 1000 and a ymax of 250 give 4.
void normalize_maxima(int n) {
  double v = 0;
  guikit::field_get_real(Field_Maximum, v);
  std::string refused;
  for (int k = 1; k <= n; ++k) {
    const float ymax = ps::Profile_Pattern.read(k).ymax;
    if (ymax > 0.0f) {
      guikit::grid_put_real(Grid, Column_Multiplier, k, static_cast<float>(v) / ymax);
    } else {
      guikit::grid_put_real(Grid, Column_Multiplier, k, 1.0);
      // Collected so that one warning names all such profiles.
      refused += std::string(1, CR) + "  " + std::to_string(k) + ". " + Profile_Name(k);
    }
  }
  if (!refused.empty())
    messages::Show_Warning("The maximum of these profiles is zero or below: their Y-Multp stays 1" + refused);
}

}  // namespace

void Multiply_Shift_Normalize(bool& error, std::string& message) {
  error = true;
  const int n = ps::Loaded_Profiles();
  if (n == 0) {
    message = "Cancelled";
    return;
  }
  if (!guikit::dialog_load(Dialog_Grid)) {
    message = "Cancelled";
    return;
  }
  // Row k stands for list position k, and n is read once for the whole dialog. The cells start at
  // shift 0 and multiplier 1, which change nothing.
  guikit::grid_set_rows(Grid, n);
  for (int k = 1; k <= n; ++k) {
    guikit::grid_put_text(Grid, Column_Name, k, Profile_Name(k));
    guikit::grid_put_check(Grid, Column_Sel, k, false);
    guikit::grid_put_real(Grid, Column_Shift, k, 0.0);
    guikit::grid_put_real(Grid, Column_Multiplier, k, 1.0);
  }
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  error = false;
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Plot_Redraw);
    // Leaving reports "Cancelled", but what Apply has already changed stays in the profiles and
    // totals.
    if (m.kind == guikit::Message_Kind::Close_Request) {
      error = true;
      message = "Cancelled";
      break;
    }
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_Grid) continue;
    // The grid and field calls name no dialog, so the right one has to be selected first.
    guikit::dialog_select(Dialog_Grid);
    const int b = m.value1;
    if (b == Button_Select_All || b == Button_Deselect_All) {
      for (int k = 1; k <= n; ++k) guikit::grid_put_check(Grid, Column_Sel, k, b == Button_Select_All);
    } else if (b == Button_Set_Shift || b == Button_Set_Multiplier) {
      // The preset is the neutral value of the column; the result goes to every row, ticked or
      // not.
      double v = b == Button_Set_Shift ? 0.0 : 1.0;
      guikit::field_get_real(b == Button_Set_Shift ? Field_Shift : Field_Multiplier, v);
      for (int k = 1; k <= n; ++k)
        guikit::grid_put_real(Grid, b == Button_Set_Shift ? Column_Shift : Column_Multiplier, k, v);
    } else if (b == Button_Normalize) {
      normalize_maxima(n);
    } else if (b == Button_Apply) {
      error = false;
      // Apply without a tick ends the dialog and hands the message to the caller.
      if (!apply_grid(n)) {
        error = true;
        message = "ERROR: No profile selected to multiply";
        break;
      }
      plot_engine::Plot_Redraw();
    } else if (b == Button_Save) {
      // Covers every list position, and values typed but not yet applied are not included.
      if (!Write_Lines_Atomically(Efficiency_File_Name, Shift_Multiplier_Lines()))
        messages::Show_Error("Unable to write the file " + std::string(Efficiency_File_Name));
    } else if (b == Button_Close) {
      error = true;
      message = "Cancelled";
      break;
    }
  }
  guikit::dialog_select(Dialog_Grid);
  guikit::dialog_unload();
}

}  // namespace qv::pattern_operations
