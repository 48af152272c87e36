// The scratch file a fuzz target writes its input into, removed at the end.
#pragma once
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"

namespace reciprocal_fuzz {

inline const std::string& scratch_name() { return fuzz::scratch_file_name("kavrel"); }

inline void write_scratch(std::string_view text) { fuzz::write_scratch_file(text, "kavrel"); }

}  // namespace reciprocal_fuzz
