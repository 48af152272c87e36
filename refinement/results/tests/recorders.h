// Recorders of the stages that the cycle results reach through their table
// (results_stages.h). Linking recorders.cpp installs them: each appends
// "name(arguments)" to Calls.
#pragma once
#include <string>
#include <vector>

namespace qv::test {
inline std::vector<std::string> Calls;
}  // namespace qv::test
