// The one vector of refinable parameters that the code routines fill and the
// optimisers refine, the removal of one parameter, and the clearing of the
// refinement codes of a model.
// Uses: the atom records, array views, fixed-length text, this module's
// error state.
//
// Refinement code and multiplier: every refinable quantity of a model record
// carries a code beside its value, 0 when it is not refined and k when it
// follows parameter k of the vector, and a multiplier: the quantity is the
// multiplier times the value of parameter k. Quantities that share a code
// are tied, each with its own multiplier (1, -1, 2 or 0.5 from the site
// symmetry, or the factor of an EQUAL line). New parameters always take the
// number Vector_Count + 1, so the vector lists the parameters in the order
// the instructions freed them.
#pragma once
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

constexpr int Vector_Name_Length = 20;
using Vector_Name = runtime::Fixed_Text<Vector_Name_Length>;

// Module state: one vector per program (per thread). Element k - 1 of each
// array belongs to parameter k; parameters 1 to Vector_Count are in use.
// Every array holds Vector_Capacity entries (Vector_Bounds 3 per entry, in
// the order lower bound, upper bound, step). The one-based views address a
// parameter by its number: values()(k), bounds()(2, k) is its upper bound.
struct Refinable_Vector_Type {
  int Vector_Capacity = 0;  // 0 while the arrays are not allocated
  int Vector_Count = 0;     // 0 when the program starts; never changed by an allocation
  std::vector<float> Vector_Values;
  std::vector<Vector_Name> Vector_Names;  // field names, "X_O1"
  std::vector<float> Vector_Bounds;       // (1..3, 1..Vector_Capacity), column-major
  std::vector<int> Vector_Conditions;     // the boundary condition of each parameter (default 0)
  std::vector<int> Vector_Owners;         // the atom number, for an atom list
  std::vector<float> Vector_Shifts;       // last shift, written by the caller's cost function
  std::vector<float> Vector_Sigmas;       // standard deviation, written by the caller's fit

  lib::Vector_View<float> values() { return Vector_Values; }
  lib::Vector_View<Vector_Name> names() { return Vector_Names; }
  lib::Matrix_View<float> bounds() { return {Vector_Bounds.data(), 3, Vector_Capacity}; }
  lib::Vector_View<int> conditions() { return Vector_Conditions; }
  lib::Vector_View<int> owners() { return Vector_Owners; }
  lib::Vector_View<float> shifts() { return Vector_Shifts; }
  lib::Vector_View<float> sigmas() { return Vector_Sigmas; }
};

inline thread_local Refinable_Vector_Type Refinable_Vector;

// Discards the arrays; for n >= 1 allocates them for n parameters (values,
// bounds, conditions, owners, shifts and sigmas zero, names blank) and sets
// Vector_Capacity to n, otherwise leaves them empty with Vector_Capacity 0.
// Vector_Count is not changed. Reports nothing.
void Alloc_Refinable_Vector(int n);

// Deletes parameter n: the values, names, bounds, conditions and owners of
// the parameters after it move down by one, the last entry in use is
// blanked and Vector_Count goes down by one. Shifts and sigmas stay where
// they are (they are all zero while codes are set up). Touches no code of
// any container: the callers renumber theirs (Remove_Atom_Code). An n
// outside 1..Vector_Count changes nothing.
void Remove_Vector_Param(int n);

// Stores a new parameter k (the caller's Vector_Count + 1, or the count its
// site-symmetry routine left): value, name, bounds, step, condition and
// owner. A k beyond Vector_Capacity stores nothing, returns false and sets
// Refcodes_Error_State: "The refinable vector is full: no room for " + name.
bool set_vector_entry(int k, float value, std::string_view name, float lower, float upper, float step,
                      int condition, int owner);

// Sets to zero the code and the multiplier of every refinable quantity of
// atoms 1 to N_Atoms: coordinates, occupancy, Biso and the six anisotropic
// coefficients. Values, sigmas and the vector are not touched. The other
// containers have overloads of their own.
void Clear_Refinement_Codes(atoms::Atom_Site_List_Type& atoms);

}  // namespace qv::refinement_codes
