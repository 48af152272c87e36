/*
 * Turns detector frames into two kinds of result: a powder pattern with its detector image, and a
 * reciprocal-space grid whose limits are asked on the console. Both public routines reset the
 * shared numor error state, check the sizes of the numors before indexing them, and report failure
 * only through that state, so callers must look at its flag afterwards. The powder routine works
 * with the shared efficiency and active-cell tables; the grid routine needs the current UB matrix
 * and the detector geometry to be set beforehand. Both build the file in memory and hand it to
 * Write_Binary_File.
 */
#include "retrieval/retrieval_integration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "library/instruments/ub_info.h"
#include "library/math/math_core.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_files.h"

namespace qv::retrieval {

namespace ins = instruments;
namespace dp = diffraction_patterns;

namespace {

// NaN and infinities become 0, and other values are clamped before rounding because a conversion
// outside the range would be undefined. Halves round away from zero: 2.5 gives 3, -2.5 gives -3,
// and 3e9 gives 2147483647.
std::int32_t rounded_int32(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(std::llround(v));
}

bool fail(const std::string& message) {
  lib::Set_Error(ins::Numor_Error_State, message);
  return false;
}

// Pads with zeros to six digits, so 123 becomes 000123.
std::string numor_text(int numor) { return runtime::Format_Text("(I6.6)", {numor}); }

}  // namespace

// Scales the counts to one monitor and to the cell efficiencies, sorts them by angle into an image
// of cell height against 2theta, writes that image to y8r.bin, then sums it along the curves of
// equal scattering angle. The pattern is reset first and filled only after the image is written,
// so an earlier failure leaves it empty.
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
  // The count is cut to the shorter of the two views, so neither is indexed past its end.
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
    // These tables outlive the call: a later call with a null calibration works with whatever they
    // then hold. The sizes were checked above, so the copies cannot overrun.
    std::copy(c.efficiency.begin(), c.efficiency.end(), Cell_Efficiency.begin());
    std::copy(c.active.begin(), c.active.end(), Cell_Active.begin());
  }
  // Sizes first: nothing is indexed before they are known to hold.
  for (int i : used) {
    const auto& r = numors(i);
    // A numor without frames is no error. It stays in the list, but the loops over its frames do
    // nothing.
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
  // Reference monitor for the scaling: the caller's value, else that of frame 1 of the first
  // active numor. If that numor has no frames the reference stays 1.
  float m0 = monitor.value_or(1.0f);
  bool first = true;
  for (int i : used) {
    const auto& r = numors(i);
    if (first && !monitor && r.n_frames >= 1) m0 = r.frame_value(2, 1);
    first = false;
    if (r.n_frames >= 2) {
      // Adds up the absolute angle steps between successive frames, so a scan that moves back and
      // forth is judged by its whole travel and not by its end points.
      float sum = 0;
      for (int k = 2; k <= r.n_frames; ++k) sum += std::fabs(r.frame_value(4, k) - r.frame_value(4, k - 1));
      if (sum > Y8R_Largest_Frame_Steps) {
        fail(" The number of frames and step for each frame are incompatible with this routine!");
        return;
      }
    }
    // The monitor is a divisor later. The first test catches zero; NaN passes it and is caught by
    // the second, as are infinities.
    for (int k = 1; k <= r.n_frames; ++k)
      if (!(r.frame_value(2, k) != 0.0f) || !std::isfinite(r.frame_value(2, k))) {
        fail(" Numor " + numor_text(r.numor) + ": the monitor of frame " + std::to_string(k) + " is " +
             runtime::Format_Text("(F0.3)", {r.frame_value(2, k)}));
        return;
      }
  }
  int F = 0;
  // The arrays take the largest frame count for every numor; shorter numors leave their last
  // places at zero, and these are not read.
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
      // With a reference of 1000 and a frame monitor of 2000 the factor is 0.5, so a frame counted
      // twice as long weighs the same.
      const float f = m0 / r.frame_value(2, k);
      const float* counts = r.counts.data() + static_cast<std::size_t>(k - 1) * Y8R_Counts;
      for (int t = 1; t <= Y8R_Detectors; ++t)
        for (int c = 1; c <= Y8R_Cells; ++c) {
          // Even detectors are stored with their cells in reverse order. For detector 1, cell 1 is
          // count 1; for detector 2, cell 1 is count 256 and cell 128 is count 129. The efficiency
          // table is indexed without this reversal.
          const int i = (t - 1) * Y8R_Cells + ((t % 2 == 1) ? c : Y8R_Cells + 1 - c);
          const float e = Cell_Efficiency[static_cast<std::size_t>((t - 1) * Y8R_Cells + c - 1)];
          // An efficiency of zero gives 0 here instead of a division by zero, and the cell is left
          // out of the image below.
          fc(k, c, t, m) = e != 0.0f ? counts[i - 1] * f / e : 0.0f;
        }
      const float angle = r.frame_value(4, k);
      // Frame value 4 is the angle of the last detector when there is no calibration, and the
      // others follow downwards by the fixed spacing. With a calibration it is an offset added to
      // each detector's own angle.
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
  // The step is a whole number of thousandths of a degree. With 25 frames and a largest angle of
  // 160, P is 3200 and 160000 / 3199 rounds to 50, a step of 0.05. Computing the points from
  // integers keeps rounding errors from adding up: the last is (50 + 3199 * 50) * 0.001 = 160.
  const double s_real = std::round(1000.0 * static_cast<double>(A) / static_cast<double>(P - 1));
  // Written as a negation so that NaN is refused too; the upper limit keeps the conversion to int
  // in range.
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
          // For frame 1 the previous frame is itself, so d is 0 and the count is taken as it is.
          // Otherwise a move of more than 0.1 degrees is interpolated to the grid point: from 100
          // at 10.00 to 120 at 10.20, the grid point 10.10 receives 100 + 0.5 * 20 = 110.
          const int k0 = std::max(k - 1, 1);
          const float d = a - fa(k0, t, m);
          float& cell_image = image[static_cast<std::size_t>(c - 1) + Y8R_Cells * static_cast<std::size_t>(j - 1)];
          if (std::fabs(d) > 0.1f)
            cell_image += fc(k0, c, t, m) + (grid[static_cast<std::size_t>(j - 1)] - fa(k0, t, m)) / d *
                                                (fc(k, c, t, m) - fc(k0, c, t, m));
          else
            cell_image += fc(k, c, t, m);
          // Hits are counted per 2theta point over all cell heights together, not per image cell.
          ++hits[static_cast<std::size_t>(j - 1)];
        }
      }
    }
  }
  const int nc = static_cast<int>(std::count(Cell_Active.begin(), Cell_Active.end(), true));
  for (std::size_t i = 0; i < PP; ++i) {
    // The weight brings each 2theta column to the same exposure; max avoids dividing by zero in
    // columns without hits. With 16384 active cells and 8192 hits it is 2.
    const float w = static_cast<float>(nc) / static_cast<float>(std::max(hits[i], 1));
    for (std::size_t c = 0; c < Y8R_Cells; ++c) {
      float& v = image[c + Y8R_Cells * i];
      // The variance of a count is taken as the count itself, so it scales with the square of the
      // weight: 200 with weight 2 gives an image of 400 and a variance of 800. It must be computed
      // before v is overwritten.
      variance[c + Y8R_Cells * i] = v * w * w;
      v = v * w;
    }
  }
  std::string bytes;
  bytes.reserve(8 + 4 * Y8R_Cells * PP);
  // The file holds the two sizes as 32-bit integers and then the image with the cell index
  // fastest, 8 + 4 * 128 * P bytes in all.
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
  // Title, wavelength, temperatures and monitor come from the first numor of the list, whether it
  // is active or not.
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
  // The last grid point also collects every angle beyond the grid, so it is left out of the
  // pattern although the arrays are allocated for P points.
  pattern.npts = P - 1;
  std::copy(grid.begin(), grid.end(), pattern.x.begin());
  std::fill(pattern.y.begin(), pattern.y.end(), 0.0f);
  std::fill(pattern.sigma.begin(), pattern.sigma.end(), 0.0f);
  std::fill(pattern.n_contrib.begin(), pattern.n_contrib.end(), 0);
  const float p = percent.value_or(100.0f);
  // Half the height of the band in cells, at least 1: 100 percent gives 64 and cells 1 to 128, 50
  // percent gives 32 and cells 33 to 96. The inner clamp keeps the rounding in range for huge
  // percentages.
  const int h = std::clamp(static_cast<int>(std::lround(std::clamp(0.64 * static_cast<double>(p), -1.0e6, 1.0e6))), 1, 64);
  std::array<float, Y8R_Cells> cos_gamma{};
  for (int c = 1; c <= Y8R_Cells; ++c) {
    // Cell heights run from -150 to 150 in 127 equal steps at a distance of 1500, so the outermost
    // cells lie about 5.7 degrees out of the plane.
    const float z = -150.0f + static_cast<float>(c - 1) * 300.0f / 127.0f;
    cos_gamma[static_cast<std::size_t>(c - 1)] = std::cos(std::atan2(z, 1500.0f));
  }
  runtime::Write_Record(6, runtime::Format_Text("(a,2i4)", {" => Vertical Integration between cells: ", 65 - h, 64 + h}));
  for (int i = 1; i <= P - 1; ++i) {
    const float q = math::Cos_Degrees(grid[static_cast<std::size_t>(i - 1)]);
    for (int c = 65 - h; c <= 64 + h; ++c) {
      // The cosine of the scattering angle is the product of the cosines of the height angle and
      // the in-plane angle. An outermost cell at 10 degrees in the plane has 0.99504 * 0.98481 =
      // 0.97992, which belongs to 11.5 degrees, so its counts move up to that point of the
      // pattern.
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
    // The sum of variances is divided by the square of the number of contributions, so sigma holds
    // the variance of the mean and not its root: four contributions of variance 100 give 400 / 16
    // = 25.
    pattern.sigma[static_cast<std::size_t>(j)] /= r * r;
  }
  runtime::Write_Record(6, runtime::Format_Text("(a,f8.2,a)", {" => CPU-time for calculating and writing image and diff-pat: ",
                                                               runtime::Cpu_Seconds() - cpu0, " seconds"}));
}

namespace {

// Written as bytes without a record end so that the answer follows on the same line, and flushed
// so that the question shows before the program waits.
void prompt(std::string_view text) {
  runtime::Write_Bytes(6, text.data(), text.size());
  runtime::Flush_Unit(6);
}

// Reads `want` numbers from the console as a free-format list (one or more
// lines). 1 when read, 0 when a word is not a number, -1 at the end of input.
int read_numbers(int want, std::vector<double>& out) {
  out.clear();
  std::string line;
  // Empty or short lines just lead to another read, so "1 2" and then "3" make three numbers.
  // Whatever follows the last wanted number on its line is dropped.
  while (static_cast<int>(out.size()) < want) {
    if (runtime::Read_Record(5, line) != runtime::Io_Ok) return -1;
    std::size_t pos = 0;
    while (pos < line.size() && static_cast<int>(out.size()) < want) {
      pos = line.find_first_not_of(" \t,", pos);
      if (pos == std::string::npos) break;
      const std::size_t end = std::min(line.find_first_of(" \t,", pos), line.size());
      const std::string word = line.substr(pos, end - pos);
      char* stop = nullptr;
      const double v = std::strtod(word.c_str(), &stop);
      // The whole word must be used up, which refuses "1.5x"; strtod also accepts "nan" and turns
      // "1e999" into infinity, and the finite test refuses both.
      if (word.empty() || stop != word.c_str() + word.size() || !std::isfinite(v) || word.find('\0') != std::string::npos)
        return 0;
      out.push_back(v);
      pos = end;
    }
  }
  return 1;
}

// Multiplies by the inverse UB matrix to get h, k, l. The matrix is indexed from 1, the vectors
// from 0.
math3d::Vector3<float> hkl_of(const math3d::Vector3<float>& z1) {
  const auto& inv = ins::Current_Instrm.ub_inverse;
  math3d::Vector3<float> h{};
  for (int i = 1; i <= 3; ++i) h[static_cast<std::size_t>(i - 1)] = inv(i, 1) * z1[0] + inv(i, 2) * z1[1] + inv(i, 3) * z1[2];
  return h;
}

}  // namespace

// Finds the range of h, k, l the numors cover, asks for limits and divisions inside it, averages
// the pixels that fall in each grid cell, fills inner gaps from their neighbours and writes the
// result. If the input ends during the questions, Grid_Input_Ended is set along with the error and
// no file is written.
void Write_Z_HKL_File(lib::Vector_View<const ins::Numor_SXTAL_Type> numors, int n) {
  ins::Reset_Numor_Error();
  Grid_Input_Ended = false;
  n = std::min(n, numors.size());
  if (n < 1) {
    fail(" Write_Z_HKL_File: no numor to grid");
    return;
  }
  const int nx = ins::SXTAL_Geometry_Data.n_v;  // N1, along the first pixel index
  const int ny = ins::SXTAL_Geometry_Data.n_h;  // N2
  for (int v = 1; v <= n; ++v) {
    const auto& r = numors(v);
    const long long pixels = static_cast<long long>(nx) * ny;
    if (r.n_frames < 1 || r.n_counts != pixels ||
        r.counts.size() < static_cast<std::size_t>(r.n_frames) * static_cast<std::size_t>(std::max(r.n_counts, 0))) {
      fail(" Numor " + numor_text(r.numor) + " holds " + std::to_string(r.n_frames) + " frames of " +
           std::to_string(r.n_counts) + " pixels; the detector has " + std::to_string(nx) + " x " + std::to_string(ny));
      return;
    }
    const int least = r.scan_type.trimmed() == "q-scan" ? 8 : 5;
    if (r.n_values < least || r.frames.size() < static_cast<std::size_t>(r.n_frames) * static_cast<std::size_t>(r.n_values)) {
      fail(" Numor " + numor_text(r.numor) + " holds " + std::to_string(r.n_values) + " values per frame; its scan needs " +
           std::to_string(least));
      return;
    }
  }
  std::array<float, 6> direct{}, reciprocal{};
  ins::Write_UB_Info(ins::Current_Instrm.ub, std::nullopt, &direct, &reciprocal);
  if (ins::Numor_Error_State.flag) return;
  runtime::Write_Record(6, runtime::Format_Text("(a,3f10.4,3f8.2)", {" => Cell parameters: ", direct[0], direct[1],
                                                                     direct[2], direct[3], direct[4], direct[5]}));
  // The range starts from the limits stored in the first numor and is widened by the four corner
  // pixels of the first and last frame of each numor.
  std::array<float, 3> hmin{}, hmax{};
  for (int m = 0; m < 3; ++m) {
    hmin[static_cast<std::size_t>(m)] = numors(1).hkl_min[static_cast<std::size_t>(m)];
    hmax[static_cast<std::size_t>(m)] = numors(1).hkl_max[static_cast<std::size_t>(m)];
  }
  for (int v = 1; v <= n; ++v) {
    const auto& r = numors(v);
    for (int x : {1, nx})
      for (int y : {1, ny})
        for (int f : {1, r.n_frames}) {
          math3d::Vector3<float> z1{};
          ins::Pixel_To_Z1(x, y, f, r, z1);
          const auto h = hkl_of(z1);
          for (std::size_t m = 0; m < 3; ++m) {
            hmin[m] = std::min(hmin[m], h[m]);
            hmax[m] = std::max(hmax[m], h[m]);
          }
        }
    // Pixel_To_Z1 results are used at once, but the shared error flag is looked at only after each
    // numor.
    if (ins::Numor_Error_State.flag) return;
  }
  auto end_of_input = [] {
    Grid_Input_Ended = true;
    fail("End of input: no grid file written");
  };
  std::array<double, 3> gmin{}, gmax{};
  std::vector<double> answer;
  for (;;) {
    runtime::Write_Record(6, "");
    runtime::Write_Record(6, runtime::Format_Text("(2(a,3f8.3),a)", {" => HKL range, hmin=(", hmin[0], hmin[1], hmin[2],
                                                                     ")   hmax=(", hmax[0], hmax[1], hmax[2], ")"}));
    prompt(" => Enter (h,k,l)min: ");
    int st = read_numbers(3, answer);
    if (st < 0) return end_of_input();
    if (st == 1) std::copy(answer.begin(), answer.end(), gmin.begin());
    prompt(" => Enter (h,k,l)max: ");
    const int st2 = read_numbers(3, answer);
    if (st2 < 0) return end_of_input();
    if (st2 == 1) std::copy(answer.begin(), answer.end(), gmax.begin());
    // Both answers are read before either is judged, so a bad word in the first still leads to the
    // second question, and then both are asked again.
    if (st == 0 || st2 == 0) {
      runtime::Write_Record(6, " => Warning! Three numbers are needed for each limit");
      continue;
    }
    bool outside = false, inverted = false;
    for (std::size_t m = 0; m < 3; ++m) {
      if (gmin[m] < hmin[m] || gmin[m] > hmax[m] || gmax[m] < hmin[m] || gmax[m] > hmax[m]) outside = true;
      // Equal limits are refused as well, since they would give a step of zero and a division by
      // it.
      if (gmin[m] >= gmax[m]) inverted = true;
    }
    if (outside) {
      runtime::Write_Record(6, " => Warning! given hmin,hmax out of range!");
      continue;
    }
    if (inverted) {
      runtime::Write_Record(6, " => Warning! All hmin components have to be lower than hmax components!");
      continue;
    }
    break;
  }
  std::array<int, 3> nd{};
  for (;;) {
    prompt(" => Enter the number of divisions for h,k and l: ");
    const int st = read_numbers(3, answer);
    if (st < 0) return end_of_input();
    bool whole = st == 1;
    // Accepts 3.0 but not 2.5; the bound on the size keeps the conversion to int below defined.
    for (std::size_t m = 0; whole && m < 3; ++m)
      whole = answer[m] == std::trunc(answer[m]) && std::fabs(answer[m]) < 2147483647.0;
    if (!whole) {
      runtime::Write_Record(6, " => Warning! Three whole numbers of divisions are needed");
      continue;
    }
    bool small = false;
    for (std::size_t m = 0; m < 3; ++m) {
      nd[m] = static_cast<int>(answer[m]);
      if (nd[m] < 1) small = true;
    }
    if (small) {
      runtime::Write_Record(6, " => Warning! The number of divisions must be at least 1");
      continue;
    }
    const long long bytes = static_cast<long long>(nd[0]) * nd[1] * nd[2] * 4LL;
    // Exactly 500000000 bytes still pass: 500 divisions on each axis are accepted.
    if (bytes > 500000000LL) {
      runtime::Write_Record(6, " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...");
      continue;
    }
    break;
  }
  std::array<float, 3> s{};
  for (std::size_t m = 0; m < 3; ++m) s[m] = static_cast<float>((gmax[m] - gmin[m]) / nd[m]);
  runtime::Write_Record(6, runtime::Format_Text("(a,3i8)", {"    Number of divisions : ", nd[0], nd[1], nd[2]}));
  runtime::Write_Record(6, runtime::Format_Text("(a,3g15.6)", {"        h-steps(r.l.u.) : ", s[0], s[1], s[2]}));
  runtime::Write_Record(6, runtime::Format_Text("(a,3g15.6)", {"      h-steps(1/angstr) : ", s[0] * reciprocal[0],
                                                              s[1] * reciprocal[1], s[2] * reciprocal[2]}));
  const std::size_t n1 = static_cast<std::size_t>(nd[0]), n2 = static_cast<std::size_t>(nd[1]),
                    n3 = static_cast<std::size_t>(nd[2]);
  std::vector<float> intensity(n1 * n2 * n3, 0.0f), count(n1 * n2 * n3, 0.0f);
  const std::array<float, 3> g0 = {static_cast<float>(gmin[0]), static_cast<float>(gmin[1]), static_cast<float>(gmin[2])};
  for (int v = 1; v <= n; ++v) {
    const auto& r = numors(v);
    for (int f = 1; f <= r.n_frames; ++f)
      for (int y = 1; y <= ny; ++y)
        for (int x = 1; x <= nx; ++x) {
          const float c = std::trunc(r.count((y - 1) * nx + x, f));
          math3d::Vector3<float> z1{};
          ins::Pixel_To_Z1(x, y, f, r, z1);
          const auto h = hkl_of(z1);
          std::array<long long, 3> i{};
          bool inside = true;
          for (std::size_t m = 0; m < 3 && inside; ++m) {
            // Grid point q lies at the minimum plus q steps, so point 1 is one step above the
            // minimum and the last is the maximum. With a minimum of -1 and a step of 0.1, h =
            // -0.93 rounds from 0.7 to point 1, while -0.96 rounds from 0.4 to 0 and is left out.
            // The range is tested before the conversion to an integer.
            const double q = std::round(static_cast<double>((h[m] - g0[m]) / s[m]));
            inside = q >= 1 && q <= nd[m];
            i[m] = inside ? static_cast<long long>(q) : 0;
          }
          if (!inside) continue;
          const std::size_t at = static_cast<std::size_t>(i[0] - 1) +
                                 n1 * (static_cast<std::size_t>(i[1] - 1) + n2 * static_cast<std::size_t>(i[2] - 1));
          count[at] += 1.0f;
          intensity[at] += c;
        }
    if (ins::Numor_Error_State.flag) return;
  }
  for (std::size_t k = 0; k < intensity.size(); ++k)
    if (count[k] != 0.0f) intensity[k] /= count[k];
  // The counts are no longer needed, so their array keeps a copy of the averages. The filling
  // reads this copy and writes the other array, so a filled gap cannot feed its neighbours.
  count = intensity;
  if (n3 > 2) {
    auto idx = [&](std::size_t a, std::size_t b, std::size_t c) { return a + n1 * (b + n2 * c); };
    for (std::size_t c = 1; c + 1 < n3; ++c)
      for (std::size_t b = 1; b + 1 < n2; ++b)
        for (std::size_t a = 1; a + 1 < n1; ++a)
          if (count[idx(a, b, c)] < 0.001f)
            intensity[idx(a, b, c)] = (count[idx(a - 1, b, c)] + count[idx(a + 1, b, c)] + count[idx(a, b - 1, c)] +
                                       count[idx(a, b + 1, c)] + count[idx(a, b, c - 1)] + count[idx(a, b, c + 1)]) /
                                      6.0f;
  }
  std::string bytes = "Z_HKL Binary File";
  // The header is 80 bytes of text padded with blanks, five floats and three integers, 112 bytes
  // in all; the intensities follow with h fastest.
  bytes.resize(80, ' ');
  runtime::Put_Float32_LE(bytes, 100.0f * reciprocal[0]);
  runtime::Put_Float32_LE(bytes, 100.0f * reciprocal[1]);
  runtime::Put_Float32_LE(bytes, 100.0f * reciprocal[2]);
  runtime::Put_Float32_LE(bytes, reciprocal[3]);
  runtime::Put_Float32_LE(bytes, reciprocal[4]);
  for (int m = 0; m < 3; ++m) runtime::Put_Int32_LE(bytes, nd[static_cast<std::size_t>(m)]);
  for (float v : intensity) runtime::Put_Float32_LE(bytes, v);
  const std::string name = "Z_hkl_" + numor_text(numors(1).numor) + "_" + numor_text(numors(n).numor) + ".bin";
  std::string why;
  if (!Write_Binary_File(name, bytes, why)) fail(" Error writing the file: " + name + ": " + why);
}

}  // namespace qv::retrieval
