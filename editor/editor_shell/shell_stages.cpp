#include "editor/editor_shell/shell_stages.h"

#include "editor/editor_reader/read_control_file.h"
#include "library/messages/message_windows.h"

namespace qv::editor_shell {

namespace {

Editor_Stages with_defaults(Editor_Stages s) {
  if (!s.Read_Control_File) s.Read_Control_File = [] { editor_reader::Editor_Read_Control_File(); };
  if (!s.Write_Control_File)
    s.Write_Control_File = [](std::string_view, std::string& why) {
      why = messages::Not_Built_Text("Editor_Write_Control_File") + ": nothing was written";
      return false;
    };
  if (!s.Assign_Refinement_Codes)
    s.Assign_Refinement_Codes = [](std::string& why) {
      why = messages::Not_Built_Text("Editor_Assign_Refinement_Codes");
      return false;
    };
  if (!s.Make_Atom_Codewords)
    s.Make_Atom_Codewords = [](std::string& why) {
      why = messages::Not_Built_Text("Editor_Make_Atom_Codewords");
      return false;
    };
  if (!s.Set_Phase_Symmetry)
    s.Set_Phase_Symmetry = [](bool, std::string& why) {
      why = messages::Not_Built_Text("Editor_Set_Phase_Symmetry");
      return false;
    };
  return s;
}

Editor_Stages& stages() {
  static Editor_Stages s = with_defaults({});
  return s;
}

}  // namespace

void Install_Editor_Stages(Editor_Stages s) { stages() = with_defaults(std::move(s)); }
const Editor_Stages& Installed_Editor_Stages() { return stages(); }

}  // namespace qv::editor_shell
