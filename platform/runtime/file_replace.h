// What the units layer adds for files that must not be lost or cut: the
// replacement of a file only when its new text is complete, and the list of
// files whose writes failed.
// Uses: units.h (the units themselves).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::runtime {

// The file a replacing unit would take the place of is read-only: it is kept.
constexpr int Io_Read_Only_File = 1024;  // a value of its own among the statuses of units.h

// Connects `unit`, for writing only, to a file that replaces `path` when it
// is complete. The new text is written under a name of its own beside the
// file, "NAME.PID.XXXXXX.tmp", and the file itself is left as it is until
// Close_Unit. The close puts the new text in its place only when every write
// succeeded: it keeps the old file's permission bits (and, where it may, its
// owner), replaces the file a symbolic link names rather than the link, and
// makes the new file and the directory entry durable (fsync) before it
// returns; else it removes the temporary, keeps the old file and gives
// Io_Write_Failed. Close_Unit(unit, true) drops the new text. A file without
// write permission (for root too: the bits say what its owner wants) gives
// Io_Read_Only_File, a device or a folder Io_Open_Failed. The open removes
// the temporaries of the same file left by processes that no longer run. The
// file may meanwhile stay connected to another unit for reading, which keeps
// reading the old text. A replacing unit still open when Close_All_Units
// runs (a stop) is dropped, not committed.
int Open_Replacing_Unit(int unit, std::string_view path);

// The same for a binary file: an unformatted stream unit (Write_Bytes puts
// the bytes as they are), replacing `path` on the same terms.
int Open_Replacing_Stream_Unit(int unit, std::string_view path);

// Appends `bytes` to the end of the file `path` (made when missing) with one
// write to the file opened for appending: each such entry lands whole at the
// end of the file, whatever other processes append to it meanwhile (a log
// two runs write at once). Io_Open_Failed when the file cannot be opened for
// writing (a folder, no permission); Io_Write_Failed when the write fails or
// is cut (a full disk), its name and reason then joining Write_Failures.
int Append_To_File(std::string_view path, std::string_view bytes);

// Files left incomplete. A write or close of a file unit that fails (a full
// disk, a lost device, a file size limit) makes the unit remember it: its
// later writes still go on, its close gives Io_Write_Failed, and when it is
// closed the file's name and the system's reason join this list
// ("NAME: REASON"), once a file, in the order met. A unit closed with
// `delete_file` leaves nothing here, nor does a replacing unit (its old file
// stays, and Close_Unit's status says so). The stop path names every entry
// on standard error (stop.h). Reset_All_Units, a test's fresh start of the
// units, empties the list as well.
std::vector<std::string> Write_Failures();
void Clear_Write_Failures();

// A test facility: the environment variable QUORVANE_FAIL_WRITES, read at
// the first use of the units, makes the writes of chosen files fail as on a
// full disk (ENOSPC). It is a comma-separated list of NAME or NAME:BYTES
// items; NAME is compared with the last component of the name a unit was
// opened with ("*" stands for every file), and BYTES (default 0) is how much
// of the file is written before the failure. Fail_Writes_Of sets the same
// for the units opened from then on (an empty text clears it).
void Fail_Writes_Of(std::string_view items);

}  // namespace qv::runtime
