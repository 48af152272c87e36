// The scratch working directory of a fuzz target, made once and removed at
// the end of the run.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cmake/fuzz_support.h"

namespace pdf_fuzz {

inline const std::string& scratch_dir(const char* name) {
  static const std::string dir = [name] {
    const char* t = std::getenv("TMPDIR");
    std::string d = std::string(t && *t ? t : "/tmp") + "/qv-fuzz-" + name + "-XXXXXX";
    fuzz::require(mkdtemp(d.data()) != nullptr, "a scratch directory can be made");
    static struct Remove {
      std::string n;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(n, ec);
      }
    } remove{d};
    return d;
  }();
  return dir;
}

struct Stopped {
  int status;
};

}  // namespace pdf_fuzz
