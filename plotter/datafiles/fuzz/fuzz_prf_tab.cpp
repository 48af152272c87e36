// Fuzz target: the tab-separated calculated-profile file; the bytes follow
// a title line.
#include "plotter/datafiles/fuzz/prf_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = prf_fuzz::file_of("prf-tab", ".prf");
  prf_fuzz::write(path, "fuzzed\n" + std::string(fuzz::text_of(data, size)));
  prf_fuzz::read_and_check(path);
  std::remove(path.c_str());
  return 0;
}
