// Edit-format and list-directed transfers on connected units: the format
// layer does the text, units.h moves the records.
#include <span>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/format_program.h"
#include "platform/runtime/units.h"

namespace runtime {

namespace {

int write_records(int unit, std::span<const std::string> records) {
  for (const std::string& r : records) {
    const int st = Write_Record(unit, r);
    if (st != Io_Ok) return st;
  }
  return Io_Ok;
}

int write_program(int unit, const Format_Program& p, std::span<const Out_Item> items) {
  std::span<const std::string> records;
  const int st = Write_To_Buffers(p, items, records);
  if (st != Io_Ok) return st;
  return write_records(unit, records);
}

Record_Source unit_source(int unit) {
  return [unit](std::string& r) { return Read_Record(unit, r); };
}

}  // namespace

int Write_Formatted(int unit, const Edit_Format& fmt, std::span<const Out_Item> items) {
  if (!fmt.valid()) return Io_Bad_Format;
  return write_program(unit, *fmt.program, items);
}

int Write_Formatted(int unit, std::string_view fmt, std::initializer_list<Out_Item> items) {
  int st = Io_Ok;
  const auto p = Cached_Format(fmt, st);
  if (!p) return st;
  return write_program(unit, *p, std::span<const Out_Item>(items.begin(), items.size()));
}

int Read_Formatted(int unit, const Edit_Format& fmt, std::span<const In_Item> items) {
  return Format_Read(fmt, unit_source(unit), items);
}

int Read_Formatted(int unit, std::string_view fmt, std::initializer_list<In_Item> items) {
  Edit_Format f;
  const int st = Parse_Edit_Format(fmt, f);
  if (st != Io_Ok) return st;
  return Format_Read(f, unit_source(unit), std::span<const In_Item>(items.begin(), items.size()));
}

int Read_List(int unit, std::span<const In_Item> items) { return List_Read(unit_source(unit), items); }

int Read_List(int unit, std::initializer_list<In_Item> items) {
  return List_Read(unit_source(unit), std::span<const In_Item>(items.begin(), items.size()));
}

int Write_List(int unit, std::span<const Out_Item> items) {
  thread_local std::string record;
  const int st = List_Directed_Record(items, record);
  if (st != Io_Ok) return st;
  return Write_Record(unit, record);
}

}  // namespace runtime
