/*
 * Edits the symmetry of one phase on three tab pages and stores it on OK. Edit_Symmetry keeps
 * working copies of symbol, mode and counts; Put_Symmetry_Dialog rebuilds the pages from them and
 * from the phase tables at opening, on a change of mode and on button 1246. read_dialog gathers a
 * Symmetry_Block, and store runs only if the whole block could be read. Kit calls act on the
 * selected dialog, so the code selects a page before it touches the fields there and returns to
 * the main dialog afterwards. The mode, 0, -1 or -2, decides which pages and stored lines apply.
 */
#include "editor/editor_pattern_phase_dialogs/symmetry_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/text/text_basics.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_pattern_phase_dialogs {

namespace em = editor_model;
namespace gk = guikit;
using namespace detail;

namespace {

constexpr int Symmetry_Dialog = 148;
constexpr int Operators_Page = 145;
constexpr int Matrices_Page = 149;
constexpr int Irreps_Page = 150;
constexpr int Tab = 1216;
constexpr int Op_Grid = 1237;
constexpr int Mag_Grid = 1241;
constexpr int Dep_Grid = 1242;
constexpr int Basis_Grid = 1243;
constexpr int Type_Grid = 1244;
constexpr int Max_Ops = em::Max_Operators;     // 384
constexpr int Max_Mats = em::Max_Matrices;     // 8 an operator
constexpr int Max_Irreps = em::Max_Irreps;     // 9
constexpr int Max_Basis_Shown = 9;

const char* const Undefined = "Symmetry Operators undefined";

// Turns the position in option field 1236 into the value kept in Isy. The result 1 is not a mode:
// it marks a position outside 1 to 3, and read_s_and_m then keeps the mode it had.
int mode_of_position(int pos) { return pos == 1 ? 0 : pos == 2 ? -1 : pos == 3 ? -2 : 1; }

// Decides both whether the page opens its time-reversal boxes and whether read_dialog collects
// their flags, so showing and storing follow the same rule.
bool with_time_reversal(int n, int k) {
  return (std::abs(k) == 10 || std::abs(k) == 15) && em::Phase_Tables.Mag_Symmetry_Below(n) == 1;
}

// The cell of operator j in grid 1237: two operators a row, odd ones in
// columns 1 to 3, even ones in 4 to 6.
int op_row(int j) { return (j + 1) / 2; }
// Operators 5 and 6 share row 3, with 5 at column 1 and 6 at column 4. The number stands in this
// column, the operator text one column to the right and the time-reversal box two.
int op_column(int j) { return j % 2 == 1 ? 1 : 4; }

// Clears the cells as well as setting the height, which suits a rebuild. The message loop calls
// grid_set_rows directly when a count changes, without this clearing.
void set_rows(int grid, int rows) {
  gk::field_clear(grid);
  gk::grid_set_rows(grid, std::max(rows, 0));
  gk::field_set_state(grid, state(rows > 0));
}

int grid_rows(int grid) {
  int r = 0;
  gk::grid_rows(grid, r);
  return r;
}

// read_dialog and put_stored_lines count on this alternation: the real part of pair q is in row 2q
// - 1, the imaginary part in row 2q.
void label_basis_rows(int rows) {
  for (int r = 1; r <= rows; ++r) gk::grid_set_row_label(Basis_Grid, r, r % 2 == 1 ? "Real" : "Imag");
}

// Leading blanks stay; a text of blanks alone becomes empty.
std::string trim_right(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

// Success is read from the library's shared error state and not from a return value, so a caller
// that wants the message must take it before the library is called again.
bool build_group(std::string_view s, symmetry::SpaceGroup_Type& g) {
  g = symmetry::SpaceGroup_Type{};
  symmetry::Set_SpaceGroup(trimmed(s), g);
  return !symmetry::Symmetry_Error_State.flag;
}

std::string text_cell(int grid, int column, int row) {
  std::string t;
  gk::grid_get_text(grid, column, row, t);
  return trimmed(t);
}

// What OK will store, read whole before anything is stored.
struct Symmetry_Block {
  std::string symbol;
  int isy = 0;
  bool isy_known = false;
  int nsym = 0, cen = 0, laue = 0, nmag = 0, ndep = 0, n_bas = 0;
  // lines_rebuilt and the flags ending in _read tell store which values the dialog supplied; where
  // one is false, the phase keeps what it had. nsym, nmag and ndep have no such flag and are
  // written on every OK.
  bool laue_read = false, cen_read = false, lines_rebuilt = false, bas_read = false;
  std::vector<std::string> lines;
  std::vector<int> types;
  std::vector<int> flags;  // 1 to nsym, then the inversion when Cen is not 1
  bool flags_read = false;
};

// A line of the magnetic or displacement grid: "MSYM " + the matrix text +
// "," + the phase in six positions with three decimals.
bool matrix_line(int grid, int row, const char* key, std::string& line) {
  // A row outside the grid counts as undefined, like an empty text or a phase that cannot be read,
  // and the caller then gives up the whole block. Text u,v,w with phase 0.25 gives "MSYM u,v,w,
  // 0.250"; the blank after the last comma is the first of the six positions.
  if (row > grid_rows(grid)) return false;
  const std::string text = text_cell(grid, 2, row);
  double phase = 0;
  if (text.empty() || !read_real_cell(grid, 3, row, phase)) return false;
  line = std::string(key) + text + "," + runtime::Format_Text("(f6.3)", {phase});
  return true;
}

bool read_operator_text(int i, std::string& text) {
  if (op_row(i) > grid_rows(Op_Grid)) return false;
  text = text_cell(Op_Grid, op_column(i) + 1, op_row(i));
  return !text.empty();
}

std::optional<Symmetry_Block> read_dialog(int n, int k) {
  Symmetry_Block b;
  gk::dialog_select(Symmetry_Dialog);
  gk::field_get_text(1233, b.symbol);
  b.symbol = trim_right(b.symbol);
  int pos = 0;
  gk::field_get_option(1236, pos);
  b.isy_known = pos >= 1 && pos <= 3;
  // Without a usable choice the stored mode picks the branch below, and store leaves Isy alone.
  b.isy = b.isy_known ? mode_of_position(pos) : em::Phase_Tables.Isy(n);
  gk::dialog_select(Operators_Page);
  const auto read_counts = [&] {
    gk::field_get_int(1234, b.nsym);
    b.nsym = std::clamp(b.nsym, 0, Max_Ops);
    bool centre = false;
    gk::field_get_check(1238, centre);
    b.cen = centre ? 2 : 1;
    b.cen_read = true;
    int laue = 0;
    gk::field_get_option(1235, laue);
    if (laue >= 1) {
      b.laue = laue;
      b.laue_read = true;
    }
  };
  if (b.isy == 0) {
    symmetry::SpaceGroup_Type g;
    // In mode 0 the count comes from the symbol and not from field 1234, which shows the group's
    // Multiplicity instead of its reduced operators. A symbol that the library rejects leaves nsym
    // at 0 and cen_read false, so the stored Cen stays.
    if (build_group(b.symbol, g)) {
      b.nsym = g.Num_Reduced_Ops;
      b.cen = g.Centrosymmetry;
      b.cen_read = true;
    }
  } else if (b.isy == -1) {
    read_counts();
    gk::dialog_select(Matrices_Page);
    gk::field_get_int(1240, b.nmag);
    b.nmag = std::clamp(b.nmag, 0, Max_Mats);
    // For other values of k ndep stays 0, and store writes that 0 to DepMat.
    if (std::abs(k) == 15) {
      gk::field_get_int(1249, b.ndep);
      b.ndep = std::clamp(b.ndep, 0, Max_Mats);
    }
    b.lines_rebuilt = true;
    // Both row counters run on over all operators: with nmag 2, operator 3 takes rows 5 and 6.
    // Each SYMM line is followed by its MSYM and then its DSYM lines, and put_stored_lines needs
    // that order to tell which operator a matrix belongs to.
    int mrow = 0, drow = 0;
    for (int i = 1; i <= b.nsym; ++i) {
      std::string text, line;
      gk::dialog_select(Operators_Page);
      if (!read_operator_text(i, text)) return std::nullopt;
      b.lines.push_back("SYMM " + text);
      gk::dialog_select(Matrices_Page);
      for (int j = 0; j < b.nmag; ++j) {
        if (!matrix_line(Mag_Grid, ++mrow, "MSYM ", line)) return std::nullopt;
        b.lines.push_back(line);
      }
      for (int j = 0; j < b.ndep; ++j) {
        if (!matrix_line(Dep_Grid, ++drow, "DSYM ", line)) return std::nullopt;
        b.lines.push_back(line);
      }
    }
  } else if (b.isy == -2) {
    read_counts();
    gk::dialog_select(Irreps_Page);
    int irreps = 0;
    gk::field_get_int(1250, irreps);
    irreps = std::clamp(irreps, 0, Max_Irreps);
    bool complex = false;
    gk::field_get_check(1252, complex);
    // The sign of nmag keeps the state of the complex box: 3 with the box ticked becomes -3.
    b.nmag = complex ? -irreps : irreps;
    if (std::abs(k) == 1) {
      b.lines_rebuilt = true;
      for (int i = 1; i <= b.nsym; ++i) {
        std::string text;
        gk::dialog_select(Operators_Page);
        if (!read_operator_text(i, text)) return std::nullopt;
        b.lines.push_back("SYMM " + text);
        gk::dialog_select(Irreps_Page);
        for (int j = 1; j <= irreps; ++j) {
          // Each pair of operator and j owns two rows, even when complex is off. With irreps 2,
          // operator 3 and j 1 this is 2 * (2 * 2 + 1) - 1 = 9, and the imaginary part is in row
          // 10.
          const int real_row = 2 * ((i - 1) * irreps + j) - 1;
          if (real_row > grid_rows(Basis_Grid)) return std::nullopt;
          const std::string re = text_cell(Basis_Grid, 2, real_row);
          if (re.empty()) return std::nullopt;
          b.lines.push_back("BASR " + re);
          if (complex) {
            const std::string im = text_cell(Basis_Grid, 2, real_row + 1);
            if (im.empty()) return std::nullopt;
            b.lines.push_back("BASI " + im);
          }
        }
      }
    }
  }
  if (b.isy == -2) {
    gk::dialog_select(Irreps_Page);
    gk::field_get_int(1251, b.n_bas);
    b.n_bas = std::clamp(b.n_bas, 0, Max_Basis_Shown);
    b.bas_read = true;
    for (int v = 1; v <= b.n_bas; ++v) {
      int option = 0;
      // One type left unchosen, or one row that the grid lacks, makes the whole block undefined.
      if (v > grid_rows(Type_Grid) || !gk::grid_get_option(Type_Grid, 2, v, option) || option < 1) return std::nullopt;
      b.types.push_back(option - 1);  // 1 "Real" stores 0, 2 "Imaginary" 1
    }
  }
  if (with_time_reversal(n, k)) {
    gk::dialog_select(Operators_Page);
    b.flags_read = true;
    for (int i = 1; i <= b.nsym; ++i) {
      bool tr = false;
      // An operator without a row in the grid still adds a 1, so flags holds exactly nsym entries
      // before the inversion's flag is appended.
      if (op_row(i) <= grid_rows(Op_Grid)) gk::grid_get_check(Op_Grid, op_column(i) + 2, op_row(i), tr);
      b.flags.push_back(tr ? -1 : 1);
    }
    // The value just read goes first because the user may have changed the box; the stored Cen
    // serves only when the mode gave none.
    const int cen = b.cen_read ? b.cen : em::Phase_Tables.Cen(n);
    if (cen != 1) {
      bool tr = false;
      gk::field_get_check(1248, tr);
      b.flags.push_back(tr ? -1 : 1);
    }
  }
  // The failing returns above leave a page selected; Edit_Symmetry selects the main dialog again
  // after them.
  gk::dialog_select(Symmetry_Dialog);
  return b;
}

void store(int n, int k, const std::string& s0, const Symmetry_Block& b) {
  auto& ph = em::Phase_Tables;
  ph.Spg_Symbol(n) = b.symbol;
  // Case and trailing blanks do not count as a change, so "p n m a" and "P N M A" keep Irf. A real
  // change sets Irf to 0 for this phase in every pattern, but only when k is 2 or -2.
  if (text::Upper_Case(trim_right(b.symbol)) != text::Upper_Case(trim_right(s0)) && std::abs(k) == 2)
    for (int p = 1; p <= em::Max_Patterns; ++p) em::Phase_Pattern_Tables.Irf(n, p) = 0;
  if (b.isy_known) ph.Isy(n) = b.isy;
  ph.Nsym(n) = 0;
  ph.MagMat(n) = 0;
  ph.DepMat(n) = 0;
  ph.Nsym(n) = b.nsym;
  if (b.cen_read) ph.Cen(n) = b.cen;
  if (b.laue_read) ph.Laue(n) = b.laue;
  ph.MagMat(n) = b.nmag;
  ph.DepMat(n) = b.ndep;
  // The stored lines are replaced only where read_dialog rebuilt them; in mode 0 they stay as they
  // were. The count must be set together with the vector, because put_stored_lines stops at the
  // smaller of the two.
  if (b.lines_rebuilt) {
    auto& lines = em::Symmetry_Text_Lines.lines(n);
    lines.assign(b.lines.size(), {});
    for (std::size_t i = 0; i < b.lines.size(); ++i) lines[i] = b.lines[i];
    ph.N_Symmetry_Text_Lines(n) = static_cast<int>(b.lines.size());
  }
  if (b.bas_read) {
    ph.N_Bas(n) = b.n_bas;
    for (int v = 1; v <= b.n_bas; ++v) ph.Coefficient_Kind(v, n) = b.types[static_cast<std::size_t>(v - 1)];
  }
  // With nsym 4 and Cen 2 there are five flags, and the inversion's goes to Time_Reversal(5, n),
  // where Put_Operators_Page looks for it.
  if (b.flags_read)
    for (std::size_t i = 0; i < b.flags.size(); ++i) ph.Time_Reversal(static_cast<int>(i) + 1, n) = b.flags[i];
}

// The stored lines of phase n into the grids of mode m.
void put_stored_lines(int n, int m) {
  const auto& lines = em::Symmetry_Text_Lines.lines(n);
  const int count = std::min<int>(em::Phase_Tables.N_Symmetry_Text_Lines(n), static_cast<int>(lines.size()));
  // o is the number of the latest SYMM line and is written beside the matrix and basis lines that
  // follow it. The other four count the lines of each key, from which their grid rows follow.
  int o = 0, mrow = 0, drow = 0, rrow = 0, irow = 0;
  for (int l = 0; l < count; ++l) {
    const std::string_view line = lines[static_cast<std::size_t>(l)].view();
    const std::string_view key = line.substr(0, 4);
    const std::size_t blank = line.find(' ');
    std::string text = blank == std::string_view::npos ? std::string() : trimmed(line.substr(blank + 1));
    text.resize(std::min<std::size_t>(text.size(), m == -1 ? 80 : 120));
    // In mode 0 the operators come from the symbol, so no stored line is shown.
    if (m == 0) continue;
    if (key == "SYMM") {
      ++o;
      gk::dialog_select(Operators_Page);
      if (op_row(o) <= grid_rows(Op_Grid)) {
        gk::grid_put_int(Op_Grid, op_column(o), op_row(o), o);
        gk::grid_put_text(Op_Grid, op_column(o) + 1, op_row(o), text);
      }
    } else if (m == -1 && (key == "MSYM" || key == "DSYM")) {
      const int grid = key == "MSYM" ? Mag_Grid : Dep_Grid;
      int& row = key == "MSYM" ? mrow : drow;
      gk::dialog_select(Matrices_Page);
      // The counter moves before the test, so a line past the end of the grid is dropped and the
      // numbering goes on. The grids must therefore have their height before this function runs.
      if (++row > grid_rows(grid)) continue;
      // The matrix text has commas of its own, so the split is at the last one: "u,v,w, 0.250"
      // gives "u,v,w" and 0.250. Without a comma the whole text goes into column 2 and the phase
      // cell is not written.
      const std::size_t comma = text.rfind(',');
      gk::grid_put_int(grid, 1, row, o);
      gk::grid_put_text(grid, 2, row, comma == std::string::npos ? text : trimmed(text.substr(0, comma)));
      double phase = 0;
      if (comma != std::string::npos &&
          runtime::List_Read_Text(text.substr(comma + 1), {phase}) == 0)
        gk::grid_put_real(grid, 3, row, phase, "(f8.3)");
    } else if (m == -2 && (key == "BASR" || key == "BASI")) {
      int& k = key == "BASR" ? rrow : irow;
      // Real and imaginary lines are counted apart: the third BASR goes to row 5 and the third
      // BASI to row 6. Without BASI lines the even rows are simply not written.
      const int row = key == "BASR" ? 2 * (++k) - 1 : 2 * (++k);
      gk::dialog_select(Irreps_Page);
      if (row > grid_rows(Basis_Grid)) continue;
      gk::grid_put_int(Basis_Grid, 1, row, o);
      gk::grid_put_text(Basis_Grid, 2, row, text);
    }
  }
}

}  // namespace

// Resets the page first, so that nothing of the previous mode remains. Mode 0 then fills it from
// the library's group; the other modes set only counts, options and column states and leave the
// operator texts to put_stored_lines. The page is still selected on return, so the caller must
// select the main dialog again.
void Put_Operators_Page(int n, int k, int m, std::string_view s, int nsym) {
  const auto& ph = em::Phase_Tables;
  gk::dialog_select(Operators_Page);
  gk::field_put_check(1238, false);
  gk::field_put_int(1234, 0);
  set_rows(Op_Grid, 0);
  gk::field_put_check(1248, false);
  set_states({1235, 1238, 1234, Op_Grid, 1248}, false);
  int rows = 0;
  if (m == 0) {
    symmetry::SpaceGroup_Type g;
    if (trimmed(s).empty()) {
      // A phase without a symbol yet (a new one): nothing to show.
    } else if (!build_group(s, g)) {
      messages::Show_Error(trimmed(symmetry::Symmetry_Error_State.message.view()));
      // The message window came in between, so the page is selected again before more of its
      // fields are set.
      gk::dialog_select(Operators_Page);
    } else {
      int laue = symmetry::Find_Laue_Class_Number(g.Laue_Class.trimmed());
      // Field 1235 is given 1 to 14, the same range that the stored Laue is tested for below, so
      // 15 and 16 are shown as 13 and 14.
      if (laue == 15) laue = 13;
      if (laue == 16) laue = 14;
      if (laue >= 1) gk::field_put_option(1235, laue);
      gk::field_put_check(1238, g.Centrosymmetry == 2);
      gk::field_put_int(1234, g.Multiplicity);
      // Op_Texts is indexed with j - 1 below, so the loop must not run past the texts that the
      // group holds.
      const int nr = std::min(g.Num_Reduced_Ops, static_cast<int>(g.Op_Texts.size()));
      if (nr >= 1) {
        rows = (nr + 1) / 2;
        set_rows(Op_Grid, rows);
        for (int j = 1; j <= nr; ++j) {
          gk::grid_put_int(Op_Grid, op_column(j), op_row(j), j);
          gk::grid_put_text(Op_Grid, op_column(j) + 1, op_row(j), trimmed(g.Op_Texts[static_cast<std::size_t>(j - 1)].view()));
        }
      }
      // In mode 0 the operators follow from the symbol and cannot be typed. The time-reversal part
      // below opens columns 3 and 6 again where it applies.
      for (int c : {2, 3, 5, 6}) gk::grid_set_column_state(Op_Grid, c, gk::Field_State::Read_Only);
    }
  } else {
    set_states({1235, 1238, 1234}, true);
    gk::field_put_int(1234, nsym);
    if (nsym >= 1) {
      // Rounding up gives an odd last operator a row of its own: 5 operators need 3 rows.
      rows = (std::min(nsym, Max_Ops) + 1) / 2;
      set_rows(Op_Grid, rows);
    }
    gk::field_put_check(1238, ph.Cen(n) == 2);
    if (ph.Laue(n) >= 1 && ph.Laue(n) <= 14) gk::field_put_option(1235, ph.Laue(n));
    for (int c : {2, 5}) gk::grid_set_column_state(Op_Grid, c, gk::Field_State::Enabled);
    for (int c : {3, 6}) gk::grid_set_column_state(Op_Grid, c, gk::Field_State::Disabled);
  }
  if (with_time_reversal(n, k)) {
    gk::field_set_state(1248, gk::Field_State::Enabled);
    if (rows > 0) {
      for (int c : {3, 6}) gk::grid_set_column_state(Op_Grid, c, gk::Field_State::Enabled);
      // Flags are shown only as far as both the stored Nsym and the present grid reach: 5 stored
      // operators on a grid of 2 rows show the first four.
      for (int i = 1; i <= std::min(ph.Nsym(n), 2 * rows); ++i)
        if (ph.Time_Reversal(i, n) == -1) gk::grid_put_check(Op_Grid, op_column(i) + 2, op_row(i), true);
    }
    // The inversion's flag lies one past the stored operators; the test on Nsym keeps that index
    // at 385 or below.
    if (ph.Cen(n) != 1 && ph.Nsym(n) < Max_Ops + 1 && ph.Time_Reversal(ph.Nsym(n) + 1, n) == -1)
      gk::field_put_check(1248, true);
  }
}

// Shuts all pages, then opens and fills those that the mode uses. The grids get their rows from
// the counts first and put_stored_lines comes last, because it drops a line that has no row. Cells
// typed since the last rebuild are not kept: they are cleared and filled again from the symbol or
// the stored lines.
void Put_Symmetry_Dialog(int n, int k, int m, std::string_view s, int nsym, int nmag, int ndep) {
  const auto& ph = em::Phase_Tables;
  nsym = std::clamp(nsym, 0, Max_Ops);
  gk::dialog_select(Symmetry_Dialog);
  for (int page : {Operators_Page, Matrices_Page, Irreps_Page}) gk::tab_set_enabled(Tab, page, false);
  const int am = std::abs(m);
  // The reverse of mode_of_position: 0, -1 and -2 go to positions 1, 2 and 3.
  gk::field_put_option(1236, am == 0 ? 1 : am == 1 ? 2 : 3);
  gk::field_set_state(1246, state(am == 0));
  if (!trimmed(s).empty()) gk::field_put_text(1233, trim_right(s));
  gk::tab_set_enabled(Tab, Operators_Page, true);
  Put_Operators_Page(n, k, m, s, nsym);

  gk::dialog_select(Symmetry_Dialog);
  const bool matrices = am == 1 || (am == 2 && std::abs(k) != 1);
  gk::tab_set_enabled(Tab, Matrices_Page, matrices);
  gk::dialog_select(Matrices_Page);
  gk::field_set_state(1249, gk::Field_State::Disabled);
  set_rows(Mag_Grid, 0);
  set_rows(Dep_Grid, 0);
  // A negative nmag, which in mode -2 marks the complex box, becomes 0 here; its sign is used
  // further down.
  const int mats = std::clamp(nmag, 0, Max_Mats);
  gk::field_put_int(1240, mats);
  // One row for each matrix of each operator: 2 matrices and 4 operators give 8 rows.
  if (mats > 0) set_rows(Mag_Grid, mats * nsym);
  if (am == 1 && std::abs(k) == 15) {
    gk::field_set_state(1249, gk::Field_State::Enabled);
    const int deps = std::clamp(ndep, 0, Max_Mats);
    gk::field_put_int(1249, deps);
    if (deps > 0) set_rows(Dep_Grid, deps * nsym);
  }

  gk::dialog_select(Symmetry_Dialog);
  gk::tab_set_enabled(Tab, Irreps_Page, m == -2);
  gk::dialog_select(Irreps_Page);
  set_rows(Type_Grid, 0);
  set_rows(Basis_Grid, 0);
  if (m == -2) {
    const int nb = std::clamp(ph.N_Bas(n), 0, Max_Basis_Shown);
    gk::field_put_int(1251, nb);
    if (nb > 0) {
      set_rows(Type_Grid, nb);
      for (int v = 1; v <= nb; ++v) {
        gk::grid_put_int(Type_Grid, 1, v, v);
        const int type = ph.Coefficient_Kind(v, n);
        // The kinds 0 and 1 are options 1 and 2 in the grid, the reverse of the step in
        // read_dialog. For another value no option is set.
        if (type == 0 || type == 1) gk::grid_put_option(Type_Grid, 2, v, type + 1);
      }
    }
    if (std::abs(k) == 1) {
      const int irreps = std::min(std::abs(nmag), Max_Irreps);
      gk::field_put_int(1250, irreps);
      gk::field_put_check(1252, nmag < 0);
      if (irreps > 0) {
        // Two rows for each pair, complex or not: 3 representations and 4 operators give 24 rows.
        set_rows(Basis_Grid, 2 * irreps * nsym);
        label_basis_rows(2 * irreps * nsym);
      }
    }
  }
  put_stored_lines(n, m);
  gk::dialog_select(Symmetry_Dialog);
}

void Edit_Symmetry(int n, int k) {
  const auto& ph = em::Phase_Tables;
  gk::dialog_load(Symmetry_Dialog);
  gk::field_set_colours(1233, -1, Yellow);
  gk::dialog_select(Operators_Page);
  gk::field_set_colours(1234, -1, Yellow);
  gk::field_set_range(1234, 0, Max_Ops);
  gk::dialog_select(Matrices_Page);
  gk::field_set_colours(1240, -1, Yellow);
  gk::field_set_colours(1249, -1, Yellow);
  gk::field_set_range(1240, 0, Max_Mats);
  gk::field_set_range(1249, 0, Max_Mats);
  gk::dialog_select(Irreps_Page);
  gk::field_set_colours(1251, -1, Yellow);
  gk::field_set_colours(1250, -1, Yellow);
  gk::dialog_select(Symmetry_Dialog);
  std::string s = trim_right(ph.Spg_Symbol(n).view());
  int m = ph.Isy(n);
  // These copies follow the user's counts, so that a rebuild can use them while the tables stay as
  // they are until store. In mode -1 nmag counts matrices; in mode -2 it is the signed count of
  // representations.
  int nsym = std::clamp(ph.Nsym(n), 0, Max_Ops), nmag = ph.MagMat(n), ndep = ph.DepMat(n);
  // The symbol at opening: store and the message loop both compare with it to see whether the user
  // changed it.
  const std::string s0 = s;
  Put_Symmetry_Dialog(n, k, m, s, nsym, nmag, ndep);
  gk::tab_select(Tab, Operators_Page);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  const auto read_s_and_m = [&] {
    gk::dialog_select(Symmetry_Dialog);
    gk::field_get_text(1233, s);
    s = trim_right(s);
    int pos = 1;
    gk::field_get_option(1236, pos);
    // A position outside 1 to 3 gives 1, and the mode then stays as it was.
    m = mode_of_position(pos) == 1 ? m : mode_of_position(pos);
  };
  for (;;) {
    const gk::Message msg = next();
    // The tab pages send messages under their own window numbers, so these are accepted beside the
    // main dialog's.
    if (!in_dialog(msg.window, Symmetry_Dialog, {Operators_Page, Matrices_Page, Irreps_Page})) continue;
    if (msg.kind == gk::Message_Kind::Field_Changed) {
      const int f = msg.value1, entered = msg.value2;
      // Only the second value is tested, so reaching the mode field from another field also
      // rebuilds the dialog, with the symbol as it then stands.
      if (msg.window == Symmetry_Dialog && entered == 1236) {
        read_s_and_m();
        Put_Symmetry_Dialog(n, k, m, s, nsym, nmag, ndep);
        // The rebuild sets button 1246 by mode alone. This also opens it in the other modes when
        // the user comes from a symbol field that differs from s0.
        gk::field_set_state(1246, state(m == 0 || (f == 1233 && s != s0)));
      } else if (f == entered) {
        gk::dialog_select(msg.window);
        int v = 0;
        if (msg.window == Operators_Page && f == 1234) {
          gk::field_get_int(1234, v);
          nsym = std::clamp(v, 0, Max_Ops);
          if (v < 1) gk::field_set_state(Op_Grid, gk::Field_State::Disabled);
          else {
            gk::field_set_state(Op_Grid, gk::Field_State::Enabled);
            gk::grid_set_rows(Op_Grid, (nsym + 1) / 2);
          }
        } else if (msg.window == Matrices_Page && (f == 1240 || f == 1249)) {
          gk::field_get_int(f, v);
          const int grid = f == 1240 ? Mag_Grid : Dep_Grid;
          (f == 1240 ? nmag : ndep) = std::clamp(v, 0, Max_Mats);
          if (v < 1) gk::field_set_state(grid, gk::Field_State::Disabled);
          else {
            gk::field_set_state(grid, gk::Field_State::Enabled);
            gk::grid_set_rows(grid, std::clamp(v, 0, Max_Mats) * nsym);
          }
        } else if (msg.window == Irreps_Page && f == 1251) {
          gk::field_get_int(1251, v);
          if (v < 1) gk::field_set_state(Type_Grid, gk::Field_State::Disabled);
          else {
            gk::field_set_state(Type_Grid, gk::Field_State::Enabled);
            // Only added rows need a number: going from 3 to 5 writes rows 4 and 5.
            const int old = grid_rows(Type_Grid);
            gk::grid_set_rows(Type_Grid, std::min(v, Max_Basis_Shown));
            for (int r = old + 1; r <= std::min(v, Max_Basis_Shown); ++r) gk::grid_put_int(Type_Grid, 1, r, r);
          }
        } else if (msg.window == Irreps_Page && f == 1250) {
          gk::field_get_int(1250, v);
          // Edit_Symmetry sets no range on this field, so the value is held to 0 to 9 here before
          // it reaches nmag and the row count.
          v = std::clamp(v, 0, Max_Irreps);
          bool complex = false;
          gk::field_get_check(1252, complex);
          nmag = complex ? -v : v;
          if (v < 1) gk::field_set_state(Basis_Grid, gk::Field_State::Disabled);
          else {
            gk::field_set_state(Basis_Grid, gk::Field_State::Enabled);
            gk::grid_set_rows(Basis_Grid, 2 * v * nsym);
            label_basis_rows(2 * v * nsym);
          }
        } else if (msg.window == Irreps_Page && f == 1252) {
          gk::field_set_state(Basis_Grid, gk::Field_State::Enabled);
          bool complex = false;
          gk::field_get_check(1252, complex);
          gk::field_get_int(1250, v);
          // Only the sign changes, 3 to -3 or back. The rows need no change, since both parts
          // already have theirs.
          nmag = complex ? -std::abs(v) : std::abs(v);
        }
        // The branches above worked on a page, so the main dialog is selected again before the
        // next message is handled.
        gk::dialog_select(Symmetry_Dialog);
      }
    } else if (msg.kind == gk::Message_Kind::Push_Button) {
      if (msg.value1 == 1246 && msg.window == Symmetry_Dialog) {
        read_s_and_m();
        Put_Symmetry_Dialog(n, k, m, s, nsym, nmag, ndep);
        // The rebuild turns the button on in mode 0, so it can be turned off only after it.
        gk::field_set_state(1246, gk::Field_State::Disabled);
      } else if (msg.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_phasymmetry.htm");
      } else if (msg.window == Symmetry_Dialog && msg.value1 == gk::Button_Cancel) {
        break;
      } else if (msg.window == Symmetry_Dialog && msg.value1 == gk::Button_Ok) {
        // With an incomplete block nothing is stored, and the dialog stays open with what the user
        // typed.
        if (const auto b = read_dialog(n, k)) {
          store(n, k, s0, *b);
          break;
        }
        messages::Show_Information(Undefined);
        gk::dialog_select(Symmetry_Dialog);
      }
    } else if (msg.kind == gk::Message_Kind::Close_Request && msg.window == Symmetry_Dialog) {
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  // Selected first so that the unload acts on the main dialog and not on one of its pages.
  gk::dialog_select(Symmetry_Dialog);
  gk::dialog_unload();
}

}  // namespace qv::editor_pattern_phase_dialogs
