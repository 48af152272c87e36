// VenoKal, the single-crystal data-reduction program: its run from the
// command line to the three output files.
// Uses: every step of this folder.
#pragma once

namespace qv::reduction {

// The whole run; returns the exit status (0 done, 1 stopped on an error,
// 4 the console input ended at a question).
int Data_Reduction_Main();

}  // namespace qv::reduction
