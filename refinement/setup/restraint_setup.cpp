/*
 * Writes the soft constraints of a phase, the parameter limits and the conditions of Monte Carlo
 * and annealing runs to the output listing, with part of it repeated on the summary unit. Rotation
 * codes pass through one decoder, which serves both to reject bad codes and to print the good
 * ones. The parameter-limit step also changes state: it records the cell bounds as read before the
 * internal limits are converted. A code that names no rotation, or a search with no parameters,
 * stops the run.
 */
#include "refinement/setup/restraint_setup.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/local_frames.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

// Entry e is at index e - 1. Each text must keep its sign or blank at positions 1, 4 and 7,
// because inverted_cubic flips exactly those characters.
constexpr std::array<std::string_view, 24> cubic = {
    "( x, y, z)", "(-x,-y, z)", "(-x, y,-z)", "( x,-y,-z)", "( z, x, y)", "( z,-x,-y)",
    "(-z,-x, y)", "(-z, x,-y)", "( y, z, x)", "(-y, z,-x)", "( y,-z,-x)", "(-y,-z, x)",
    "( y, x,-z)", "(-y,-x,-z)", "( y,-x, z)", "(-y, x, z)", "( x, z,-y)", "(-x, z, y)",
    "(-x,-z,-y)", "( x,-z, y)", "( z, y,-x)", "( z,-y, x)", "(-z, y, x)", "(-z,-y,-x)"};
// Entries 13 to 24 are entries 1 to 12 with every sign reversed, in the same order.
// Restraint_Rotation_Text relies on this to find the inverse of a rotation 12 places further on.
constexpr std::array<std::string_view, 24> hexagonal = {
    "( x  ,   y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)", "(-x  ,  -y, z)", "(   y,-x+y, z)", "( x-y, x  , z)",
    "(   y, x  ,-z)", "( x-y,  -y,-z)", "(-x  ,-x+y,-z)", "(  -y,-x  ,-z)", "(-x+y,   y,-z)", "( x  , x-y,-z)",
    "(-x  ,  -y,-z)", "(   y,-x+y,-z)", "( x-y, x  ,-z)", "( x  ,   y,-z)", "(  -y, x-y,-z)", "(-x+y,-x  ,-z)",
    "(  -y,-x  , z)", "(-x+y,   y, z)", "( x  , x-y, z)", "(   y, x  , z)", "( x-y,  -y, z)", "(-x  ,-x+y, z)"};

// Entries 25..48 of the cubic list: 1..24 with every sign reversed.
const std::array<std::string, 24>& inverted_cubic() {
  // Built on the first call and kept until the program ends, so the views that
  // Restraint_Rotation_Text returns into these strings stay valid.
  static const std::array<std::string, 24> table = [] {
    std::array<std::string, 24> t;
    for (std::size_t i = 0; i < 24; ++i) {
      std::string s(cubic[i]);
      // Steps through positions 1, 4 and 7: "(-x, y,-z)" becomes "( x,-y, z)".
      for (std::size_t k = 1; k + 1 < s.size(); k += 3) s[k] = s[k] == '-' ? ' ' : '-';
      t[i] = s;
    }
    return t;
  }();
  return table;
}

constexpr const char* Column_Header = "    ITnum  Rotation part       Associated Translation";
constexpr const char* See_Line = "    (See output file *.OUT for symmetry details)";

// Prints the entry number of the list and not the code itself, so code -3 appears as 27. The code
// must have passed check_code, since entry 0 has no text to show.
void operation_line(int code, const std::array<float, 3>& t) {
  const Rotation_Text r = Restraint_Rotation_Text(code);
  Write_Out("(A,I2,A,A14,A,3F8.4,A)", {"     (", r.entry, ") ", r.text, " + {", t[0], t[1], t[2], "}"});
}

// Returns a view into the label and not a copy, so the label must outlive its use.
std::string_view trimmed(const runtime::Fixed_Text<6>& t) { return runtime::Trim_Right(t.view()); }

// A code that names no rotation stops the run, naming the phase and the row.
void check_code(int code, int p, const char* kind, int row) {
  // Entry 0 is the decoder's mark for a code outside the lists.
  if (Restraint_Rotation_Text(code).entry != 0) return;
  const std::string text = runtime::Format_Text(
      "(a,i0,a,a,a,i0,a)", {" => Symmetry code ", code, " of the soft ", kind, " constraint ", row,
                            " names no rotation (1 to 36, or -36 to -1) -> Phase# " + std::to_string(p)});
  // Written to the listing as well as handed to Stop_Run, so the phase and row can be found there.
  Write_Out_Line(text);
  Stop_Run(text);
}

}  // namespace

// Codes 1 to 24 are cubic and 25 to 36 hexagonal, and a negative code means the same rotation with
// its signs reversed. Code 0 and anything beyond 36 in size give an empty result with entry 0.
// Entry numbers restart at 1 for the hexagonal list, so an entry alone does not tell which list it
// belongs to.
Rotation_Text Restraint_Rotation_Text(int code) {
  const int m = std::abs(code);
  if (code == 0 || m > 36) return {};
  if (m <= 24) {
    if (code > 0) return {m, cubic[static_cast<std::size_t>(m - 1)]};
    // Inverted cubic rotations are numbered after the plain ones: code -1 is entry 25, code -24
    // entry 48.
    return {m + 24, inverted_cubic()[static_cast<std::size_t>(m - 1)]};
  }
  // Code 30 gives entry 30 - 24 = 6, and code -30 gives 30 - 12 = 18, the same rotation inverted.
  // The results run from 1 to 12 and from 13 to 24, which keeps the index inside the list.
  const int entry = code > 0 ? m - 24 : m - 12;
  return {entry, hexagonal[static_cast<std::size_t>(entry - 1)]};
}

void List_Phase_Constraints(int p) {
  Trace_Entry("List_Phase_Constraints", p);
  const auto& phase = tables::Phase_Tables(p);
  const auto& set = tables::Soft_Constraints[static_cast<std::size_t>(p)];
  // The angle switch comes from the kept table, whereas those for distances and moments come from
  // the phase itself.
  const int ang = tables::Phase_Tables.kept[static_cast<std::size_t>(p)].Ang;
  // Every code is checked before anything is listed, so a bad one stops the run without a
  // half-written table. The checks do not depend on the Dis and Ang switches. Rows are reported
  // counting from 1.
  for (std::size_t i = 0; i < set.Distances.size(); ++i) check_code(set.Distances[i].Code, p, "distance", int(i) + 1);
  for (std::size_t i = 0; i < set.Angles.size(); ++i) {
    check_code(set.Angles[i].Code2, p, "angle", int(i) + 1);
    check_code(set.Angles[i].Code3, p, "angle", int(i) + 1);
  }
  if (phase.Dis != 0) {
    Write_Out("(/,A,I3,/)", {" => Constraints on distances for phase", p});
    runtime::Write_Formatted(Sum_Unit, "(A,I3)", {" => Constraints on distances for phase", p});
    for (const auto& r : set.Distances) {
      // One set of items feeds both writes below, which keeps the listing and the summary in step;
      // the items must match the nine fields of the format.
      const std::initializer_list<runtime::Out_Item> line = {"    Distance between ", trimmed(r.Label1), " and ",
                                                            trimmed(r.Label2), " is ", r.Target,
                                                            " with standard error: ", r.Sigma};
      Write_Out("(5A,F9.5,A,F9.5)", line);
      Write_Out("(A,/,A)", {" -> The following operation will be applied to the second atom:", Column_Header});
      operation_line(r.Code, r.T);
      runtime::Write_Formatted(Sum_Unit, "(5A,F9.5,A,F9.5)", line);
    }
    // The summary leaves out the rotations and translations, so it refers the reader to the
    // listing for them.
    runtime::Write_Formatted(Sum_Unit, "(A)", {See_Line});
  }
  if (ang != 0) {
    Write_Out("(/,A,I3,/)", {" => Constraints on angles for phase", p});
    runtime::Write_Formatted(Sum_Unit, "(A,I3)", {" => Constraints on angles for phase", p});
    for (const auto& r : set.Angles) {
      const std::initializer_list<runtime::Out_Item> line = {
          "    Angle between atoms ", trimmed(r.Label1), ", ", trimmed(r.Label2), " and ", trimmed(r.Label3), " is ",
          r.Target, " with standard error: ", r.Sigma};
      Write_Out("(7A,F9.5,A,F9.5)", line);
      Write_Out("(A,/,A)",
                {" -> The following operation will be applied to the second and third atoms:", Column_Header});
      // An angle carries two operations, one for the second atom and one for the third; the first
      // atom is taken as it stands.
      operation_line(r.Code2, r.T2);
      operation_line(r.Code3, r.T3);
      runtime::Write_Formatted(Sum_Unit, "(7A,F9.5,A,F9.5)", line);
    }
    runtime::Write_Formatted(Sum_Unit, "(A)", {See_Line});
  }
  if (phase.Mom != 0) {
    Write_Both("(/,A,I3,/)", {" => Constraints on magnetic moments for phase", p});
    for (const auto& r : set.Moments)
      Write_Both("(3A,F8.3,A,F8.5,/)",
                 {"    Moment of ", trimmed(r.Label), " is ", r.Target, " with standard error: ", r.Sigma});
  }
}

// The limits are handled in a fixed order: list them as read, copy the cell ones to Cell_Bounds,
// convert, then list the converted ones. The run conditions that follow depend only on Cry and are
// written even when no limits were given.
void Set_Parameter_Limits() {
  Trace_Entry("Set_Parameter_Limits");
  const auto& jc = tables::Job_Controls;
  auto& R = dimensions::Refinement_Arrays;
  const int npatt = std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns);
  const int nph = std::clamp(jc.Nph, 0, tables::Max_Phases);
  if (jc.Nre > 0 && R.ILI.allocated()) {
    // Nre is cut to the size of ILI, so a larger count cannot run past the array.
    const int nre = std::min(jc.Nre, R.ILI.extent(1));
    Write_Out("(/,A,/)", {" => The following parameter limits have been read:"});
    for (int i = 1; i <= nre; ++i) {
      // ILI maps a row of the limits to a parameter number. VLIM1 and VLIM2 are indexed by that
      // number, but DVX and JPOUT by the row, so k and i must not be exchanged.
      const int k = R.ILI(i);
      Write_Out("(A,I4,A,2F10.4,A,F10.4,I5)", {"  -> Parameter no.: ", k, " Limits: ", R.VLIM1(k), R.VLIM2(k),
                                               " Step for SA & BoundaryCond: ", R.DVX(i), R.JPOUT(i)});
    }
    // The direct-cell bounds as read, for the control file written back.
    for (auto& b : tables::Cell_Bounds) b = {};
    // Looks for the cell slots, 6 to 11, whose parameter number is the one limited by row i. There
    // is one set of bounds per phase, so when several patterns match the same slot the last one
    // stays.
    for (int n = 1; n <= npatt; ++n)
      for (int p = 1; p <= nph; ++p)
        for (int i = 1; i <= nre; ++i)
          for (int j = 6; j <= 11; ++j) {
            // The first test keeps a row with number 0 from matching slots that are numbered 0
            // themselves.
            if (R.ILI(i) < 1 || tables::Phase_Parameters.Number(p, j, n) != R.ILI(i)) continue;
            auto& b = tables::Cell_Bounds[static_cast<std::size_t>(p)];
            // The first match fills both bounds with the whole cell, so an element without limits
            // keeps lower equal to upper. For lengths 4, 4, 6 with limits 3.9 to 4.1 on slot 6
            // alone, the lower lengths become 3.9, 4, 6 and the upper ones 4.1, 4, 6.
            if (!b.Given) {
              const auto& cell = tables::Phase_Line_Tables(p, 1).Pattern_Cell;
              b.Lower = b.Upper = cell;
              b.Given = true;
            }
            b.Lower[static_cast<std::size_t>(j - 6)] = R.VLIM1(R.ILI(i));
            b.Upper[static_cast<std::size_t>(j - 6)] = R.VLIM2(R.ILI(i));
          }
    // Must follow the copy above: the conversion works on the limits themselves, and Cell_Bounds
    // has to hold them as they were read.
    if (Convert_Cell_Limits()) {
      for (int n = 1; n <= npatt; ++n)
        for (int p = 1; p <= nph; ++p)
          for (int i = 1; i <= nre; ++i)
            for (int j = 6; j <= 11; ++j) {
              const int k = R.ILI(i);
              if (k < 1 || tables::Phase_Parameters.Number(p, j, n) != k) continue;
              // Written once for each matching slot, so a parameter shared by slots 6 and 7 is
              // listed twice.
              Write_Out("(A,I4,A,2F12.5)",
                        {"  -> Modified internal limit for cell parameter no.: ", k, " Limits: ", R.VLIM1(k), R.VLIM2(k)});
            }
    }
  }
  if (jc.Cry == 2) {
    Write_Out("(/,A,I7,A,I4,A)", {"  => A number of ", jc.NCyclM, " random configurations will be tested on ",
                                  jc.Num_Ref, " observations"});
    Write_Out("(A,I3,A)", {"     The best ", jc.Nsolu, " solutions will be printed"});
    if (jc.Nscalef != 0) Write_Out_Line("     The scale factor will be calculated automatically");
  }
  if (jc.Cry == 3) {
    Write_Out("(/,A,/)", {"  => SIMULATED ANNELING PARAMETERS    "});
    Write_Out("(A,F9.5)", {"  => The Initial temperature for SA is    :", jc.T_ini});
    Write_Out("(A,F9.3)", {"  => The annealing parameter        is    :", jc.Anneal});
    Write_Out("(A,F9.5)", {"  => The minimun accepted conf.(%)  is    :", jc.Accept});
    Write_Out("(A,I9)", {"  => The maximum number of temperatures is:", jc.NumTemps});
    Write_Out_Line(jc.InitConf == 0 ? "  => The initial configuration is selected at random"
                                    : "  => The initial configuration is read from PCR file");
    Write_Out("(A,I7,A,I4,A)", {"  => A number of ", jc.NCyclM, " cycles/temperature will be performed on ",
                                jc.Num_Ref, " observations"});
    Write_Out("(A,I7,A)", {"  => A number of ", jc.NumThCyc,
                           " thermalization cycles will be performed before taking averages"});
    Write_Out("(A,I3,A)", {"     The best ", jc.Nsolu, " solutions will be printed"});
    if (jc.ISwap != 0) Write_Out_Line("  => Swaping of coordinates are allowed in this SAn run");
    if (jc.Var_Real_Imag != 0) {
      Write_Out_Line(" => Coefficients allowed to switch Real/Imaginary:");
      // The count is capped by the size of the array. A negative count gives an empty loop, and
      // the test below then avoids writing a blank line.
      const int n = std::min(jc.Var_Real_Imag, static_cast<int>(jc.Real_Imag_Switch.size()));
      std::string list;
      for (int i = 0; i < n; ++i) list += runtime::Format_Text("(I4)", {jc.Real_Imag_Switch[static_cast<std::size_t>(i)]});
      if (n > 0) Write_Out_Line(list);
    }
    Write_Out_Line(jc.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                                   : "     The scale factor is fixed (or in the parameter set)");
    Write_Out_Line(jc.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                                  : "     The steps in parameter space are fixed by user");
  }
}

// The heading is written before the test, so the listing already shows the count of 0 when the run
// stops.
void List_Monte_Carlo_Conditions() {
  Trace_Entry("List_Monte_Carlo_Conditions");
  const int nre = tables::Job_Controls.Nre;
  Write_Both("(A,I3,A)", {" => Montecarlo search for a number of ", nre, " parameters"});
  if (nre == 0) Stop_Run("Montecarlo search for 0 parameters???");
}

void List_Annealing_Conditions() {
  Trace_Entry("List_Annealing_Conditions");
  const int nre = tables::Job_Controls.Nre;
  Write_Both("(A,I3,A)", {" => Simulated Annealing for a number of ", nre, " parameters"});
  // A search needs at least one parameter to vary, so a count of 0 ends the run here.
  if (nre == 0) Stop_Run("Simulated Annealing for 0 parameters???");
}

}  // namespace qv::setup
