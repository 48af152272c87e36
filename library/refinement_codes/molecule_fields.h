// Helpers shared by the molecule and molecular-crystal code routines: the
// refinable fields of a molecule by code-name index, walks over its codes,
// label lookup, the numbers of an item, and the freeing of one field.
// Uses: the molecule record, the refinable vector, the code-names, the
// site-symmetry constraints and the text module's number reader.
#pragma once
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "library/molecules/molecule_records.h"
#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/molecule_codes.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/site_constraints.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes::detail {

using molecules::Molecule_Record_Type;

constexpr int Index_Biso = 4, Index_Occ = 5, Index_B11 = 6, Index_Bns = 12;
constexpr int Index_Xc = 13, Index_Theta = 16, Index_Th_L = 19, Index_Th_S = 21;

inline std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

inline int& count() { return Refinable_Vector.Vector_Count; }

// A field of the molecule by code-name index: 1 to 5 those of atom j,
// 13 to 18 the centre and the angles. Callers check the range.
inline Atom_Field molecule_field(Molecule_Record_Type& m, int index, int j) {
  if (index <= 3) {
    const std::size_t k = static_cast<std::size_t>(index - 1);
    return {m.Atom_Coords[at(j)][k], m.Atom_Coords_Mult[at(j)][k], m.Atom_Coords_Code[at(j)][k]};
  }
  if (index == Index_Biso) return {m.Atom_Biso[at(j)], m.Atom_Biso_Mult[at(j)], m.Atom_Biso_Code[at(j)]};
  if (index == Index_Occ) return {m.Atom_Occ[at(j)], m.Atom_Occ_Mult[at(j)], m.Atom_Occ_Code[at(j)]};
  if (index < Index_Theta) {
    const std::size_t k = static_cast<std::size_t>(index - Index_Xc);
    return {m.Centre[k], m.Centre_Mult[k], m.Centre_Code[k]};
  }
  const std::size_t k = static_cast<std::size_t>(index - Index_Theta);
  return {m.Angles[k], m.Angles_Mult[k], m.Angles_Code[k]};
}

// The 27 codes of the molecule as a whole, with their multipliers.
template <class F>
void each_group_code(Molecule_Record_Type& m, F f) {
  for (std::size_t k = 0; k < 3; ++k) f(m.Centre_Code[k], m.Centre_Mult[k]);
  for (std::size_t k = 0; k < 3; ++k) f(m.Angles_Code[k], m.Angles_Mult[k]);
  for (std::size_t k = 0; k < 6; ++k) f(m.T_Tensor_Code[k], m.T_Tensor_Mult[k]);
  for (std::size_t k = 0; k < 6; ++k) f(m.L_Tensor_Code[k], m.L_Tensor_Mult[k]);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) f(m.S_Tensor_Code(i, j), m.S_Tensor_Mult(i, j));
}

// The five codes of every atom, with their multipliers.
template <class F>
void each_atom_code(Molecule_Record_Type& m, F f) {
  const int n = molecule_atom_count(m);
  for (int j = 1; j <= n; ++j) {
    for (std::size_t k = 0; k < 3; ++k) f(m.Atom_Coords_Code[at(j)][k], m.Atom_Coords_Mult[at(j)][k]);
    f(m.Atom_Biso_Code[at(j)], m.Atom_Biso_Mult[at(j)]);
    f(m.Atom_Occ_Code[at(j)], m.Atom_Occ_Mult[at(j)]);
  }
}

// The first atom whose label equals `label` (upper-cased, blank-padded); 0 when none.
inline int molecule_atom_labelled(std::string_view label, const Molecule_Record_Type& m) {
  const std::string want = text::Upper_Case(label);
  const int n = molecule_atom_count(m);
  for (int j = 1; j <= n; ++j)
    if (runtime::Text_Equal(text::Upper_Case(m.Atom_Label[at(j)].view()), want)) return j;
  return 0;
}

struct Numbers {
  std::array<float, 5> values{};
  std::array<int, 5> ivalues{};
  int count = 0;
};

inline Numbers numbers_of(std::string_view s) {
  Numbers n;
  text::GETNUM(s, n.values, n.ivalues, n.count);
  return n;
}

struct Limits {
  float lower = 0.0f, upper = 0.0f, step = 0.0f;
  int condition = 0;
};

inline Limits limits_of(const float* v, const int* iv, int n) {
  Limits l;
  if (n >= 1) l.lower = l.upper = v[0];
  if (n >= 2) l.upper = v[1];
  if (n >= 3) l.step = v[2];
  if (n >= 4) l.condition = iv[3];
  return l;
}

// The bounds and the condition of the entries one item makes.
struct Item {
  float lower, upper, step;
  int condition;
};

// A plain field freed as a new entry with the given name, condition and owner.
inline bool vary_plain(Atom_Field f, std::string_view name, const Item& it, int condition, int owner) {
  if (f.code != 0) return true;
  if (!set_vector_entry(count() + 1, f.value, name, it.lower, it.upper, it.step, condition, owner)) return false;
  f.multiplier = 1.0f;
  f.code = ++count();
  return true;
}

// Coordinate k (0-based) of atom j through the site constraints; the other
// coordinates without a code ask for no number, so that exactly one is given.
// The atom's coordinates are taken as fractional in the group.
inline bool vary_coordinate(Molecule_Record_Type& m, int j, int k, const Item& it,
                            const symmetry::SpaceGroup_Type& group, int owner) {
  molecules::Int3& codes = m.Atom_Coords_Code[at(j)];
  molecules::Vector3& mults = m.Atom_Coords_Mult[at(j)];
  const std::size_t c = static_cast<std::size_t>(k);
  if (codes[c] != 0) return true;
  const molecules::Int3 old_codes = codes;
  const molecules::Vector3 old_mults = mults;
  const int n = count();
  for (std::size_t l = 0; l < 3; ++l)
    if (codes[l] == 0) mults[l] = 0.0f;
  mults[c] = 1.0f;
  Constrain_Atompos_Codes(m.Atom_Coords[at(j)], group, count(), codes, mults);
  if (codes[c] != count()) {
    --count();
    return true;
  }
  const std::string_view label = m.Atom_Label[at(j)].view();
  if (set_vector_entry(count(), m.Atom_Coords[at(j)][c], field_name(code_name(k + 1), label).view(), it.lower,
                       it.upper, it.step, it.condition, owner))
    return true;
  codes = old_codes;
  mults = old_mults;
  count() = n;
  return false;
}

}  // namespace qv::refinement_codes::detail
