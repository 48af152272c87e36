// Edit-format and list-directed transfers on connected units: the format
// layer does the text, units.h moves the records.
#include <span>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/format_program.h"
#include "platform/runtime/units.h"

namespace qv::runtime {

namespace {

// Stops at the first record that fails and gives its status; the records before it have already
// gone to the unit.
int write_records(int unit, std::span<const std::string> records) {
  for (const std::string& r : records) {
    const int st = Write_Record(unit, r);
    if (st != Io_Ok) return st;
  }
  return Io_Ok;
}

// Captures the unit number by value, so the source stays usable after this function returns. Each
// call reads one record and passes on Read_Record's status.
Record_Source unit_source(int unit) {
  return [unit](std::string& r) { return Read_Record(unit, r); };
}

}  // namespace

int Write_Formatted(int unit, const Edit_Format& fmt, std::span<const Out_Item> items) {
  // Must come before fmt.program is dereferenced below.
  if (!fmt.valid()) return Io_Bad_Format;
  std::span<const std::string> records;
  int st = Write_To_Buffers(*fmt.program, items, records);
  if (st == Io_Ok) st = write_records(unit, records);
  // `records` is only a view, so the buffers are released after the last record is written, and on
  // a failed format or write too.
  Release_Write_Buffers();
  return st;
}

int Write_Formatted(int unit, std::string_view fmt, std::initializer_list<Out_Item> items) {
  Edit_Format f;
  const int st = Parse_Edit_Format(fmt, f);
  // A format that does not parse ends here, before anything reaches the unit.
  if (st != Io_Ok) return st;
  return Write_Formatted(unit, f, detail::items_of(items));
}

int Read_Formatted(int unit, const Edit_Format& fmt, std::span<const In_Item> items) {
  return Format_Read(fmt, unit_source(unit), items);
}

int Read_Formatted(int unit, std::string_view fmt, std::initializer_list<In_Item> items) {
  Edit_Format f;
  const int st = Parse_Edit_Format(fmt, f);
  if (st != Io_Ok) return st;
  return Read_Formatted(unit, f, detail::items_of(items));
}

int Read_List(int unit, std::span<const In_Item> items) { return List_Read(unit_source(unit), items); }

int Read_List(int unit, std::initializer_list<In_Item> items) {
  return List_Read(unit_source(unit), detail::items_of(items));
}

int Write_List(int unit, std::span<const Out_Item> items) {
  // Kept per thread, so that successive calls reuse its storage without a lock.
  thread_local std::string record;
  int st = List_Directed_Record(items, record);
  if (st == Io_Ok) st = Write_Record(unit, record);
  // A long text item leaves no long buffer behind (ordinary lines keep theirs).
  if (record.capacity() > 4096) std::string().swap(record);
  return st;
}

}  // namespace runtime
