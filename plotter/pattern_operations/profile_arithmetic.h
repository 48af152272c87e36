// Sums, averages and differences of loaded profiles into a new profile,
// the work behind the dialogs of Sum_Average_Profiles and
// Difference_Profiles (declared with the other commands in
// profile_operations.h).
// Uses: the plotter's profile list.
//
// Intensities are added in single precision in the order of the selection;
// x grids are compared exactly, and a value that is not a number never
// counts as equal. The new profile is a full copy of the first selected
// profile (of A for a difference) in which y, ymin, ymax, the variances,
// the title, the type and the file name are new. Its variances combine
// those of the profiles taken when every one of them carries them (a sum
// the sum of the variances, an average that sum over m^2, a difference
// var(A) + var(B)); when any lacks them the new profile has none.
#pragma once
#include <string>
#include <vector>

namespace qv::pattern_operations {

// The checks and the new profile for the ticked slots `selection`
// (ascending; mode 0 summation, any other value average). error false on
// success; true with the message otherwise, the list unchanged:
// "ERROR: No profile selected to make sum/average", "ERROR: Only one
// profile selected to make sum/average", "ERROR: The X step size of
// selected profiles are not equal", "ERROR: The points of selected profiles
// are at different positions ", "The maximum number of profiles has been
// attained!".
void Sum_Average_Selected(int mode, const std::vector<int>& selection, bool& error, std::string& message);

// The checks and the new profile A - B. error false on success; true with
// "Difference operation in PRF file is not permitted", "Size of selected
// profiles must be the same", "X arrays of each profiles are diferents" or
// "The maximum number of profiles has been attained!", the list unchanged.
void Difference_Of(int a, int b, bool& error, std::string& message);

// The item of slot k in the lists of the difference dialog: k in five
// characters, ". " and the trimmed file name, cut to 20 characters.
std::string Difference_List_Item(int k);

}  // namespace qv::pattern_operations
