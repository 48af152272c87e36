/*
 * Reads and writes the last blocks of the control file: the parameter limits, the one block that
 * Cry selects, and the linear restraints. The limits must come first, because annealing and Monte
 * Carlo take their parameter count from the numbers found there. Counts from the file are checked
 * against the table sizes before they are used as indices, and a failure goes to the shared error
 * store and ends the reading. The writer keeps the same order of blocks and restores signs that
 * the reader split off; before writing the limits it also refreshes those of cell parameters from
 * the phases' cell bounds.
 */
#include "refinement/control_file/closing_blocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using namespace detail;
using tables::Job_Controls;

namespace {

auto& arrays() { return dimensions::Refinement_Arrays; }

// The refined-parameter dimension the limit arrays have.
int max_param() {
  // One missing array gives 0, so a job with limit lines is then refused instead of writing into
  // it.
  const auto& R = arrays();
  if (!R.ILI.allocated() || !R.VLIM1.allocated() || !R.VLIM2.allocated() || !R.NUMPAR.allocated() ||
      !R.DVX.allocated() || !R.JPOUT.allocated() || !R.VX.allocated() || !R.NAMPAR.allocated())
    return 0;
  // The smallest extent counts, so one test makes an index valid in every array, whether it is a
  // line index or a parameter number.
  return std::min({tables::Run_Dimensions.MaxPARAM, R.ILI.extent(1), R.VLIM1.extent(1), R.DVX.extent(1),
                   R.VX.extent(1), R.NAMPAR.extent(1), R.NUMPAR.extent(1), R.JPOUT.extent(1)});
}

int line_number() { return text::FindFMT_Line_Number; }

// Code 100 and one line naming the control-file line just read.
bool refuse_line(std::string_view what, int value, int limit) {
  // The result is always false, so a reader can return the call directly.
  store_error({format_line("(a,a,i0,a,i0,a,i0)",
                           {" Error in the control file: ", what, value, " outside its table (at most ", limit,
                            ") at line ", line_number()})});
  return false;
}

bool read_limits() {
  auto& j = Job_Controls;
  auto& R = arrays();
  if (j.Nre <= 0) return true;
  const int mp = max_param();
  if (j.Nre > mp) {
    store_error({format_line("(a,i0,a,i0,a)", {" Error in the control file: Nre = ", j.Nre,
                                               " limit lines on the job line, at most MaxPARAM = ", mp,
                                               " (read before the limits)"})});
    return false;
  }
  // Clears the marks and bounds of the current parameters, so only those named below end up
  // limited.
  for (int k = 1; k <= std::min(j.Number_Of_Refined_Parameters, mp); ++k) {
    R.NUMPAR(k) = 0;
    R.VLIM1(k) = R.VLIM2(k) = 0.0f;
  }
  // Two indices are in use: ILI, JPOUT, VX and DVX go by the line i, while the bounds, the name
  // and NUMPAR go by the parameter number k. If two lines name the same k, the bounds of the later
  // one hold.
  for (int i = 1; i <= j.Nre; ++i) {
    int k = 0, bc = 0;
    float lo = 0.0f, hi = 0.0f, step = 0.0f;
    runtime::Fixed_Text<8> name;
    if (!read_data_line("ifffi8", {k, lo, hi, step, bc, name})) return false;
    // k comes from the file and must be checked before it serves as an index.
    if (k < 1 || k > mp) return refuse_line("limit parameter number ", k, mp);
    R.ILI(i) = k;
    R.VLIM1(k) = lo;
    R.VLIM2(k) = hi;
    R.JPOUT(i) = bc;
    R.NAMPAR(k) = name.view();
    R.NUMPAR(k) = 1;
    // The sign and the size of the step are kept apart: -0.02 gives VX 1 and DVX 0.02, and the
    // writer joins them again.
    R.VX(i) = step < 0.0f ? 1.0f : 0.0f;
    R.DVX(i) = std::fabs(step);
  }
  return true;
}

// The largest limited parameter number: the count a search varies.
int largest_limited() {
  // For limits on parameters 3, 7 and 5 the result is 7, not 3, so unlimited numbers below 7 are
  // counted too. Without limit lines it is 0. It needs the ILI that read_limits fills.
  int m = 0;
  for (int i = 1; i <= Job_Controls.Nre; ++i) m = std::max(m, arrays().ILI(i));
  return m;
}

bool read_single_crystal() {
  auto& j = Job_Controls;
  int ub = 0;
  if (!read_data_line("fiiffi", {j.Lambda, j.itypd, j.ipow, j.Polarp, j.Polarm, ub})) return false;
  j.UB_Given = ub != 0;
  if (!j.UB_Given) return true;
  // The matrix rows are in the file only when the flag on the line before is not zero.
  for (auto& row : j.UB_matrix)
    if (!read_data_line("fff", {row[0], row[1], row[2]})) return false;
  return true;
}

bool read_annealing() {
  auto& j = Job_Controls;
  // Replaces the count held until now, so read_limits must already have used the old one for its
  // clearing.
  j.Number_Of_Refined_Parameters = largest_limited();
  if (!read_data_line("fffiiii", {j.T_ini, j.Anneal, j.Accept, j.NumTemps, j.NumThCyc, j.InitConf, j.Seed_Random}))
    return false;
  j.Seed_Table.fill(j.Seed_Random);
  // The sign is noted before fabs removes it: -0.15 is held as 0.15 with the flag set, and the
  // writer puts the minus back.
  j.Accept_Was_Negative = j.Accept < 0.0f;
  j.Accept = std::fabs(j.Accept);
  if (!read_data_line("iiiii", {j.NCyclM, j.Nsolu, j.Num_Ref, j.Nscalef, j.NAlgor})) return false;
  // The line is read as five numbers, of which the last three are dropped; the writer puts out
  // two.
  int unused1 = 0, unused2 = 0, unused3 = 0;
  if (!read_data_line("iiiii", {j.ISwap, j.Var_Real_Imag, unused1, unused2, unused3})) return false;
  const int nmax = static_cast<int>(j.Real_Imag_Switch.size());
  // Checked before the count is used on the switch table. A negative count passes and acts as 0 in
  // the clearing loop below.
  if (j.Var_Real_Imag > nmax) return refuse_line("Var-Real/Imag count ", j.Var_Real_Imag, nmax);
  // The switch line is expected only when phase 1 has Isy -2; otherwise the table keeps its
  // contents.
  if (j.Var_Real_Imag != 0 && tables::Phase_Tables(1).Isy == -2) {
    auto& s = j.Real_Imag_Switch;
    s.fill(0);
    if (!read_data_line("iiiiiiiiiiii", {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11]}))
      return false;
    // Switches past the count are cleared whatever the line held: with a count of 5, indices 0 to
    // 4 stay.
    for (int i = std::max(j.Var_Real_Imag, 0); i < nmax; ++i) s[static_cast<std::size_t>(i)] = 0;
  }
  if (tables::Run_Dimensions.NPATT >= 1 && tables::Pattern_Tables(1).Ipr == -2) {
    Read_Profile_Points_File(1);
    // The points reader gives no result here, so its failure has to be fetched from the error
    // store.
    if (text::FindFMT_Error_Code != 0) return false;
  }
  return true;
}

bool read_monte_carlo() {
  auto& j = Job_Controls;
  // As in annealing, the count comes from the limits and not from the codes.
  j.Number_Of_Refined_Parameters = largest_limited();
  return read_data_line("iiii", {j.NCyclM, j.Nsolu, j.Num_Ref, j.Nscalef});
}

bool read_linear_restraints() {
  const int nli = Job_Controls.NLI;
  if (nli <= 0) return true;
  // The count was read on an earlier line, so the message names both that line's switch and the
  // last line read.
  if (nli > tables::Max_Linear_Restraints) {
    store_error({format_line("(a,i0,a,i0,a,i0)", {" Error in the control file: NLI = ", nli,
                                                  " linear restraints on the output-switch line, at most ",
                                                  tables::Max_Linear_Restraints, "; last line read ",
                                                  line_number()})});
    return false;
  }
  auto failed = [nli] {
    store_error({format_line("(a,i3,a)", {" Error reading the", nli, " linear restraints# "})});
    return false;
  };
  for (int k = 1; k <= nli; ++k) {
    auto& lr = tables::Linear_Restraints[static_cast<std::size_t>(k)];
    // The entry starts from its defaults, so nothing of an earlier job is left in it.
    lr = tables::Linear_Restraint{};
    if (!read_data_line("8iff", {lr.Name, lr.Terms, lr.Value, lr.Sigma})) return failed();
    // Terms bounds the clearing loop here and the writer's loop, so it is checked before the pairs
    // are read.
    if (lr.Terms < 0 || lr.Terms > tables::Max_Restraint_Terms)
      return refuse_line("coefficient count of a linear restraint ", lr.Terms, tables::Max_Restraint_Terms);
    auto& c = lr.Coefficient;
    auto& p = lr.Parameter;
    if (!read_data_line("fifififififififififi", {c[1], p[1], c[2], p[2], c[3], p[3], c[4], p[4], c[5], p[5], c[6],
                                                 p[6], c[7], p[7], c[8], p[8], c[9], p[9], c[10], p[10]}))
      return failed();
    // The format has room for ten pairs whatever Terms is. With Terms 2, pairs 3 to 10 are
    // cleared, so stray numbers at the end of the line have no effect.
    for (int t = lr.Terms + 1; t <= tables::Max_Restraint_Terms; ++t) {
      c[static_cast<std::size_t>(t)] = 0.0f;
      p[static_cast<std::size_t>(t)] = 0;
    }
  }
  return true;
}

}  // namespace

void Read_Closing_Blocks() {
  // A failure here must stop the rest, since the following blocks would be read from the wrong
  // line.
  if (!read_limits()) return;
  bool ok = true;
  switch (Job_Controls.Cry) {
    case 4: ok = read_single_crystal(); break;
    case 3: ok = read_annealing(); break;
    case 2: ok = read_monte_carlo(); break;
    default: break;
  }
  // The restraints follow the block of any mode, but are not tried after that block has failed.
  if (ok) read_linear_restraints();
}

// ---- Writing -------------------------------------------------------------------

void Update_Cell_Limits() {
  // Finds the limited parameters that are cell slots of a phase with given bounds and copies the
  // bounds over their limits. Slot 6 takes entry 0 and slot 11 entry 5. If phases or patterns
  // share a parameter number, the last one visited sets the limits.
  auto& R = arrays();
  const int nre = std::min(Job_Controls.Nre, max_param());
  for (int n = 1; n <= std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns); ++n) {
    // Patterns that are not in use have no say in the limits.
    if (tables::Control_File_Head.Pattern_Use_Flags[static_cast<std::size_t>(n)] == 0) continue;
    for (int ph = 1; ph <= std::clamp(Job_Controls.Nph, 0, tables::Max_Phases); ++ph) {
      const auto& bounds = tables::Cell_Bounds[static_cast<std::size_t>(ph)];
      if (!bounds.Given) continue;
      for (int i = 1; i <= nre; ++i) {
        const int k = R.ILI(i);
        for (int l = 6; l <= 11; ++l) {
          if (k < 1 || tables::Phase_Parameters.Number(ph, l, n) != k) continue;
          R.VLIM1(k) = bounds.Lower[static_cast<std::size_t>(l - 6)];
          R.VLIM2(k) = bounds.Upper[static_cast<std::size_t>(l - 6)];
        }
      }
    }
  }
}

namespace {

void write_limits(Control_File_Lines& out) {
  const auto& j = Job_Controls;
  auto& R = arrays();
  if (j.Nre == 0) return;
  // Must come before the loop, so that the lines show the refreshed cell bounds; writing therefore
  // changes the limit tables.
  Update_Cell_Limits();
  const int nre = std::min(j.Nre, max_param());
  // Outside these modes the step and the condition go out as zeros, which keeps the six fields the
  // reader expects.
  const bool search = std::abs(j.Cry) > 2;
  out.line(search ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                  : "! Limits for selected parameters :");
  for (int i = 1; i <= nre; ++i) {
    const int k = R.ILI(i);
    // A line without a parameter number is skipped, as k indexes the bounds below.
    if (k < 1) continue;
    // A step given negative goes back negative (at least 0.001 in size);
    // the held step stays positive for the search.
    float step = 0.0f;
    int bc = 0;
    if (search) {
      step = R.VX(i) > 0.01f ? -std::max(R.DVX(i), 0.001f) : R.DVX(i);
      bc = R.JPOUT(i);
    }
    out.line(I(out, k, 4) + F(out, R.VLIM1(k), 12, 4) + F(out, R.VLIM2(k), 12, 4) + F(out, step, 12, 4) +
             I(out, bc, 4) + "  " + std::string(R.NAMPAR(k).view()));
  }
}

void write_single_crystal(Control_File_Lines& out) {
  const auto& j = Job_Controls;
  out.line("! Parameters for Single X-tal calculations");
  out.line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
  // The flag is written as 1 or 0, whatever nonzero number was read, and decides whether the
  // matrix follows.
  out.line(F(out, j.Lambda, 8, 4) + I(out, j.itypd, 8) + I(out, j.ipow, 8) + F(out, j.Polarp, 10, 5) +
           F(out, j.Polarm, 10, 5) + I(out, j.UB_Given ? 1 : 0, 5));
  if (!j.UB_Given) return;
  out.line("! UB_matrix");
  for (const auto& row : j.UB_matrix) out.line(F(out, row[0], 12, 6) + F(out, row[1], 12, 6) + F(out, row[2], 12, 6));
}

void write_annealing(Control_File_Lines& out) {
  const auto& j = Job_Controls;
  const float accept = j.Accept_Was_Negative ? -j.Accept : j.Accept;
  std::string s = F(out, j.T_ini, 9, 5) + F(out, j.Anneal, 9, 4) + F(out, accept, 9, 5) + I(out, j.NumTemps, 9) +
                  I(out, j.NumThCyc, 9) + I(out, j.InitConf, 9);
  // The heading and the line change together: a zero seed is left out of both.
  if (j.Seed_Random == 0) {
    out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
  } else {
    out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
    s += I(out, j.Seed_Random, 13);
  }
  out.line(s);
  out.line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
  out.line(I(out, j.NCyclM, 8) + I(out, j.Nsolu, 8) + I(out, j.Num_Ref, 8) + I(out, j.Nscalef, 8) +
           I(out, j.NAlgor, 8));
  out.line("! ISwap     Var-Real/Imag");
  out.line(I(out, j.ISwap, 8) + I(out, j.Var_Real_Imag, 8));
  // The same test as in the reader, which would otherwise take the next block for the switches.
  if (j.Var_Real_Imag != 0 && tables::Phase_Tables(1).Isy == -2) {
    out.line("! Coefficients for Real/Imag switch");
    std::string c;
    // The clamp keeps the loop inside the table; a count of 5 gives five columns of width 8.
    const int n = std::clamp(j.Var_Real_Imag, 0, static_cast<int>(j.Real_Imag_Switch.size()));
    for (int i = 0; i < n; ++i) c += I(out, j.Real_Imag_Switch[static_cast<std::size_t>(i)], 8);
    out.line(c);
  }
}

void write_monte_carlo(Control_File_Lines& out) {
  const auto& j = Job_Controls;
  out.line("! Nconfg   Nsolu  Num_Ref  Nscalef");
  out.line(I(out, j.NCyclM, 8) + I(out, j.Nsolu, 8) + I(out, j.Num_Ref, 8) + I(out, j.Nscalef, 8));
}

void write_linear_restraints(Control_File_Lines& out) {
  const int nli = std::min(Job_Controls.NLI, tables::Max_Linear_Restraints);
  if (nli <= 0) return;
  out.line(format_line("(a,i2,a)", {"!  Set of ", Job_Controls.NLI, " linear restraints:"}));
  out.line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int k = 1; k <= nli; ++k) {
    const auto& lr = tables::Linear_Restraints[static_cast<std::size_t>(k)];
    // The calculated value is a remark for the user: the reader takes four fields from this line
    // and ends before it.
    out.line(std::string(lr.Name.view()) + I(out, lr.Terms, 3) + F(out, lr.Value, 16, 6) + F(out, lr.Sigma, 16, 6) +
             "          -> Current calculated value: " + F(out, lr.Current, 16, 6));
    std::string pairs;
    // Only the pairs in use are written; the clamp keeps t inside the table.
    for (int t = 1; t <= std::clamp(lr.Terms, 0, tables::Max_Restraint_Terms); ++t)
      pairs += F(out, lr.Coefficient[static_cast<std::size_t>(t)], 8, 4) +
               I(out, lr.Parameter[static_cast<std::size_t>(t)], 3) + " ";
    out.line(runtime::Trim_Right(pairs));
  }
}

}  // namespace

void Write_Closing_Blocks(Control_File_Lines& out) {
  // The order of the blocks must match Read_Closing_Blocks, which tells them apart by their place
  // and by Cry.
  write_limits(out);
  switch (Job_Controls.Cry) {
    case 4: write_single_crystal(out); break;
    case 3: write_annealing(out); break;
    case 2: write_monte_carlo(out); break;
    default: break;
  }
  write_linear_restraints(out);
}

}  // namespace qv::control_file
