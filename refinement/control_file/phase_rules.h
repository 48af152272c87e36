// The refusal hook of phase kinds that cannot be read (none in this build).
// The presence rules of the phase blocks, shared by reader and writer (and
// with the editor), are those of library/pcr_rules/line_rules.h.
#pragma once
#include <string>

namespace qv::control_file {

// Empty when phase n can be read with what is built; otherwise the line of
// the refusal (code 100), naming the phase, its Jbt and what is missing.
std::string Phase_Refusal(int n, bool after_header);

}  // namespace qv::control_file
