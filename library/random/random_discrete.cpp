#include "library/random/random_discrete.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "library/random/random_kept.h"
#include "library/random/random_support.h"

namespace qv::deviates {

using support::positive_uniform;
using support::uniform;
using support::whole;

namespace {

constexpr int max_count = std::numeric_limits<int>::max();

int saturate_count(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, max_count)); }

}  // namespace

void Poisson_Deviate(float mean, int& k) {
  if (!(mean > 0.0f))
    k = 0;
  else if (mean < 30.0f)
    Poisson_By_Products(mean, k);
  else if (mean < 87.0f)
    Poisson_Normal_Approx(mean, 2, 1, k);
  else if (mean < 500.0f)
    Poisson_Normal_Approx(mean, 3, 1, k);
  else
    Poisson_Normal_Approx(mean, 2, 0, k);
}

int Poisson_By_Products(float mean, int& k) {
  const float t = std::exp(-mean);
  // Below the normal range t may be 0, which every product stays at or above.
  if (t < support::tiny) {
    Poisson_Deviate(mean, k);
    return k;
  }
  float product = uniform();
  int count = 0;
  while (product >= t) {  // ends: a normal product shrinks with every factor < 1
    product *= uniform();
    ++count;
  }
  k = count;
  return k;
}

void Poisson_Normal_Approx(float mean, int method, int transform, int& k) {
  float z = 0.0f;
  if (method == 2)
    z = support::box_muller_normal();
  else if (method == 3)
    z = support::ratio_normal();
  int count;
  if (transform > 1) {
    count = 0;
  } else if (std::isinf(mean) && mean > 0.0f) {
    count = max_count;  // inf - z inf would be NaN
  } else if (transform <= 0) {
    count = support::nearest(mean + z * std::sqrt(mean));
  } else {
    const float root = std::sqrt(mean) + 0.5f * z;
    count = support::nearest(root * root - 0.33f);
  }
  k = std::max(count, 0);
}

namespace {

float stirling_tail(float y) {
  const float y2 = y * y;
  return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y / 166320.0f;
}

void binomial_setup(int n, float pp) {
  kept::Binomial_Setup s;
  s.p = std::min(pp, 1.0f - pp);
  s.q = 1.0f - s.p;
  const float fn = static_cast<float>(n);
  s.xnp = fn * s.p;
  if (s.xnp > 30.0f) {
    s.ffm = s.xnp + s.p;
    s.m = whole(s.ffm);
    s.xnpq = s.xnp * s.q;
    s.p1 = static_cast<float>(whole(2.195f * std::sqrt(s.xnpq) - 4.6f * s.q)) + 0.5f;
    s.xm = static_cast<float>(s.m) + 0.5f;
    s.xl = s.xm - s.p1;
    s.xr = s.xm + s.p1;
    s.c = 0.134f + 20.5f / (15.3f + static_cast<float>(s.m));
    float al = (s.ffm - s.xl) / (s.ffm - s.xl * s.p);
    s.xll = al * (1.0f + 0.5f * al);
    al = (s.xr - s.ffm) / (s.xr * s.q);
    s.xlr = al * (1.0f + 0.5f * al);
    s.p2 = s.p1 * (1.0f + 2.0f * s.c);
    s.p3 = s.p2 + s.c / s.xll;
    s.p4 = s.p3 + s.c / s.xlr;
  } else {
    s.qn = std::pow(s.q, fn);
    s.r = s.p / s.q;
    s.g = s.r * (fn + 1.0f);
  }
  s.valid = true;
  kept::binomial = s;
}

// Inversion from 0. f never reaches 0 below 110 (qn >= e^-42 when n p <= 30),
// so a restart is rare and the loop ends.
int binomial_inversion(int n) {
  const auto& s = kept::binomial;
  const int limit = std::min(n, 110);
  for (;;) {
    int ix = 0;
    float f = s.qn;
    float u = uniform();
    for (;;) {
      if (u < f) return ix;
      u -= f;
      if (++ix > limit) break;
      f *= s.g / static_cast<float>(ix) - s.r;
    }
  }
}

// BTPE: a triangle about the mode, parallelograms beside it and exponential
// tails, with the squeeze and Stirling tests of the original paper.
int binomial_btpe(int n) {
  const auto& s = kept::binomial;
  const float fn = static_cast<float>(n);
  const float r = s.p / s.q, g = (fn + 1.0f) * r;  // f(i) / f(i - 1) = g / i - r
  for (;;) {
    const float u = s.p4 * uniform();
    float v = uniform();
    int ix;
    if (u <= s.p1) return whole(s.xm - s.p1 * v + u);  // triangle
    if (u <= s.p2) {                                   // parallelogram
      const float x = s.xl + (u - s.p1) / s.c;
      v = v * s.c + 1.0f - std::fabs(s.xm - x) / s.p1;
      if (v > 1.0f || v <= 0.0f) continue;
      ix = whole(x);
    } else if (u <= s.p3) {  // left tail; ln 0 saturates below 0 and is rejected
      ix = whole(s.xl + std::log(v) / s.xll);
      if (ix < 0) continue;
      v = v * (u - s.p2) * s.xll;
    } else {  // right tail
      ix = whole(s.xr - std::log(v) / s.xlr);
      if (ix > n) continue;
      v = v * (u - s.p3) * s.xlr;
    }
    const std::int64_t dk = std::llabs(static_cast<std::int64_t>(ix) - s.m);
    const float k = static_cast<float>(dk);
    if (dk <= 20 || k >= s.xnpq / 2.0f - 1.0f) {  // explicit ratio f(ix) / f(m)
      float f = 1.0f;
      if (s.m < ix)
        for (int i = s.m + 1; i <= ix; ++i) f *= g / static_cast<float>(i) - r;
      else if (s.m > ix)
        for (int i = ix + 1; i <= s.m; ++i) f /= g / static_cast<float>(i) - r;
      if (v <= f) return ix;
      continue;
    }
    const float amaxp = (k / s.xnpq) * ((k * (k / 3.0f + 0.625f) + 0.16666667f) / s.xnpq + 0.5f);
    const float ynorm = -(k * k) / (2.0f * s.xnpq);
    const float alv = std::log(v);
    if (alv < ynorm - amaxp) return ix;
    if (alv > ynorm + amaxp) continue;
    const float x1 = static_cast<float>(ix) + 1.0f;
    const float f1 = static_cast<float>(s.m) + 1.0f;
    const float z = fn + 1.0f - static_cast<float>(s.m);
    const float w = fn - static_cast<float>(ix) + 1.0f;
    const float bound = s.xm * std::log(f1 / x1) + (fn - static_cast<float>(s.m) + 0.5f) * std::log(z / w) +
                        static_cast<float>(ix - s.m) * std::log(w * s.p / (x1 * s.q)) + stirling_tail(f1) +
                        stirling_tail(z) + stirling_tail(x1) + stirling_tail(w);
    if (alv <= bound) return ix;
  }
}

}  // namespace

void Binomial_Deviate(int n, float pp, bool first, int& ix) {
  if (n < 0 || !(pp >= 0.0f && pp <= 1.0f)) {
    ix = 0;
    return;
  }
  if (first || !kept::binomial.valid) binomial_setup(n, pp);
  const int i = kept::binomial.xnp > 30.0f ? binomial_btpe(n) : binomial_inversion(n);
  ix = pp > 0.5f ? n - i : i;
}

void Binomial_Deviate_From_Mode(int n, float p, bool first, int& ix) {
  if (n < 0) {
    ix = 0;
    return;
  }
  auto& s = kept::binomial_mode;
  if (first || !s.valid) {
    if (!(p > 0.0f && p < 1.0f)) {  // the limits p = 0 and 1 are certain
      ix = p == 1.0f ? n : 0;
      return;
    }
    kept::Binomial_Mode_Setup t;
    const double dn = n;
    t.m = std::clamp(whole((static_cast<float>(n) + 1.0f) * p), 0, n);
    const double dm = t.m;
    t.pm = static_cast<float>(std::exp(Log_Gamma(dn + 1.0) - Log_Gamma(dm + 1.0) - Log_Gamma(dn - dm + 1.0) +
                                       dm * static_cast<double>(std::log(p)) +
                                       (dn - dm) * static_cast<double>(std::log(1.0f - p))));
    t.r = p / (1.0f - p);
    t.valid = true;
    s = t;
  }
  const std::int64_t top = n;
  for (;;) {
    float u = uniform() - s.pm;
    if (u < 0.0f) {
      ix = s.m;
      return;
    }
    float pd = s.pm, pu = s.pm;
    std::int64_t rd = s.m, ru = s.m;
    // The probabilities fall away from the mode on both sides. A side whose
    // probability has dropped below the normal range (where it could stick at
    // the smallest subnormal) holds less than the resolution of u: it counts
    // as passed, which also spares a walk to 0 or n for a large n.
    while ((rd >= 0 && pd >= support::tiny) || (ru <= top && pu >= support::tiny)) {
      --rd;
      if (rd >= 0) {
        pd = pd * static_cast<float>(rd + 1) / (static_cast<float>(top - rd) * s.r);
        u -= pd;
        if (u < 0.0f) {
          ix = static_cast<int>(rd);
          return;
        }
      }
      ++ru;
      if (ru <= top) {
        pu = pu * s.r * static_cast<float>(top - ru + 1) / static_cast<float>(ru);
        u -= pu;
        if (u < 0.0f) {
          ix = static_cast<int>(ru);
          return;
        }
      }
    }
    // Both ends passed with u still >= 0: start again with a fresh uniform.
  }
}

void Binomial_Probability(int n, float p, int k, float& result) {
  const double dn = n, dk = k;
  double v = Log_Gamma(dn + 1.0) - Log_Gamma(dk + 1.0);
  if (k != 0) v += dk * static_cast<double>(std::log(p));
  if (dn - dk != 0.0) v += (dn - dk) * static_cast<double>(std::log(1.0f - p));
  v -= Log_Gamma(dn - dk + 1.0);
  result = static_cast<float>(std::exp(v));
}

void Neg_Binomial_Deviate(float sk, float p, int& ix) {
  lib::Clear_Error(Random_Error_State);
  // sk below 2^31: its integer part is a loop count.
  if (!(sk > 0.0f && sk < 2147483648.0f) || !(p > 0.0f && p < 1.0f)) {
    lib::Set_Error(Random_Error_State, "impermissible distribution parameter values");
    return;
  }
  std::int64_t sum = 0;  // exact: a real sum would lose counts past 2^24
  if (p > 0.7f) {
    const int n = whole(sk);
    const float lp = std::log(p);
    for (int i = 0; i < n; ++i) sum += whole(std::log(positive_uniform()) / lp);
    sk -= static_cast<float>(n);
  }
  // (1-p)^sk, the probability of 0, must stay a normal single-precision number.
  if (sk > -87.33655f / std::log(1.0f - p)) {
    lib::Set_Error(Random_Error_State, " P Is Too Large For This Value Of Sk");
    return;
  }
  const float pk0 = std::pow(1.0f - p, sk);
  float f;
  bool taken = false;
  while (!taken) {
    float pk = pk0, s = sk, u = uniform();
    f = 0.0f;
    taken = true;
    while (u >= pk) {
      u -= pk;
      const float next = pk * p * s / (f + 1.0f);
      f += 1.0f;
      s += 1.0f;
      // Past the mode and below the normal range (where pk could stick at
      // the smallest subnormal): the probabilities, summed in single
      // precision, fell short of u. Start again with a fresh uniform.
      if (next < support::tiny && next <= pk) {
        taken = false;
        break;
      }
      pk = next;
    }
  }
  ix = saturate_count(sum + whole(0.5f + f));
}

double Log_Gamma(double x) {
  constexpr double pi = std::numbers::pi;
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) return 0.0;
  double y = x < 0.0 ? 1.0 - x : x;
  double prod = 1.0;  // Gamma(y) = Gamma(y + j) / (y (y+1) ... (y+j-1)), y + j > 10
  while (y <= 10.0) {
    prod *= y;
    y += 1.0;
  }
  // Stirling's series about y - 1/2.
  const double z = y - 0.5, q = 1.0 / (z * z);
  const double l =
      0.9189385332046727 - std::log(prod) +
      z * (std::log(z) - 1.0 +
           q * (-0.04166666666554424 +
                q * (0.002430554511376954 + q * (-0.0007685928044064347 + q * 0.0005660478426014386))));
  return x < 0.0 ? std::log(pi / std::sin(pi * x)) - l : l;
}

}  // namespace deviates
