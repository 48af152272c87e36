// One FIX or VARY item for one atom of an atom list, and the freeing of one
// parameter number throughout the list.
// Uses: the atom records, the space-group record, the refinable vector, the
// code-names, the site-symmetry constraints and this module's error state.
#pragma once
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::refinement_codes {

// The directive numbers of a FIX or VARY piece ("xyz", "occ", "biso",
// "bani", "all"; "cent", "orie", "ther" are molecule directives); 0 when the
// items name the quantity by a code-name.
enum Directive : int {
  No_Directive = 0,
  Directive_Xyz = 1,
  Directive_Occ = 2,
  Directive_Biso = 3,
  Directive_Bani = 4,
  Directive_All = 5,
  Directive_Cent = 6,
  Directive_Orie = 7,
  Directive_Ther = 8,
};

// A refinable quantity of an atom by its code-name index: 1 to 3 the
// coordinates, 4 Biso, 5 the occupancy, 6 to 11 the anisotropic
// coefficients 11, 22, 33, 12, 13, 23.
struct Atom_Field {
  float& value;
  float& multiplier;
  int& code;
};
Atom_Field atom_field(atoms::Atom_Site_Type& atom, int index);  // index in 1..11

// Carries out one item for atom `atom_number` of the list. key "fix" fixes
// the quantities the directive (or, with directive 0, the code-name index)
// selects: each parameter they hold leaves the vector and every quantity
// that shared it is fixed too (Remove_Atom_Code). key "var" frees them:
// each quantity without a code becomes a new vector entry named after its
// code-name and the atom's label, holding its value, the item's bounds,
// step and condition, owned by the atom; coordinates and anisotropic
// coefficients go through the site-symmetry constraints, so that the site
// gives only the parameters it allows, with ties and multipliers. A quantity
// that already has a code is left as it is. Any other key does nothing.
// Resets Refcodes_Error_State; on failure sets it and returns:
//   "Number of atom no defined"                             atom number outside the list
//   "Incompatible information for this type of variable "   FIX with directive 6, 7 or 8
//   "Option Not defined by this type of variables"          VARY with directive 6, 7 or 8,
//                                                           or with a molecule code-name (13 or more)
//   "Option not defined"                                    no directive and no code-name
//   "Option not defined for this type of variable "         FIX with a molecule code-name
//   "The refinable vector is full: no room for " + name     a new entry beyond Vector_Capacity;
//       the quantities of that step are left as they were, the entries already
//       made by the item stay
void Fill_Atom_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower, float upper,
                     float step, int condition, atoms::Atom_Site_List_Type& atoms,
                     const symmetry::SpaceGroup_Type& group);

// Frees parameter number n (n >= 1) in the whole list: every quantity with
// code n becomes fixed (code 0, multiplier 0), every code above n goes down
// by one (whether or not n was found), and when n was found the parameter
// leaves the vector (Remove_Vector_Param).
void Remove_Atom_Code(int n, atoms::Atom_Site_List_Type& atoms);

}  // namespace qv::refinement_codes
