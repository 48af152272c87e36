// Where numors are kept: the data root, the instrument data directory, the
// scratch directory, and the full name of a numor, unpacked first when only
// its compressed copy exists.
// Uses: this module's error state, the operating-system layer (environment,
// files, the process runner), the run time's fixed-length text and edit formats.
//
// Paths are built with "/"; a stored directory that already ends in "/" or
// "\" is taken as ending in a separator and gets none added.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::instruments {

constexpr int Directory_Length = 512;

// The instrument data directory, ending in a separator once set; blank after
// a failed Set_Instrm_Directory.
inline thread_local runtime::Fixed_Text<Directory_Length> Data_Directory;
// The data root: the instrument directories are <root>data/<instrument>/.
inline thread_local runtime::Fixed_Text<Directory_Length> Numor_Data_Root;
// The scratch directory, ending in a separator.
inline thread_local runtime::Fixed_Text<Directory_Length> numor_temp_dir;

// Settings. The data root taken when VIDEDEZAVOR is not set; there is no
// institute share to fall back on.
inline thread_local runtime::Fixed_Text<Directory_Length> Default_Data_Root = "/srv/numors/";
// The program that unpacks a compressed numor and its first arguments; the
// path of the copy to unpack is added as the last argument. It is started
// from its argument vector, never through a shell, in the private directory
// that holds the copy, and must leave the unpacked numor there under the
// name without ".Z" (gzip -d does; so does "7z e -y").
inline thread_local std::vector<std::string> Numor_Unpack_Command = {"gzip", "-d"};

// The data root from the environment variable VIDEDEZAVOR, else
// Default_Data_Root; the scratch directory from TEMP, else TMP, else
// USERPROFILE, else TMPDIR, else "/tmp" (a variable set to blanks counts as
// not set). A separator is added to each when it has none. Cannot fail.
void Set_Default_Data_Dirs();

// Clears Numor_Error_State and sets Data_Directory:
//  - with a working directory: that directory (a separator added); a blank
//    one gives "Provided working directory string is empty";
//  - otherwise from the instrument: <root>data/<trimmed instrument>/ (with
//    Set_Default_Data_Dirs called first when the root is blank); no
//    instrument gives "A working directory or an instrument name must be at
//    least provided.", a blank one "An instrument name must be at least
//    provided";
//  - a year or a cycle gives "Numor look-up by year and cycle is not
//    available", since no folder layout is defined for them.
// Then, when the directory does not exist: "The INSTRM directory: '" + dir +
// "' doesn't exist" (a directory too long for the 150 characters is named
// by "..." and its tail). Every failure leaves Data_Directory blank.
void Set_Instrm_Directory(std::optional<std::string_view> working_dir = std::nullopt,
                          std::optional<std::string_view> instrument = std::nullopt,
                          std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt);

// The full name of numor `numor` of the instrument: <root>data/<instrument>/
// followed by the number in six digits with leading zeros ("001234"). When
// only that name + ".Z" exists, the compressed file is copied into a private
// directory that the call makes under the scratch directory (mode 0700), and
// Numor_Unpack_Command unpacks the copy there; `file` is then the unpacked
// numor in that directory. (The process's working directory is changed for
// the time the program runs.) The private directory, with what it holds, is
// removed at the next call and when the thread or the program ends; nothing
// outside it is ever deleted. `file` is "" when nothing is found or on
// failure (Numor_Error_State set):
//   "Get_Numor_Filename: numor 1234567 has more than six digits"
//   "Numor look-up by year and cycle is not available"
//   "Get_Numor_Filename: the unpacking program 'gzip' could not be started for <copy>: <why>"
//   "Get_Numor_Filename: the unpacking program 'gzip' failed (exit status 1) on <copy>"
//   "Get_Numor_Filename: the unpacking program 'gzip' left no file 001234 in <dir>"
//   "Get_Numor_Filename: cannot make a private directory under <scratch>: <why>"
// (Paths too long for the message are named by "..." and their tail.) A
// numor that is simply not there is no error. Set_Default_Data_Dirs is
// called first when the data root or the scratch directory is blank.
void Get_Numor_Filename(int numor, std::string_view instrument, std::string& file,
                        std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt);

}  // namespace qv::instruments
