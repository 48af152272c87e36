// The stem rule and the buffer-file reader of the converters.
#include "converters/structure_to_control/converter_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/runtime/units.h"

namespace qv::structure_to_control {

std::size_t Find_Name_Extension(std::string_view name, std::string_view extension) {
  const std::size_t sep = name.find_last_of("/\\");
  const std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  return name.find(extension, start);
}

bool Same_File(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

namespace {

// The next line of `in` without its end, at most `keep` bytes of it held;
// `length` is its whole length, or the first length past `most` where the
// reading stopped. False at the end of the file.
bool bounded_line(std::istream& in, std::string& line, std::size_t keep, std::size_t most, std::size_t& length) {
  line.clear();
  length = 0;
  char buffer[4096];
  for (;;) {
    in.getline(buffer, sizeof buffer);
    const auto n = static_cast<std::size_t>(in.gcount());
    const bool ended = !in.fail() && !in.eof();  // the line end met (gcount counts it)
    const std::size_t k = ended ? n - 1 : n;
    if (line.size() < keep) line.append(buffer, std::min(k, keep - line.size()));
    length += k;
    if (ended) return true;
    if (in.eof()) return length > 0;  // a last line without its end
    in.clear();                       // the buffer is full: the line goes on
    if (length > most) return true;
  }
}

}  // namespace

Buffer_List Read_Buffer_File(const std::string& file, int limit, std::size_t width) {
  Buffer_List list;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    list.message = "The buffer file " + file + " cannot be opened for reading";
    return list;
  }
  list.opened = true;
  std::string line;
  std::size_t length = 0;
  int number = 0;
  // A line is held only up to a bound past the longest name (enough for a
  // name refused as too long to be listed whole among the bad files), so that
  // a file of one endless line costs no more than a short one.
  const std::size_t keep = std::max<std::size_t>(width + 2, 512);
  while (bounded_line(in, line, keep, number == 0 ? runtime::Text_Check_Bytes : std::string::npos, length)) {
    ++number;
    if (number == 1 && length > runtime::Text_Check_Bytes) {
      list = Buffer_List{};
      list.message = "The buffer file " + file + " is not a text file: no line end in its first " +
                     std::to_string(runtime::Text_Check_Bytes) + " bytes";
      return list;
    }
    if (static_cast<int>(list.entries.size()) >= limit) {
      ++list.lines_left_out;
      continue;
    }
    if (length <= keep && !line.empty() && line.back() == '\r') {
      line.pop_back();
      --length;
    }
    Buffer_Entry e;
    e.line = number;
    if (line.find('\0') != std::string::npos) {
      e.refusal = "Line " + std::to_string(number) + " of " + file + " holds a NUL character: it is not a file name";
      for (char& c : line)
        if (c == '\0') c = ' ';
    } else if (length > width) {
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
