// An advisory lock that one process at a time holds on a job: a lock file
// beside the job's files, locked by the system (flock), holding the number
// of the process that holds it.
// Uses: POSIX file calls.
//
// The system lets go of the lock when the process ends in any way (a crash
// or a kill included), so a lock file that a dead process left behind is
// stale and simply taken over. A process that ends through exit() removes
// the lock files it still holds.
#pragma once
#include <string>

namespace qv::os {

struct File_Lock {
  int fd = -1;
  std::string path;
};

enum class Lock_Outcome { Taken, Held, Failed };

// Takes the lock of `path` into `lock` (which must not hold one). Held: another
// process (or another File_Lock of this one) holds it, and `why` says which
// process; Failed: the file could not be made or locked, and `why` gives the
// system's reason.
Lock_Outcome take_file_lock(const std::string& path, File_Lock& lock, std::string* why = nullptr);

// Removes the lock file and lets go of the lock; nothing when `lock` holds none.
void release_file_lock(File_Lock& lock);

}  // namespace qv::os
