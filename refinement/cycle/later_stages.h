// Services of later stages that the cycle driver calls. Until a stage lands
// its entry point is declared here and the test programs link recorders;
// when it lands, its own header takes the place of its lines here.
#pragma once
#include <span>

namespace qv::reflections {
// Forms Wss_Pattern of pattern n and its correlated-residual statistics; the
// final-pass code is 0 in the cycles and 123 in the pass after convergence.
void Calc_Scor(int n, int cycle, int final_pass_code);
}  // namespace qv::reflections

namespace qv::results {
// Applies the shifts in VX to the parameters (with relaxation and limits)
// and lists the cycle.
void Write_Cycle_Results(int cycle, int final_pass_code);
// The low-pass filter of the background residual (refinement/results/
// fourier_filter.h, which the results folder builds above this one).
void Fourier_Filter(std::span<float> y, int n, float pts, int ignored, int nmax);
}  // namespace qv::results
