#include "library/structure_files/file_lines.h"

#include <string>

#include "library/structure_files/structure_files_error.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::structure_files {

namespace {
// NUL and the control characters other than tab, vertical tab, form feed,
// carriage return and the end-of-file mark (26) of old editors.
bool holds_binary(const std::string& record) {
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

// The records of the file back to back in `records`, with the end of each in
// `ends`; false with the state set when there are none or the file cannot
// be read.
bool load_records(std::string_view file, std::string& records, std::vector<std::size_t>& ends) {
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
    records += record;
    ends.push_back(records.size());
  }
  runtime::Close_Unit(unit);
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
  if (!load_records(file, text, ends)) return;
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

}  // namespace qv::structure_files
