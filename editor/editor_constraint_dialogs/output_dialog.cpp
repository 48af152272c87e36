// The Output Information dialog (326) and its page handlers.
#include "editor/editor_constraint_dialogs/output_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"

namespace qv::editor_constraint_dialogs {

namespace em = editor_model;
namespace gk = guikit;

namespace {

// A page number serves both as the dialog to select before its grid is used and as the tab to
// enable or disable, so the two uses must keep the same value.
constexpr int Output_Dialog = 326, Frame_Tab = 1550;
constexpr int General_Page = 108, Pattern_Page = 327, Phase_Page = 328;
constexpr int Out_Page = 332, Sim_Page = 340, Sum_Page = 335;
constexpr int Bac_Page = 156, Fou_Page = 288, Hkl_Page = 157, Prf_Page = 141, Sub_Page = 155, Sav_Page = 315,
              Plot_Page = 352, Pattern_Tab = 1552;
constexpr int Sch_Page = 350, Int_Page = 250, Dis_Page = 318, Atm_Page = 317, Phase_Tab = 1553;
constexpr int Out_Grid = 1514, Sim_Grid = 1515, Sum_Grid = 1516, Bac_Grid = 1517, Fou_Grid = 1518, Hkl_Grid = 1519,
              Prf_Grid = 1520, Sub_Grid = 1521, Sav_Grid = 1525, Plot_Grid = 1526;
constexpr int Sch_Grid = 1523, Int_Grid = 1513, Dis_Grid = 1524, Atm_Grid = 1522;
// Columns or rows the grids are laid out with; Range_Rows and Dis_Rows are minimums that grow with
// the number of patterns or phases, and Atm_Columns grows in the same way.
constexpr int Pattern_Columns = 7, Phase_Columns = 16, Range_Rows = 4, Dis_Rows = 3, Atm_Columns = 10;
constexpr int Max_Ions = 16;
// Columns of grid 1524.
constexpr int Gc_Col = 1, Dist_Col = 2, Angle_Col = 3, Bvs_Col = 4, Cat_Col = 5, An_Col = 6, Tol_Col = 7,
              First_Ion_Col = 8;

// Bounds every pattern loop of the dialog by the model's tables and by the 7 grid columns, so a
// count of 9 gives at most 7 and a negative one gives 0.
int patterns() { return std::clamp(em::Run_Dimensions.NPATT, 0, std::min(em::Max_Patterns, Pattern_Columns)); }
int phases() { return std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases); }

// An empty mode gives a blank, which dispatch rejects. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
char mode_letter(std::string_view mode) {
  return mode.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(mode.front())));
}

const gk::Field_State Editable = gk::Field_State::Enabled, Locked = gk::Field_State::Read_Only;

// The kit's error is cleared after the read, so a failed one is not left pending for a later call;
// the answer starts out as unticked.
bool check(int grid, int column, int row) {
  bool on = false;
  gk::grid_get_check(grid, column, row, on);
  gk::clear_error();
  return on;
}

// Reads a real cell; false, with a message naming the cell, when it holds no
// finite number.
bool real_cell(int grid, int column, int row, std::string_view what, float& v) {
  // Reads into a local double first, so that `v` keeps its old value when the cell is refused. The
  // finite test also turns away infinities and NaN, which would otherwise reach the model.
  double d = 0.0;
  const bool ok = gk::grid_get_real(grid, column, row, d) && std::isfinite(d);
  gk::clear_error();
  if (ok) {
    v = static_cast<float>(d);
    return true;
  }
  messages::Show_Information(std::string(what) + ", row " + std::to_string(row) + ": a number is expected");
  return false;
}

int int_cell(int grid, int column, int row, int fallback) {
  int v = fallback;
  // The fallback is assigned again on failure, so the result does not depend on what the failed
  // read left in `v`.
  if (!gk::grid_get_int(grid, column, row, v)) v = fallback;
  gk::clear_error();
  return v;
}

std::string text_cell(int grid, int column, int row) {
  std::string t;
  gk::grid_get_text(grid, column, row, t);
  gk::clear_error();
  return t;
}

// The column headers "1".."n" up to `used`, "-" (read-only) after.
void number_columns(int grid, int columns, int used) {
  // With 3 patterns in 7 columns the headers read 1, 2, 3, -, -, -, -, and the last four columns
  // cannot be edited.
  for (int c = 1; c <= columns; ++c) {
    gk::grid_set_column_header(grid, c, c <= used ? std::to_string(c) : std::string("-"));
    gk::grid_set_column_state(grid, c, c <= used ? Editable : Locked);
  }
}

// The number of labels sets the number of rows, so the row numbers used by the fill and store code
// must follow the order of the list.
void row_labels(int grid, const std::vector<std::string>& labels) {
  gk::grid_set_rows(grid, static_cast<int>(labels.size()));
  for (std::size_t r = 0; r < labels.size(); ++r) gk::grid_set_row_label(grid, static_cast<int>(r) + 1, labels[r]);
}

// The row ticked alone in a column; 0 when none or several.
int single_row(int grid, int column, int rows) {
  // Rows 2 and 4 both ticked give 0, the same as an empty column, so an ambiguous choice is stored
  // as no choice.
  int found = 0;
  for (int r = 1; r <= rows; ++r)
    if (check(grid, column, r)) {
      if (found != 0) return 0;
      found = r;
    }
  return found;
}

// Row 0 matches no row and so clears the whole column; the fill code uses this for model values
// that have no row.
void tick_only(int grid, int column, int rows, int row) {
  for (int r = 1; r <= rows; ++r) gk::grid_put_check(grid, column, r, r == row);
}

// Exclusive rows: the cell of the message ticked clears the other rows of
// its column.
void exclusive_change(int grid, int rows) {
  // The first two message fields are the column and the row of the cell, both counted from 1.
  // Unticking changes nothing else, so a column may end with no row ticked.
  const auto& f = editor_settings::Editor_Shell_State.Last_Message.fields;
  if (f[0] < 1 || f[1] < 1 || f[1] > rows || !check(grid, f[0], f[1])) return;
  tick_only(grid, f[0], rows, f[1]);
}

// ---- General page -----------------------------------------------------------

void fill_general() {
  const auto& jc = em::Job_Controls;
  auto& pt = em::Pattern_Tables;
  const int np = patterns();
  gk::dialog_select(Out_Page);
  gk::field_put_check(1031, jc.Sho > 0);
  // Mat runs from 0 to 2 and the menu entries from 1 to 3; a value outside that range shows the
  // first entry.
  gk::field_put_option(1032, jc.Mat >= 0 && jc.Mat <= 2 ? jc.Mat + 1 : 1);
  row_labels(Out_Grid, {"Reflection list is written before starting cycle", "Corrected profile intensities are written",
                        "Merged reflections list is written", "Cal. and Obs. profile intensities are written",
                        "Cal. and Obs. integrated intensities are written",
                        "List reflec. from second wavelength is written"});
  number_columns(Out_Grid, Pattern_Columns, np);
  // Ls2 and Ipr also carry choices of the pattern page (Ls2 of 4, Ipr of 2 or 3). Those values
  // leave rows 2 and 4 unticked here because only the value 1 belongs to this page.
  for (int n = 1; n <= np; ++n) {
    gk::grid_put_check(Out_Grid, n, 1, pt.Ls1(n) == 1);
    gk::grid_put_check(Out_Grid, n, 2, pt.Ls2(n) == 1);
    gk::grid_put_check(Out_Grid, n, 3, pt.Ls3(n) == 1);
    gk::grid_put_check(Out_Grid, n, 4, pt.Ipr(n) == 1);
    // Ioc packs two rows into one number: 1 ticks row 5 alone, 2 ticks rows 5 and 6.
    gk::grid_put_check(Out_Grid, n, 5, pt.Ioc(n) == 1 || pt.Ioc(n) == 2);
    gk::grid_put_check(Out_Grid, n, 6, pt.Ioc(n) == 2);
  }
  gk::dialog_select(Sim_Page);
  row_labels(Sim_Grid, {"Simulation diffraction pattern File"});
  number_columns(Sim_Grid, Pattern_Columns, np);
  for (int n = 1; n <= np; ++n) {
    // Only patterns whose Job has a magnitude of 2 or more can have the simulation file. Dum is
    // one value for the whole job, so all their cells show the same tick.
    if (std::abs(pt.Job(n)) < 2) {
      gk::grid_put_check(Sim_Grid, n, 1, false);
      gk::grid_set_cell_state(Sim_Grid, n, 1, Locked);
    } else {
      gk::grid_put_check(Sim_Grid, n, 1, jc.Dum == 1);
    }
  }
  gk::dialog_select(Sum_Page);
  row_labels(Sum_Grid, {"Analysis of the goodness of the refinement"});
  number_columns(Sum_Grid, Pattern_Columns, np);
  for (int n = 1; n <= np; ++n) gk::grid_put_check(Sum_Grid, n, 1, pt.Ana(n) != 0);
}

// Must run before store_pattern: it writes plain 0 or 1 into Ls2 and Ipr, and the pattern page
// then puts its own larger values over them where its rows are ticked.
void store_general() {
  auto& jc = em::Job_Controls;
  auto& pt = em::Pattern_Tables;
  const int np = patterns();
  gk::dialog_select(Out_Page);
  bool sho = false;
  gk::field_get_check(1031, sho);
  jc.Sho = sho ? 1 : 0;
  int entry = 1;
  gk::field_get_option(1032, entry);
  // The inverse of the fill: entries 1 to 3 become 0 to 2, with the clamp holding the result in
  // range whatever the field returns.
  jc.Mat = std::clamp(entry, 1, 3) - 1;
  for (int n = 1; n <= np; ++n) {
    pt.Ls1(n) = check(Out_Grid, n, 1) ? 1 : 0;
    pt.Ls2(n) = check(Out_Grid, n, 2) ? 1 : 0;
    pt.Ls3(n) = check(Out_Grid, n, 3) ? 1 : 0;
    pt.Ipr(n) = check(Out_Grid, n, 4) ? 1 : 0;
    // Row 6 is tested first because it includes row 5; a tick there gives 2 even if row 5 were
    // empty.
    pt.Ioc(n) = check(Out_Grid, n, 6) ? 2 : check(Out_Grid, n, 5) ? 1 : 0;
  }
  gk::dialog_select(Sim_Page);
  bool any = false;
  for (int n = 1; n <= np; ++n) any = any || check(Sim_Grid, n, 1);
  if (any) jc.Dum = 1;
  gk::dialog_select(Sum_Page);
  for (int n = 1; n <= np; ++n) pt.Ana(n) = check(Sum_Grid, n, 1) ? 1 : 0;
}

// Keeps row 6 from being ticked without row 5, as Ioc has no value for that pair: clearing row 5
// clears row 6, and ticking row 6 ticks row 5. Changes in the simulation grid need no follow-up.
void change_general(int grid) {
  if (grid != Out_Grid) return;
  const auto& f = editor_settings::Editor_Shell_State.Last_Message.fields;
  const int c = f[0];
  gk::dialog_select(Out_Page);
  if (c < 1 || c > patterns()) return;
  if (f[1] == 5 && !check(Out_Grid, c, 5)) gk::grid_put_check(Out_Grid, c, 6, false);
  if (f[1] == 6 && check(Out_Grid, c, 6)) gk::grid_put_check(Out_Grid, c, 5, true);
}

// ---- Pattern page -----------------------------------------------------------

struct Exclusive_Grid {
  // A grid in which each pattern's column may hold at most one tick; `rows` is the number of
  // competing rows.
  int page, grid, rows;
};
// The order must match the label lists in fill_pattern, which are taken by index, and each row
// count must equal the length of its list.
constexpr Exclusive_Grid Exclusive_Pattern_Grids[] = {
    {Bac_Page, Bac_Grid, 2}, {Fou_Page, Fou_Grid, 4}, {Hkl_Page, Hkl_Grid, 5},
    {Prf_Page, Prf_Grid, 5}, {Sub_Page, Sub_Grid, 2}};

// The range grids: one row per pattern, at least 4, the rows after the
// patterns blank and read-only.
void lay_out_ranges(int grid) {
  // Here the patterns run down the rows, unlike the other pattern grids where each has a column:
  // column 1 is the tick, columns 2 and 3 the lower and upper limit.
  const int np = patterns();
  const int rows = std::max(Range_Rows, np);
  gk::grid_set_rows(grid, rows);
  for (int r = 1; r <= rows; ++r) {
    gk::grid_set_row_label(grid, r, r <= np ? std::to_string(r) : std::string());
    if (r > np)
      for (int c = 1; c <= 3; ++c) gk::grid_set_cell_state(grid, c, r, Locked);
  }
}

// Both range grids show the same pair of limits from the model. The limits are shown even when the
// row is off, but can only be edited when it is on.
void show_range(int grid, int n, bool on) {
  const auto& pt = em::Pattern_Tables;
  gk::grid_put_check(grid, 1, n, on);
  gk::grid_put_real(grid, 2, n, pt.Plot_Xmin(n));
  gk::grid_put_real(grid, 3, n, pt.Plot_Xmax(n));
  gk::grid_set_cell_state(grid, 2, n, on ? Editable : Locked);
  gk::grid_set_cell_state(grid, 3, n, on ? Editable : Locked);
}

void fill_pattern() {
  const auto& jc = em::Job_Controls;
  const auto& pt = em::Pattern_Tables;
  const int np = patterns();
  const std::vector<std::vector<std::string>> labels = {
      {"Background File", "Difference pattern File"},
      {"CAMBRIDGE", "SHELX (hkl, ins)", "FOURIER (fou, inp)", "VLUMERIA (fou,inp)"},
      {"Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)", "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
       "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)", "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"},
      {"SERAPONT", "SERAPONT+IGOR", "SERAPONT+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"},
      {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}};
  for (std::size_t g = 0; g < std::size(Exclusive_Pattern_Grids); ++g) {
    const Exclusive_Grid& e = Exclusive_Pattern_Grids[g];
    gk::dialog_select(e.page);
    row_labels(e.grid, labels[g]);
    number_columns(e.grid, Pattern_Columns, np);
  }
  for (int n = 1; n <= np; ++n) {
    gk::dialog_select(Bac_Page);
    // Ppl 2 and 3 stand on rows 1 and 2; any other value leaves the column empty. The store
    // reverses this by adding 1 to the row.
    tick_only(Bac_Grid, n, 2, pt.Ppl(n) == 2 ? 1 : pt.Ppl(n) == 3 ? 2 : 0);
    gk::dialog_select(Fou_Page);
    tick_only(Fou_Grid, n, 4, pt.Fou(n) >= 1 && pt.Fou(n) <= 4 ? pt.Fou(n) : 0);
    gk::dialog_select(Hkl_Page);
    const int hkl = std::abs(pt.Hkl(n));
    tick_only(Hkl_Grid, n, 5, hkl <= 5 ? hkl : 0);
    // The row label is shared by all columns, so a single pattern with this Hkl choice and a Job
    // magnitude above 1 changes the text for the whole grid.
    if (hkl == 1 && std::abs(pt.Job(n)) > 1) gk::grid_set_row_label(Hkl_Grid, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
    gk::dialog_select(Prf_Page);
    const int prf = pt.Prf(n);
    tick_only(Prf_Grid, n, 5, prf == 1 || prf == -3 ? 1 : prf >= 2 && prf <= 5 ? prf : 0);
    gk::dialog_select(Sub_Page);
    // Row 4 of the general page shows Ipr 1, these two rows show 2 and 3, so one stored number is
    // never ticked on both pages.
    tick_only(Sub_Grid, n, 2, pt.Ipr(n) == 2 ? 1 : pt.Ipr(n) == 3 ? 2 : 0);
  }
  gk::dialog_select(Sav_Page);
  lay_out_ranges(Sav_Grid);
  // Rpa belongs to the job and not to a pattern, so either every row is ticked or none is.
  for (int n = 1; n <= np; ++n) show_range(Sav_Grid, n, jc.Rpa == 2);
  gk::dialog_select(Plot_Page);
  lay_out_ranges(Plot_Grid);
  // The plot choice is held per pattern as Ls2 of 4, so these rows are ticked independently of
  // each other.
  for (int n = 1; n <= np; ++n) show_range(Plot_Grid, n, pt.Ls2(n) == 4);
}

// The angular ranges the store will read, checked before anything is stored.
bool ranges_read() {
  // `v` only receives the numbers for the test and is then dropped. Rows without a tick are not
  // examined, and the first bad cell ends the check after its message.
  float v = 0.0f;
  const int np = patterns();
  gk::dialog_select(Sav_Page);
  for (int n = 1; n <= np; ++n)
    if (check(Sav_Grid, 1, n) &&
        (!real_cell(Sav_Grid, 2, n, "List Reflections File (SAV)", v) ||
         !real_cell(Sav_Grid, 3, n, "List Reflections File (SAV)", v)))
      return false;
  gk::dialog_select(Plot_Page);
  for (int n = 1; n <= np; ++n)
    if (check(Plot_Grid, 1, n) &&
        (!real_cell(Plot_Grid, 2, n, "Refinement Plot on Screen", v) ||
         !real_cell(Plot_Grid, 3, n, "Refinement Plot on Screen", v)))
      return false;
  return true;
}

// The cell name is empty because ranges_read has already accepted these cells. Passing the model's
// own floats is sound since real_cell leaves them alone on failure.
void read_range(int grid, int n) {
  auto& pt = em::Pattern_Tables;
  real_cell(grid, 2, n, "", pt.Plot_Xmin(n));
  real_cell(grid, 3, n, "", pt.Plot_Xmax(n));
}

void store_pattern() {
  auto& pt = em::Pattern_Tables;
  const int np = patterns();
  for (int n = 1; n <= np; ++n) {
    gk::dialog_select(Bac_Page);
    const int bac = single_row(Bac_Grid, n, 2);
    // Row 1 gives 2 and row 2 gives 3, the values the fill looks for; no row gives 0.
    pt.Ppl(n) = bac == 0 ? 0 : bac + 1;
    gk::dialog_select(Fou_Page);
    pt.Fou(n) = single_row(Fou_Grid, n, 4);
    gk::dialog_select(Hkl_Page);
    pt.Hkl(n) = single_row(Hkl_Grid, n, 5);
    gk::dialog_select(Prf_Page);
    pt.Prf(n) = single_row(Prf_Grid, n, 5);
    gk::dialog_select(Sub_Page);
    const int sub = single_row(Sub_Grid, n, 2);
    // Ipr is written only for a ticked row; otherwise the 0 or 1 that the general page has just
    // stored must stay.
    if (sub != 0) pt.Ipr(n) = sub + 1;
  }
  gk::dialog_select(Sav_Page);
  bool any = false;
  for (int n = 1; n <= np; ++n) any = any || check(Sav_Grid, 1, n);
  // One ticked row makes the choice for the job, and the limits of every pattern are then read.
  // This relies on change_pattern keeping all the ticks equal, so that ranges_read has checked
  // each row.
  if (any) {
    em::Job_Controls.Rpa = 2;
    for (int n = 1; n <= np; ++n) read_range(Sav_Grid, n);
  }
  gk::dialog_select(Plot_Page);
  for (int n = 1; n <= np; ++n)
    if (check(Plot_Grid, 1, n)) {
      // Replaces the 0 or 1 that store_general wrote. The limits share their model fields with the
      // SAV page, so for a pattern ticked on both pages the values read here, last, are the ones
      // kept.
      pt.Ls2(n) = 4;
      read_range(Plot_Grid, n);
    }
}

void change_pattern(int grid) {
  for (const Exclusive_Grid& e : Exclusive_Pattern_Grids)
    if (e.grid == grid) {
      gk::dialog_select(e.page);
      exclusive_change(grid, e.rows);
      return;
    }
  const auto& f = editor_settings::Editor_Shell_State.Last_Message.fields;
  const int np = patterns();
  // Only the tick column of a pattern's row matters from here on; an edited limit, or a change in
  // one of the blank rows, needs no reaction.
  if (f[0] != 1 || f[1] < 1 || f[1] > np) return;
  if (grid == Sav_Grid) {
    gk::dialog_select(Sav_Page);
    // The changed tick is copied to every pattern because the model holds one Rpa for the job, and
    // the limit cells are opened or locked along with it.
    const bool on = check(Sav_Grid, 1, f[1]);
    for (int n = 1; n <= np; ++n) {
      gk::grid_put_check(Sav_Grid, 1, n, on);
      gk::grid_set_cell_state(Sav_Grid, 2, n, on ? Editable : Locked);
      gk::grid_set_cell_state(Sav_Grid, 3, n, on ? Editable : Locked);
    }
  } else if (grid == Plot_Grid) {
    gk::dialog_select(Plot_Page);
    // Each pattern has its own plot flag, so only the limits of the changed row follow.
    const bool on = check(Plot_Grid, 1, f[1]);
    gk::grid_set_cell_state(Plot_Grid, 2, f[1], on ? Editable : Locked);
    gk::grid_set_cell_state(Plot_Grid, 3, f[1], on ? Editable : Locked);
  }
}

// ---- Phase page -------------------------------------------------------------

bool some_phase_has_atoms() {
  // Decides whether the distance and atom pages take part at all. Filling, checking, storing and
  // the tabs all ask this same question, so grids that were not laid out are never read.
  for (int k = 1; k <= phases(); ++k)
    if (em::Phase_Tables.Nat(k) != 0) return true;
  return false;
}

bool is_bvs(int k) { return em::Phase_Tables.Bvs_Keyword(k).trimmed() == "BVS"; }

// Holds a count within the 16 symbols that the arrays of Dis_Row can take; typed counts pass
// through here before they serve as loop bounds.
int ion_count(int n) { return std::clamp(n, 0, Max_Ions); }

// One row of grid 1524 as the user left it.
struct Dis_Row {
  // The has_ flags tell an unreadable cell from a real 0, so that a rebuild of the columns does
  // not write 0 over what it could not read.
  bool gc = false, bvs = false;
  double dist = 0.0, angle = 0.0, tolerance = 0.0;
  bool has_dist = false, has_angle = false, has_tolerance = false;
  int cations = 0, anions = 0;
  std::string cation[Max_Ions], anion[Max_Ions];
};

// The anion columns start right after the cation columns: with 2 cations and 1 anion, columns 8
// and 9 are cations and 10 is the anion. Only Rebuild_Bvs_Columns changes these two, and symbol
// cells must be addressed with the values of the current layout.
int Largest_Cations = 0, Largest_Anions = 0;  // the symbol columns laid out

// The row's cell states: distances editable with GC or BVS, the cells from
// "N. Cations" on with BVS, symbol cells up to the row's own counts.
void dis_row_states(int r, bool gc, bool bvs, int cations, int anions) {
  gk::grid_set_cell_state(Dis_Grid, Dist_Col, r, gc || bvs ? Editable : Locked);
  gk::grid_set_cell_state(Dis_Grid, Angle_Col, r, gc || bvs ? Editable : Locked);
  for (int c : {Cat_Col, An_Col, Tol_Col}) gk::grid_set_cell_state(Dis_Grid, c, r, bvs ? Editable : Locked);
  if (Largest_Cations + Largest_Anions == 0) return;
  // The grid is as wide as the largest count of any phase. A row with 1 cation where the largest
  // count is 3 has column 8 open and columns 9 and 10 locked.
  for (int j = 1; j <= Largest_Cations; ++j)
    gk::grid_set_cell_state(Dis_Grid, First_Ion_Col + j - 1, r, bvs && j <= cations ? Editable : Locked);
  for (int j = 1; j <= Largest_Anions; ++j)
    gk::grid_set_cell_state(Dis_Grid, First_Ion_Col + Largest_Cations + j - 1, r,
                            bvs && j <= anions ? Editable : Locked);
}

// Takes the row from the grid without a message. Bad numbers leave their has_ flag false, bad
// counts become 0, and symbols are read over the full layout width and not just up to the row's
// own counts.
Dis_Row read_dis_row(int r) {
  Dis_Row d;
  d.gc = check(Dis_Grid, Gc_Col, r);
  d.bvs = check(Dis_Grid, Bvs_Col, r);
  double v = 0.0;
  if (gk::grid_get_real(Dis_Grid, Dist_Col, r, v) && std::isfinite(v)) d.dist = v, d.has_dist = true;
  gk::clear_error();
  if (gk::grid_get_real(Dis_Grid, Angle_Col, r, v) && std::isfinite(v)) d.angle = v, d.has_angle = true;
  gk::clear_error();
  if (gk::grid_get_real(Dis_Grid, Tol_Col, r, v) && std::isfinite(v)) d.tolerance = v, d.has_tolerance = true;
  gk::clear_error();
  d.cations = ion_count(int_cell(Dis_Grid, Cat_Col, r, 0));
  d.anions = ion_count(int_cell(Dis_Grid, An_Col, r, 0));
  for (int j = 1; j <= Largest_Cations; ++j) d.cation[j - 1] = text_cell(Dis_Grid, First_Ion_Col + j - 1, r);
  for (int j = 1; j <= Largest_Anions; ++j)
    d.anion[j - 1] = text_cell(Dis_Grid, First_Ion_Col + Largest_Cations + j - 1, r);
  return d;
}

// The counterpart of read_dis_row, valid for the layout in force when it is called. The cell
// states are set last, from the ticks and counts just written.
void write_dis_row(int r, const Dis_Row& d) {
  gk::grid_put_check(Dis_Grid, Gc_Col, r, d.gc);
  gk::grid_put_check(Dis_Grid, Bvs_Col, r, d.bvs);
  if (d.has_dist) gk::grid_put_real(Dis_Grid, Dist_Col, r, d.dist);
  if (d.has_angle) gk::grid_put_real(Dis_Grid, Angle_Col, r, d.angle);
  if (d.has_tolerance) gk::grid_put_real(Dis_Grid, Tol_Col, r, d.tolerance);
  gk::grid_put_int(Dis_Grid, Cat_Col, r, d.cations);
  gk::grid_put_int(Dis_Grid, An_Col, r, d.anions);
  for (int j = 1; j <= Largest_Cations; ++j) gk::grid_put_text(Dis_Grid, First_Ion_Col + j - 1, r, d.cation[j - 1]);
  for (int j = 1; j <= Largest_Anions; ++j)
    gk::grid_put_text(Dis_Grid, First_Ion_Col + Largest_Cations + j - 1, r, d.anion[j - 1]);
  dis_row_states(r, d.gc, d.bvs, d.cations, d.anions);
}

void fill_phase() {
  const auto& ph = em::Phase_Tables;
  const int nph = phases();
  gk::dialog_select(Sch_Page);
  row_labels(Sch_Grid, {"SCHAKAL Format", "STRUPLO Format"});
  number_columns(Sch_Grid, Phase_Columns, nph);
  // Jvi serves two pages: 1 and 2 are the rows here, and 11 is the overlapped-peaks tick of the
  // next page.
  for (int k = 1; k <= nph; ++k) tick_only(Sch_Grid, k, 2, ph.Jvi(k) == 1 ? 1 : ph.Jvi(k) == 2 ? 2 : 0);
  gk::dialog_select(Int_Page);
  row_labels(Int_Grid, {"Overlapped peaks"});
  number_columns(Int_Grid, Phase_Columns, nph);
  for (int k = 1; k <= nph; ++k) gk::grid_put_check(Int_Grid, k, 1, ph.Jvi(k) == 11);
  if (!some_phase_has_atoms()) return;

  // The widest cation list and the widest anion list may come from different phases; together they
  // fix the number of symbol columns for all rows.
  int cations = 0, anions = 0;
  for (int k = 1; k <= nph; ++k) {
    cations = std::max(cations, ion_count(ph.N_cations(k)));
    anions = std::max(anions, ion_count(ph.N_anions(k)));
  }
  gk::dialog_select(Dis_Page);
  // The layout must come before the rows are written, because write_dis_row places the symbols by
  // the widths that this call sets.
  Rebuild_Bvs_Columns(cations, anions, nph);
  for (int k = 1; k <= nph; ++k) {
    Dis_Row d;
    const int jdi = ph.Jdi(k);
    d.gc = jdi == 3;
    // BVS is ticked either by Jdi 4 or by the keyword. The keyword is what keeps BVS alive beside
    // GC, since Jdi is then 3.
    d.bvs = jdi == 4 || is_bvs(k);
    d.dist = ph.Bvs_Max_Dist(k), d.angle = ph.Bvs_Max_Angle(k), d.tolerance = ph.Bvs_Tolerance(k);
    d.has_dist = d.has_angle = d.has_tolerance = true;
    d.cations = ion_count(ph.N_cations(k));
    d.anions = ion_count(ph.N_anions(k));
    for (int j = 1; j <= d.cations; ++j) d.cation[j - 1] = std::string(ph.Bvs_Cations(j, k).trimmed());
    for (int j = 1; j <= d.anions; ++j) d.anion[j - 1] = std::string(ph.Bvs_Anions(j, k).trimmed());
    write_dis_row(k, d);
    // On opening the distances follow Jdi 3 or 4, the ion cells the marker.
    dis_row_states(k, false, is_bvs(k), d.cations, d.anions);
    const bool dist_on = jdi == 3 || jdi == 4;
    gk::grid_set_cell_state(Dis_Grid, Dist_Col, k, dist_on ? Editable : Locked);
    gk::grid_set_cell_state(Dis_Grid, Angle_Col, k, dist_on ? Editable : Locked);
  }

  gk::dialog_select(Atm_Page);
  const int columns = std::max(Atm_Columns, nph);
  gk::grid_set_columns(Atm_Grid, columns);
  row_labels(Atm_Grid, {"Atoms within a primitive cell for magnetic phase",
                        "Magnetic phase information for MOMENT program", "Atoms inside a conventional cell"});
  number_columns(Atm_Grid, columns, nph);
  for (int k = 1; k <= nph; ++k) {
    const int jdi = ph.Jdi(k);
    // Jdi holds a single choice. A phase that uses 3 or 4 for the distance page has its column
    // here cleared, headed "-" and locked.
    if (jdi == 3 || jdi == 4) {
      tick_only(Atm_Grid, k, 3, 0);
      gk::grid_set_column_header(Atm_Grid, k, "-");
      gk::grid_set_column_state(Atm_Grid, k, Locked);
    } else {
      // Jdi 1, -1 and 2 stand on rows 1, 2 and 3, and the store maps them back in the same way.
      tick_only(Atm_Grid, k, 3, jdi == 1 ? 1 : jdi == -1 ? 2 : jdi == 2 ? 3 : 0);
    }
  }
}

// Distances, tolerances and counts that the store reads, checked first.
bool phase_cells_read() {
  // With no atoms the grid was never laid out, so there is nothing to check. Otherwise distance
  // and angle are required with GC or BVS, the tolerance with BVS alone.
  if (!some_phase_has_atoms()) return true;
  gk::dialog_select(Dis_Page);
  float v = 0.0f;
  for (int k = 1; k <= phases(); ++k) {
    const bool gc = check(Dis_Grid, Gc_Col, k), bvs = check(Dis_Grid, Bvs_Col, k);
    if ((gc || bvs) && (!real_cell(Dis_Grid, Dist_Col, k, "Geometric Calculations (DIS)", v) ||
                        !real_cell(Dis_Grid, Angle_Col, k, "Geometric Calculations (DIS)", v)))
      return false;
    if (bvs && !real_cell(Dis_Grid, Tol_Col, k, "Geometric Calculations (DIS)", v)) return false;
  }
  return true;
}

// Relies on phase_cells_read having passed. Two pages write Jvi and two write Jdi, so the order of
// the blocks decides which tick wins.
void store_phase_pages() {
  auto& ph = em::Phase_Tables;
  const int nph = phases();
  gk::dialog_select(Sch_Page);
  for (int k = 1; k <= nph; ++k) ph.Jvi(k) = single_row(Sch_Grid, k, 2);
  gk::dialog_select(Int_Page);
  // Runs after the row choice above and replaces it with 11, but only for phases whose Jbt is 2.
  for (int k = 1; k <= nph; ++k)
    if (ph.Jbt(k) == 2 && check(Int_Grid, k, 1)) ph.Jvi(k) = 11;
  if (some_phase_has_atoms()) {
    gk::dialog_select(Dis_Page);
    for (int k = 1; k <= nph; ++k) {
      const Dis_Row d = read_dis_row(k);
      ph.Bvs_Keyword(k) = "";
      // GC takes precedence in Jdi. With both ticked, Jdi becomes 3 and the keyword still records
      // BVS, so both ticks return when the dialog is next filled.
      ph.Jdi(k) = d.gc ? 3 : d.bvs ? 4 : 0;
      if (d.bvs) ph.Bvs_Keyword(k) = "BVS";
      if (ph.Jdi(k) == 3 || ph.Jdi(k) == 4) {
        // Negative entries are stored as 0; when neither GC nor BVS is ticked the model keeps its
        // former distance and angle.
        ph.Bvs_Max_Dist(k) = static_cast<float>(std::max(d.dist, 0.0));
        ph.Bvs_Max_Angle(k) = static_cast<float>(std::max(d.angle, 0.0));
      }
      if (d.bvs) {
        ph.N_cations(k) = d.cations;
        ph.N_anions(k) = d.anions;
        ph.Bvs_Tolerance(k) = static_cast<float>(std::max(d.tolerance, 0.0));
        // The symbols are blanked up to the row's count before they are copied, and the copy stops
        // at the columns laid out. Should the count exceed the columns, the remaining symbols stay
        // blank.
        for (int j = 1; j <= d.cations; ++j) ph.Bvs_Cations(j, k) = "";
        for (int j = 1; j <= std::min(d.cations, Largest_Cations); ++j) ph.Bvs_Cations(j, k) = d.cation[j - 1];
        for (int j = 1; j <= d.anions; ++j) ph.Bvs_Anions(j, k) = "";
        for (int j = 1; j <= std::min(d.anions, Largest_Anions); ++j) ph.Bvs_Anions(j, k) = d.anion[j - 1];
      }
    }
    gk::dialog_select(Atm_Page);
    // Comes after the distance page so that a ticked row replaces the Jdi just stored; an empty
    // column leaves it as it is.
    for (int k = 1; k <= nph; ++k) {
      const int r = single_row(Atm_Grid, k, 3);
      if (r != 0) ph.Jdi(k) = r == 1 ? 1 : r == 2 ? -1 : 2;
    }
  }
  // Has to follow both pages, as it looks at the final Jvi and Jdi: any choice in either one
  // switches More on for the phase.
  for (int k = 1; k <= nph; ++k)
    if (ph.Jvi(k) != 0 || ph.Jdi(k) != 0) ph.More(k) = 1;
}

void change_phase(int grid) {
  const auto& f = editor_settings::Editor_Shell_State.Last_Message.fields;
  if (grid == Sch_Grid) {
    gk::dialog_select(Sch_Page);
    exclusive_change(Sch_Grid, 2);
    return;
  }
  if (grid == Atm_Grid) {
    gk::dialog_select(Atm_Page);
    exclusive_change(Atm_Grid, 3);
    return;
  }
  if (grid != Dis_Grid) return;
  gk::dialog_select(Dis_Page);
  const int c = f[0], r = f[1];
  if (r < 1 || r > phases()) return;
  if (c == Gc_Col || c == Bvs_Col) {
    // The row is read back because the cell states depend on both ticks together: clearing GC must
    // leave the distances open while BVS is still on.
    const Dis_Row d = read_dis_row(r);
    dis_row_states(r, d.gc, d.bvs, d.bvs ? d.cations : 0, d.bvs ? d.anions : 0);
  } else if (c == Cat_Col || c == An_Col) {
    // A new count can change the width of the whole grid, so the maximum is taken over every
    // phase. If phase 1 has 2 cations and phase 2 is set to 4, all rows get 4 cation columns.
    int cations = 0, anions = 0;
    for (int k = 1; k <= phases(); ++k) {
      cations = std::max(cations, ion_count(int_cell(Dis_Grid, Cat_Col, k, 0)));
      anions = std::max(anions, ion_count(int_cell(Dis_Grid, An_Col, k, 0)));
    }
    // The mode makes the rebuild carry the entries over, including those not yet stored in the
    // model.
    Rebuild_Bvs_Columns(cations, anions, phases(), "modify");
  }
}

// Common path of the three pages: F fills, S checks and then stores, M handles the last message.
// False means either a refused cell, with nothing stored by this page, or an unknown mode letter.
bool dispatch(std::string_view mode, void (*fill)(), bool (*cells_read)(), void (*store)(), void (*change)(int)) {
  switch (mode_letter(mode)) {
    case 'F': fill(); return true;
    case 'S':
      if (!cells_read()) return false;
      store();
      return true;
    case 'M': change(editor_settings::Editor_Shell_State.Last_Message.value1); return true;
    default: return false;
  }
}

// The general page has only ticks and a menu, so there is no number that could be refused.
bool all_read() { return true; }

}  // namespace

// Lays out grid 1524 for the given counts. Unless the mode is empty or begins with "ini", in
// either case of letters, the rows are read first and written back after the change.
void Rebuild_Bvs_Columns(int cations, int anions, int phases_, std::string_view mode) {
  cations = ion_count(cations);
  anions = ion_count(anions);
  const int nph = std::clamp(phases_, 0, em::Max_Phases);
  const std::string m = text::Lower_Case(mode);
  const bool keep = !m.empty() && m.compare(0, 3, "ini") != 0;
  std::vector<Dis_Row> saved;
  // The rows must be read before the two widths below change, because the widths tell read_dis_row
  // where the old anion columns start.
  if (keep)
    for (int k = 1; k <= nph; ++k) saved.push_back(read_dis_row(k));
  Largest_Cations = cations;
  Largest_Anions = anions;
  // With no ions the grid ends before the tolerance column, at 6 columns; 2 cations and 1 anion
  // give 7 + 3 = 10.
  gk::grid_set_columns(Dis_Grid, cations + anions > 0 ? Tol_Col + cations + anions : Tol_Col - 1);
  for (int j = 1; j <= cations + anions; ++j)
    gk::grid_set_column_header(Dis_Grid, First_Ion_Col + j - 1, j <= cations ? "Cation" : "Anion");
  // At least 3 rows are shown; those beyond the last phase get a blank label and are locked in
  // every column.
  const int rows = std::max(Dis_Rows, nph);
  gk::grid_set_rows(Dis_Grid, rows);
  int columns = 0;
  gk::grid_columns(Dis_Grid, columns);
  for (int r = 1; r <= rows; ++r) {
    gk::grid_set_row_label(Dis_Grid, r, r <= nph ? std::to_string(r) : std::string());
    if (r > nph)
      for (int c = 1; c <= columns; ++c) gk::grid_set_cell_state(Dis_Grid, c, r, Locked);
  }
  if (!keep) return;
  // Writing back also moves the anions: when the cations grow from 2 to 3, the first anion goes
  // from column 10 to column 11.
  for (int k = 1; k <= nph; ++k) {
    Dis_Row& d = saved[static_cast<std::size_t>(k - 1)];
    // Symbols past the new columns are dropped; new columns start blank.
    for (int j = cations; j < Max_Ions; ++j) d.cation[j].clear();
    for (int j = anions; j < Max_Ions; ++j) d.anion[j].clear();
    write_dis_row(k, d);
  }
}

// The three page handlers share dispatch and differ only in the functions they pass. For M,
// Last_Message must already hold the message to be handled.
bool Output_General_Page(std::string_view mode) {
  return dispatch(mode, fill_general, all_read, store_general, change_general);
}
bool Output_Pattern_Page(std::string_view mode) {
  return dispatch(mode, fill_pattern, ranges_read, store_pattern, change_pattern);
}
bool Output_Phase_Page(std::string_view mode) {
  return dispatch(mode, fill_phase, phase_cells_read, store_phase_pages, change_phase);
}

namespace {

// Leaves the frame dialog selected, so a caller that goes on to work with a page must select that
// page again.
bool frame_check(int field) {
  bool on = false;
  gk::dialog_select(Output_Dialog);
  gk::field_get_check(field, on);
  return on;
}

void sav_tab() {
  // Boxes 1019 and 1020 claim the same Rpa that the SAV page would set to 2, so either one
  // switches its tab off. Both are read before the pattern page is selected, since frame_check
  // changes the selection.
  const bool off = frame_check(1019) || frame_check(1020);
  gk::dialog_select(Pattern_Page);
  gk::tab_set_enabled(Pattern_Tab, Sav_Page, !off);
}

// The classical layout is marked by "COMM" in the title. It is added only if not found, with the
// result cut to 150 characters, and taken out when the layout is off.
void store_title(bool classical) {
  auto& jc = em::Job_Controls;
  std::string title(jc.Job_Title.trimmed());
  const std::size_t p = title.find("COMM");
  if (classical) {
    if (p == std::string::npos) jc.Job_Title = ("COMM " + title).substr(0, 150);
  } else if (p != std::string::npos) {
    // Skips the four letters and the blank after them: "COMM Quartz" becomes "Quartz". A title
    // that ends with the word itself becomes empty, which also keeps substr from starting past the
    // end.
    jc.Job_Title = p + 5 < title.size() ? title.substr(p + 5) : std::string();
  }
  jc.Single_Pattern_Layout = classical;
}

// Returns false, with the model untouched, when a needed cell holds no number. The page stores
// repeat their own checks, which pass again because no cell has changed in between.
bool store_all() {
  // Every cell a store reads is checked before the model changes.
  if (!ranges_read() || !phase_cells_read()) return false;
  auto& jc = em::Job_Controls;
  // Rpa starts from 0, store_pattern may raise it to 2, and the frame's boxes are applied last, so
  // a ticked 1019 or 1020 overrides the SAV page.
  jc.Rpa = 0;
  // The general page has to come before the pattern page, which refines the Ls2 and Ipr values
  // written here.
  Output_General_Page("S");
  Output_Pattern_Page("S");
  Output_Phase_Page("S");
  gk::dialog_select(Output_Dialog);
  int entry = 1;
  gk::field_get_option(1016, entry);
  jc.Pcr = entry == 2 ? 2 : 1;
  // The pattern count is tested first: with two or more patterns the layout is never classical,
  // whatever the box shows.
  store_title(patterns() < 2 && frame_check(1299));
  if (frame_check(1019)) jc.Rpa = 1;
  else if (frame_check(1020)) jc.Rpa = -1;
  jc.Sym = frame_check(1018) ? 1 : 0;
  return true;
}

}  // namespace

// Loads and fills the dialog, then handles messages until Cancel or an accepted OK. Filling only
// writes to the controls, so the model changes in store_all alone and Cancel has nothing to undo.
void Edit_Output_Options() {
  const auto& jc = em::Job_Controls;
  gk::dialog_load(Output_Dialog);
  gk::field_put_option(1016, jc.Pcr == 1 ? 1 : 2);
  gk::field_put_check(1299, jc.Single_Pattern_Layout && patterns() < 2);
  gk::field_set_state(1299, patterns() >= 2 ? gk::Field_State::Disabled : gk::Field_State::Enabled);
  gk::field_put_check(1019, jc.Rpa == 1);
  gk::field_put_check(1020, jc.Rpa < 0);
  gk::field_put_check(1018, jc.Sym >= 1);
  Output_General_Page("F");
  gk::dialog_select(Pattern_Page);
  // Sets the SAV tab by the same rule as sav_tab, here taken from the model's Rpa.
  gk::tab_set_enabled(Pattern_Tab, Sav_Page, !(jc.Rpa == 1 || jc.Rpa == -1));
  Output_Pattern_Page("F");
  const bool atoms = some_phase_has_atoms();
  bool overlapped = false;
  // One phase with Jbt 2 is enough to open the overlapped-peaks tab, which matches the condition
  // under which the store accepts its tick.
  for (int k = 1; k <= phases(); ++k) overlapped = overlapped || em::Phase_Tables.Jbt(k) == 2;
  gk::dialog_select(Phase_Page);
  gk::tab_set_enabled(Phase_Tab, Dis_Page, atoms);
  gk::tab_set_enabled(Phase_Tab, Atm_Page, atoms);
  gk::tab_set_enabled(Phase_Tab, Int_Page, overlapped);
  Output_Phase_Page("F");
  gk::dialog_select(Output_Dialog);
  gk::dialog_show(gk::Dialog_Mode::Semi_Modeless);
  // Field messages are switched on only after every page has been filled and the dialog is shown.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = gk::next_message();
    // The page handlers take no message argument; they read the grid, column and row from here, so
    // it must be set before any of them is called.
    editor_settings::Editor_Shell_State.Last_Message = m;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      const int f = m.value1;
      // A message that only moves the focus between fields or cells changes
      // nothing.
      const bool moved = m.value1 != m.value2 || m.fields[0] != m.fields[2] || m.fields[1] != m.fields[3];
      if (moved) {
      } else if (m.window == Output_Dialog && (f == 1019 || f == 1020)) {
        gk::dialog_select(Output_Dialog);
        // Ticking one box clears the other, since Rpa can hold only 1 or -1; both may be empty.
        // The SAV tab is then brought into line.
        if (frame_check(f)) gk::field_put_check(f == 1019 ? 1020 : 1019, false);
        sav_tab();
      } else if (f == Out_Grid || f == Sim_Grid) {
        Output_General_Page("M");
      } else if ((f >= Bac_Grid && f <= Sub_Grid) || f == Sav_Grid || f == Plot_Grid) {
        // The range test covers the five exclusive grids, 1517 to 1521; the two range grids have
        // numbers outside it and are named singly.
        Output_Pattern_Page("M");
      } else if (f == Int_Grid || (f >= Atm_Grid && f <= Dis_Grid)) {
        // Grids 1522 to 1524 are the atom, SCHAKAL and distance grids. The overlapped-peaks grid
        // is let through as well, but change_phase does nothing for it.
        Output_Phase_Page("M");
      }
      gk::dialog_select(Output_Dialog);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button || m.window != Output_Dialog) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_output.htm");
      int page = 0;
      gk::tab_get(Frame_Tab, page);
      // The general help page comes first, then the one for the tab in front; any tab other than
      // pattern or phase gets the general output page.
      editor_settings::Show_Help_Page(page == Pattern_Page ? "dialog_outputpattern.htm"
                                      : page == Phase_Page ? "dialog_outputphase.htm"
                                                           : "dialog_outputgeneral.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      // A refused cell keeps the dialog open with all entries in place, so the user can correct
      // the number named in the message.
      if (store_all()) break;
    }
    // The handlers and checks leave some page selected, so the frame is selected again before the
    // next message is awaited.
    gk::dialog_select(Output_Dialog);
  }
  // Reached by both Cancel and OK: field messages are switched off, and the frame is selected so
  // that the unload applies to it and not to a page.
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_select(Output_Dialog);
  gk::dialog_unload();
}

}  // namespace qv::editor_constraint_dialogs
