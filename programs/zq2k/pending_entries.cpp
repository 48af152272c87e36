// The starting-configuration searches the run driver calls for |Cry| 3
// (simulated annealing) and 2 (Monte Carlo or grid search) are not part of
// this build: such a job stops with a message naming what is missing rather
// than going on to a final output that no search produced.
#include "refinement/run/stages.h"
#include "refinement/run_services/run_messages.h"

namespace qv::searches {
void Anneal_Start_Config(int, int) {
  run_services::Stop_Warning_Box(
      " => The simulated-annealing search of a starting configuration (Cry = 3) is not available in this build", 1);
}
void Search_Start_Config_MC(int) {
  run_services::Stop_Warning_Box(
      " => The Monte Carlo or grid search of a starting configuration (Cry = 2) is not available in this build", 1);
}
}  // namespace qv::searches
