/*
 * Evaluates the wavelength-dependent factors of a Laue pattern in two independent ways: Chebyshev
 * series and linear tables. For the series, the wavelength is first mapped to a reduced variable,
 * the terms are formed relative to the normalising wavelength, and the sum is returned either as
 * it is or through an exponential. For the tables, a bisection finds the bracketing points and the
 * flux is interpolated between them. The run tables are only read here, so the pattern's range,
 * wavelengths, fluxes and counts must be in place before a call.
 */
#include "refinement/integrated_intensities/laue_spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_tables.h"

namespace qv::integrated_intensities {

namespace {

constexpr int Flux_Slot = 41;  // the tabulated fluxes (and the Chebyshev coefficients) from here

// The normalised variable of lambda in the pattern's range, held to [-1, 1].
double reduced(const tables::Pattern_Entry& P, float lambda) {
  // The width may be negative when the limits are swapped; only a zero or non-numeric width is
  // refused. For limits 1 and 3 a wavelength of 2.5 gives 2 (2.5 - 2) / 2 = 0.5.
  const double w = double(P.Lambda_max) - double(P.Lambda_min);
  if (!(std::fabs(w) > 0.0)) return 0.0;
  const double m = 0.5 * (double(P.Lambda_min) + double(P.Lambda_max));
  const double x = 2.0 * (double(lambda) - m) / w;
  return std::isfinite(x) ? std::clamp(x, -1.0, 1.0) : 0.0;
}

// The wavelengths of the tabulated spectrum of pattern n, 1-based: those
// of the set-up when it stored them, else the control file's.
float table_wavelength(int n, int i, int N) {
  const auto& w = tables::Histogram_Wavelengths[static_cast<std::size_t>(n)];
  // Point N sits at index N, so the stored list needs N + 1 entries; a shorter one is passed over
  // as a whole.
  if (static_cast<int>(w.size()) > N) return w[static_cast<std::size_t>(i)];
  return tables::Pattern_Tables(n).Background_Position[static_cast<std::size_t>(i)];
}

}  // namespace

void Chebyshev_Terms(int n, float lambda, std::span<float> t) {
  const auto& P = tables::Pattern_Tables(n);
  const double x = reduced(P, lambda), x0 = reduced(P, P.Lambda_norm);
  if (!(std::fabs(double(P.Lambda_max) - double(P.Lambda_min)) > 0.0)) {
    std::fill(t.begin(), t.end(), 0.0f);
    return;
  }
  // T_i by the recurrence T_(i+1) = 2 x T_i - T_(i-1): cos(i acos x).
  double a0 = 1.0, a1 = x, b0 = 1.0, b1 = x0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i] = static_cast<float>(a1 - b1);
    const double a2 = 2.0 * x * a1 - a0, b2 = 2.0 * x0 * b1 - b0;
    a0 = a1, a1 = a2, b0 = b1, b1 = b2;
  }
}

void Chebyshev_Spectrum(int n, float lambda, int N, std::span<const float> c, float& f, float* d) {
  if (N < 1) {
    f = 1.0f;
    return;
  }
  // Coefficients beyond the end of c count as absent, and their entries of d are left as they
  // were.
  N = std::min<int>(N, static_cast<int>(c.size()));
  std::vector<float> t(static_cast<std::size_t>(N));
  Chebyshev_Terms(n, lambda, t);
  double S = 0.0;
  for (int i = 0; i < N; ++i) S += double(c[static_cast<std::size_t>(i)]) * t[static_cast<std::size_t>(i)];
  f = static_cast<float>(std::exp(-S));
  if (d != nullptr)
    for (int i = 0; i < N; ++i) d[i] = -t[static_cast<std::size_t>(i)] * f;
}

void Chebyshev_Series(int n, float lambda, int N, std::span<const float> c, float& f, float* d) {
  if (N < 1) {
    f = 0.0f;
    return;
  }
  N = std::min<int>(N, static_cast<int>(c.size()));
  std::vector<float> t(static_cast<std::size_t>(N));
  Chebyshev_Terms(n, lambda, t);
  double S = 0.0;
  for (int i = 0; i < N; ++i) S += double(c[static_cast<std::size_t>(i)]) * t[static_cast<std::size_t>(i)];
  f = static_cast<float>(S);
  if (d != nullptr)
    for (int i = 0; i < N; ++i) d[i] = t[static_cast<std::size_t>(i)];
}

bool Locate_Spectrum_Table(int n, float lambda, int& i, float& r) {
  // The cap keeps the flux of the last point, in slot Flux_Slot + N - 1, within the global slots.
  const int N = std::min(tables::Pattern_Tables(n).Inc_Spect, tables::N_Global_Slots - Flux_Slot + 1);
  if (N < 2) return false;
  std::vector<float> x(static_cast<std::size_t>(N));
  for (int q = 1; q <= N; ++q) x[static_cast<std::size_t>(q - 1)] = table_wavelength(n, q, N);
  // Written as a negated test so that a wavelength that is not a number is refused too. The
  // wavelengths must increase for this test and the bisection to hold.
  if (!(lambda >= x.front() && lambda <= x.back())) return false;
  i = math::Bisect_Locate(lib::Vector_View<const float>(x.data(), N), N, lambda);
  if (i < 1) return false;
  // At the last wavelength the last point, with nothing read past the table.
  if (i >= N) {
    i = N - 1;
    r = 1.0f;
    return true;
  }
  // x counts from 0 and i from 1, so x[i] is point i + 1. Wavelengths 1.0, 1.2, 1.6 and lambda 1.3
  // give i = 2 and r = 0.1 / 0.4 = 0.25; two equal wavelengths give r = 0.
  const float dx = x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i - 1)];
  r = dx > 0.0f ? (lambda - x[static_cast<std::size_t>(i - 1)]) / dx : 0.0f;
  return true;
}

int Nearest_Spectrum_Point(int n, float lambda) {
  const int N = std::min(tables::Pattern_Tables(n).Inc_Spect, tables::N_Global_Slots - Flux_Slot + 1);
  if (N < 2) return 0;
  if (lambda < table_wavelength(n, 1, N)) return 1;
  if (lambda > table_wavelength(n, N, N)) return N;
  return 0;
}

void Incident_Spectrum_Interpolate(int n, float lambda, float& f, int& p1, float& w1, int& p2, float& w2,
                                   bool& found) {
  // On a miss only f and found are set; p1, w1, p2 and w2 keep the caller's values, so found must
  // be tested before they are used.
  f = 1.0f;
  found = false;
  int i = 0;
  float r = 0.0f;
  if (!Locate_Spectrum_Table(n, lambda, i, r)) return;
  const auto& G = tables::Global_Parameters;
  const int s1 = Flux_Slot + i - 1, s2 = s1 + 1;
  const float y1 = G.Value(s1, n), y2 = G.Value(s2, n);
  f = y1 + (y2 - y1) * r;
  p1 = G.Number(s1, n);
  // The weights are the derivatives of f by the two fluxes.
  w1 = p1 != 0 ? 1.0f - r : 0.0f;
  p2 = G.Number(s2, n);
  w2 = p2 != 0 ? r : 0.0f;
  found = true;
}

float Histogram_Flux(int n, float lambda) {
  const auto& w = tables::Histogram_Wavelengths[static_cast<std::size_t>(n)];
  const auto& bk = dimensions::Refinement_Arrays.BK;
  // Element 0 of the wavelength list is unused, hence the size less one.
  int M = std::min(tables::Pattern_Tables(n).Histogram_Count, static_cast<int>(w.size()) - 1);
  if (bk.allocated()) M = std::min(M, bk.extent(1));
  if (M < 1 || !bk.allocated()) return 1.0f;
  if (M == 1 || !(lambda > w[1])) return bk(1, n);
  if (!(lambda < w[static_cast<std::size_t>(M)])) return bk(M, n);
  // The end cases have returned, so lambda lies strictly inside and j + 1 stays within M. Starting
  // the view at element 1 makes j the row number in BK as well.
  const int j = math::Bisect_Locate(lib::Vector_View<const float>(w.data() + 1, M), M, lambda);
  const float w1 = w[static_cast<std::size_t>(j)], w2 = w[static_cast<std::size_t>(j + 1)];
  const float b1 = bk(j, n), b2 = bk(j + 1, n);
  return w2 > w1 ? b1 + (lambda - w1) * (b2 - b1) / (w2 - w1) : b1;
}

}  // namespace qv::integrated_intensities
