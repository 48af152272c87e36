#include "library/structure_files/file_lines.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "library/structure_files/structure_files_error.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::structure_files {

namespace {
// NUL and the control characters other than tab, vertical tab, form feed,
// carriage return and the end-of-file mark (26) of old editors.
bool holds_binary(std::string_view record) {
  for (const char ch : record) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 32 && c != '\t' && c != '\v' && c != '\f' && c != '\r' && c != 26) || c == 127) return true;
  }
  return false;
}
}  // namespace

int usable_lines(const File_Lines_Type& file_lines) {
  return lib::cut_count(file_lines.N_Lines, file_lines.Lines.size());
}

namespace {

// The records of the file back to back in `records` (each cut to `keep`
// characters), with the end of each in `ends`; false with the state set
// when there are none or the file cannot be read.
bool load_records(std::string_view file, std::string& records, std::vector<std::size_t>& ends,
                  std::size_t keep = std::string::npos) {
  Reset_Structure_Files_Error();
  text::Reset_Text_Error();
  const std::string name(runtime::Trim_Right(file));
  const std::string nothing = "The file " + name + " contains nothing";
  if (!runtime::File_Exists(name)) {
    lib::Set_Error(Structure_Files_Error_State, nothing);
    return false;
  }

  // One pass over the file: every record goes straight into its line.
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (unit < 0 || runtime::Open_Unit(unit, name, o) != runtime::Io_Ok) {
    // A file that exists but cannot be opened: the text module's line count
    // meets the same refusal and words it.
    int count = 0;
    text::Count_File_Lines(name, count);
    lib::Set_Error(Structure_Files_Error_State, text::Text_Error_State.flag
                                                    ? text::Text_Error_State.message.trimmed()
                                                    : "The file " + name + " could not be read");
    return false;
  }
  std::string record;
  int status = runtime::Io_Ok;
  bool too_many = false;
  std::size_t binary_line = 0;
  while ((status = runtime::Read_Record(unit, record)) == runtime::Io_Ok) {
    // Every line is held padded to 256 characters: a file of a million
    // lines (far more than any structure file) is refused rather than held
    // at many times its size.
    if (ends.size() >= Max_File_Lines) {
      too_many = true;
      break;
    }
    // A control byte no text file holds: the file is refused at its first
    // such line, before the rest of it is taken into memory.
    if (holds_binary(record)) {
      binary_line = ends.size() + 1;
      break;
    }
    records.append(record, 0, keep);
    ends.push_back(records.size());
  }
  const std::string refusal = runtime::Read_Refusal_Text(unit);
  runtime::Close_Unit(unit);
  if (status == runtime::Io_Record_Too_Long || status == runtime::Io_Not_Text) {
    // The units name the file, the line and the limit.
    lib::Set_Error(Structure_Files_Error_State, refusal);
    return false;
  }
  if (binary_line != 0) {
    lib::Set_Error(Structure_Files_Error_State, "The file " + name + " is not a text file: line " +
                                                    std::to_string(binary_line) + " holds binary data");
    return false;
  }
  if (too_many) {
    lib::Set_Error(Structure_Files_Error_State, "The file " + name + " has more than " +
                                                    std::to_string(Max_File_Lines) + " lines: it is not read");
    return false;
  }
  if (status != runtime::Io_End_Of_File) {
    lib::Set_Error(Structure_Files_Error_State, "The file " + name + " could not be read");
    return false;
  }
  if (ends.empty()) {
    lib::Set_Error(Structure_Files_Error_State, nothing);
    return false;
  }
  return true;
}

}  // namespace

void Load_File_Lines(std::string_view file, File_Lines_Type& file_lines) {
  file_lines = File_Lines_Type{};
  // The records back to back with their ends, then the lines made at their
  // final count (the padded lines are the large part, made once).
  std::string text;
  std::vector<std::size_t> ends;
  if (!load_records(file, text, ends, File_Line_Length)) return;
  file_lines.Lines.reserve(ends.size());
  const std::string_view all(text);
  for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
    file_lines.Lines.emplace_back(all.substr(start, ends[i] - start));
  file_lines.N_Lines = static_cast<int>(ends.size());
}

void Load_Whole_Lines(std::string_view file, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  std::vector<std::size_t> ends;
  if (!load_records(file, text, ends)) return;
  lines.reserve(ends.size());
  const std::string_view all(text);
  for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++]) lines.emplace_back(all.substr(start, ends[i] - start));
}

std::string_view Whole_Text_Lines::line(int i) const {
  const char* const text = bytes.data();
  const std::size_t end = bytes.size();
  // From the line asked for last when it stands before i in the same step,
  // else from the start of i's step.
  int at = 0;
  std::size_t p = 0;
  if (last_ > 0 && last_ <= i && i - last_ < Line_Step) {
    at = last_;
    p = last_start_;
  } else {
    const std::size_t k = static_cast<std::size_t>(i - 1) / Line_Step;
    at = static_cast<int>(k) * Line_Step + 1;
    p = starts[k];
  }
  for (; at < i; ++at) {
    const void* nl = std::memchr(text + p, '\n', end - p);
    p = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) + 1 : end;
  }
  last_ = i;
  last_start_ = p;
  const void* nl = std::memchr(text + p, '\n', end - p);
  std::size_t e = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text) : end;
  while (e > p && text[e - 1] == '\r') --e;
  return std::string_view(text + p, e - p);
}

void Load_Whole_Text_Lines(std::string_view file, Whole_Text_Lines& lines) {
  std::vector<std::size_t>().swap(lines.starts);
  lines.n_lines = 0;
  std::string().swap(lines.bytes);
  Reset_Structure_Files_Error();
  text::Reset_Text_Error();
  const std::string name(runtime::Trim_Right(file));
  const std::string nothing = "The file " + name + " contains nothing";
  if (!runtime::File_Exists(name)) {
    lib::Set_Error(Structure_Files_Error_State, nothing);
    return;
  }
  auto refuse = [&](const std::string& message) {
    std::vector<std::size_t>().swap(lines.starts);
    lines.n_lines = 0;
    std::string().swap(lines.bytes);
    lib::Set_Error(Structure_Files_Error_State, message);
  };
  // A line too long, or bytes that are no text, as the units refuse them,
  // found before the file is held (the check reads it through in pieces).
  if (const std::string refusal = runtime::Check_Text_File(name); !refusal.empty()) return refuse(refusal);
  {
    std::ifstream in(name, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(name, ec);
    if (!in || ec) return refuse("The file " + name + " could not be read");
    lines.bytes.resize(static_cast<std::size_t>(size));
    in.read(lines.bytes.data(), static_cast<std::streamsize>(lines.bytes.size()));
    lines.bytes.resize(static_cast<std::size_t>(in.gcount()));  // a file cut short meanwhile: what was there
    if (in.bad()) return refuse("The file " + name + " could not be read");
  }
  const std::string_view all(lines.bytes);
  // The bytes held are checked again: the file may have changed since.
  if (const std::string refusal = runtime::Check_Text_Bytes(name, all); !refusal.empty()) return refuse(refusal);
  std::size_t n = 0;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t nl = all.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? all.size() : nl;
    std::string_view line = all.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (holds_binary(line)) {
      return refuse("The file " + name + " is not a text file: line " + std::to_string(n + 1) +
                    " holds binary data");
    }
    if (n >= static_cast<std::size_t>(std::numeric_limits<int>::max() - 1))
      return refuse("The file " + name + " has more lines than a line number holds: it is not read");
    if (n % Whole_Text_Lines::Line_Step == 0) lines.starts.push_back(start);
    ++n;
    start = end + 1;
  }
  lines.starts.shrink_to_fit();
  lines.n_lines = static_cast<int>(n);
  if (n == 0) refuse(nothing);
}

}  // namespace qv::structure_files
