/*
 * Provides small numeric routines on views indexed from 1: lattice reduction, metric products,
 * norms, traces, triangles, searches, a median and segment points. Templates in the unnamed
 * namespace hold the shared algorithms, and thin exported functions choose the element type, the
 * triangle, the starting extreme or whether to take a root. No state is kept between calls;
 * results come back by value or through an output argument. Most size preconditions are asserts,
 * so a build with NDEBUG does not check them, whereas the metric routines test their sizes at run
 * time and return an error value.
 */
#include "library/math/array_utilities.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "library/math/dense_access.h"
#include "library/math/linear_algebra.h"

namespace qv::math {

namespace {

// Adding 10 keeps t positive for any v above -10, where dropping the integer part is the same as
// rounding down: -0.25 becomes 9.75 and leaves 0.75. For lower values trunc rounds towards zero
// instead, so -10.25 becomes -0.25 and needs the correction below.
float reduce_modulo(float v) {
  const float t = v + 10.0f;
  float w = t - std::trunc(t);
  // Below -10, t is negative and w lies in (-1, 0]: one more period brings it
  // into [0, 1), and a tiny negative w that rounds to 1 is 0.
  if (w < 0.0f) {
    w += 1.0f;
    if (w == 1.0f) w = 0.0f;
  }
  return w;
}

// Forms u . (G v) row by row, so G need not be symmetric and no temporary vector is needed.
// Integer components are converted to float one at a time. With root set, the sign of the sum is
// not tested: a metric that makes it negative yields a not-a-number.
template <class V>
float metric_product(lib::Vector_View<const V> u, lib::Vector_View<const V> v, lib::Matrix_View<const float> g,
                     bool root) {
  const int n = v.size();
  if (u.size() != n || g.rows() != n || g.cols() != n) return Metric_Size_Error;
  float s = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float gv = 0.0f;  // (G v)(i)
    for (int j = 1; j <= n; ++j) gv += g(i, j) * static_cast<float>(v(j));
    s += static_cast<float>(u(i)) * gv;
  }
  return root ? std::sqrt(s) : s;
}

template <class T>
T trace(lib::Matrix_View<const T> a) {
  T s = T(0);
  for (int i = 1; i <= std::min(a.rows(), a.cols()); ++i) s += a(i, i);
  return s;
}

// The whole n x n block of t is cleared before anything is read from a, so the two must not share
// storage. Elements of t outside that block are left as they were.
template <class T>
void triangle_part(lib::Matrix_View<const T> a, int n, lib::Matrix_View<T> t, bool upper) {
  if (n <= 0) return;
  assert(t.rows() >= n && t.cols() >= n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) t(i, j) = T(0);
  // When a is too small in either direction, c is its smaller extent and so stays below n. A 2 x 5
  // matrix with n = 3 gives c = 2, leaving row 3 and column 3 of t zero.
  const int c = (a.rows() >= n && a.cols() >= n) ? n : std::min(a.rows(), a.cols());
  for (int j = 1; j <= c; ++j) {
    const int i0 = upper ? 1 : j, i1 = upper ? j : c;
    for (int i = i0; i <= i1; ++i) t(i, j) = a(i, j);
  }
}

// The running extreme starts at `start` (the most negative or most positive
// value of the type) with index 1 and is replaced only by a strictly better
// element: the first of equal extremes wins, and a not-a-number never does.
template <class T, class Better>
int extreme_location(lib::Vector_View<const T> a, T start, Better better) {
  // An empty array also returns 1, so a caller must check the size before using the result as an
  // index.
  int k = 1;
  T best = start;
  for (int i = 1; i <= a.size(); ++i)
    if (better(a(i), best)) {
      best = a(i);
      k = i;
    }
  return k;
}

// The range test is negated as a whole because comparisons with a not-a-number are false.
// Rewriting it as v < low or v > high would let such values pass.
template <class T>
bool within_limits(int n, lib::Matrix_View<const T> lim, lib::Vector_View<const T> v) {
  if (n <= 0) return true;
  assert(lim.rows() >= 2 && lim.cols() >= n && v.size() >= n);
  for (int i = 1; i <= n; ++i)
    if (!(v(i) >= lim(1, i) && v(i) <= lim(2, i))) return false;
  return true;
}

// For the table 1, 2, 2, 5 and x = 2, the first probe at 2 sets hi = 2, the next at 1 sets lo = 1,
// and the result is 1, the entry before the run of equal values. For x = 3 the result is 3.
template <class T>
int bisect(lib::Vector_View<const T> tab, int n, T x) {
  if (n < 1) return 0;
  assert(tab.size() >= n);
  if (x <= tab(1)) return 1;
  if (x >= tab(n)) return n;
  // Positions 0 and n + 1 stand for minus and plus infinity and are never read, since mid lies
  // strictly between lo and hi. The loop keeps tab(lo) < x <= tab(hi), and the two end tests above
  // ensure that an ordinary x finishes with lo from 1 to n - 1.
  int lo = 0, hi = n + 1;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (x <= tab(mid))
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

}  // namespace

void Reduce_Modulo_Lattice(lib::Vector_View<const float> v, lib::Vector_View<float> w) {
  assert(w.size() == v.size());
  for (int i = 1; i <= v.size(); ++i) w(i) = reduce_modulo(v(i));
}

std::vector<float> Reduce_Modulo_Lattice(lib::Vector_View<const float> v) {
  std::vector<float> w(static_cast<std::size_t>(v.size()));
  Reduce_Modulo_Lattice(v, w);
  return w;
}

float Metric_Norm(lib::Vector_View<const int> v, lib::Matrix_View<const float> g) {
  return metric_product(v, v, g, true);
}
float Metric_Norm(lib::Vector_View<const float> v, lib::Matrix_View<const float> g) {
  return metric_product(v, v, g, true);
}
float Metric_Scalar_Product(lib::Vector_View<const int> u, lib::Vector_View<const int> v,
                            lib::Matrix_View<const float> g) {
  return metric_product(u, v, g, false);
}
float Metric_Scalar_Product(lib::Vector_View<const float> u, lib::Vector_View<const float> v,
                            lib::Matrix_View<const float> g) {
  return metric_product(u, v, g, false);
}

// Squares are gathered in three sums by magnitude. The large and small sums are scaled by the
// largest element seen in their class, so that m_big^2 * s_big and m_small^2 * s_small stand for
// the true sums without being formed.
float Scaled_Norm(int n, lib::Vector_View<const float> x) {
  if (n <= 0) return 0.0f;
  assert(x.size() >= n);
  constexpr float small = Norm_Small;
  // Dividing by n leaves room for the sum: n squares, each below (Norm_Giant / n)^2, total less
  // than Norm_Giant^2 / n, which fits in a float.
  const float big = Norm_Giant / static_cast<float>(n);
  float s_big = 0.0f, s_mid = 0.0f, s_small = 0.0f, m_big = 0.0f, m_small = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float a = std::fabs(x(i));
    if (a > small && a < big) {
      s_mid += a * a;
    } else if (a > small) {
      if (a > m_big) {
        const float r = m_big / a;
        // A new maximum rescales the old sum and counts itself as 1. For 3e19 then 4e19, s_big
        // goes from 1 to 1 + 0.5625 = 1.5625, and the norm is 4e19 * 1.25 = 5e19.
        s_big = 1.0f + s_big * (r * r);
        m_big = a;
      } else {
        const float r = a / m_big;
        s_big += r * r;
      }
    } else {
      if (a > m_small) {
        const float r = m_small / a;
        s_small = 1.0f + s_small * (r * r);
        // Zeros must skip the branch below: while m_small is still 0, a zero element would be
        // divided by zero.
        m_small = a;
      } else if (a != 0.0f) {
        const float r = a / m_small;
        s_small += r * r;
      }
    }
  }
  // The small sum is dropped here because it is far below single precision beside a large element.
  // Dividing by m_big twice avoids its square, which could overflow.
  if (s_big != 0.0f) return m_big * std::sqrt(s_big + (s_mid / m_big) / m_big);
  if (s_mid != 0.0f) {
    // The factors are grouped so that m_small squared, which could underflow, is never computed
    // alone. Without small elements this reduces to the square root of s_mid.
    if (s_mid >= m_small) return std::sqrt(s_mid * (1.0f + (m_small / s_mid) * (m_small * s_small)));
    return std::sqrt(m_small * (s_mid / m_small + m_small * s_small));
  }
  return m_small * std::sqrt(s_small);
}

float Trace_Real(lib::Matrix_View<const float> a) { return trace(a); }
// Summed in 64 bits and saturated, so that huge entries cannot overflow.
int Trace_Int(lib::Matrix_View<const int> a) {
  long long s = 0;
  for (int i = 1; i <= std::min(a.rows(), a.cols()); ++i) {
    s += a(i, i);
    s = std::clamp<long long>(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  }
  return static_cast<int>(s);
}
std::complex<float> Trace_Complex(lib::Matrix_View<const std::complex<float>> a) { return trace(a); }

void Upper_Triangle_Part(lib::Matrix_View<const float> a, int n, lib::Matrix_View<float> t) {
  triangle_part(a, n, t, true);
}
void Upper_Triangle_Part_Int(lib::Matrix_View<const int> a, int n, lib::Matrix_View<int> t) {
  triangle_part(a, n, t, true);
}
void Lower_Triangle_Part(lib::Matrix_View<const float> a, int n, lib::Matrix_View<float> t) {
  triangle_part(a, n, t, false);
}
void Lower_Triangle_Part_Int(lib::Matrix_View<const int> a, int n, lib::Matrix_View<int> t) {
  triangle_part(a, n, t, false);
}

// Gives |det|^2, not the determinant itself: for the 1 x 1 matrix 3 + 4i the real form is [[3,
// -4], [4, 3]] and det is 25. An order of zero or less gives 1, the value of an empty product.
void Determinant_Complex(lib::Matrix_View<const std::complex<float>> a, int n, float& det) {
  if (n <= 0) {
    det = 1.0f;
    return;
  }
  assert(a.rows() >= n && a.cols() >= n);
  const int n2 = 2 * n;
  const std::vector<float> m = detail::real_form(a, n);
  Determinant_By_LU(lib::Matrix_View<const float>(m.data(), n2, n2), n2, det);
}

// The four searches start from the worst value of their type. If every element equals that value
// none is strictly better, and index 1 is still the first of the equals.
int Max_Location_Int(lib::Vector_View<const int> a) {
  return extreme_location(a, std::numeric_limits<int>::min(), [](int x, int best) { return x > best; });
}
int Max_Location_Real(lib::Vector_View<const float> a) {
  return extreme_location(a, -std::numeric_limits<float>::infinity(), [](float x, float best) { return x > best; });
}
int Min_Location_Int(lib::Vector_View<const int> a) {
  return extreme_location(a, std::numeric_limits<int>::max(), [](int x, int best) { return x < best; });
}
int Min_Location_Real(lib::Vector_View<const float> a) {
  return extreme_location(a, std::numeric_limits<float>::infinity(), [](float x, float best) { return x < best; });
}

bool Within_Limits(int n, lib::Matrix_View<const float> lim, lib::Vector_View<const float> v) {
  return within_limits(n, lim, v);
}
bool Within_Limits_Int(int n, lib::Matrix_View<const int> lim, lib::Vector_View<const int> v) {
  return within_limits(n, lim, v);
}
bool Within_Limits_Double(int n, lib::Matrix_View<const double> lim, lib::Vector_View<const double> v) {
  return within_limits(n, lim, v);
}

int Bisect_Locate(lib::Vector_View<const float> tab, int n, float x) { return bisect(tab, n, x); }
int Bisect_Locate_Array(lib::Vector_View<const float> tab, float x) { return bisect(tab, tab.size(), x); }
int Bisect_Locate_Int(lib::Vector_View<const int> tab, int n, int x) { return bisect(tab, n, x); }
int Bisect_Locate_Int_Array(lib::Vector_View<const int> tab, int x) { return bisect(tab, tab.size(), x); }

// Narrows l..r around the middle positions by repeated partitioning, without a full sort. For 4,
// 1, 3, 2 the pivot is 2; one pass leaves 2, 1, 3, 4 with j = 2 and i = 3, so the median is (2 +
// 3) / 2 = 2.5.
void Median_Value(lib::Vector_View<float> a, int n, float& median) {
  if (n < 1) {
    median = 0.0f;
    return;
  }
  assert(a.size() >= n);
  if (n == 1) {
    median = a(1);
    return;
  }
  if (n == 2) {
    median = (a(1) + a(2)) * 0.5f;
    return;
  }
  // For odd n only position k matters (n = 5 gives k = 3); for even n both h and k do (n = 6 gives
  // 3 and 4).
  const int h = n / 2, k = h + 1;
  int l = 1, r = n;
  for (;;) {
    const float al = a(l), ar = a(r), am = a(l + (r - l) / 2);
    const float hi = std::max(al, ar);
    // The pivot is the median of the first, middle and last values: 3, 9, 5 gives 5.
    const float pivot = am > hi ? hi : std::max(std::min(al, ar), am);
    int i = l, j = r;
    for (;;) {
      // The pivot is one of the range's values, so the scans stop inside the
      // range; the bounds only matter for values that are not numbers.
      while (i < r && a(i) < pivot) ++i;
      while (j > l && a(j) > pivot) --j;
      if (j <= i) break;
      std::swap(a(i), a(j));
      ++i;
      --j;
      if (i > j) break;
    }
    // After the partition nothing in l..j exceeds the pivot and nothing in i..r is below it. The
    // old bounds are kept to detect a pass that did not shrink the range.
    const int l0 = l, r0 = r;
    if (n % 2 == 1) {
      if (j < k) l = i;
      if (i > k) r = j;
      if (i == k && j == k) {
        median = pivot;
        return;
      }
      if (r - 1 <= l || (l == l0 && r == r0)) {
        // With at most two entries left, all earlier elements are no larger and all later ones no
        // smaller, so ordering this pair puts the wanted value at k.
        if (l <= r && a(l) > a(r)) std::swap(a(l), a(r));
        median = a(k);
        return;
      }
    } else {
      if (j == h && i == k) {
        // The split falls exactly between the middle positions, so the median needs the largest of
        // the lower half and the smallest of the upper. Positions outside l..r cannot beat those
        // inside, and a(1) and a(n) are valid starts because they belong to the two halves.
        float lower = a(1), upper = a(n);
        for (int q = l; q <= j; ++q) lower = std::max(lower, a(q));
        for (int q = i; q <= r; ++q) upper = std::min(upper, a(q));
        median = (lower + upper) * 0.5f;
        return;
      }
      if (j < h) l = i;
      if (i > k) r = j;
      if (i == j) {
        // When the scans meet on a middle position, that element is already in place. The range is
        // cut to begin at h or end at k, so it always keeps both middle positions.
        if (i == h) l = h;
        if (j == k) r = k;
      }
      // No progress can only come from values that are not numbers.
      if (r - 1 <= l || (l == l0 && r == r0)) {
        median = (a(h) + a(k)) * 0.5f;
        return;
      }
    }
  }
}

// The output is cleared before the end points are read, so p1 and p2 must not be views into xy.
void Segment_Points_2D(lib::Vector_View<const float> p1, lib::Vector_View<const float> p2, int n,
                       lib::Matrix_View<float> xy) {
  for (int j = 1; j <= xy.cols(); ++j)
    for (int i = 1; i <= xy.rows(); ++i) xy(i, j) = 0.0f;
  if (n <= 1) return;
  assert(p1.size() >= 2 && p2.size() >= 2 && xy.rows() >= 2 && xy.cols() >= n);
  constexpr float tol = 1.0e-4f;
  const float x1 = p1(1), y1 = p1(2), x2 = p2(1), y2 = p2(2);
  const float dx = x2 - x1, dy = y2 - y1, d2 = dx * dx + dy * dy;
  if (std::sqrt(d2) <= tol) return;
  xy(1, 1) = x1;
  xy(2, 1) = y1;
  xy(1, n) = x2;
  xy(2, n) = y2;
  if (n == 2) return;
  // A nearly level segment is stepped in x alone, and its inner points all take y1. Each point
  // builds on the previous column, so the loop must run upwards.
  if (std::fabs(dy) <= tol) {
    const float step = std::fabs(dx) / static_cast<float>(n - 1);
    for (int i = 2; i <= n - 1; ++i) {
      xy(1, i) = x2 > x1 ? xy(1, i - 1) + step : xy(1, i - 1) - step;
      xy(2, i) = y1;
    }
    return;
  }
  // Steep segments are handled here because the slope dy / dx below would divide by a value near
  // zero.
  if (std::fabs(dx) <= tol) {
    const float step = std::fabs(dy) / static_cast<float>(n - 1);
    for (int i = 2; i <= n - 1; ++i) {
      xy(1, i) = x1;
      xy(2, i) = y2 > y1 ? xy(2, i - 1) + step : xy(2, i - 1) - step;
    }
    return;
  }
  // The point at distance f*|p2 - p1| from p1 on the line y = m x + e is a
  // root of A x^2 + F x + C = 0 (the line met by the circle about p1): the
  // larger root when the segment runs towards larger x, else the smaller.
  const float m = dy / dx, e = y1 - x1 * m;
  // These come from putting y = m x + e into the circle equation; only C changes with f. From
  // (0,0) to (3,4) with n = 3, A = 25/9, F = 0 and C = -6.25, which gives x = 1.5 and y = 2.
  const float A = 1.0f + m * m, F = 2.0f * ((e - y1) * m - x1), C0 = x1 * x1 + (e - y1) * (e - y1);
  for (int i = 1; i <= n - 2; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(n - 1);
    const float C = C0 - d2 * f * f;
    // Never negative in exact arithmetic; rounding must not make it so.
    const float D = std::sqrt(std::max(0.0f, F * F - 4.0f * A * C));
    const float xa = (D - F) / (2.0f * A), xb = -(D + F) / (2.0f * A);
    // The roots lie on either side of x1. When x2 < x1 the interval test cannot hold, which
    // selects xb, the root towards p2.
    const float x = (x1 <= xa && xa <= x2) ? xa : xb;
    xy(1, i + 1) = x;
    xy(2, i + 1) = m * x + e;
  }
}

}  // namespace math
