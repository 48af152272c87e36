// The scene file written back: BKG, CELL, BOX, ROTAX, the group (SPACEG, or
// one GENR line per operator of a group built from texts), the atoms, the
// bond definitions, the magnetic block between "{" and "}" and one POLY
// line per polyhedra set, in fixed-width fields that the reader reads back.
// Uses: every part of the scene, view.h (Quaternion_To_Axis_Angle),
// viewer_main.h (the file open in the editor), platform/runtime (edit
// formats).
//
// So that a saved file always reads back as the same scene: a blank always
// separates a label from the species (or a name from the next) and each
// number from the item before, a number that needs its whole field (or
// more) goes into a wider field with its blank, and the file is written
// under a temporary name beside the target and renamed over it only when
// complete, so that a failed write leaves the old file as it was.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "viewer3d/view.h"

namespace qv::viewer3d {

inline thread_local bool Scene_Error = false;
inline thread_local runtime::Fixed_Text<80> Scene_Error_Message;

// The lines of the file in order.
std::vector<std::string> Scene_File_Lines(const Quaternion& view);
void Write_Scene_Atoms(std::vector<std::string>& lines);
void Write_Scene_Bonds(std::vector<std::string>& lines);
void Write_Scene_Magnetic(std::vector<std::string>& lines);
void Write_Scene_Polyhedra(std::vector<std::string>& lines);

// False (Scene_Error and its message set, the message also in `why`, the
// file untouched) when the file is open in the editor or in a unit of the
// program, or cannot be written.
bool Write_Scene_File(std::string_view file_name, const Quaternion& view, std::string& why);

}  // namespace qv::viewer3d
