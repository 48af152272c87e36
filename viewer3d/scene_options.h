// Scene-wide settings that the scene file sets and the drawing reads.
#pragma once

namespace qv::viewer3d {

// Positions kept as given (not brought into the cell, no symmetry images)
// and the box made the atoms' bounding box.
inline thread_local bool Molecule_Mode = false;
// The largest maximum distance of the CONN lines (angstrom).
inline thread_local float Max_Conn_Distance = 1.9f;

}  // namespace qv::viewer3d
