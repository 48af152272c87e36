// The scratch file a fuzz target writes its input into, removed at the end.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"

namespace reciprocal_fuzz {

inline const std::string& scratch_name() {
  static const std::string name = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/qv-fuzz-kavrel-XXXXXX";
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

inline void write_scratch(std::string_view text) {
  std::FILE* f = std::fopen(scratch_name().c_str(), "wb");
  fuzz::require(f != nullptr, "the scratch file opens");
  if (!text.empty()) fuzz::require(std::fwrite(text.data(), 1, text.size(), f) == text.size(), "the input is written");
  std::fclose(f);
}

}  // namespace reciprocal_fuzz
