// The error box of the density models and the flipping-ratio sums, through
// the run's message sinks (the console build has no GUI kit): the box
// titled "Error Message" and, for the models, the framed lines " ****",
// " **** ERROR: " + text, " ****" in the text window. The run goes on.
// Uses: the run messages.
#pragma once
#include <string_view>

namespace qv::magnetic_factors {

void Show_Model_Error(std::string_view text, bool framed_lines);

}  // namespace qv::magnetic_factors
