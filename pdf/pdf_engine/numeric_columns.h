// The reader of plain text files of numbers in columns: header, comment and
// blank lines skipped wherever they stand, one row per data line, one
// column per field of the first data line.
// Uses: the run time's units and list-directed reads, the program's text
// helpers and stop.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::pdf_engine {

// Reads `file` into data[row][column], dims = (rows, columns). A line is
// blank when nothing remains once its blanks and control characters are
// gone, a comment when what remains opens with one of "_;!#", the extra
// comment character or a letter, and data otherwise. The columns are the
// fields of the first data line, split at the separator (a blank when none
// is given) after its blanks are compacted; a separator at its very end
// opens no field. Fields are read in free form; a row with fewer fields
// repeats its last one, extra fields are ignored. Warnings are written to
// the console as blocks (an empty line, the text after three blanks, an
// empty line); a field that does not read gives "Warning: cannot read column
// <j> of line <n> of the file <name>" and leaves ok false. ok is true when
// there is a data line and every value was read, which the closing line
// "  => Finished reading the file '<name>'" confirms. A file that cannot be
// opened stops the program through Stop_With_Message. With line_numbers,
// the line of the file (from 1) each row was read from, so that a caller's
// own checks of the values can name it.
void Read_Numeric_Columns(std::string_view file, std::vector<std::vector<float>>& data,
                          std::optional<char> separator, std::optional<char> comment, std::array<int, 2>& dims,
                          bool* ok = nullptr, std::vector<int>* line_numbers = nullptr);
// The driver's form: no separator or extra comment character.
void Read_Numeric_Columns(std::string_view file, std::vector<std::vector<float>>& data, int& rows, int& cols,
                          bool& ok, std::vector<int>* line_numbers = nullptr);

}  // namespace qv::pdf_engine
