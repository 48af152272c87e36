#include "viewer3d/scene_writer.h"

#include "library/messages/message_windows.h"

namespace qv::viewer3d {

bool Write_Scene_File(std::string_view, const Quaternion&, std::string& why) {
  why = messages::Not_Built_Text("Write_Scene_File");
  return false;
}

}  // namespace qv::viewer3d
