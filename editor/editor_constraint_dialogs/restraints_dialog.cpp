// The Restraints Information dialog (139): range limits, linear restraints
// and the distance, angle and moment restraints of the phase the "Phase:"
// spinner shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_constraint_dialogs/editor_constraint_dialogs.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_names/name_decoder.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_constraint_dialogs {

namespace em = editor_model;
namespace cc = editor_code_cells;
namespace en = editor_names;
namespace gk = guikit;

namespace {

// Runs a modal-style loop over a dialog that copies restraints from the editor's model into grids
// and back. Edit_Restraints builds the list of parameter names, lets the fill functions load the
// pages, then handles messages until OK or Cancel. The grids hold the working data between filling
// and storing, and each store function reads its rows into local vectors before it writes the
// model. Range and linear restraints belong to the whole job, while the other three pages show one
// phase at a time and are stored and refilled when the phase spinner moves. Parameters appear by
// name in the grids and by number in the model, with variable_of and number_of translating between
// them.
constexpr int Restraints_Dialog = 139;
constexpr int Tab = 1508;
// Each page has its own count field, given as a literal further down: 1214 range, 1371 linear,
// 1256 distance, 1257 angle and 1258 moment. The fill functions, the stores, count_changed and the
// message loop must agree on these pairs.
constexpr int Range_Page = 294, Linear_Page = 296, Distance_Page = 297, Angle_Page = 311, Moment_Page = 312;
constexpr int Range_Grid = 1215, Linear_Grid = 1427, Distance_Grid = 1320, Angle_Grid = 1319, Moment_Grid = 1261;
constexpr char Undefined[] = "There are some fields undefined";

// Edit_Restraints fills this before any grid is filled, because variable_of searches it, and
// clears it when the dialog closes.
std::vector<std::string> Variables;  // entry 1 blank, then the four name lists

// Clamped so that a phase number taken from 1 to this count stays inside the phase tables,
// whatever the model's counter holds.
int phases() { return std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases); }

// Strips blanks only, from both ends; tabs and blanks inside the text stay. A text of blanks alone
// gives an empty string.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

gk::Field_State state(bool on) { return on ? gk::Field_State::Enabled : gk::Field_State::Disabled; }

// Tests a 1-based index, so 0 is out of range. The allocation test comes first, and the extent is
// asked only of an array that exists.
template <class T>
bool in_array(const em::Editor_Array<T, 1>& a, int i) {
  return a.allocated() && i >= 1 && i <= a.extent(1);
}

std::string nampar(int n) {
  const auto& a = em::Refinement_Arrays.NAMPAR;
  return in_array(a, n) ? std::string(a(n).trimmed()) : std::string();
}

// The list entry shown for parameter number n ("" for entry 1).
std::string variable_of(int n) {
  // An unallocated name array, a number outside it and a blank name all end as an empty cell.
  const std::string name = nampar(n);
  if (name.empty()) return {};
  // The search starts at index 1 to pass over the blank entry, and the first match wins. With at
  // most one phase an entry matches when it merely contains the stored name; with more phases the
  // two must be equal.
  for (std::size_t e = 1; e < Variables.size(); ++e) {
    const std::string v = trimmed(Variables[e]);
    if (phases() <= 1 ? v.find(name) != std::string::npos : v == name) return v;
  }
  return {};
}

// The parameter number of a variable's name; 0 when it names none.
int number_of(const std::string& name) {
  if (trimmed(name).empty()) return 0;
  en::Param_Ref r;
  // Starts as a failure, so the name counts as decoded only when the decoder sets the status to 0.
  int status = 1;
  en::Editor_Constraint_Param_Name(trimmed(name), r, status);
  if (status != 0) return 0;
  // The decoder tells which table holds the parameter, and the refinement code there carries its
  // number. A kind outside 1 to 4 leaves the code at zero.
  float c = 0.0f;
  if (r.kind == 1) c = em::Pattern_Tables.Global_Param_Code(r.slot, r.pattern);
  else if (r.kind == 2) c = em::Atom_Tables.Atom_Param_Code(r.slot, r.atom);
  else if (r.kind == 3) c = em::Phase_Pattern_Tables.Phase_Param_Code(r.phase, r.slot, r.pattern);
  else if (r.kind == 4) c = em::Phase_Tables.Prop_Vector_Code(r.vector, r.slot, r.phase);
  int n = 0;
  float m = 0.0f;
  // A code packs number and factor together: 20.5 splits into parameter 2 with factor 0.5, and
  // only the 2 is returned. Two names whose codes share a number therefore give the same
  // parameter.
  cc::Split_Code_Value(c, n, m);
  return n;
}

std::string relation_label(int r) {
  char b[32];
  std::snprintf(b, sizeof b, "Relation #%2d", r);
  return b;
}

// Reads: false when the cell holds no number (the kit's error cleared).
bool real_cell(int grid, int column, int row, float& v) {
  double d = 0.0;
  // A value that reads but is infinite or not a number counts as unreadable. On failure v keeps
  // what it held, so callers must test the result.
  const bool ok = gk::grid_get_real(grid, column, row, d) && std::isfinite(d);
  gk::clear_error();
  if (ok) v = static_cast<float>(d);
  return ok;
}
bool int_cell(int grid, int column, int row, int& v) {
  const bool ok = gk::grid_get_int(grid, column, row, v);
  gk::clear_error();
  return ok;
}
std::string text_cell(int grid, int column, int row) {
  std::string t;
  gk::grid_get_text(grid, column, row, t);
  gk::clear_error();
  return t;
}
int count_of(int field) {
  int n = 0;
  gk::field_get_int(field, n);
  // A negative count becomes 0, so the row loops of the callers do not run.
  return std::max(n, 0);
}

// Rotation code s and its list entry: |s| 1..24 entry |s| + 2, 25..36
// entry |s| + 3; C ticked for a negative code.
int entry_of_rotation(int s) {
  // The sign is dropped here and shown by the check box beside the list. Code -25 gives entry 28
  // with the box ticked, and code 24 gives entry 26; entry 27 belongs to no code.
  const int a = std::abs(s);
  if (a >= 1 && a <= 24) return a + 2;
  if (a >= 25 && a <= 36) return a + 3;
  // Zero and magnitudes above 36 fall back to the first entry, which rotation_of_entry does not
  // accept as a rotation.
  return 1;
}
bool rotation_of_entry(int e, bool c, int& s) {
  // Inverse of entry_of_rotation: entry 28 with c set gives 25 and then -25. Entries 1, 2 and 27,
  // and those above 39, are refused and leave s unchanged.
  if (e >= 3 && e <= 26) s = e - 2;
  else if (e >= 28 && e <= 39) s = e - 3;
  else return false;
  if (c) s = -s;
  return true;
}

// The text goes into one grid cell, and read_translation later reads the three numbers back from
// it, so the format decides how many decimals make the round trip.
std::string translation_text(const float t[3], std::string_view fmt) {
  return runtime::Format_Text(fmt, {t[0], t[1], t[2]});
}
// Blank: (0, 0, 0); otherwise three reals.
bool read_translation(const std::string& text, float t[3]) {
  if (trimmed(text).empty()) {
    t[0] = t[1] = t[2] = 0.0f;
    return true;
  }
  // The numbers are read into a local array and copied only once all three are finite, so a
  // refused text leaves t unchanged.
  float v[3] = {};
  if (runtime::List_Read_Text(text, {v[0], v[1], v[2]}) != runtime::Io_Ok) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  std::copy(v, v + 3, t);
  return true;
}

void size_grid(int page, int field, int grid, int n, bool labels) {
  // The page is selected before its field and grid are touched and is still selected on return.
  // The fill functions rely on that when they write cells straight afterwards.
  gk::dialog_select(page);
  gk::field_put_int(field, n);
  gk::field_set_state(grid, state(n > 0));
  gk::grid_set_rows(grid, n);
  if (labels)
    for (int r = 1; r <= n; ++r) gk::grid_set_row_label(grid, r, relation_label(r));
}

void fill_range() {
  const int n = std::max(em::Job_Controls.Nre, 0);
  size_grid(Range_Page, 1214, Range_Grid, n, true);
  auto& ra = em::Refinement_Arrays;
  for (int r = 1; r <= n; ++r) {
    // The limits are indexed by parameter, the step and the flag by row. If row 1 refers to
    // parameter 2, the row shows VLIM1(2) and VLIM2(2) but DVX(1) and JPOUT(1). A number outside
    // the array becomes 0, which leaves both limit cells unwritten.
    const int p = in_array(ra.ILI, r) ? ra.ILI(r) : 0;
    gk::grid_put_text(Range_Grid, 1, r, variable_of(p));
    if (in_array(ra.VLIM1, p)) gk::grid_put_real(Range_Grid, 2, r, ra.VLIM1(p));
    if (in_array(ra.VLIM2, p)) gk::grid_put_real(Range_Grid, 3, r, ra.VLIM2(p));
    if (in_array(ra.DVX, r)) gk::grid_put_real(Range_Grid, 4, r, ra.DVX(r));
    gk::grid_put_check(Range_Grid, 5, r, in_array(ra.JPOUT, r) && ra.JPOUT(r) != 0);
  }
}

void fill_linear() {
  const int n = std::clamp(em::Job_Controls.NLI, 0, em::Max_Linear_Restraints);
  size_grid(Linear_Page, 1371, Linear_Grid, n, true);
  for (int r = 1; r <= n; ++r) {
    const auto& l = em::Job_Tables.Linear_Restraints(r);
    gk::grid_put_text(Linear_Grid, 1, r, l.Name.trimmed());
    // Bounds the coefficient count before it is used as an index, and the grid shows the bounded
    // value.
    const int nc = std::clamp(l.N_Coeff, 0, em::Max_Linear_Coeffs);
    gk::grid_put_int(Linear_Grid, 2, r, nc);
    gk::grid_put_real(Linear_Grid, 3, r, l.Value);
    gk::grid_put_real(Linear_Grid, 4, r, l.Sigma);
    // Coefficient k takes two neighbouring columns: k = 1 uses 5 and 6, k = 2 uses 7 and 8. Pairs
    // beyond the row's own count are made read-only.
    for (int k = 1; k <= em::Max_Linear_Coeffs; ++k) {
      if (k <= nc) {
        gk::grid_put_real(Linear_Grid, 3 + 2 * k, r, l.Coeff[k - 1]);
        gk::grid_put_text(Linear_Grid, 4 + 2 * k, r, variable_of(l.Variable[k - 1]));
      } else {
        gk::grid_set_cell_state(Linear_Grid, 3 + 2 * k, r, gk::Field_State::Read_Only);
        gk::grid_set_cell_state(Linear_Grid, 4 + 2 * k, r, gk::Field_State::Read_Only);
      }
    }
  }
}

// The sign of Jbt is ignored, so 1, -1, 5 and -5 all count as magnetic.
bool magnetic(int k) { return std::abs(em::Phase_Tables.Jbt(k)) == 1 || std::abs(em::Phase_Tables.Jbt(k)) == 5; }

void fill_phase(int k) {
  auto& ph = em::Phase_Tables;
  // The spinner and the phase name are on the main dialog, so it is selected first; size_grid then
  // moves to each page in turn, and the last line comes back here.
  gk::dialog_select(Restraints_Dialog);
  gk::field_put_int(1507, k);
  gk::field_put_text(1254, ph.Phase_Name(k).trimmed());
  const int nd = std::clamp(ph.Dis(k), 0, em::Max_Restraints);
  size_grid(Distance_Page, 1256, Distance_Grid, nd, false);
  for (int r = 1; r <= nd; ++r) {
    const auto& d = ph.Distance_Restraints(r, k);
    gk::grid_put_text(Distance_Grid, 1, r, d.Atom1.trimmed());
    gk::grid_put_text(Distance_Grid, 2, r, d.Atom2.trimmed());
    gk::grid_put_option(Distance_Grid, 3, r, entry_of_rotation(d.Rotation2));
    gk::grid_put_check(Distance_Grid, 4, r, d.Rotation2 < 0);
    gk::grid_put_text(Distance_Grid, 5, r, translation_text(d.Translation2, "(3f9.4)"));
    gk::grid_put_real(Distance_Grid, 6, r, d.Distance);
    gk::grid_put_real(Distance_Grid, 7, r, d.Sigma);
  }
  // A magnetic phase shows its moment restraints, another its angle
  // restraints; a page the phase's kind does not show opens too when the
  // phase has restraints of it (the file counts both kinds in every phase),
  // so that OK does not drop them.
  const bool mag = magnetic(k);
  const int na = std::clamp(ph.Ang(k), 0, em::Max_Restraints);
  const int nm = std::clamp(ph.Mom(k), 0, em::Max_Restraints);
  gk::dialog_select(Restraints_Dialog);
  // The tabs belong to the main dialog, hence the selection just above. A non-magnetic phase with
  // two moment restraints gets both pages open; with none it gets only the angle page.
  gk::tab_set_enabled(Tab, Angle_Page, !mag || na > 0);
  gk::tab_set_enabled(Tab, Moment_Page, mag || nm > 0);
  // Sized and filled even when the tab is disabled, so the count fields always describe the phase
  // shown and store_phase can read every page without asking its kind.
  size_grid(Angle_Page, 1257, Angle_Grid, na, false);
  for (int r = 1; r <= na; ++r) {
    const auto& a = ph.Angle_Restraints(r, k);
    gk::grid_put_text(Angle_Grid, 1, r, a.Atom1.trimmed());
    gk::grid_put_text(Angle_Grid, 2, r, a.Atom2.trimmed());
    gk::grid_put_text(Angle_Grid, 3, r, a.Atom3.trimmed());
    gk::grid_put_option(Angle_Grid, 4, r, entry_of_rotation(a.Rotation2));
    gk::grid_put_check(Angle_Grid, 5, r, a.Rotation2 < 0);
    gk::grid_put_option(Angle_Grid, 6, r, entry_of_rotation(a.Rotation3));
    gk::grid_put_check(Angle_Grid, 7, r, a.Rotation3 < 0);
    gk::grid_put_text(Angle_Grid, 8, r, translation_text(a.Translation2, "(3f11.5)"));
    gk::grid_put_text(Angle_Grid, 9, r, translation_text(a.Translation3, "(3f11.5)"));
    gk::grid_put_real(Angle_Grid, 10, r, a.Angle);
    gk::grid_put_real(Angle_Grid, 11, r, a.Sigma);
  }
  size_grid(Moment_Page, 1258, Moment_Grid, nm, false);
  for (int r = 1; r <= nm; ++r) {
    const auto& m = ph.Moment_Restraints(r, k);
    gk::grid_put_text(Moment_Grid, 1, r, m.Atom.trimmed());
    gk::grid_put_real(Moment_Grid, 2, r, m.Moment);
    gk::grid_put_real(Moment_Grid, 3, r, m.Sigma);
  }
  gk::dialog_select(Restraints_Dialog);
}

// A row whose variable names no refined parameter is refused, naming it.
bool refuse_variable(int page_row, const char* what) {
  messages::Show_Information(std::string(Undefined) + ": " + what + " " + std::to_string(page_row) +
                             " names no refined parameter");
  // The result is always false, so a store can return this call directly.
  return false;
}

bool store_range() {
  gk::dialog_select(Range_Page);
  const int n = count_of(1214);
  auto& ra = em::Refinement_Arrays;
  struct Row {
    int p;
    float lo, hi, step;
    bool bp;
  };
  // Rows gather here while they are checked. The model changes only after the last row has passed,
  // so a refusal on row 3 leaves rows 1 and 2 unwritten too.
  std::vector<Row> rows;
  for (int r = 1; r <= n; ++r) {
    Row row{};
    if (!real_cell(Range_Grid, 2, r, row.lo) || !real_cell(Range_Grid, 3, r, row.hi) ||
        !real_cell(Range_Grid, 4, r, row.step)) {
      messages::Show_Information(Undefined);
      return false;
    }
    gk::grid_get_check(Range_Grid, 5, r, row.bp);
    row.p = number_of(text_cell(Range_Grid, 1, r));
    // The parameter number will index both limit arrays below, so it must lie inside each of them
    // as well as be positive.
    if (row.p < 1 || !in_array(ra.VLIM1, row.p) || !in_array(ra.VLIM2, row.p)) return refuse_variable(r, "Relation #");
    // The row number indexes these three arrays, so a count larger than they can hold is reported
    // before anything is written.
    if (!in_array(ra.ILI, r) || !in_array(ra.DVX, r) || !in_array(ra.JPOUT, r)) {
      messages::Show_Information("The model holds no more than " + std::to_string(ra.ILI.extent(1)) +
                                 " range limits");
      return false;
    }
    rows.push_back(row);
  }
  em::Job_Controls.Nre = n;
  for (int r = 1; r <= n; ++r) {
    const Row& row = rows[static_cast<std::size_t>(r - 1)];
    ra.ILI(r) = row.p;
    // Limits are kept per parameter: when two rows name the same one, the later row's limits
    // replace the earlier row's.
    ra.VLIM1(row.p) = row.lo;
    ra.VLIM2(row.p) = row.hi;
    ra.DVX(r) = row.step;
    ra.JPOUT(r) = row.bp ? 1 : 0;
  }
  return true;
}

bool store_linear() {
  gk::dialog_select(Linear_Page);
  // A count above the table's size is cut to it without a message, and the surplus rows are not
  // stored.
  const int n = std::min(count_of(1371), em::Max_Linear_Restraints);
  std::vector<em::Linear_Restraint_Type> rows;
  for (int r = 1; r <= n; ++r) {
    // A fresh record for every row, so coefficients from the previous row or from the model's old
    // entry are not carried over.
    em::Linear_Restraint_Type l;
    l.Name = trimmed(text_cell(Linear_Grid, 1, r));
    if (!int_cell(Linear_Grid, 2, r, l.N_Coeff) || !real_cell(Linear_Grid, 3, r, l.Value) ||
        !real_cell(Linear_Grid, 4, r, l.Sigma)) {
      messages::Show_Information(Undefined);
      return false;
    }
    // Must come before the loop, which uses the count to index Coeff and Variable.
    l.N_Coeff = std::clamp(l.N_Coeff, 0, em::Max_Linear_Coeffs);
    for (int k = 1; k <= l.N_Coeff; ++k) {
      if (!real_cell(Linear_Grid, 3 + 2 * k, r, l.Coeff[k - 1])) {
        messages::Show_Information(Undefined);
        return false;
      }
      l.Variable[k - 1] = number_of(text_cell(Linear_Grid, 4 + 2 * k, r));
      if (l.Variable[k - 1] < 1) return refuse_variable(r, "Relation #");
    }
    rows.push_back(l);
  }
  // Reached only when every row has been read, so the count and the rows change together.
  em::Job_Controls.NLI = n;
  for (int r = 1; r <= n; ++r) em::Job_Tables.Linear_Restraints(r) = rows[static_cast<std::size_t>(r - 1)];
  return true;
}

bool rotation_cell(int grid, int column, int row, int& s) {
  int e = 0;
  gk::grid_get_option(grid, column, row, e);
  bool c = false;
  // The sign box must sit in the column just right of the rotation list: 3 and 4 in the distance
  // grid, 4 and 5 or 6 and 7 in the angle grid.
  gk::grid_get_check(grid, column + 1, row, c);
  gk::clear_error();
  if (rotation_of_entry(e, c, s)) return true;
  messages::Show_Information("Option no valid");
  return false;
}

// The pages of phase k into the model; false (the dialog stays) on a row
// that does not read.
bool store_phase(int k) {
  auto& ph = em::Phase_Tables;
  gk::dialog_select(Distance_Page);
  const int nd = std::min(count_of(1256), em::Max_Restraints);
  // All three pages are read into dist, ang and mom before any of them is stored, so a bad moment
  // row also holds back the distances and angles.
  std::vector<em::Distance_Restraint_Type> dist;
  for (int r = 1; r <= nd; ++r) {
    em::Distance_Restraint_Type d;
    d.Atom1 = trimmed(text_cell(Distance_Grid, 1, r));
    d.Atom2 = trimmed(text_cell(Distance_Grid, 2, r));
    if (!rotation_cell(Distance_Grid, 3, r, d.Rotation2)) return false;
    if (!read_translation(text_cell(Distance_Grid, 5, r), d.Translation2)) {
      messages::Show_Information("Three reals are expected");
      return false;
    }
    if (!real_cell(Distance_Grid, 6, r, d.Distance) || !real_cell(Distance_Grid, 7, r, d.Sigma)) return false;
    dist.push_back(d);
  }
  gk::dialog_select(Angle_Page);
  const int na = std::min(count_of(1257), em::Max_Restraints);
  std::vector<em::Angle_Restraint_Type> ang;
  for (int r = 1; r <= na; ++r) {
    em::Angle_Restraint_Type a;
    a.Atom1 = trimmed(text_cell(Angle_Grid, 1, r));
    a.Atom2 = trimmed(text_cell(Angle_Grid, 2, r));
    a.Atom3 = trimmed(text_cell(Angle_Grid, 3, r));
    if (!rotation_cell(Angle_Grid, 4, r, a.Rotation2) || !rotation_cell(Angle_Grid, 6, r, a.Rotation3)) return false;
    if (!read_translation(text_cell(Angle_Grid, 8, r), a.Translation2) ||
        !read_translation(text_cell(Angle_Grid, 9, r), a.Translation3)) {
      messages::Show_Information("Three reals are expected");
      return false;
    }
    if (!real_cell(Angle_Grid, 10, r, a.Angle) || !real_cell(Angle_Grid, 11, r, a.Sigma)) return false;
    ang.push_back(a);
  }
  gk::dialog_select(Moment_Page);
  const int nm = std::min(count_of(1258), em::Max_Restraints);
  std::vector<em::Moment_Restraint_Type> mom;
  for (int r = 1; r <= nm; ++r) {
    em::Moment_Restraint_Type m;
    m.Atom = trimmed(text_cell(Moment_Grid, 1, r));
    if (!real_cell(Moment_Grid, 2, r, m.Moment) || !real_cell(Moment_Grid, 3, r, m.Sigma)) {
      messages::Show_Information("Fields undefined");
      return false;
    }
    mom.push_back(m);
  }
  // Nothing below can refuse, so counts and rows of the three kinds are replaced as one set. A
  // count of 0 leaves that kind with no restraints in the phase.
  ph.Dis(k) = nd;
  for (int r = 1; r <= nd; ++r) ph.Distance_Restraints(r, k) = dist[static_cast<std::size_t>(r - 1)];
  ph.Ang(k) = na;
  for (int r = 1; r <= na; ++r) ph.Angle_Restraints(r, k) = ang[static_cast<std::size_t>(r - 1)];
  ph.Mom(k) = nm;
  for (int r = 1; r <= nm; ++r) ph.Moment_Restraints(r, k) = mom[static_cast<std::size_t>(r - 1)];
  return true;
}

// A count spinner changed: the grid follows.
void count_changed(int page, int field) {
  gk::dialog_select(page);
  const int n = count_of(field);
  // Any field other than the four tested selects the moment grid, so callers must pass only the
  // five count fields.
  const int grid = field == 1214 ? Range_Grid
                   : field == 1371 ? Linear_Grid
                   : field == 1256 ? Distance_Grid
                   : field == 1257 ? Angle_Grid
                                   : Moment_Grid;
  gk::field_set_state(grid, state(n > 0));
  // At zero the grid is only disabled and its rows stay as they are. The stores go by the count
  // field, so those rows are not stored.
  if (n == 0) return;
  gk::grid_set_rows(grid, n);
  if (field == 1214 || field == 1371) {
    for (int r = 1; r <= n; ++r) {
      gk::grid_set_row_label(grid, r, relation_label(r));
      if (field == 1214) gk::grid_put_text(grid, 1, r, "");
      else
        for (int k = 1; k <= em::Max_Linear_Coeffs; ++k) gk::grid_put_text(grid, 4 + 2 * k, r, "");
    }
  }
}

}  // namespace

void Edit_Restraints() {
  // The names must exist before fill_range and fill_linear run, since both turn parameter numbers
  // into list entries.
  for (const char* mode : {"glb", "xl", "par", "nvk"}) cc::Build_Param_List(mode);
  Variables.assign(1, std::string());
  for (const cc::Param_List* l : {&cc::Global_Param_List, &cc::Atom_Param_List, &cc::Profile_Param_List,
                                  &cc::Pvk_Param_List})
    for (int i = 0; i < l->Count && i < static_cast<int>(l->Names.size()); ++i)
      Variables.push_back(l->Names[static_cast<std::size_t>(i)]);

  gk::dialog_load(Restraints_Dialog);
  fill_range();
  fill_linear();
  int phase = 0;
  gk::dialog_select(Restraints_Dialog);
  if (phases() >= 1) {
    gk::field_set_range(1507, 1, phases());
    phase = 1;
    fill_phase(1);
  } else {
    // Without a phase the per-phase pages stay closed and phase remains 0, which the message loop
    // and OK both test before touching phase data.
    for (int p : {Distance_Page, Angle_Page, Moment_Page}) gk::tab_set_enabled(Tab, p, false);
    gk::field_set_state(1507, gk::Field_State::Disabled);
  }
  gk::dialog_select(Restraints_Dialog);
  gk::tab_select(Tab, Range_Page);
  gk::dialog_show(gk::Dialog_Mode::Semi_Modeless);
  // Switched on only after the pages are filled, and switched off again once the loop ends.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = gk::next_message();
    editor_settings::Editor_Shell_State.Last_Message = m;
    // Only a message whose two values are equal is taken as a change of that field. Other field
    // messages fall through to the button test and are skipped.
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      const int f = m.value1;
      if (m.window == Restraints_Dialog && f == 1507 && phase >= 1) {
        // The pages of the phase left are stored as OK would store them.
        int k = phase;
        // k starts as the phase shown, so if it is left unchanged nothing is switched. The range
        // test keeps other values away from the phase tables.
        gk::field_get_int(1507, k);
        if (k != phase && k >= 1 && k <= phases()) {
          // The old phase must be stored before fill_phase overwrites the same grids. If a row is
          // refused, the spinner goes back to the old number so that it matches the rows still on
          // screen.
          if (store_phase(phase)) {
            phase = k;
            fill_phase(phase);
          } else {
            gk::dialog_select(Restraints_Dialog);
            gk::field_put_int(1507, phase);
          }
        }
      } else if ((m.window == Range_Page && f == 1214) || (m.window == Linear_Page && f == 1371) ||
                 (m.window == Distance_Page && f == 1256) || (m.window == Angle_Page && f == 1257) ||
                 (m.window == Moment_Page && f == 1258)) {
        count_changed(m.window, f);
      }
      gk::dialog_select(Restraints_Dialog);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button || m.window != Restraints_Dialog) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_restraints.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      // Evaluation stops at the first store that refuses, and the dialog stays open for the user
      // to correct the row.
      if (store_range() && store_linear() && (phase < 1 || store_phase(phase))) break;
    }
    gk::dialog_select(Restraints_Dialog);
  }
  // OK and Cancel both leave through here, so the name lists are freed and the dialog unloaded
  // either way.
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_select(Restraints_Dialog);
  gk::dialog_unload();
  cc::Free_Param_Lists();
  Variables.clear();
}

}  // namespace qv::editor_constraint_dialogs
