/*
 * Carries the calculator's screen, keyboard and log traffic over the run time's units. A question
 * first moves the pending log lines to the file, then writes and flushes its prompt, then reads.
 * Ask_Text returns a raw padded line, while the numeric askers read into locals and hand values
 * over only once they are complete. A read that meets the end of the input sets
 * Calculator.input_ended, which later questions test before they touch the input unit, so the
 * loops built on them unwind. Log lines gather on the memory unit Log_Unit until Write_Log_Entry
 * appends them.
 */
#include "calculators/crystal_calculator/calculator_console.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "library/instruments/console_messages.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

constexpr int console_out = 6;
constexpr int console_in = 5;

// The first question that meets the end of the input is named at the end
// of the run by its prompt, without its outer blanks.
void note_end_of_input(std::string_view prompt) {
  Calculator.input_ended = true;
  const std::string_view trimmed = runtime::Trim_Right(prompt);
  // An all-blank prompt makes find_first_not_of return npos, on which substr would throw; the
  // minimum turns that into an empty text. " OPTION: " is recorded as "OPTION:".
  Calculator.ended_at = std::string(trimmed.substr(std::min(trimmed.size(), trimmed.find_first_not_of(' '))));
}

}  // namespace

void Write_Line(std::string_view text) { runtime::Write_Record(console_out, text); }

// Clearing log_open is what limits the message to one: this routine and the other log routines
// return at once when the flag is off.
void Log_Write_Failed() {
  if (!Calculator.log_open) return;
  runtime::Close_Unit(Log_Unit);
  Calculator.log_open = false;
  Write_Line(" => The log file " + std::string(Log_File_Name) + " cannot be written: results go to the screen only");
}

void Write_Log_Entry() {
  // With an empty log_file the text has to stay on the memory unit, so the routine leaves before
  // the reconnection that would empty it.
  if (!Calculator.log_open || Calculator.log_file.empty()) return;
  // The text is copied out first because reconnecting the unit drops it.
  const std::string entry = runtime::Memory_Unit_Output(Log_Unit);
  // Two questions in a row with no log line between them cause no file access.
  if (entry.empty()) return;
  runtime::Connect_Unit_To_Memory(Log_Unit);  // the next entry starts empty
  if (runtime::Append_To_File(Calculator.log_file, entry) != runtime::Io_Ok) Log_Write_Failed();
}

void Write_Log_Line(std::string_view text) {
  if (!Calculator.log_open) return;
  if (runtime::Write_Record(Log_Unit, text) != runtime::Io_Ok) Log_Write_Failed();
}

void Write_Line_And_Log(std::string_view text) {
  Write_Line(text);
  Write_Log_Line(text);
}

void Write_Free_Line(std::string_view items) { Write_Line(" " + std::string(items)); }

void Clear_Screen() {
  runtime::Flush_Unit(console_out);
  instruments::Clear_Console_Screen();
}

std::string Ask_Text(std::string_view prompt, int width) {
  Write_Log_Entry();
  runtime::Write_Bytes(console_out, prompt.data(), prompt.size());
  runtime::Flush_Unit(console_out);
  std::string line;
  // The order of the two tests matters: once the input has ended, the unit is not read again and
  // ended_at keeps the first prompt.
  if (!Calculator.input_ended && runtime::Read_Record(console_in, line) != runtime::Io_Ok) {
    note_end_of_input(prompt);
    line.clear();
  }
  if (Calculator.input_ended) line.clear();
  // The cut comes before the shift to the left, so leading blanks use up width: with width 2, two
  // blanks followed by "1" become a blank answer.
  line.resize(static_cast<std::size_t>(width), ' ');
  return runtime::Adjust_Left(line);
}

namespace {

// The free-format read of one answer: the records come from the console
// until the values are complete; the end of the input is recorded as at
// every question.
bool ask_list(std::string_view prompt, std::span<const runtime::In_Item> items) {
  Write_Log_Entry();
  for (;;) {
    runtime::Write_Bytes(console_out, prompt.data(), prompt.size());
    runtime::Flush_Unit(console_out);
    if (Calculator.input_ended) return false;
    const runtime::Record_Source source = [](std::string& record) {
      return runtime::Read_Record(console_in, record);
    };
    const int status = runtime::List_Read(source, items);
    if (status == runtime::Io_Ok) return true;
    // A status that is neither success nor end of input means the line did not read as the values,
    // and the loop writes the prompt again.
    if (status == runtime::Io_End_Of_File) {
      note_end_of_input(prompt);
      return false;
    }
  }
}

}  // namespace

// A null item (",", "/") leaves its variable unread: the variables start at
// a value no answer gives, and an answer that leaves one there, or gives a
// real that is not finite, is asked again.
bool Ask_Values(std::string_view prompt, std::span<int> ints, std::span<double> reals) {
  constexpr int unread = std::numeric_limits<int>::min();
  for (;;) {
    // Both vectors are made anew in each round, so a value from a rejected answer cannot complete
    // the next one. The caller's spans are written only after the checks, which leaves them
    // untouched on a false return.
    std::vector<int> read_ints(ints.size(), unread);
    std::vector<double> read_reals(reals.size(), std::numeric_limits<double>::quiet_NaN());
    std::vector<runtime::In_Item> items;
    // The items refer to the vectors' elements, so the vectors must not be resized before the read
    // is over. Integers go in first, which fixes the order in which they are typed.
    for (int& v : read_ints) items.emplace_back(v);
    for (double& v : read_reals) items.emplace_back(v);
    if (!ask_list(prompt, items)) return false;
    if (std::find(read_ints.begin(), read_ints.end(), unread) != read_ints.end()) continue;
    if (!std::all_of(read_reals.begin(), read_reals.end(), [](double v) { return std::isfinite(v); })) continue;
    std::copy(read_ints.begin(), read_ints.end(), ints.begin());
    std::copy(read_reals.begin(), read_reals.end(), reals.begin());
    return true;
  }
}

bool Ask_Integer(std::string_view prompt, int& value) { return Ask_Values(prompt, std::span<int>(&value, 1), {}); }

bool Ask_Reals(std::string_view prompt, std::span<double> values) { return Ask_Values(prompt, {}, values); }

namespace {

// Unlike ask_list, this reports a bad line to the caller instead of asking again. The item and
// `valid` look at the same local of the caller, so `valid` is meaningful only after a successful
// read, which the && guarantees.
Keyboard_Answer keyboard_value(std::string_view prompt, const runtime::In_Item& item, const std::function<bool()>& valid) {
  Write_Log_Entry();
  runtime::Write_Bytes(console_out, prompt.data(), prompt.size());
  runtime::Flush_Unit(console_out);
  if (Calculator.input_ended) return Keyboard_Answer::Ended;
  for (std::string line;;) {
    if (runtime::Read_Record(console_in, line) != runtime::Io_Ok) {
      note_end_of_input(prompt);
      return Keyboard_Answer::Ended;
    }
    if (runtime::Trimmed_Length(line) == 0) continue;
    const bool ok = runtime::List_Read_Text(line, {item}) == runtime::Io_Ok;
    return ok && valid() ? Keyboard_Answer::Read : Keyboard_Answer::Bad;
  }
}

}  // namespace

Keyboard_Answer Ask_Keyboard_Integer(std::string_view prompt, int& value) {
  // An answer of "," reads without error but leaves the start value in place, so the check turns
  // it into Bad.
  constexpr int unread = std::numeric_limits<int>::min();
  int read = unread;
  const Keyboard_Answer a = keyboard_value(prompt, runtime::In_Item(read), [&] { return read != unread; });
  if (a == Keyboard_Answer::Read) value = read;
  return a;
}

Keyboard_Answer Ask_Keyboard_Real(std::string_view prompt, double& value) {
  double read = std::numeric_limits<double>::quiet_NaN();
  // The finite test rejects both a NaN left by a null item and an infinity that was typed.
  const Keyboard_Answer a = keyboard_value(prompt, runtime::In_Item(read), [&] { return std::isfinite(read); });
  if (a == Keyboard_Answer::Read) value = read;
  return a;
}

void Pause() {
  Write_Log_Entry();
  instruments::Console_Pause_Read(" => Press <enter> to continue ...");
}

Group_Answer Ask_Space_Group(symmetry::SpaceGroup_Type& group, std::string_view prompt, std::string* symbol,
                             int width) {
  const std::string answer = Ask_Text(prompt, width);
  // The symbol is handed over before the answer is judged, so the caller receives it for Leave and
  // Refused too.
  if (symbol) *symbol = answer;
  if (runtime::Trimmed_Length(answer) == 0) return Group_Answer::Leave;
  symmetry::Set_SpaceGroup(answer, group);
  // Set_SpaceGroup reports failure through this shared flag, not a return value, so it is tested
  // directly after the call.
  if (symmetry::Symmetry_Error_State.flag) {
    Write_Line(symmetry::Symmetry_Error_State.message.trimmed());
    Pause();
    return Group_Answer::Refused;
  }
  return Group_Answer::Built;
}

void Run_Menu_Loop(std::span<const std::string_view> head, std::span<const Menu_Entry> entries, int width,
                   runtime::Text_Ref answer) {
  for (;;) {
    Clear_Screen();
    for (const std::string_view line : head) Write_Line(line);
    for (const Menu_Entry& entry : entries) Write_Line(entry.line);
    Write_Line(" ");
    answer.assign(Ask_Text(" OPTION: ", width));
    // The blank answer that follows the end of the input also returns here, so nested menus close
    // one after the other. An entry whose answer is "0" could not be reached.
    if (answer.trimmed().empty() || answer.trimmed() == "0") return;
    for (const Menu_Entry& entry : entries) {
      // Both sides lose their trailing blanks, so "1 " from a two-character answer matches "1".
      // The first match runs and ends the search.
      if (answer.trimmed() == runtime::Trim_Right(entry.answer)) {
        entry.run();
        break;
      }
    }
  }
}

}  // namespace qv::crystal_calculator
