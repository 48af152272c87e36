// The files of the pattern writers: opened with status "replace" on a free
// unit (or on the unit a file of the run keeps), written through the edit
// formats, and closed with the outcome checked. A file that cannot be opened
// or written is reported through the run's message output naming it, and
// the run goes on to its other outputs.
// Uses: the run time's units and edit formats, the free-unit search, the
// run's messages.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"

namespace qv::pattern_files {

class Output_File {
 public:
  // Opens `name` for writing, replacing an old file; `unit` 0 takes the
  // first free unit. On failure reports " => Error opening file: <name>"
  // and returns false; every later write is then ignored.
  bool open(std::string name, int unit = 0, bool stream = false);
  // Takes over a unit that its caller opened (unit 17 of the profile file).
  void adopt(int unit);
  bool is_open() const { return unit_ > 0; }
  int unit() const { return unit_; }
  const std::string& name() const { return name_; }

  void write(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
  void write(const runtime::Edit_Format& fmt, std::span<const runtime::Out_Item> items);
  void line(std::string_view text);
  // One list-directed record of the items.
  void list(std::span<const runtime::Out_Item> items);
  void bytes(const void* data, std::size_t n);
  // Closes the unit; a failed write or close gives
  // " => Error writing file: <name>". Returns true when all went well.
  bool close();
  ~Output_File();

 private:
  int unit_ = -1;
  std::string name_;
  bool failed_ = false;
};

// The parsed form of a format text chosen at run time.
runtime::Edit_Format Parsed_Format(std::string_view text);

}  // namespace qv::pattern_files
