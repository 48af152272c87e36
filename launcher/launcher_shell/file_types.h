// The 37 file types of the File menu, the choice of the current file by
// type or in the general dialog, the editor, and the file-change test.
// Uses: the kit (menus, choosers, editor windows, boxes), platform/os, the
// settings, the current file, the program starts.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace qv::launcher_shell {

struct File_Type_Row {
  const char* ext;      // the extension whose presence enables the item
  int command;
  const char* caption;  // the item's text in the File menu
  const char* filter;   // the item's chooser filter
};

// In the order of the enabling test. The XY row is enabled by .xys files
// alone while its chooser lists .xy too; the SUP row is enabled by .sup
// files while its chooser lists .kup.
extern const std::array<File_Type_Row, 37> File_Types;
const File_Type_Row* find_file_type(int command);

// The general chooser's filter (the seven main types).
std::string General_File_Filter();

// One pass over the working directory, counting the regular files of
// every extension of the table, then every type item enabled exactly when
// its count is at least 1.
void Update_File_Menu();
// The counts of that pass, in the order of the table (for the menu and
// its tests).
std::array<int, 37> Count_File_Types(const std::string& directory);

// The general chooser (code up to the last dot, type upper-cased). True
// when a file became current.
bool Select_Suite_File();
// A typed chooser with the row's filter (the same split of the name).
bool Select_File_By_Type(std::string_view filter);
// Blanks the code and the type and their status-bar parts.
void Clear_Current_File();
// The outside editor (Editor) on the file, or the kit's editor window when
// no editor is set (one at a time: a second request while it is open does
// nothing).
void Open_In_Editor(std::string_view file);

// The file-change test against the reference kept since the last change:
// an earlier time gives nothing, a later time (or the same time with
// another size) asks whether to reload and keeps the new reference.
// True when the question was asked.
bool Watch_File_Change(std::string_view file);
void Reset_File_Watch();

}  // namespace qv::launcher_shell
