// The plotter's preferences file: 59 lines of section titles and value
// lines in fixed edit formats (I5, I10, L3 and texts), written whole and
// read back line by line in the same order. Lines 14 and 15 (the
// refinement program and the terminal prefix) may be missing in older
// files.
// Uses: the plotter's preferences record and configuration, the run
// time's edit formats and units, the writer of this folder.
#pragma once
#include <string>
#include <string_view>

namespace qv::datafiles {

// The file of a scope, "local" or "global": on Windows the current
// directory or the suite directory (the start directory when that is
// blank); elsewhere both HOME/.zqs. The name is Prefs_File_Name.
std::string Preferences_File_Path(std::string_view scope);

// Writes the 59 lines under a temporary name and puts the file in place
// only when complete (HOME/.zqs made first on Linux and macOS). failed
// true with "Unable to write setting file" when it cannot, the old file
// kept. Window sizes are written within 1..99999.
void Write_Preferences_File(bool& failed, std::string& message, std::string_view scope);

// Reads the file at path into the preferences. failed true with the
// message of the first tested read that fails; the values read before it
// keep their new values, and an untested line that does not fit its
// format leaves the values it cannot supply.
void Read_Preferences_File(std::string_view path, bool& failed, std::string& message);

}  // namespace qv::datafiles
