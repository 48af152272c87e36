// The optimiser's cost: the trial values into the atoms, the twelve terms
// and their weighted sum, with a cheap path for moves of one or two parameters.
// Uses: the run data and observations, the cost set-up, the refinable
// vector and its transfer into the atoms, the restraint lists, the
// structure factors of the reflection list, the coordination tables, the
// bond-valence costs, the symmetry and geometry helpers.
//
// Paths. A call whose values differ from the previous ones (by more than
// 1e-5) in one or two parameters, each tied to fields of one atom only,
// refreshes those atoms: for a coordinate their structure-factor sums, their
// neighbour rows and their restraints are brought up to date, for a Biso
// their temperature factors only. Two moved parameters are what the
// annealing hands over after a rejected trial (the parameter put back) and
// the next trial, so a rejection costs no full recomputation. Every other
// call (no move, three or more moves, an occupancy, a U_ij, a parameter
// tied across atoms, the first call after the set-up) computes everything
// again. The structure factors are brought up to date once per call, the
// neighbour tables once per call by the first of terms 5, 6 and 9. Either
// way the tables end as a full recomputation leaves them.
#pragma once
#include <span>

namespace qv::structure_optimiser {

// The annealing's cost routine: values[0..n) are the refinable parameters
// (n = the refinable vector's count). On return the atoms of the run hold
// this configuration, Cost_Setup.term_cost the values of the terms that are
// on, and `cost` their weighted sum. Reports no failure.
void General_Cost_Function(std::span<const float> values, float& cost);

// Which path the last call took (for tests and the benchmark): everything
// again, or the moved atoms refreshed by their coordinates, by their Biso,
// or one by each.
enum class Cost_Path { Full, Coordinates, Thermal, Both };
Cost_Path Last_Cost_Path();

// The terms, each from the current model and tables.
void F2_Agreement_Cost(float& c);      // 0: from the current structure factors
void F_Agreement_Cost(float& c);       // 1
void Distance_Restraint_Cost(float& c);  // 2: every restraint recomputed
void Distance_Restraint_Cost_Moved(int moved_atom, float& c);
void Angle_Restraint_Cost(float& c);   // 3
void Angle_Restraint_Cost_Moved(int moved_atom, float& c);
void Torsion_Restraint_Cost(float& c);   // 4
void Torsion_Restraint_Cost_Moved(int moved_atom, float& c);
void Group_Agreement_Cost(float& c);   // 7
void Coordination_Cost(float& c);      // 8
void Anti_Bump_Cost(float& c);         // 9: from the current neighbour tables
void Profile_Cost(float& c);           // 10 and 11: sets ycal of every point

}  // namespace qv::structure_optimiser
