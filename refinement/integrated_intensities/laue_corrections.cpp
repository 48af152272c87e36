#include "refinement/integrated_intensities/laue_corrections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/laue_spectrum.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/laue_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::integrated_intensities {

namespace {

constexpr int Ext_Slot = 13;       // Ext1 .. Ext6 of the phase in the pattern
constexpr int Spectrum_Slot = 41;  // c1 .. c60 (or the tabulated fluxes) of the pattern
constexpr int Max_Spectrum_Terms = 60;
constexpr int Efficiency_Terms = 12;  // e1 .. e12 in global slots 1 .. 12
constexpr float Tiny = 1.0e-10f;
constexpr float Deg = 0.017453292519943295f;

int misses = 0;

// The logarithmic derivatives of one call: the parameter number and m times
// d ln CORR / d slot, summed by number when written.
struct Derivatives {
  std::array<int, 96> k;  // the first `count` entries hold values
  std::array<float, 96> v;
  int count = 0;
  void add(int number, float m, float d) {
    if (number == 0 || count >= static_cast<int>(k.size())) return;
    k[static_cast<std::size_t>(count)] = number;
    v[static_cast<std::size_t>(count++)] = m * d;
  }
  void write() const {
    auto& D = dimensions::Refinement_Arrays.DERIV;
    const int top = D.allocated() ? D.extent(1) : 0;
    for (int a = 0; a < count; ++a) {
      const int num = k[static_cast<std::size_t>(a)];
      if (num < 1 || num > top) continue;
      bool first = true;
      for (int b = 0; b < a; ++b) first = first && k[static_cast<std::size_t>(b)] != num;
      if (!first) continue;
      float s = 0.0f;
      for (int b = a; b < count; ++b)
        if (k[static_cast<std::size_t>(b)] == num) s += v[static_cast<std::size_t>(b)];
      D(num) = s;
    }
  }
};

void warn(const float h[3]) {
  auto& w = tables::Extinction_Warning;
  runtime::Write_Internal(w.text, "(a,3f8.2,a)",
                          {" ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ", h[0], h[1], h[2],
                           "  Check cell parameters !!!"});
  w.flag = true;
}

float reciprocal(float x) { return x < Tiny ? 0.0f : 1.0f / x; }

// The extinction factor of phase p (model 1 or 4) and its derivatives.
float extinction(int n, int p, const float h[3], float stl, float lambda, float f2, Derivatives& d) {
  const int model = tables::Phase_Line_Tables(p).Ext_Model;
  if (model != 1 && model != 4) return 1.0f;
  const float x = stl * lambda;  // sin θ
  const float sin_2t = std::fabs(x) <= 1.0f ? std::sin(2.0f * std::asin(x)) : 0.0f;
  if (!(std::fabs(x) <= 1.0f) || !(std::fabs(sin_2t) > 1.0e-6f)) {
    warn(h);
    return 1.0f;
  }
  auto& PP = tables::Phase_Parameters;
  const float l3 = lambda * lambda * lambda;
  std::array<float, 6> term{1.0f, 0, 0, 0, 0, 0};
  float X = 0.0f, Q = 0.0f;
  int last = 1;
  if (model == 1) {
    float& g = PP.Value(p, Ext_Slot, n);
    if (g < 0.0f) g = 1.0e-5f;
    X = 0.001f * f2 * l3 / sin_2t;
    Q = g;
  } else {
    const int jtyp = tables::Phase_Pattern_Tables(p, n).Jtyp;
    const float u = jtyp == 0 || jtyp == 2 ? 1.0e-6f : 0.001f;
    X = u * f2 * l3 / (4.0f * sin_2t * stl * stl);
    term = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
    for (int s = 0; s < 6; ++s) Q += PP.Value(p, Ext_Slot + s, n) * term[static_cast<std::size_t>(s)];
    last = 6;
  }
  const float base = 1.0f + X * Q;
  if (!(base > 0.0f) || !std::isfinite(base) || !std::isfinite(X)) {
    warn(h);
    return 1.0f;
  }
  const float y = 1.0f / std::sqrt(base);
  // (-X y³ / 2) / y, with 1/y taken as 0 for a vanishing y.
  const float dy = -0.5f * X * y * y * y * reciprocal(y);
  for (int s = 0; s < last; ++s)
    d.add(PP.Number(p, Ext_Slot + s, n), PP.Code(p, Ext_Slot + s, n), dy * term[static_cast<std::size_t>(s)]);
  return y;
}

// The number of leading spectrum coefficients above 1e-10 (at most 60).
int spectrum_terms(int n) {
  const auto& G = tables::Global_Parameters;
  int K = 0;
  while (K < Max_Spectrum_Terms && std::fabs(G.Value(Spectrum_Slot + K, n)) > Tiny) ++K;
  return K;
}

// The incident spectrum at lambda and its derivatives; t the Chebyshev
// terms of lambda, K of them for Inc_Spect 1.
float spectrum(int n, float lambda, int K, const std::array<float, Max_Spectrum_Terms>& t, Derivatives& d) {
  const auto& P = tables::Pattern_Tables(n);
  const auto& G = tables::Global_Parameters;
  if (P.Inc_Spect == 0) return 1.0f;
  if (P.Inc_Spect == 1) {
    if (K == 0) return 1.0f;
    std::array<float, Max_Spectrum_Terms> c;
    for (int k = 0; k < K; ++k) c[static_cast<std::size_t>(k)] = G.Value(Spectrum_Slot + k, n);
    double S = 0.0;
    for (int k = 0; k < K; ++k) S += double(c[static_cast<std::size_t>(k)]) * t[static_cast<std::size_t>(k)];
    const float phi = static_cast<float>(std::exp(-std::clamp(S, -80.0, 80.0)));
    // (-Phi D_k) / Phi: -D_k, or 0 for a vanishing spectrum.
    const float inv = reciprocal(phi);
    for (int k = 0; k < K; ++k)
      d.add(G.Number(Spectrum_Slot + k, n), G.Code(Spectrum_Slot + k, n),
            -phi * t[static_cast<std::size_t>(k)] * inv);
    return phi;
  }
  if (P.Inc_Spect == 2) return Histogram_Flux(n, lambda);
  int i = 0;
  float r = 0.0f;
  if (!Locate_Spectrum_Table(n, lambda, i, r)) {
    // Outside the table the flux of its nearer end: 1 would put the row's
    // intensity off by the whole flux scale.
    ++misses;
    const int e = Nearest_Spectrum_Point(n, lambda);
    if (e == 0) return 1.0f;
    const int s = Spectrum_Slot + e - 1;
    const float phi = G.Value(s, n);
    d.add(G.Number(s, n), G.Code(s, n), reciprocal(phi));
    return phi;
  }
  const int s1 = Spectrum_Slot + i - 1, s2 = s1 + 1;
  const float phi = G.Value(s1, n) + r * (G.Value(s2, n) - G.Value(s1, n));
  const float inv = reciprocal(phi);
  d.add(G.Number(s1, n), G.Code(s1, n), (1.0f - r) * inv);
  d.add(G.Number(s2, n), G.Code(s2, n), r * inv);
  return phi;
}

// The detector efficiency at lambda for an obliquity cos ν; t the first
// twelve Chebyshev terms of lambda.
float efficiency(int n, float cnu, const std::array<float, Max_Spectrum_Terms>& t, Derivatives& d) {
  const auto& P = tables::Pattern_Tables(n);
  // cos ν of 0 (ν = ±90°) has no efficiency: the reader excludes such rows.
  if (!(std::fabs(cnu) >= 1.0e-3f)) return 1.0f;
  if (P.Det_Eff == 0) return 1.0f / cnu;
  if (P.Det_Eff != 1) return 1.0f;
  const auto& G = tables::Global_Parameters;
  float S = 0.0f;
  for (int m = 0; m < Efficiency_Terms; ++m) S += G.Value(m + 1, n) * t[static_cast<std::size_t>(m)];
  const float eps = 1.0f + S / cnu;
  const float inv = reciprocal(eps);
  for (int m = 0; m < Efficiency_Terms; ++m)
    d.add(G.Number(m + 1, n), G.Code(m + 1, n), t[static_cast<std::size_t>(m)] / cnu * inv);
  return eps;
}

}  // namespace

int Spectrum_Misses() { return misses; }
void Reset_Spectrum_Misses() { misses = 0; }

void Apply_Laue_Corrections(int n, int i, int p, const float h[3], float stl, float lambda, float f2, int j) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const auto& ph = tables::Phase_Tables(p);
  auto& L = tables::Laue_Tables;
  const bool listed = j >= 1 && j <= L.N_Laue_Refl && static_cast<std::size_t>(j) <= L.Laue_Flux.size();
  const auto at = static_cast<std::size_t>(j - 1);
  const bool mono = P.Inc_Spect == 0 && P.Abs_Model == 0 && P.Det_Eff == 0;

  float A = mono ? 1.0f : R.REFS(i, 3, n);
  const float cnu = std::cos(R.BETI(i, n) * Deg);
  if (ph.EFF_MOMENT && ph.Nvk_Opposites.trimmed() == "Y" && R.IHKL(i, n) != 0) A *= static_cast<float>(std::abs(ph.Nvk));
  if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) <= 1.0e-5f) {
    R.CORR(i, n) = A;
    return;
  }
  Derivatives d;
  const float y = extinction(n, p, h, stl, lambda, f2, d);
  if (listed) L.Laue_Extinction[at] = y;
  if (mono) {
    R.CORR(i, n) = A * y;
    d.write();
    return;
  }
  // The Chebyshev terms of lambda, once for the spectrum and the efficiency.
  const int K = P.Inc_Spect == 1 ? spectrum_terms(n) : 0;
  const int terms = std::max(K, P.Det_Eff == 1 ? Efficiency_Terms : 0);
  std::array<float, Max_Spectrum_Terms> t;
  if (terms > 0) Chebyshev_Terms(n, lambda, std::span<float>(t.data(), static_cast<std::size_t>(terms)));
  const float phi = spectrum(n, lambda, K, t, d);
  const float eps = efficiency(n, cnu, t, d);
  if (listed) {
    L.Laue_Flux[at] = phi;
    L.Laue_Efficiency[at] = eps;
    for (int q = 0; q < 3; ++q) L.Laue_Refl_Hkl[at][static_cast<std::size_t>(q)] = static_cast<int>(std::lround(h[q]));
  }
  R.CORR(i, n) = A * y * phi * eps;
  d.write();
}

}  // namespace qv::integrated_intensities
