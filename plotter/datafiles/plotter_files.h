// The plotter's files: the openers that fill the profile list, the writers
// of its profiles, peaks and background points, the preferences file and
// the recent-files memory.
// Uses: the plotter's tables, the library's message boxes.
//
// Not built yet: each entry below refuses. A command shows the error box
// "<routine> is not built yet"; an entry with an error flag sets it and
// puts that text into the message, for the caller to show.
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::datafiles {

// The directory of the numor files, set by the root window at the first
// numor command.
inline runtime::Fixed_Text<512> Numor_Directory;

// failed is true when the file could not be read; message says where.
void Read_Preferences_File(std::string_view path, bool& failed, std::string& message);
void Write_Preferences_File(bool& failed, std::string& message, std::string_view scope);
void Load_Recent_Files();
void Save_Recent_Files();
// A blank name shows the opener's own chooser.
void Open_Pattern_Files(std::string_view name);
void Read_Buffer_File(std::string_view name);
void Open_Raw_Data_File(std::string_view name);
void Open_Prf_File(std::string_view name);
void Open_Recent_File(std::string_view entry);
void Open_Numor_Files();
void Open_Instrument_Numors();
void View_Numor_Header();
void Write_DAT_File();
void Write_XYS_File();
void Write_Buffer_File();
// kind "FreeFormat", "DicvolFormat", "ItoFormat", "q_velmorFormat" or
// "TreorFormat"; file_written is the name chosen in the writer's dialog.
void Write_Peak_File(std::string_view kind, bool& error, std::string& message, std::string& file_written);
void Write_Background_File(bool& error, std::string& message);

}  // namespace qv::datafiles
