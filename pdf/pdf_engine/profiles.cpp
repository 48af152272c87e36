/*
 * Evaluates unit-area Gaussians on r grids eight points at a time, and also a size envelope with
 * its derivative and the unit of a time. Three inlined bodies hold the Gaussian arithmetic: one
 * fills a profile, one adds a peak over a window, one adds queued single points; each is built for
 * the baseline and for AVX2, and a processor check picks one. Peak_Sum sends whole groups straight
 * to the grid and queues the leftovers, so the grid is complete after flush() or the destructor.
 */
#include "pdf/pdf_engine/profiles.h"

#include <cmath>

#include "library/math/lane_math.h"
#include "platform/runtime/cpu_features.h"

namespace qv::pdf_engine {
namespace {

using math::lanes::v8f;

// With H = 0.1 the height at the centre is 9.394 and c = 277.26; at x = 0.05 the exponent is
// -0.6931, so the value is half the height, as a full width at half maximum requires.
constexpr float Gauss_Norm = 0.93943727f;   // 2 sqrt(ln 2 / pi)
constexpr float Gauss_Width = 2.7725887f;   // 4 ln 2

// Eight points at a time; the last group is padded and only its own points
// are kept, so every point gets the same arithmetic wherever it falls.
[[gnu::always_inline]] inline void profile_body(const float* x, int stride, int n, float* out, float c, float a) {
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    v8f v;
    for (int l = 0; l < 8; ++l) v[l] = x[static_cast<std::ptrdiff_t>(k + l) * stride];
    v8f e = -((c * v) * v);
    math::lanes::exp8(e);
    const v8f g = a * e;
    for (int l = 0; l < 8; ++l) out[k + l] = g[l];
  }
  if (k < n) {
    v8f v{};
    for (int l = 0; k + l < n; ++l) v[l] = x[static_cast<std::ptrdiff_t>(k + l) * stride];
    v8f e = -((c * v) * v);
    math::lanes::exp8(e);
    const v8f g = a * e;
    for (int l = 0; k + l < n; ++l) out[k + l] = g[l];
  }
}
// always_inline puts a copy of the body in each wrapper, so one source is compiled for the
// baseline and again with AVX2 instructions. The AVX2 copy must stay behind the processor check,
// since other processors cannot execute it.
void profile_base(const float* x, int stride, int n, float* out, float c, float a) {
  profile_body(x, stride, n, out, c, a);
}
[[gnu::target("avx2")]] void profile_avx2(const float* x, int stride, int n, float* out, float c, float a) {
  profile_body(x, stride, n, out, c, a);
}

[[gnu::always_inline]] inline void peak_body(const float* r, float* gacc, int lo, int hi, float d, float c, float a,
                                             float w) {
  int k = lo;
  for (; k + 8 <= hi + 1; k += 8) {
    v8f v, g0;
    __builtin_memcpy(&v, r + k, sizeof v);
    __builtin_memcpy(&g0, gacc + k, sizeof g0);
    v = v - d;
    v8f e = -((c * v) * v);
    math::lanes::exp8(e);
    const v8f g = g0 + w * (a * e);
    __builtin_memcpy(gacc + k, &g, sizeof g);
  }
  if (k <= hi) {
    v8f v{};
    const int m = hi + 1 - k;
    for (int l = 0; l < m; ++l) v[l] = r[k + l];
    v = v - d;
    v8f e = -((c * v) * v);
    math::lanes::exp8(e);
    const v8f p = w * (a * e);
    for (int l = 0; l < m; ++l) gacc[k + l] += p[l];
  }
}
void peak_base(const float* r, float* gacc, int lo, int hi, float d, float c, float a, float w) {
  peak_body(r, gacc, lo, hi, d, c, a, w);
}
[[gnu::target("avx2")]] void peak_avx2(const float* r, float* gacc, int lo, int hi, float d, float c, float a,
                                       float w) {
  peak_body(r, gacc, lo, hi, d, c, a, w);
}

[[gnu::always_inline]] inline void queue_body(const float* x, const float* c, const float* a, const float* w,
                                              const int* k, int n, float* gacc) {
  v8f v, cv, av, wv;
  __builtin_memcpy(&v, x, sizeof v);
  __builtin_memcpy(&cv, c, sizeof cv);
  __builtin_memcpy(&av, a, sizeof av);
  __builtin_memcpy(&wv, w, sizeof wv);
  v8f e = -((cv * v) * v);
  math::lanes::exp8(e);
  const v8f p = wv * (av * e);
  // The sums go in one by one because two lanes may carry the same grid index when the windows of
  // two peaks overlap; a vector scatter would keep just one of them.
  for (int l = 0; l < n; ++l) gacc[k[l]] += p[l];
}
void queue_base(const float* x, const float* c, const float* a, const float* w, const int* k, int n, float* gacc) {
  queue_body(x, c, a, w, k, n, gacc);
}
[[gnu::target("avx2")]] void queue_avx2(const float* x, const float* c, const float* a, const float* w, const int* k,
                                        int n, float* gacc) {
  queue_body(x, c, a, w, k, n, gacc);
}

const bool Has_AVX2 = runtime::Cpu_Has_AVX2();

}  // namespace

void Peak_Sum::add(int lo, int hi, float d, float fwhm, float w) {
  if (hi < lo) return;
  const float c = Gauss_Width / (fwhm * fwhm), a = Gauss_Norm / fwhm;
  // lo = 5, hi = 24 has 20 points: whole = 5 + 16 = 21, so 5..20 go out as two groups and 21..24
  // are queued.
  const int whole = lo + (hi + 1 - lo) / 8 * 8;  // the first point not in a whole group
  if (whole > lo) {
    if (Has_AVX2)
      peak_avx2(r_, g_, lo, whole - 1, d, c, a, w);
    else
      peak_base(r_, g_, lo, whole - 1, d, c, a, w);
  }
  for (int k = whole; k <= hi; ++k) {
    // Each queued point carries its own c, a and w, since one group of eight can mix points of
    // several peaks. Flushing at eight keeps n_ below 8 on entry, so the arrays are not overrun.
    x_[n_] = r_[k] - d;
    c_[n_] = c;
    a_[n_] = a;
    w_[n_] = w;
    k_[n_] = k;
    if (++n_ == 8) flush();
  }
}

void Peak_Sum::flush() {
  if (n_ == 0) return;
  // queue_body loads all eight lanes, so unused ones are cleared of values left by an earlier
  // group; they are computed but not added.
  for (int l = n_; l < 8; ++l) x_[l] = c_[l] = a_[l] = w_[l] = 0.0f;
  if (Has_AVX2)
    queue_avx2(x_, c_, a_, w_, k_, n_, g_);
  else
    queue_base(x_, c_, a_, w_, k_, n_, g_);
  n_ = 0;
}

std::vector<float> Calc_Gaussian_Profile(lib::Vector_View<const float> x, float fwhm) {
  std::vector<float> out(static_cast<std::size_t>(x.size()));
  if (x.empty()) return out;
  const float c = Gauss_Width / (fwhm * fwhm), a = Gauss_Norm / fwhm;
  if (runtime::Cpu_Has_AVX2())
    profile_avx2(x.data(), x.stride(), x.size(), out.data(), c, a);
  else
    profile_base(x.data(), x.stride(), x.size(), out.data(), c, a);
  return out;
}

void Add_Gaussian_Peak(const float* r, float* gacc, int lo, int hi, float d, float fwhm, float w) {
  if (hi < lo) return;
  const float c = Gauss_Width / (fwhm * fwhm), a = Gauss_Norm / fwhm;
  static const bool avx2 = runtime::Cpu_Has_AVX2();
  if (avx2)
    peak_avx2(r, gacc, lo, hi, d, c, a, w);
  else
    peak_base(r, gacc, lo, hi, d, c, a, w);
}

// order = 3 gives c_0 = 1 and c_1 = 1 - 1.5 / 3 = 0.5, so P = 1 + 0.5 x; at r = D, env = 1.5 e^-1
// = 0.5518 and denv = (0.5518 - 0.5 * 0.3679) / D = 0.3679 / D.
void Calc_Size_Envelope(lib::Vector_View<const float> r, float size, int order, lib::Vector_View<float> env,
                        std::optional<lib::Vector_View<float>> denv) {
  for (int k = 1; k <= env.size(); ++k) env(k) = 0.0f;
  const int n = order;
  // For an order below 2, c stays empty and the sums over i do not run, so env and denv come out
  // 0.
  std::vector<float> c;
  if (n >= 2) {
    c.assign(static_cast<std::size_t>(n - 1), 1.0f);
    const float fn = static_cast<float>(n);
    for (int i = 1; i <= n - 2; ++i) {
      // i >= 1 needs n >= 3, so (n - 1)(n - 2) is not 0 here.
      const float fi = static_cast<float>(i);
      c[static_cast<std::size_t>(i)] =
          1.0f - (fi / fn) * (1.5f + 0.5f * (fi - 1.0f) * (fi - 2.0f) / ((fn - 1.0f) * (fn - 2.0f)));
    }
  }
  const int np = std::min(r.size(), env.size());
  std::vector<float> xs(static_cast<std::size_t>(np)), es(static_cast<std::size_t>(np));
  for (int k = 1; k <= np; ++k) {
    const float x = r(k) / size;
    float p = 0.0f, power = 1.0f, fact = 1.0f;
    for (int i = 0; i <= n - 2; ++i) {
      if (i > 0) {
        power *= x;
        fact *= static_cast<float>(i);
      }
      p += c[static_cast<std::size_t>(i)] * power / fact;
    }
    const float e = std::exp(-x);
    env(k) = p * e;
    xs[static_cast<std::size_t>(k - 1)] = x;
    es[static_cast<std::size_t>(k - 1)] = e;
  }
  if (!denv) return;
  lib::Vector_View<float> de = *denv;
  for (int k = 1; k <= de.size(); ++k) de(k) = 0.0f;
  const int nd = std::min(np, de.size());
  for (int k = 1; k <= nd; ++k) {
    const float x = xs[static_cast<std::size_t>(k - 1)], e = es[static_cast<std::size_t>(k - 1)];
    float q = 0.0f, power = 1.0f, fact = 1.0f;  // x^i and (i - 1)!
    for (int i = 1; i <= n - 2; ++i) {
      power *= x;
      if (i > 1) fact *= static_cast<float>(i - 1);
      q += c[static_cast<std::size_t>(i)] * power / fact;
    }
    de(k) = (x * env(k) - q * e) / size;
  }
}

void Write_Elapsed_Time(float seconds, float& factor, runtime::Fixed_Text<8>& unit) {
  long long s = 0;  // NaN counts as seconds, times past 1e15 s as hours
  // The range is tested first because llround has no specified result for a NaN or a value outside
  // long long. Rounding comes before the choice of unit: 59.5 s becomes 60 and is given in
  // minutes, 3600.4 s becomes 3600 and is still minutes.
  if (seconds >= 1e15f)
    s = 3601;
  else if (seconds > -1e15f)
    s = std::llround(seconds);
  if (s >= 60 && s <= 3600) {
    factor = 0.016666668f;
    unit = " minutes";
  } else if (s >= 3601) {
    factor = 0.00027777778f;
    unit = " hours";
  } else {
    factor = 1.0f;
    unit = " seconds";
  }
}

}  // namespace qv::pdf_engine
