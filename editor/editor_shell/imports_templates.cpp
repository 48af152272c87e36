#include "editor/editor_shell/imports_templates.h"

#include "library/messages/message_windows.h"

namespace qv::editor_shell {

bool Choose_Cif_Structure_File() {
  messages::Show_Not_Built("Choose_Cif_Structure_File");
  return false;
}

bool Choose_Shelx_Structure_File() {
  messages::Show_Not_Built("Choose_Shelx_Structure_File");
  return false;
}

void Make_Calculation_Template(std::string_view) { messages::Show_Not_Built("Make_Calculation_Template"); }

void Edit_Resolution_File() { messages::Show_Not_Built("Edit_Resolution_File"); }

}  // namespace qv::editor_shell
