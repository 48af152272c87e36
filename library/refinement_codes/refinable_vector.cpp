/*
 * Keeps the arrays of the refinable vector in step as parameters are added, removed or
 * reallocated. A parameter's number is its one-based place in these arrays, so removal shifts the
 * later ones down and the callers must renumber their codes to match.
 */
#include "library/refinement_codes/refinable_vector.h"

#include <algorithm>

#include "library/refinement_codes/refcodes_error.h"

namespace qv::refinement_codes {

void Alloc_Refinable_Vector(int n) {
  Refinable_Vector_Type& v = Refinable_Vector;
  const int count = v.Vector_Count;
  v = Refinable_Vector_Type{};
  // The fresh object starts with a count of 0, so the saved count has to be put back.
  v.Vector_Count = count;
  if (n <= 0) return;
  const auto size = static_cast<std::size_t>(n);
  v.Vector_Values.assign(size, 0.0f);
  v.Vector_Names.assign(size, Vector_Name());
  v.Vector_Bounds.assign(3 * size, 0.0f);
  v.Vector_Conditions.assign(size, 0);
  v.Vector_Owners.assign(size, 0);
  v.Vector_Shifts.assign(size, 0.0f);
  v.Vector_Sigmas.assign(size, 0.0f);
  v.Vector_Capacity = n;
}

void Remove_Vector_Param(int n) {
  Refinable_Vector_Type& v = Refinable_Vector;
  if (n < 1 || n > v.Vector_Count) return;
  // Entries beyond the arrays (a count kept over a smaller allocation) hold
  // nothing to move.
  const int last = std::min(v.Vector_Count, v.Vector_Capacity);
  // With a count of 5 and a capacity of 3, removing parameter 2 moves entry 3 into 2 and blanks 3,
  // while removing parameter 4 lowers the count alone.
  if (n <= last) {
    auto values = v.values();
    auto names = v.names();
    auto bounds = v.bounds();
    auto conditions = v.conditions();
    auto owners = v.owners();
    // Going upwards reads an entry before it is overwritten.
    for (int k = n; k < last; ++k) {
      values(k) = values(k + 1);
      names(k) = names(k + 1);
      for (int i = 1; i <= 3; ++i) bounds(i, k) = bounds(i, k + 1);
      conditions(k) = conditions(k + 1);
      owners(k) = owners(k + 1);
    }
    values(last) = 0.0f;
    names(last).blank();
    for (int i = 1; i <= 3; ++i) bounds(i, last) = 0.0f;
    conditions(last) = 0;
    owners(last) = 0;
  }
  --v.Vector_Count;
}

bool set_vector_entry(int k, float value, std::string_view name, float lower, float upper, float step,
                      int condition, int owner) {
  Refinable_Vector_Type& v = Refinable_Vector;
  // Vector_Count is not touched here: the caller raises it, and on false must not leave a code
  // pointing at k.
  if (k < 1 || k > v.Vector_Capacity) {
    set_refcodes_error("The refinable vector is full: no room for ", name);
    return false;
  }
  v.values()(k) = value;
  v.names()(k) = name;
  auto bounds = v.bounds();
  bounds(1, k) = lower;
  bounds(2, k) = upper;
  bounds(3, k) = step;
  v.conditions()(k) = condition;
  v.owners()(k) = owner;
  return true;
}

void Clear_Refinement_Codes(atoms::Atom_Site_List_Type& atoms) {
  const int n = atoms::atom_count(atoms);
  for (int i = 0; i < n; ++i) {
    atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    a.X_Code = {};
    a.X_Mult = {};
    a.Occ_Code = 0;
    a.Occ_Mult = 0.0f;
    a.Biso_Code = 0;
    a.Biso_Mult = 0.0f;
    a.U_Code = {};
    a.U_Mult = {};
  }
}

}  // namespace qv::refinement_codes
