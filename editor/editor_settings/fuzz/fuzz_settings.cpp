// The settings reader on arbitrary bytes: split into lines as the file
// reader does, read, and written back; the fields stay within their lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace es = qv::editor_settings;
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back().push_back(static_cast<char>(data[i]));
  }
  es::Editor_Settings_Type s;
  s.OS_Tag = size % 2 ? "UNIX" : "WIND";
  std::vector<std::string> notes;
  es::Read_Settings_Lines(lines, s, notes);
  if (s.Tool_Count < 0 || s.Tool_Count > es::Max_User_Tools) std::abort();
  for (const std::string* v : {&s.Outside_Editor, &s.Refinement_Program, &s.Browser, &s.Last_Directory})
    if (v->size() > es::Settings_Line_Length) std::abort();
  for (int i = 0; i < s.Tool_Count; ++i) {
    if (s.Tools[i].Caption.size() > es::Tool_Caption_Length) std::abort();
    if (s.Tools[i].Command_Line.size() > es::Settings_Line_Length) std::abort();
  }
  (void)es::Settings_File_Lines(s);
  return 0;
}
