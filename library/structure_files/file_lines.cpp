#include "library/structure_files/file_lines.h"

#include <string>

#include "library/structure_files/structure_files_error.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"

namespace qv::structure_files {

int usable_lines(const File_Lines_Type& file_lines) {
  return lib::cut_count(file_lines.N_Lines, file_lines.Lines.size());
}

void Load_File_Lines(std::string_view file, File_Lines_Type& file_lines) {
  Reset_Structure_Files_Error();
  file_lines = File_Lines_Type{};
  const std::string name(runtime::Trim_Right(file));

  // A file that exists but cannot be opened counts 0 lines and leaves the
  // text module's message; tell it apart from an empty file.
  text::Reset_Text_Error();
  int count = 0;
  text::Count_File_Lines(name, count);
  if (text::Text_Error_State.flag) {
    lib::Set_Error(Structure_Files_Error_State, text::Text_Error_State.message.trimmed());
    return;
  }
  if (count == 0) {
    lib::Set_Error(Structure_Files_Error_State, "The file " + name + " contains nothing");
    return;
  }
  std::vector<std::string> records;
  text::Read_File_Lines(name, count, records);
  if (text::Text_Error_State.flag || records.size() != static_cast<std::size_t>(count)) {
    lib::Set_Error(Structure_Files_Error_State, text::Text_Error_State.flag
                                                    ? text::Text_Error_State.message.trimmed()
                                                    : "The file " + name + " could not be read");
    return;
  }
  file_lines.Lines.resize(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) file_lines.Lines[i] = records[i];
  file_lines.N_Lines = count;
}

}  // namespace qv::structure_files
