// Ordering of the reflection table by angle1, the merging of equivalent
// reflections into groups with their weighted means and sigmas, the
// rejection of systematic absences and the internal agreement factors.
// Uses: the run records, the library's sort, reflection and
// propagation-vector routines.
#pragma once
#include <array>

#include "reduction/reduction_data.h"

namespace qv::reduction {

// Puts rows 1..n_refl in order of ascending angle1 (all columns move
// together) and reports it on the console.
void Order_Reflections(const Reduction_Settings& s, Reflection_Table& t, Merge_Work& w);

// The arm of the star of k that real indices h belong to: the first arm i
// with h - k_i integral, with H the nearest integers of h - k_i; arm 0 and H
// the nearest integers of h when none fits.
struct Arm_Class {
  int arm = 0;
  std::array<int, 3> H{};
};
Arm_Class Classify_Arm(const Vec3& h, const kvectors::Propagation_Vector_Group_Type& kgroup);

// True when every stored index lies within 2e-4 of an integer.
bool Families_Apply(const Reduction_Settings& s, const Reflection_Table& t);
// The largest of the images +-h R (lexicographic): one value for each
// family of reflections equivalent under the Laue class of the group.
std::array<int, 3> Laue_Family(const Vec3& h, const symmetry::SpaceGroup_Type& group);

// One pass over the ordered rows: groups, their means, sigmas and marks, the
// absence lines on Rej_Unit and the treatment lines on Listing_Unit.
// `families` false forces the plain scan (every row of the window tested).
void Merge_Equivalents(const Reduction_Settings& s, const Reflection_Table& t, const Run_Symmetry& sym,
                       Merge_Work& w, bool families = true);

// R-internal, R-weighted and the averages, from the groups of two or more.
void Merge_Statistics(const Reflection_Table& t, Merge_Work& w);

}  // namespace qv::reduction
