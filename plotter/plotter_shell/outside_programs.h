// The commands that start other programs, open documents and web pages, and
// the built-in text editor.
// Uses: the plotter's configuration and preferences, the peak-file writer,
// the runs of the refinement and PDF programs, the sequential batch, the
// x-space check of a reloaded profile, the kit's command runner, choosers,
// boxes and editor windows, the platform's command-text splitter and file
// copy.
//
// Every program starts from an argument vector through the kit's command
// runner, never through a shell: the words of a program setting come from
// splitting it (a quoted run keeps its blanks), a suite program is the file
// the suite's lookup finds for its name (beside this program, in QUORVANE,
// on PATH; os::find_peer_program) as one element, and every file name is
// one element exactly as given, so blanks, quotes, ";" and "$(...)" in a
// name stay part of the name. A program that cannot be started shows the
// error box naming it and the reason; a console program that is not there
// is named before its terminal starts.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::plotter_shell {

// The commands of the "&Ext. Applications" menu, 40104, 40225, 40161 and
// the indexing rows of "Save peaks"; false for another number.
bool Outside_Program_Command(int command);
// The documents and web pages of "&Help"; false for another number.
bool Document_Command(int command);

// Starts argv (flags 0 or 2); false, after the error box, when it did not
// start. Waited, `exit_status` receives the status (-1 after a signal).
bool Start_Program(const std::vector<std::string>& argv, int flags, int* exit_status = nullptr);
// The file of the suite's program (trimmed; a setting holding '/' is a
// path, taken as it stands); the name itself when it is nowhere, for the
// runner to report.
std::string Suite_Program(std::string_view program);
// The built-in editor window on a file ("" a new, empty text).
void Open_Editor_Window(std::string_view file);

// "Save peaks" with the free format (40010): the writer and the report.
void Save_Free_Format_Peaks();

}  // namespace qv::plotter_shell
