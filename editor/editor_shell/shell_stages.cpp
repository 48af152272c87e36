/*
 * Holds the one table of editor stages, built with the defaults on first use. Filling it also
 * gives the control-file reader its phase symmetry service if it has none.
 */
#include "editor/editor_shell/shell_stages.h"

#include "editor/editor_codes/stages.h"
#include "editor/editor_reader/read_control_file.h"
#include "editor/editor_writer/write_control_file.h"

namespace qv::editor_shell {

namespace {

// The editor's own stages where none is installed; the reader's phase
// symmetry set-up as well, unless the program installed its own.
Editor_Stages with_defaults(Editor_Stages s) {
  if (!s.Read_Control_File) s.Read_Control_File = [] { editor_reader::Editor_Read_Control_File(); };
  if (!s.Write_Control_File)
    s.Write_Control_File = [](std::string_view path, std::string& why) {
      return editor_writer::Editor_Write_Control_File(path, why);
    };
  if (!s.Set_Phase_Symmetry) s.Set_Phase_Symmetry = editor_codes::Phase_Symmetry_Stage;
  if (!editor_reader::Installed_Reader_Services().Set_Phase_Symmetry) {
    // The installed services are copied and only this member is changed, so the program's other
    // services stay in place.
    editor_reader::Reader_Services services = editor_reader::Installed_Reader_Services();
    services.Set_Phase_Symmetry = editor_codes::Reader_Phase_Symmetry;
    editor_reader::Install_Reader_Services(std::move(services));
  }
  return s;
}

Editor_Stages& stages() {
  static Editor_Stages s = with_defaults({});
  return s;
}

}  // namespace

// Replaces the whole table: a member left empty goes back to its default, not to the stage
// installed before.
void Install_Editor_Stages(Editor_Stages s) { stages() = with_defaults(std::move(s)); }
const Editor_Stages& Installed_Editor_Stages() { return stages(); }

}  // namespace qv::editor_shell
