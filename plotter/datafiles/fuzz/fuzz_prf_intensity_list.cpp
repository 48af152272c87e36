// Fuzz target: the integrated-intensity list; the bytes follow a title and
// the heading line.
#include "plotter/datafiles/fuzz/prf_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = prf_fuzz::file_of("prf-list", ".prf");
  prf_fuzz::write(path, "fuzzed\n Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv\n" +
                            std::string(fuzz::text_of(data, size)));
  prf_fuzz::read_and_check(path);
  std::remove(path.c_str());
  return 0;
}
