/*
 * Gives refinement codes to atom fields and takes them away, keeping the codes in step with the
 * entries of the refinable vector. Fill_Atom_Codes sends an item to do_fix, which removes
 * parameters through Remove_Atom_Code, or to do_vary, which adds entries at the end of the vector.
 * Coordinates and U coefficients pass through the site constraints first, whereas occupancy and
 * Biso get a parameter directly. The shared state is Refinable_Vector.Vector_Count: new codes are
 * numbered upward from it, and a step whose entry is refused puts it and the atom's fields back.
 */
#include "library/refinement_codes/atom_codes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <vector>

#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/site_constraints.h"

namespace qv::refinement_codes {

namespace {

// Field numbers as atom_field takes them: 1 to 3 are the coordinates, 6 to 11 the six U
// coefficients. Index 12 stands for all six together and has no single field.
constexpr int Index_Biso = 4, Index_Occ = 5, Index_B11 = 6, Index_Bns = 12;

// The bounds, step, condition and owner of the entries one item makes.
struct Item {
  int atom;
  float lower, upper, step;
  int condition;
};

// Returned by reference, because the constraint routines and the steps below change the count in
// place.
int& count() { return Refinable_Vector.Vector_Count; }

// Writes entry k but leaves Vector_Count to the caller. False means that the entry was refused.
bool new_entry(int k, float value, int index, const atoms::Atom_Site_Type& a, const Item& it) {
  return set_vector_entry(k, value, field_name(code_name(index), a.Label.view()).view(), it.lower, it.upper, it.step,
                          it.condition, it.atom);
}

// Steps A: coordinate i (0-based) freed through the site constraints. The
// other coordinates without a code ask for no number (their multipliers
// are made 0), so that the constraint routine gives exactly one.
bool vary_coordinate(atoms::Atom_Site_Type& a, int i, const Item& it, const symmetry::SpaceGroup_Type& group) {
  const auto k = static_cast<std::size_t>(i);
  // A coordinate that already has a code counts as done, so repeating a VARY makes no second
  // parameter.
  if (a.X_Code[k] != 0) return true;
  const auto codes = a.X_Code;
  const auto mults = a.X_Mult;
  const int n = count();
  for (std::size_t j = 0; j < 3; ++j)
    if (a.X_Code[j] == 0) a.X_Mult[j] = 0.0f;
  a.X_Mult[k] = 1.0f;
  Constrain_Atompos_Codes(a.X, group, count(), a.X_Code, a.X_Mult);
  // The constraint routine has raised the count for the number it gave, say from 7 to 8. If this
  // coordinate does not carry 8, the site does not let it take a parameter of its own and the
  // number is handed back. That is still a success, so the remaining coordinates are tried.
  if (a.X_Code[k] != count()) {
    --count();
    return true;
  }
  if (new_entry(count(), a.X[k], i + 1, a, it)) return true;
  // The constraints may have changed the other coordinates' codes and multipliers too, so all
  // three are restored and not just this one.
  a.X_Code = codes;
  a.X_Mult = mults;
  count() = n;
  return false;
}

// Steps B: occupancy or Biso, a parameter of its own.
bool vary_single(atoms::Atom_Site_Type& a, int index, const Item& it) {
  // The field is a set of references into the atom, so the assignments below write to the atom
  // itself.
  Atom_Field f = atom_field(a, index);
  if (f.code != 0) return true;
  // The entry is made before the code is set; a refusal therefore leaves both atom and count
  // unchanged.
  if (!new_entry(count() + 1, f.value, index, a, it)) return false;
  f.multiplier = 1.0f;
  f.code = ++count();
  return true;
}

// Steps C: all six coefficients through the site constraints. The entries
// go to the coefficients that carry their own letter and received a new
// number, in coefficient order; a coefficient that follows another takes
// its leader's number, also when the leader comes later (13 following 23).
bool vary_all_coefficients(atoms::Atom_Site_Type& a, const Item& it, const symmetry::SpaceGroup_Type& group) {
  const auto values = a.U;
  const auto codes = a.U_Code;
  const auto mults = a.U_Mult;
  const int n = count();
  // A multiplier of 1 on all six asks for a number for each; the constraints then decide which of
  // them are independent.
  a.U_Mult.fill(1.0f);
  Constrain_Atombet_Codes(a.X, a.U, group, count(), a.U_Code, a.U_Mult);
  const std::string& letters = Last_Atombet_Relations().letters;
  std::vector<std::size_t> leaders;  // coefficients with their own letter and a new number
  // Position k leads when its letter is the k-th of the alphabet. In letters beginning "aac" the
  // first and third coefficients lead and the second follows the first. The test against n leaves
  // out coefficients whose code existed before this call.
  for (std::size_t k = 0; k < 6; ++k)
    if (letters[k] == static_cast<char>('a' + k) && a.U_Code[k] > n) leaders.push_back(k);
  // Room is checked for all leaders before any entry is written, so the coefficients are varied
  // together or not at all. With capacity 10 and n = 8 there is room for 2; three leaders make the
  // third one the refused entry 11.
  const int room = std::max(0, Refinable_Vector.Vector_Capacity - n);
  if (static_cast<int>(leaders.size()) > room) {
    const std::size_t k = leaders[static_cast<std::size_t>(room)];
    new_entry(n + room + 1, a.U[k], Index_B11 + static_cast<int>(k), a, it);  // refused: sets the message
    count() = n;
    a.U = values;
    a.U_Code = codes;
    a.U_Mult = mults;
    return false;
  }
  // The numbers from the constraints may have gaps or another order, while entries must follow
  // each other. With n = 4 and leaders numbered 5 and 7, the entries are 5 and 6, and each
  // follower holding 7 is changed to 6.
  std::map<int, int> renumbered;  // the number given by the constraints -> the entry
  int next = n;
  for (const std::size_t k : leaders) {
    renumbered[a.U_Code[k]] = ++next;
    new_entry(next, a.U[k], Index_B11 + static_cast<int>(k), a, it);
  }
  for (int& c : a.U_Code)
    if (c > n) {
      const auto r = renumbered.find(c);
      // A new number without a leader has no entry behind it, so its code goes back to 0.
      c = r == renumbered.end() ? 0 : r->second;
    }
  count() = next;
  return true;
}

// Steps D: coefficient j (0-based) alone through the site constraints; the
// others without a code ask for no number, as in steps A.
bool vary_coefficient(atoms::Atom_Site_Type& a, int j, const Item& it, const symmetry::SpaceGroup_Type& group) {
  const auto k = static_cast<std::size_t>(j);
  // An existing code is kept, as for a coordinate. The values are saved here as well as the codes,
  // since the constraint routine is also handed U.
  if (a.U_Code[k] != 0) return true;
  const auto values = a.U;
  const auto codes = a.U_Code;
  const auto mults = a.U_Mult;
  const int n = count();
  for (std::size_t l = 0; l < 6; ++l)
    if (a.U_Code[l] == 0) a.U_Mult[l] = 0.0f;
  a.U_Mult[k] = 1.0f;
  Constrain_Atombet_Codes(a.X, a.U, group, count(), a.U_Code, a.U_Mult);
  // As in vary_coordinate: a coefficient that did not receive the newest number gives it back and
  // reports success.
  if (a.U_Code[k] != count()) {
    --count();
    return true;
  }
  if (new_entry(count(), a.U[k], Index_B11 + j, a, it)) return true;
  a.U = values;
  a.U_Code = codes;
  a.U_Mult = mults;
  count() = n;
  return false;
}

// FIX of one quantity: its parameter, if any, leaves the list.
void fix_field(atoms::Atom_Site_List_Type& atoms, int atom, int index) {
  // The code is read afresh for each field because every removal renumbers the rest. With x, y, z
  // on codes 3, 4, 5, removing 3 leaves y on 3 and z on 4, so 3 is removed three times. Codes
  // collected beforehand would point at other parameters.
  const int c = atom_field(atoms.Atoms[static_cast<std::size_t>(atom - 1)], index).code;
  if (c != 0) Remove_Atom_Code(c, atoms);
}

void fix_coefficients(atoms::Atom_Site_List_Type& atoms, int atom) {
  for (int index = Index_B11; index < Index_B11 + 6; ++index) fix_field(atoms, atom, index);
}

// With a directive the code-name index is ignored; it counts only under No_Directive, where 1 to
// 11 name one field and 12 all six coefficients.
void do_fix(int directive, int index, int atom, atoms::Atom_Site_List_Type& atoms) {
  switch (directive) {
    case Directive_Xyz:
      for (int i = 1; i <= 3; ++i) fix_field(atoms, atom, i);
      return;
    case Directive_Occ:
      fix_field(atoms, atom, Index_Occ);
      return;
    case Directive_Biso:
      fix_field(atoms, atom, Index_Biso);
      return;
    case Directive_Bani:
      fix_coefficients(atoms, atom);
      return;
    case Directive_All:
      for (int i = 1; i <= 3; ++i) fix_field(atoms, atom, i);
      fix_field(atoms, atom, Index_Occ);
      fix_field(atoms, atom, Index_Biso);
      fix_coefficients(atoms, atom);
      return;
    case Directive_Cent:
    case Directive_Orie:
    case Directive_Ther:
      set_refcodes_error("Incompatible information for this type of variable ");
      return;
    case No_Directive:
      if (index < 1)
        set_refcodes_error("Option not defined");
      else if (index <= 11)
        fix_field(atoms, atom, index);
      else if (index == Index_Bns)
        fix_coefficients(atoms, atom);
      else
        set_refcodes_error("Option not defined for this type of variable ");
      return;
    default:
      return;
  }
}

void do_vary(int directive, int index, const Item& it, atoms::Atom_Site_List_Type& atoms,
             const symmetry::SpaceGroup_Type& group) {
  atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(it.atom - 1)];
  // False only when an entry is refused; a coordinate held by its site does not stop the others.
  auto coordinates = [&] {
    for (int i = 0; i < 3; ++i)
      if (!vary_coordinate(a, i, it, group)) return false;
    return true;
  };
  switch (directive) {
    case Directive_Xyz:
      coordinates();
      return;
    case Directive_Occ:
      vary_single(a, Index_Occ, it);
      return;
    case Directive_Biso:
      vary_single(a, Index_Biso, it);
      return;
    case Directive_Bani:
      vary_all_coefficients(a, it, group);
      return;
    case Directive_All:
      // The chain fixes the order of the new parameters: x, y, z, occupancy, Biso, then the
      // coefficients. It stops at the first refusal, and parameters made before that stay in
      // place.
      if (coordinates() && vary_single(a, Index_Occ, it) && vary_single(a, Index_Biso, it))
        vary_all_coefficients(a, it, group);
      return;
    case Directive_Cent:
    case Directive_Orie:
    case Directive_Ther:
      set_refcodes_error("Option Not defined by this type of variables");
      return;
    case No_Directive:
      if (index < 1)
        set_refcodes_error("Option not defined");
      else if (index <= 3)
        vary_coordinate(a, index - 1, it, group);
      else if (index == Index_Biso || index == Index_Occ)
        vary_single(a, index, it);
      else if (index <= 11)
        vary_coefficient(a, index - Index_B11, it, group);
      else if (index == Index_Bns)
        vary_all_coefficients(a, it, group);
      else
        set_refcodes_error("Option Not defined by this type of variables");
      return;
    default:
      return;
  }
}

}  // namespace

// The result refers into the atom, so writing to it changes the atom and it must not outlive it.
// The index must be 1 to 11, for example 7 for U[1]; the assert guards this in debug builds only.
Atom_Field atom_field(atoms::Atom_Site_Type& atom, int index) {
  if (index >= 1 && index <= 3) {
    const auto k = static_cast<std::size_t>(index - 1);
    return {atom.X[k], atom.X_Mult[k], atom.X_Code[k]};
  }
  if (index == Index_Biso) return {atom.Biso, atom.Biso_Mult, atom.Biso_Code};
  if (index == Index_Occ) return {atom.Occ, atom.Occ_Mult, atom.Occ_Code};
  assert(index >= Index_B11 && index < Index_B11 + 6);
  const auto k = static_cast<std::size_t>(index - Index_B11);
  return {atom.U[k], atom.U_Mult[k], atom.U_Code[k]};
}

void Fill_Atom_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower, float upper,
                     float step, int condition, atoms::Atom_Site_List_Type& atoms,
                     const symmetry::SpaceGroup_Type& group) {
  Reset_Refcodes_Error();
  if (atom_number < 1 || atom_number > atoms::atom_count(atoms)) {
    set_refcodes_error("Number of atom no defined");
    return;
  }
  // Keys are compared exactly, in lower case; any other key changes nothing and sets no error.
  if (key == "fix")
    do_fix(directive, code_index, atom_number, atoms);
  else if (key == "var")
    do_vary(directive, code_index, {atom_number, lower, upper, step, condition}, atoms, group);
}

// Takes parameter n away from every field that shares it, in all atoms, so fixing one coordinate
// also releases those tied to it. Higher codes then move down by one to close the gap: codes 1, 2,
// 2, 3 become 1, 0, 0, 2 when 2 is removed. A code below 1 means no parameter and is ignored.
void Remove_Atom_Code(int n, atoms::Atom_Site_List_Type& atoms) {
  if (n < 1) return;
  const int count = atoms::atom_count(atoms);
  bool found = false;
  for (int i = 0; i < count; ++i)
    for (int index = 1; index <= 11; ++index) {
      Atom_Field f = atom_field(atoms.Atoms[static_cast<std::size_t>(i)], index);
      if (f.code == n) {
        f.code = 0;
        f.multiplier = 0.0f;
        found = true;
      }
    }
  for (int i = 0; i < count; ++i)
    for (int index = 1; index <= 11; ++index) {
      Atom_Field f = atom_field(atoms.Atoms[static_cast<std::size_t>(i)], index);
      if (f.code > n) --f.code;
    }
  // The vector entry goes after the codes, so that the lowered codes again match the positions of
  // their entries.
  if (found) Remove_Vector_Param(n);
}

}  // namespace qv::refinement_codes
