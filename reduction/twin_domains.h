// Propagation-vector domains and twin domains of the reduction: the domain
// averaging of satellites, the indices of a reflection in every twin domain,
// the bisecting angles of a reflection, and the code.int lines of both.
// Uses: the run records, the twin law, the library's reflection and
// propagation-vector routines.
#pragma once
#include <array>

#include "reduction/reduction_data.h"
#include "reduction/reduction_outputs.h"
#include "reduction/twin_law.h"

namespace qv::reduction {

constexpr float Twin_Delta = 0.5f;  // degrees: observed against computed angles

struct Domain_Lists {
  std::array<Vec3, MAX_DOMAINS + 1> domain_hkl{};    // 1..n_domains
  std::array<int, MAX_DOMAINS + 1> domain_flag{};   // 1 contributes, 0 not, -1 absent in the twin group
};

// Two-theta, omega, chi and phi (degrees) of real indices h in bisecting
// geometry with the orientation matrix UB; all 0 for a null vector and, with
// the resolution-sphere message, beyond the sphere.
std::array<float, 4> Bisecting_Angles(const Mat3& ub, const Vec3& h, float lambda);

// The indices of h in every domain and whether each domain contributes;
// `observed` the four observed angles, `twin_group` the group of the domains.
void Twin_Domain_Indices(const Twin_Law& twin, const Vec3& h, Domain_Lists& d, const std::array<float, 4>* observed,
                         const symmetry::SpaceGroup_Type* twin_group);

// code.int averaged over the arms of the star (propagation vector and DOMAI).
void Write_Domain_Averaged_Int(const Reduction_Settings& s, const Reflection_Table& t, Merge_Work& w,
                               const Run_Symmetry& sym, Domain_Counts& counts);

// code.int of a twin run: extra lines for the further domains, then the main
// line; reflections without a contributing domain go to code.rej.
void Write_Twinned_Int(const Reduction_Settings& s, const Reflection_Table& t, const Merge_Work& w,
                       const Twin_Law& twin, const symmetry::SpaceGroup_Type* twin_group, Domain_Counts& counts);

}  // namespace qv::reduction
