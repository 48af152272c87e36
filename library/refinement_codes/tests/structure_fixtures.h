// A molecule, a molecular crystal and magnetic atoms with domains for the
// tests of their instruction lines, the invariants that must hold after
// every line, and compact renderings of their codes.
// Uses: the module, the molecule, magnetic-atom and domain records, the
// space-group builder.
#pragma once
#include <string>
#include <vector>

#include "library/magnetic/magnetic_model.h"
#include "library/molecules/molecule_records.h"
#include "library/refinement_codes/refinement_codes.h"
#include "library/refinement_codes/tests/refcodes_fixtures.h"

namespace qv::refinement_codes::fixtures {

struct Molecule_Site {
  const char* label;
  molecules::Vector3 x;
};

// A molecule in fractional coordinates with values that tell its atoms
// apart, codes cleared.
inline molecules::Molecule_Record_Type molecule(const std::vector<Molecule_Site>& sites) {
  molecules::Molecule_Record_Type m;
  molecules::Reset_Molecule(m, static_cast<int>(sites.size()));
  m.Coordinates_Type = "F";
  for (std::size_t i = 0; i < sites.size(); ++i) {
    m.Atom_Label[i] = sites[i].label;
    m.Atom_Coords[i] = sites[i].x;
    m.Atom_Biso[i] = 0.5f + 0.1f * static_cast<float>(i);
    m.Atom_Occ[i] = 1.0f - 0.01f * static_cast<float>(i);
  }
  m.Centre = {0.25f, 0.35f, 0.45f};
  m.Angles = {10.0f, 20.0f, 30.0f};
  return m;
}

// Twelve atoms in P 3 2 1: C2 on 3e (x, 0, 0), the others general.
inline molecules::Molecule_Record_Type twelve_atoms() {
  return molecule({{"C1", {0.11f, 0.23f, 0.31f}},
                   {"C2", {0.3f, 0.0f, 0.0f}},
                   {"C3", {0.13f, 0.27f, 0.37f}},
                   {"C4", {0.14f, 0.22f, 0.41f}},
                   {"C5", {0.15f, 0.29f, 0.43f}},
                   {"C6", {0.16f, 0.21f, 0.47f}},
                   {"C7", {0.17f, 0.33f, 0.53f}},
                   {"C8", {0.18f, 0.34f, 0.59f}},
                   {"C9", {0.19f, 0.36f, 0.61f}},
                   {"O1", {0.21f, 0.38f, 0.67f}},
                   {"O2", {0.22f, 0.39f, 0.71f}},
                   {"CARBON1", {0.23f, 0.41f, 0.73f}}});
}

// Every refined field of a molecule: "X_C1=1 Xc=4*0.5 T1=7", each name
// preceded by `prefix`.
inline std::string codes_of(molecules::Molecule_Record_Type& m, const std::string& prefix = "") {
  std::string s;
  auto add = [&](const std::string& name, int code, float mult) {
    if (code == 0) return;
    if (!s.empty()) s += ' ';
    s += prefix + name + "=" + std::to_string(code);
    if (mult != 1.0f) s += "*" + number(mult);
  };
  const int n = molecule_atom_count(m);
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    const std::string l(m.Atom_Label[j].trimmed());
    for (std::size_t k = 0; k < 3; ++k)
      add(std::string(code_name(static_cast<int>(k) + 1)) + l, m.Atom_Coords_Code[j][k], m.Atom_Coords_Mult[j][k]);
    add("B_" + l, m.Atom_Biso_Code[j], m.Atom_Biso_Mult[j]);
    add("Occ_" + l, m.Atom_Occ_Code[j], m.Atom_Occ_Mult[j]);
  }
  const char* centre[] = {"Xc", "Yc", "Zc"};
  const char* angle[] = {"Theta", "Phi", "Chi"};
  for (std::size_t k = 0; k < 3; ++k) add(centre[k], m.Centre_Code[k], m.Centre_Mult[k]);
  for (std::size_t k = 0; k < 3; ++k) add(angle[k], m.Angles_Code[k], m.Angles_Mult[k]);
  for (std::size_t k = 0; k < 6; ++k) add("T" + std::to_string(k + 1), m.T_Tensor_Code[k], m.T_Tensor_Mult[k]);
  for (std::size_t k = 0; k < 6; ++k) add("L" + std::to_string(k + 1), m.L_Tensor_Code[k], m.L_Tensor_Mult[k]);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      add("S" + std::to_string(i) + std::to_string(j), m.S_Tensor_Code(i, j), m.S_Tensor_Mult(i, j));
  return s;
}

// Two free atoms (C1 general, Fe1 on the inversion centre of P 1 21/c 1)
// and two molecules; C1 is also an atom of both molecules, H1 of both.
// Crystal atom numbers: C1 1, Fe1 2; molecule 1: C1 3, O1 4, H1 5;
// molecule 2: N1 6, C1 7, H1 8, CARBON7 9.
inline molecules::Molecular_Crystal_Record_Type two_molecule_crystal() {
  molecules::Molecular_Crystal_Record_Type x;
  x.Space_Group = space_group("P 1 21/c 1");
  x.Free_Atoms = atom_list({{"C1", {0.1f, 0.2f, 0.3f}}, {"Fe1", {0.0f, 0.0f, 0.0f}}}).Atoms;
  x.N_Free_Atoms = 2;
  x.Molecules.push_back(
      molecule({{"C1", {0.12f, 0.21f, 0.33f}}, {"O1", {0.14f, 0.26f, 0.35f}}, {"H1", {0.16f, 0.24f, 0.37f}}}));
  x.Molecules.push_back(molecule({{"N1", {0.31f, 0.42f, 0.13f}},
                                  {"C1", {0.33f, 0.44f, 0.17f}},
                                  {"H1", {0.35f, 0.46f, 0.19f}},
                                  {"CARBON7", {0.37f, 0.48f, 0.23f}}}));
  x.Molecules[1].Centre = {0.55f, 0.65f, 0.75f};
  x.Molecules[1].Angles = {40.0f, 50.0f, 60.0f};
  x.N_Molecules = 2;
  return x;
}

// Every refined field of a crystal: free atoms as for an atom list, then
// "M1.X_O1=4", "M2.Xc=7".
inline std::string codes_of(molecules::Molecular_Crystal_Record_Type& x) {
  atoms::Atom_Site_List_Type free;
  free.Atoms = x.Free_Atoms;
  free.N_Atoms = x.N_Free_Atoms;
  std::string s = codes_of(free);
  for (std::size_t m = 0; m < x.Molecules.size(); ++m) {
    const std::string part = codes_of(x.Molecules[m], "M" + std::to_string(m + 1) + ".");
    if (!part.empty()) s += (s.empty() ? "" : " ") + part;
  }
  return s;
}

// Fe1 with two coefficient sets, Mn2 with one; values that tell the sets,
// components and atoms apart; codes cleared.
inline atoms::Magnetic_Atom_List_Type magnetic_atoms() {
  atoms::Magnetic_Atom_List_Type list;
  atoms::Allocate_MagAtom_List(2, list);
  const char* labels[] = {"Fe1", "Mn2"};
  for (std::size_t i = 0; i < 2; ++i) {
    atoms::Magnetic_Atom_Type& a = list.Atoms[i];
    a.Label = labels[i];
    a.N_Coef_Sets = i == 0 ? 2 : 1;
    for (std::size_t s = 0; s < 12; ++s) {
      const float f = static_cast<float>(10 * i + s + 1);
      a.Rk[s] = {1.5f * f, -0.5f * f, 0.25f * f};
      a.Ik[s] = {0.1f * f, 0.2f * f, 0.3f * f};
      a.Rk_Spher[s] = {2.5f * f, 30.0f + f, 60.0f - f};
      a.Ik_Spher[s] = {0.375f * f, 10.0f + f, 20.0f + f};
      a.Mphask[s] = 0.125f * f;
      for (std::size_t c = 0; c < 12; ++c) a.Coef_BasF[s][c] = 0.01f * static_cast<float>(c + 1) + f;
    }
  }
  return list;
}

// Two domains with chirality: populations dom1a, dom1b, dom2a, dom2b.
inline magnetic::Magnetic_Domain_Set_Type chiral_domains() {
  magnetic::Magnetic_Domain_Set_Type d;
  d.Domain_Count = 2;
  d.Chirality = true;
  d.Populations[0] = {0.625f, 0.375f};
  d.Populations[1] = {0.25f, 0.75f};
  d.Domain_Labels[0] = {runtime::Fixed_Text<10>("dom1a"), runtime::Fixed_Text<10>("dom1b")};
  d.Domain_Labels[1] = {runtime::Fixed_Text<10>("dom2a"), runtime::Fixed_Text<10>("dom2b")};
  return d;
}

// Every refined slot of the atoms' sets and every refined population:
// "Fe1.2.R1=1 Mn2.1.Ph=3 dom1a=4*0.5"; slots R1..R3, I1..I3, Ph, C1..C12.
inline std::string codes_of(atoms::Magnetic_Atom_List_Type& list, magnetic::Magnetic_Domain_Set_Type& d) {
  std::string s;
  auto add = [&](const std::string& name, int code, float mult) {
    if (code == 0) return;
    if (!s.empty()) s += ' ';
    s += name + "=" + std::to_string(code);
    if (mult != 1.0f) s += "*" + number(mult);
  };
  for (std::size_t i = 0; i < list.Atoms.size(); ++i) {
    atoms::Magnetic_Atom_Type& a = list.Atoms[i];
    for (std::size_t k = 0; k < 12; ++k) {
      const std::string p = std::string(a.Label.trimmed()) + "." + std::to_string(k + 1) + ".";
      for (std::size_t c = 0; c < 3; ++c) add(p + "R" + std::to_string(c + 1), a.Rk_Code[k][c], a.Rk_Mult[k][c]);
      for (std::size_t c = 0; c < 3; ++c) add(p + "I" + std::to_string(c + 1), a.Ik_Code[k][c], a.Ik_Mult[k][c]);
      add(p + "Ph", a.Mphask_Code[k], a.Mphask_Mult[k]);
      for (std::size_t c = 0; c < 12; ++c)
        add(p + "C" + std::to_string(c + 1), a.Coef_BasF_Code[k][c], a.Coef_BasF_Mult[k][c]);
    }
  }
  for (std::size_t i = 0; i < 24; ++i)
    for (std::size_t j = 0; j < 2; ++j)
      add(std::string(d.Domain_Labels[i][j].trimmed()), d.Population_Codes[i][j], d.Population_Multipliers[i][j]);
  return s;
}

// The values of the entries in use: "1.5 -0.5".
inline std::string entry_values() {
  std::string s;
  for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
    if (!s.empty()) s += ' ';
    s += number(Refinable_Vector.values()(k));
  }
  return s;
}

// The owners of the entries in use: "1 1 0 0".
inline std::string owners() {
  std::string s;
  for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
    if (!s.empty()) s += ' ';
    s += std::to_string(Refinable_Vector.owners()(k));
  }
  return s;
}

// Counts the holders of every code; "" when each code lies in
// 1..Vector_Count, each entry in use has a holder and Vector_Count is
// within the capacity.
class Code_Census {
 public:
  Code_Census() : held_(static_cast<std::size_t>(std::max(Refinable_Vector.Vector_Count, 0)) + 1, 0) {
    const Refinable_Vector_Type& v = Refinable_Vector;
    if (v.Vector_Count < 0 || v.Vector_Count > v.Vector_Capacity)
      fault_ = "Vector_Count " + std::to_string(v.Vector_Count) + " outside 0.." + std::to_string(v.Vector_Capacity);
  }
  void add(int code, const std::string& where) {
    if (code == 0 || !fault_.empty()) return;
    if (code < 0 || code >= static_cast<int>(held_.size())) {
      fault_ = where + " has code " + std::to_string(code) + " beyond Vector_Count";
      return;
    }
    ++held_[static_cast<std::size_t>(code)];
  }
  void add(molecules::Molecule_Record_Type& m, const std::string& where) {
    const int n = molecule_atom_count(m);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
      for (int c : m.Atom_Coords_Code[j]) add(c, where + " atom " + std::to_string(j + 1));
      add(m.Atom_Biso_Code[j], where + " atom Biso");
      add(m.Atom_Occ_Code[j], where + " atom Occ");
    }
    for (int c : m.Centre_Code) add(c, where + " centre");
    for (int c : m.Angles_Code) add(c, where + " angles");
    for (int c : m.T_Tensor_Code) add(c, where + " T");
    for (int c : m.L_Tensor_Code) add(c, where + " L");
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) add(m.S_Tensor_Code(i, j), where + " S");
  }
  void add(atoms::Atom_Site_Type& a, const std::string& where) {
    for (int f = 1; f <= 11; ++f) add(atom_field(a, f).code, where + " field " + std::to_string(f));
  }
  std::string faults() const {
    if (!fault_.empty()) return fault_;
    for (std::size_t k = 1; k < held_.size(); ++k)
      if (held_[k] == 0) return "entry " + std::to_string(k) + " is held by no field";
    return {};
  }

 private:
  std::vector<int> held_;
  std::string fault_;
};

inline std::string vector_faults(atoms::Magnetic_Atom_List_Type& list, magnetic::Magnetic_Domain_Set_Type& d) {
  Code_Census c;
  for (std::size_t i = 0; i < list.Atoms.size() && static_cast<int>(i) < list.N_Atoms; ++i) {
    atoms::Magnetic_Atom_Type& a = list.Atoms[i];
    const int sets = std::clamp(a.N_Coef_Sets, 0, 12);
    for (std::size_t k = 0; k < 12; ++k) {
      // Codes outside the atom's sets would never be renumbered.
      const std::string where = "magnetic atom " + std::to_string(i + 1) + " set " + std::to_string(k + 1);
      auto add = [&](int code) { c.add(static_cast<int>(k) < sets ? code : (code != 0 ? -1 : 0), where); };
      for (int code : a.Rk_Code[k]) add(code);
      for (int code : a.Ik_Code[k]) add(code);
      add(a.Mphask_Code[k]);
      for (int code : a.Coef_BasF_Code[k]) add(code);
    }
  }
  for (std::size_t i = 0; i < 24; ++i)
    for (std::size_t j = 0; j < 2; ++j) {
      const bool counted = static_cast<int>(i) < d.Domain_Count && (j == 0 || d.Chirality);
      const int code = d.Population_Codes[i][j];
      c.add(counted ? code : (code != 0 ? -1 : 0), "population " + std::to_string(i + 1));
    }
  return c.faults();
}

inline std::string vector_faults(molecules::Molecule_Record_Type& m) {
  Code_Census c;
  c.add(m, "molecule");
  return c.faults();
}

inline std::string vector_faults(molecules::Molecular_Crystal_Record_Type& x) {
  Code_Census c;
  for (int i = 1; i <= std::min<int>(x.N_Free_Atoms, static_cast<int>(x.Free_Atoms.size())); ++i)
    c.add(x.Free_Atoms[static_cast<std::size_t>(i - 1)], "free atom " + std::to_string(i));
  for (int i = 1; i <= std::min<int>(x.N_Molecules, static_cast<int>(x.Molecules.size())); ++i)
    c.add(x.Molecules[static_cast<std::size_t>(i - 1)], "molecule " + std::to_string(i));
  return c.faults();
}

}  // namespace qv::refinement_codes::fixtures
