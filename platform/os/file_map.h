// A whole file's bytes, read-only, in memory: a mapping of a regular file,
// or a plain read of it into the heap when the system cannot map it.
// Uses: POSIX file and mapping calls.
//
// Names are taken literally, as in files.h; a name holding NUL is refused.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::os {

// The bytes of a file filled by map_file_read, held until unmap_file. It is
// not copied: the bytes would be released twice.
struct Mapped_File {
  const unsigned char* data = nullptr;  // nullptr for an empty file
  std::size_t size = 0;                 // bytes
  // How the bytes are held, for unmap_file.
  void* mapping = nullptr;        // from mmap, `size` bytes long
  unsigned char* heap = nullptr;  // from the plain read

  Mapped_File() = default;
  Mapped_File(const Mapped_File&) = delete;
  Mapped_File& operator=(const Mapped_File&) = delete;
};

// How the mapping is prepared for the reader.
enum class Map_Advice {
  Normal,      // pages come in as they are touched
  Sequential,  // read once from start to end: read ahead and drop behind
  Populate,    // all pages entered at once, before the call returns
};

// Fills `file` with the bytes of the file at `path`. A regular file is mapped
// (private, read-only); one that cannot be mapped (a pipe, a device, a file
// of a system that refuses mappings) is read to its end into the heap. An
// empty file succeeds with data nullptr and size 0.
// On failure returns false, leaves `file` empty and, when `why` is given,
// puts "cannot map '<path>': <reason>" there. A `file` that already holds
// bytes is released first.
// A file cut short by another program while it is mapped makes a read past
// its new end fault, as with any mapping: map only files this program owns.
bool map_file_read(std::string_view path, Mapped_File& file, Map_Advice advice = Map_Advice::Normal,
                   std::string* why = nullptr);

// Releases the bytes; `file` is empty afterwards. Releasing an empty one does
// nothing.
void unmap_file(Mapped_File& file);

}  // namespace qv::os
