// The stem rule and the buffer-file reader of the converters.
#include "converters/structure_to_control/converter_files.h"

#include <fstream>

namespace qv::structure_to_control {

std::size_t Find_Name_Extension(std::string_view name, std::string_view extension) {
  const std::size_t sep = name.find_last_of("/\\");
  const std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  return name.find(extension, start);
}

std::string Name_Stem(std::string_view name, std::string_view extension) {
  const std::size_t sep = name.find_last_of("/\\");
  const std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
  if (last.size() > extension.size() && last.substr(last.size() - extension.size()) == extension)
    return std::string(name.substr(0, name.size() - extension.size()));
  return std::string(name);
}

Buffer_List Read_Buffer_File(const std::string& file, int limit, std::size_t width) {
  Buffer_List list;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    list.message = "The buffer file " + file + " cannot be opened for reading";
    return list;
  }
  list.opened = true;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (static_cast<int>(list.entries.size()) >= limit) {
      ++list.lines_left_out;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Buffer_Entry e;
    e.line = number;
    if (line.find('\0') != std::string::npos) {
      e.refusal = "Line " + std::to_string(number) + " of " + file + " holds a NUL character: it is not a file name";
      for (char& c : line)
        if (c == '\0') c = ' ';
    } else if (line.size() > width) {
      e.refusal = "The name on line " + std::to_string(number) + " of " + file + " is longer than " +
                  std::to_string(width) + " characters: " + line.substr(0, 60) + "...";
    }
    e.name = std::move(line);
    list.entries.push_back(std::move(e));
  }
  if (in.bad()) list.message = "Reading the buffer file " + file + " stopped at line " + std::to_string(number + 1);
  return list;
}

}  // namespace qv::structure_to_control
