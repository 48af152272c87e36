// The agreement statistics of a powder pattern after a cycle: profile
// R-factors with and without the background, the weighted residual,
// deviance, Durbin-Watson statistic, expected values, Chi2 and the
// goodness of fit, over all non-excluded points and over the points with
// Bragg contribution; the Berar-Lelann factor of the correlated residuals at
// the final pass; the statistics blocks of the listing, the summary and the
// R-factor file.
// Uses: the run tables (pattern items, statistics record, job controls), the
// run arrays, the background of a point and the reflections contributing to
// each point, the library's bisection, the run's messages, the edit formats.
//
// No item is ever stored as NaN or Inf: an item whose divisor is zero (no
// points, zero sums, zero degrees of freedom) is stored as 0, its bit set in
// the record's Undefined mask, with one warning line on the listing when it
// becomes undefined; a point whose variance is not positive takes weight 0,
// with one warning line per pattern.
#pragma once
#include <array>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/run_files_table.h"

namespace qv::cycle {

// The sums and R-factors of pattern n into its statistics record and
// Wss_Pattern (the residual of the points with Bragg contribution). When
// cycle is NCY or final_pass_code 123 also Scor, with its lines on the
// listing (7) and the summary (8).
void Calc_Scor(int n, int cycle, int final_pass_code);

// Degrees of freedom (from the cycle driver's counts and the refined
// parameters per pattern), Rexp, DW-exp, Dev*, Chi2 and the N-sigma of the
// goodness of fit of pattern n.
void Calc_Pattern_Statistics(int n);

// Refinement labels, per pattern ("L.S.", or "M.L." for Iwg 1).
using Refinement_Labels = std::array<runtime::Fixed_Text<4>, tables::Max_Patterns + 1>;

// The conventional expected R-factors of pattern n and the statistics block:
// the listing (7) when the lowest bit of listing_switch is set, the summary
// (8) and, with Rpa > 0, the R-factor file (2) when that of summary_switch is
// set, and the text pane always.
void Calc_Conventional_R(int n, int listing_switch, int summary_switch, int cycle, const Refinement_Labels& labels);

}  // namespace qv::cycle
