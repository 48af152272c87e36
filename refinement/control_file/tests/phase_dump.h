// The phase, symmetry and atom tables that the phase readers fill, added to
// the flat dump of table_dump.h. Items the writer normalises on purpose are
// dumped in their written form: the last domain's code (written as 0), the
// populations of MAGDOM lines (rewritten from the domain set) and Irf of a
// |Jbt| 2 phase in the multi-pattern layout (written as 2).
// Header-only, test side.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <variant>

#include "library/text/text_basics.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file::testing {

// Flattens the phase, symmetry, atom, domain, restraint and mode tables into one map of named
// values, so that two readings of a control file can be compared key by key. It works on the
// global tables as the last reading left them, so the caller dumps before reading again. One pass
// over the phases builds dotted keys from nested prefixes, and a running atom offset ties each
// phase to its stretch of the common atom table. Phase types without atoms or modes leave the pass
// early. The SASH records follow at the end, since they are counted for the whole job.
template <class Dump>
void dump_phase_tables(Dump& d) {
  using namespace qv::tables;
  // The three helpers settle which kind of value a key holds: long for counts and flags, double
  // for reals, string for text. Assignment through the index replaces an earlier entry without
  // notice, so a new key must differ from those already used.
  const auto I = [&](const std::string& k, long v) { d[k] = v; };
  const auto R = [&](const std::string& k, double v) { d[k] = v; };
  // Trailing blanks are cut because the names come from blank-padded fields, and padding should
  // not count as a difference.
  const auto T = [&](const std::string& k, std::string_view v) { d[k] = std::string(runtime::Trim_Right(v)); };
  const int npatt = Run_Dimensions.NPATT;
  // Number of atom table entries that belong to the phases before this one. With Nat 4 in phase 1
  // and 3 in phase 2, phase 2 starts with first at 4 and reads entries 5 to 7, which are dumped as
  // atom1 to atom3.
  int first = 0;
  for (int n = 1; n <= Job_Controls.Nph && n <= Max_Phases; ++n) {
    const auto& ph = Phase_Tables(n);
    const auto& sym = Phase_Symmetry_Tables(n);
    // The dot closes the number in the key; it keeps item 1 of phase 11 apart from item 11 of
    // phase 1 in this and the nested prefixes.
    const std::string s = "phase" + std::to_string(n) + ".";
    T(s + "Name", ph.Name.view());
    // The first pair fixes the type for the whole list, here an integer. A real member added to
    // this list would lose its fraction, so such values go through R or into a list that starts
    // with a real.
    for (auto [k, v] : {std::pair{"Nat", ph.Nat}, {"Dis", ph.Dis}, {"Ang", Phase_Tables.Ang(n)}, {"Jbt", ph.Jbt},
                        {"Isy", ph.Isy}, {"Str", ph.Str}, {"Furth", ph.Furth}, {"More", ph.More}, {"Jvi", ph.Jvi},
                        {"Jdi", ph.Jdi}, {"Hel", ph.Hel}, {"Sol", ph.Sol}, {"Mom", ph.Mom}, {"Ter", ph.Ter},
                        {"N_Domains", ph.N_Domains}, {"Command_Count", ph.Command_Count},
                        {"Layer_Axis", ph.Layer_Axis}, {"Layer_Order", ph.Layer_Order},
                        {"MAG_ONLY", ph.MAG_ONLY}, {"MAG_MERGE", ph.MAG_MERGE}, {"EFF_MOMENT", ph.EFF_MOMENT},
                        {"SAVE_MAG_STRF", ph.SAVE_MAG_STRF}, {"Content_Given", ph.Content_Given},
                        {"Domain_Set_Index", ph.Domain_Set_Index}, {"Shubnikov_Phase", ph.Shubnikov_Phase},
                        {"Mag_Symmetry_Below", ph.Mag_Symmetry_Below}, {"Spg_Symbol_Kind", ph.Spg_Symbol_Kind},
                        {"Magnetic_Group_Lines", ph.Magnetic_Group_Lines}, {"N_Cations", ph.N_Cations},
                        {"N_Anions", ph.N_Anions}})
      I(s + k, v);
    // The sign carries the Nvk_Opposites switch, so one key covers both: 2 vectors with "Y" are
    // dumped as -2, without it as 2.
    I(s + "Nvk", ph.Nvk_Opposites == "Y" ? -ph.Nvk : ph.Nvk);
    R(s + "ATZ", ph.ATZ);
    for (int k = 0; k < 3; ++k) I(s + "NN_GRID" + std::to_string(k + 1), ph.NN_GRID[static_cast<std::size_t>(k)]);
    for (int c = 1; c <= ph.Command_Count && c <= Max_Command_Lines; ++c) {
      std::string line(ph.Command_Lines[static_cast<std::size_t>(c)].trimmed());
      // Cuts the line just after its first colon, so "MAGDOM x,y,z : 0.5 0.5" is dumped as "MAGDOM
      // x,y,z :". The populations are still compared, through the domain entries further down.
      // Upper case serves the search alone; the dumped text keeps its own case.
      if (ph.Domain_Set_Index != 0 && text::Upper_Case(line).find("MAGDOM") != std::string::npos &&
          line.find(':') != std::string::npos)
        line.resize(line.find(':') + 1);
      T(s + "command" + std::to_string(c), line);
    }
    // These settings are dumped for Jdi 3 and 4 alone; for other values the keys are absent,
    // whatever the tables hold. The two ion counts are in the list above in either case.
    if (ph.Jdi == 3 || ph.Jdi == 4) {
      R(s + "Max_dst", ph.Max_dst_Distance);
      R(s + "Max_dst_Angles", ph.Max_dst_Angles);
      T(s + "BV_Switch", ph.BV_Switch.view());
      R(s + "BV_Tolerance", ph.BV_Tolerance);
      for (int i = 1; i <= ph.N_Cations; ++i) T(s + "cation" + std::to_string(i), ph.Cation_Names[static_cast<std::size_t>(i)].view());
      for (int i = 1; i <= ph.N_Anions; ++i) T(s + "anion" + std::to_string(i), ph.Anion_Names[static_cast<std::size_t>(i)].view());
    }
    // The soft restraints as read: the labels, the symmetry codes, the
    // translations, the target and its sigma; the atoms the labels name.
    const auto& soft = Soft_Constraints[static_cast<std::size_t>(n)];
    for (std::size_t i = 0; i < soft.Distances.size(); ++i) {
      const auto& r = soft.Distances[i];
      const std::string t = s + "dis" + std::to_string(i + 1) + ".";
      T(t + "atoms", std::string(r.Label1.trimmed()) + " " + std::string(r.Label2.trimmed()));
      I(t + "code", r.Code);
      for (int k = 0; k < 3; ++k) R(t + "t" + std::to_string(k + 1), r.T[static_cast<std::size_t>(k)]);
      R(t + "distance", r.Target);
      R(t + "sigma", r.Sigma);
      I(t + "atom1", r.I);
      I(t + "atom2", r.J);
    }
    for (std::size_t i = 0; i < soft.Angles.size(); ++i) {
      const auto& r = soft.Angles[i];
      const std::string t = s + "ang" + std::to_string(i + 1) + ".";
      T(t + "atoms", std::string(r.Label1.trimmed()) + " " + std::string(r.Label2.trimmed()) + " " +
                         std::string(r.Label3.trimmed()));
      // The second and third atoms each have a symmetry code and a translation of their own, hence
      // two sets where a distance has one.
      I(t + "code2", r.Code2);
      I(t + "code3", r.Code3);
      for (int k = 0; k < 3; ++k) R(t + "t2_" + std::to_string(k + 1), r.T2[static_cast<std::size_t>(k)]);
      for (int k = 0; k < 3; ++k) R(t + "t3_" + std::to_string(k + 1), r.T3[static_cast<std::size_t>(k)]);
      R(t + "angle", r.Target);
      R(t + "sigma", r.Sigma);
      I(t + "atom1", r.I);
      I(t + "atom2", r.J);
      I(t + "atom3", r.K);
    }
    for (std::size_t i = 0; i < soft.Moments.size(); ++i) {
      const auto& r = soft.Moments[i];
      const std::string t = s + "mom" + std::to_string(i + 1) + ".";
      T(t + "atom", r.Label.trimmed());
      R(t + "moment", r.Target);
      R(t + "sigma", r.Sigma);
    }
    T(s + "Spg_Symbol", ph.Spg_Symbol.view());
    I(s + "group.Number", ph.Space_Group.Number);
    I(s + "group.Multiplicity", ph.Space_Group.Multiplicity);
    T(s + "group.Hall", ph.Space_Group.Hall_Symbol.view());
    // The magnetic group that the group lines of the phase built.
    if (const auto& mg = Phase_Magnetic_Groups[static_cast<std::size_t>(n)]; mg && ph.Shubnikov_Phase && ph.Isy != 0) {
      // Reached when a group is present, Shubnikov_Phase is set and Isy is not 0. The presence
      // test comes first in that condition, so the group is never looked into when there is none.
      T(s + "magnetic_group.BNS", mg->BNS_Symbol.view());
      I(s + "magnetic_group.Parent_Number", mg->Parent_Number);
      I(s + "magnetic_group.Multiplicity", mg->Multiplicity);
      I(s + "magnetic_group.Anticentrings", mg->Anticentring_Count);
    }
    // The group text is counted from 0, unlike the command lines, so line i is element i - 1. The
    // second bound keeps a count larger than the stored text from reading past its end.
    for (int i = 1; i <= ph.Magnetic_Group_Lines && i <= static_cast<int>(ph.Magnetic_Group_Text.size()); ++i)
      T(s + "group_line" + std::to_string(i), ph.Magnetic_Group_Text[static_cast<std::size_t>(i - 1)].view());
    for (int p = 1; p <= npatt; ++p) {
      const auto& pp = Phase_Pattern_Tables(n, p);
      const std::string t = s + "pattern" + std::to_string(p) + ".";
      // Stored before the skip, so a pattern to which the phase does not contribute still shows
      // its 0, while its remaining fields are left out.
      I(t + "Contribution", pp.Contribution);
      if (pp.Contribution == 0) continue;
      // Single-pattern form counts only when there is also just one pattern. With Jbt -2, Irf 0
      // and two patterns the dump shows 2; with one pattern in single-pattern form it shows the 0
      // itself.
      const bool written_2 = std::abs(ph.Jbt) == 2 && !(Control_File_Head.Single_Pattern_Form && npatt == 1);
      for (auto [k, v] : {std::pair{"Irf", written_2 ? 2 : pp.Irf}, {"Npr", pp.Npr}, {"Jtyp", pp.Jtyp},
                          {"Nsp_Ref", pp.Nsp_Ref}, {"Ph_Shift", pp.Ph_Shift}})
        I(t + k, v);
      for (auto [k, v] : {std::pair{"Pr1", pp.Pr[0]}, {"Pr2", pp.Pr[1]}, {"Pr3", pp.Pr[2]}, {"Brind", pp.Brind},
                          {"RMua", pp.RMua}, {"RMub", pp.RMub}, {"RMuc", pp.RMuc}})
        R(t + k, v);
      T(t + "hkl", pp.Hkl_File_Name.view());
    }
    for (auto [k, v] : {std::pair{"Nsym", sym.Nsym}, {"Cen", sym.Cen}, {"Laue", sym.Laue_Class_Number}, {"MagMat", sym.MagMat},
                        {"DepMat", sym.DepMat}, {"N_Bas", sym.N_Bas}, {"Lattice", sym.Num_Lattice_Translations},
                        {"Multiplicity_Int", sym.Multiplicity_Int}, {"Operators_Fixed", sym.Operators_Fixed}})
      I(s + "sym." + k, v);
    R(s + "sym.Multiplicity_Real", sym.Multiplicity_Real);
    for (int m = 1; m <= sym.Nsym && m <= Max_Phase_Operators; ++m) {
      const auto mm = static_cast<std::size_t>(m);
      const std::string t = s + "op" + std::to_string(m) + ".";
      I(t + "rot", sym.Rotation_Index[mm]);
      for (int i = 0; i < 3; ++i) R(t + "t" + std::to_string(i + 1), sym.Translation[mm][static_cast<std::size_t>(i)]);
      // Zero indices and phases are left out to keep the dump short, so a missing key here means
      // 0. Index and phase are tested separately, because either may be set without the other.
      for (int i = 1; i <= Max_Operator_Matrices; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        if (sym.Mag_Index[mm][ii] != 0) I(t + "mag" + std::to_string(i), sym.Mag_Index[mm][ii]);
        if (sym.Mag_Phase[mm][ii] != 0) R(t + "magph" + std::to_string(i), sym.Mag_Phase[mm][ii]);
        if (sym.Dep_Index[mm][ii] != 0) I(t + "dep" + std::to_string(i), sym.Dep_Index[mm][ii]);
        if (sym.Dep_Phase[mm][ii] != 0) R(t + "depph" + std::to_string(i), sym.Dep_Phase[mm][ii]);
      }
    }
    for (int i = 1; i <= Max_Time_Reversal; ++i)
      if (sym.Time_Reversal[static_cast<std::size_t>(i)] != 0)
        I(s + "time_reversal" + std::to_string(i), sym.Time_Reversal[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k)
        R(s + "M" + std::to_string(i + 1) + std::to_string(k + 1),
          ph.Cell_Transform_Matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
      R(s + "origin" + std::to_string(i + 1), ph.Cell_Transform_Origin[static_cast<std::size_t>(i)]);
    }
    // Index 0 means the phase has no domain set; other values point straight into the table of
    // sets.
    if (ph.Domain_Set_Index != 0) {
      const auto& set = Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Index)];
      const std::string t = s + "domains.";
      for (auto [k, v] : {std::pair{"nd", set.nd}, {"Chirality", set.Chirality}, {"Twin", set.Twin},
                          {"Translation", set.Translation}})
        I(t + k, v);
      for (int dd = 1; dd <= set.nd; ++dd) {
        const auto di = static_cast<std::size_t>(dd);
        const std::string u = t + std::to_string(dd) + ".";
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b)
            I(u + "R" + std::to_string(a + 1) + std::to_string(b + 1),
              set.Rotation[di][static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
        for (int a = 0; a < 3; ++a) R(u + "t" + std::to_string(a + 1), set.Translation_Vector[di][static_cast<std::size_t>(a)]);
        for (int a = 0; a < 2; ++a) {
          R(u + "pop" + std::to_string(a + 1), set.Population[di][static_cast<std::size_t>(a)]);
          // The last population is the second one of the last domain when Chirality is set,
          // otherwise the first. With nd 3 and Chirality set, code2 of domain 3 becomes 0 and its
          // code1 is kept; without Chirality it is the other way round.
          const bool last = dd == set.nd && a == (set.Chirality ? 1 : 0);
          R(u + "code" + std::to_string(a + 1), last ? 0.0f : set.Population_Code[di][static_cast<std::size_t>(a)]);
        }
      }
    }
    // Phases with |Jbt| 3, and those with |Jbt| 2 and no atoms, are finished here. Anything to be
    // dumped for every phase has to stand above this line.
    if (std::abs(ph.Jbt) == 3 || (std::abs(ph.Jbt) == 2 && ph.Nat == 0)) continue;
    for (int k = first + 1; k <= first + ph.Nat && k <= Max_Atoms; ++k) {
      const auto& a = Atom_Tables(k);
      const std::string t = s + "atom" + std::to_string(k - first) + ".";
      T(t + "Label", a.Label.view());
      T(t + "Typ", a.Typ.view());
      T(t + "Comment", a.Atom_Comment.view());
      for (auto [key, v] : {std::pair{"N_t", a.N_t}, {"Mag", a.Mag}, {"Vek", a.Vek}, {"Spc", a.Spc}, {"In", a.In},
                            {"Fin", a.Fin}, {"Nki", a.Nki}})
        I(t + key, v);
      for (int h = 1; h <= a.Nki && h <= Max_Fourier_Terms; ++h) {
        I(t + "Dep" + std::to_string(h), a.Dep[static_cast<std::size_t>(h)]);
        I(t + "Dvek" + std::to_string(h), a.Dvek[static_cast<std::size_t>(h)]);
      }
      // Value and code are tested apart, so a parameter that is 0 but has a codeword still appears
      // through its code.
      for (int i = 1; i <= N_Atom_Slots; ++i) {
        if (a.Value[static_cast<std::size_t>(i)] != 0.0f) R(t + "v" + std::to_string(i), a.Value[static_cast<std::size_t>(i)]);
        if (a.Code[static_cast<std::size_t>(i)] != 0.0f) R(t + "c" + std::to_string(i), a.Code[static_cast<std::size_t>(i)]);
      }
    }
    // Moves on only after the atoms are dumped, since their keys use k - first, and before the
    // skip below, or the next phase would read this phase's atoms again.
    first += ph.Nat;
    // The vector index starts at 0 here. Any nonzero entry is dumped as 1, so the comparison sees
    // whether a vector is in use and not the stored number.
    if (std::abs(ph.Jbt) == 15)
      for (int k = 0; k <= Max_Propagation_Vectors; ++k)
        if (ph.Fourier_Vector_In_Use[static_cast<std::size_t>(k)] != 0) I(s + "Fourier_Vector_In_Use" + std::to_string(k), 1);
    // The rest of the pass concerns the mode tables, which are dumped for |Jbt| 6 alone.
    if (std::abs(ph.Jbt) != 6) continue;
    const auto& m = Mode_Tables(n);
    const std::string u = s + "modes.";
    for (auto [k, v] : {std::pair{"N_vector_modes", m.N_vector_modes}, {"N_magnetic_vector_modes", m.N_magnetic_vector_modes},
                        {"Mode_Count", m.Mode_Count}, {"N_Magnetic_Amplitudes", m.N_Magnetic_Amplitudes},
                        {"max_given", int(m.max_amplitude_given)}, {"max_magnetic_given", int(m.max_magnetic_amplitude_given)},
                        {"active", int(m.Magnetic_Amplitudes_Active)}})
      I(u + k, v);
    R(u + "max", m.max_amplitude);
    R(u + "max_magnetic", m.max_magnetic_amplitude);
    // Pass 0 takes the ordinary polarisation vectors under "vec", pass 1 the magnetic ones under
    // "mvec"; the separate prefixes keep vector 1 of one kind from replacing vector 1 of the
    // other.
    for (int magnetic = 0; magnetic < 2; ++magnetic) {
      const int count = magnetic != 0 ? Magnetic_Vector_Count(n) : Vector_Count(n);
      for (int i = 1; i <= count; ++i) {
        const auto& v = magnetic != 0 ? Mode_Tables.Magnetic_Polarisation_Vectors(i, n) : Mode_Tables.Polarisation_Vectors(i, n);
        const std::string w = u + (magnetic != 0 ? "mvec" : "vec") + std::to_string(i) + ".";
        I(w + "Nm", v.Nm);
        T(w + "Atm", v.Atm.view());
        T(w + "Irrep", v.Irrep.view());
        R(w + "Coeff", v.Coeff);
        for (int c = 0; c < 3; ++c) R(w + "V" + std::to_string(c + 1), v.V[static_cast<std::size_t>(c)]);
      }
    }
    // Names, amplitudes and codes run to Furth, held within the table size, while selections stop
    // at Mode_Count.
    for (int j = 1; j <= std::min(ph.Furth, Max_Mode_Amplitudes); ++j) {
      T(u + "name" + std::to_string(j), m.Mode_Amplitude_Names[static_cast<std::size_t>(j)].view());
      if (j <= m.Mode_Count) I(u + "sel" + std::to_string(j), m.Mode_Selection[static_cast<std::size_t>(j)]);
      // The amplitudes live among the phase parameters, not in the mode tables: amplitude j is
      // slot Further_Slot_Base + j, read from pattern 1.
      R(u + "amp" + std::to_string(j), Phase_Parameters.Value(n, Further_Slot_Base + j, 1));
      R(u + "code" + std::to_string(j), Phase_Parameters.Code(n, Further_Slot_Base + j, 1));
    }
  }
  // Records and their entries count from 1, but the nine matrix elements and the three numbers of
  // an entry count from 0, so their keys add 1.
  for (int r = 1; r <= Job_Controls.SASH_Count && r <= Max_SASH_Records; ++r) {
    const auto& rec = SASH_Records[static_cast<std::size_t>(r)];
    const std::string t = "sash" + std::to_string(r) + ".";
    T(t + "type", rec.Type.view());
    I(t + "n", rec.N);
    for (int i = 0; i < 9; ++i) R(t + "m" + std::to_string(i + 1), rec.Matrix[static_cast<std::size_t>(i)]);
    for (int e = 1; e <= rec.N && e <= Max_SASH_Entries; ++e)
      for (int i = 0; i < 3; ++i)
        I(t + "e" + std::to_string(e) + "_" + std::to_string(i + 1),
          rec.Entries[static_cast<std::size_t>(e)][static_cast<std::size_t>(i)]);
  }
}

}  // namespace qv::control_file::testing
