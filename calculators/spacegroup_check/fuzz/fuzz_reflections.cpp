// Fuzz target of the reflection files: the first byte picks the form
// (SHELX, free format, CIF, powder), the rest is the file. The table holds
// no more reflections than the file has lines, within its capacity, every
// stored value finite, and the maximum the largest stored intensity or more.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "calculators/spacegroup_check/spacegroup_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sc = qv::spacegroup_check;
  if (size < 1) return 0;
  const int form = data[0] % 4;
  int lines = 0;
  {
    std::ofstream out("fuzz_reflections.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    for (std::size_t i = 1; i < size; ++i) lines += data[i] == '\n';
    if (size > 1 && data[size - 1] != '\n') ++lines;
  }
  auto& s = sc::Check_Settings;
  s = {};
  s.code = "fuzz_reflections";
  s.reflection_file = "fuzz_reflections.dat";
  s.format_code = form < 3 ? form : 0;
  s.powder = form == 3;
  if (sc::Read_Check_Reflections()) {
    const auto& t = sc::Check_Reflection_Table;
    if (t.n < 0 || t.n > lines || t.n >= t.capacity) __builtin_trap();
    for (int i = 1; i <= t.n; ++i) {
      const auto r = static_cast<std::size_t>(i);
      if (!std::isfinite(t.intensity[r]) || !std::isfinite(t.sigma[r])) __builtin_trap();
      if (t.intensity[r] > t.max_intensity) __builtin_trap();
    }
  }
  sc::Close_Output();
  sc::Check_Reflection_Table.free();
  return 0;
}
