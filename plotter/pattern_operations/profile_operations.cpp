/*
 * Clears the file name and the run flag of a PDF input request and then shows a not-built message,
 * so both outputs are defined on return.
 */
#include "plotter/pattern_operations/profile_operations.h"

#include "library/messages/message_windows.h"

namespace qv::pattern_operations {

namespace {
void refuse(std::string_view routine) { messages::Show_Not_Built(routine); }
[[maybe_unused]] void refuse(std::string_view routine, bool& error, std::string& message) {
  messages::Refuse_Not_Built(routine, error, message);
}
}  // namespace

void Write_PDF_CFL_File(std::string& file, bool& run) {
  file.clear();
  run = false;
  refuse("Write_PDF_CFL_File");
}

}  // namespace qv::pattern_operations
