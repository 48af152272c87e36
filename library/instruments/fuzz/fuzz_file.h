// What the fuzz targets of the file readers share: the input written to a
// scratch file of this process (the readers take file names), and the check
// that a failure names that file.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/instruments/numor_records.h"

namespace qv::instruments::fuzz_file {

// The same scratch file for every input of the run, removed at exit.
inline const std::string& scratch_name() {
  static const std::string name = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/qv-fuzz-instruments-XXXXXX";
    const int fd = mkstemp(t.data());
    fuzz::require(fd >= 0, "a scratch file can be made");
    close(fd);
    static struct Remove {
      std::string n;
      ~Remove() { std::remove(n.c_str()); }
    } remove{t};
    return t;
  }();
  return name;
}

inline const std::string& write_input(const std::uint8_t* data, std::size_t size) {
  const std::string& name = scratch_name();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  fuzz::require(f != nullptr, "the scratch file opens");
  if (size > 0) fuzz::require(std::fwrite(data, 1, size, f) == size, "the input is written");
  std::fclose(f);
  return name;
}

// A failure sets the flag and a message that names the file (by its full
// name or its last component) after `prefix`; a success leaves no message.
inline bool failed_naming(const std::string& file, std::string_view prefix = {}) {
  const std::string_view m = Numor_Error_State.message.view();
  if (!Numor_Error_State.flag) {
    fuzz::require(Numor_Error_State.message.is_blank(), "success leaves no message");
    return false;
  }
  fuzz::require(m.substr(0, prefix.size()) == prefix, "the message begins with the reader's own text");
  const std::string_view rest = m.substr(prefix.size());
  const std::string base = file.substr(file.find_last_of('/') + 1);
  fuzz::require(rest.substr(0, file.size()) == file || rest.substr(0, base.size()) == base,
                "the message names the file");
  return true;
}

}  // namespace qv::instruments::fuzz_file
