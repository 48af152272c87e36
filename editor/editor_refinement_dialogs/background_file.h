// The background-points file (.bgr): after any header, one point a line,
// its position, its height and optionally the height's codeword. Lines are
// read to 150 characters; blank lines, lines starting with "!" (after the
// leading blanks) and lines of other than 2 or 3 finite numbers are skipped.
// Uses: the text utilities (GETNUM).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::editor_refinement_dialogs {

constexpr int Max_Background_Points = 277;

struct Background_Point {
  float position = 0, height = 0, code = 0;
};

struct Background_File {
  bool ok = false;
  std::vector<Background_Point> points;  // at most 277
  std::string message;                   // why the file was refused
};

// The points of the file's text; more than 277 refuses the file with a
// message naming `file_name` and the line of the 278th point.
Background_File Parse_Background_File(std::string_view text, std::string_view file_name);
// The same from the file at `path` (a file that cannot be read is refused).
Background_File Read_Background_File(const std::string& path);

}  // namespace qv::editor_refinement_dialogs
