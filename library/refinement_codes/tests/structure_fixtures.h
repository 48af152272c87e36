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

// Every refined field of a molecule: "X_C1=1 Xc=4*0.5 T1=7".
inline std::string codes_of(molecules::Molecule_Record_Type& m) {
  std::string s;
  auto add = [&](const std::string& name, int code, float mult) {
    if (code == 0) return;
    if (!s.empty()) s += ' ';
    s += name + "=" + std::to_string(code);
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
