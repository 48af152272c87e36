// The cycle driver's entry point for the statistics of a pattern (declared
// in later_stages.h), kept in its own object so that a test program that
// records these calls links its own instead.
#include "refinement/cycle/later_stages.h"
#include "refinement/cycle/pattern_statistics.h"

namespace qv::reflections {
void Calc_Scor(int n, int cycle, int final_pass_code) { cycle::Calc_Scor(n, cycle, final_pass_code); }
}  // namespace qv::reflections
