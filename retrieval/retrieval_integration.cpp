#include "retrieval/retrieval_integration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/math/math_core.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_files.h"

namespace qv::retrieval {

namespace ins = instruments;
namespace dp = diffraction_patterns;

namespace {

std::int32_t rounded_int32(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(std::llround(v));
}

bool fail(const std::string& message) {
  lib::Set_Error(ins::Numor_Error_State, message);
  return false;
}

std::string numor_text(int numor) { return runtime::Format_Text("(I6.6)", {numor}); }

}  // namespace

void Integrate_Detector_Vertical(lib::Vector_View<const ins::Numor_Powder_Type> numors, int n,
                                 lib::Vector_View<const bool> active,
                                 const std::array<bool, Max_Excluded_Detectors>& excluded_detectors,
                                 dp::Diffraction_Pattern_Type& pattern, std::optional<float> monitor,
                                 std::optional<float> percent, const ins::Detector_Calibration_Type* calibration) {
  pattern = dp::Diffraction_Pattern_Type{};
  const double cpu0 = runtime::Cpu_Seconds();
  ins::Reset_Numor_Error();
  if (n < 1) {
    fail(" Number of Numors in the List is zero!");
    return;
  }
  n = std::min(n, std::min(numors.size(), active.size()));
  std::vector<int> used;  // the active numors, from 1
  for (int i = 1; i <= n; ++i)
    if (active(i)) used.push_back(i);
  if (used.empty()) {
    fail(" Number of active Numors in the List was zero!");
    return;
  }
  if (calibration != nullptr) {
    const auto& c = *calibration;
    if (c.n_cells != Y8R_Cells || c.n_detectors != Y8R_Detectors || c.efficiency.size() != Y8R_Counts ||
        c.active.size() != Y8R_Counts || c.angles.size() < static_cast<std::size_t>(Y8R_Detectors)) {
      fail(" The Y8R calibration holds " + std::to_string(c.n_detectors) + " detectors of " +
           std::to_string(c.n_cells) + " cells, not 128 x 128");
      return;
    }
    std::copy(c.efficiency.begin(), c.efficiency.end(), Cell_Efficiency.begin());
    std::copy(c.active.begin(), c.active.end(), Cell_Active.begin());
  }
  // Sizes first: nothing is indexed before they are known to hold.
  for (int i : used) {
    const auto& r = numors(i);
    if (r.n_frames < 0 || r.n_frames == 0) continue;
    if (r.n_counts != Y8R_Counts || r.counts.size() < static_cast<std::size_t>(r.n_frames) * Y8R_Counts) {
      fail(" Numor " + numor_text(r.numor) + " holds " + std::to_string(r.n_counts) +
           " counts per frame; a Y8R frame holds 16384");
      return;
    }
    if (r.n_values < 4 || r.frames.size() < static_cast<std::size_t>(r.n_frames) * static_cast<std::size_t>(r.n_values)) {
      fail(" Numor " + numor_text(r.numor) + " holds " + std::to_string(r.n_values) +
           " values per frame; the monitor and the angle need 4");
      return;
    }
  }
  float m0 = monitor.value_or(1.0f);
  bool first = true;
  for (int i : used) {
    const auto& r = numors(i);
    if (first && !monitor && r.n_frames >= 1) m0 = r.frame_value(2, 1);
    first = false;
    if (r.n_frames >= 2) {
      float sum = 0;
      for (int k = 2; k <= r.n_frames; ++k) sum += std::fabs(r.frame_value(4, k) - r.frame_value(4, k - 1));
      if (sum > Y8R_Largest_Frame_Steps) {
        fail(" The number of frames and step for each frame are incompatible with this routine!");
        return;
      }
    }
    for (int k = 1; k <= r.n_frames; ++k)
      if (!(r.frame_value(2, k) != 0.0f) || !std::isfinite(r.frame_value(2, k))) {
        fail(" Numor " + numor_text(r.numor) + ": the monitor of frame " + std::to_string(k) + " is " +
             runtime::Format_Text("(F0.3)", {r.frame_value(2, k)}));
        return;
      }
  }
  int F = 0;
  for (int i : used) F = std::max(F, numors(i).n_frames);
  const int M = static_cast<int>(used.size());
  if (F < 1) {
    fail(" Number of frames of the active numors is zero!");
    return;
  }
  const std::size_t FF = static_cast<std::size_t>(F);
  // Frame_Counts(k, c, t, n) and Frame_Angles(k, t, n), frame fastest.
  std::vector<float> frame_counts(FF * Y8R_Counts * static_cast<std::size_t>(M), 0.0f);
  std::vector<float> frame_angles(FF * Y8R_Detectors * static_cast<std::size_t>(M), 0.0f);
  auto fc = [&](int k, int c, int t, int m) -> float& {
    return frame_counts[static_cast<std::size_t>(k - 1) +
                        FF * (static_cast<std::size_t>(c - 1) +
                              Y8R_Cells * (static_cast<std::size_t>(t - 1) + Y8R_Detectors * static_cast<std::size_t>(m)))];
  };
  auto fa = [&](int k, int t, int m) -> float& {
    return frame_angles[static_cast<std::size_t>(k - 1) +
                        FF * (static_cast<std::size_t>(t - 1) + Y8R_Detectors * static_cast<std::size_t>(m))];
  };
  float A = std::numeric_limits<float>::lowest();
  for (int m = 0; m < M; ++m) {
    const auto& r = numors(used[static_cast<std::size_t>(m)]);
    for (int k = 1; k <= r.n_frames; ++k) {
      const float f = m0 / r.frame_value(2, k);
      const float* counts = r.counts.data() + static_cast<std::size_t>(k - 1) * Y8R_Counts;
      for (int t = 1; t <= Y8R_Detectors; ++t)
        for (int c = 1; c <= Y8R_Cells; ++c) {
          const int i = (t - 1) * Y8R_Cells + ((t % 2 == 1) ? c : Y8R_Cells + 1 - c);
          const float e = Cell_Efficiency[static_cast<std::size_t>((t - 1) * Y8R_Cells + c - 1)];
          fc(k, c, t, m) = e != 0.0f ? counts[i - 1] * f / e : 0.0f;
        }
      const float angle = r.frame_value(4, k);
      if (calibration == nullptr) {
        fa(k, Y8R_Detectors, m) = angle;
        for (int t = Y8R_Detectors - 1; t >= 1; --t) fa(k, t, m) = fa(k, t + 1, m) - Y8R_Spacing;
      } else {
        for (int t = 1; t <= Y8R_Detectors; ++t)
          fa(k, t, m) = calibration->angles[static_cast<std::size_t>(t - 1)] + angle;
      }
      for (int t = 1; t <= Y8R_Detectors; ++t) A = std::max(A, fa(k, t, m));
    }
  }
  const int P = Y8R_Cells * F;
  const double s_real = std::round(1000.0 * static_cast<double>(A) / static_cast<double>(P - 1));
  if (!(s_real >= 1.0) || s_real > 1.0e9) {
    fail(" The largest detector angle, " + runtime::Format_Text("(F0.3)", {A}) +
         " degrees, leaves no 2theta grid from 0.05 degrees");
    return;
  }
  const int s = static_cast<int>(s_real);
  const float step = static_cast<float>(s) * 0.001f;
  std::vector<float> grid(static_cast<std::size_t>(P));
  for (int i = 1; i <= P; ++i)
    grid[static_cast<std::size_t>(i - 1)] = static_cast<float>(50 + static_cast<long long>(i - 1) * s) * 0.001f;
  const std::size_t PP = static_cast<std::size_t>(P);
  std::vector<float> image(Y8R_Cells * PP, 0.0f), variance(Y8R_Cells * PP, 0.0f);
  std::vector<int> hits(PP, 0);
  // The grid point of an angle: 1 at or below the first, P at or above the
  // last, else j with grid(j) <= angle < grid(j + 1).
  auto locate = [&](float x) {
    if (x <= grid.front()) return 1;
    if (x >= grid.back()) return P;
    return static_cast<int>(std::upper_bound(grid.begin(), grid.end(), x) - grid.begin());
  };
  for (int m = 0; m < M; ++m) {
    const auto& r = numors(used[static_cast<std::size_t>(m)]);
    for (int t = 1; t <= Y8R_Detectors; ++t) {
      if (excluded_detectors[static_cast<std::size_t>(t - 1)]) continue;
      for (int c = 1; c <= Y8R_Cells; ++c) {
        const std::size_t cell = static_cast<std::size_t>((t - 1) * Y8R_Cells + c - 1);
        if (!Cell_Active[cell] || Cell_Efficiency[cell] == 0.0f) continue;
        for (int k = 1; k <= r.n_frames; ++k) {
          const float a = fa(k, t, m);
          const int j = locate(a);
          const int k0 = std::max(k - 1, 1);
          const float d = a - fa(k0, t, m);
          float& cell_image = image[static_cast<std::size_t>(c - 1) + Y8R_Cells * static_cast<std::size_t>(j - 1)];
          if (std::fabs(d) > 0.1f)
            cell_image += fc(k0, c, t, m) + (grid[static_cast<std::size_t>(j - 1)] - fa(k0, t, m)) / d *
                                                (fc(k, c, t, m) - fc(k0, c, t, m));
          else
            cell_image += fc(k, c, t, m);
          ++hits[static_cast<std::size_t>(j - 1)];
        }
      }
    }
  }
  const int nc = static_cast<int>(std::count(Cell_Active.begin(), Cell_Active.end(), true));
  for (std::size_t i = 0; i < PP; ++i) {
    const float w = static_cast<float>(nc) / static_cast<float>(std::max(hits[i], 1));
    for (std::size_t c = 0; c < Y8R_Cells; ++c) {
      float& v = image[c + Y8R_Cells * i];
      variance[c + Y8R_Cells * i] = v * w * w;
      v = v * w;
    }
  }
  std::string bytes;
  bytes.reserve(8 + 4 * Y8R_Cells * PP);
  runtime::Put_Int32_LE(bytes, Y8R_Cells);
  runtime::Put_Int32_LE(bytes, P);
  for (float v : image) runtime::Put_Int32_LE(bytes, rounded_int32(v));
  std::string why;
  if (!Write_Binary_File("y8r.bin", bytes, why)) {
    fail(" Error writing the file: y8r.bin: " + why);
    return;
  }
  dp::Allocate_Pattern_Arrays(pattern, P);
  if (dp::Pattern_Error_State.flag) {
    fail(std::string(dp::Pattern_Error_State.message.trimmed()));
    return;
  }
  const auto& first_numor = numors(1);
  pattern.title.assign(first_numor.title.trimmed());
  pattern.kind.assign("neutron");
  pattern.scat_var.assign("2theta");
  pattern.instrument.assign("Y8R");
  pattern.xmin = 0.05f;
  pattern.xmax = A;
  pattern.step = step;
  pattern.monitor = first_numor.n_frames >= 1 && first_numor.n_values >= 2 ? first_numor.frame_value(2, 1) : 0.0f;
  pattern.t_sample = first_numor.temperatures[2];
  pattern.t_setting = first_numor.temperatures[0];
  pattern.wave[0] = first_numor.wave;
  pattern.npts = P - 1;
  std::copy(grid.begin(), grid.end(), pattern.x.begin());
  std::fill(pattern.y.begin(), pattern.y.end(), 0.0f);
  std::fill(pattern.sigma.begin(), pattern.sigma.end(), 0.0f);
  std::fill(pattern.n_contrib.begin(), pattern.n_contrib.end(), 0);
  const float p = percent.value_or(100.0f);
  const int h = std::clamp(static_cast<int>(std::lround(std::clamp(0.64 * static_cast<double>(p), -1.0e6, 1.0e6))), 1, 64);
  std::array<float, Y8R_Cells> cos_gamma{};
  for (int c = 1; c <= Y8R_Cells; ++c) {
    const float z = -150.0f + static_cast<float>(c - 1) * 300.0f / 127.0f;
    cos_gamma[static_cast<std::size_t>(c - 1)] = std::cos(std::atan2(z, 1500.0f));
  }
  runtime::Write_Record(6, runtime::Format_Text("(a,2i4)", {" => Vertical Integration between cells: ", 65 - h, 64 + h}));
  for (int i = 1; i <= P - 1; ++i) {
    const float q = math::Cos_Degrees(grid[static_cast<std::size_t>(i - 1)]);
    for (int c = 65 - h; c <= 64 + h; ++c) {
      const float tau = math::Acos_Degrees(cos_gamma[static_cast<std::size_t>(c - 1)] * q);
      const long long j = std::llround((tau - 0.05f) / step) + 1;
      if (j < 1 || j > P - 1) continue;
      const std::size_t jj = static_cast<std::size_t>(j - 1);
      const std::size_t src = static_cast<std::size_t>(c - 1) + Y8R_Cells * static_cast<std::size_t>(i - 1);
      ++pattern.n_contrib[jj];
      pattern.y[jj] += image[src];
      pattern.sigma[jj] += variance[src];
    }
  }
  for (int j = 0; j < P - 1; ++j) {
    const float r = static_cast<float>(std::max(pattern.n_contrib[static_cast<std::size_t>(j)], 1));
    pattern.y[static_cast<std::size_t>(j)] /= r;
    pattern.sigma[static_cast<std::size_t>(j)] /= r * r;
  }
  runtime::Write_Record(6, runtime::Format_Text("(a,f8.2,a)", {" => CPU-time for calculating and writing image and diff-pat: ",
                                                               runtime::Cpu_Seconds() - cpu0, " seconds"}));
}

void Write_Z_HKL_File(lib::Vector_View<const ins::Numor_SXTAL_Type>, int) {
  lib::Set_Error(ins::Numor_Error_State, "Write_Z_HKL_File: the reciprocal-space grid file is not available");
}

}  // namespace qv::retrieval
