// Current directory, file copy and file delete, files replaced only by
// their complete new text, a file's absolute name and whole text.
// Uses: POSIX file calls.
//
// Names are taken literally: blanks, quotes, ';', '$' and every other byte
// except NUL are part of the name. A name holding NUL is refused.
#pragma once
#include <string>
#include <string_view>

namespace qv::os {

// The absolute path of the working directory; "" when the system cannot give
// it (the directory was removed under the program).
std::string current_directory();

// On failure returns false, leaves the directory unchanged and, when `why` is
// given, puts the system's reason there.
bool change_directory(std::string_view path, std::string* why = nullptr);

// Copies `from` onto `to`, replacing an existing `to`. The copy is written
// beside `to` under a temporary name and renamed over it only when complete,
// so a failed copy never leaves a cut destination. Copying a file onto itself
// succeeds and changes nothing. The copy takes the permission bits of `from`.
// On failure returns false and, when `why` is given, gives the reason.
bool copy_file(std::string_view from, std::string_view to, std::string* why = nullptr);

// Writes `bytes` as the whole of the file `path`, replacing an existing one:
// written beside it under a temporary name and renamed over it only when
// complete, so a failed write leaves the file as it was. The file takes the
// permission bits of a file made as usual (the umask's). On failure returns
// false and, when `why` is given, gives the reason; errno then holds the
// system's error, for a caller that names it alone.
bool write_file_whole(std::string_view path, std::string_view bytes, std::string* why = nullptr);

// A new empty file beside `path` for a text that is to replace it: named
// `path` + "." + six characters chosen to make it unique + `suffix`, and
// made only where no file of that name is, so that no other file is touched
// by writing it; its permission bits are those of a file made as usual (the
// umask's). Its name, or "" with the reason in `why` and the system's error
// in errno.
std::string make_file_beside(std::string_view path, std::string_view suffix = {}, std::string* why = nullptr);

// Puts `finished`, the complete new text of `path` written beside it under a
// name of its own (make_file_beside's, or one the writer made there) and
// closed, in the place of `path` by a rename: `path` is at every moment its
// old file or the whole new one, which keeps the permission bits `finished`
// has. On failure (`path` a directory, a folder where no entry may be
// changed) removes `finished`, leaves `path` as it was, returns false and,
// when `why` is given, gives the reason; errno then holds the system's error.
bool replace_file_with(std::string_view path, std::string_view finished, std::string* why = nullptr);

// Removes a file (never a directory). A missing file is a failure.
bool delete_file(std::string_view path, std::string* why = nullptr);

// Where the extension of a path's file name begins: the last "." after the
// last "/" or "\", or npos when the file name has none. A dot in a folder
// above the file is no extension: "/data/run.2/rutile" has none, and
// "/data/run.2/rutile.pcr" has its ".pcr".
std::size_t extension_dot(std::string_view path);

// The file's own name in a path: the text after its last "/" or "\", the
// whole path without one. What a name's text says of the file (its
// extension, its format) is read here, not in the folders above it:
// "run.int/obs.hkl" is no ".int" file.
std::string_view file_name(std::string_view path);

// The stem that names the outputs of the job file `name`: the name without
// `extension` (exact case) when its file name ends with it and holds more
// than it, else the whole name. Only that extension comes off: q.cif.v2.cif
// gives q.cif.v2, q.cifx stays q.cifx, never the stem q of another job.
std::string_view name_stem(std::string_view name, std::string_view extension);

// The absolute path of a file name of the working directory, its folders
// resolved as far as they exist, so that two spellings of one file compare
// equal ("./q.cfl" and "/data/q.cfl"); the name as given when the system
// cannot tell.
std::string absolute_name(std::string_view name);

// The whole text of a file, byte for byte; false when it cannot be read (a
// missing file).
bool read_whole_file(std::string_view path, std::string& text);

}  // namespace os
