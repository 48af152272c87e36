// The parts of the work tables that depend on the reflections, the symmetry
// and the kinds of atoms but not on positions or displacements: rotated
// indices HR, translation phases HTR, and the scattering factors AF0, AFP and
// AFPP of the radiation in use with the symmetry multiplier folded in.
// Uses: the chemical tables, the species procedures and this module's data.
//
// The symmetry multiplier is m = c L: c = 2 for a centre of symmetry at the
// origin (centric code 2), else 1; L the number of lattice points when 2 or
// more, else 1. With it the sums over the reduced operators stand for the
// whole group (for the reflections the centring allows).
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// Sets AFP and AFPP to zero (every build starts from the same tables, and
// no radiation reads another's terms), fills HR, HTR (and their lane
// copies) for every reflection and operator, then by the radiation code:
//   X-rays: Tabulate_Xray_Form_Factors, then AF0 and AFPP times 2 for code
//     2 and times the lattice points when 2 or more (AFP, inside AF0, not);
//   electrons: Tabulate_Electron_Form_Factors, then AF0 times the same, AFPP
//     set to zero for code 2 or a centred lattice;
//   neutrons ("NUC", "NEU"): the Fermi lengths into AFP, times the same.
// The multipliers follow the call whatever it reported. Marks the tables
// built when no error came. The tables must have been allocated for these
// lists: otherwise nothing is done and Strf_Error_State is set to
// "Structure-factor tables do not match the lists"; an unknown radiation
// code sets "Unknown radiation code: <code>" and builds nothing.
void Build_Reflection_Tables(const reflections::Hkl_Reflection_List_Type& reflections,
                             const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                             std::optional<std::string_view> radiation = std::nullopt,
                             std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);

// AF0(i, r) = f0(s_r) + AFP(i) per atom, f0 from the atom's record of the
// X-ray form-factor table (the sum in double, rounded once); with a
// wavelength f' and f'' of the atoms into AFP and AFPP first (none for a
// wavelength that selects no column). Its species list serves the listing
// only. Clears the error flag on entry; a species missing from the table
// sets "The Species <key> was not found" and leaves AF0 as it was (the
// listing still shows the species found).
void Tabulate_Xray_Form_Factors(const reflections::Hkl_Reflection_List_Type& reflections,
                                const atoms::Atom_Site_List_Type& atoms,
                                std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);

// AF0(i, r) = 0.023934 (Z - f0(s_r) - AFP(i)) / s_r^2 (Mott-Bethe), with the
// same lookup and failure. A reflection with s = 0 has no electron factor:
// its AF0 is 0 and the error state is set to "Electron scattering factor
// undefined at s = 0 for reflection <h> <k> <l>" (the first such one).
void Tabulate_Electron_Form_Factors(const reflections::Hkl_Reflection_List_Type& reflections,
                                    const atoms::Atom_Site_List_Type& atoms, std::optional<int> unit = std::nullopt);

// HR, HTR and their lane copies alone, from lists that fit the tables
// (strf_tables_fit); does nothing otherwise.
void fill_operator_tables(const reflections::Hkl_Reflection_List_Type& reflections,
                          const symmetry::SpaceGroup_Type& group);

}  // namespace qv::optimisation_sf
