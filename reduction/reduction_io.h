// Lines of the data reduction on its units, the run's error state, and the
// three output files, which are written under temporary names and put in
// place only when the run completes.
// Uses: the run time's units and edit-format layer.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "library/core/module_error_state.h"
#include "platform/runtime/edit_format.h"

namespace qv::reduction {

// The failure that ended the run, for the program and for tests.
inline thread_local lib::Module_Error_State Reduction_Error_State;

// One record on `unit`; a unit that is not connected takes nothing.
void put_line(int unit, std::string_view text);
void put_formatted(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
void console(std::string_view text);
void console_formatted(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
// The line on the console and in the listing (console first).
void console_and_listing(std::string_view text);

// A failure that ends the run: the message on the console, kept in
// Reduction_Error_State. Returns false, for `return Stop_Run(...)`.
bool Stop_Run(std::string_view message);

// A fault of an input file named by file, line and item:
//   " => Input error: abc.red, line 7, keyword CELL: six numbers expected"
bool Input_Error(std::string_view file, int line, std::string_view item, std::string_view what);

// The three outputs of a run, on replacing units: each takes the place of
// its target at Commit_Outputs only when written whole; one that could not
// be (a full disk) is named on standard error and its earlier file kept, and
// Commit_Outputs then gives false with the run's message. Discard_Outputs
// drops them and leaves earlier outputs as they were.
struct Output_Names {
  std::string out, int_file, rej;
};
// Opens the three units; on failure writes the run's message and gives false.
bool Open_Outputs(const Output_Names& names);
bool Commit_Outputs(const Output_Names& names);
void Discard_Outputs(const Output_Names& names);

}  // namespace qv::reduction
