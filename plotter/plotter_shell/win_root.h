// The root window handler: every message of the main window (window 0), its
// command table with the reporting rule and the refresh of each row, the
// mouse routing by plot mode and mouse-move action, the file dialogs of the
// open commands, the About dialog and the exit sequence.
// Uses: the plotter's tables, the plot engine, the file readers and
// writers, the pattern operations, the x-space conversions, the windows of
// the neighbouring parts, the commands, outside programs and mouse handlers
// of this folder, the kit.
#pragma once
#include <string_view>

namespace qv::plotter_shell {

// Handles Current_Message (its window is 0).
void Ihand_WinRoot();

// The reporting rule: with the flag set and the trimmed message other than
// "Cancelled", the message in the error box. True when the flag is clear.
bool Report(bool error, std::string_view message);

// Whether the command number has a row; the row run on its own.
bool Has_Command_Row(int command);
void Run_Command(int command);

// The directory memory, the recent files, the main window closed; the
// message loop ends after this message (Program_Ending).
void Exit_Sequence();

// "Fault: /kserp_win_root/Ihand_WinRoot/17 Unknown MoveMode " for a
// MoveMode outside 0..5.
[[noreturn]] void Unknown_MoveMode();

}  // namespace qv::plotter_shell
