// Lines of the representation analysis on its units, and the one path by
// which a step reports a failure that ends the run: the message on the
// console and in the listing, and this folder's error state.
// Uses: the run state (units, file names), the library's error state, the
// edit-format layer.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "library/core/module_error_state.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

// The failure that ended the run, for the program and for tests: set by
// Report_Failure, cleared by Reset_Irreps_Error.
inline thread_local lib::Module_Error_State Irreps_Error_State;
void Reset_Irreps_Error();

// One record on `unit`; a unit that is not connected takes nothing.
void put_line(int unit, std::string_view text);
// One record under an edit format.
void put_formatted(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
// A list-directed record (a leading blank, then the items).
void put_list(int unit, std::initializer_list<runtime::Out_Item> items);

// The line on the console and in the listing.
void console_and_listing(std::string_view text);

// A failure that ends the run: `message` on the console and in the listing,
// kept in Irreps_Error_State (and whole, for standard error, in
// Failure_Text). Returns false, for `return Report_Failure(...)`.
bool Report_Failure(std::string_view message);
// The message of the last Report_Failure, whole; "" after Reset_Irreps_Error.
const std::string& Failure_Text();

// A fault of the input file, named by file, line and keyword:
//   " => Input error: abc.smb, line 12, keyword KVEC: three numbers expected"
bool Input_Error(const Irreps_Run_State& st, int line, std::string_view keyword, std::string_view what);

}  // namespace qv::representation_analysis
