// The checks of the last set-up stage and the calculation modes: the
// normal-matrix hole search with the count of refined atom parameters, the
// zero-count reset, the capacity test of a pattern, and the calculation mode
// of every pattern with its listing.
// Uses: the run tables, the run services, the observed data, the run arrays.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "refinement/tables/phase_tables.h"

namespace qv::setup {

// Per phase: refined-parameter numbers first found among its atoms.
inline std::array<int, tables::Max_Phases + 1> Refined_Atom_Params{};
// Per pattern: the calculation mode (0..18, names below); the cycles read
// the copy in the pattern tables.
inline std::array<int, tables::Max_Patterns + 1> Calc_Mode{};
inline std::array<int, tables::Max_Phases + 1> Phase_Calc_Mode{};

// The 19 names of the calculation modes, value 0 first (15 characters).
std::string_view Calc_Mode_Name(int mode);

// A background height whose codeword the job-options listing fixed because
// its point lies in an excluded region: the parameter number the codeword
// carried, the point (1..Nba) and its position, and the region.
struct Fixed_Background_Height {
  int pattern = 0, point = 0, number = 0;
  float position = 0.0f, low = 0.0f, high = 0.0f;
};
// Filled by the job-options listing of each run (emptied at its start).
inline std::vector<Fixed_Background_Height> Fixed_Background_Heights;

// Every number 1..NP looked for, in the order global parameters and phase
// parameters of each pattern, atom parameters, propagation-vector components
// (none are counted until the phase tables carry them), magnetic-domain
// populations. A missing number that only background heights fixed in
// excluded regions carried is refused naming the points, their parameter
// names and the regions; one whose atom codes the assignment of the codes
// cleared (a phase contributing to no pattern in use, the helical moment
// rule) names the parameter and the cause; any other missing one is
// reported with the line after it saying that no item of the job carries
// it, with the names of its neighbours. Either stops the
// program (" Hole(s) in the Normal Matrix ", or the background line when
// every missing number is a fixed height). Built as one pass over the slots
// into a first-hit table.
void Search_Normal_Matrix_Holes();
// Points with VAR <= 1.0E-6 (patterns without Int) get Y 1.0, VAR 1.0E6.
void Reset_Zero_Counts();
// NPTS + reflections (+ Laue reflections) >= MaxPOINT stops the program.
void Check_Capacity(int n);
// The profile models of pattern n that the cycles could not compute: a
// phase type without a structure-factor kernel, a March-Dollase G1 not above
// 0, a shift model of per-reflection coefficients on a pattern that is not
// in two-theta, a correction table that does not ascend. The first one found
// stops the run with its line.
void Check_Profile_Models(int n);

// The calculation modes and their listing on the output listing. A phase
// takes a faster routine only when its Str is 0 and its size and strain
// models (the phase line tables) are both isotropic (0).
void Set_Calculation_Modes();

}  // namespace qv::setup
