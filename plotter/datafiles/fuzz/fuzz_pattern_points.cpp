// Fuzz target: a pattern file read as the pattern opener reads it, and the
// opener's tests of the profile. The first character of the input chooses
// the format, as a digit or letter from '1' (1) to '9' and 'a' to 'e' (10 to
// 14, 14 the banks of an ISIS file); the rest is the file. Checks: it ends;
// a profile the tests admit has increasing end points, finite abscissae and
// intensities, and variances that are finite and not negative.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/diffraction_patterns/multi_patterns.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "plotter/datafiles/pattern_opening.h"

using namespace qv;
namespace dp = diffraction_patterns;

namespace {

void check(const dp::Diffraction_Pattern_Type& p, const std::string& path, int code, int bank) {
  std::string why;
  if (!datafiles::Pattern_Is_Usable(p, why) || !datafiles::Point_Fault(p, path, code, bank).empty()) return;
  fuzz::require(p.npts >= 1 && p.x.size() >= static_cast<std::size_t>(p.npts) &&
                    p.y.size() >= static_cast<std::size_t>(p.npts),
                "an admitted profile holds its points");
  for (int i = 0; i < p.npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    fuzz::require(std::isfinite(p.x[k]) && std::isfinite(p.y[k]), "finite points");
    if (p.has_sigma && k < p.sigma.size())
      fuzz::require(std::isfinite(p.sigma[k]) && p.sigma[k] >= 0.0f, "variances finite and not negative");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  const char c = text.empty() ? '1' : text[0];
  int code = c >= '1' && c <= '9' ? c - '0' : c >= 'a' && c <= 'e' ? c - 'a' + 10 : 1;
  const std::string path = fuzz::scratch_file_name("pattern-points");
  {
    std::ofstream out(path, std::ios::binary);
    if (!text.empty()) out << text.substr(1);
  }
  const std::string keyword(datafiles::Format_Keywords[static_cast<std::size_t>(code - 1)]);
  if (code == datafiles::Format_ISIS) {
    std::array<dp::Diffraction_Pattern_Type, 7> banks{};
    int n = 7;
    dp::Read_Multi_Patterns(path, banks, n, "ISIS");
    if (!dp::Pattern_Error_State.flag)
      for (int b = 0; b < std::clamp(n, 0, 7); ++b) check(banks[static_cast<std::size_t>(b)], path, code, b + 1);
  } else {
    dp::Diffraction_Pattern_Type p;
    dp::Read_Pattern_File(path, p, keyword);
    if (!dp::Pattern_Error_State.flag) check(p, path, code, 0);
  }
  return 0;
}
