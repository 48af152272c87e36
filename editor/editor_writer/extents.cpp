// The counts of the model that the blocks walk, checked against the tables
// before the first record, so that no record reads past a table; and the
// phase forms this writer does not write yet, refused rather than saved
// without their lines.
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_writer/writer_blocks.h"
#include "library/pcr_rules/line_rules.h"

namespace qv::editor_writer::detail {

namespace em = editor_model;

namespace {

// Builds the refusal text; callers take an empty string as a pass, so this one is never empty.
// Value 20 for Nph with limits 0 and 16 gives " Nph = 20 outside 0 to 16: nothing is written",
// with the place, if given, before the colon.
std::string outside(std::string_view item, int value, int lo, int hi, std::string_view where) {
  return " " + std::string(item) + " = " + std::to_string(value) + " outside " + std::to_string(lo) + " to " +
         std::to_string(hi) + std::string(where) + ": nothing is written";
}
std::string of_phase(int i) { return " (phase " + std::to_string(i) + ")"; }
std::string of_pattern(int n) { return " (pattern " + std::to_string(n) + ")"; }
std::string of_atom(int k) { return " (atom " + std::to_string(k) + ")"; }

// NPATT is tested before the loop because it bounds the loop. The first count out of range ends
// the check, so one message is returned even if several counts are wrong.
std::string check_patterns() {
  auto& p = em::Pattern_Tables;
  const int npatt = em::Run_Dimensions.NPATT;
  if (npatt < 1 || npatt > em::Max_Patterns) return outside("NPATT", npatt, 1, em::Max_Patterns, "");
  for (int n = 1; n <= npatt; ++n) {
    // The size is tested because Nba may be negative. The 277 in the message is a literal and does
    // not follow Max_Background_Slots by itself.
    if (std::abs(p.Nba(n)) > em::Max_Background_Slots - 1) return outside("Nba", p.Nba(n), -277, 277, of_pattern(n));
    if (p.Nex(n) < 0 || p.Nex(n) > em::Max_Excluded) return outside("Nex", p.Nex(n), 0, em::Max_Excluded, of_pattern(n));
    if (std::abs(p.Nsc(n)) > em::Max_Scattering_Entries)
      return outside("Nsc", p.Nsc(n), -em::Max_Scattering_Entries, em::Max_Scattering_Entries, of_pattern(n));
    // Nsc may also be negative, and its size is the number of entries. It has passed its own test
    // by now, so k stays inside the scattering tables.
    for (int k = 1; k <= std::abs(p.Nsc(n)); ++k) {
      if (p.Sf_Aux_N(k, n) < 0 || p.Sf_Aux_N(k, n) > em::Max_Scattering_Points)
        return outside("the value pairs of a scattering factor", p.Sf_Aux_N(k, n), 0, em::Max_Scattering_Points, of_pattern(n));
      if (p.Scat_Tab_N(k, n) < 0 || p.Scat_Tab_N(k, n) > em::Max_Scattering_Points - 1)
        return outside("the points of a tabulated scattering factor", p.Scat_Tab_N(k, n), 0,
                       em::Max_Scattering_Points - 1, of_pattern(n));
    }
    if (p.N_Back_Profiles(n) < 0 || p.N_Back_Profiles(n) > em::Max_Back_Profiles)
      return outside("the background profiles", p.N_Back_Profiles(n), 0, em::Max_Back_Profiles, of_pattern(n));
    if (p.Uni(n) == 10) {
      const int sets = p.Laue_Sets(n);
      // A table that is not allocated counts as 0 rows, and then only a count of 0 passes. The
      // existence test must come before extent; the mode and special-reflection tables below are
      // treated alike.
      const int rows = em::Laue_File_Names.exists() ? em::Laue_File_Names.extent(1) : 0;
      if (sets < 0 || sets > rows) return outside("the Laue sets", sets, 0, rows, of_pattern(n));
      const int spect = p.Inc_Spect(n);
      // Forty slots are held back, so that 40 + Inc_Spect does not go past N_Global_Slots.
      if (spect > em::N_Global_Slots - 40) return outside("Inc_Spect", spect, 0, em::N_Global_Slots - 40, of_pattern(n));
    }
  }
  return {};
}

// The atoms of all phases lie in one table, and first is the number held by the phases before this
// one. With 8 atoms in phase 1 and 5 in phase 2, phase 2 has first = 8 and owns atoms 9 to 13.
std::string check_phase(int i, int first) {
  auto& ph = em::Phase_Tables;
  auto& pp = em::Phase_Pattern_Tables;
  // The upper limit is the room left after the earlier phases, not the whole table, and the
  // message states that remainder.
  if (ph.Nat(i) < 0 || first + ph.Nat(i) > em::Max_Atoms)
    return outside("Nat", ph.Nat(i), 0, em::Max_Atoms - first, of_phase(i));
  if (pcr_rules::Symmetry_Mode_Lines_Present(ph.Jbt(i), ph.Nat(i))) {
    const int rows = em::Vector_Mode_Table.exists() ? em::Vector_Mode_Table.extent(1) : 0;
    if (ph.N_vector_modes(i) < 0 || ph.N_vector_modes(i) > rows)
      return outside("V_MODES", ph.N_vector_modes(i), 0, rows, of_phase(i));
    // The magnetic modes have a table of their own, consulted only when Jbt is -6.
    if (ph.Jbt(i) == -6) {
      const int mrows = em::Magnetic_Mode_Table.exists() ? em::Magnetic_Mode_Table.extent(1) : 0;
      if (ph.N_magnetic_vector_modes(i) < 0 || ph.N_magnetic_vector_modes(i) > mrows)
        return outside("M_MODES", ph.N_magnetic_vector_modes(i), 0, mrows, of_phase(i));
    }
    // The amplitudes are counted on from slot 97 and must end below N_Phase_Slots, which makes
    // N_Phase_Slots - 98 the largest count. With 200 slots, 102 passes (97 + 102 = 199) and 103 is
    // refused. The mode counts are tested first.
    if (97 + mode_amplitude_count(i) >= em::N_Phase_Slots)
      return outside("the mode amplitudes", mode_amplitude_count(i), 0, em::N_Phase_Slots - 98, of_phase(i));
  }
  if (ph.N_Commands(i) < 0 || ph.N_Commands(i) > em::Max_Command_Lines)
    return outside("the command lines", ph.N_Commands(i), 0, em::Max_Command_Lines, of_phase(i));
  if (ph.Nsym(i) < 0 || ph.Nsym(i) > em::Max_Operators) return outside("Nsym", ph.Nsym(i), 0, em::Max_Operators, of_phase(i));
  if (ph.Nsym(i) + 1 > em::Max_Operators + 1) return outside("Nsym", ph.Nsym(i), 0, em::Max_Operators, of_phase(i));
  if (ph.MagMat(i) > em::Max_Matrices || ph.DepMat(i) < 0 || ph.DepMat(i) > em::Max_Matrices)
    return outside("MagMat or DepMat", std::max(ph.MagMat(i), ph.DepMat(i)), 0, em::Max_Matrices, of_phase(i));
  if (ph.N_Bas(i) < 0 || ph.N_Bas(i) > em::Max_Basis) return outside("N_Bas", ph.N_Bas(i), 0, em::Max_Basis, of_phase(i));
  // The limit is the number of lines actually stored for this phase, not a fixed table size.
  const int lines = static_cast<int>(em::Symmetry_Text_Lines.lines(i).size());
  if (ph.N_Symmetry_Text_Lines(i) < 0 || ph.N_Symmetry_Text_Lines(i) > lines)
    return outside("the stored symmetry lines", ph.N_Symmetry_Text_Lines(i), 0, lines, of_phase(i));
  if (ph.Nvk(i) < 0 || ph.Nvk(i) > em::Max_Operators) return outside("Nvk", ph.Nvk(i), 0, em::Max_Operators, of_phase(i));
  // Furth follows the same slot arithmetic as the mode amplitudes, with 97 slots below it.
  if (ph.Furth(i) < 0 || 97 + ph.Furth(i) >= em::N_Phase_Slots)
    return outside("Furth", ph.Furth(i), 0, em::N_Phase_Slots - 98, of_phase(i));
  if (ph.Dis(i) > em::Max_Restraints || ph.Ang(i) > em::Max_Restraints || ph.Mom(i) > em::Max_Restraints)
    return outside("the soft constraints", std::max({ph.Dis(i), ph.Ang(i), ph.Mom(i)}), 0, em::Max_Restraints, of_phase(i));
  const int mods = ph.ModS(i);
  // A ModS under -10 passes only if Laue_Shift_Model accepts it; from -10 upwards this test lets
  // it through.
  if (mods < -10 && !pcr_rules::Laue_Shift_Model(mods)) return outside("ModS", mods, -10, 114, of_phase(i));
  const int sm = ph.Size_Model(i);
  // The refused models are those from -22 to -10: -15 is refused, while -9 and -23 both pass.
  if (sm < -9 && sm >= -22) return outside("Size-Model", sm, -9, 30, of_phase(i));
  if (ph.Domain_Set_Index(i) < 0 || ph.Domain_Set_Index(i) > em::N_Domain_Sets)
    return outside("the domain set", ph.Domain_Set_Index(i), 0, em::N_Domain_Sets, of_phase(i));
  // Index 0 means that the phase has no domain set. The index has been checked just above, so the
  // set can be looked up here for its own count.
  if (ph.Domain_Set_Index(i) > 0) {
    const int nd = em::Job_Tables.Magnetic_Domain_Sets(ph.Domain_Set_Index(i)).N_Domains;
    if (nd < 0 || nd > em::Max_Domains) return outside("the magnetic domains", nd, 0, em::Max_Domains, of_phase(i));
  }
  if (ph.N_Domains(i) < 0 || ph.N_Domains(i) > em::Max_Domains)
    return outside("N_Domains", ph.N_Domains(i), 0, em::Max_Domains, of_phase(i));
  // Patterns to which the phase does not contribute are skipped, so their counts cannot cause a
  // refusal. The loop relies on NPATT having been checked before any phase.
  for (int n = 1; n <= em::Run_Dimensions.NPATT; ++n) {
    if (pp.Contribution(i, n) == 0) continue;
    if (pp.Num_ScaleFact(i, n) < 0 || pp.Num_ScaleFact(i, n) > em::Max_Domains)
      return outside("Num_ScaleFact", pp.Num_ScaleFact(i, n), 0, em::Max_Domains, of_phase(i));
    if (pp.naxes(i, n) < 0 || pp.naxes(i, n) > em::Max_Pref_Axes)
      return outside("naxes", pp.naxes(i, n), 0, em::Max_Pref_Axes, of_phase(i));
    const int nsp = pp.Nsp_Ref(i, n);
    const int rows = em::Spec_Ref_Hkl.exists() ? em::Spec_Ref_Hkl.extent(2) : 0;
    if (nsp < 0 || (nsp > 0 && nsp > rows)) return outside("Nsp_Ref", nsp, 0, rows, of_phase(i));
  }
  for (int k = first + 1; k <= first + ph.Nat(i); ++k) {
    auto& at = em::Atom_Tables;
    if (at.Nki(k) < 0 || at.Nki(k) > 6) return outside("Nki", at.Nki(k), 0, 6, of_atom(k));
    const std::string_view t = at.Typ(k).view();
    // Spc is tested only for atoms of these types whose form-factor lines are present, where it
    // must name a record from 1 up. Any other atom may hold any Spc, 0 included.
    if ((t == "SASH" || t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP") &&
        pcr_rules::Form_Factor_Lines_Present(at.N_type(k)) && (at.Spc(k) < 1 || at.Spc(k) > em::Form_Factor_Entries))
      return outside("the form-factor record (Spc)", at.Spc(k), 1, em::Form_Factor_Entries, of_atom(k));
  }
  return {};
}

}  // namespace

// Returns an empty string when every test passes, otherwise the message of the first failure. The
// order matters: a count is checked before it bounds a loop or serves as an index, so the checks
// themselves stay inside the tables.
std::string check_extents() {
  auto& j = em::Job_Controls;
  if (j.Nph < 0 || j.Nph > em::Max_Phases) return outside("Nph", j.Nph, 0, em::Max_Phases, "");
  if (std::string bad = check_patterns(); !bad.empty()) return bad;
  if (j.Nre < 0 || j.Nre > em::Run_Dimensions.MaxPARAM) return outside("Nre", j.Nre, 0, em::Run_Dimensions.MaxPARAM, "");
  // ILI is read just below, so limits without allocated arrays are refused first; the message
  // gives 0 to 0 because no other count is possible then.
  if (j.Nre > 0 && !em::Refinement_Arrays.ILI.allocated()) return outside("Nre", j.Nre, 0, 0, " (no limit arrays)");
  for (int l = 1; l <= j.Nre; ++l) {
    const int k = em::Refinement_Arrays.ILI(l);
    // write_limits uses these numbers directly as indices of the limits and names, so one entry
    // out of range refuses the whole file.
    if (k < 1 || k > em::Run_Dimensions.MaxPARAM) return outside("a limited parameter", k, 1, em::Run_Dimensions.MaxPARAM, "");
  }
  if (j.NLI < 0 || j.NLI > em::Max_Linear_Restraints) return outside("NLI", j.NLI, 0, em::Max_Linear_Restraints, "");
  for (int k = 1; k <= j.NLI; ++k) {
    const int nc = em::Job_Tables.Linear_Restraints(k).N_Coeff;
    if (nc < 0 || nc > em::Max_Linear_Coeffs) return outside("N_Coeff", nc, 0, em::Max_Linear_Coeffs, "");
  }
  if (j.Var_Real_Imag < 0 || j.Var_Real_Imag > 12) return outside("Var-Real/Imag", j.Var_Real_Imag, 0, 12, "");
  int first = 0;
  for (int i = 1; i <= j.Nph; ++i) {
    if (std::string bad = check_phase(i, first); !bad.empty()) return bad;
    // The atom count is added only after the phase has passed, so first is never negative and
    // never exceeds Max_Atoms when the next phase is checked.
    first += em::Phase_Tables.Nat(i);
  }
  return {};
}

}  // namespace qv::editor_writer::detail
