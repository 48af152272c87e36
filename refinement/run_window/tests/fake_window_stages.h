// Fakes of the live plot and of sequential mode for the shell's tests: each
// records its call; Set_Plot_Units sets the kit's areas and units as the live
// plot does, so that the zoom converts with the real scaling. Linking
// fake_window_stages.cpp puts them into the window's stage table
// (window_stages.h).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace run_window_test {

std::vector<std::string>& window_calls();
// Called by the fake Run_Sequential after it has recorded its call.
std::function<void()>& sequential_hook();

}  // namespace run_window_test
