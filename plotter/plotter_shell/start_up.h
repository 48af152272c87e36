// The start-up configuration of the plotter: the program's texts, the
// operating system, the outside programs' defaults, the names of its own
// files (init_configure), and the installation, settings and last working
// directories with the refinement program's last control file
// (init_directories); the directory memory written at exit.
// Uses: the plotter's configuration and preferences, the platform's files,
// directories and environment, the run time's stop path.
//
// The readers of the three start-up files never report: a file that is
// missing, unreadable or of another kind is passed over, and lines longer
// than the widths read are cut there, as a fixed-width read takes them.
//
// On Linux and macOS the directory memory "serapont.dir" is read from and
// written into Settings_Dir (HOME/.zqs), the one place the next start
// looks; on Windows that is Install_Dir, the same directory. It is written
// under a temporary name and renamed over the old file, so that an exit that
// fails half-way never leaves a cut file.
#pragma once
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace qv::plotter_shell {

void init_configure();
void init_directories();

// "srpnt" + the character before the last "." of the version text + the
// two after it + ".set" ("Version: 1.23" gives srpnt123.set); nullopt for
// a text without a "." or with nothing before it.
std::optional<std::string> Prefs_File_Name_From(std::string_view version_text);

// The readers of the start-up files, on their contents.
// ziv.set: the text after the first "=" of the first line (of at most 132
// characters, left-adjusted, not blank, not a "!" comment) whose first five
// characters upper-cased are "LASTD", left-adjusted; nullopt without one.
std::optional<std::string> Last_Directory_From_Settings(std::istream& in);
// serapont.dir: its first line (512 characters) left-adjusted; nullopt when
// there is none.
std::optional<std::string> Last_Directory_From_Memory(std::istream& in);
// quorvane.dir: the last control file by the two-line rule (line 2 holding
// the separator is a full path, else line 1 + line 2); blank when line 2 is
// missing or blank.
std::string Last_PCR_File_From(std::istream& in, char dir_sep);

// At exit: Last_Dir := the working directory, written as the one
// line of the directory memory. False (silently) when it cannot be written.
bool Save_Directory_Memory();
// The file the directory memory is read from and written to ("" when the
// directory is blank).
std::string Directory_Memory_Path();

}  // namespace qv::plotter_shell
