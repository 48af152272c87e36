// The choosers beyond the file chooser of common_dialogs.h: the open
// chooser of several files, the directory chooser and the colour chooser;
// and the help viewer.
// Uses: kit_types.h, common_dialogs.h, runner.h.
//
// Under the headless session each chooser takes the script's answer
// (answer-files, answer-dir, answer-colour; the one-file answer-file serves
// the chooser of several files too) and writes a transcript line; without a
// script it is cancelled.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::guikit {

// The files chosen in one directory.
struct File_Selection {
  std::string directory;           // without a trailing '/'
  std::vector<std::string> names;  // one or more, without their directory
};

// The open chooser of several files, with a filter as choose_file takes it
// (a bad filter sets Error_Bad_Filter and offers all files). False when
// cancelled, `selection` then left alone. With Chooser_Change_Directory
// the working directory becomes the chosen directory.
bool choose_files(int flags, std::string_view filter, std::string_view title, std::string_view initial,
                  File_Selection& selection);
// The selection in the one text that the programs split: for one file its
// path, for several the directory, a NUL, and the names separated by NULs.
std::string selection_text(const File_Selection& selection);

// The directory chooser. False when cancelled (`directory` left alone).
// With Chooser_Change_Directory the chosen directory becomes the working
// directory at once (a directory that cannot be entered sets Error_File).
bool choose_directory(int flags, std::string_view title, std::string_view initial, std::string& directory);

// The colour chooser, opened on a packed colour (R + 256 G + 65536 B).
// True with the chosen colour; false when cancelled, `colour` left alone.
bool choose_colour(int initial, int& colour);

// Opens a help file with the desktop's viewer ("xdg-open", found on PATH)
// through the command runner, not waiting. A file that does not exist, or
// no viewer on PATH, shows a message box that says so and sets the error
// state (Error_File, Error_Command_Failed). `topic` is appended to the file
// as "#topic" when given.
bool show_help_file(std::string_view path, std::string_view topic = {});

}  // namespace guikit
