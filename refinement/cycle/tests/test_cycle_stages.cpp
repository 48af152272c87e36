// The cycles' stage table before the program installs the stages above the
// cycles: a call through such an entry stops the run naming the entry
// instead of calling nothing.
#include <gtest/gtest.h>

#include <string>

#include "refinement/cycle/cycle_stages.h"
#include "refinement/run_services/tests/stop_outcome.h"

namespace {

TEST(CycleStages, EntriesAboveTheCyclesStopUntilInstalled) {
  const qv::cycle::Cycle_Stages stages;  // as a program that installed nothing
  const std::string fault = " => Program fault: the stage ";
  auto got = run_services_test::Outcome_Of([&] { stages.Write_Cycle_Results(1, 0); });
  EXPECT_EQ(got.box, fault + "Write_Cycle_Results was not installed before the run");
  EXPECT_EQ(got.status, 1);
  got = run_services_test::Outcome_Of([&] { stages.Write_Intensity_Summary(1, 1, 2, 1); });
  EXPECT_EQ(got.box, fault + "Write_Intensity_Summary was not installed before the run");
  EXPECT_EQ(got.status, 1);
}

}  // namespace
