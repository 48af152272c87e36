// The editor shell's state: the current job, whether it was saved, the stamp
// of its control file on disk and the last message taken from the kit.
// Uses: the kit's message record, platform/os (file information).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/guikit/kit_types.h"

namespace qv::editor_settings {

constexpr std::size_t Job_Path_Length = 512;

// Size and modification time of a control file as last seen; the part of
// the second is kept so that a rewrite within the same second is seen.
struct File_Stamp {
  std::int64_t Size = 0;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int Nanosecond = 0;
};

struct Editor_Shell_State_Type {
  std::string Job_Path;  // the control file's path without ".pcr"; "" no job
  bool Saved_Since_Load = false;
  bool Is_New_Job = false;
  // True from an edit of the job in memory until it is loaded, saved or
  // dropped: New, Open and Exit ask before they discard it.
  bool Job_Changed = false;
  // The model's fingerprint (editor_model::Model_Fingerprint) when the job
  // was loaded, saved or made: an edit that leaves it so (a dialog left with
  // Cancel) leaves nothing unsaved.
  std::uint64_t Saved_Model = 0;
  // The control file the job was read from or last saved to, as an absolute
  // name; "" when the job in memory is no file's (New, an import, a
  // template). Save writes in place only into it or into a new file.
  std::string Own_File;
  File_Stamp Control_File_Stamp;
  guikit::Message Last_Message;
  std::string Picture_File;
};
inline Editor_Shell_State_Type Editor_Shell_State;

void Reset_Editor_Shell_State();

// The stamp of a file now (all zero for a missing file).
File_Stamp Stamp_Of_File(std::string_view path);

// A path without its extension: cut before the last "." of its last
// component only ("/data/v1.2/rutile" stays whole; "C:\w\a.b.pcr" gives
// "C:\w\a.b"); both '/' and '\' end a directory.
std::string Without_Extension(std::string_view path);
// The part of a path after its last separator.
std::string File_Part(std::string_view path);
// The part of a path before its last separator ("" without one).
std::string Directory_Part(std::string_view path);

}  // namespace qv::editor_settings
