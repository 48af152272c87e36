// The three fills of the work tables as operations of their own: rotated
// indices and translation phases, occupancy times isotropic factor, and the
// per-atom operator sums, each through the code that Alloc_Strf_Tables and
// Calc_Strf_List use, so a refill gives the same values bit for bit.
// Uses: this module's data, per-reflection tables and vector loops.
//
// The routines write into tables already allocated by Alloc_Strf_Tables and
// never allocate or free them. Each clears the flag of Strf_Error_State on
// entry; when the tables are not allocated or their extents differ from the
// arguments, nothing is written and the state gets "Structure-factor tables
// do not match the lists".
#pragma once
#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// HR(k, r) = h_r R_k and HTR(k, r) = h_r . t_k for every reflection of the
// list and every operator of the sums (sum_op_count), with their exact
// turns; the list and the group must have the tables' counts.
void Fill_HR_HTR_Tables(const reflections::Hkl_Reflection_List_Type& reflections,
                        const symmetry::SpaceGroup_Type& group);

// TOCC(j, r) = occ_j exp(-B_j s_r^2); the lists must have the tables' counts.
void Fill_TOCC_Table(const reflections::Hkl_Reflection_List_Type& reflections,
                     const atoms::Atom_Site_List_Type& atoms);

// Zeroes Aj_h and Bj_h over their whole extent, then fills both for the
// first n_ref reflections (a negative n_ref counts as 0) from HR and HTR: a
// centre at the origin sums the cosines alone and leaves Bj_h zero. The atom
// list and the group must have the tables' counts and n_ref may not exceed
// the tables' reflections.
void Fill_Aj_Bj_Tables(int n_ref, const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group);

}  // namespace qv::optimisation_sf
