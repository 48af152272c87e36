// What the converters of this suite share about their input names: the
// stem of an input name, the buffer file that lists input files, and
// whether an output would be written over an input.
// Uses: nothing beyond the standard library.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::structure_to_control {

// The place of the first `extension` (exact case) in the last component of
// `name` (after its last "/" or "\"), as an offset in the whole name;
// std::string_view::npos when that component holds none. A directory part
// never gives the stem: data.cifs/q.cif has its ".cif" at 12.
std::size_t Find_Name_Extension(std::string_view name, std::string_view extension);

// Whether two names name one file of the system, whatever their spelling
// ("job.pcr", "./sub/../job.pcr"), links or hard links: a converter writes
// no output over a file it reads. False when either does not exist.
bool Same_File(const std::string& a, const std::string& b);


// One entry of a buffer file: the line as read (without its line end), its
// line number, and, when it cannot be a file name, why ("" otherwise).
struct Buffer_Entry {
  std::string name;
  int line = 0;
  std::string refusal;
};

// The entries of a buffer file. `opened` false when the file cannot be read
// (then `message` names it). At most `limit` entries are taken, one whole
// line each (a blank line too, a last line without its line end too); a
// "\r" before the line end is dropped. A line longer than `width`
// characters, or one holding a NUL byte, is kept as an entry with its
// refusal; no more of a line than the larger of 512 bytes and `width` + 2 is held. A file
// without a line end in its first megabyte is no text: not opened, with
// "The buffer file <file> is not a text file: no line end in its first
// 1048576 bytes". `lines_left_out` counts the lines after the last entry
// taken.
struct Buffer_List {
  bool opened = false;
  std::string message;
  std::vector<Buffer_Entry> entries;
  int lines_left_out = 0;
};
Buffer_List Read_Buffer_File(const std::string& file, int limit, std::size_t width);

}  // namespace qv::structure_to_control
