// The listing of the magnetic structure with the moments of every generated
// position. Not built in this version.
#pragma once
#include <string>

namespace qv::viewer3d {

// Writes nothing: false with the refusal in `why`.
bool List_Magnetic_Moments(int unit, std::string& why);

}  // namespace qv::viewer3d
