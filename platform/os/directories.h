// Directories: listing and counting the entries that match a pattern, and
// making directories.
// Uses: POSIX directory calls.
//
// Patterns hold '*' (any run of characters, none included) and '?' (one
// character); every other character, case included, stands for itself. A
// pattern may begin with a directory ("run/job*.out"); without one it is
// looked for in the working directory. The names "." and ".." are never
// listed.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::os {

enum class Entry_Kinds { Files, Directories, Both };

// Whether a name matches a pattern (no directory part in either).
bool name_matches(std::string_view pattern, std::string_view name);

// The names (without their directory) of the matching entries, in byte
// order of the names, so that "the first file listed" is the same on
// every run. A directory that cannot be read gives an empty list and,
// when `why` is given, the reason.
std::vector<std::string> list_directory(std::string_view pattern, Entry_Kinds kinds = Entry_Kinds::Files,
                                        std::string* why = nullptr);
int count_directory(std::string_view pattern, Entry_Kinds kinds = Entry_Kinds::Files);

// Calls `visit` with the name of every regular file of `directory` (the
// working directory when empty), links followed, in the order the
// directory holds them: one pass for a caller that only looks at the names,
// with no list, no sort and no copy of a name. The kind comes from the
// directory entry itself; only a link, or an entry of a file system that
// does not give the kind, costs a stat. A directory that cannot be read
// gives no call and false, with the reason in `why` when given.
bool for_each_file(std::string_view directory, const std::function<void(std::string_view)>& visit,
                   std::string* why = nullptr);

bool directory_exists(std::string_view path);
// Makes the directory and any missing parents (mode 0777 less the umask).
// An existing directory is success; an existing file of that name is not.
bool make_directory(std::string_view path, std::string* why = nullptr);

}  // namespace os
