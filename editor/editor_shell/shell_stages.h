// The stages of the editor that the shell's load and save reach through a
// table: the control-file reader, the writer and the phase symmetry, each
// the editor's own routine unless replaced. The shell's tests replace them
// with a reader and writer of a small key file of their own. The shell calls
// the code numbering and the atom codewords directly.
// Uses: the editor's reader, writer and code stages.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qv::editor_shell {

struct Editor_Stages {
  // Reads the control file open on unit 1 into the model (reset by the
  // caller); failures through FindFMT_Error_Code or Editor_Error_State.
  std::function<void()> Read_Control_File;
  // Writes the model as the control file `path`, replacing it only after a
  // complete write. False with the reason (naming the file) otherwise; the
  // old file then stays as it was.
  std::function<bool(std::string_view path, std::string& why)> Write_Control_File;
  // Builds the phases' space groups, applies their constraints and, for -k
  // phases, regenerates the -k vectors (doubling the vector count).
  std::function<bool(bool debug, std::string& why)> Set_Phase_Symmetry;
};

// Installs the stages; empty members take their defaults.
void Install_Editor_Stages(Editor_Stages stages);
const Editor_Stages& Installed_Editor_Stages();

// The job-control flag that the code numbering reads and clears: set by
// New, Close, Load and Reload.
inline bool Code_Numbering_Flag = false;

}  // namespace qv::editor_shell
