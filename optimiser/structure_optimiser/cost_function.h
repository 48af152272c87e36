// The optimiser's cost: the trial values into the atoms, the twelve terms
// and their weighted sum, with a cheap path for moves of one parameter.
// Uses: the run data and observations, the cost set-up, the refinable
// vector and its transfer into the atoms, the restraint lists, the
// structure factors of the reflection list, the coordination tables, the
// bond-valence costs, the symmetry and geometry helpers.
//
// Paths. A call whose values differ from the previous ones (by more than
// 1e-5) in exactly one parameter, tied to fields of one atom only, takes the
// single-parameter path when the parameter is a coordinate (the atom's
// structure-factor sums, its neighbour rows and its restraints are brought
// up to date) or a Biso (its temperature factors only). Every other call (no
// move, several moves, an occupancy, a U_ij, a parameter tied across atoms)
// computes everything again. The structure factors are brought up to date
// once per call, the neighbour tables once per call by the first of
// terms 5, 6 and 9.
#pragma once
#include <span>

namespace qv::structure_optimiser {

// The annealing's cost routine: values[0..n) are the refinable parameters
// (n = the refinable vector's count). On return the atoms of the run hold
// this configuration, Cost_Setup.term_cost the values of the terms that are
// on, and `cost` their weighted sum. Reports no failure.
void General_Cost_Function(std::span<const float> values, float& cost);

// Which path the last call took (for tests and the benchmark).
enum class Cost_Path { Full, Single_Coordinate, Single_Thermal };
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
