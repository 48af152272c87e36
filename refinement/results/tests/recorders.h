// Recorders of the later steps that the cycle results call: each call is
// appended to Calls as "name(arguments)".
#pragma once
#include <string>
#include <vector>

namespace qv::test {
inline std::vector<std::string> Calls;
}  // namespace qv::test
