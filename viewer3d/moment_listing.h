// The listing of the magnetic structure: the model (lattice, propagation
// vectors, operators with their magnetic parts) and, per magnetic atom,
// every generated position, every translation that puts it in the box, the
// moment of each term and the total with its modulus.
// Uses: magnetic_model.h, moment_arrows.h (Cartesian moments),
// scene_frame.h, platform/runtime (edit formats, units).
#pragma once
#include <string>
#include <vector>

namespace qv::viewer3d {

// The records of the listing ("No moments found" alone without magnetic
// atoms).
std::vector<std::string> Magnetic_Moment_Records();
// Writes them to the open unit; the I/O status of the first failed write,
// else 0.
int List_Magnetic_Moments(int unit);

}  // namespace qv::viewer3d
