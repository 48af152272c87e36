// The reader's access to the control file: data lines through FindFMT and
// their items, whole records read directly, the one-record push-back, the
// debug listing and the error store. Shared by the parts of the reader and
// the writer; not for other stages.
// Uses: FindFMT and the text basics, the run time's units and edit formats.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"

namespace qv::control_file {

// The control file is read on unit 1; the debug listing debug_PCR.lst of a
// title holding print_pcr goes to unit 111.
constexpr int Control_Unit = 1;
constexpr int Debug_Unit = 111;

using tables::Debug_Listing_Unit;

namespace detail {

// The last data line FindFMT returned, whole.
inline thread_local std::string Current_Line;

// The next data line of the control file, read by FindFMT with `types` and
// its items read into `items`. False when the error store is set: FindFMT's
// own code and lines, or code 100 and a line naming the line number when an
// item does not fit its variable (an integer beyond 32 bits).
bool read_data_line(std::string_view types, std::span<const runtime::In_Item> items);
inline bool read_data_line(std::string_view types, std::initializer_list<runtime::In_Item> items) {
  return read_data_line(types, std::span<const runtime::In_Item>(items.begin(), items.size()));
}

// One whole record read directly, counted in FindFMT_Line_Number and, with
// `echo`, copied to the debug listing. Gives the I/O status (Io_End_Of_File
// at the end of the file; `record` is then empty).
int read_record(std::string& record, bool echo = true);
// Steps back over the record just read (uncounted again).
void push_back();
// The error store: `code` and the lines 1..n (each cut to 132 characters).
void store_error(std::initializer_list<std::string_view> lines, int code = 100);
// Code 100 and one line for a directly read record that could not be had:
// the end of the file or an unreadable record at the next line number.
void store_record_failure(int status, std::string_view what);

// Lines of fixed layout, through the edit-format layer.
std::string format_line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);

// True when `key` occurs in the trimmed line (case-sensitive).
bool contains(std::string_view line, std::string_view key);
// A codeword freed by a VARY keyword: 1.0 when it was below 0.001 in absolute
// value, unchanged otherwise.
void free_code(float& code);

// Free-format reads of one text: false when the items cannot all be read.
bool list_read(std::string_view text, std::span<const runtime::In_Item> items);
inline bool list_read(std::string_view text, std::initializer_list<runtime::In_Item> items) {
  return list_read(text, std::span<const runtime::In_Item>(items.begin(), items.size()));
}

// The text left-adjusted, trimmed.
std::string left_adjusted(std::string_view text);

}  // namespace detail
}  // namespace qv::control_file
