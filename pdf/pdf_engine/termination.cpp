#include "pdf/pdf_engine/termination.h"

#include <algorithm>
#include <cmath>

#include "library/fft/mixed_radix.h"
#include "pdf/pdf_run_data/program_stop.h"

namespace qv::pdf_engine {
namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr double Half_Pi = 1.5707963267948966;

// The smallest length of at least n whose only prime factors are 2, 3 and 5.
int transform_length(int n) {
  for (int m = std::max(n, 1);; ++m) {
    int k = m;
    for (int p : {2, 3, 5})
      while (k % p == 0) k /= p;
    if (k == 1) return m;
  }
}

bool terminated(const pdf_run_data::PDF_Pattern_Type& pattern) {
  return pattern.use_qmax && pattern.qmax > 0.0f && std::isfinite(pattern.qmax) && pattern.step > 0.0f &&
         std::isfinite(pattern.step);
}

// Never wider than the extension at Qmax 3, the lowest the job reader
// switches the termination on for.
double extension(const pdf_run_data::PDF_Pattern_Type& pattern) {
  return std::min(Termination_Ripples * Two_Pi / static_cast<double>(pattern.qmax), Termination_Ripples * Two_Pi / 3.0);
}

}  // namespace

float Termination_Reach(const pdf_run_data::PDF_Pattern_Type& pattern) {
  if (!terminated(pattern)) return 0.0f;
  return static_cast<float>(std::ceil(extension(pattern) / pattern.step) * pattern.step) + Pair_Margin;
}

Calculation_Grid Pattern_Calculation_Grid(const pdf_run_data::PDF_Pattern_Type& pattern, int n) {
  Calculation_Grid g;
  n = std::clamp(n, 0, static_cast<int>(pattern.r.size()));
  g.npts = n;
  g.step = pattern.step;
  g.terminated = terminated(pattern);
  if (!g.terminated || n < 1) {
    g.r.assign(pattern.r.begin(), pattern.r.begin() + n);
    return g;
  }
  const double reach = extension(pattern);
  const double dr = pattern.step, r0 = pattern.r.front();
  const long long wanted = static_cast<long long>(std::ceil(reach / dr));
  // The steps that stay above r = 0 (by more than a thousandth of a step).
  const long long room = r0 > 1.0e-3 * dr ? static_cast<long long>(std::ceil(r0 / dr - 1.0e-3)) - 1 : 0;
  // Bounded by the grid sizes a job may ask for: the reader's limits keep
  // both extensions far below this.
  const long long cap = 4000000;
  const long long lo = std::min({wanted, std::max(room, 0LL), cap});
  const long long hi = std::min(wanted, cap);
  if (lo == room) {
    const double lowest = r0 - static_cast<double>(lo) * dr;
    if (std::fabs(lowest - dr) < 1.0e-3 * dr) g.odd = 1;
    else if (std::fabs(lowest - 0.5 * dr) < 1.0e-3 * dr) g.odd = 2;
  } else {
    g.taper_lo = static_cast<int>((lo + 3) / 4);
  }
  g.taper_hi = static_cast<int>((hi + 3) / 4);
  g.first = static_cast<int>(lo);
  g.r.resize(static_cast<std::size_t>(lo + n + hi));
  for (long long k = 0; k < lo; ++k)
    g.r[static_cast<std::size_t>(k)] = static_cast<float>(r0 - static_cast<double>(lo - k) * dr);
  std::copy(pattern.r.begin(), pattern.r.begin() + n, g.r.begin() + lo);
  const double rn = pattern.r[static_cast<std::size_t>(n - 1)];
  for (long long k = 1; k <= hi; ++k)
    g.r[static_cast<std::size_t>(lo + n - 1 + k)] = static_cast<float>(rn + static_cast<double>(k) * dr);
  return g;
}

void Pair_Range_For(const Calculation_Grid& grid, float rmin, float rmax, float& lo, float& hi) {
  lo = rmin;
  hi = rmax;
  if (!grid.extended()) return;
  hi = std::max(rmax, grid.rmax() + Pair_Margin);
  lo = std::min(rmin, grid.rmin() - Pair_Margin);
}

void Terminate_At_Qmax(const Calculation_Grid& grid, float qmax, float* curve, Termination_Work& work) {
  const int n = grid.size();
  if (n < 1) return;
  // Tapers: sin^2 rising at the low end, cos^2 falling at the high end.
  for (int i = 0; i < grid.taper_lo && i < n; ++i) {
    const double s = std::sin(Half_Pi * (i + 1) / (grid.taper_lo + 1));
    curve[i] = static_cast<float>(curve[i] * s * s);
  }
  for (int i = 0; i < grid.taper_hi && i < n; ++i) {
    const double c = std::cos(Half_Pi * (i + 1) / (grid.taper_hi + 1));
    curve[n - grid.taper_hi + i] = static_cast<float>(curve[n - grid.taper_hi + i] * c * c);
  }
  // The sequence: from r = 0 (a zero point first when the grid starts one
  // step above it) or from the first point, and its odd reflection at the
  // end of the array or zeros.
  const int lead = grid.odd == 1 ? 1 : 0;
  const int half = n + lead;
  const int m = transform_length(4 * half);
  work.c.assign(static_cast<std::size_t>(m), fft::Complex(0.0f, 0.0f));
  for (int k = 0; k < n; ++k) work.c[static_cast<std::size_t>(k + lead)] = fft::Complex(curve[k], 0.0f);
  if (grid.odd == 1)
    for (int k = 1; k < half; ++k) work.c[static_cast<std::size_t>(m - k)] = fft::Complex(-curve[k - 1], 0.0f);
  else if (grid.odd == 2)
    for (int k = 0; k < n; ++k) work.c[static_cast<std::size_t>(m - 1 - k)] = fft::Complex(-curve[k], 0.0f);
  std::vector<fft::Complex> f = fft::Transform_FFT(work.c);
  if (static_cast<int>(f.size()) != m)
    pdf_run_data::Stop_With_Message("The Fourier transform of the Qmax termination failed");
  // Frequency index q stands for Q = 2 pi q / (m dr): those above Qmax go.
  const double top = std::floor(static_cast<double>(qmax) * m * static_cast<double>(grid.step) / Two_Pi);
  const long long keep = !(top >= 0.0) ? 0 : static_cast<long long>(std::min(top, static_cast<double>(m)));
  for (long long q = keep + 1; q <= m - 1 - keep; ++q) f[static_cast<std::size_t>(q)] = fft::Complex(0.0f, 0.0f);
  const std::vector<fft::Complex> b = fft::Transform_FFT(f, std::nullopt, true);
  if (static_cast<int>(b.size()) != m)
    pdf_run_data::Stop_With_Message("The Fourier transform of the Qmax termination failed");
  for (int k = 0; k < n; ++k) curve[k] = b[static_cast<std::size_t>(k + lead)].real();
}

}  // namespace qv::pdf_engine
