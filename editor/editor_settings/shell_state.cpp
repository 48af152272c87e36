/*
 * Resets the shared shell state, takes stamps of files and cuts paths into their parts.
 */
#include "editor/editor_settings/shell_state.h"

#include "platform/os/file_info.h"
#include "platform/os/files.h"

namespace qv::editor_settings {

void Reset_Editor_Shell_State() { Editor_Shell_State = Editor_Shell_State_Type{}; }

File_Stamp Stamp_Of_File(std::string_view path) {
  const os::File_Info f = os::file_info(path);
  File_Stamp s;
  // A missing file gives the all-zero stamp, the same as a File_Stamp never filled, so the stamp
  // alone cannot tell the two apart.
  if (!f.exists) return s;
  s.Size = f.size;
  s.Year = f.year;
  s.Month = f.month;
  s.Day = f.day;
  s.Hour = f.hour;
  s.Minute = f.minute;
  s.Second = f.second;
  s.Nanosecond = f.nanosecond;
  return s;
}

namespace {
// Both separators count on every system, so "C:\w\a.b.pcr" is split after "w" on Unix too.
std::size_t last_separator(std::string_view path) { return path.find_last_of("/\\"); }
}  // namespace

std::string Without_Extension(std::string_view path) {
  const std::size_t dot = os::extension_dot(path);
  if (dot == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, dot));
}

std::string File_Part(std::string_view path) {
  const std::size_t sep = last_separator(path);
  // A path that ends with a separator has an empty file part.
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string Directory_Part(std::string_view path) {
  const std::size_t sep = last_separator(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep));
}

}  // namespace qv::editor_settings
