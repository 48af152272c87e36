/*
 * Fills a reflection list with structure factors from the shared work tables, in full or by
 * redoing only part of the work. The full calculation builds the tables when they do not suit the
 * input, loads s2 and the atoms, fills the TOCC and operator-sum tables, and ends in final_sums. A
 * refresh refills one of those two tables for the listed atoms only, and the Sum routines repeat
 * just the last step. These partial routines never build tables: they rely on an earlier full
 * calculation and report a misfit otherwise.
 */
#include "library/optimisation_sf/strf_list.h"

#include <string>

#include "library/optimisation_sf/alloc_tables.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/optimisation_sf/strf_sums.h"

namespace qv::optimisation_sf {
namespace {

constexpr std::string_view Misfit = "Structure-factor tables do not match the lists";

// The first two characters of the mode, blank-filled, in upper case.
std::string_view mode_code(std::optional<std::string_view> mode, char (&c)[2]) {
  // An absent mode leaves "CO", but a given one is always padded: "th" becomes "TH", while "t"
  // becomes "T " and an empty mode two blanks, which match neither refresh branch. The returned
  // view points into the caller's array, which must outlive it.
  c[0] = 'C';
  c[1] = 'O';
  if (mode) {
    for (std::size_t k = 0; k < 2; ++k) {
      const char x = k < mode->size() ? (*mode)[k] : ' ';
      c[k] = x >= 'a' && x <= 'z' ? static_cast<char>(x - 'a' + 'A') : x;
    }
  }
  return {c, 2};
}

// Compares the two counts only, so the caller must match radiation and centric code to the tables.
bool sums_fit(const reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms) {
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  if (t.Allocated && t.N_Ref == reflection_count(reflections) && t.N_At == atoms::atom_count(atoms)) return true;
  lib::Set_Error(Strf_Error_State, Misfit);
  return false;
}

}  // namespace

void Calc_Strf_List(const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                    reflections::Hkl_Reflection_List_Type& reflections, std::optional<std::string_view> radiation,
                    std::optional<float> wavelength) {
  Strf_Error_State.flag = false;
  Radiation code;
  if (!accept_radiation_code(radiation, code)) return;
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  // Tables of the right size may still belong to another radiation, hence the separate test of
  // Built_For.
  if (!Strf_Tables_Ready || !strf_tables_fit(reflections, atoms, group) || !t.Built || t.Built_For != code)
    Alloc_Strf_Tables(reflections, atoms, group, radiation, wavelength);
  if (!strf_tables_fit(reflections, atoms, group)) return;  // the allocation was refused
  load_s2(reflections);
  load_atom_lanes(atoms);
  fill_tocc_all();
  fill_operator_sums_all(group.Centrosymmetry);
  final_sums(reflections, code == Radiation::Neutrons, group.Centrosymmetry);
}

void Refresh_Strf_List(reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms,
                       const symmetry::SpaceGroup_Type& group, lib::Vector_View<const int> indices, int count,
                       std::optional<std::string_view> mode, std::optional<std::string_view> radiation) {
  Strf_Error_State.flag = false;
  Radiation code;
  if (!accept_radiation_code(radiation, code)) return;
  if (!strf_tables_fit(reflections, atoms, group) || !Strf_Work_Tables.Built || Strf_Work_Tables.Built_For != code) {
    lib::Set_Error(Strf_Error_State, Misfit);
    return;
  }
  char c[2];
  const std::string_view m = mode_code(mode, c);
  const bool coordinates = m == "CO", thermal = m == "TH";
  const int n = lib::cut_count(count, static_cast<std::size_t>(indices.size())), n_at = Strf_Work_Tables.N_At;
  bool outside = false;
  int first_outside = 0;
  // Any other mode refills nothing and goes straight to the final sums.
  if (coordinates || thermal) {
    if (thermal) load_s2(reflections);
    for (int i = 1; i <= n; ++i) {
      const int o = indices(i);
      if (o < 1 || o > n_at) {
        // A separate flag is needed because 0 is itself a possible outside number. With 10 atoms
        // and indices 3, 0, 12, atom 3 is refreshed, the others are skipped and 0 is reported.
        if (!outside) first_outside = o;
        outside = true;
        continue;
      }
      const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(o - 1)];
      if (coordinates)
        fill_operator_sums_atom(a, o, group.Centrosymmetry);
      else
        fill_tocc_atom(a, o);
    }
  }
  final_sums(reflections, code == Radiation::Neutrons, group.Centrosymmetry);
  // Reported only after the sums, so the valid atoms' changes still reach the reflections.
  if (outside)
    lib::Set_Error(Strf_Error_State,
                   "Atom number outside the list in Refresh_Strf_List: " + std::to_string(first_outside));
}

void Sum_Strf_Xray(reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms,
                   int centric) {
  if (sums_fit(reflections, atoms)) final_sums(reflections, false, centric);
}

void Sum_Strf_Neutron(reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms,
                      int centric) {
  if (sums_fit(reflections, atoms)) final_sums(reflections, true, centric);
}

}  // namespace qv::optimisation_sf
