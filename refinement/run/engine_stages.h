// The one place where a program hands the engine's higher stages to the
// lower ones that call them: the cycle results and the integrated-intensity
// summaries to the cycles, the magnetic results to the cycle results. Each
// refinement program calls it once at start, before its first run.
// Uses: the stage tables of the cycles and of the cycle results, the cycle
// results, the integrated-intensity summaries and the magnetic results.
#pragma once

namespace qv::run {

// Fills the entries of the lower stages' tables that reach a stage above
// them. Until it is called, a run that reaches one of them stops with a
// message naming the entry.
void Install_Engine_Stages();

}  // namespace qv::run
