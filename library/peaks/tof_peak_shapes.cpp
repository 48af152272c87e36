#include "library/peaks/tof_peak_shapes.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "library/peaks/erfc_e1.h"
#include "library/peaks/peak_shapes_state.h"

namespace qv::peaks {

namespace {

using cplx = std::complex<double>;

constexpr double sigma2_per_h2 = 0.18033688011112042;      // 1/(8 ln 2)
constexpr double dsigma2_dh_per_h = 0.36067376022224085;   // 2/(8 ln 2)
constexpr double two_over_pi = 0.6366197723675814;
constexpr double one_over_pi = 0.3183098861837907;
constexpr double sqrt_pi = 1.7724538509055159;
constexpr double erfc_slope_0 = 1.128379167096;            // 2/sqrt(pi)
constexpr double storage_constant = 81.799;                // neutron E·λ² in meV·Å²

// Power scheme for e^u·g: n = nint(0.003·u), at least 1, and e^u formed as n
// factors e^(u/n) applied to g one after the other, so that a tiny g keeps
// every intermediate in range. Every term has u = y² - Δt²/(2σ²) <= y², so
// the branches that use it (y < 0, and y < 26 in the moderator) have n <= 2;
// the cap only bounds the loop whatever reaches it.
struct Power {
  int n;
  double e;
};

Power power_split(double u) {
  const double x = 0.003 * u;
  int n = 1;
  if (x >= 1000) n = 1000;
  else if (x >= 1.5) n = static_cast<int>(std::lround(x));  // half away from zero
  return {n, std::exp(u / n)};
}

double power_times(const Power& pw, double g) {
  double r = pw.e * g;
  for (int i = 1; i < pw.n; ++i) r *= pw.e;
  return r;
}

// e^u·erfc(y) and e^u·erfc'(y), where u - y² = g0 = -Δt²/(2σ²) for every
// term of these shapes (e_g0 = e^g0, shared by the terms of one point). For
// y >= 0 the erfc approximation t·exp(-y² + poly(t)) is combined with e^u in
// one exponent, so that the product keeps its value where erfc(y) alone would
// underflow (y above about 26.5); it agrees with the product of the factors
// to rounding wherever that is representable. The slope term is then
// -2/sqrt(π)·e^g0 exactly.
struct Exp_Erfc {
  double t, ts;  // the value and the slope term
};

Exp_Erfc exp_erfc(double u, double y, double g0, double e_g0) {
  if (y >= 0) {
    const double t = 1.0 / (1.0 + 0.5 * y);
    return {t * std::exp(g0 + erfc_exponent_poly(t)), -erfc_slope_0 * e_g0};
  }
  const Power pw = power_split(u);
  return {power_times(pw, Erfc_Approx(y)), power_times(pw, Erfc_Slope(y))};
}

// L(w) = -(2/π)·Im f(w) and L~(w) = -(2/π)·Re f(w), f = e^w·E1(w).
struct Lorentz_Term {
  cplx f = 0;
  double l = 0, lt = 0;
};

Lorentz_Term lorentz_term(cplx w) {
  Lorentz_Term r;
  Complex_Exp_Integral(r.f, w);
  r.l = -two_over_pi * r.f.imag();
  r.lt = -two_over_pi * r.f.real();
  return r;
}

bool positive_finite(double x) { return x > 0 && std::isfinite(x); }

// Writes the first min(n, extent) entries; empty record: nothing.
void write_record(lib::Vector_View<float> record, const double* v, int n, bool zero) {
  const int m = std::min(n, record.size());
  for (int i = 1; i <= m; ++i) record(i) = zero ? 0.0f : static_cast<float>(v[i - 1]);
}

// Tested before any conversion: a double beyond the float range has no
// defined conversion.
bool fits_single(double v) { return std::fabs(v) <= std::numeric_limits<float>::max(); }

bool record_fits(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!fits_single(v[i])) return false;
  return true;
}

// The Gaussian part of the back-to-back exponentials, N·(T1 + T2), with what
// its derivatives need.
struct B2B_Gauss {
  double N, T1, T2, D1, D2, y, z, G;
};

B2B_Gauss b2b_gauss(double dt, double alpha, double beta, double sigma2, double s2) {
  B2B_Gauss b;
  const double u = 0.5 * alpha * (alpha * sigma2 + 2.0 * dt);
  const double v = 0.5 * beta * (beta * sigma2 - 2.0 * dt);
  // y and z cannot both be negative, so at least one term needs e^g0.
  const double g0 = -dt * dt / (2.0 * sigma2), e_g0 = std::exp(g0);
  b.N = 0.5 * alpha * beta / (alpha + beta);
  b.y = (alpha * sigma2 + dt) / s2;
  b.z = (beta * sigma2 - dt) / s2;
  const Exp_Erfc e1 = exp_erfc(u, b.y, g0, e_g0), e2 = exp_erfc(v, b.z, g0, e_g0);
  b.T1 = e1.t;
  b.D1 = e1.ts;
  b.T2 = e2.t;
  b.D2 = e2.ts;
  b.G = b.N * (b.T1 + b.T2);
  return b;
}

// ∂G/∂Δt, ∂G/∂α, ∂G/∂β and ∂G/∂σ²; zero for a negligible G.
struct B2B_Gauss_Derivs {
  double dt, alpha, beta, sigma2;
};

B2B_Gauss_Derivs b2b_gauss_derivs(const B2B_Gauss& b, double dt, double alpha, double beta, double sigma2,
                                  double s2) {
  B2B_Gauss_Derivs d{0, 0, 0, 0};
  if (!(b.G > 1e-30)) return d;
  const double c3 = 2.0 / (s2 * s2 * s2);
  d.dt = b.N * (alpha * b.T1 - beta * b.T2 + (b.D1 - b.D2) / s2);
  d.alpha = b.N * (2.0 * b.G / (alpha * alpha) + s2 * (b.y * b.T1 + 0.5 * b.D1));
  d.beta = b.N * (2.0 * b.G / (beta * beta) + s2 * (b.z * b.T2 + 0.5 * b.D2));
  d.sigma2 = 0.5 * b.N *
             (alpha * alpha * b.T1 + beta * beta * b.T2 + b.D1 * c3 * (alpha * sigma2 - dt) +
              b.D2 * c3 * (beta * sigma2 + dt));
  return d;
}

// ---- Moderator ----

constexpr double mod_k = 0.05;

// e^u·erfc(y) for the moderator. Its pulse is a second difference over the
// decay constants α(1 - k), α(1 + k), α (k = 0.05): the sum is about k² of
// each term, so a smooth relative error in erfc comes out some 400 times
// larger (the rational approximation's 1.2e-7 would leave 4e-5 in the value
// and tens of percent in the α derivative at α·σ ~ 40). The terms therefore
// take the run time's erfc, good to an ulp, with the power scheme; from
// y = 26, before erfc leaves the normal range at 26.55, the asymptotic
// series, whose first neglected term there is 3e-11. e_g0 = e^(u - y²).
double moderator_term(double u, double y, double e_g0) {
  if (y >= 26) {
    const double A = 2 * y * y;
    return e_g0 / (sqrt_pi * y) * (1 - 1 / A + 3 / (A * A) - 15 / (A * A * A));
  }
  return power_times(power_split(u), std::erfc(y));
}

struct Moderator_Input {
  double dt, alpha, sigma2, s2, h, eta;
  double e_g0;  // e^(-Δt²/(2σ²)), the same for every term and every β
  double R, dR_dkappa;
  bool lorentz, derivs;
};

struct Moderator_Output {
  double value;
  double rec[7];  // rec[0] lacks the value/α term, added from the returned value
};

void moderator_core(const Moderator_Input& m, double beta, Moderator_Output& o) {
  const double k = mod_k, alpha = m.alpha, dt = m.dt, s2 = m.s2, sigma2 = m.sigma2, R = m.R;
  const double am = alpha * (1 - k), ap = alpha * (1 + k);
  const double dm = am - beta, d0 = alpha - beta, dp = ap - beta;
  const double pole = dm * d0 * dp;
  const double c[4] = {1 - R * am / dm, 1 - R * ap / dp, -2 * (1 - R * alpha / d0),
                       2 * R * alpha * alpha * beta * k * k / pole};
  const double a[4] = {am, ap, alpha, beta};
  const double C = 0.25 * alpha * (1 - k * k) / k / k;

  double T[4], y[4];
  double omega_g = 0;
  for (int i = 0; i < 4; ++i) {
    y[i] = (a[i] * sigma2 - dt) / s2;
    T[i] = moderator_term(0.5 * a[i] * (a[i] * sigma2 - 2.0 * dt), y[i], m.e_g0);
    omega_g += c[i] * T[i];
  }

  Lorentz_Term L[4];
  double omega_l = 0;
  const cplx arg_alpha(-alpha * dt, 0.5 * alpha * m.h);
  if (m.lorentz) {
    const cplx args[4] = {(1 - k) * arg_alpha, (1 + k) * arg_alpha, arg_alpha,
                          cplx(-beta * dt, 0.5 * beta * m.h)};
    for (int i = 0; i < 4; ++i) {
      L[i] = lorentz_term(args[i]);
      omega_l += c[i] * L[i].l;
    }
    o.value = C * ((1 - m.eta) * omega_g + m.eta * omega_l);
  } else {
    o.value = C * omega_g;
  }
  if (!m.derivs) return;

  const double dm2 = dm * dm, d02 = d0 * d0, dp2 = dp * dp;
  const double dca[4] = {R * beta * (1 - k) / dm2, R * beta * (1 + k) / dp2, -2 * R * beta / d02,
                         -2 * R * alpha * beta * k * k *
                             (alpha * alpha * alpha - 3 * alpha * beta * beta -
                              alpha * alpha * alpha * k * k + 2 * beta * beta * beta) /
                             (dm2 * d02 * dp2)};
  const double dcb[4] = {-R * am / dm2, -R * ap / dp2, 2 * R * alpha / d02, -(alpha / beta) * dca[3]};
  const double dcR[4] = {-am / dm, -ap / dp, 2 * alpha / d0, 2 * alpha * alpha * beta * k * k / pole};
  const double scale_a[3] = {1 - k, 1 + k, 1};
  // e^u·erfc'(y) = -2/sqrt(π)·e^(u - y²), the same for every term.
  const double ts = -erfc_slope_0 * m.e_g0;

  double g[5] = {0, 0, 0, 0, 0};  // ∂ΩG: α, β, Δt, H, κ
  if (omega_g > 1e-35) {
    double s_dt = 0, s_ts = 0, s_a = 0, s_b = 0, s_h1 = 0, s_h2 = 0, s_k = 0;
    for (int i = 0; i < 4; ++i) {
      const double yt = s2 * (y[i] * T[i] + 0.5 * ts);  // ∂T/∂a
      s_dt += c[i] * a[i] * T[i];
      s_ts += c[i] * ts;
      s_a += dca[i] * T[i] + (i < 3 ? c[i] * scale_a[i] * yt : 0.0);
      s_b += dcb[i] * T[i] + (i == 3 ? c[i] * yt : 0.0);
      s_h1 += c[i] * a[i] * a[i] * T[i];
      s_h2 += c[i] * (a[i] * sigma2 + dt) * ts;
      s_k += dcR[i] * T[i];
    }
    g[0] = s_a;
    g[1] = s_b;
    g[2] = -s_dt - s_ts / s2;
    g[3] = sigma2_per_h2 * m.h * s_h1 + dsigma2_dh_per_h * m.h * s_h2 / (s2 * s2 * s2);
    g[4] = m.dR_dkappa * s_k;
  }

  double r[5];  // C·∂Ω: α, β, Δt, H, κ
  if (m.lorentz) {
    const cplx w = alpha / arg_alpha;  // 1/ζ
    const double S = c[0] + c[1] + c[2] + c[3];
    double s_dt = 0, s_a = 0, s_b = 0, s_h = 0, s_k = 0;
    for (int i = 0; i < 4; ++i) {
      const double da = -dt * L[i].l - m.h * one_over_pi * L[i].f.real();  // ∂L/∂a
      s_dt += c[i] * a[i] * L[i].l;
      s_a += dca[i] * L[i].l + (i < 3 ? c[i] * scale_a[i] * da : 0.0);
      s_b += dcb[i] * L[i].l + (i == 3 ? c[i] * da : 0.0);
      s_h += c[i] * a[i] * L[i].f.real();
      s_k += dcR[i] * L[i].l;
    }
    const double l[5] = {s_a, s_b, -s_dt - two_over_pi * w.imag() * S, one_over_pi * (-s_h + S * w.real()),
                         m.dR_dkappa * s_k};
    for (int i = 0; i < 5; ++i) r[i] = C * ((1 - m.eta) * g[i] + m.eta * l[i]);
    o.rec[5] = C * (omega_l - omega_g);
  } else {
    for (int i = 0; i < 5; ++i) r[i] = C * g[i];
    o.rec[5] = 0;
  }
  o.rec[0] = r[0];
  o.rec[1] = r[1];
  o.rec[2] = r[2];
  o.rec[4] = r[3];
  o.rec[3] = r[3] / (dsigma2_dh_per_h * m.h);
  o.rec[6] = r[4];
}

}  // namespace

void Tof_Exp_Pv_Peak(float dt, float alpha, float beta, float h, float eta, float& value,
                     lib::Vector_View<float> record) {
  const bool lorentz = Peak_Shapes.Tof_Lorentz_Active;
  const float h2 = h * h;
  const double sigma2 = h2 * sigma2_per_h2;
  if (!(std::isfinite(dt) && positive_finite(alpha) && positive_finite(beta) && positive_finite(h) &&
        positive_finite(sigma2) && (!lorentz || std::isfinite(eta)))) {
    value = 0;
    write_record(record, nullptr, 6, true);
    return;
  }
  const double s2 = std::sqrt(2.0 * sigma2), H = h, a = alpha, b = beta, t = dt, e = eta;
  const B2B_Gauss bg = b2b_gauss(t, a, b, sigma2, s2);

  Lorentz_Term L1, L2;
  double Lz = 0, v = bg.G;
  if (lorentz) {
    L1 = lorentz_term(cplx(a * t, 0.5 * a * H));
    L2 = lorentz_term(cplx(-b * t, 0.5 * b * H));
    Lz = bg.N * (L1.l + L2.l);
    v = (1 - e) * bg.G + e * Lz;
  }

  double rec[6] = {0, 0, 0, 0, 0, 0};
  if (!record.empty()) {
    const B2B_Gauss_Derivs gd = b2b_gauss_derivs(bg, t, a, b, sigma2, s2);
    const double g[4] = {gd.alpha, gd.beta, gd.dt, gd.sigma2 * dsigma2_dh_per_h * H};  // α β Δt H
    if (lorentz) {
      const double N = bg.N;
      const double l[4] = {N * (2 * Lz / (a * a) + t * L1.l + 0.5 * H * L1.lt),
                           N * (2 * Lz / (b * b) - t * L2.l + 0.5 * H * L2.lt), N * (a * L1.l - b * L2.l),
                           0.5 * N * (a * L1.lt + b * L2.lt)};
      const int pos[4] = {0, 1, 2, 4};
      for (int i = 0; i < 4; ++i) rec[pos[i]] = (1 - e) * g[i] + e * l[i];
      rec[5] = Lz - bg.G;
    } else {
      rec[0] = g[0];
      rec[1] = g[1];
      rec[2] = g[2];
      rec[4] = g[3];
    }
    rec[3] = rec[4] / (dsigma2_dh_per_h * H);
  }
  const bool ok = fits_single(v) && record_fits(rec, 6);
  value = ok ? static_cast<float>(v) : 0.0f;
  write_record(record, rec, 6, !ok);
}

void Tof_Exp_Gauss_Peak(float dt, float alpha, float beta, float sigma2, float& value,
                        lib::Vector_View<float> record) {
  if (!(std::isfinite(dt) && positive_finite(alpha) && positive_finite(beta) && positive_finite(sigma2))) {
    value = 0;
    write_record(record, nullptr, 5, true);
    return;
  }
  const double s2v = sigma2, s2 = std::sqrt(2.0 * s2v), a = alpha, b = beta, t = dt;
  const B2B_Gauss bg = b2b_gauss(t, a, b, s2v, s2);
  double rec[5] = {0, 0, 0, 0, 0};
  if (!record.empty()) {
    const B2B_Gauss_Derivs gd = b2b_gauss_derivs(bg, t, a, b, s2v, s2);
    rec[0] = gd.alpha;
    rec[1] = gd.beta;
    rec[2] = gd.dt;
    rec[3] = gd.sigma2;
    rec[4] = 2.0 * gd.sigma2 * std::sqrt(sigma2_per_h2 * s2v);  // dσ²/dH = 2·sqrt(σ²/(8 ln 2))
  }
  const bool ok = fits_single(bg.G) && record_fits(rec, 5);
  value = ok ? static_cast<float>(bg.G) : 0.0f;
  write_record(record, rec, 5, !ok);
}

void Tof_Moderator_Peak(float dt, float a, float alpha, float beta, float h, float eta, float kappa, float b,
                        float& value, lib::Vector_View<float> record) {
  const bool lorentz = Peak_Shapes.Tof_Lorentz_Active;
  const float h2 = h * h;
  const double sigma2 = h2 * sigma2_per_h2;
  const float lambda = a * b;
  const double kl2 = static_cast<double>(kappa) * lambda * lambda;
  if (!(std::isfinite(dt) && positive_finite(alpha) && positive_finite(beta) && positive_finite(h) &&
        positive_finite(sigma2) && std::isfinite(lambda) && positive_finite(kl2) &&
        (!lorentz || std::isfinite(eta)))) {
    value = 0;
    write_record(record, nullptr, 7, true);
    return;
  }
  Moderator_Input m;
  m.dt = dt;
  m.alpha = alpha;
  m.sigma2 = sigma2;
  m.s2 = std::sqrt(2.0 * sigma2);
  m.e_g0 = std::exp(-m.dt * m.dt / (2.0 * sigma2));
  m.h = h;
  m.eta = eta;
  m.R = std::exp(-storage_constant / kl2);
  m.dR_dkappa = storage_constant / (static_cast<double>(kappa) * kl2) * m.R;
  m.lorentz = lorentz;
  m.derivs = !record.empty();

  // The coefficients divide by α(1 - k) - β, α - β and α(1 + k) - β, but the
  // poles cancel between the terms: the shape is smooth in β. Within 1e-2·α
  // of a pole it is the cubic through the exact evaluations at 1 and 2 band
  // widths on either side: continuous at the band edges, within 1e-7 of the
  // limit inside, and clear of the cancellation, which grows as the gap
  // closes and multiplies the errors of erfc and E1.
  const double bt = beta, band = 1e-2 * m.alpha;
  const double poles[3] = {m.alpha * (1 - mod_k), m.alpha, m.alpha * (1 + mod_k)};
  const double* near = nullptr;
  for (const double& p : poles)
    if (std::fabs(bt - p) < band) near = &p;
  Moderator_Output o;
  if (!near) {
    moderator_core(m, bt, o);
  } else {
    const double s = (bt - *near) / band;
    const double off[4] = {-2, -1, 1, 2};
    const double w[4] = {(s + 1) * (s - 1) * (s - 2) / -12.0, (s + 2) * (s - 1) * (s - 2) / 6.0,
                         -(s + 2) * (s + 1) * (s - 2) / 6.0, (s + 2) * (s + 1) * (s - 1) / 12.0};
    o.value = 0;
    for (double& r : o.rec) r = 0;
    for (int j = 0; j < 4; ++j) {
      Moderator_Output oj;
      moderator_core(m, *near + off[j] * band, oj);
      o.value += w[j] * oj.value;
      if (m.derivs)
        for (int i = 0; i < 7; ++i) o.rec[i] += w[j] * oj.rec[i];
    }
  }
  if (!fits_single(o.value)) {
    value = 0;
    write_record(record, nullptr, 7, true);
    return;
  }
  value = static_cast<float>(o.value);
  if (!m.derivs) return;
  // C is proportional to α: its share of ∂/∂α is value/α, from the value
  // as returned.
  o.rec[0] += static_cast<double>(value) / m.alpha;
  const bool ok = record_fits(o.rec, 7);
  if (!ok) value = 0;
  write_record(record, o.rec, 7, !ok);
}

}  // namespace peaks
