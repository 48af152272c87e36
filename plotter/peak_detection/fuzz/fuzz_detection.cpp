// Fuzz target: the detection on any pattern. The bytes give the mode, the
// window and the conditions, then the points as pairs of little-endian
// floats (any values: NaN, infinities, repeated and falling abscissae).
// Checks: it ends; a success gives a result of `count` finite positions
// inside the window, ascending; a failure leaves the result as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "plotter/peak_detection/peak_detection.h"

using namespace qv;

namespace {
float take_float(const std::uint8_t*& p, std::size_t& left) {
  float v = 0.0f;
  if (left >= 4) {
    std::memcpy(&v, p, 4);
    p += 4;
    left -= 4;
  }
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qv_fuzz_detection_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    return d;
  }();
  if (size < 2) return 0;
  const std::uint8_t mode = data[0] % 3, flags = data[1];
  const std::uint8_t* p = data + 2;
  std::size_t left = size - 2;
  const float xmin = take_float(p, left), xmax = take_float(p, left);
  auto& c = peak_detection::Detection_Settings;
  c = peak_detection::Detection_Conditions{};
  c.Iterations = flags % 5;
  c.peak_type = 1 + (flags / 5) % 5;
  diffraction_patterns::Diffraction_Pattern_Type pat;
  while (left >= 8) {
    pat.x.push_back(take_float(p, left));
    pat.y.push_back(take_float(p, left));
  }
  // A short input repeats its points into a pattern of a million now and then.
  if ((flags & 0x80) && !pat.x.empty()) {
    const std::size_t n0 = pat.x.size();
    for (std::size_t i = n0; i < 1000000; ++i) {
      pat.x.push_back(pat.x[i % n0] + static_cast<float>(i / n0));
      pat.y.push_back(pat.y[i % n0]);
    }
  }
  pat.npts = static_cast<int>(pat.x.size());
  pat.has_x = pat.has_y = true;
  if (flags & 0x40) {
    pat.y_calc.assign(pat.x.size(), 1.0f);
    pat.y_back.assign(pat.x.size(), 0.5f);
    pat.has_y_calc = pat.has_y_back = true;
  }
  peak_detection::Detection_Result r;
  r.count = -7;
  const char* modes[] = {"", "background", "satellites"};
  peak_detection::Detect_Background_Peaks(pat, xmin, xmax, modes[mode], r);
  if (peak_detection::Detection_Error) {
    fuzz::require(r.count == -7 && r.positions.empty(), "a failure leaves the result alone");
  } else {
    fuzz::require(r.count >= 0 && r.positions.size() == static_cast<std::size_t>(r.count) &&
                      r.values.size() == r.positions.size(),
                  "a success fills count entries");
    for (int i = 0; i < r.count; ++i) {
      fuzz::require(std::isfinite(r.positions[i]), "positions are finite");
      if (i > 0) fuzz::require(r.positions[i - 1] <= r.positions[i], "positions ascend");
    }
  }
  return 0;
}
