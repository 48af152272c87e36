// The windowed front end gtoluvern: form 101 filled from and read into the
// store, its commands, and the program's event loop on the GUI kit.
#pragma once
#include "platform/guikit/resources.h"
#include "representations/irreps_frontend/smb_dialog_store.h"

namespace qv::irreps_frontend {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Dialog = 101;
inline constexpr int Main_Toolbar = 30101;

const guikit::Resource_Set& Irreps_Resources();

// The program-wide store of the form.
Irreps_Dialog_Store& Irreps_Store();

void Fill_Irreps_Dialog();
// Form into store; each failed check shows its message and sets error_flag.
void Check_Irreps_Dialog();
void Update_Atom_Grid_Rows();
// <file_code>.<extension> in the kit's text editor until its close request.
// Exit and the main window's close end it and are handled by the main loop
// next; every other event is discarded.
void View_Bsr_Output(const std::string& extension);

// The program: start-up, the event loop and shut-down. Returns the exit status.
int Irreps_Gui_Main();

}  // namespace qv::irreps_frontend
