// One formatted write of a list of items built at run time, for the listing
// lines whose item count depends on the job.
// Uses: the run time's edit formats.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::results {

// Writes `items` on `unit` under `fmt` (parsed once and kept); returns the
// I/O status.
int Write_Items(int unit, std::string_view fmt, const std::vector<runtime::Out_Item>& items);

// A listing column that shows its number whole: `v` in Fw.d, or with fewer
// decimals where that does not fit, or in ESw.(w-7) where no fixed form
// fits (w is at least 8). Asterisks never replace the number.
std::string Whole_Fixed(float v, int w, int d);

}  // namespace qv::results
