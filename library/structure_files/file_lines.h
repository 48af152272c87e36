// A text file held in memory as numbered lines, the form every structure
// reader works on, so that a file read from disk once can be handed to
// several readers.
// Uses: the run-time units (one pass over the file), the system's file
// mapping (a CIF's lines held as views into its bytes), the text module's
// line count (to word the refusal of a file that cannot be opened),
// fixed-length text, and this module's error state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/text/key_search.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_files {

constexpr int File_Line_Length = 256;
// The most lines a file may have (each is held padded to File_Line_Length).
constexpr std::size_t Max_File_Lines = 1000000;

// Lines[i - 1] holds line i of the file, blank-padded or cut to 256
// characters. After Load_File_Lines succeeds Lines holds exactly N_Lines
// lines; after it fails N_Lines is 0 and Lines is empty. Readers given a
// record read at most min(N_Lines, Lines.size()) lines of it.
struct File_Lines_Type {
  int N_Lines = 0;
  std::vector<runtime::Fixed_Text<File_Line_Length>> Lines;
};

// The lines of a record that readers may use: min(N_Lines, Lines.size()),
// never negative.
int usable_lines(const File_Lines_Type& file_lines);

// Empties `file_lines`, then fills it from the file (trailing blanks of the
// name are removed). Clears Structure_Files_Error_State on entry. Failures,
// with the record left empty:
//   "The file <name> contains nothing"   missing or empty file
//   the text module's message            a file that exists but cannot be
//                                        opened ("Count_File_Lines: <name>:
//                                        cannot be opened")
//   "The file <name> could not be read"  a read that fails part-way
//   "The file <name> is not a text file: line <n> holds binary data"
//                                        a control byte (NUL and the others
//                                        but tab, VT, FF, CR and 26): the
//                                        file is not read past that line
//   "The file <name> has more than 1000000 lines: it is not read"
//   "<name>: line <n> is longer than 1048576 characters", "<name> is not a
//   text file: ..."             a line or bytes the run-time units refuse
//                                (units.h, Read_Record)
void Load_File_Lines(std::string_view file, File_Lines_Type& file_lines);

// The same file, each line whole (a CIF row is never cut): `lines` empty
// after a failure, with the same messages.
void Load_Whole_Lines(std::string_view file, std::vector<std::string>& lines);

// A file's lines, each whole, as views into its bytes held once, with the
// start of every Line_Step-th line: a quarter of a byte a line besides the
// file, so that a file of short lines is held in about its size and no count
// of lines is refused. The lines are those of Load_Whole_Lines (split at
// "\n", the "\r"s before it dropped, a last line without terminator kept).
// A line is found from the start before it in the index, or from the line
// asked for last, so that lines asked for in order cost one search each: one
// object is not for two threads at once. Not copied or moved. The bytes are
// read in, not mapped: a file cut short by another program while it is read
// leaves the copy read, where a mapping would end the program.
struct Whole_Text_Lines final : text::Line_Source {
  static constexpr int Line_Step = 32;
  std::string bytes;
  std::vector<std::size_t> starts;  // starts[k]: where line 1 + k Line_Step begins
  int n_lines = 0;

  Whole_Text_Lines() = default;
  Whole_Text_Lines(const Whole_Text_Lines&) = delete;
  Whole_Text_Lines& operator=(const Whole_Text_Lines&) = delete;
  int size() const override { return n_lines; }
  std::string_view line(int i) const override;  // 1 to size()

 private:
  mutable int last_ = 0;              // the line asked for last (0: none)
  mutable std::size_t last_start_ = 0;
};
// Empties `lines`, then reads the file, once it has been read through in
// pieces and found to be text (a file that is not text, or a line too long,
// is refused before it is held). The failures of Load_Whole_Lines but the
// count of lines (the same messages), with `lines` left empty.
void Load_Whole_Text_Lines(std::string_view file, Whole_Text_Lines& lines);

}  // namespace qv::structure_files
