/*
 * Turns radiation texts into the module's enum and back into words, and checks the thread's work
 * tables against the counts of given lists. The accepting routine goes through the plain reader,
 * so both agree on every code; its failure branch is the one place here that writes module state.
 */
#include "library/optimisation_sf/strf_data.h"

#include <string>

#include "library/core/views.h"

namespace qv::optimisation_sf {

Radiation read_radiation_code(std::optional<std::string_view> radiation) {
  if (!radiation) return Radiation::Xrays;
  const std::string_view t = *radiation;
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  // Blanks stand in for missing characters, so a short text such as "xr" becomes "XR " and matches
  // no code.
  char c[3] = {' ', ' ', ' '};
  for (std::size_t k = 0; k < 3 && i + k < t.size(); ++k) {
    const char x = t[i + k];
    c[k] = x >= 'a' && x <= 'z' ? static_cast<char>(x - 'a' + 'A') : x;
  }
  const std::string_view code(c, 3);
  if (code == "XRA") return Radiation::Xrays;
  if (code == "ELE") return Radiation::Electrons;
  if (code == "NUC" || code == "NEU") return Radiation::Neutrons;
  return Radiation::Unknown;
}

bool accept_radiation_code(std::optional<std::string_view> radiation, Radiation& code) {
  code = read_radiation_code(radiation);
  if (code != Radiation::Unknown) return true;
  // Safe to dereference: an absent text was read as X-rays, so Unknown implies a text is present.
  std::string_view t = *radiation;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  lib::Set_Error(Strf_Error_State, "Unknown radiation code: " + std::string(t));
  return false;
}

std::string_view radiation_name(Radiation code) {
  switch (code) {
    case Radiation::Xrays: return "X-rays";
    case Radiation::Electrons: return "electrons";
    case Radiation::Neutrons: return "neutrons";
    case Radiation::Unknown: break;
  }
  return "no radiation";
}

int reflection_count(const reflections::Hkl_Reflection_List_Type& list) {
  return lib::cut_count(list.NRef, list.Ref.size());
}

bool strf_tables_fit(const reflections::Hkl_Reflection_List_Type& reflections, const atoms::Atom_Site_List_Type& atoms,
                     const symmetry::SpaceGroup_Type& group) {
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  // Counts alone are compared, not contents or Built. With centric code 0, 4 reduced operators and
  // 8 present, N_Op must be 8.
  return t.Allocated && t.N_Ref == reflection_count(reflections) && t.N_At == atoms::atom_count(atoms) &&
         t.N_Op == sum_op_count(group);
}

}  // namespace qv::optimisation_sf
