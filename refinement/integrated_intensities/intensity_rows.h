// What the intensity calculations, simulations and summaries of an
// integrated-intensity phase share: its rows of the reflection arrays
// (phase after phase from MaxREFLX down, the λ/2 companions below all
// phases), its atom offset, its scale factors and domain fractions, the
// indices and (sin θ/λ)² of a row, and the weights of an observation.
// Uses: the run tables and arrays, the reflection code.
#pragma once
#include <array>
#include <string>

namespace qv::integrated_intensities {

// The phase slots of the 24 scale factors, in their order.
constexpr std::array<int, 24> Scale_Slots = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
constexpr int Half_Lambda_Slot = 35;  // x-Lamb1_2
constexpr int Metric_Slot = 6;        // the six reciprocal-metric coefficients from here

// Phase p in pattern n: rows `last` (the lowest) to `first` (the highest);
// none when last > first.
struct Phase_Rows {
  int first = 0, last = 1;
  int atom_offset = 0;
  int total = 0;  // T_all: the reflections of every phase of the pattern
};
Phase_Rows Rows_Of_Phase(int p, int n);

// Whether phase p takes part in the integrated intensities of pattern n
// (Irf +-4, or every phase under Cry 4).
bool Takes_Part(int p, int n);

// The λ/2 companions are computed for phase p in pattern n.
bool Half_Lambda_On(int p, int n);

// The λ/2 companions of phase p in pattern n (its rows with IWW not 0 when
// its switch is on), and those of the phases before it that take part: the
// companion m of phase p lies at row MaxREFLX - T_all - base - m, so that
// each phase keeps its own.
int Companion_Count(int p, int n);
int Companion_Base(int p, int n);

// The indices of row r of pattern n, its scattering vector (with the
// phase's propagation vector IHKL when `with_vector`), and (sin θ/λ)² from
// the phase's six metric coefficients.
struct Row_Indices {
  int hi[3] = {0, 0, 0};
  float h[3] = {0, 0, 0};
  float s2 = 0;
};
Row_Indices Indices_Of_Row(int r, int n, int p, bool with_vector = true);
float Metric_S2(int p, int n, const float h[3]);

// Scale factor s (1..24) of phase p in pattern n: value, multiplier,
// refined-parameter number.
struct Scale_Ref {
  float value = 0, m = 0;
  int number = 0;
};
Scale_Ref Scale_Factor(int p, int n, int s);

// The twin-domain fractions f(1..N) of phase p in pattern n from scale
// factors 2..N+1 with f(N) = 1 - the others (marked not refined); for N = 0
// the stored values. Entry 0 is unused.
std::array<Scale_Ref, 25> Domain_Fractions(int p, int n);

// The variance of an observation with σ `sigma`, observed Fo and
// calculated T at sin θ/λ q by the pattern's scheme Iwg, with the factor 2
// term `two_factor` (0.01 in the cycles, 0.04 in the summaries); G the
// extra factor of scheme 3.
float Observation_Variance(int n, int p, float Fo, float T, float sigma, float q, float two_factor, float& G);

// The refined parameters counted for phase p: the distinct parameter
// numbers of its atoms, its slots in every pattern and its domain set.
int Phase_Refined_Count(int p);

}  // namespace qv::integrated_intensities
