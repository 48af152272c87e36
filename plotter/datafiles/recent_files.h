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

// The name becomes entry 1; a name longer than 200 characters is not
// entered (an entry holds 200, and a cut name would name another file). When it equals an entry
// (trailing blanks ignored, case kept) at position p > 1, entries 1 and p
// change places; at p = 1 nothing changes; otherwise the entries move down
// one place and the fifth is lost.
void Add_Recent_File(std::string_view name);
// A file's name as the recent files keep it: whole from the root (a
// relative name taken from the working folder), "." and ".." taken out, so
// that one file opened by a relative name and by its whole name is one
// entry that still names it from another working folder.
std::string Whole_File_Name(std::string_view name);
// The memory file of the settings directory: Settings_Dir, the separator,
// Recent_Memory_File.
std::string Recent_Memory_Path();
// Writes the five entries, replacing the old file only when the new one is
// complete; silent when it cannot be written.
void Save_Recent_Files();
// Reads up to five lines into entries 1..5, each line's text wherever it
// starts on the line (a blank line, or a text longer than the 200
// characters of an entry, gives an empty entry "-"); the entries after the
// last line keep their values. Silent when the file is missing or unreadable.
void Load_Recent_Files();

}  // namespace qv::datafiles
