#include "viewer3d/bonds.h"

#include "library/messages/message_windows.h"

namespace qv::viewer3d {

bool Add_Bond_Def(std::string_view, std::string_view, float, float, float, bool, const std::optional<Rgba>&,
                  std::string& why) {
  why = messages::Not_Built_Text("Add_Bond_Def");
  return false;
}

bool Add_Conn_Def(std::string_view, std::string_view, float, float, float, bool, const std::optional<Rgba>&,
                  std::string& why) {
  why = messages::Not_Built_Text("Add_Conn_Def");
  return false;
}

void Clear_Bond_Defs() {}

bool Set_Bonds_NoDisplay(bool, std::string& why) {
  why = messages::Not_Built_Text("Set_Bonds_NoDisplay");
  return false;
}

void Draw_Scene_Bonds() {}

}  // namespace qv::viewer3d
