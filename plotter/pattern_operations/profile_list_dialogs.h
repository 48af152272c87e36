// The dialogs on the profile list as a whole: deleting (138), sorting
// (142), choosing what is shown (119, "GRAPH SHOW") and fixing the plot
// window (193). Delete_Profiles, Sort_Profiles, ShowProfile_Config and
// Focus_Profile are declared with the other commands in
// profile_operations.h.
// Uses: the plotter's profile list, display flags and plot limits, the plot
// engine's redraw and list reset, the buffer-file writer, the kit's grids.
//
// A deletion moves each kept profile's shown and calculated-curve flags
// with its records, as sorting does; the freed slots get the flags of an
// empty list (shown, no calculated curve).
#pragma once
#include <string>
#include <vector>

namespace qv::pattern_operations {

// The rows of grid 1290 (dialog 142 loaded and current) from the list, with
// keys[k - 1] in the "Custom" column (0 where keys is short).
void Fill_Sort_Grid(const std::vector<float>& keys);

// The profiles whose flag (flags[k - 1], 1 = delete) is set are removed and
// the others close up in their order; deleting all empties the list.
void Delete_Flagged_Profiles(const std::vector<int>& flags);

// The confirmation text of a deletion, cut at 500 characters.
std::string Delete_Confirmation(const std::vector<int>& flags);

}  // namespace qv::pattern_operations
