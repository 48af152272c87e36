#include "refinement/integrated_intensities/laue_reflections.h"

#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"

namespace qv::integrated_intensities {

void Prepare_Laue_Reflections() {
  for (int n = 1; n <= tables::Max_Patterns; ++n)
    if (tables::Pattern_Tables(n).Uni == 10) {
      run_services::Stop_Warning_Box(
          runtime::Format_Text("(a,i2,a)", {" => Pattern", n,
                                            " holds Laue single-crystal data (Uni 10): the preparation of Laue "
                                            "reflections is not built yet"}),
          1);
      return;
    }
}

}  // namespace qv::integrated_intensities
