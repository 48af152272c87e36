// The editor, the terminal, the file manager, the user tools, the outside
// viewers (3DView, VESTA, Dysnomia) and the launcher's own dialogs.
// Uses: the settings, the current file, the program starts, the file
// types, the settings, script and dimensions dialogs, the kit's boxes.
#pragma once

namespace qv::launcher_shell {

// Carries out 40003, 40011, 40122, the tools 40117, 40112 and 40114,
// 40115, 40116, 40139, 40010, 40070 and 40071; false for another command.
bool Run_Outside_Command(int command);

}  // namespace qv::launcher_shell
