// Structure factors of a reflection list from the work tables, and their
// refresh after a few atoms moved or changed their displacements.
// Uses: this module's data, allocation and operator sums, the degree
// functions.
//
// Results go into the reflection records: Fc = |F|, Phase (degrees, in
// [0, 360)), F_Real = A and F_Imag = B. The phase argument of an atom at x
// under operator q is 2 pi (HR(q, r) . x + h . t_q), its fraction taken
// exactly in fixed-point turns before the factor 2 pi; the anisotropic
// factor of an atom whose thermal type is exactly "aniso" is
// exp(-(b11 h'^2 + b22 k'^2 + b33 l'^2 + 2 b12 h'k' + 2 b13 h'l' + 2 b23 k'l'))
// with h' = HR(q, r) and the six U of the record read as betas; any other
// thermal type ("ANISO", "isotr") has none. No call allocates once the
// tables exist.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// Clears the error flag; reads the radiation code (unknown: "Unknown
// radiation code: <code>", nothing computed); allocates and fills the tables
// (Alloc_Strf_Tables, no unit) while Strf_Tables_Ready is false, or when the
// tables were not allocated and built for the counts of these lists and for
// this radiation (X-rays, electrons and neutrons fill different terms); then
// TOCC, Aj_h and Bj_h for every atom (a centre at the origin, code 2, sums
// the cosines alone and leaves Bj_h zero) and the final sums: X-rays and
// electrons Sum_Strf_Xray, neutrons Sum_Strf_Neutron. A failure of the fill
// (a species without data) leaves its message and the sums are formed from
// what the tables hold; when the allocation itself failed nothing is
// computed.
void Calc_Strf_List(const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                    reflections::Hkl_Reflection_List_Type& reflections,
                    std::optional<std::string_view> radiation = std::nullopt,
                    std::optional<float> wavelength = std::nullopt);

// After a change of the atoms indices(1..count) (atom numbers 1..n_at, in
// any order, repeats allowed): mode "CO" (the default; the first two
// characters count, in any case: "co", "Coord") replaces their operator sums
// with those of their new positions (zero for a group without operators),
// "TH" ("th", "Thermal") refills their TOCC, any other mode changes no
// table; then the final sums of every reflection for the radiation. The
// refreshed entries equal, bit for bit, what Calc_Strf_List gives for the
// changed atom list. Clears the error flag; fails with
//   "Unknown radiation code: <code>"                    (nothing changed)
//   "Structure-factor tables do not match the lists"    (nothing changed: the
//     tables were not built by Calc_Strf_List's allocation for these counts
//     and this radiation)
//   "Atom number outside the list in Refresh_Strf_List: <n>"  (the first such
//     index; it is skipped, the others and the final sums are done)
void Refresh_Strf_List(reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms,
                       const symmetry::SpaceGroup_Type& group, lib::Vector_View<const int> indices, int count,
                       std::optional<std::string_view> mode = std::nullopt,
                       std::optional<std::string_view> radiation = std::nullopt);

// The final sums of every reflection from the tables, over all atoms:
//   X-rays and electrons, code 2: A = sum AF0 TOCC Aj, B = sum AFPP TOCC Aj;
//     other codes: A = sum TOCC (AF0 Aj - AFPP Bj), B = sum TOCC (AF0 Bj + AFPP Aj);
//   neutrons, code 2: F = sum AFP TOCC Aj, |F| = |F|, phase 0 for F >= 0 and
//     180 otherwise, A = F, B = 0; other codes: A = sum AFP TOCC Aj,
//     B = sum AFP TOCC Bj;
// |F| = sqrt(A^2 + B^2) and the phase atan2(B, A) in degrees, plus 360 when
// negative. Lists that do not fit the tables: nothing is written and the
// error state gets "Structure-factor tables do not match the lists".
void Sum_Strf_Xray(reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms,
                   int centric);
void Sum_Strf_Neutron(reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms,
                      int centric);

// Whether the vector loops of this module take their AVX2 build (the
// processor's answer unless turned off here, for tests: both builds give the
// same bits). Returns the setting in force.
bool Use_AVX2_Sums(bool on);

}  // namespace qv::optimisation_sf
