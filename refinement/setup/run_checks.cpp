// The checks of the last set-up stage and the calculation modes.
#include "refinement/setup/run_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/cycle/tof_profile.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/reflections/intensity_corrections.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/names/param_names.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

// The unit number of the run listing that the checks here write to.
constexpr int Out = 7;

// Shows the text in a box and ends the program with code 1. It does not return, so code after a
// call may rely on the refused condition being false.
[[noreturn]] void stop(std::string_view text) {
  run_services::Stop_Warning_Box(text, 1);
  runtime::Program_Stop(1);
}

// The index is the mode itself. Entry 10 + k is the PV form of entry k for k = 1..8, which lets
// Set_Calculation_Modes build a mode by adding a phase code to a base of 0 or 10.
constexpr std::array<std::string_view, 19> Mode_Names = {
    "CM_GENERAL",      "CM_NEUTRONS_N",   "CM_NEUTRONS_NM",  "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",        "CM_XRAYS_MIC",    "CM_XRAYS_RB",     "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N",   "PV_NEUTRONS_NM",  "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",        "PV_XRAYS_MIC",    "PV_XRAYS_RB",     "PV_PROFILEMATCH"};

// Where a number is first found; lower ranks win.
enum Rank : unsigned char { None = 255 };

}  // namespace

// A mode outside 0..18 gets the name of the general mode instead of an index past the table.
std::string_view Calc_Mode_Name(int mode) {
  return mode >= 0 && mode <= 18 ? Mode_Names[static_cast<std::size_t>(mode)] : std::string_view("CM_GENERAL");
}

// Marks the numbers found in each table, then scans 1..np for those left unmarked. The stop waits
// until the scan is over, so one run lists all the holes. Neighbouring parameters are named from
// NAMPAR, so Name_Refined_Parameters has to run first, as it does in Setup_Run.
void Search_Normal_Matrix_Holes() {
  const auto& jc = tables::Job_Controls;
  const int np = jc.Number_Of_Refined_Parameters;
  const int nph = std::min(jc.Nph, tables::Max_Phases);
  const int npatt = std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns);
  // Cleared ahead of the early return, so that a job with no refined parameter does not keep the
  // counts of an earlier one.
  Refined_Atom_Params.fill(0);
  if (np <= 0) return;
  // First hit of every number: the visiting order of the search is kept by
  // filling in that order and never overwriting a hit. 0 marks no hit; an
  // atom hit holds its phase + 1, any earlier or later hit holds 1.
  std::vector<int> hit(static_cast<std::size_t>(np) + 1, 0);
  // Numbers outside 1..np are dropped, so a slot holding 0 marks nothing. The first mark stays: a
  // number found in a global slot and again in an atom of phase 2 keeps the value 1 and is not
  // counted for phase 2.
  auto mark = [&](int j, int value) {
    if (j >= 1 && j <= np && hit[static_cast<std::size_t>(j)] == 0) hit[static_cast<std::size_t>(j)] = value;
  };
  auto& gp = tables::Global_Parameters;
  auto& pp = tables::Phase_Parameters;
  for (int n = 1; n <= npatt; ++n) {
    for (int s = 1; s <= tables::N_Global_Slots; ++s) mark(gp.Number(s, n), 1);
    for (int p = 1; p <= nph; ++p)
      for (int s = 1; s <= tables::N_Phase_Slots; ++s) mark(pp.Number(p, s, n), 1);
  }
  // The atoms of the phases follow one another in a single table. With 4 atoms in phase 1 and 6 in
  // phase 2, the second pass covers atoms 5 to 10.
  int first_atom = 0;
  for (int p = 1; p <= nph; ++p) {
    const int nat = tables::Phase_Tables(p).Nat;
    for (int a = first_atom + 1; a <= first_atom + nat && a <= tables::Max_Atoms; ++a) {
      const auto& atom = tables::Atom_Tables(a);
      // The value p + 1 starts at 2 for phase 1, which keeps atom hits apart from the plain 1 of
      // the other tables.
      for (int s = 1; s <= tables::N_Atom_Slots; ++s) mark(atom.Number[static_cast<std::size_t>(s)], p + 1);
    }
    first_atom += nat;
  }
  for (int p = 1; p <= nph; ++p) {
    // The clamp keeps the vector index within the table whatever count the phase carries.
    const int nvk = std::clamp(tables::Phase_Tables(p).Nvk, 0, tables::Max_Vectors_Per_Phase);
    const auto& vk = tables::Phase_Line_Tables(p).Vk_Number;
    for (int r = 1; r <= nvk; ++r)
      for (int x = 0; x < 3; ++x) mark(vk[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)], 1);
  }
  for (int p = 1; p <= nph; ++p) {
    const int set = tables::Phase_Tables(p).Domain_Set_Index;
    // A phase whose index names no domain set has no populations to mark.
    if (set < 1 || set > tables::N_Domain_Sets) continue;
    const auto& ds = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(set)];
    for (int d = 1; d <= ds.nd && d <= tables::Max_Domains; ++d)
      for (int c = 0; c < 2; ++c) mark(ds.Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)], 1);
  }
  // Two counts, because a true hole and a fixed background height end the run with different
  // messages; holes are tested first.
  int holes = 0, fixed_heights = 0;
  for (int j = 1; j <= np; ++j) {
    const int h = hit[static_cast<std::size_t>(j)];
    // Taking 1 from the hit gives the phase back. A number shared by several atoms counts once,
    // for the phase where it was first met.
    if (h >= 2) ++Refined_Atom_Params[static_cast<std::size_t>(h - 1)];
    if (h != 0) continue;
    // What the set-up itself fixed: background heights in excluded regions.
    bool fixed = false;
    // The loop runs on after a match, since several background points may have carried the same
    // number; each gets its own line, while the number is counted once.
    for (const auto& f : Fixed_Background_Heights) {
      if (f.number != j) continue;
      fixed = true;
      runtime::Fixed_Text<20> name;
      // Background point k is named through global slot 13 + k, so point 1 asks for slot 14.
      names::Global_Param_Name(13 + f.point, f.pattern, name.ref());
      const std::string line = runtime::Format_Text(
          "(a,i0,a,i0,a,f0.2,a,a,a,i0,a,f0.2,a,f0.2,a)",
          {" => Pattern ", f.pattern, ": background point ", f.point, " at ", f.position, " (", name.trimmed(),
           ", parameter ", j, ") lies inside the excluded region ", f.low, " to ", f.high,
           ": its height cannot be refined"});
      run_services::Write_Stop_Reason(line);
      runtime::Write_Record(Out, line);
    }
    if (fixed) {
      ++fixed_heights;
      continue;
    }
    ++holes;
    run_services::Write_Message_Int(" => Hole in the matrix!, missing element:", j, 0.0f, 1);
    runtime::Write_Formatted(Out, "(a,i3,a)", {" => Hole in the matrix!, element ", j, "in the Normal matrix is missing"});
    // A number whose codes the assignment of the codes cleared: named with
    // what cleared them.
    bool named = false;
    // As with the heights, every cleared code that carried this number is listed, not just the
    // first.
    for (const auto& c : jc.Cleared_Atom_Codes) {
      if (c.number != j) continue;
      named = true;
      runtime::Fixed_Text<20> name;
      names::Atom_Param_Name(c.atom, c.slot, c.phase, name.ref());
      const std::string why =
          c.excluded_phase
              ? runtime::Format_Text("(a,i0,a)", {"phase ", c.phase, " contributes to no pattern in use, so its codes were cleared"})
              : runtime::Format_Text("(a,i0,a)", {"the moment rule of the helical phase ", c.phase, " (Hel = 1) sets it"});
      const std::string line = runtime::Format_Text("(a,i0,a,a,a)", {"    Parameter ", j, " is the code of ", name.trimmed(), ": "}) + why;
      run_services::Write_Stop_Reason(line);
      runtime::Write_Record(Out, line);
    }
    if (named) continue;
    // The names of the numbers around it show where the codewords skip it.
    std::string line = runtime::Format_Text(
        "(a,i0,a)", {"    No item of the job carries parameter ", j,
                     ": the numbers of the codewords (codeword = 10 x number + multiplier) skip it"});
    auto& names = dimensions::Refinement_Arrays;
    const char* joint = "; ";
    // For j = 5 this looks at 4 and 6. The range test must come first, as it guards the index into
    // the hit table at both ends. A neighbour that is itself missing is left out.
    for (const int k : {j - 1, j + 1})
      if (k >= 1 && k <= np && hit[static_cast<std::size_t>(k)] != 0 && !names.NAMPAR(k).trimmed().empty()) {
        line += runtime::Format_Text("(a,a,i0,a)", {joint, "parameter ", k, " is "}) +
                std::string(names.NAMPAR(k).trimmed());
        // The first neighbour follows a semicolon, the second a comma.
        joint = ", ";
      }
    run_services::Write_Stop_Reason(line);
    runtime::Write_Record(Out, line);
  }
  // Any true hole decides the message, even when fixed heights were found as well.
  if (holes > 0) stop(" Hole(s) in the Normal Matrix ");
  if (fixed_heights > 0)
    stop(" Background heights inside excluded regions cannot be refined: fix their codes or move the points ");
}

// Changes the observed arrays in place. Setup_Run calls it only when Cry is 0.
void Reset_Zero_Counts() {
  auto& a = dimensions::Refinement_Arrays;
  const int npatt = std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns);
  for (int n = 1; n <= npatt; ++n) {
    if (tables::Pattern_Tables(n).Int_Pattern) continue;
    const int npts = observed_data::Pattern_Data(n).NPTS;
    for (int i = 1; i <= npts; ++i) {
      // Written as a negated test, so a variance that is not a number is passed over and left as
      // it is.
      if (!(a.VAR(i, n) <= 1.0e-6f)) continue;
      runtime::Write_Formatted(Out, "(a,i7,a,f14.4,a)", {" => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ",
                                                          a.TXV(i, n), "  Intensity fixed to 1.0 and variance to 1E6"});
      a.Y(i, n) = 1.0f;
      // A variance of 1.0E6 means a standard deviation of 1000 on an intensity of 1, so the point
      // says almost nothing about the model.
      a.VAR(i, n) = 1.0e6f;
    }
  }
}

void Check_Capacity(int n) {
  const int nph = std::min(tables::Job_Controls.Nph, tables::Max_Phases);
  // Summed in a wider type, so that adding the counts of many phases cannot overflow an int.
  long long total = observed_data::Pattern_Data(n).NPTS;
  for (int p = 1; p <= nph; ++p) {
    total += tables::Phase_Pattern_Tables(p, n).Nref;
    // The integrated-intensity (single-crystal or Laue) reflections of the
    // phase, which its readers count apart.
    if (std::abs(tables::Phase_Pattern_Tables(p, n).Irf) == 4)
      total += tables::Integrated_Intensity_Tables(p, n).Int_Refl_Count;
  }
  // Reaching the limit already stops the run: with MaxPOINT 1000, 900 points and 99 reflections
  // pass, while 900 and 100 do not.
  if (total >= tables::Run_Dimensions.MaxPOINT) stop(" Too many reflections or too many points! ");
}

void Check_Profile_Models(int n) {
  std::string why;
  // Each check returns false on refusal and leaves its reason in why. The || stops at the first
  // refusal, so no later check can overwrite that text.
  if (!cycle::Check_General_Mode_Phases(n, why) || !reflections::Check_Intensity_Correction(n, why)) stop(why);
  if (const int uni = tables::Pattern_Tables(n).Uni; (uni == 1 || uni == 2) && !cycle::Check_Tof_ED_Phases(n, why))
    stop(why);
  const int nph = std::min(tables::Job_Controls.Nph, tables::Max_Phases);
  for (int p = 1; p <= nph; ++p) {
    // A phase that does not contribute to this pattern is not tested, so its models cannot stop
    // the run here.
    if (tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
    if (!reflections::Check_March_Dollase(p, n, why) || !cycle::Check_Shift_Model(p, n, why)) stop(why);
    // The time-of-flight reflections have no modulated-structure case.
    if (tables::Pattern_Tables(n).Uni == 1 && std::abs(tables::Phase_Tables(p).Jbt) == 15)
      stop(runtime::Format_Text("(a,i3,a,i3)", {" => Phase", p,
                                                ": a modulated structure (Jbt +-15) in a time-of-flight pattern; pattern", n}));
  }
}

// The mode of a pattern is a base, 0 or 10, plus 1 or 5 when all phases share that code. Two
// phases of code 5, both with Npr 7, give 10 + 5 = 15, PV_XRAYS.
void Set_Calculation_Modes() {
  const auto& jc = tables::Job_Controls;
  const int nph = std::min(jc.Nph, tables::Max_Phases);
  const int npatt = std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns);
  runtime::Write_Formatted(Out, "(a)", {" "});
  Phase_Calc_Mode.fill(0);
  Calc_Mode.fill(0);
  // Both copies of the mode are cleared before the switch is read, so with optimization off every
  // pattern in use stays at 0, the general mode.
  for (int n = 1; n <= npatt; ++n) tables::Pattern_Tables(n).Calculation_Mode = 0;
  const bool opt = jc.Opt_Switch;
  for (int n = 1; opt && n <= npatt; ++n) {
    const auto& pat = tables::Pattern_Tables(n);
    // The base stays 10 only while each contributing phase has Npr 7; one other profile brings the
    // whole pattern back to 0.
    int mode = 10;
    for (int p = 1; p <= nph; ++p) {
      const auto& pn = tables::Phase_Pattern_Tables(p, n);
      if (pn.Contribution != 0 && pn.Npr != 7) mode = 0;
    }
    for (int p = 1; p <= nph; ++p) {
      const auto& pn = tables::Phase_Pattern_Tables(p, n);
      if (pn.Contribution == 0) continue;
      int& pm = Phase_Calc_Mode[static_cast<std::size_t>(p)];
      pm = 0;
      const auto& lines = tables::Phase_Line_Tables(p);
      const bool plain = tables::Phase_Tables(p).Str == 0 && lines.Size_Model == 0 && lines.Strain_Model == 0;
      // The condition for the faster codes 1 and 5. Npr 7 qualifies only when Uni is 0, while 5
      // and 12 do so for any Uni.
      const bool A = plain && (pn.Npr == 5 || (pn.Npr == 7 && pat.Uni == 0) || pn.Npr == 12);
      const int jbt = tables::Phase_Tables(p).Jbt;
      const int jtyp = pn.Jtyp;
      // The phase codes are indices into the first half of Mode_Names: Jtyp 0 or 2 leads to the
      // X-ray entries, 1 or 3 to the neutron ones. Combinations not listed keep 0. Negative Jtyp
      // values are matched only for Jbt 4.
      if (jbt == 4) {
        if (jtyp == 0 || jtyp == 2) pm = 7;
        if (std::abs(jtyp) == 1 || std::abs(jtyp) == 3) pm = 4;
      } else if (jbt == 0 || std::abs(jbt) == 2 || std::abs(jbt) == 3) {
        if (jtyp == 0 || jtyp == 2) pm = A ? 5 : 6;
        if (jtyp == 1 || jtyp == 3) pm = A ? 1 : 3;
      } else if (std::abs(jbt) == 1) {
        pm = 2;
      }
    }
    // Starting from nph >= 1 keeps a job without phases from passing as uniform. Codes other than
    // 1 and 5 add nothing, so phases of codes 1 and 3 leave the bare base.
    bool all1 = nph >= 1, all5 = nph >= 1;
    for (int p = 1; p <= nph; ++p) {
      all1 = all1 && Phase_Calc_Mode[static_cast<std::size_t>(p)] == 1;
      all5 = all5 && Phase_Calc_Mode[static_cast<std::size_t>(p)] == 5;
    }
    if (all1)
      mode += 1;
    else if (all5)
      mode += 5;
    Calc_Mode[static_cast<std::size_t>(n)] = mode;
    tables::Pattern_Tables(n).Calculation_Mode = mode;  // what the cycles dispatch on
  }
  // Returns without the list of modes, which are all 0 at this point.
  if (!opt) {
    runtime::Write_Formatted(Out, "(a)", {" => No optimization for routine tasks"});
    return;
  }
  runtime::Write_Formatted(Out, "(a)", {" => Optimizations for routine tasks applied:"});
  for (int n = 1; n <= npatt; ++n) {
    runtime::Fixed_Text<15> name{Calc_Mode_Name(Calc_Mode[static_cast<std::size_t>(n)])};
    runtime::Write_Formatted(Out, "(a,i3,2x,a)", {" => Calculation mode for patter#: ", n, name});
  }
  runtime::Write_Formatted(Out, "(a)", {" "});
}

}  // namespace qv::setup
