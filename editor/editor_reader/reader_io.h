// The editor reader's access to the control file on unit 1: data lines
// through FindFMT and their items, whole records read directly (counted and
// listed), the one-record give-back, the error store and free-format reads of
// a text. Shared by the parts of this reader; not for other stages.
// Uses: FindFMT and the text basics, the run time's units and edit formats,
// the model's job controls (the listing unit).
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"

namespace qv::editor_reader::detail {

constexpr int Control_Unit = 1;
constexpr int Listing_Unit = 111;

// The last data line FindFMT returned.
inline thread_local std::string Current_Line;

// The next data line read by FindFMT with `types` (listed on Debug_Unit) and
// its items read into `items`. False with the error store set: FindFMT's code
// and lines, or code 100 and a line naming the line when an item does not
// fit its variable.
bool read_data_line(std::string_view types, std::span<const runtime::In_Item> items);
inline bool read_data_line(std::string_view types, std::initializer_list<runtime::In_Item> items) {
  return read_data_line(types, std::span<const runtime::In_Item>(items.begin(), items.size()));
}

// One whole record, counted in FindFMT_Line_Number and, with `echo`, copied
// (trimmed) to the listing. Gives the I/O status; `record` is empty unless
// it is Io_Ok.
int read_record(std::string& record, bool echo = true);
// Gives the record just read back to the file: uncounted, read again next.
// A record that may be given back is read without `echo` and listed with
// list_line once it is kept, so that the listing holds it once.
void give_back();
// Copies a kept record (trimmed) to the debug listing when it is open.
void list_line(std::string_view record);

// Code `code` and message lines 1..n (each cut to 132 characters).
void store_error(std::initializer_list<std::string_view> lines, int code = 100);
// Code 100 and one line for a record that could not be had while reading
// `what`: the end of the file or an unreadable record, at the next line.
void store_record_failure(int status, std::string_view what);

// One line of fixed layout through the edit-format layer.
std::string format_line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);

// Free-format read of the items from one text: false when they cannot all
// be read.
bool list_read(std::string_view text, std::span<const runtime::In_Item> items);
inline bool list_read(std::string_view text, std::initializer_list<runtime::In_Item> items) {
  return list_read(text, std::span<const runtime::In_Item>(items.begin(), items.size()));
}

// The text without its leading and trailing blanks.
std::string left_adjusted(std::string_view text);
// True when the trimmed text holds `key` (case-sensitive).
bool contains(std::string_view text, std::string_view key);
// A codeword freed by a VARY keyword: 1.0 when below 0.001 in size.
void free_code(float& code);

}  // namespace qv::editor_reader::detail
