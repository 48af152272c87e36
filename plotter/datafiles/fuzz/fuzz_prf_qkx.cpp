// Fuzz target: the fitted-profile file, the bytes as a whole ".qkx" file.
#include "plotter/datafiles/fuzz/prf_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = prf_fuzz::file_of("prf-qkx", ".qkx");
  prf_fuzz::write(path, fuzz::text_of(data, size));
  prf_fuzz::read_and_check(path);
  std::remove(path.c_str());
  return 0;
}
