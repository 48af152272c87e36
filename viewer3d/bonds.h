// Bond definitions (by atom labels or by chemical symbols) and their
// drawing. Not built in this version: a definition is refused and nothing
// is drawn.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "viewer3d/elements.h"

namespace qv::viewer3d {

// False, with the refusal in `why`: bond definitions are not built yet.
bool Add_Bond_Def(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius,
                  bool no_display, const std::optional<Rgba>& colour, std::string& why);
bool Add_Conn_Def(std::string_view species1, std::string_view species2, float dmin, float dmax, float radius,
                  bool no_display, const std::optional<Rgba>& colour, std::string& why);
void Clear_Bond_Defs();
// False, with the refusal in `why`.
bool Set_Bonds_NoDisplay(bool hide, std::string& why);
void Draw_Scene_Bonds();

}  // namespace qv::viewer3d
