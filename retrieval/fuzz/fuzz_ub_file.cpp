// Fuzz target: the UB-matrix file of -mat. Checks: the command is accepted
// whatever the file holds, and a matrix read is finite.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_options.h"

using namespace qv::retrieval;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string name = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/qv-fuzz-ub-XXXXXX";
    const int fd = mkstemp(t.data());
    fuzz::require(fd >= 0, "a scratch file can be made");
    close(fd);
    static struct Remove {
      std::string n;
      ~Remove() { std::remove(n.c_str()); }
    } remove{t};
    return t;
  }();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  fuzz::require(f != nullptr, "the scratch file opens");
  if (size > 0) fuzz::require(std::fwrite(data, 1, size, f) == size, "the input is written");
  std::fclose(f);
  qv::runtime::Connect_Unit_To_Memory(6);
  int error = -1;
  Read_Retrieval_Options("-ins y3k -num 1 -dir / -mat \"" + name + "\"", error);
  qv::runtime::Reset_All_Units();
  fuzz::require(error == 0, "errors of the UB file do not fail the command");
  if (Options.ub_from_file)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) fuzz::require(std::isfinite(Options.ub_matrix(i, j)), "a finite matrix");
  return 0;
}
