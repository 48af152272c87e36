// The console layer of the calculator: every screen writes and asks through
// these routines, never through the units directly.
// Uses: the calculator's state, the console pause and screen clearing of the
// instrument module, Set_SpaceGroup, and the run time's units.
//
// The console is unit 6 (output) and unit 5 (input); a test connects them to
// memory units. Lines are written exactly as given, trailing blanks of a
// literal kept. A prompt is written without a line end.
//
// End of input: the first question that meets the end of the console input
// records its prompt in Calculator.ended_at and sets Calculator.input_ended;
// that question and every later one read as a blank answer, so each menu and
// option loop leaves by its blank-answer path. Pauses at the end of the input
// return at once.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "library/spacegroups/symmetry_types.h"

namespace qv::crystal_calculator {

// One console line, as given.
void Write_Line(std::string_view text);
// One line of the log file, as given (nothing when the log is not open).
// The log's lines (these and what other modules write on Log_Unit, a memory
// unit) go to the file as entries: the lines written since the last wait
// for the console.
void Write_Log_Line(std::string_view text);

// The log's lines since the last entry, appended to Calculator.log_file with
// one write (runtime::Append_To_File), so that each entry lands whole when
// two runs write one log at once. Every question and pause calls it before
// it waits, and the end of the session. A write that fails is
// Log_Write_Failed.
void Write_Log_Entry();
// The line on the console, then in the log.
void Write_Line_And_Log(std::string_view text);
// A free-format line: one blank, then the items as given.
void Write_Free_Line(std::string_view items);

// Tells the user, once, that the log file failed on a write and is closed;
// the run goes on with the screen only. For routines that write the log
// through another module and get an I/O status back.
void Log_Write_Failed();

// Clears the screen (only when standard output is a terminal).
void Clear_Screen();

// Writes the prompt without a line end and reads one line, of which the first
// `width` characters count, left-adjusted and padded with blanks to `width`.
// At the end of the input: blanks (see above).
std::string Ask_Text(std::string_view prompt, int width);

// Writes the prompt without a line end and reads the values in free format
// (blanks or commas between them, blank lines passed over, what follows the
// last value ignored). A line that does not read as the values writes the
// prompt again and reads again. False at the end of the input: the values
// are then left as they were and must not be used.
bool Ask_Integer(std::string_view prompt, int& value);
bool Ask_Reals(std::string_view prompt, std::span<double> values);
// The integers first, then the reals, all from one free-format read.
bool Ask_Values(std::string_view prompt, std::span<int> ints, std::span<double> reals);

// A number typed at the keyboard after a prompt written once: empty lines
// are passed over until a line with something on it comes, and the first
// value of that line is read in free format. Read: `value` holds it (a
// finite number); Bad: the line holds no such number (value unchanged);
// Ended: the console input ended (recorded as at every question).
enum class Keyboard_Answer { Read, Bad, Ended };
Keyboard_Answer Ask_Keyboard_Integer(std::string_view prompt, int& value);
Keyboard_Answer Ask_Keyboard_Real(std::string_view prompt, double& value);

// " => Press <enter> to continue ..." through the console pause.
void Pause();

// The prompts of the space-group question.
inline constexpr std::string_view Space_Group_Prompt = " Space Group (HM/Hall/Num): ";
inline constexpr std::string_view Arrow_Space_Group_Prompt = " => Space Group (HM/Hall/Num): ";

enum class Group_Answer { Leave, Refused, Built };

// The space-group question, answered in `width` characters (20 unless an
// option says otherwise): a blank answer is
// Leave; otherwise the left-adjusted answer builds `group` with
// Set_SpaceGroup (no mode). A refusal writes its message without trailing
// blanks as one line and pauses (Refused: the screen starts again).
// `symbol`, when given, receives the 20-character answer.
Group_Answer Ask_Space_Group(symmetry::SpaceGroup_Type& group, std::string_view prompt = Space_Group_Prompt,
                             std::string* symbol = nullptr, int width = 20);

// One option of a menu: the answer that chooses it, its menu line and the
// routine it runs. A menu is a table of these, in the order of its lines.
struct Menu_Entry {
  std::string_view answer;
  std::string_view line;
  void (*run)();
};

// A menu loop: clears the screen, writes the head lines, the option lines
// of `entries` and " ", asks " OPTION: " in the width of `answer`; a blank
// answer or "0" returns; an answer equal to an entry's runs it and draws the
// menu again; any other answer draws the menu again.
template <int N>
void Run_Menu(std::span<const std::string_view> head, std::span<const Menu_Entry> entries,
              runtime::Fixed_Text<N>& answer);

// The loop of Run_Menu on a text answer of any width.
void Run_Menu_Loop(std::span<const std::string_view> head, std::span<const Menu_Entry> entries, int width,
                   runtime::Text_Ref answer);

template <int N>
void Run_Menu(std::span<const std::string_view> head, std::span<const Menu_Entry> entries,
              runtime::Fixed_Text<N>& answer) {
  Run_Menu_Loop(head, entries, N, answer.ref());
}

}  // namespace qv::crystal_calculator
