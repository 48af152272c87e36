// The refinable vector put back into the model: every field whose code is
// k > 0 follows entry k of the vector through its own multiplier.
// Uses: the atom, magnetic, domain and molecule records, the non-atomic
// parameter list, the refinable vector and this module's error state.
//
// The mode is read once per call from the optional text: absent, or a first
// non-blank character "s"/"S", is shift mode (value + shift(k) x multiplier,
// the product first); "v"/"V" is value mode (value(k) x multiplier); any
// other text, blank or empty, changes no value. A coordinate tied to an
// earlier coordinate of its own atom keeps the constant part of the tie in
// value mode too (y = x + 1/2 stays so): it moves with its leader by the
// ratio of their multipliers. In every mode an atom or
// non-atomic field's standard deviation becomes multiplier x sigma(k), with the multiplier's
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
#include "library/magnetic/magnetic_model.h"
#include "library/molecules/molecule_records.h"
#include "library/refinement_codes/global_params.h"

namespace qv::refinement_codes {

// Atoms 1..N_Atoms, each field in the order X(1..3), Biso, Occ, U(1..6).
void Apply_Vector_To_Atoms(atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> mode = std::nullopt);

// Parameters 1..Count: Value (Sigma, Multiplier, Code).
void Apply_Vector_To_Globals(Global_Param_List_Type& list, std::optional<std::string_view> mode = std::nullopt);

// Magnetic atoms 1..N_Atoms, each in the column of its last coefficient set
// k = N_Coef_Sets: the three real-part and the three imaginary-part
// components (Rk_Spher and Ik_Spher when Moment_Frame is exactly
// "Spherical_Frame", otherwise Rk and Ik; their deviations only in value
// and shift mode), Mphask(k) and Coef_BasF of set k; an atom whose
// N_Coef_Sets lies outside 1..12 is passed over. Then the populations of
// domains 1..Domain_Count, the second row only with Chirality; phases,
// coefficients and populations get their deviations in every mode.
void Apply_Vector_To_Magnetic_Atoms(atoms::Magnetic_Atom_List_Type& atoms, std::optional<std::string_view> mode,
                                    const magnetic::Magnetic_Model_Type& model,
                                    magnetic::Magnetic_Domain_Set_Type& domains);

// Free atoms 1..N_Free_Atoms (X, Biso, Occ, U; their deviations are kept),
// then every molecule as Apply_Vector_To_Molecule.
void Apply_Vector_To_Molecular_Crystal(molecules::Molecular_Crystal_Record_Type& crystal,
                                       std::optional<std::string_view> mode = std::nullopt);

// Atoms 1..N_Atoms (coordinates, Biso, Occ), then the centre, the angles,
// the T and L tensors and S row by row. The record holds no deviations.
void Apply_Vector_To_Molecule(molecules::Molecule_Record_Type& molecule,
                              std::optional<std::string_view> mode = std::nullopt);

}  // namespace qv::refinement_codes
