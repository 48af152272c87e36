// Writing a file so that a failed write never leaves it cut: the text goes to
// a new file of a unique name in the same directory, is flushed to the disk,
// and only then takes the place of the old file by a rename.
// Uses: POSIX file calls, and os::make_file_beside and os::replace_file_with
// for the new file and its rename.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qv::editor_settings {

// Writes `text` as the whole of `path`. On failure returns false, leaves any
// old file as it was, removes the temporary file and puts the reason, naming
// the file, in `why`.
bool Replace_File_Contents(std::string_view path, std::string_view text, std::string& why);

// True for a file that is there and may not be written: no write permission
// for its owner (whoever the user is), or none for this user.
bool File_Is_Read_Only(std::string_view path);

// A new, empty file of a unique name in `directory` whose name begins with
// `stem`; its path, or "" (with `why`) when none can be made.
std::string Make_Unique_File(std::string_view directory, std::string_view stem, std::string& why);

// Tests only: a check asked with the target path before the rename; false
// makes the write fail as a full disk would. An empty function removes it.
void Set_Replace_Check(std::function<bool(std::string_view path)> check);

}  // namespace qv::editor_settings
