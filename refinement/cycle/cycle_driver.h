// The least-squares cycles of a job: per cycle the backgrounds, the
// reflections per point, the point loop through the reflection and point
// routines of each pattern's kind, the integrated-intensity patterns (their
// intensities or simulations and summaries, through the stage table), the
// chi-square, the solution of the
// normal equations, the cycle results, the live plot and the stop request,
// and the convergence tests.
// Uses: the run tables and arrays, the normal equations, backgrounds and
// reflections per point of this folder, the run services, and the stages of
// its table (cycle_stages.h).
#pragma once

namespace qv::cycle {

// The routine pair of a pattern kind. The reflection routine prepares
// reflection k of pattern n and reports negative squared Gaussian or
// Lorentzian widths; the point routine computes point i (and may advance i)
// at abscissa x, adding into YC, VX and the upper triangle of RJAC; the
// optional end routine runs once after the pattern's points.
struct Pattern_Routines {
  void (*reflection)(int k, int n, bool& negative_gauss, bool& negative_lorentz) = nullptr;
  void (*point)(int& i, int n, float x) = nullptr;
  void (*end)(int n) = nullptr;
  bool present() const { return reflection != nullptr && point != nullptr; }
};

enum class Pattern_Kind { General, Optimised, Pseudo_Voigt, Time_Of_Flight, Energy_Dispersive };

// Installs the routines of a kind in place of those the table holds (the
// general, optimised, pseudo-Voigt, time-of-flight and energy-dispersive
// pairs stand from the start).
void Register_Pattern_Routines(Pattern_Kind kind, Pattern_Routines routines);
// The pairs that stand from the start, in place of any installed ones.
void Reset_Pattern_Routines();

// The pair that computes pattern n (by Uni and Calc_Mode); absent members
// when this build has none.
Pattern_Routines Routines_For_Pattern(int n);

// The point loop of one pattern by its kind, as the driver runs it.
void Calc_CW_Pattern(int n, bool& negative_gauss, bool& negative_lorentz);

// `status` is 0 on entry; it becomes 1 on strong divergence, a singular or
// non-finite diagonal, a non-finite chi-square or shift, and on a job this
// build cannot compute (refused before cycle 1 with one line naming why).
void Run_LSQ_Cycles(int& status, int NPAR);

}  // namespace qv::cycle
