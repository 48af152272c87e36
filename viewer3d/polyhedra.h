// Coordination polyhedra around the atoms of a label. Not built in this
// version: a definition is refused and nothing is drawn.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "viewer3d/elements.h"

namespace qv::viewer3d {

// False, with the refusal in `why`.
bool Add_Scene_Polyhedra(std::string_view label, bool no_display, const std::optional<Rgba>& colour, bool edges,
                         const Rgba& edge_colour, float edge_width, std::string& why);
void Clear_Polyhedra();
void Draw_Scene_Polyhedra();

}  // namespace qv::viewer3d
