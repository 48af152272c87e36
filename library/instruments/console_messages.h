// Console messages shared by the console programs: the error report that may
// stop the program, the arrow message, the plain console line, the pause
// between screens and the screen clearing.
// Uses: the run time's units (5 and 6 are the console) and its stop path.
//
// The console is unit 6 for output and unit 5 for input, so a test connects
// them to memory units and reads what a person would see.
//
// The pauses (Console_Pause_Read, and the wait of a fatal Write_Error_And_Stop)
// read one line of unit 5. When standard input is piped, each pause takes one
// line, so a script supplies the Enter of every pause and stays in step with
// the program. At the end of the input a pause returns at once: an end of
// input counts as the answer, so a batch run or a test never hangs. (A prompt
// that needs a real answer is the caller's; the suite's programs end with
// status 4 when such a prompt meets the end of the input.)
#pragma once
#include <optional>
#include <string_view>

namespace qv::instruments {

// The status a fatal Write_Error_And_Stop ends the program with.
constexpr int Fatal_Error_Status = 1;

// Writes on `unit` (the console, unit 6, when absent):
//   " => Error in Subroutine: " + the trimmed routine name   (only when a routine is given)
//   " => Message Error: " + the trimmed message
// With `fatal` given and true it goes on with the line
//   " => Fatal error: the program stops here."
// on the same unit, shows " => Press <enter> to finish " on the console without
// a line end, waits for a line of unit 5 (not at the end of the input) and
// stops the program through runtime::Program_Stop with Fatal_Error_Status.
// Otherwise it returns. No failure is reported.
void Write_Error_And_Stop(std::string_view message, std::optional<int> unit = std::nullopt,
                          std::optional<std::string_view> routine = std::nullopt,
                          std::optional<bool> fatal = std::nullopt);

// " => " + the text without its trailing blanks, as one line on `unit` (the
// console when absent).
void Write_Arrow_Message(std::string_view text, std::optional<int> unit = std::nullopt);

// The text without its trailing blanks as one line on the console.
void Write_Console_Line(std::string_view text);

// The line " " on the console, then the prompt (when given) without a line
// end, then one line read from unit 5 and ignored (see the pause rule above).
void Console_Pause_Read(std::optional<std::string_view> prompt = std::nullopt);

// Clears the screen with the terminal's clear sequence when standard output
// is a terminal; does nothing otherwise (a pipe, a file, a test). No program
// is started for it.
void Clear_Console_Screen();

}  // namespace qv::instruments
