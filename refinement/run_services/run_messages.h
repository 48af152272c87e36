// The run's message lines and boxes: every stage of a refinement run reports
// through these routines, to the text window or to the sequential log.
// Uses: the sinks of this folder, the run time's units, edit formats and stop.
#pragma once
#include <optional>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::run_services {

// 6 is the text window (through the message sink); any other value is the
// unit of an open text file (the sequential log). The main program sets 6 at
// start; sequential mode sets its log unit while its runs are under way.
inline int Message_Unit = 6;

// One line, without the text's trailing blanks:
//   to a file:   a blank text gives two blanks; a text whose first or second
//                character is '=' is written as it is; any other gets " => "
//                in front, its leading blanks kept ("  abc" -> " =>   abc");
//   to the window: a blank text gives an empty line; '=' texts as they are;
//                any other gets " => " in front of the text without its
//                leading blanks ("  abc" -> " => abc").
// Window lines end in CR LF and are appended at the end of the text.
void Write_Message(std::string_view text);

// One line made of " =>" (3 blanks when the text's first or second character
// is '='), the text without trailing blanks and, by kind: 1 the number (I8),
// 2 the value (G14.6), 3 the number (I8), "and " and the value (G14.6), any
// other kind nothing. The line loses its trailing blanks and is written
// whole, however long.
//   (" Termination forced by user at cycle", 12, _, 1)
//     -> " => Termination forced by user at cycle      12"
void Write_Message_Int(std::string_view text, int number, float value, int kind);

// Writes out the lines the message output holds so far (a log file's
// buffered records, standard output), so that a run killed later keeps them.
void Flush_Messages();

// The text without trailing blanks and a line end, at the end of the text
// window, whatever Message_Unit is; no prefix rule.
void Append_Text_Line(std::string_view text);

// Sets the whole text to blanks. `flag` is accepted for the callers that pass
// it and changes nothing.
void Clear_String(runtime::Text_Ref text, int flag = 0);

// A line of the reason of the stop box that follows: written as Write_Message
// writes it, and kept until the next stop box, which hands each line kept
// (in the text window's form) to the message sink's stop reason before it
// shows itself, and forgets them.
void Write_Stop_Reason(std::string_view text);

// The stop box (stop icon, "Stop/Warning Box") with the text without trailing
// blanks, after the lines of its reason (Write_Stop_Reason); returns after OK
// when `stop` is 0. Any other `stop` then ends the
// process through runtime::Program_Stop (every unit flushed and closed) with
// exit status 1, so that a script running the program sees the failure.
void Stop_Warning_Box(std::string_view text, int stop);

// A call through an entry of a stage table that the program did not install
// (a fault of the program, never of the job): the stop box naming the entry.
void Stop_Missing_Stage(std::string_view entry);

// The error box (exclamation icon) with the text without trailing blanks,
// titled with `title` without trailing blanks and cut to 80 characters, or
// "Error Message" when no title is given. Returns after OK.
void Error_Message_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);

}  // namespace qv::run_services
