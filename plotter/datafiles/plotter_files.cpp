#include "plotter/datafiles/plotter_files.h"

#include <cstdio>

#include "library/messages/message_windows.h"

namespace qv::datafiles {

namespace {
void refuse(std::string_view routine) { messages::Show_Not_Built(routine); }
[[maybe_unused]] void refuse(std::string_view routine, bool& error, std::string& message) {
  messages::Refuse_Not_Built(routine, error, message);
}
// The start-up and exit steps say it on standard error, not in a box.
void note(std::string_view routine) {
  std::fprintf(stderr, "Serapont-2006: %s\n", messages::Not_Built_Text(routine).c_str());
}
}  // namespace

void Read_Preferences_File(std::string_view, bool& failed, std::string& message) {
  refuse("Read_Preferences_File", failed, message);
}
void Write_Preferences_File(bool& failed, std::string& message, std::string_view) {
  refuse("Write_Preferences_File", failed, message);
}
void Load_Recent_Files() { note("Load_Recent_Files"); }
void Save_Recent_Files() { note("Save_Recent_Files"); }
void Open_Pattern_Files(std::string_view) { refuse("Open_Pattern_Files"); }
void Read_Buffer_File(std::string_view) { refuse("Read_Buffer_File"); }
void Open_Raw_Data_File(std::string_view) { refuse("Open_Raw_Data_File"); }
void Open_Prf_File(std::string_view) { refuse("Open_Prf_File"); }
void Open_Recent_File(std::string_view) { refuse("Open_Recent_File"); }
void Open_Numor_Files() { refuse("Open_Numor_Files"); }
void Open_Instrument_Numors() { refuse("Open_Instrument_Numors"); }
void View_Numor_Header() { refuse("View_Numor_Header"); }
void Write_DAT_File() { refuse("Write_DAT_File"); }
void Write_XYS_File() { refuse("Write_XYS_File"); }
void Write_Buffer_File() { refuse("Write_Buffer_File"); }
void Write_Peak_File(std::string_view, bool& error, std::string& message, std::string& file_written) {
  file_written.clear();
  refuse("Write_Peak_File", error, message);
}
void Write_Background_File(bool& error, std::string& message) { refuse("Write_Background_File", error, message); }

}  // namespace qv::datafiles
