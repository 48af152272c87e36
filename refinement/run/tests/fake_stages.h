// Fakes of the stages a run calls, for the tests of the run driver: each
// records its call and then does what the test asked of it. Linking
// fake_stages.cpp puts them into the run's stage table (run_stages.h).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace run_test {

struct Fake_Stages {
  std::vector<std::string> calls;
  std::function<void()> read;               // after the recorded Read_Control_File
  std::function<void()> setup;              // after the recorded Setup_Run
  std::function<void(int& error)> cycles;   // after the recorded Run_LSQ_Cycles
  std::function<void()> final_output;       // after the recorded Write_Final_Output
};

// The one set of fakes; Reset_Fakes empties it.
Fake_Stages& fakes();
void Reset_Fakes();
// Puts the fakes into the run's stage table (done once when the program starts).
void Install_Fakes();

}  // namespace run_test
