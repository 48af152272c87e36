/*
 * Writes records to the run's units and gathers a failure in one place: Input_Error builds a
 * message and hands it to Report_Failure, which prints it, stores it in the error state and in
 * failure_text, and returns false for the caller to pass on. The writers skip a unit that is not
 * open, except the console. Both stores belong to the current thread and are cleared together by
 * Reset_Irreps_Error.
 */
#include "representations/representation_analysis/analysis_messages.h"

#include "platform/runtime/units.h"

namespace qv::representation_analysis {

namespace {
thread_local std::string failure_text;
}  // namespace

void Reset_Irreps_Error() {
  lib::Clear_Error(Irreps_Error_State);
  failure_text.clear();
}

const std::string& Failure_Text() { return failure_text; }

void put_line(int unit, std::string_view text) {
  if (!runtime::Unit_Is_Open(unit) && unit != Console_Unit) return;
  runtime::Write_Formatted(unit, "(a)", {text});
}

void put_formatted(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (!runtime::Unit_Is_Open(unit) && unit != Console_Unit) return;
  runtime::Write_Formatted(unit, fmt, items);
}

void put_list(int unit, std::initializer_list<runtime::Out_Item> items) {
  if (!runtime::Unit_Is_Open(unit) && unit != Console_Unit) return;
  runtime::Write_List(unit, items);
}

void console_and_listing(std::string_view text) {
  put_line(Console_Unit, text);
  put_line(Listing_Unit, text);
}

bool Report_Failure(std::string_view message) {
  console_and_listing(message);
  lib::Set_Error(Irreps_Error_State, message);
  failure_text = std::string(message);
  return false;
}

bool Input_Error(const Irreps_Run_State& st, int line, std::string_view keyword, std::string_view what) {
  std::string m = " => Input error: " + st.input_file + ", line " + std::to_string(line);
  // Without a keyword the message goes straight from the line number to the fault.
  if (!keyword.empty()) m += ", keyword " + std::string(keyword);
  m += ": " + std::string(what);
  return Report_Failure(m);
}

}  // namespace qv::representation_analysis
