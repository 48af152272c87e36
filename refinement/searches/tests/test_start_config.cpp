// The starting-configuration searches this build does not have: a job that
// asks for one stops with a message saying so, never passes as a finished run.
#include <gtest/gtest.h>

#include "refinement/searches/start_config.h"

using namespace qv;

TEST(SearchesDeathTest, JobsAskingForASearchStopNamingIt) {
  EXPECT_EXIT(searches::Anneal_Start_Config(1, 0), testing::ExitedWithCode(1),
              "simulated-annealing search of a starting configuration \\(Cry = 3\\) is not available");
  EXPECT_EXIT(searches::Search_Start_Config_MC(1), testing::ExitedWithCode(1),
              "Monte Carlo or grid search of a starting configuration \\(Cry = 2\\) is not available");
}
