// LumiKarCon, the crystallographic calculator: its main program, with the
// log file and the principal menu.
// Uses: the calculator's console layer and state, the five sub-menus, the
// suite's time stamp and the run time's units.
#pragma once
#include <span>

#include "calculators/crystal_calculator/calculator_console.h"

namespace qv::crystal_calculator {

// The principal menu's options "1" to "5", in the order of its lines.
std::span<const Menu_Entry> Principal_Menu_Entries();

// The program: opens "LumiKarCon.log" for appending (created when missing)
// and writes its four-line header, the log's first entry (each entry is
// appended whole, Write_Log_Entry, so two runs in one folder keep theirs); runs the principal menu until a blank
// answer or "0"; closes the log, pauses with " => Press <enter> to close the
// program ..." and clears the screen. A log file that cannot be opened is
// said on the console (then the pause), and the run goes on without it.
// Returns the exit status: 0, or Input_Ended_Status when the console input
// ended at a question, which is then named on standard error.
int Crystal_Calculator_Main();

// The part of the program after the log file is settled: the principal menu
// on the log state of Calculator, then the closing of the log, the closing
// pause, the clearing and the status, as above. Crystal_Calculator_Main ends
// with it; a fuzz run calls it with the log on a memory unit.
int Run_Calculator_Session();

}  // namespace qv::crystal_calculator
