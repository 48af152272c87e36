// Recorders of the stages that the cycle results and the final output reach
// through their table (results_stages.h). Linking recorders.cpp installs
// them: the steps of the cycle results append "name(arguments)" to Calls, the
// exporters of the final output report "name(arguments)" to its trace.
#pragma once
#include <string>
#include <vector>

namespace qv::test {
inline std::vector<std::string> Calls;
}  // namespace qv::test
