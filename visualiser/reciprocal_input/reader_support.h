// What the readers of the visualiser's files share: the failure of a read
// (the error box and Input_Status), lines on standard output, the lines of
// a named file, and the numbers of a line.
// Uses: the message windows, the text module's line reading and GETNUM, the
// run time's units.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv::reciprocal_input {

// Shows `text` in the error box and sets Input_Status to -1.
void Report_Failure(std::string_view text);
// One line on standard output (unit 6).
void Write_Output_Line(std::string_view text);
// " (<file>, line <n>)" or " (<file>)" for n <= 0: the place a message names.
std::string Place_Text(std::string_view file, int line = 0);

// The lines of the file at `path`, each cut to `width` characters:
//   no such file      -> Report_Failure(missing_message + place), false
//   no line           -> "No lines could be read for <path>", false
bool Read_Named_File(const std::string& path, std::string_view missing_message, std::vector<std::string>& lines,
                     int width = 80);

// The numbers of a text as GETNUM reads them, with room for one more than
// any line of these files holds, so that a longer line is told apart.
struct Line_Numbers {
  std::array<float, 8> values{};
  std::array<int, 8> ints{};
  int count = 0;
  bool ok = true;       // false: a word was no number (message in `error`)
  std::string error;
};
Line_Numbers Split_Numbers(std::string_view text);

// The first 80 characters of a keyword's argument, left-adjusted and trimmed.
std::string Path_Argument(std::string_view rest);

// True when the text holds a letter of "nan" or "inf" forms that a free-format
// read took as a value: a non-finite number.
bool All_Finite(std::initializer_list<float> values);

}  // namespace qv::reciprocal_input
