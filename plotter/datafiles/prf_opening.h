// The calculated-profile file into the profile list, and the recent-file
// items of the File menu reopened by their extension.
// Uses: the calculated-profile reader, the plotter's tables, the axis
// titles of the x-space, the recent files, the plot engine's recent-file
// menu, the pattern and buffer openers, the library's message boxes.
#pragma once
#include <string_view>

namespace qv::datafiles {

// Reads one calculated-profile file (a name ending in two NULs loses them;
// a name that keeps a NUL is refused as several files) into a new last
// profile. While a calculated profile is in use, the question "The main
// window contain a PRF profile:" ... decides whether the new one replaces
// it (Yes) or is dropped (No); the axis titles follow the new file in
// either case and the name becomes recent entry 1. With PRF_Loaded set but
// no profile in use the new profile stays appended, after a console line.
void Open_Prf_File(std::string_view file_name);

// The entry's opener by its exact extension: ".buf"/".BUF" the buffer
// reader, ".dat", ".DAT", ".xy", ".xys", ".XY", ".XYS", ".bac", ".BAC",
// ".gss", ".GSS" the pattern opener, ".prf"/".PRF" the calculated-profile
// opener; "Bad name: len_trim=0", "Bad name: without extension" and
// "Unknown file extension " in the error box otherwise.
void Open_Recent_File(std::string_view entry);

}  // namespace qv::datafiles
