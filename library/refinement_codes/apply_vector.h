// The refinable vector put back into the model: every field whose code is
// k > 0 follows entry k of the vector through its own multiplier.
// Uses: the atom records, the non-atomic parameter list, the refinable
// vector and this module's error state.
//
// The mode is read once per call from the optional text: absent, or a first
// non-blank character "s"/"S", is shift mode (value + shift(k) x multiplier,
// the product first); "v"/"V" is value mode (value(k) x multiplier); any
// other text, blank or empty, changes no value. In every mode the field's
// standard deviation becomes multiplier x sigma(k), with the multiplier's
// sign. All in single precision; a field whose entry did not move in shift
// mode keeps its exact value. A field with code 0 or below is not touched.
//
// Refcodes_Error_State is cleared at entry. A code above Vector_Count sets
// "Number of Refinable parameters is wrong" and returns at once: the fields
// already visited (in the order of the container) keep their new values,
// the rest stay as they were. No allocation, no lookup.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/refinement_codes/global_params.h"

namespace qv::refinement_codes {

// Atoms 1..N_Atoms, each field in the order X(1..3), Biso, Occ, U(1..6).
void Apply_Vector_To_Atoms(atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> mode = std::nullopt);

// Parameters 1..Count: Value (Sigma, Multiplier, Code).
void Apply_Vector_To_Globals(Global_Param_List_Type& list, std::optional<std::string_view> mode = std::nullopt);

}  // namespace qv::refinement_codes
