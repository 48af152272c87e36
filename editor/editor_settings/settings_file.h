// The editor's settings file vigol.set: the outside text editor, the
// refinement program, the browser of help pages, the directory last worked
// in and up to ten user tools, with the operating-system tag, separator,
// installation and help directories found at start-up.
// Uses: the kit's system queries, platform/os (environment, directories),
// file_replace.h.
//
// The file: lines of at most 80 characters (longer ones are cut there),
// left-adjusted; empty lines and lines beginning with "!" are comments; a
// line is known by its first five characters, case-sensitive ("Edito",
// "Quorv", "Brows", "LastD", "Tools"), its value the text after its first
// "=", left-adjusted, without trailing blanks. A "Tools" line holds the
// command line and, after "Text=", the caption (else the command line's
// first 20 characters). An eleventh tool line ends the reading.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv::editor_settings {

constexpr int Max_User_Tools = 10;
constexpr std::size_t Settings_Line_Length = 80;
constexpr std::size_t Tool_Caption_Length = 20;

struct User_Tool {
  int Command = 0;       // menu command, 0 until the menu is built
  std::string Caption;   // at most 20 characters
  std::string Command_Line;  // at most 80 characters
};

struct Editor_Settings_Type {
  std::string OS_Tag;          // "WIND" or "UNIX"
  char Separator = '/';
  std::string Install_Directory;  // QUORVANE
  std::string Help_Directory;     // install + sep + "vigol_htman" + sep
  std::string Outside_Editor;     // blank: the kit's text window
  std::string Refinement_Program;
  std::string Browser;
  std::string Last_Directory;
  int Tool_Count = 0;
  std::array<User_Tool, Max_User_Tools> Tools{};
};
inline Editor_Settings_Type Editor_Settings;

// The record as it is before a file is read: texts blank, no tools.
void Clear_Editor_Settings(Editor_Settings_Type& s);

// The settings lines (without their line ends) read into `s` by the rules
// above. `notes` receives a line for each line that was not used because it
// would not fit its field (a tool line longer than 80 characters).
void Read_Settings_Lines(const std::vector<std::string>& lines, Editor_Settings_Type& s,
                         std::vector<std::string>& notes);
// The file's lines as written from `s` (Unix adds the browser block).
std::vector<std::string> Settings_File_Lines(const Editor_Settings_Type& s);

// The path of vigol.set for the tag of `s`: on "UNIX" HOME/.zqs/vigol.set,
// on "WIND" the installation directory's (or the working directory's).
std::string Settings_File_Path(const Editor_Settings_Type& s);

// Start-up: installation directory, tag and separator, the file (or its
// defaults: "zq2k  " on Unix, "wzq2k " on Windows), the help directory.
// Lines that were not used are listed in `notes`.
void Read_Editor_Settings(std::vector<std::string>& notes);
void Read_Editor_Settings();
// Exit: the directory made when missing, a blank refinement program given
// "wzq2k ", the last directory the working one, and the file replaced whole
// only after a complete write. False with the reason in `why` on failure,
// the old file kept.
bool Write_Editor_Settings(std::string& why);

}  // namespace qv::editor_settings
