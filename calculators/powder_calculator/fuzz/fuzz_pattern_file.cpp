// Fuzz target of the pattern-file writer's inputs: the bytes become the
// range, background and point values (non-finite ones among them); the
// writer must refuse what is not finite, or too wide for its columns,
// before it writes anything.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "calculators/powder_calculator/powder_output.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv::powder_calculator;
  if (size < 16) return 0;
  float head[4];
  std::memcpy(head, data, sizeof head);
  qv::diffraction_patterns::Diffraction_Pattern_Type p;
  p.xmin = head[0];
  p.step = head[1];
  p.xmax = head[2];
  const std::size_t n = std::min<std::size_t>((size - 16) / 4, 4096);
  p.npts = static_cast<int>(n);
  p.y_calc.resize(n);
  bool finite = std::isfinite(head[0]) && std::isfinite(head[1]) && std::isfinite(head[2]) && std::isfinite(head[3]);
  for (int k = 0; k < 3; ++k)
    if (std::fabs(head[k]) >= 1.0e5f) finite = false;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(&p.y_calc[i], data + 16 + 4 * i, 4);
    if (!std::isfinite(p.y_calc[i] + head[3]) || std::fabs(p.y_calc[i] + head[3]) >= 1.0e11f) finite = false;
  }
  const std::string path = "fuzz_pattern_file_out.dat";
  std::remove(path.c_str());
  std::string why;
  const bool ok = Write_Powder_Pattern_File(path, p, head[3], why);
  const bool exists = qv::runtime::File_Exists(path);
  if ((!finite || n == 0) && (ok || exists)) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
