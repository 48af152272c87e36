// The structure files of the final output: no phase item asks for one that
// is not written.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_exports/end_of_run_structures.h"

using namespace qv::structure_exports;

namespace {

TEST(EndOfRunStructures, NoPhaseItemIsRefused) {
  auto& J = qv::tables::Job_Controls;
  const int nph = J.Nph;
  J.Nph = 2;
  for (int jdi : {0, 1, -1, 2, -2, 3, 4}) {
    qv::tables::Phase_Tables(2).Jdi = jdi;
    EXPECT_EQ(Unbuilt_Structure_File_Request(), "") << jdi;
  }
  qv::tables::Phase_Tables(2).Jdi = 0;
  J.Nph = nph;
}

}  // namespace
