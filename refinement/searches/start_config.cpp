/*
 * Both entry points ignore their arguments and only pass Stop_Warning_Box a message that the
 * search is not available in this build, with the value 1.
 */
#include "refinement/searches/start_config.h"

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
