// Profiles moved or rescaled in place: the offset of chosen profiles (105),
// the linear scaling of X or Y about a fixed reference (154, 152), the
// staggered shift of all profiles (143) and the normalisation to a common
// monitor (146). The dialog entries are declared with the other commands in
// profile_operations.h; the changes themselves are here.
// Uses: the plotter's profile list and shared flags, the kit's grids.
//
// A change that would leave a non-finite x, y, limit or region changes
// nothing and is refused.
#pragma once
#include <string>
#include <vector>

namespace qv::pattern_operations {

inline constexpr std::string_view Same_Reference_Message = "The present value must differ from the reference value";
inline constexpr std::string_view Not_Finite_Message = "ERROR: the result would not be a finite number";

// selected[k - 1] == 1 chooses profile k. False with the message when
// refused.
bool Offset_Selected(const std::vector<int>& selected, float dx, float dy, std::string& message);
// axis 'x' or 'y': v := a v + b with a = (q - r)/(p - r), b = r (p - q)/(p - r).
bool Scale_Selected(char axis, const std::vector<int>& selected, float r, float p, float q, std::string& message);
// Profile k moved by (k - 1)(new - last); the last shifts become the new ones.
bool Shift_All(float sx, float sy, std::string& message);
// Every y times n / monitor; the monitors stay.
bool Normalize_All(float n, std::string& message);

}  // namespace qv::pattern_operations
