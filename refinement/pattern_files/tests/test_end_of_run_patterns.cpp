// The pattern files of the final output that this build does not write:
// those a job asks for by an item of its control file stop the run naming the
// file (the job is refused before its run; this is the guard should one be
// reached), the others return without a word.
#include <gtest/gtest.h>

#include <string>

#include "refinement/pattern_files/end_of_run_patterns.h"
#include "refinement/run_services/tests/stop_outcome.h"

using namespace qv::pattern_files;

namespace {

TEST(EndOfRunPatterns, RequestedFilesStopNamingThemOthersWriteNothing) {
  const std::string na = " => Not available in this version: ";
  run_services_test::Expect_Stand_Ins({
      {"Write_Anomalous_Difference", [] { Write_Anomalous_Difference(2, 1, 60, 60); }, na + "the anomalous-difference files"},
      {"Write_Anomalous_Simulation", [] { Write_Anomalous_Simulation(2, 1, 60); }, na + "the anomalous-difference files"},
      {"Write_Plot_Pl_Files", [] { Write_Plot_Pl_Files(10, 0.0f, 100.0f); }, na + "the plot-file pairs"},
      {"Write_Grace_Project", [] { Write_Grace_Project(10, 100.0f, 60); }, na + "the Grace project file"},
      {"Write_Igor_Waves", [] { Write_Igor_Waves(10, 1, 60); }, na + "the IGOR text file"},
      {"Write_Calc_Pattern", [] { Write_Calc_Pattern(1, 100.0f); }, ""},
      {"Write_Pattern_Blocks", [] { Write_Pattern_Blocks(1); }, ""},
      {"Write_Spin_Density_File", [] { Write_Spin_Density_File(1, 1, 0, 2); }, ""},
      {"Write_Array_Dimensions", [] { Write_Array_Dimensions(7); }, ""},
  });
}

}  // namespace
