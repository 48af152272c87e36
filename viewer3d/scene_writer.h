// The scene file written back (BKG, CELL, BOX, ROTAX, the group, atoms,
// bonds, the magnetic block, polyhedra). Not built in this version.
#pragma once
#include <string>
#include <string_view>

#include "viewer3d/view.h"

namespace qv::viewer3d {

// Writes nothing: false with the refusal in `why`.
bool Write_Scene_File(std::string_view file_name, const Quaternion& view, std::string& why);

}  // namespace qv::viewer3d
