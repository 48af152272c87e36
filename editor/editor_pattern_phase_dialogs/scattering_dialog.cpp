/*
 * Shows the scattering sets of one pattern in two grids and writes them back to em::Pattern_Tables
 * on OK. Edit_User_Scattering loads the dialog, has fill spread the stored records over the grids
 * and runs its own message loop until OK succeeds or the dialog is cancelled or closed. ok_pressed
 * turns the grids into Set values and calls store only after its last check, so a refused OK
 * leaves the tables untouched. The sign of Nsc is part of the data: a negative count marks a
 * pattern with tabulated sets.
 */
#include "editor/editor_pattern_phase_dialogs/scattering_dialog.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"

namespace qv::editor_pattern_phase_dialogs {

namespace em = editor_model;
namespace gk = guikit;
using namespace detail;

namespace {

constexpr int Scattering_Dialog = 122;
constexpr int Set_Grid = 1193;
constexpr int Table_Grid = 1194;
constexpr int Max_Sets = em::Max_Scattering_Entries;          // 16 a pattern
constexpr int Max_Points = em::Max_Scattering_Points - 1;     // 59: the entry after holds -100.0
constexpr int Set_Grid_Rows = 60;
constexpr int Table_Grid_Rows = 600;

// The sign of Job does not matter: 1, -1, 3 and -3 all give true.
bool neutron_job(int p) {
  const int job = std::abs(em::Pattern_Tables.Job(p));
  return job == 1 || job == 3;
}

// A set of kind 0 shown in the tabulated grid: in an X-ray pattern, with
// tabulated sets in the pattern (the file's rule) or no third coefficient.
bool tabulated(int k, int p) {
  const auto& pt = em::Pattern_Tables;
  // With Nsc zero or positive the third coefficient decides: 0.0005 makes the set a table, 0.5 a
  // coefficient set. A negative Nsc settles it without that test.
  return pt.Scat_Type(k, p) == 0 && !neutron_job(p) &&
         (pt.Nsc(p) < 0 || std::fabs(pt.Scat_Coeff(3, k, p)) <= 0.001f);
}

// One set as read from the grids.
struct Set {
  // The index under which store writes the set. Whether points is empty then decides between the
  // coefficient and the table branch of store.
  int record = 0;
  std::string symbol;
  float f1 = 0, f2 = 0;
  int kind = 0;
  float coeff[9] = {};
  std::vector<std::pair<float, float>> points;
};

std::string cell_text(int grid, int column, int row) {
  std::string t;
  gk::grid_get_text(grid, column, row, t);
  return trimmed(t);
}

// A row of the coefficient grid: the filled cells from column 1 up to the
// first empty one; nullopt when they are not 2, 3, 10 or 12 or one of them
// is not a number.
std::optional<Set> read_set_row(int r) {
  // Counting stops at the first gap, so with cells 1 to 3 filled, 4 empty and 5 filled, k is 3 and
  // cell 5 is ignored.
  int k = 0;
  while (k < 12 && !cell_empty(Set_Grid, k + 1, r)) ++k;
  if (k != 2 && k != 3 && k != 10 && k != 12) return std::nullopt;
  Set s;
  s.record = r;
  s.symbol = cell_text(Set_Grid, 1, r);
  double v[12] = {};
  for (int c = 2; c <= k; ++c)
    if (!read_real_cell(Set_Grid, c, r, v[c - 1])) return std::nullopt;
  s.f1 = static_cast<float>(v[1]);
  s.f2 = k >= 3 ? static_cast<float>(v[2]) : 0.0f;
  // The number of filled cells chooses the kind: 3 gives 2, 10 gives 1, and both 2 and 12 give 0.
  // Twelve cells fill all nine coefficients from v[3] to v[11]; ten fill seven and leave the last
  // two at 0.
  s.kind = k == 3 ? 2 : k == 10 ? 1 : 0;
  for (int i = 0; i + 3 < k; ++i) s.coeff[i] = static_cast<float>(v[i + 3]);
  return s;
}

bool refuse(const std::string& why) {
  messages::Show_Error(why);
  return false;
}

// The tabulated sets of grid 1194: each begins at row 1 or at a row whose
// first cell is filled and takes one point a row, up to the last row that
// holds a point.
bool read_tables(int t, int first_record, std::vector<Set>& sets) {
  // An empty row does not end this scan, so points below a gap still move last down.
  int last = 0;
  for (int r = 1; r <= Table_Grid_Rows; ++r)
    if (!cell_empty(Table_Grid, 4, r) || !cell_empty(Table_Grid, 5, r)) last = r;
  for (int r = 1; r <= last && static_cast<int>(sets.size()) < t;) {
    Set s;
    s.record = first_record + static_cast<int>(sets.size());
    const std::string name = "Tabulated set " + std::to_string(sets.size() + 1);
    s.symbol = cell_text(Table_Grid, 1, r);
    double f1 = 0, f2 = 0;
    if (s.symbol.empty() || !read_real_cell(Table_Grid, 2, r, f1) || !read_real_cell(Table_Grid, 3, r, f2))
      return refuse("Input values are incorrect: " + name + " needs its symbol, Df' and Df''");
    s.f1 = static_cast<float>(f1);
    s.f2 = static_cast<float>(f2);
    int row = r;
    // The body runs before the test because row r itself has a symbol in column 1, which would end
    // the loop at once. Symbols in rows 1 and 5 give the first set rows 1 to 4.
    do {
      double x = 0, y = 0;
      if (!read_real_cell(Table_Grid, 4, row, x) || !read_real_cell(Table_Grid, 5, row, y))
        return refuse("Input values are incorrect: " + name + ", row " + std::to_string(row) +
                      ": Sin_T/L and Value must be numbers");
      s.points.emplace_back(static_cast<float>(x), static_cast<float>(y));
      ++row;
    } while (row <= last && cell_empty(Table_Grid, 1, row));
    // One entry stays free for the closing -100.0, which store writes at n + 1: 59 points put it
    // at entry 60.
    if (static_cast<int>(s.points.size()) > Max_Points)
      return refuse(name + " (" + s.symbol + ") has " + std::to_string(s.points.size()) +
                    " points: a set holds at most " + std::to_string(Max_Points));
    sets.push_back(std::move(s));
    r = row;
  }
  if (static_cast<int>(sets.size()) < t) return refuse("Input values are incorrect");
  return true;
}

void store(int p, const Set& s) {
  auto& pt = em::Pattern_Tables;
  const int k = s.record;
  pt.Scat_Name(k, p) = s.symbol;
  pt.Scat_Df1(k, p) = s.f1;
  pt.Scat_Df2(k, p) = s.f2;
  pt.Scat_Type(k, p) = s.kind;
  // A coefficient set writes all nine entries, the unused ones as 0, and clears both counts, so no
  // table length from an earlier edit stays on the record.
  if (s.points.empty()) {
    for (int i = 1; i <= 9; ++i) pt.Scat_Coeff(i, k, p) = s.coeff[i - 1];
    pt.Sf_Aux_N(k, p) = 0;
    pt.Scat_Tab_N(k, p) = 0;
    return;
  }
  const int n = static_cast<int>(s.points.size());
  // Each pair is split: the first number goes to Scat_Tab_X, the second to Scat_Coeff, the same
  // array that holds the coefficients of the other sets. fill reads it back in the same way.
  for (int m = 1; m <= n; ++m) {
    pt.Scat_Tab_X(m, k, p) = s.points[static_cast<std::size_t>(m - 1)].first;
    pt.Scat_Coeff(m, k, p) = s.points[static_cast<std::size_t>(m - 1)].second;
  }
  pt.Scat_Tab_X(n + 1, k, p) = -100.0f;
  pt.Scat_Tab_N(k, p) = n;
}

void fill(int p) {
  const auto& pt = em::Pattern_Tables;
  const bool neutron = neutron_job(p);
  const int n = std::min(std::abs(pt.Nsc(p)), Max_Sets);
  // ra and rt are the last rows used so far in the coefficient and the table grid.
  int ra = 0, rt = 0, tables = 0;
  for (int k = 1; k <= n; ++k) {
    const int kind = pt.Scat_Type(k, p);
    const auto head = [&](int grid, int row, bool both) {
      gk::grid_put_text(grid, 1, row, pt.Scat_Name(k, p).trimmed());
      gk::grid_put_real(grid, 2, row, pt.Scat_Df1(k, p), "(f12.5)");
      if (both) gk::grid_put_real(grid, 3, row, pt.Scat_Df2(k, p), "(f12.5)");
    };
    if (kind == 1 || kind == 2 || (kind == 0 && (neutron || !tabulated(k, p)))) {
      if (ra == Set_Grid_Rows) continue;
      ++ra;
      // The cells written here must give the counts that read_set_row accepts. A neutron set of
      // kind 0 gets 2 cells, kind 2 gets 3, kind 1 gets 3 + 7 = 10 and an X-ray set of kind 0 gets
      // 3 + 9 = 12.
      head(Set_Grid, ra, !(kind == 0 && neutron));
      const int nc = kind == 1 ? 7 : kind == 0 && !neutron ? 9 : 0;
      for (int i = 1; i <= nc; ++i) gk::grid_put_real(Set_Grid, 3 + i, ra, pt.Scat_Coeff(i, k, p), "(f12.5)");
    } else if (kind == 0) {
      const int points = std::clamp(pt.Scat_Tab_N(k, p), 0, Max_Points);
      // A table without points still takes one row for its symbol and terms. Sets of 5 and 3
      // points begin at rows 1 and 6 and leave rt at 8. A set that does not fit is passed over,
      // and a shorter one after it may still be shown.
      if (rt + std::max(points, 1) > Table_Grid_Rows) continue;
      ++tables;
      head(Table_Grid, rt + 1, true);
      for (int m = 1; m <= points; ++m) {
        gk::grid_put_real(Table_Grid, 4, rt + m, pt.Scat_Tab_X(m, k, p), "(f12.5)");
        gk::grid_put_real(Table_Grid, 5, rt + m, pt.Scat_Coeff(m, k, p), "(f12.5)");
      }
      rt += std::max(points, 1);
    }
  }
  // T counts the sets shown as tables, so that a set of an unknown kind is
  // not announced as a table that the grid does not hold.
  const int a = ra, t = tables;
  gk::field_put_check(1189, a > 0);
  if (a == 0) set_states({1186, Set_Grid}, false);
  gk::field_put_check(1192, t > 0);
  if (t == 0) set_states({1297, Table_Grid}, false);
  gk::field_put_int(1186, a);
  gk::field_put_int(1297, t);
}

bool ok_pressed(int p) {
  int a = 0, t = 0;
  gk::field_get_int(1186, a);
  gk::field_get_int(1297, t);
  a = std::clamp(a, 0, Set_Grid_Rows);
  t = std::max(t, 0);
  if (a + t > Max_Sets)
    return refuse("A pattern holds at most " + std::to_string(Max_Sets) + " scattering sets: " + std::to_string(a) +
                  " + " + std::to_string(t) + " were given");
  gk::clear_error();
  std::vector<Set> sets;
  for (int r = 1; r <= a; ++r) {
    // The row number is the record number, so row 3 still goes to record 3 when row 2 cannot be
    // read. Record 2 then keeps its earlier values and still counts in a.
    if (auto s = read_set_row(r)) sets.push_back(*s);
    else messages::Show_Error("Format is incompatible");  // the row keeps its record
  }
  if (t > 0) {
    if (neutron_job(p)) return refuse("Tabulated form factors are X-ray data: pattern " + std::to_string(p) +
                                      " is a neutron pattern");
    for (const Set& s : sets)
      if (s.kind == 0 || s.kind == 1)
        return refuse("Scattering set " + std::to_string(s.record) +
                      ": coefficients cannot stand beside tabulated sets (the control file reads every set of such a "
                      "pattern as a table); only Df' and Df'' sets can");
    if (!read_tables(t, a + 1, sets)) return false;
  }
  for (const Set& s : sets) store(p, s);
  // The minus sign makes tabulated show the X-ray sets of kind 0 as tables at the next opening.
  // Three tables and no coefficient rows store -3.
  em::Pattern_Tables.Nsc(p) = t == 0 ? a : -(a + t);
  return true;
}

}  // namespace

void Edit_User_Scattering(int p) {
  gk::dialog_load(Scattering_Dialog);
  gk::field_set_colours(1186, -1, Yellow);
  gk::field_set_colours(1297, -1, Yellow);
  // Each count may run to 60 here; the limit of 16 for both together is tested only on OK.
  gk::field_set_range(1186, 0, 60);
  gk::field_set_range(1297, 0, 60);
  gk::dialog_set_title("User given Scattering Sets: " + pattern_tag(p));
  const int n = std::abs(em::Pattern_Tables.Nsc(p));
  gk::field_put_int(1188, n);
  if (n == 0) {
    // Without sets fill is skipped, and both counts and grids stay shut until box 1189 or 1192 is
    // ticked.
    set_states({1186, 1297, Set_Grid, Table_Grid}, false);
    gk::field_put_int(1186, 0);
    gk::field_put_int(1297, 0);
  } else {
    fill(p);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = next();
    if (m.window != Scattering_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      const int f = m.value1;
      if (f == 1186 || f == 1297) {
        int v = 0;
        gk::field_get_int(f, v);
        gk::field_set_state(f == 1186 ? Set_Grid : Table_Grid, state(v != 0));
      } else if (f == 1189 || f == 1192) {
        const int spin = f == 1189 ? 1186 : 1297;
        const int grid = f == 1189 ? Set_Grid : Table_Grid;
        bool on = false;
        gk::field_get_check(f, on);
        int v = 0;
        gk::field_get_int(spin, v);
        gk::field_set_state(spin, state(on));
        // A grid opens only with its box ticked and a count other than 0, so ticking the box at
        // count 0 opens just the count field.
        gk::field_set_state(grid, state(on && v != 0));
      }
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      if (m.value1 == 9) editor_settings::Show_Help_Page("dialog_patscatterform.htm");
      else if (m.value1 == gk::Button_Cancel) break;
      else if (m.value1 == gk::Button_Ok && ok_pressed(p)) break;
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_pattern_phase_dialogs
