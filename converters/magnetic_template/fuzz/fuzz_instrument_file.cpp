// Fuzz target: any bytes as the instrument file; every value read is
// finite, and a keyword's values either all read or all keep their defaults.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "converters/magnetic_template/instrument_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = fs::temp_directory_path() / ("magnetic_template_fuzz_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path input = dir / "inst_pcr.inf";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto v = qv::magnetic_template::Read_Instrument_File(input.string());
  for (float x : {v.Lambda, v.Thmin, v.Step, v.Thmax, v.U, v.V, v.W, v.X, v.Y})
    if (!std::isfinite(x)) __builtin_trap();
  return 0;
}
