// What the system knows of a file: its size, its modification time in local
// time with the part of a second, its attributes.
// Uses: POSIX file calls.
#pragma once
#include <cstdint>
#include <string_view>

namespace qv::os {

// Attribute bits, numbered as the Windows attributes the programs test.
constexpr int Attribute_Read_Only = 1;   // no write permission for the owner
constexpr int Attribute_Hidden = 2;      // a name beginning with "."
constexpr int Attribute_Directory = 16;
constexpr int Attribute_Archive = 32;    // any regular file

struct File_Info {
  bool exists = false;
  std::int64_t size = -1;  // bytes; -1 for a missing file
  // Last modification, local time.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int nanosecond = 0;  // the part of the second, 0..999999999
  int attributes = 0;
  std::int64_t size_kb = 0;  // the size in kilobytes, rounded up to a whole one
};

// A missing file gives exists false and size -1.
File_Info file_info(std::string_view path);
// Compares two modification times: -1, 0 or 1, the sub-second part included.
int compare_modification(const File_Info& a, const File_Info& b);
// Sets or clears the read-only bit (the only one the system keeps): clearing
// it gives the owner write permission, setting it takes write permission
// from everyone. The other bits are left as the file has them.
bool set_file_attributes(std::string_view path, int attributes);

}  // namespace os
