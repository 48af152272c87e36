#include "viewer3d/polyhedra.h"

#include "library/messages/message_windows.h"

namespace qv::viewer3d {

bool Add_Scene_Polyhedra(std::string_view, bool, const std::optional<Rgba>&, bool, const Rgba&, float,
                         std::string& why) {
  why = messages::Not_Built_Text("Add_Scene_Polyhedra");
  return false;
}

void Clear_Polyhedra() {}

void Draw_Scene_Polyhedra() {}

}  // namespace qv::viewer3d
