/*
 * Keeps FindFMT's line count in step with the position in the control file and collects failures
 * in FindFMT's shared error code and message lines. Data lines go through FindFMT, which supplies
 * a text and the edit format to read it with, while whole records bypass it and are counted by
 * hand. Both routes use the same unit and counter and can be mixed, provided each give-back
 * follows a successful read.
 */
#include "editor/editor_reader/reader_io.h"

#include <cmath>

#include "editor/editor_model/job_tables.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader::detail {

using editor_model::Job_Controls;

bool read_data_line(std::string_view types, std::span<const runtime::In_Item> items) {
  runtime::Fixed_Text<512> fmt;
  text::FindFMT(Control_Unit, Current_Line, types, fmt, Job_Controls.Debug_Unit);
  if (text::FindFMT_Error_Code != 0) {
    // FindFMT's own message is kept if there is one; the general line is added only when it left
    // none.
    if (text::FindFMT_Message_Lines.count == 0)
      text::FindFMT_Message_Lines.line(++text::FindFMT_Message_Lines.count) =
          format_line("(a,i6)", {" Error reading the *.PCR at line", text::FindFMT_Line_Number});
    return false;
  }
  runtime::Edit_Format parsed;
  int st = runtime::Parse_Edit_Format(fmt.trimmed(), parsed);
  // Runs only after the format was parsed, so st holds the first failure.
  if (st == runtime::Io_Ok) st = runtime::Read_Internal(Current_Line, parsed, items);
  if (st == runtime::Io_Ok) return true;
  store_error({format_line("(a,i6,a)", {" Error reading the *.PCR at line", text::FindFMT_Line_Number,
                                        ": a value does not fit its field"})});
  return false;
}

int read_record(std::string& record, bool echo) {
  const int st = runtime::Read_Record(Control_Unit, record);
  if (st != runtime::Io_Ok) {
    record.clear();
    return st;
  }
  // Only a successful read is counted; store_record_failure relies on this.
  text::Advance_FindFMT_Line(1);
  if (echo && Job_Controls.Debug_Unit > 0) runtime::Write_Record(Job_Controls.Debug_Unit, runtime::Trim_Right(record));
  return st;
}

void list_line(std::string_view record) {
  if (Job_Controls.Debug_Unit > 0) runtime::Write_Record(Job_Controls.Debug_Unit, runtime::Trim_Right(record));
}

void give_back() {
  runtime::Backspace_Unit(Control_Unit);
  text::Advance_FindFMT_Line(-1);
}

void store_error(std::initializer_list<std::string_view> lines, int code) {
  text::FindFMT_Error_Code = code;
  int n = 0;
  for (std::string_view s : lines) {
    // Lines beyond the capacity of the message store are dropped, the first ones being kept.
    if (n == text::FindFMT_Report_Lines) break;
    text::FindFMT_Message_Lines.line(++n) = s;
  }
  text::FindFMT_Message_Lines.count = n;
}

void store_record_failure(int status, std::string_view what) {
  const int line = text::FindFMT_Line_Number + 1;
  if (status == runtime::Io_End_Of_File)
    store_error({format_line("(a,a,a,i6)", {" End of the *.PCR file reached while reading ", what, " at line", line})});
  else
    store_error(
        {format_line("(a,a,a,i6)", {" Unreadable record of the *.PCR while reading ", what, " at line", line})});
}

std::string format_line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(fmt, items);
}

bool list_read(std::string_view text, std::span<const runtime::In_Item> items) {
  bool given = false;
  const runtime::Record_Source source = [&](std::string& record) {
    // A list read asks for another record while items are missing. The text is supplied once and
    // then the end of file, so a text with too few values fails.
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record.assign(text);
    return runtime::Io_Ok;
  };
  return runtime::List_Read(source, items) == runtime::Io_Ok;
}

std::string left_adjusted(std::string_view text) {
  const std::size_t k = text.find_first_not_of(' ');
  if (k == std::string_view::npos) return {};
  return std::string(runtime::Trim_Right(text.substr(k)));
}

bool contains(std::string_view text, std::string_view key) {
  return runtime::Trim_Right(text).find(key) != std::string_view::npos;
}

void free_code(float& code) {
  if (std::fabs(code) < 0.001f) code = 1.0f;
}

}  // namespace qv::editor_reader::detail
