// The five recent files of the File menu (Recent_Files of the plotter's
// configuration, entry 1 the most recent, "-" for an empty entry) and the
// directory-memory file "serapont.mlf" in the settings directory that keeps
// them from one run to the next: line i is entry i.
// Uses: the plotter's configuration, the run time's units, the writer of
// this folder.
#pragma once
#include <string>
#include <string_view>

namespace qv::datafiles {

// The name, cut to 200 characters, becomes entry 1. When it equals an entry
// (trailing blanks ignored, case kept) at position p > 1, entries 1 and p
// change places; at p = 1 nothing changes; otherwise the entries move down
// one place and the fifth is lost.
void Add_Recent_File(std::string_view name);
// The memory file of the settings directory: Settings_Dir, the separator,
// Recent_Memory_File.
std::string Recent_Memory_Path();
// Writes the five entries, replacing the old file only when the new one is
// complete; silent when it cannot be written.
void Save_Recent_Files();
// Reads up to five lines into entries 1..5 (each cut to 200 characters; a
// blank line gives an empty entry "-"); the entries after the last line
// keep their values. Silent when the file is missing or unreadable.
void Load_Recent_Files();

}  // namespace qv::datafiles
