/*
 * Sizes the shared Strf_Work_Tables for a reflection list, an atom list and a space group, then
 * has them filled. Every table is freed and allocated anew, the counts are stored once all
 * allocations have succeeded, and Build_Reflection_Tables runs last because it checks those counts
 * against the lists. The thermal variant adds the occupancy and temperature factors to a completed
 * build.
 */
#include "library/optimisation_sf/alloc_tables.h"

#include <exception>
#include <string>
#include <vector>

#include "library/optimisation_sf/reflection_tables.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/optimisation_sf/strf_sums.h"

namespace qv::optimisation_sf {
namespace {

// Frees v and allocates it with n zeros; false when the allocation is refused.
template <class T>
bool fresh(std::vector<T>& v, std::size_t n) {
  // The old block goes first, so old and new never take memory together; assign alone would also
  // keep a larger old capacity.
  std::vector<T>().swap(v);
  try {
    v.assign(n, T{});
  } catch (const std::exception&) {  // bad_alloc, or a length beyond what a vector can hold
    std::vector<T>().swap(v);
    return false;
  }
  return true;
}

// Rounds up to whole blocks of eight: 0 stays 0, 1 gives 8, 9 gives 16. Widening before the
// addition keeps n + 7 from overflowing int.
std::size_t round8(int n) { return (static_cast<std::size_t>(n) + 7) / 8 * 8; }

}  // namespace

void Alloc_Strf_Tables(const reflections::Hkl_Reflection_List_Type& reflections,
                       const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                       std::optional<std::string_view> radiation, std::optional<float> wavelength,
                       std::optional<int> unit) {
  Strf_Error_State.flag = false;
  Radiation code;
  if (!accept_radiation_code(radiation, code)) return;
  const int n_ref = reflection_count(reflections), n_at = atoms::atom_count(atoms), n_op = sum_op_count(group);
  const std::size_t at_ref = static_cast<std::size_t>(n_at) * static_cast<std::size_t>(n_ref),
                    op_ref = static_cast<std::size_t>(n_op) * static_cast<std::size_t>(n_ref);
  const std::size_t ref8 = round8(n_ref), at8 = round8(n_at);
  Strf_Work_Tables_Type& t = Strf_Work_Tables;
  // Both flags drop before the first table is freed, so a refused allocation cannot leave tables
  // of mixed sizes marked as usable.
  t.Allocated = false;
  t.Built = false;
  // In the order of the tables; each with what the loops keep beside it.
  const auto refused = [](const char* message) {
    lib::Set_Error(Strf_Error_State, message);
    return true;
  };
  if (!fresh(t.AF0, at_ref) && refused("Error on memory for AF0")) return;
  if (!fresh(t.AFP, static_cast<std::size_t>(n_at)) && refused("Error on memory for AFP")) return;
  if (!fresh(t.AFPP, static_cast<std::size_t>(n_at)) && refused("Error on memory for AFPP")) return;
  // Op_Planes has four planes of ref8 entries per operator: three for the rotated indices, one for
  // the translation phase.
  if ((!fresh(t.HR, op_ref) || !fresh(t.Op_Planes, 4 * static_cast<std::size_t>(n_op) * ref8)) &&
      refused("Error on memory for HR"))
    return;
  if (!fresh(t.HTR, op_ref) && refused("Error on memory for HTR")) return;
  if ((!fresh(t.TOCC, at_ref) || !fresh(t.S2, ref8)) && refused("Error on memory for TOCC")) return;
  if ((!fresh(t.Aj_h, at_ref) || !fresh(t.X_Turns, at8) || !fresh(t.Y_Turns, at8) || !fresh(t.Z_Turns, at8) ||
       !fresh(t.Occ, at8) || !fresh(t.Biso, at8) || !fresh(t.Betas, 6 * at8) || !fresh(t.G_Lanes, at8) || !fresh(t.Aniso_Block, at8 / 8)) &&
      refused("Error in Memory for Aj(h)"))
    return;
  if (!fresh(t.Bj_h, at_ref) && refused("Error in Memory for Bj(h)")) return;
  t.N_At = n_at;
  t.N_Ref = n_ref;
  t.N_Op = n_op;
  t.N_Ref8 = static_cast<int>(ref8);
  t.N_At8 = static_cast<int>(at8);
  t.Allocated = true;
  Build_Reflection_Tables(reflections, atoms, group, radiation, wavelength, unit);
  if (!Strf_Error_State.flag) Strf_Tables_Ready = true;
}

void Alloc_Strf_Tables_Thermal(const reflections::Hkl_Reflection_List_Type& reflections,
                               const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                               std::optional<std::string_view> radiation, std::optional<float> wavelength,
                               std::optional<int> unit) {
  Alloc_Strf_Tables(reflections, atoms, group, radiation, wavelength, unit);
  // The call above clears the flag once it starts, so an error seen here is its own and not an
  // earlier one.
  if (Strf_Error_State.flag) return;
  load_s2(reflections);
  load_atom_lanes(atoms);
  fill_tocc_all();
}

}  // namespace qv::optimisation_sf
