#include "library/peaks/cw_peak_shapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "library/peaks/asym_quadrature.h"
#include "library/math/math_core.h"
#include "library/peaks/peak_shapes_state.h"

namespace qv::peaks {

namespace {

constexpr float gauss_width = 1.6651093f;    // 2·sqrt(ln 2)
constexpr float gauss_norm = 0.93943727f;    // 2·sqrt(ln 2/π)
constexpr float lorentz_norm = 0.63661975f;  // 2/π
constexpr float gauss_slope = 5.545178f;     // 8 ln 2
constexpr float lorentz_slope = 5.092958f;   // 16/π
constexpr float half_pi = 1.5707964f;
constexpr double deg_to_rad = math::Radians_Per_Degree;
constexpr double rad_to_deg = math::Degrees_Per_Radian;

// Per-peak width constants, hoisted out of the node loop.
using PV_Width = PV_Peak_Constants;

PV_Width make_width(float h, float eta) {
  PV_Width w;
  w.h = h;
  w.eta = eta;
  w.inv_h = 1.0f / h;
  w.h2 = h * h;
  w.inv_h2 = 1.0f / w.h2;
  w.g_norm = gauss_norm / h;
  w.l_norm_h = lorentz_norm * h;
  w.l_slope_h = lorentz_slope * h;
  return w;
}

struct PV_Point {
  float g, dg_dc, dg_dh;  // Gaussian and its derivatives (centre, width)
  float l, dl_dc, dl_dh;  // Lorentzian and its derivatives
};

inline void gauss_at(float d, const PV_Width& w, float& g, float& dg_dc, float& dg_dh) {
  const float r = d / w.h;
  if (std::fabs(r) > 6.0f) {  // beyond 6 FWHM the Gaussian is below 1e-43 of its top
    g = dg_dc = dg_dh = 0;
    return;
  }
  const float u = gauss_width * r, u2 = u * u;
  g = w.g_norm * std::exp(-u2);
  dg_dc = gauss_slope * d * g * w.inv_h2;
  dg_dh = (2.0f * u2 - 1.0f) * g * w.inv_h;
}

inline float gauss_value(float d, const PV_Width& w) {
  const float r = d / w.h;
  if (std::fabs(r) > 6.0f) return 0;
  const float u = gauss_width * r;
  return w.g_norm * std::exp(-u * u);
}

inline void lorentz_at(float d, const PV_Width& w, float& l, float& dl_dc, float& dl_dh) {
  const float d4 = 4.0f * d * d;
  const float inv = 1.0f / (d4 + w.h2), inv2 = inv * inv;
  l = w.l_norm_h * inv;
  dl_dc = w.l_slope_h * d * inv2;
  dl_dh = lorentz_norm * (d4 - w.h2) * inv2;
}

inline float lorentz_value(float d, const PV_Width& w) { return w.l_norm_h / (4.0f * d * d + w.h2); }

inline PV_Point pv_at(float d, const PV_Width& w) {
  PV_Point q;
  gauss_at(d, w, q.g, q.dg_dc, q.dg_dh);
  lorentz_at(d, w, q.l, q.dl_dc, q.dl_dh);
  return q;
}

// The pseudo-Voigt (1 - eta)·g + eta·l of one point and its derivatives
// with respect to the centre, the width and eta.
struct PV_Mix {
  float p, dp_dc, dp_dh, dp_deta;
};

inline PV_Mix mix(const PV_Point& q, float eta) {
  const float eta1 = 1.0f - eta;
  return {eta1 * q.g + eta * q.l, eta1 * q.dg_dc + eta * q.dl_dc, eta1 * q.dg_dh + eta * q.dl_dh, q.l - q.g};
}

inline float pv_value(float d, const PV_Width& w) {
  return (1.0f - w.eta) * gauss_value(d, w) + w.eta * lorentz_value(d, w);
}

// The same pseudo-Voigt in double, for the asymmetric quadrature: across its
// nodes the profile changes by as little as 1e-4 of itself (near 90° the
// range is a few millidegrees), and the asymmetry derivatives are weighted
// sums of those changes, which single-precision values resolve to 1e-3.
struct PV_Width_D {
  double h, eta, inv_h, h2, inv_h2, g_norm, l_norm_h, l_slope_h;
};

PV_Width_D make_width_d(float h, float eta) {
  PV_Width_D w;
  w.h = h;
  w.eta = eta;
  w.inv_h = 1.0 / w.h;
  w.h2 = w.h * w.h;
  w.inv_h2 = 1.0 / w.h2;
  w.g_norm = 2.0 * std::sqrt(std::numbers::ln2 / std::numbers::pi) / w.h;
  w.l_norm_h = 2.0 / std::numbers::pi * w.h;
  w.l_slope_h = 16.0 / std::numbers::pi * w.h;
  return w;
}

struct PV_Mix_D {
  double p, dp_dc, dp_dh, dp_deta;
};

inline PV_Mix_D pv_mix_d(double d, const PV_Width_D& w) {
  double g = 0, dg_dc = 0, dg_dh = 0;
  const double r = d * w.inv_h;
  if (std::fabs(r) <= 6.0) {
    const double u = 2.0 * std::sqrt(std::numbers::ln2) * r, u2 = u * u;
    g = w.g_norm * std::exp(-u2);
    dg_dc = 8.0 * std::numbers::ln2 * d * g * w.inv_h2;
    dg_dh = (2.0 * u2 - 1.0) * g * w.inv_h;
  }
  const double d4 = 4.0 * d * d;
  const double inv = 1.0 / (d4 + w.h2), inv2 = inv * inv;
  const double l = w.l_norm_h * inv;
  const double dl_dc = w.l_slope_h * d * inv2;
  const double dl_dh = 2.0 / std::numbers::pi * (d4 - w.h2) * inv2;
  const double eta1 = 1.0 - w.eta;
  return {eta1 * g + w.eta * l, eta1 * dg_dc + w.eta * dl_dc, eta1 * dg_dh + w.eta * dl_dh, l - g};
}

inline double pv_value_d(double d, const PV_Width_D& w) {
  const double r = d * w.inv_h;
  double g = 0;
  if (std::fabs(r) <= 6.0) {
    const double u = 2.0 * std::sqrt(std::numbers::ln2) * r;
    g = w.g_norm * std::exp(-u * u);
  }
  return (1.0 - w.eta) * g + w.eta * (w.l_norm_h / (4.0 * d * d + w.h2));
}

// First of the 14 orders with trunc(width·1000) <= n, else the largest. The
// comparison stays in floating point: a huge or NaN width never meets an
// integer conversion and takes the largest rule.
int order_index(float width_deg) {
  const float m = std::trunc(width_deg * 1000.0f);
  for (int k = 0; k < n_asym_orders; ++k)
    if (m <= static_cast<float>(Asym_GL_Order_Points[k])) return k;
  return n_asym_orders - 1;
}

// The two antiderivatives in the precision of their arguments. In double the
// guard at a = r0 is only the 0/0 there: F1 - π/2 grows like sqrt(a - r0),
// so a 1e-5 window would cost A its accuracy on narrow ranges.
template <class T>
T weight_antiderivative(T a, T r0, T window, T half_pi_t) {
  if (std::fabs(a - r0) < window || a == r0) return half_pi_t;
  const T s0 = std::sin(r0), s = std::sin(a);
  const T s02 = s0 * s0;
  // Clamped on both sides, so that rounding near the ends of the range never
  // reaches asin outside [-1, 1]; a NaN ratio (s0 = 0) goes to the same end
  // as an infinite one.
  T x1 = (s - s02) / std::fabs(s0 * (s - T(1)));
  T x2 = -(s02 + s) / std::fabs((T(1) + s) * s0);
  x1 = std::isnan(x1) ? T(1) : std::clamp(x1, T(-1), T(1));
  x2 = std::isnan(x2) ? T(-1) : std::clamp(x2, T(-1), T(1));
  return T(0.5) * (std::asin(x1) - std::asin(x2));
}

double weight_antiderivative(double a, double r0) { return weight_antiderivative(a, r0, 0.0, std::numbers::pi / 2); }

template <class T>
T secant_antiderivative(T a) {
  const T s = std::sin(a);
  return T(0.25) * (std::log(std::fabs(T(1) + s)) - std::log(std::fabs(s - T(1))));
}

bool good_width(float h) { return h > 0 && std::isfinite(h); }

// Derivatives of one set-up quantity with respect to 2θ0 (degrees), S and D,
// carried beside the value through the set-up, in double.
struct Tangent {
  double t = 0, s = 0, d = 0;
};
inline Tangent operator+(Tangent a, Tangent b) { return {a.t + b.t, a.s + b.s, a.d + b.d}; }
inline Tangent operator-(Tangent a, Tangent b) { return {a.t - b.t, a.s - b.s, a.d - b.d}; }
inline Tangent operator*(double k, Tangent a) { return {k * a.t, k * a.s, k * a.d}; }

// d acos(x) from dx; 0 where acos has no derivative (|x| = 1).
Tangent acos_tangent(double x, Tangent dx) {
  const double q = 1.0 - x * x;
  return q > 0 ? (-1.0 / std::sqrt(q)) * dx : Tangent{};
}

// double to float without the undefined conversion of a value beyond the
// float range: such values become infinities (and fail the finiteness tests).
float narrow(double v) {
  if (std::fabs(v) > std::numeric_limits<float>::max()) return v > 0 ? INFINITY : -INFINITY;
  return static_cast<float>(v);
}

bool all_finite(std::initializer_list<float> v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Recompute when any key input moved by more than 1e-6 (a NaN always moves)
// or the sum/difference mode changed: the mode changes S and D.
bool setup_is_stale(const Asym_Setup& su, float tth0, float a3, float a4, bool sum_diff) {
  return !su.valid || su.key_sum_diff != sum_diff || !(std::fabs(tth0 - su.key_tth0) <= 1e-6f) ||
         !(std::fabs(a3 - su.key_a3) <= 1e-6f) || !(std::fabs(a4 - su.key_a4) <= 1e-6f);
}

void make_setup(Asym_Setup& su, float tth0, float a3, float a4, bool sum_diff) {
  Peak_Shapes_State& st = Peak_Shapes;
  if (!st.Asym_Quadrature_Set) Set_Asym_Quadrature();

  su.valid = true;
  su.key_tth0 = tth0;
  su.key_a3 = a3;
  su.key_a4 = a4;
  su.key_sum_diff = sum_diff;

  // 2θ0 in radians rounded to single, as the rest of the suite sees it; the
  // angles, the range and the area below are then worked out in double: the
  // range is a small difference of angles and the area a small difference of
  // arcsines (near 90° or for narrow ranges single precision loses tens of
  // percent of A, and with it the asymmetry derivatives).
  const float r0 = static_cast<float>(tth0 * deg_to_rad);
  const float c0 = std::cos(r0);
  su.c0 = c0;
  const double r0d = r0, c0d = std::cos(r0d);

  float S = a3, D = a4;
  if (sum_diff) {
    S = (a3 - a4) * 0.5f;
    D = (a3 + a4) * 0.5f;
  }
  const float E = S + D;
  const bool equal = std::fabs(S - D) < 1e-5f;
  su.S = S;
  su.D = D;
  su.E = E;
  const double Sd = S, Dd = D, Ed = Sd + Dd;

  // Minimum angle: the farthest from 2θ0 that a ray is seen.
  const double t2 = std::sqrt(Ed * Ed + 1.0) * c0d;
  const double r_min = t2 > 1.0 ? 0.0 : (t2 < -1.0 ? std::numbers::pi : std::acos(t2));
  // The tangents of the angles: r0 moves with 2θ0 only, E with S and D.
  const Tangent dr0{deg_to_rad, 0, 0};
  const Tangent dc0 = -std::sin(r0d) * dr0;
  const Tangent dE{0, 1, 1};
  const Tangent dr_min = std::fabs(t2) > 1.0 ? Tangent{}
                                              : acos_tangent(t2, (Ed / std::sqrt(Ed * Ed + 1.0) * c0d) * dE +
                                                                     std::sqrt(Ed * Ed + 1.0) * dc0);
  // Inflection angle: where the detector stops seeing the whole sample
  // image. It falls on 2θ0 when the heights are equal. As one height goes
  // to 0 it goes to 2φmin (t1 and t2 meet), and the whole range sees the
  // image through the smaller height: the weight is 2·min(S, D)·f·sec
  // throughout, whose shape the limit keeps at min(S, D) = 0.
  const bool one_height = !equal && (std::fabs(S) <= 1e-6f || std::fabs(D) <= 1e-6f);
  double r_infl = r0d;
  Tangent dr_infl = dr0;
  if (one_height) {
    r_infl = r_min;
    dr_infl = dr_min;
  } else if (!equal) {
    const double q = std::sqrt((Sd - Dd) * (Sd - Dd) + 1.0);
    const double t1 = q * c0d;
    if (!(std::fabs(t1) > 1.0 || std::fabs(t1) <= std::fabs(c0d))) {
      r_infl = std::acos(t1);
      dr_infl = acos_tangent(t1, ((Sd - Dd) / q * c0d) * Tangent{0, 1, -1} + q * dc0);
    }
  }
  const float R = narrow((r_min - r0d) * rad_to_deg);  // signed range
  const float I = narrow(std::fabs(r_infl - r0d) * rad_to_deg);
  const Tangent dR = rad_to_deg * (dr_min - dr0);
  const Tangent dI = ((r_infl < r0d ? -1.0 : 1.0) * rad_to_deg) * (dr_infl - dr0);
  su.tth_min = static_cast<float>(r_min * rad_to_deg);
  su.tth_infl = narrow(r_infl * rad_to_deg);
  su.r_infl = static_cast<float>(r_infl);
  su.sin_infl = static_cast<float>(std::sin(r_infl));
  su.cos_infl = static_cast<float>(std::cos(r_infl));

  // Area under the weight over the range, times V = 0.5/D, and its
  // derivatives with respect to S and D.
  const double V = 0.5 / Dd;
  const double Fm = weight_antiderivative(r_min, r0d);
  const double dF2 = secant_antiderivative(r_infl) - secant_antiderivative(r_min);
  constexpr double half_pi_d = std::numbers::pi / 2;
  double A, A_S, A_D;
  if (equal) {
    A = (half_pi_d - Fm) - 2.0 * V * dF2;
    A_S = V * (half_pi_d - Fm);
    A_D = A_S - 2.0 * V * A;
  } else {
    const double Fi = weight_antiderivative(r_infl, r0d);
    A = Ed * V * (Fi - Fm) - 2.0 * V * dF2 + (std::min(Sd, Dd) / Dd) * (half_pi_d - Fi);
    const double pi_m = std::numbers::pi - Fm - Fi;
    if (S > D) {
      A_S = V * (Fi - Fm);
      A_D = V * pi_m - 2.0 * V * A;
    } else {
      A_S = V * pi_m;
      A_D = V * (Fi - Fm) - 2.0 * V * A;
    }
  }
  // D = 0 (sum/difference inputs that cancel) leaves no usable area; the
  // asymmetry derivatives are then 0.
  su.A = narrow(A);
  su.A_S = narrow(A_S);
  su.A_D = narrow(A_D);
  if (!(std::isfinite(su.A) && std::isfinite(su.A_S) && std::isfinite(su.A_D))) su.A = su.A_S = su.A_D = 0;

  // Order from the width of the range in millidegrees, on either side of 90°.
  const float aR = std::fabs(R);
  const int k = order_index(aR);
  su.n = Asym_GL_Order_Points[k];
  su.offset = Asym_GL_Order_Start[k];

  // Nodes. The weight grows like 1/sqrt(distance from 2θ0), so Gauss-Legendre
  // nodes spread evenly over the range converge slowly (0.3% at the peak with
  // 150 nodes), and a cut near the singularity loses far more. The nodes are
  // placed instead at the offsets o = R·s² from 2θ0 (R = 2φmin - 2θ0, s in
  // [0, 1]); the Jacobian 2R·s makes the integrand smooth in s. ∂G/∂S and
  // ∂G/∂D jump at 2φinfl (s = s_i), so [0, s_i] and [s_i, 1] get a rule
  // each, of the order the millidegree rule gives for their width; a single
  // rule across the jump leaves the asymmetry derivatives wrong by tens of
  // percent. The weights are scaled so that Σ w·G is twice the mean of G
  // over the range, as for one rule over [2φmin, 2θ0].
  const bool split = I > 0 && I < aR;
  const float s_i = split ? std::sqrt(I / aR) : 0.0f;
  // s_i² = I/|R|, so ds_i = (dI/I - d|R|/|R|)·s_i/2.
  const Tangent daR = (R < 0 ? -1.0 : 1.0) * dR;
  const Tangent ds_i = split ? (0.5 * s_i) * ((1.0 / I) * dI - (1.0 / aR) * daR) : Tangent{};
  struct Segment {
    float a, b;
    int k;
    bool outer;
    Tangent da, db;  // the ends move with s_i
  };
  Segment seg[2];
  int n_seg = 0;
  if (one_height) {
    seg[n_seg++] = {0.0f, 1.0f, k, true, {}, {}};
  } else if (split) {
    seg[n_seg++] = {0.0f, s_i, order_index(I), true, {}, ds_i};
    seg[n_seg++] = {s_i, 1.0f, order_index(aR - I), false, ds_i, {}};
  } else {
    seg[n_seg++] = {0.0f, 1.0f, k, false, {}, {}};
  }
  su.n_outer = split || one_height ? Asym_GL_Order_Points[seg[0].k] : 0;
  su.n_inner = one_height ? 0 : Asym_GL_Order_Points[seg[n_seg - 1].k];

  const double two_r0d = 2.0 * r0d;
  const float s_min = std::min(S, D);
  // With one height (nearly) 0 every weight holds the factor min(S, D): it is
  // divided out, which leaves P as it is and keeps the weights finite at
  // min(S, D) = 0 (where the asymmetry derivatives are 0, the area being 0).
  const float outer_height = one_height ? 1.0f : s_min;
  const float abs_c0 = std::fabs(c0);
  const double tan_r0 = std::tan(r0d), s0d = std::sin(r0d);
  const double cos_2r0 = std::cos(two_r0d), sin_2r0 = std::sin(two_r0d);
  const double inv_c02 = 1.0 / (double(abs_c0) * abs_c0);
  // The outer weight's height min(S, D) moves with the smaller one; with one
  // height (nearly) 0 it is divided out and moves with neither.
  const Tangent d_height = one_height ? Tangent{} : (S < D ? Tangent{0, 1, 0} : Tangent{0, 0, 1});
  double sum = 0;
  Tangent dsum;
  int j = 0;
  for (int q = 0; q < n_seg; ++q) {
    const Segment& g = seg[q];
    const int n = Asym_GL_Order_Points[g.k], f0 = Asym_GL_Order_Start[g.k];
    const float len = g.b - g.a, half = 0.5f * len;
    const Tangent dlen = g.db - g.da;
    for (int i = 0; i < n / 2; ++i) {
      const float x = st.Asym_GL_Abscissa[f0 + i], w = st.Asym_GL_Weight[f0 + i];
      for (int side = 0; side < 2; ++side) {
        const float u = side == 0 ? 1.0f + x : 1.0f - x;
        const float sn = g.a + half * u;
        const float o = R * sn * sn;  // degrees from 2θ0, towards 2φmin
        const double od = static_cast<double>(o) * deg_to_rad;
        // cos δ, sin(2·2θ0 + o) and sin δ by the angle sums from the sine and
        // cosine of o, one sincos for the node.
        const double sin_o = std::sin(od), cos_o = std::cos(od);
        const double cdd = c0d * cos_o - s0d * sin_o;
        float cd = static_cast<float>(cdd);
        const bool floored = std::fabs(cd) < 1e-15f;
        if (floored) cd = 1e-15f;
        const float sec = std::fabs(1.0f / cd);
        // cos²δ - cos²2θ0 = -sin(o)·sin(2·2θ0 + o), free of the cancellation
        // that the difference of squares suffers next to 2θ0.
        const double sin_2o = sin_2r0 * cos_o + cos_2r0 * sin_o;
        const float t = static_cast<float>(-sin_o * sin_2o);
        const float fh = t > 0 ? abs_c0 / std::sqrt(t) : 0.0f;
        // Between 2θ0 and 2φinfl the detector sees the whole sample image.
        float G;
        if (g.outer) {
          G = sec * 2.0f * outer_height * fh;
        } else {
          G = sec * (E * fh - 1.0f);
        }
        const float wn = 2.0f * w * len * sn;

        // The node's tangents: sn = a + (b - a)·u/2, o = R·sn², δ = r0 + o.
        const Tangent dsn = g.da + (0.5 * u) * dlen;
        const Tangent d_o = (double(sn) * sn) * dR + (2.0 * R * sn) * dsn;  // degrees per unit
        const Tangent d_od = deg_to_rad * d_o;
        const Tangent d_delta = dr0 + d_od;
        const double sin_delta = s0d * cos_o + c0d * sin_o;
        const double cos_2o = cos_2r0 * cos_o - sin_2r0 * sin_o;
        // d|sec δ| = |sec δ|·tan δ·dδ, with 1/cos δ = ±sec.
        const double sec_d = sec;
        const Tangent dsec =
            floored ? Tangent{} : (sec_d * sec_d * (cdd < 0 ? -sin_delta : sin_delta)) * d_delta;
        const Tangent dt = (-cos_o * sin_2o) * d_od + (-sin_o * cos_2o) * (2.0 * dr0 + d_od);
        // fh = |c0|/√t: dfh/fh = dc0/c0 - dt/(2t), dc0/c0 = -tan r0·dr0 and
        // 1/t = fh²/c0².
        const double fh_d = fh;
        const Tangent dfh = t > 0 ? fh_d * ((-tan_r0) * dr0 - (0.5 * fh_d * fh_d * inv_c02) * dt) : Tangent{};
        Tangent dG;
        if (g.outer) {
          dG = 2.0 * (double(sec) * fh * d_height + double(outer_height) * (double(fh) * dsec + double(sec) * dfh));
        } else {
          dG = double(E * fh - 1.0f) * dsec + double(sec) * (double(fh) * dE + double(E) * dfh);
        }
        const Tangent dwn = (2.0 * w) * (double(sn) * dlen + double(len) * dsn);
        const Tangent dwg = double(G) * dwn + double(wn) * dG;
        const double wg = double(wn) * G;

        su.node_off[j] = o;
        su.node_wg[j] = wn * G;
        su.node_wgt[j] = static_cast<float>(dwg.t);
        su.node_wgs[j] = static_cast<float>(dwg.s);
        su.node_wgd[j] = static_cast<float>(dwg.d);
        su.node_wgc[j] = static_cast<float>(wg * (1.0 + d_o.t));
        su.node_wgos[j] = static_cast<float>(wg * d_o.s);
        su.node_wgod[j] = static_cast<float>(wg * d_o.d);
        sum += su.node_wg[j];
        dsum = dsum + Tangent{su.node_wgt[j], su.node_wgs[j], su.node_wgd[j]};
        ++j;
      }
    }
  }
  su.n_nodes = j;
  su.sum_wg = sum;
  su.sum_wgt = dsum.t;
  su.sum_wgs = dsum.s;
  su.sum_wgd = dsum.d;
}

struct Asym_Result {
  float p = 0, dp_dtth0 = 0, dp_dh = 0, dp_deta = 0, dp_ds = 0, dp_dd = 0;
};

// P = Σ wG·PV(2θ - 2θ0 - o) / Σ wG, where wG and o move with 2θ0, S and D:
// ∂P/∂x = (Σ ∂(wG)/∂x·PV + Σ wG·∂PV/∂c·∂o/∂x - P·Σ ∂(wG)/∂x) / Σ wG, where
// for 2θ0 the rigid shift adds 1 to ∂o/∂x (node_wgc holds wG·(1 + ∂o/∂2θ0)).
// The derivatives are those of the computed value, nodes and all. The
// node tables are single precision; the pseudo-Voigt at the nodes, the
// products and the sums are double: the asymmetry derivatives are
// differences of sums of size P/S, which near 90° fall to 1e-4 of P/S.
Asym_Result asym_point(const Asym_Setup& su, const PV_Width& w_f, float tth, float tth0) {
  const PV_Width_D w = make_width_d(w_f.h, w_f.eta);
  double sp = 0, sc = 0, sh = 0, se = 0;
  double st = 0, ss = 0, sd = 0, sos = 0, sod = 0;
  const double base = tth - tth0;
  for (int j = 0; j < su.n_nodes; ++j) {
    const PV_Mix_D v = pv_mix_d(base - su.node_off[j], w);
    const double wg = su.node_wg[j];
    sp += wg * v.p;
    sc += su.node_wgc[j] * v.dp_dc;
    sh += wg * v.dp_dh;
    se += wg * v.dp_deta;
    st += su.node_wgt[j] * v.p;
    ss += su.node_wgs[j] * v.p;
    sd += su.node_wgd[j] * v.p;
    sos += su.node_wgos[j] * v.dp_dc;
    sod += su.node_wgod[j] * v.dp_dc;
  }
  Asym_Result r;
  if (!(std::fabs(su.sum_wg) > 1e-6)) return r;
  const double sg = su.sum_wg, p = sp / sg;
  r.p = narrow(p);
  r.dp_dtth0 = narrow((sc + (st - p * su.sum_wgt)) / sg);
  r.dp_dh = narrow(sh / sg);
  r.dp_deta = narrow(se / sg);
  if (su.A > 1e-6f) {
    r.dp_ds = narrow((sos + (ss - p * su.sum_wgs)) / sg);
    r.dp_dd = narrow((sod + (sd - p * su.sum_wgd)) / sg);
  }
  return r;
}

float asym_point_value(const Asym_Setup& su, const PV_Width& w_f, float tth, float tth0) {
  if (!(std::fabs(su.sum_wg) > 1e-6)) return 0;
  const PV_Width_D w = make_width_d(w_f.h, w_f.eta);
  double sp = 0;
  const double base = tth - tth0;
  for (int j = 0; j < su.n_nodes; ++j) sp += su.node_wg[j] * pv_value_d(base - su.node_off[j], w);
  return narrow(sp / su.sum_wg);
}

}  // namespace

void Gauss_Value_Derivs(float x, float x0, float h, float& dg_dx0, float& dg_dh, float& g) {
  if (!good_width(h)) {
    dg_dx0 = dg_dh = g = 0;
    return;
  }
  gauss_at(x - x0, make_width(h, 0), g, dg_dx0, dg_dh);
}

void Lorentz_Value_Derivs(float x, float x0, float h, float& dl_dx0, float& dl_dh, float& l) {
  Lorentz_Peak_Point(make_width(h, 0), x, x0, dl_dx0, dl_dh, l);
}

void PV_Value_Derivs(float x, float x0, float eta, float h, float& dpv_dx0, float& dpv_dh,
                     float& dpv_deta, float& pv) {
  if (!good_width(h)) {
    dpv_dx0 = dpv_dh = dpv_deta = pv = 0;
    return;
  }
  const PV_Mix v = mix(pv_at(x - x0, make_width(h, eta)), eta);
  dpv_dx0 = v.dp_dc;
  dpv_dh = v.dp_dh;
  dpv_deta = v.dp_deta;
  pv = v.p;
}

float Asym_Weight_Antiderivative(float a, float r0) { return weight_antiderivative(a, r0, 1e-5f, half_pi); }

float Asym_Secant_Antiderivative(float a) { return secant_antiderivative(a); }

namespace {

// One point of a peak with the set-up kept in su, remade when `stale` says
// the inputs moved from those it was made for.
template <typename Stale>
void asym_pv_point(Asym_Setup& su, Stale stale, float eta, float h, float s_l, float d_l, float tth, float tth0,
                   float& dp_dtth0, float& dp_dh, float& dp_deta, float& dp_ds, float& dp_dd, float& p,
                   bool use_asym, bool sum_diff) {
  Asym_Result r;
  if (good_width(h) && all_finite({eta, s_l, d_l, tth, tth0})) {
    const PV_Width w = make_width(h, eta);
    if (!use_asym || std::fabs(tth0 - 90.0f) < 0.4f) {
      const PV_Mix v = mix(pv_at(tth - tth0, w), eta);
      r = {v.p, v.dp_dc, v.dp_dh, v.dp_deta, 0, 0};
    } else {
      const bool sd_form = sum_diff || d_l < 1e-6f;
      if (stale(su, tth0, s_l, d_l, sd_form)) make_setup(su, tth0, s_l, d_l, sd_form);
      r = asym_point(su, w, tth, tth0);
      if (sd_form) {
        const float ds = r.dp_ds, dd = r.dp_dd;
        r.dp_ds = (ds + dd) * 0.5f;
        r.dp_dd = (dd - ds) * 0.5f;
      }
    }
    if (!all_finite({r.p, r.dp_dtth0, r.dp_dh, r.dp_deta, r.dp_ds, r.dp_dd})) r = Asym_Result();
  }
  dp_dtth0 = r.dp_dtth0;
  dp_dh = r.dp_dh;
  dp_deta = r.dp_deta;
  dp_ds = r.dp_ds;
  dp_dd = r.dp_dd;
  p = r.p;
}

// A set-up the caller keeps across evaluations is remade on any change of
// its inputs: a shift of S or D below the shared cache's 1e-6 would else
// leave the model where it was while the minimiser moved it.
bool setup_differs(const Asym_Setup& su, float tth0, float a3, float a4, bool sum_diff) {
  auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
  return !su.valid || su.key_sum_diff != sum_diff || !same(tth0, su.key_tth0) || !same(a3, su.key_a3) ||
         !same(a4, su.key_a4);
}

}  // namespace

void Asym_PV_Peak(float eta, float h, float s_l, float d_l, float tth, float tth0, float& dp_dtth0,
                  float& dp_dh, float& dp_deta, float& dp_ds, float& dp_dd, float& p, bool use_asym,
                  bool sum_diff) {
  asym_pv_point(Peak_Shapes.Asym_Setup_Cache, setup_is_stale, eta, h, s_l, d_l, tth, tth0, dp_dtth0, dp_dh,
                dp_deta, dp_ds, dp_dd, p, use_asym, sum_diff);
}

void Asym_PV_Peak_Point(Asym_Setup& su, float eta, float h, float s_l, float d_l, float tth, float tth0,
                        float& dp_dtth0, float& dp_dh, float& dp_deta, float& dp_ds, float& dp_dd, float& p,
                        bool use_asym, bool sum_diff) {
  asym_pv_point(su, setup_differs, eta, h, s_l, d_l, tth, tth0, dp_dtth0, dp_dh, dp_deta, dp_ds, dp_dd, p,
                use_asym, sum_diff);
}

PV_Peak_Constants Make_PV_Peak(float eta, float h) {
  PV_Peak_Constants w = make_width(h, eta);
  w.usable = good_width(h) && std::isfinite(eta);
  return w;
}

void PV_Peak_Point(const PV_Peak_Constants& pk, float tth, float tth0, float& dp_dtth0, float& dp_dh,
                   float& dp_deta, float& p) {
  Asym_Result r;
  if (pk.usable && std::isfinite(tth) && std::isfinite(tth0)) {
    const PV_Mix v = mix(pv_at(tth - tth0, pk), pk.eta);
    r = {v.p, v.dp_dc, v.dp_dh, v.dp_deta, 0, 0};
    if (!all_finite({r.p, r.dp_dtth0, r.dp_dh, r.dp_deta})) r = Asym_Result();
  }
  dp_dtth0 = r.dp_dtth0;
  dp_dh = r.dp_dh;
  dp_deta = r.dp_deta;
  p = r.p;
}

void Lorentz_Peak_Point(const PV_Peak_Constants& pk, float x, float x0, float& dl_dx0, float& dl_dh, float& l) {
  if (!good_width(pk.h)) {
    dl_dx0 = dl_dh = l = 0;
    return;
  }
  lorentz_at(x - x0, pk, l, dl_dx0, dl_dh);
}

void Asym_PV_Profile(lib::Vector_View<const float> x, lib::Vector_View<float> y, float tth0, float eta,
                     float h, float s_l, float d_l) {
  const int n = std::min(x.size(), y.size());
  if (n <= 0) return;
  if (!(good_width(h) && all_finite({eta, s_l, d_l, tth0}))) {
    for (int i = 1; i <= n; ++i) y(i) = 0;
    return;
  }
  const PV_Width w = make_width(h, eta);
  if (std::fabs(s_l) + std::fabs(d_l) < 1e-5f || std::fabs(tth0 - 90.0f) < 0.4f) {
    for (int i = 1; i <= n; ++i) {
      const float v = pv_value(x(i) - tth0, w);
      y(i) = std::isfinite(v) ? v : 0.0f;
    }
    return;
  }
  const bool sd_form = d_l < 1e-5f;
  Asym_Setup& su = Peak_Shapes.Asym_Setup_Cache;
  if (setup_is_stale(su, tth0, s_l, d_l, sd_form)) make_setup(su, tth0, s_l, d_l, sd_form);
  for (int i = 1; i <= n; ++i) {
    const float v = asym_point_value(su, w, x(i), tth0);
    y(i) = std::isfinite(v) ? v : 0.0f;
  }
}

}  // namespace peaks
