// Fuzz target of the keyword file: any bytes either fill the settings with
// a crystal-system letter of MOTRHC and a centred letter Y or N, or set the
// stop flag.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "calculators/spacegroup_check/spacegroup_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sc = qv::spacegroup_check;
  {
    std::ofstream out("fuzz_keywords.cfl", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  sc::Check_Settings = {};
  sc::Check_Settings.keyword_file = "fuzz_keywords.cfl";
  sc::Read_Check_Keywords();
  const auto& s = sc::Check_Settings;
  if (s.stop_flag == 0) {
    if (std::string_view("MOTRHC").find(s.crystal_system) == std::string_view::npos) __builtin_trap();
    if (s.centred_letter != 'Y' && s.centred_letter != 'N') __builtin_trap();
    if (s.title.size() > 80 || s.reflection_file.find('/') != std::string::npos) __builtin_trap();
  } else if (s.stop_flag != 1) {
    __builtin_trap();
  }
  return 0;
}
