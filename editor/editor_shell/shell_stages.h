// The stages of the editor that the shell calls and that live beside or
// above it: the control-file reader (the editor's own reader unless
// replaced), and the writer with its code numbering, atom codewords and
// phase symmetry, which the program installs. A stage left empty refuses:
// it names the routine that is not built, and nothing is written.
// Uses: the editor's reader, the message windows.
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
  // Numbers the refined parameters from the codewords of the whole model
  // (reads and clears Code_Numbering_Flag).
  std::function<bool(std::string& why)> Assign_Refinement_Codes;
  // Before the numbering of a save: the codewords that the file would not
  // carry cleared (the writer's Editor_Clear_Unwritten_Codewords).
  std::function<void()> Clear_Unwritten_Codewords;
  // The numbering of a save: every flagged value numbered and the numbers
  // closed up whatever Aut says, so that the file holds no hole.
  std::function<bool(std::string& why)> Number_Codes_For_Save;
  // Rebuilds the atom codewords from parameter numbers and multipliers.
  std::function<bool(std::string& why)> Make_Atom_Codewords;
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
