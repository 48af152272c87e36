// Fuzz target: the fixed-column calculated-profile file; the bytes follow
// a title and the line "3111   1.0000   0.0000".
#include "plotter/datafiles/fuzz/prf_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = prf_fuzz::file_of("prf-fixed", ".prf");
  prf_fuzz::write(path, "fuzzed\n3111   1.0000   0.0000\n" + std::string(fuzz::text_of(data, size)));
  prf_fuzz::read_and_check(path);
  std::remove(path.c_str());
  return 0;
}
