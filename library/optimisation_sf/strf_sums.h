// The vector loops over the work tables: the occupancy and temperature
// table TOCC, the operator sums Aj_h and Bj_h, and the final sums into the
// reflections. The whole-list loops run eight atoms side by side, the
// few-atom loops eight reflections side by side; each table entry is the
// same sequence of single-precision operations either way (the phase
// fraction exact in fixed-point turns, the operators added in their order),
// so an entry refilled for one atom equals, bit for bit, the one the whole
// list gives.
// Uses: the lane helpers of the mathematics module and this module's data.
//
// Every routine here works on tables that fit the lists it is handed
// (strf_tables_fit); the callers check.
#pragma once
#include "library/atoms/atom_records.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// s^2 of every reflection into the tables' S2.
void load_s2(const reflections::Hkl_Reflection_List_Type& reflections);
// The atoms into the tables' lanes: positions in fixed-point turns,
// occupancies, Biso, and the betas of the atoms of thermal type "aniso".
void load_atom_lanes(const atoms::Atom_Site_List_Type& atoms);

// TOCC of every atom (needs S2 and the atom lanes).
void fill_tocc_all();
// Aj_h and Bj_h of every atom, replacing what they held; a centre at the
// origin (centric 2) sums the cosines alone and sets Bj_h to zero (needs
// the atom lanes). With n_ref 0 or more, the first n_ref reflections alone
// (at most the tables' own).
void fill_operator_sums_all(int centric, int n_ref = -1);

// The same for atom j (1-based) alone over every reflection; TOCC needs S2.
// fill_operator_sums_atom leaves Bj_h alone for centric 2.
void fill_tocc_atom(const atoms::Atom_Site_Type& atom, int j);
void fill_operator_sums_atom(const atoms::Atom_Site_Type& atom, int j, int centric);

// The final sums of every reflection (Sum_Strf_Xray, Sum_Strf_Neutron).
void final_sums(reflections::Hkl_Reflection_List_Type& reflections, bool neutrons, int centric);

// Whether the AVX2 builds run.
bool avx2_sums();

}  // namespace qv::optimisation_sf
