// The kept solutions of a configuration search and the three operations on
// a phase's parameters that the annealing and the Monte Carlo search share.
// Column k of SOLUC holds the value of every limited parameter in kept
// solution k, dimensions::Solution_Costs(k) its cost, in ascending order
// (equal costs in order of arrival). Only the first occurrence of a
// parameter number in the walk (atoms, phase parameters, domain
// populations) carries its value; later ones move by their multiplier times
// the shift of the first (SHF).
// Uses: the run tables, the run arrays (SOLUC, NUMPAR, IANA, SHF, VLIM1,
// VLIM2, ILI), the run time's uniform random source, the run's messages.
#pragma once

namespace qv::searches {

// The kept-solution table has ten columns.
constexpr int Max_Kept_Solutions = 10;

// Nsolu within the table (0..10).
int Kept_Solution_Count();

// Keeps the configuration the model holds as solution k of pattern p's
// phase i (atoms off+1..off+nat): the solutions from k on move down one
// place (the last drops out). With `listing`, writes " -> Parameters of
// configuration no.: " and c (not for c = 1) and the parameters in rows of
// eight (numbers 8i9, values 8f9.4) to the message window. A k outside
// 1..Kept_Solution_Count() keeps nothing.
void Write_Config_Params(int p, int k, int c, int i, int off, int nat, float cost, bool listing);

// Puts kept solution 1 into the phase's places.
void Apply_Best_Solution(int p, int i, int off, int nat);

// Draws every limited parameter of the atoms and phase parameters of the
// phase uniformly between its limits, one deviate per parameter in walk
// order (the domain populations are not drawn).
void Set_Random_Config(int p, int i, int off, int nat);

}  // namespace qv::searches
