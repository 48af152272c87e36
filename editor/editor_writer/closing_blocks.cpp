// The blocks that close a phase and the file: the soft distance, angle and
// moment constraints of a phase; the limits of selected parameters (the
// cell limits copied in first), the Monte Carlo, annealing and
// single-crystal controls, the linear restraints and the plot range.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_writer/writer_blocks.h"
#include "library/pcr_rules/line_rules.h"

namespace qv::editor_writer::detail {

using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Phase_Pattern_Tables;
using editor_model::Phase_Tables;
using editor_model::Refinement_Arrays;
using editor_model::Run_Dimensions;

namespace {

// The blank after each name keeps it apart from the name or number that follows, whatever its
// length.
std::string label(std::string_view t) { return std::string(t) + " "; }

// The refined-parameter number of a (rebuilt) codeword.
int number_of(float code) { return static_cast<int>(std::fabs(code) / 10.0f); }

// The lower and upper cell limits of every phase go to the limits of the
// refined cell parameters that a limit entry names.
void copy_cell_limits() {
  auto& a = Refinement_Arrays;
  // Nre is cut to MaxPARAM so that l stays inside ILI even if the count is larger.
  const int nre = std::min(Job_Controls.Nre, Run_Dimensions.MaxPARAM);
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    if (Pattern_Tables.Pattern_Flags(n) == 0) continue;
    for (int i = 1; i <= std::min(Job_Controls.Nph, editor_model::Max_Phases); ++i)
      for (int l = 1; l <= nre; ++l)
        for (int c = 1; c <= 6; ++c) {
          // Slots 6 to 11 of the phase codes belong to the six cell parameters. The code is
          // divided by ten and truncated: 31.0 gives parameter 3, -31.0 the same, and a code below
          // 10 in size gives 0, a cell parameter that is not refined.
          const int k = number_of(Phase_Pattern_Tables.Phase_Param_Code(i, 5 + c, n));
          if (k == 0 || a.ILI(l) != k || k > Run_Dimensions.MaxPARAM) continue;
          // The limits have no pattern index, so each pattern of a phase copies the same pair.
          // When two phases share one parameter number, the later phase overwrites the earlier one
          // within a pattern.
          a.VLIM1(k) = Phase_Tables.Cell_Limits(1, c, i);
          a.VLIM2(k) = Phase_Tables.Cell_Limits(2, c, i);
        }
  }
}

// Composing these lines also changes the model: the cell limits replace VLIM1 and VLIM2 of the
// parameters concerned before they are written. With Nre at 0 neither the heading nor the copy is
// made.
void write_limits(Editor_Lines& out) {
  auto& j = Job_Controls;
  auto& a = Refinement_Arrays;
  if (j.Nre == 0) return;
  copy_cell_limits();
  const bool search = std::abs(j.Cry) >= 3;
  out.line(search ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                  : "! Limits for selected parameters :");
  // Two kinds of index meet here. The limits and the name are looked up by parameter number k, the
  // step, its selector VX and the boundary condition by position l in the list. If ILI(2) is 7,
  // the record takes VLIM1(7) and NAMPAR(7) but DVX(2) and JPOUT(2).
  for (int l = 1; l <= j.Nre; ++l) {
    const int k = a.ILI(l);
    float step = 0.0f;
    int bc = 0;
    if (search) {
      // The sign of the step carries the choice made by VX. Above 0.01 the step is written
      // negative and at least 0.001 in size, so that a tiny step does not lose its sign by
      // rounding to zero: DVX 0.0005 becomes -0.0010. Otherwise DVX goes out unchanged.
      step = a.VX(l) > 0.01f ? -std::max(a.DVX(l), 0.001f) : a.DVX(l);
      bc = a.JPOUT(l);
    }
    // Outside the search modes the step and the condition are still written, as zeros, so the
    // record has the same columns in both cases.
    out.line(I(out, k, 4) + F(out, a.VLIM1(k), 12, 4) + F(out, a.VLIM2(k), 12, 4) + F(out, step, 12, 4) +
             I(out, bc, 4) + "  " + std::string(a.NAMPAR(k).view()));
  }
}

// Cry selects one block; values other than 2, 3 and 4 write nothing here, not even a heading.
void write_controls(Editor_Lines& out) {
  auto& j = Job_Controls;
  if (j.Cry == 2) {
    out.line("! Nconfg   Nsolu  Num_Ref  Nscalef");
    out.line(I(out, j.NCyclM, 8) + I(out, j.Nsolu, 8) + I(out, j.Num_Ref, 8) + I(out, j.Nscalef, 8));
  } else if (j.Cry == 3) {
    // The Accept_Negative flag has no column of its own and travels as the sign of Accept. Taking
    // the absolute value first prevents an already negative Accept from turning positive.
    const float accept = j.Accept_Negative ? -std::fabs(j.Accept) : j.Accept;
    const int seed = editor_model::Job_Tables.Seed_Random(1);
    std::string s = F(out, j.T_ini, 9, 5) + F(out, j.Anneal, 9, 4) + F(out, accept, 9, 5) + I(out, j.NumTemps, 9) +
                    I(out, j.NumThCyc, 9) + I(out, j.InitConf, 9);
    // A seed of 0 stands for no seed: its column is left out together with its heading, giving six
    // values instead of seven.
    if (seed == 0) {
      out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
    } else {
      out.line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
      s += I(out, seed, 13);
    }
    out.line(s);
    out.line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
    out.line(I(out, j.NCyclM, 8) + I(out, j.Nsolu, 8) + I(out, j.Num_Ref, 8) + I(out, j.Nscalef, 8) +
             I(out, j.NAlgor, 8));
    out.line("! ISwap     Var-Real/Imag");
    out.line(I(out, j.ISwap, 8) + I(out, j.Var_Real_Imag, 8));
    if (j.Var_Real_Imag != 0 && Phase_Tables.Isy(1) == -2) {
      // One line: the reader takes the switches from one line.
      out.line("! Coefficients for Real/Imag switch");
      std::string c;
      // check_extents holds Var_Real_Imag to 0 to 12, so this line has at most 12 fields of 8
      // columns, 96 in all.
      for (int k = 1; k <= j.Var_Real_Imag; ++k) c += I(out, editor_model::Job_Tables.Real_Imag_Switch(k), 8);
      out.line(c);
    }
  } else if (j.Cry == 4) {
    auto& pp = Phase_Pattern_Tables;
    out.line("! Parameters for Single X-tal calculations");
    out.line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
    // The same flag is written as the last value of the record and decides whether the matrix
    // follows, so the two must stay in step. This block takes its values from phase 1 and pattern
    // 1.
    const bool ub = Phase_Tables.UB_Given(1);
    out.line(F(out, pp.SX_Lambda(1, 1), 8, 4) + I(out, pp.itypd(1, 1), 8) + I(out, pp.ipow(1, 1), 8) +
             F(out, j.Polarp, 10, 5) + F(out, j.Polarm, 10, 5) + I(out, ub ? 1 : 0, 5));
    if (ub) {
      out.line("! UB_matrix");
      auto& m = Phase_Tables.UB_matrix;
      for (int r = 1; r <= 3; ++r) out.line(F(out, m(r, 1, 1), 12, 6) + F(out, m(r, 2, 1), 12, 6) + F(out, m(r, 3, 1), 12, 6));
    }
  }
}

// Each restraint takes two lines, its identity and values first, then its coefficients paired with
// parameter numbers.
void write_linear_restraints(Editor_Lines& out) {
  const int nli = Job_Controls.NLI;
  if (nli <= 0) return;
  out.line(format_line("(a,i2,a)", {"!  Set of ", nli, " linear restraints:"}));
  out.line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int k = 1; k <= nli; ++k) {
    const auto& r = editor_model::Job_Tables.Linear_Restraints(k);
    // The model keeps no calculated value: 0 is written.
    out.line(std::string(r.Name.view()) + I(out, r.N_Coeff, 3) + F(out, r.Value, 16, 6) + F(out, r.Sigma, 16, 6) +
             "          -> Current calculated value: " + F(out, 0.0f, 16, 6));
    std::string pairs;
    // Coeff and Variable count from 0, unlike the tables around them, which count from 1. Trimming
    // removes the blank left after the last pair. A restraint without coefficients still gets its
    // second line, to keep two lines per restraint.
    for (int t = 0; t < r.N_Coeff; ++t) pairs += F(out, r.Coeff[t], 8, 4) + I(out, r.Variable[t], 3) + " ";
    out.line(trimmed(pairs));
  }
}

}  // namespace

// The phase's block writer: the distance, angle and moment lists come in this order, and a list
// with a count of 0 leaves out its heading too.
void write_soft_constraints(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  if (ph.Dis(i) != 0) {
    out.line("! Soft distance constraints:");
    for (int k = 1; k <= ph.Dis(i); ++k) {
      const auto& r = ph.Distance_Restraints(k, i);
      std::string s = label(r.Atom1.view()) + label(r.Atom2.view()) + I(out, r.Rotation2, 3);
      for (float v : {r.Translation2[0], r.Translation2[1], r.Translation2[2], r.Distance, r.Sigma})
        s += " " + F(out, v, 10, 5);
      out.line(s);
    }
  }
  if (ph.Ang(i) != 0) {
    out.line("! Soft angle constraints:");
    for (int k = 1; k <= ph.Ang(i); ++k) {
      const auto& r = ph.Angle_Restraints(k, i);
      std::string s = label(r.Atom1.view()) + label(r.Atom2.view()) + label(r.Atom3.view()) + I(out, r.Rotation2, 3) +
                      I(out, r.Rotation3, 4);
      // Translations keep four decimals here and five in the distance records, so one third is
      // saved as 0.3333 here and as 0.33333 there.
      s += " " + F(out, r.Translation2[0], 7, 4) + F(out, r.Translation2[1], 7, 4) + F(out, r.Translation2[2], 7, 4);
      s += " " + F(out, r.Translation3[0], 7, 4) + F(out, r.Translation3[1], 7, 4) + F(out, r.Translation3[2], 7, 4);
      out.line(s + F(out, r.Angle, 7, 2) + F(out, r.Sigma, 5, 2));
    }
  }
  if (ph.Mom(i) != 0) {
    out.line("! Soft moment constraints:");
    for (int k = 1; k <= ph.Mom(i); ++k) {
      const auto& r = ph.Moment_Restraints(k, i);
      out.line(std::string(r.Atom.view()) + F(out, r.Moment, 8, 3) + F(out, r.Sigma, 8, 5));
    }
  }
}

void write_plot_line(Editor_Lines& out) {
  // The clamp makes n a valid index before the tables are read: a Plot_Pattern of 0 gives pattern
  // 1. The clamped number is also the one written.
  const int n = std::clamp(Job_Controls.Plot_Pattern, 1, editor_model::Max_Patterns);
  auto& p = Pattern_Tables;
  if (!pcr_rules::Plot_Line_Present(Job_Controls.Rpa, p.Ls2(n), n, p.Plot_Xmin(n), p.Plot_Xmax(n), p.Thmin(1), p.Thmax(1)))
    return;
  out.line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  out.line(F(out, Pattern_Tables.Plot_Xmin(n), 12, 3) + F(out, Pattern_Tables.Plot_Xmax(n), 12, 3) + I(out, n, 8));
}

// The order of the calls is the order of the blocks in the file. Each call decides for itself
// whether its block is present, and the soft constraints are not among them because they belong to
// a single phase.
void write_closing_blocks(Editor_Lines& out) {
  write_limits(out);
  write_controls(out);
  write_linear_restraints(out);
  write_plot_line(out);
}

}  // namespace qv::editor_writer::detail
