/*
 * Holds one output unit with a failure flag that stays set: open and adopt set the unit and clear
 * the flag, the writers raise it when a call fails and carry on, and close turns it into one
 * message and the return value. A unit number above 0 means open, so after a failed open the write
 * calls send nothing to a unit.
 */
#include "refinement/pattern_files/output_file.h"

#include "library/text/text_basics.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"

namespace qv::pattern_files {

bool Output_File::open(std::string name, int unit, bool stream) {
  // Finishes the file still held by this object first; its outcome then shows only as a message,
  // since the return value is dropped.
  if (is_open()) close();
  name_ = std::move(name);
  failed_ = false;
  if (unit <= 0) text::Get_Free_Unit(unit);
  runtime::Open_Options o{runtime::File_Status::Replace, runtime::File_Action::Write};
  if (stream) {
    o.form = runtime::File_Form::Unformatted;
    o.access = runtime::File_Access::Stream;
  }
  if (unit <= 0 || runtime::Open_Unit(unit, name_, o) != runtime::Io_Ok) {
    run_services::Write_Message("Error opening file: " + name_ + " (not written)");
    unit_ = -1;
    return false;
  }
  unit_ = unit;
  return true;
}

void Output_File::adopt(int unit) {
  unit_ = unit;
  name_ = runtime::Unit_File_Name(unit);
  failed_ = false;
}

void Output_File::write(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (is_open() && runtime::Write_Formatted(unit_, fmt, items) != runtime::Io_Ok) failed_ = true;
}

void Output_File::write(const runtime::Edit_Format& fmt, std::span<const runtime::Out_Item> items) {
  if (is_open() && runtime::Write_Formatted(unit_, fmt, items) != runtime::Io_Ok) failed_ = true;
}

void Output_File::line(std::string_view text) {
  if (is_open() && runtime::Write_Record(unit_, text) != runtime::Io_Ok) failed_ = true;
}

void Output_File::list(std::span<const runtime::Out_Item> items) {
  std::string record;
  if (runtime::List_Directed_Record(items, record) != runtime::Io_Ok) {
    failed_ = true;
    return;
  }
  line(record);
}

void Output_File::bytes(const void* data, std::size_t n) {
  if (is_open() && runtime::Write_Bytes(unit_, data, n) != runtime::Io_Ok) failed_ = true;
}

// The flush and the close are both checked, because buffered output may fail only here. The unit
// is given up even on failure, so a second call returns false without repeating the message.
bool Output_File::close() {
  if (!is_open()) return false;
  if (runtime::Flush_Unit(unit_) != runtime::Io_Ok) failed_ = true;
  if (runtime::Close_Unit(unit_) != runtime::Io_Ok) failed_ = true;
  unit_ = -1;
  if (failed_) run_services::Write_Message("Error writing file: " + name_ + " (incomplete)");
  return !failed_;
}

Output_File::~Output_File() {
  if (is_open()) close();
}

runtime::Edit_Format Parsed_Format(std::string_view text) {
  runtime::Edit_Format f;
  runtime::Parse_Edit_Format(text, f);
  return f;
}

}  // namespace qv::pattern_files
