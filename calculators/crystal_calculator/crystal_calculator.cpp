/*
 * Runs a calculator session from start to exit status. Crystal_Calculator_Main resets the shared
 * state, tries to open the log and passes control to Run_Calculator_Session, which runs the
 * principal menu, closes the log and turns an early end of the input into a nonzero status. The
 * session also works without a log, because the log routines do nothing while log_open is false.
 */
#include "calculators/crystal_calculator/crystal_calculator.h"

#include <array>
#include <string>
#include <string_view>

#include "calculators/crystal_calculator/atomistics_menu.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/chemical_menu.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "calculators/crystal_calculator/reflections_menu.h"
#include "calculators/crystal_calculator/space_group_menu.h"
#include "library/instruments/console_messages.h"
#include "library/math/system_utilities.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

constexpr std::array<std::string_view, 9> menu_head = {
    " ",
    "     GENERAL CRYSTALLOGRAPHY CALCULATOR ",
    " ",
    "     Principal Menu ",
    " ======================",
    " ",
    " ",
    " [0] Exit",
    " ",
};

constexpr std::array<Menu_Entry, 5> menu_entries = {{
    {"1", " [1] Space Groups", Space_Group_Menu},
    {"2", " [2] Reflections", Reflections_Menu},
    {"3", " [3] Atomistics Calculations", Atomistics_Menu},
    {"4", " [4] Chemical Information", Chemical_Menu},
    {"5", " [5] Geometry calculations", Geometry_Menu},
}};

// Appending an empty text tests the file before any result depends on it. On failure log_open
// stays false and the session goes on.
void open_log() {
  // The file is made when missing and appended to entry by entry; the lines
  // of an entry gather on a memory unit.
  if (runtime::Append_To_File(Log_File_Name, {}) != runtime::Io_Ok) {
    Write_Line(" => The log file " + std::string(Log_File_Name) + " cannot be opened: results go to the screen only");
    Pause();
    return;
  }
  runtime::Connect_Unit_To_Memory(Log_Unit);
  // The unit is connected and this flag set before the heading is written, since Write_Log_Line
  // drops lines while the flag is off.
  Calculator.log_open = true;
  Calculator.log_file = Log_File_Name;
  Write_Log_Line(" LOG-file of the program: LumiKarCon");
  Write_Log_Line(" ===================================");
  // The suite's stamp "#   Date: dd/mm/yyyy  Time: hh:mm:ss.sss", with the
  // arrow of a log line in place of its "#  ".
  runtime::Fixed_Text<40> stamp;
  math::Write_Time_Stamp(stamp.ref());
  Write_Log_Line(" =>" + std::string(stamp.trimmed().substr(3)));
  Write_Log_Line("  ");
}

}  // namespace

std::span<const Menu_Entry> Principal_Menu_Entries() { return menu_entries; }

int Crystal_Calculator_Main() {
  // The reset comes first because it also clears the log fields that open_log sets.
  Reset_Calculator_State();
  Calculator.clear_command = "cls";
  open_log();
  return Run_Calculator_Session();
}

int Run_Calculator_Session() {
  Run_Menu(menu_head, menu_entries, Calculator.principal_answer);
  if (Calculator.log_open) {
    // Lines written since the last question exist only on the memory unit, so they are appended
    // before it closes.
    Write_Log_Entry();
    runtime::Close_Unit(Log_Unit);
    Calculator.log_open = false;
  }
  instruments::Console_Pause_Read(" => Press <enter> to close the program ...");
  Clear_Screen();
  runtime::Flush_Unit(6);
  if (!Calculator.input_ended) return 0;
  // Written after the screen is cleared, so that the message stays visible.
  runtime::Write_Record(0, " => LumiKarCon: the console input ended at the question \"" + Calculator.ended_at + "\"");
  runtime::Flush_Unit(0);
  return Input_Ended_Status;
}

}  // namespace qv::crystal_calculator
