#include "viewer3d/moment_listing.h"

#include "library/messages/message_windows.h"

namespace qv::viewer3d {

bool List_Magnetic_Moments(int, std::string& why) {
  why = messages::Not_Built_Text("List_Magnetic_Moments");
  return false;
}

}  // namespace qv::viewer3d
