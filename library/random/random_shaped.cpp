#include "library/random/random_shaped.h"

#include <algorithm>
#include <cmath>

#include "library/random/random_kept.h"
#include "library/random/random_support.h"

namespace qv::deviates {

using support::positive_uniform;
using support::tiny;
using support::uniform;

namespace {

void fail(const char* message) { lib::Set_Error(Random_Error_State, message); }

template <class... T>
bool all_finite(T... v) {
  return (std::isfinite(v) && ...);
}

}  // namespace

void Gamma_Deviate(float s, bool first, float& x) {
  lib::Clear_Error(Random_Error_State);
  if (!(s > 0.0f)) {
    fail("Shape Parameter Value Must Be Positive");
    return;
  }
  if (s > 1.0f)
    Gamma_Deviate_Large_Shape(s, first, x);
  else if (s < 1.0f)
    Gamma_Deviate_Small_Shape(s, first, x);
  else
    x = -std::log(positive_uniform());
}

void Gamma_Deviate_Large_Shape(float s, bool first, float& x) {
  lib::Clear_Error(Random_Error_State);
  constexpr const char* bad = "Impermissible Shape Parameter Value";
  if (!(s > 1.0f)) {
    fail(bad);
    return;
  }
  auto& k = kept::gamma_large;
  if (first || !k.valid) {
    // An infinite c would make every candidate NaN and the loop endless.
    const float c = std::sqrt(3.0f * s - 0.75f);
    if (!std::isfinite(c)) {
      fail(bad);
      return;
    }
    k = {s - 1.0f, c, true};
  }
  const float b = k.b, c = k.c;
  for (;;) {
    const float u = uniform();
    const float w = u - u * u;
    if (w <= 0.0f) continue;
    const float y = (u - 0.5f) * c / std::sqrt(w);
    const float g = b + y;
    if (g <= 0.0f) continue;
    const float v = uniform();
    const float z = 64.0f * w * w * w * v * v;
    if (z <= 0.0f || g - 2.0f * y * y > g * z || 2.0f * (b * std::log(g / b) - y) > std::log(z)) {
      x = g;
      return;
    }
  }
}

void Gamma_Deviate_Small_Shape(float s, bool first, float& x) {
  lib::Clear_Error(Random_Error_State);
  if (!(s > 0.0f && s < 1.0f)) {
    fail("Shape Parameter Value Outside Permitted Range");
    return;
  }
  auto& k = kept::gamma_small;
  if (first || !k.valid) {
    if (s < tiny) {
      fail("Shape Parameter Value Too Small");
      return;
    }
    kept::Gamma_Small_Setup n;
    n.a = 1.0f - s;
    n.p = n.a / (n.a + s * std::exp(-n.a));
    n.c = 1.0f / s;
    n.uf = n.p * std::pow(tiny / n.a, s);
    n.vr = 1.0f - tiny;
    n.d = n.a * std::log(n.a);
    n.valid = true;
    k = n;
  }
  const float a = k.a, p = k.p;
  for (;;) {
    float r = uniform();
    if (r >= k.vr) continue;
    float g, w;
    if (r > p) {  // exponential tail beyond a
      g = a - std::log((1.0f - r) / (1.0f - p));
      w = a * std::log(g) - k.d;
    } else if (r > k.uf) {  // power-law head below a
      g = a * std::pow(r / p, k.c);
      w = g;
    } else {  // the head value would underflow
      x = 0.0f;
      return;
    }
    r = uniform();
    if (1.0f - r <= w && r > 0.0f && (r * (w + 1.0f) >= 1.0f || -std::log(r) <= w)) continue;
    x = g;
    return;
  }
}

void Chi_Square_Deviate(int ndf, bool first, float& x) {
  lib::Clear_Error(Random_Error_State);
  if (ndf <= 0) {
    fail("Shape Parameter Value Must Be Positive");
    return;
  }
  float g = 0.0f;
  Gamma_Deviate(static_cast<float>(ndf) * 0.5f, first, g);
  if (!Random_Error_State.flag) x = 2.0f * g;
}

void Beta_Deviate(float aa, float bb, bool first, float& x) {
  lib::Clear_Error(Random_Error_State);
  constexpr const char* bad = "Impermissible Shape Parameter Value(s)";
  if (!(aa > 0.0f) || !(bb > 0.0f)) {
    fail(bad);
    return;
  }
  auto& k = kept::beta;
  if (first || !k.valid) {
    kept::Beta_Setup n;
    n.swap = bb > aa;
    const float a = std::min(aa, bb), b = std::max(aa, bb);
    n.s1 = b / a;
    n.s2 = a + b;
    if (a > 1.0f) {
      n.s3 = 1.0f;
      n.s4 = std::sqrt((2.0f * a * b - n.s2) / (n.s2 - 2.0f));
    } else {
      n.s4 = a;
      n.s3 = 1.0f / (1.0f + std::pow(b / (support::huge * a), a));
    }
    n.s5 = b + n.s4;
    // Overflowed set-up values make the acceptance tests NaN, and the loop endless.
    if (!all_finite(n.s1, n.s2, n.s3, n.s4, n.s5)) {
      fail(bad);
      return;
    }
    n.valid = true;
    k = n;
  }
  float value;
  for (;;) {
    const float u1 = uniform(), u2 = uniform();
    const float w = u1 * u1 * u2;
    if (u1 < tiny || w <= 0.0f) continue;
    if (u1 < k.s3) {
      const float v = std::log(u1 / (1.0f - u1)) / k.s4;
      const float g = k.s1 * std::exp(v);
      const float r = k.s2 * std::log((1.0f + k.s1) / (1.0f + g)) - 1.3862944f + k.s5 * v;
      if (!(w - 1.0f <= r)) {
        if (w - w * r > 1.0f) continue;
        if (!(std::log(w) <= r)) continue;
      }
      value = g / (1.0f + g);
    } else {
      if (4.0f * w > std::pow(1.0f + 1.0f / k.s1, k.s2)) continue;
      value = 1.0f;
    }
    break;
  }
  x = k.swap ? 1.0f - value : value;
}

void T_Deviate(int m, float& x) {
  lib::Clear_Error(Random_Error_State);
  if (m < 1) {
    fail("Impermissible Degrees Of Freedom");
    return;
  }
  auto& k = kept::t;
  if (m != k.m) {
    k.s = static_cast<float>(m);
    k.c = -0.25f * (k.s + 1.0f);
    k.a = 4.0f / std::pow(1.0f + 1.0f / k.s, k.c);
    k.f = 16.0f / k.a;
    k.g = m > 1 ? std::pow((k.s + 1.0f) / (k.s - 1.0f), k.c) * std::sqrt(2.0f * k.s / (k.s - 1.0f)) : 1.0f;
    k.m = m;
  }
  for (;;) {
    const float u = positive_uniform();
    const float v = uniform();
    const float t = (2.0f * v - 1.0f) * k.g / u;
    const float t2 = t * t;
    if (t2 <= 5.0f - k.a * u) {
      x = t;
      return;
    }
    // The quick rejection (3 + x^2) u > F lies inside the rejection region
    // only from 3 degrees of freedom on (it is exact at 3); for 1 and 2 it
    // would reject accepted points and thin the tails, so the exact test
    // alone decides there.
    if (m >= 3 && (3.0f + t2) * u > k.f) continue;
    if (u > std::pow(1.0f + t2 / k.s, k.c)) continue;
    x = t;
    return;
  }
}

void Inv_Gaussian_Deviate(float h, float b, bool first, float& x) {
  lib::Clear_Error(Random_Error_State);
  constexpr const char* bad = "Impermissible Distribution Parameter Values";
  if (!(h >= 0.0f) || !(b > 0.0f)) {
    fail(bad);
    return;
  }
  auto& k = kept::inv_gaussian;
  if (first || !k.valid) {
    if (h > 4.6116857e18f * b) {
      fail("The Ratio H:B Is Too Small");
      return;
    }
    // ym: 1 / (the mode of x^(h+1) exp(-b (x + 1/x) / 2)); xm: the mode of the density.
    const float ym = (std::sqrt((h + 1.0f) * (h + 1.0f) + b * b) - (h + 1.0f)) / b;
    if (ym < tiny) {
      fail("The Value Of B Is Too Small");
      return;
    }
    kept::Inv_Gaussian_Setup n;
    n.c = -0.25f * b;
    n.d = 0.5f * (h - 1.0f);
    const float xm = (std::sqrt(b * b + (h - 1.0f) * (h - 1.0f)) + (h - 1.0f)) / b;
    n.r = std::pow(ym * xm, -0.5f * h) * std::exp(-n.c * (1.0f / xm + xm - ym - 1.0f / ym)) *
          std::sqrt(xm / ym);
    if (n.r < tiny) {
      fail("The Value Of H Is Too Large");
      return;
    }
    n.f = -n.d * std::log(xm) - n.c * (1.0f / xm + xm);
    // A NaN or infinite bound (b so large that b^2 overflows) would never
    // accept: the loop would not end.
    if (!all_finite(ym, xm, n.r, n.f)) {
      fail(bad);
      return;
    }
    n.valid = true;
    k = n;
  }
  for (;;) {
    const float u = positive_uniform();
    const float g = uniform() * k.r / u;
    if (g <= 0.0f) continue;
    if (std::log(u) < k.c * (1.0f / g + g) + k.f + k.d * std::log(g)) {
      x = g;
      return;
    }
  }
}

void Integrate_Exp_K_Cos(float a, float b, float& result, double k) {
  static constexpr double z[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  static constexpr double w[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  const double m = 0.5 * (static_cast<double>(a) + b);
  const double hw = 0.5 * (static_cast<double>(b) - a);
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    sum += w[i] * (std::exp(k * std::cos(m + hw * z[i])) + std::exp(k * std::cos(m - hw * z[i])));
  result = static_cast<float>(hw * sum);
}

void random_von_Mises(float k, bool first, float& x) {
  lib::Clear_Error(Random_Error_State);
  constexpr const char* bad = "Error in argument k for random_von_Mises";
  auto& vm = kept::von_mises;
  if (first || !vm.valid) {
    // The interval count int(2k + 1) is tested as a real first, so that no
    // large k reaches the conversion.
    if (!(k >= 0.0f) || !(2.0f * k + 1.0f < kept::Von_Mises_Max_Intervals + 1.0f)) {
      fail(bad);
      return;
    }
    kept::Von_Mises_Setup n;
    n.k = k;
    n.x[0] = 0.0f;
    if (k > 0.5f) {
      // Interval j covers k(1 - cos t) from j - 1 to j; the last ends at pi.
      n.nk = support::whole(2.0f * k + 1.0f);
      for (int j = 1; j < n.nk; ++j) n.x[j] = std::acos(1.0f - static_cast<float>(j) / k);
      n.x[n.nk] = 3.1415927f;
      float sum = 0.0f;
      for (int j = 1; j <= n.nk; ++j) {
        Integrate_Exp_K_Cos(n.x[j - 1], n.x[j], n.p[j - 1], static_cast<double>(k));
        sum += n.p[j - 1];
      }
      for (int j = 0; j < n.nk; ++j) n.p[j] /= sum;
    } else {
      n.nk = 1;
      n.x[1] = 3.1415927f;
      n.p[0] = 1.0f;
    }
    n.valid = true;
    vm = n;
  }
  for (;;) {
    float u = uniform();
    int j = 1;
    for (; j <= vm.nk; ++j) {
      u -= vm.p[j - 1];
      if (u < 0.0f) break;
    }
    // The single-precision probabilities summed to less than u: no interval
    // was chosen, so start again with a fresh uniform.
    if (j > vm.nk) continue;
    float w0 = -u / vm.p[j - 1];
    for (;;) {
      const float lo = vm.x[j - 1], hi = vm.x[j];
      const float t = std::min(lo + (hi - lo) * w0, hi);
      // Forsythe: the descending run h >= o1 >= o2 >= ... (counted from 1)
      // has odd length with probability exp(-h), the density within the
      // interval up to a constant.
      float r = vm.k * (1.0f - std::cos(t)) - static_cast<float>(j - 1);
      int count = 1;
      float o;
      for (;;) {
        o = uniform();
        if (o > r) break;
        r = o;
        ++count;
      }
      if (count % 2 == 1) {
        x = (o - r) / (1.0f - r) < 0.5f ? -t : t;
        return;
      }
      w0 = uniform();
    }
  }
}

}  // namespace deviates
