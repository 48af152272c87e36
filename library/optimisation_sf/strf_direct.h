// The structure factor of one reflection, computed straight from the atom
// list and the species scattering data of Set_Scattering_Tables (any
// reflection, any order, no tables), or from the work tables of a filled
// reflection list; both with the derivatives of |F|^2 on request.
// Uses: this module's data, the lane helpers of the mathematics module, the
// reflection, atom and space-group records.
//
// F(h) = sum over atoms j and operators k of
//   ff_j w_j T_jk exp(2 pi i (q_k . x_j + h . t_k)),  q_k = h R_k,
// with w_j = occ_j exp(-B_j s^2), T_jk the anisotropic factor
// exp(-(b11 q1^2 + b22 q2^2 + b33 q3^2 + 2 b12 q1 q2 + 2 b13 q1 q3 + 2 b23 q2 q3))
// of an atom whose thermal type is exactly "aniso" (1 otherwise; the six U
// of the record are read as betas), and the imaginary part f'' of each atom
// beside ff_j. The operators are the reduced set, and for a centre of
// symmetry away from the origin (centric code 0) also their images under
// that centre (sum_op_count); the symmetry multiplier
// m = (2 for a centre at the origin, else 1) x (the lattice points when 2 or
// more) stands for the rest of the group. The fraction q . x + h . t is
// taken exactly in fixed-point turns before the factor 2 pi, so F keeps its
// single-precision accuracy whatever the size of h.
//
// Results: sf2 = |F(h)|^2 in single-crystal mode, (|F(h)|^2 + |F(-h)|^2) / 2
// in powder mode (mode letter "P", either case); fc = F(h) = A + iB. With a
// derivative array, m_p dsf2/dp is added to deriv(c) for every parameter p
// of every atom whose refinement code c is not 0 (m_p its multiplier: the
// field is m_p times the refined value), in the order x1, x2, x3, Biso, occ,
// b11, b22, b33, b12, b13, b23; atoms and parameters sharing a code add into
// one element. The occupancy derivative is formed without dividing by the
// occupancy, so it is finite at occ = 0.
//
// Both routines clear the flag of Strf_Error_State on entry. On a failure
// they set it, return sf2 = 0 and fc = 0 and leave deriv unchanged:
//   "Unknown radiation letter: <c>"  the radiation's first character is not
//     "N", "X" or "E" (exactly: "n" is not neutrons);
//   "Scattering data not set up for this atom list"  per-atom terms or
//     species that do not cover the atoms;
//   "Electron scattering factor undefined at s = 0 for reflection <h k l>"
//     electrons with s2 <= 0 (the Mott-Bethe factor divides by s^2);
//   "Structure-factor tables do not match the lists"  (Calc_Strf_Reflection)
//     tables not built for these counts and this radiation, or r outside
//     their reflections.
// A refinement code beyond the derivative array is skipped and reported
// ("Refinement code outside the derivative array: <c>") with the other
// results kept. An empty atom list gives zeros and no error.
//
// No heap allocation once the per-thread scratch has grown to the longest
// atom list and operator set met; the scratch is thread_local. It keeps the
// converted atoms (positions in fixed-point turns, betas) and translations
// of the last call and converts again only what differs, bit for bit, from
// them; the species coefficients are read where they are on every call. So a
// caller may change any input between calls.
#pragma once
#include <complex>
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// h the Miller indices, s2 = (sin(theta)/lambda)^2 in 1/angstrom^2. Reads
// Atom_AFP and Atom_AFPP (neutrons: the Fermi lengths), and for X-rays and
// electrons Atom_Species with the species coefficients, as
// Set_Scattering_Tables left them for this atom list: "N" ff = m b,
// "X" ff = m (f0(s) + f'), "E" ff = m 0.023934 (Z - f0(s)) / s^2. A call
// for another radiation than the set-up's (Atom_Scattering_For) is refused
// with "Scattering data set up for X-rays, not for neutrons" (sf2 = 0).
void Calc_Strf_Hkl(std::string_view mode, std::string_view radiation, const reflections::Hkl& h, float s2,
                   const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group, float& sf2,
                   std::optional<lib::Vector_View<float>> deriv = std::nullopt, std::complex<float>* fc = nullptr);

// Reflection r (1-based) of the work tables: HR, HTR (its exact turns), TOCC
// as the weights, AF0(., r) as ff ("X", "E") or AFP ("N"), AFPP, with no
// further multiplier (the tables carry it); s2 serves the Biso and occupancy
// derivatives. The tables must have been built for this atom list, group
// and radiation (Alloc_Strf_Tables) and TOCC filled (Calc_Strf_List or
// Fill_TOCC_Table).
void Calc_Strf_Reflection(std::string_view mode, std::string_view radiation, int r, float s2,
                          const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group, float& sf2,
                          std::optional<lib::Vector_View<float>> deriv = std::nullopt,
                          std::complex<float>* fc = nullptr);

}  // namespace qv::optimisation_sf
