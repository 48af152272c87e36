// gvark_nel's runs: the Run command (take, write, run Vark_Nel, show its
// result, reload), the result files in the kit's text window and VESTA on
// the structure file that the run leaves. Both programs start by argument
// vector through the kit's runner, never through a shell.
// Uses: the GUI kit (runner, dialogs, cursor, child windows, message box),
// platform/os (the command-text splitter), the message windows, this
// folder's job and dialog.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv::bond_valence_job {

// Run: take the dialog; when no check failed, write the job file, run
// Vark_Nel and show code + ".bvs" (not after a run that did not start or
// ended with a non-zero status), then reload the job file. After a failed
// check or write nothing is reloaded: the dialog keeps what was typed.
void Run_Command();
// ["vark_nel", code] (the path when the code is blank) in the current
// directory, hidden and waited for, under the wait cursor and box 105.
// True when the program ran and ended with status 0; otherwise the failure
// has been shown.
bool Run_Bond_Valence(std::string_view program);
// Shows code + "." + extension, or `name` when given, in the child window
// "Vark_Nel Text Editor", waited on until it is closed.
void View_Text_File(std::string_view extension, std::optional<std::string_view> name = std::nullopt);
// VESTA's setting split into words, then code + "_str.vesta", not waited
// for; a missing structure file is said in the "Info_Message" box.
void Run_Vesta_Viewer();

}  // namespace qv::bond_valence_job
