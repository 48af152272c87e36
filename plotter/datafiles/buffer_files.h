// Buffer files (".buf"): a list of pattern files saved and opened as one
// set. A header of "!" or "#" comments and COMMENT and TITLE lines (columns
// 9..58 and 7..56 give the title of a multi-profile plot) may precede the
// file names, one a line, with or without a directory, up to the first
// blank line.
// Uses: the pattern opener's format table and tests, the pattern readers,
// the plotter's tables, the x-space check, the recent files, the GUI kit's
// choosers, boxes and dialog 104, the writer of this folder.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::datafiles {

// A buffer file parsed: the title of its last COMMENT or TITLE line
// (empty without one) and its file names as written.
struct Buffer_List {
  std::string title;
  bool has_title = false;
  std::vector<std::string> files;
};
// False when the file cannot be opened. Lines longer than 256 characters
// are cut there.
bool Read_Buffer_List(std::string_view path, Buffer_List& list);

// The "DATA" profiles of the list, one line each (directory, separator,
// name), written only as a whole; "Unable to write buffer file!" when it
// fails.
void Write_Buffer_File();
// Opens every file of the buffer with the format chosen in dialog 104, in
// the order of the list. A file that the pattern module cannot read ends
// the reading (the profiles read before it stay); a profile that fails the
// opener's tests or the x-space check is dropped alone. A blank name shows
// the chooser.
void Read_Buffer_File(std::string_view name);

}  // namespace qv::datafiles
