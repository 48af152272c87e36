/*
 * Puts the job tables back to their defaults, then writes the few starting values that differ from
 * a blank entry. The large tables carry a mark of the highest phase, pattern or atom reached; the
 * reset clears up to that mark and drops it to 0, so its cost follows the size of the previous
 * job. The accessors raise the marks again, so a reference kept across a reset and written through
 * later can escape the next clearing.
 */
#include "refinement/tables/job_reset.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/laue_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_error.h"

namespace qv::tables {

namespace {

// Zero bits are 0.0f and 0: the blocks are cleared by memset.
template <class T>
void clear(std::vector<T>& v, std::size_t from, std::size_t to) {
  // The bounds count elements, with the end excluded, and the size factor turns them into bytes.
  // Use it for plain numbers only: zeroing an element that owns storage would lose its pointer.
  std::memset(v.data() + from, 0, (to - from) * sizeof(T));
}

// Every block of the phases and patterns reached since the last reset.
void clear_used_phase_parameters() {
  auto& pp = Phase_Parameters;
  const int phases = std::min(pp.used_phases_, Max_Phases), patterns = std::min(pp.used_patterns_, Max_Patterns);
  for (int n = 1; n <= patterns; ++n) {
    const std::size_t from = Phase_Parameters_Type::offset(0, 0, n);
    // The end is the start of the phase after the last one reached, so a single memset covers
    // phases 0 to that one; this needs the phases of a pattern to lie side by side.
    const std::size_t to = Phase_Parameters_Type::offset(phases + 1, 0, n);
    clear(pp.value_, from, to);
    clear(pp.code_, from, to);
    clear(pp.number_, from, to);
  }
  pp.used_phases_ = pp.used_patterns_ = 0;
}

// The entries of the patterns reached since the last reset.
void clear_used_patterns() {
  auto& st = Scattering_Tables;
  const int n = std::min(st.used_patterns_, Max_Patterns);
  // Patterns are the outer index, so one run from the start covers patterns 0 to n: with n = 2 it
  // is 3 * 31 = 93 entries.
  const std::size_t entries = static_cast<std::size_t>(n + 1) * (Max_Scattering_Entries + 1);
  static const Scattering_Entry blank_species{};
  std::fill(st.entry_.begin(), st.entry_.begin() + static_cast<std::ptrdiff_t>(entries), blank_species);
  const std::size_t atoms = static_cast<std::size_t>(n + 1) * (Max_Atoms + 1);
  clear(st.atom_species_, 0, atoms);
  clear(st.atom_mag_species_, 0, atoms);
  st.used_patterns_ = 0;

  auto& pt = Phase_Pattern_Tables;
  const int m = std::min(pt.used_patterns_, Max_Patterns);
  static const Phase_Pattern_Entry blank_entry{};
  // Here the phase is the outer index, so the patterns reached are not one run: the first m + 1
  // entries of each phase's row are cleared separately.
  for (int u = 0; u <= Max_Phases; ++u) {
    const auto first = pt.entry_.begin() + static_cast<std::ptrdiff_t>(u) * (Max_Patterns + 1);
    std::fill(first, first + m + 1, blank_entry);
  }
  pt.used_patterns_ = 0;

  auto& irf = IRF_Tables;
  static const IRF_Entry blank_irf{};
  std::fill(irf.entry_.begin(), irf.entry_.begin() + std::min(irf.used_patterns_, Max_Patterns) + 1, blank_irf);
  irf.used_patterns_ = 0;
}

}  // namespace

void Reset_Job_Data() {
  // The position in a sequential series and the cycle counter belong to the
  // run, not to the job.
  const int series = Job_Controls.Sequential_Count, cycle = Job_Controls.Current_Cycle;
  // The default NCY is 0, hence the 1 set below.
  Job_Controls = Job_Controls_Type{};
  Job_Controls.Sequential_Count = series;
  Job_Controls.Current_Cycle = cycle;
  Job_Controls.NCY = 1;
  Reset_Run_Error();
  Reset_Profile_Shape_State();

  static const Pattern_Entry blank_pattern = [] {
    Pattern_Entry p;
    p.Cor_Sigma.fill(1.0f);
    p.Cor_Coeff.fill(1.0f);
    // Entry 0 is unused and goes back to 0 after the fill.
    p.Cor_Sigma[0] = p.Cor_Coeff[0] = 0.0f;
    return p;
  }();
  for (int n = 1; n <= Max_Patterns; ++n) {
    Pattern_Entry& p = Pattern_Tables(n);
    // The run set-up owns this value, so it is carried over the assignment of the whole entry.
    const int mode = p.Calculation_Mode;
    p = blank_pattern;
    p.Calculation_Mode = mode;
  }
  Pattern_Entry& p1 = Pattern_Tables(1);
  p1.Lambda1 = 1.54056f;
  p1.Lambda2 = 1.54439f;
  p1.Ratio = 0.5f;
  p1.Lambda1_Weight = 1.0f;
  // The additional background profiles of an earlier run.
  for (auto& profile : Bkg_Profiles) profile.clear();
  for (auto& names : Laue_File_Names)
    for (auto& name : names) name.blank();

  // These blocks keep no mark and are cleared whole.
  clear(Global_Parameters.value_, 0, Global_Parameters_Type::size());
  clear(Global_Parameters.code_, 0, Global_Parameters_Type::size());
  clear(Global_Parameters.number_, 0, Global_Parameters_Type::size());
  clear_used_patterns();

  // Copies of one default entry: the vectors inside keep their storage.
  static const Phase_Entry blank_phase{};
  for (auto& ph : Phase_Tables.entry) ph = blank_phase;
  Reset_Mode_Tables();
  clear_used_phase_parameters();
  // The starting values must follow both clearing calls, which would otherwise wipe them.
  Phase_Pattern_Tables(1, 1).Jtyp = 2;
  Phase_Parameters.Value(1, 1, 1) = 0.001f;
  Phase_Parameters.Value(1, 3, 1) = 0.004133f;
  Phase_Parameters.Value(1, 4, 1) = -0.007618f;
  Phase_Parameters.Value(1, 5, 1) = 0.006255f;
  Phase_Parameters.Value(1, 15, 1) = 0.018961f;

  static const Atom_Entry blank_atom{};
  // The added 1 takes in the highest atom reached, since entry 0 is counted too.
  std::fill(Atom_Tables.entry_.begin(), Atom_Tables.entry_.begin() + std::min(Atom_Tables.used_atoms_, Max_Atoms) + 1,
            blank_atom);
  Atom_Tables.used_atoms_ = 0;
  for (auto& set : Magnetic_Domain_Sets) set = Magnetic_Domain_Set_Type{};
  for (auto& group : Phase_Magnetic_Groups) group.reset();
  Cell_Content = Cell_Content_Type{};
  Reset_Phase_Symmetry_Tables();
  Reset_Phase_Line_Tables();
  Working_Cell = Working_Cell_Type{};

  // These two stand outside the per-pattern entries, so clear_used_patterns does not touch them.
  IRF_Tables.Irf_Title.blank();
  IRF_Tables.Irf_File_Open = false;
  Laue_Tables = Laue_Tables_Type{};
}

}  // namespace qv::tables
