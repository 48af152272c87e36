/*
 * Gives the file readers one way to fail and one way to get at lines and numbers. None of these
 * functions ends a read: Report_Failure shows the message and marks Input_Status, and the caller
 * must stop by itself. Numbers come from GETNUM, whose error flag is turned into a plain result
 * for each line.
 */
#include "visualiser/reciprocal_input/reader_support.h"

#include <cmath>

#include "library/core/module_error_state.h"
#include "library/core/views.h"
#include "library/messages/message_windows.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_input {

void Report_Failure(std::string_view text) {
  messages::Show_Error(text);
  Input_Status = -1;
}

void Write_Output_Line(std::string_view text) { runtime::Write_Record(6, text); }

std::string Place_Text(std::string_view file, int line) {
  std::string s = " (" + std::string(runtime::Trim_Right(file));
  if (line > 0) s += ", line " + std::to_string(line);
  return s + ")";
}

bool Read_Named_File(const std::string& path, std::string_view missing_message, std::vector<std::string>& lines,
                     int width) {
  lines.clear();
  if (!runtime::File_Exists(path)) {
    Report_Failure(std::string(missing_message) + Place_Text(path));
    return false;
  }
  int n = 0;
  text::Count_File_Lines(path, n);
  if (n > 0) text::Read_File_Lines(path, n, lines);
  if (n <= 0 || lines.empty()) {
    Report_Failure("No lines could be read for " + path);
    lines.clear();
    return false;
  }
  // The cut comes before any parsing, so text past the width is neither read nor reported.
  for (auto& l : lines)
    if (static_cast<int>(l.size()) > width) l.resize(static_cast<std::size_t>(width));
  return true;
}

Line_Numbers Split_Numbers(std::string_view text) {
  Line_Numbers n;
  text::GETNUM(text, lib::Vector_View<float>(n.values.data(), static_cast<int>(n.values.size())),
               lib::Vector_View<int>(n.ints.data(), static_cast<int>(n.ints.size())), n.count);
  if (text::Text_Error_State.flag) {
    n.ok = false;
    n.error = std::string(runtime::Trim_Right(text::Text_Error_State.message.view()));
    // The error state is shared through the text module; it is cleared once copied, so that one
    // bad line does not mark later ones as failed.
    lib::Clear_Error(text::Text_Error_State);
  }
  return n;
}

std::string Path_Argument(std::string_view rest) {
  // Cut before the blanks go, so leading blanks count among the 80: five of them leave room for 75
  // characters.
  std::string_view s = rest.substr(0, std::min<std::size_t>(rest.size(), 80));
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return std::string(runtime::Trim_Right(s));
}

bool All_Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace qv::reciprocal_input
