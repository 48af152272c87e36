/*
 * Answers both numor commands defined here with the library's not-built message, passing on the
 * command's name, and leaves the profile list as it stands.
 */
#include "plotter/datafiles/plotter_files.h"

#include "library/messages/message_windows.h"

namespace qv::datafiles {

namespace {
void refuse(std::string_view routine) { messages::Show_Not_Built(routine); }
[[maybe_unused]] void refuse(std::string_view routine, bool& error, std::string& message) {
  messages::Refuse_Not_Built(routine, error, message);
}
}  // namespace

void Open_Numor_Files() { refuse("Open_Numor_Files"); }
void View_Numor_Header() { refuse("View_Numor_Header"); }

}  // namespace qv::datafiles
