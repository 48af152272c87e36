/*
 * Writes messages to a numbered unit and handles the pauses that wait for Enter. Whole lines go
 * out as records without trailing blanks, while prompts go out as raw bytes and are flushed at
 * once, so that they show before the read that follows.
 */
#include "library/instruments/console_messages.h"

#include <unistd.h>

#include <string>

#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::instruments {

namespace {

constexpr int console_out = 6;
constexpr int console_in = 5;

void line(int unit, std::string_view text) { runtime::Write_Record(unit, runtime::Trim_Right(text)); }

// Text written without a line end: the standard and memory units take bytes as they come.
void prompt(std::string_view text) {
  runtime::Write_Bytes(console_out, text.data(), text.size());
  runtime::Flush_Unit(console_out);
}

// One line of the console input; the end of the input answers at once.
void wait_for_line() {
  std::string answer;
  runtime::Read_Record(console_in, answer);
}

}  // namespace

// Only an explicit true in `fatal` stops the program; an absent value counts as false and the call
// returns after the message.
void Write_Error_And_Stop(std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                          std::optional<bool> fatal) {
  const int u = unit.value_or(console_out);
  if (routine) line(u, " => Error in Subroutine: " + std::string(runtime::Trim_Right(*routine)));
  line(u, " => Message Error: " + std::string(runtime::Trim_Right(message)));
  if (!fatal.value_or(false)) return;
  line(u, " => Fatal error: the program stops here.");
  // `unit` may be something other than the console, and prompt flushes the console only.
  runtime::Flush_Unit(u);
  prompt(" => Press <enter> to finish ");
  wait_for_line();
  runtime::Program_Stop(Fatal_Error_Status);
}

void Write_Arrow_Message(std::string_view text, std::optional<int> unit) {
  line(unit.value_or(console_out), " => " + std::string(runtime::Trim_Right(text)));
}

void Write_Console_Line(std::string_view text) { line(console_out, text); }

void Console_Pause_Read(std::optional<std::string_view> text) {
  runtime::Write_Record(console_out, " ");
  if (text) prompt(*text);
  runtime::Flush_Unit(console_out);
  wait_for_line();
}

void Clear_Console_Screen() {
  if (isatty(STDOUT_FILENO) != 1) return;
  // Pending text goes out first, ahead of the escape sequence, which moves the cursor home and
  // erases the screen.
  runtime::Flush_Unit(console_out);
  prompt("\x1b[H\x1b[2J");
}

}  // namespace qv::instruments
