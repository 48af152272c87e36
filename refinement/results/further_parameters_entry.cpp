// Update_Further_Parameters on its own, so that tests may record it.
#include "refinement/results/further_parameters.h"
#include "refinement/results/later_parts.h"

namespace qv::results {

void Update_Further_Parameters(int n, int i, bool main_switch, bool summary_switch) {
  Bound_And_List_Further_Parameters(n, i, main_switch, summary_switch);
}

}  // namespace qv::results
