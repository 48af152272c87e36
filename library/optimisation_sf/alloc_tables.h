// Allocation of the work tables for a reflection list, an atom list and a
// space group, and their fill by Build_Reflection_Tables.
// Uses: this module's data and per-reflection tables.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// Clears the error flag; reads the radiation code (an unknown one sets
// "Unknown radiation code: <code>" and touches nothing); then frees,
// allocates and zeroes AF0, AFP, AFPP, HR, HTR, TOCC, Aj_h and Bj_h in this
// order for the counts of the lists; calls Build_Reflection_Tables with the
// radiation, wavelength and unit as given; sets Strf_Tables_Ready when no
// error came. An allocation that fails is caught: the message is "Error on
// memory for " and the table's name for the first six ("Error on memory for
// TOCC"), "Error in Memory for Aj(h)" and "Error in Memory for Bj(h)" for the
// last two; the tables before it are new and zero, it is absent, those after
// it keep what they held, nothing is built and the flag keeps its value.
void Alloc_Strf_Tables(const reflections::Hkl_Reflection_List_Type& reflections,
                       const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                       std::optional<std::string_view> radiation = std::nullopt,
                       std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);

// The same, then TOCC(j, r) = occ_j exp(-B_j s_r^2) for every atom and
// reflection, unless the allocation or the fill reported an error.
void Alloc_Strf_Tables_Thermal(const reflections::Hkl_Reflection_List_Type& reflections,
                               const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                               std::optional<std::string_view> radiation = std::nullopt,
                               std::optional<float> wavelength = std::nullopt,
                               std::optional<int> unit = std::nullopt);

}  // namespace qv::optimisation_sf
