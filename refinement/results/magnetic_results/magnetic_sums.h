// The end of the magnetic results of a phase: the sums of its moment
// restraints and, for a phase with a magnetic space group, the
// magnetization per unit cell from the moment table, on the main listing
// (unit 7) and the summary (unit 8).
// Uses: the run tables (restraint summaries, the moment table), the phase's
// magnetic group, the moment forms, the edit formats.
#pragma once
#include <vector>

#include "refinement/results/magnetic_results/moment_forms.h"

namespace qv::magnetic_results {

// Phase p whose atom loop met n atoms with moments (entries 1..n of the
// moment table).
void Write_Magnetic_Sums(int p, int n, const Moment_Cell& cell, bool main_switch, bool summary_switch);

// The magnetization per unit cell along a, b, c and its standard deviation
// over the `multip` moment matrices (rot[o][i][j], row i + 1, column j + 1).
struct Magnetization {
  Vec3 M{}, sigma{};
};
Magnetization Cell_Magnetization(int p, int n, int multip, const std::vector<Mat3>& rot);

}  // namespace qv::magnetic_results
