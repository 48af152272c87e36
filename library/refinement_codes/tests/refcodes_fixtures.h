// Small atom lists and texts for the tests of the instruction lines, and a
// compact rendering of the codes and of the vector to compare with.
// Uses: the module, the space-group builder, the lines of a text.
#pragma once
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "library/refinement_codes/refinement_codes.h"
#include "library/spacegroups/set_spacegroup.h"

namespace qv::refinement_codes::fixtures {

struct Site {
  const char* label;
  atoms::Vector3 x;
};

// An atom list with occupancies, Biso and coefficients that tell the atoms
// apart; codes and multipliers cleared.
inline atoms::Atom_Site_List_Type atom_list(const std::vector<Site>& sites) {
  atoms::Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(static_cast<int>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    atoms::Atom_Site_Type& a = list.Atoms[i];
    const float f = static_cast<float>(i + 1);
    a.Label = sites[i].label;
    a.X = sites[i].x;
    a.Occ = 0.5f + 0.05f * f;
    a.Biso = 0.1f * f;
    a.U = {0.01f * f, 0.02f * f, 0.03f * f, 0.001f * f, 0.002f * f, 0.003f * f};
  }
  return list;
}

// Fe1 at the inversion centre, the others on general positions of P 1 21/c 1.
inline atoms::Atom_Site_List_Type monoclinic_atoms() {
  return atom_list({{"Fe1", {0, 0, 0}},
                    {"Fe2", {0.25f, 0.1f, 0.3f}},
                    {"O1", {0.1f, 0.2f, 0.3f}},
                    {"O2", {0.4f, 0.15f, 0.05f}},
                    {"O10", {0.3f, 0.35f, 0.45f}},
                    {"Oxygen12", {0.05f, 0.6f, 0.7f}}});
}

inline symmetry::SpaceGroup_Type space_group(std::string_view symbol) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(symbol, g);
  return g;
}

// The lines of a text separated by '\n'.
inline structure_files::File_Lines_Type lines_of(std::string_view text) {
  structure_files::File_Lines_Type t;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    t.Lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  t.N_Lines = static_cast<int>(t.Lines.size());
  return t;
}

// A fresh vector of `capacity` entries, Vector_Count 0, the codes cleared.
inline void fresh_vector(atoms::Atom_Site_List_Type& list, int capacity) {
  Alloc_Refinable_Vector(capacity);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(list);
  Reset_Refcodes_Error();
}

inline std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Every field with a code, atom by atom in field order: "X_O1=1 Y_Fe2=1*0.5".
inline std::string codes_of(atoms::Atom_Site_List_Type& list) {
  std::string s;
  for (int i = 1; i <= atoms::atom_count(list); ++i) {
    atoms::Atom_Site_Type& a = list.Atoms[static_cast<std::size_t>(i - 1)];
    for (int f = 1; f <= 11; ++f) {
      const Atom_Field field = atom_field(a, f);
      if (field.code == 0) continue;
      if (!s.empty()) s += ' ';
      s += std::string(field_name(code_name(f), a.Label.view()).trimmed()) + "=" + std::to_string(field.code);
      if (field.multiplier != 1.0f) s += "*" + number(field.multiplier);
    }
  }
  return s;
}

// The entries in use: the name, and in brackets the bounds, step and
// condition when any is not zero: "X_O1[0.1,0.3,0.05,1] Occ_Fe2".
inline std::string entries() {
  Refinable_Vector_Type& v = Refinable_Vector;
  std::string s;
  for (int k = 1; k <= v.Vector_Count; ++k) {
    if (!s.empty()) s += ' ';
    s += v.names()(k).trimmed();
    const auto b = v.bounds();
    if (b(1, k) != 0 || b(2, k) != 0 || b(3, k) != 0 || v.conditions()(k) != 0)
      s += "[" + number(b(1, k)) + "," + number(b(2, k)) + "," + number(b(3, k)) + "," +
           std::to_string(v.conditions()(k)) + "]";
  }
  return s;
}

// The non-atomic parameters of a pair-distribution fit of one pattern and
// two phases, with values that tell them apart; codes and multipliers 0.
inline Global_Param_List_Type two_phase_params() {
  const std::vector<std::pair<const char*, float>> params = {
      {"Scalef_01", 1.0f},   {"Qdamp_01", 0.03f},   {"Qbroad_01", 0.01f},   {"xfract_01", 0.5f},
      {"delta1_01", 0.2f},   {"Cell-a_01", 4.0f},   {"Cell-b_01", 4.1f},    {"Cell-c_01", 5.0f},
      {"C-alpha_01", 91.0f}, {"C-beta_01", 92.0f},  {"C-gamma_01", 93.0f},  {"Size_01", 100.0f},
      {"Strain_01", 0.1f},   {"Extinct_01", 0.01f}, {"BCExt1_01", 0.02f},   {"Scalef_02", 0.8f},
      {"Qdamp_02", 0.04f},   {"Cell-a_02", 5.0f},   {"Cell-b_02", 5.2f},    {"Cell-c_02", 6.0f},
      {"C-alpha_02", 88.0f}, {"C-beta_02", 89.0f},  {"C-gamma_02", 100.0f}, {"Size_02", 50.0f},
      {"Sharpf_02", 0.3f},   {"Up", 0.1f},          {"Vp", 0.2f},           {"Wp", 0.3f},
  };
  Global_Param_List_Type list;
  list.Count = static_cast<int>(params.size());
  for (const auto& [name, value] : params) {
    Global_Param_Type p;
    p.Name = name;
    p.Value = value;
    list.Params.push_back(p);
  }
  return list;
}

// Every refined parameter in list order: "Scalef_01=1 Cell-b_01=2*0.5".
inline std::string codes_of(const Global_Param_List_Type& list) {
  std::string s;
  for (int i = 1; i <= global_count(list); ++i) {
    const Global_Param_Type& p = list.Params[static_cast<std::size_t>(i - 1)];
    if (p.Code == 0 && p.Multiplier == 0.0f) continue;
    if (!s.empty()) s += ' ';
    s += std::string(p.Name.trimmed()) + "=" + std::to_string(p.Code);
    if (p.Multiplier != 1.0f) s += "*" + number(p.Multiplier);
  }
  return s;
}

// The parameters whose value differs from `before`: "Cell-b_01=4 C-alpha_01=90".
inline std::string changed_values(const Global_Param_List_Type& before, const Global_Param_List_Type& after) {
  std::string s;
  for (std::size_t i = 0; i < after.Params.size(); ++i) {
    if (after.Params[i].Value == before.Params[i].Value) continue;
    if (!s.empty()) s += ' ';
    s += std::string(after.Params[i].Name.trimmed()) + "=" + number(after.Params[i].Value);
  }
  return s;
}

}  // namespace qv::refinement_codes::fixtures
