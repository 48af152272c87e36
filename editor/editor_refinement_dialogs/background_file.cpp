/*
 * Splits the text of a background file into lines and turns those that hold two or three finite
 * numbers into points. Read_Background_File loads the bytes and hands them to
 * Parse_Background_File, which alone decides what counts as a point. A result with ok false has no
 * points and carries a message; ok with an empty list means that no line qualified, which the
 * caller has to test for itself.
 */
#include "editor/editor_refinement_dialogs/background_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "library/core/views.h"
#include "library/text/text_basics.h"

namespace qv::editor_refinement_dialogs {

namespace {
constexpr std::size_t Line_Length = 150;
}

Background_File Parse_Background_File(std::string_view text, std::string_view file_name) {
  Background_File f;
  int line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cut comes before the leading blanks are removed, so they count towards the 150.
    line = line.substr(0, Line_Length);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line.front() == '!') continue;
    float values[4] = {};
    int ivalues[4] = {};
    int count = 0;
    text::GETNUM(line, lib::Vector_View<float>(values), lib::Vector_View<int>(ivalues), count);
    const bool failed = text::Text_Error_State.flag;
    // The error flag is shared state: it is copied first, then reset so that a non-numeric header
    // line leaves nothing set.
    text::Reset_Text_Error();
    if (failed || (count != 2 && count != 3)) continue;
    if (!std::isfinite(values[0]) || !std::isfinite(values[1]) || !std::isfinite(values[2])) continue;
    if (static_cast<int>(f.points.size()) == Max_Background_Points) {
      f.points.clear();
      f.message = "The background file " + std::string(file_name) + " holds more than " +
                  std::to_string(Max_Background_Points) + " points (the " + std::to_string(Max_Background_Points + 1) +
                  "th is on line " + std::to_string(line_number) + "): nothing is imported";
      return f;
    }
    f.points.push_back({values[0], values[1], count == 3 ? values[2] : 0.0f});
  }
  f.ok = true;
  return f;
}

Background_File Read_Background_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Background_File f;
    f.message = "The background file " + path + " cannot be opened: nothing is imported";
    return f;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return Parse_Background_File(s.str(), path);
}

}  // namespace qv::editor_refinement_dialogs
