/*
 * Refills the shared Strf_Work_Tables in place, one group of tables per function. Each function
 * clears the error flag, compares the tables' counts with its arguments, and then either runs the
 * shared fill code or records the misfit and returns. The operator sums are computed from HR and
 * HTR, so those two must be current for the reflections and the group before Fill_Aj_Bj_Tables
 * runs.
 */
#include "library/optimisation_sf/table_fills.h"

#include <algorithm>
#include <string_view>

#include "library/optimisation_sf/reflection_tables.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/optimisation_sf/strf_sums.h"

namespace qv::optimisation_sf {
namespace {

constexpr std::string_view Misfit = "Structure-factor tables do not match the lists";

bool refuse() {
  lib::Set_Error(Strf_Error_State, Misfit);
  return false;
}

}  // namespace

void Fill_HR_HTR_Tables(const reflections::Hkl_Reflection_List_Type& reflections,
                        const symmetry::SpaceGroup_Type& group) {
  Strf_Error_State.flag = false;
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  if (!t.Allocated || t.N_Ref != reflection_count(reflections) || t.N_Op != sum_op_count(group)) {
    refuse();
    return;
  }
  fill_operator_tables(reflections, group);
}

void Fill_TOCC_Table(const reflections::Hkl_Reflection_List_Type& reflections,
                     const atoms::Atom_Site_List_Type& atoms) {
  Strf_Error_State.flag = false;
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  if (!t.Allocated || t.N_Ref != reflection_count(reflections) || t.N_At != atoms::atom_count(atoms)) {
    refuse();
    return;
  }
  // fill_tocc_all takes no arguments and works on what these two loads have stored, so both must
  // come first.
  load_s2(reflections);
  load_atom_lanes(atoms);
  fill_tocc_all();
}

void Fill_Aj_Bj_Tables(int n_ref, const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group) {
  Strf_Error_State.flag = false;
  Strf_Work_Tables_Type& t = Strf_Work_Tables;
  const int n = std::max(n_ref, 0);
  // A smaller n_ref is accepted here: tables for 100 reflections take 40 but refuse 101.
  if (!t.Allocated || t.N_At != atoms::atom_count(atoms) || t.N_Op != sum_op_count(group) || n > t.N_Ref) {
    refuse();
    return;
  }
  // Without this, reflections past the first n would keep the sums of an earlier call.
  std::fill(t.Aj_h.begin(), t.Aj_h.end(), 0.0f);
  std::fill(t.Bj_h.begin(), t.Bj_h.end(), 0.0f);
  load_atom_lanes(atoms);
  fill_operator_sums_all(group.Centrosymmetry, n);
}

}  // namespace qv::optimisation_sf
