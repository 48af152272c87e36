/*
 * Factors a matrix into U, singular values and V in one template shared by both precisions, and
 * derives a numerical rank from the values. The input is reduced to bidiagonal form with the
 * reflection vectors left inside it, those vectors are expanded into V and then U, and plane
 * rotations remove the superdiagonal. V has to come first because expanding U overwrites the row
 * vectors it needs. Failure travels through Math_Error_State, which the rank routine reads right
 * after decomposing.
 */
#include "library/math/svd.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/math/dense_access.h"

namespace qv::math {

namespace {

using detail::Dense;
using detail::Strip;

constexpr int max_passes = 500;

// Stands where a test against exact zero would otherwise be: the smallest
// positive normal number of the working precision.
template <class T>
constexpr T tiny = std::numeric_limits<T>::min();

// |x| when f >= 0 (negative zero included), -|x| when f < 0.
template <class T>
T sign_of(T x, T f) {
  return f < T(0) ? -std::fabs(x) : std::fabs(x);
}

// Dividing by the larger magnitude keeps the squared quotient at most 1: for 3 and 4, q = 0.75 and
// the result is 4 * 1.25 = 5. The tiny test also catches two zeros, which would give 0/0.
template <class T>
T safe_hypot(T x, T y) {
  const T ax = std::fabs(x), ay = std::fabs(y);
  if (ax > ay) {
    const T q = ay / ax;
    return ax * std::sqrt(T(1) + q * q);
  }
  if (ay < tiny<T>) return T(0);
  const T q = ax / ay;
  return ay * std::sqrt(T(1) + q * q);
}

template <class T>
void svdcmp(lib::Matrix_View<T> av, lib::Vector_View<T> wv, lib::Matrix_View<T> vv,
            const char* name) {
  Reset_Math_Error();
  const int m = av.rows(), n = av.cols();
  if (vv.rows() != n || vv.cols() != n || wv.size() != n) {
    lib::Set_Error(Math_Error_State,
                   std::string(" => Physical dimensions of arguments in ") + name + " are not compatible ");
    return;
  }
  if (n == 0) return;
  const Dense<T> a(av), v(vv);
  const Strip<T> w(wv);
  // 1-based work vectors: the superdiagonal and a buffer for the sums of the
  // rank-one updates (long enough for rows or columns).
  std::vector<T> rv1_store(static_cast<std::size_t>(n) + 1, T(0));
  std::vector<T> t(static_cast<std::size_t>(std::max(m, n)) + 1, T(0));
  T* rv1 = rv1_store.data();

  // Householder reduction to upper bidiagonal form.
  T g = 0, scale = 0;
  int l = 1;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    rv1[i] = scale * g;
    g = 0;
    scale = 0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
      if (std::fabs(scale) > tiny<T>) {
        T s = 0;
        for (int k = i; k <= m; ++k) {
          a(k, i) = a(k, i) / scale;
          s += a(k, i) * a(k, i);
        }
        const T f = a(i, i);
        // g takes the sign opposite to f, so f - g adds magnitudes and h is negative. For the
        // column (3, 4): scale = 7, s = 25/49, g = -5/7, h = -40/49; w(i) becomes -5 and the
        // column, once scaled back, holds (8, 4).
        g = -sign_of(std::sqrt(s), f);
        const T h = f * g - s;
        a(i, i) = f - g;
        // Each column j depends only on itself and column i, which these
        // updates leave alone: form its factor and update it at once.
        for (int j = l; j <= n; ++j) {
          T sum = 0;
          for (int k = i; k <= m; ++k) sum += a(k, i) * a(k, j);
          const T tj = sum / h;
          for (int k = i; k <= m; ++k) a(k, j) = a(k, j) + a(k, i) * tj;
        }
        for (int k = i; k <= m; ++k) a(k, i) = a(k, i) * scale;
      }
    }
    w(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m && i != n) {
      for (int j = l; j <= n; ++j) scale += std::fabs(a(i, j));
      if (std::fabs(scale) > tiny<T>) {
        T s = 0;
        for (int j = l; j <= n; ++j) {
          a(i, j) = a(i, j) / scale;
          s += a(i, j) * a(i, j);
        }
        const T f = a(i, l);
        g = -sign_of(std::sqrt(s), f);
        const T h = f * g - s;
        a(i, l) = f - g;
        // rv1(l..n) is only borrowed here for the row vector divided by h; the next step writes
        // the true superdiagonal element into rv1(l).
        for (int j = l; j <= n; ++j) rv1[j] = a(i, j) / h;
        // t(k) = sum over j of a(k,j)*a(i,j), accumulated column by column
        // (each sum still runs over j in ascending order).
        for (int k = l; k <= m; ++k) t[k] = 0;
        for (int j = l; j <= n; ++j) {
          const T aij = a(i, j);
          for (int k = l; k <= m; ++k) t[k] += a(k, j) * aij;
        }
        for (int j = l; j <= n; ++j) {
          const T r = rv1[j];
          for (int k = l; k <= m; ++k) a(k, j) = a(k, j) + t[k] * r;
        }
        for (int j = l; j <= n; ++j) a(i, j) = a(i, j) * scale;
      }
    }
  }
  // Largest column sum of the bidiagonal form, the yardstick of the tests below: an element counts
  // as zero when adding it to anorm leaves anorm unchanged.
  T anorm = 0;
  for (int i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(w(i)) + std::fabs(rv1[i]));

  // Accumulation of the right-hand transformations.
  std::vector<T> row(static_cast<std::size_t>(n) + 1);
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      // g is rv1(i + 1) from the previous turn. It is zero for i above m, so rows that a does not
      // have are not read. Column i of v holds the vector divided by its h only until the loop
      // below clears it.
      if (std::fabs(g) > tiny<T>) {
        for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
        for (int j = l; j <= n; ++j) row[j] = a(i, j);
        for (int k = l; k <= n; ++k) {
          T s = 0;
          for (int j = l; j <= n; ++j) s += row[j] * v(j, k);
          for (int j = l; j <= n; ++j) v(j, k) = v(j, k) + v(j, i) * s;
        }
      }
      for (int j = l; j <= n; ++j) {
        v(i, j) = 0;
        v(j, i) = 0;
      }
    }
    v(i, i) = 1;
    g = rv1[i];
    l = i;
  }
  // With no rows, w is all zero and v is the identity by now.
  if (m == 0) return;

  // Accumulation of the left-hand transformations.
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = w(i);
    for (int j = l; j <= n; ++j) a(i, j) = 0;
    if (std::fabs(g) > tiny<T>) {
      g = T(1) / g;
      for (int j = l; j <= n; ++j) {
        T s = 0;
        for (int k = l; k <= m; ++k) s += a(k, i) * a(k, j);
        // a(i, i) times w(i) recovers the reduction's h in unscaled form, so it need not be
        // stored. For a matrix with the single column (3, 4) that product is 8 * -5 = -40; the
        // column ends as (-1.6 + 1, -0.8) = (-0.6, -0.8), which times -5 gives (3, 4) back.
        const T f = (s / a(i, i)) * g;
        for (int k = i; k <= m; ++k) a(k, j) = a(k, j) + a(k, i) * f;
      }
      for (int k = i; k <= m; ++k) a(k, i) = a(k, i) * g;
    } else {
      for (int k = i; k <= m; ++k) a(k, i) = 0;
    }
    a(i, i) = a(i, i) + T(1);
  }

  // Diagonalisation of the bidiagonal form.
  for (int k = n; k >= 1; --k) {
    for (int its = 1;; ++its) {
      bool cancel = true;
      int nm = 0;
      // Searches upward from k for a block to treat alone: a negligible rv1(l) splits the matrix
      // at l, while a negligible w(l - 1) first needs rv1(l) rotated away.
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // rv1(1) is zero, so the scan stops at l = 1 at the latest; the
        // explicit test keeps it there when anorm is not a number.
        if (l == 1 || std::fabs(rv1[l]) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (std::fabs(w(nm)) + anorm == anorm) break;
      }
      if (cancel) {
        // Starting with c = 0 and s = 1 moves rv1(l) into f and zeroes it. Rotating columns nm and
        // i of a then pushes f to the right until it is negligible or k is passed.
        T c = 0, s = 1;
        for (int i = l; i <= k; ++i) {
          const T f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w(i);
          T h = safe_hypot(f, g);
          w(i) = h;
          h = T(1) / h;
          c = g * h;
          s = -(f * h);
          for (int r = 1; r <= m; ++r) {
            const T y = a(r, nm), z = a(r, i);
            a(r, nm) = y * c + z * s;
            a(r, i) = z * c - y * s;
          }
        }
      }
      T z = w(k);
      if (l == k) {
        // Flipping the sign of w(k) together with column k of v leaves U * diag(w) * V^T
        // unchanged.
        if (z < T(0)) {
          w(k) = -z;
          for (int r = 1; r <= n; ++r) v(r, k) = -v(r, k);
        }
        break;
      }
      // Tested after the convergence check, so at most 499 sweeps run for one k, and a value found
      // settled at the 500th check is accepted.
      if (its == max_passes) {
        lib::Set_Error(Math_Error_State, std::string(" => ") + name + ": convergence not reached ! ");
        return;
      }
      T x = w(l);
      nm = k - 1;
      T y = w(nm);
      g = rv1[nm];
      T h = rv1[k];
      // The shift comes from the bottom two rows of the block. With l < k the scan has found
      // rv1(k), w(k - 1) and w(l) non-negligible, which the divisions by h, y and x rely on.
      T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
      g = safe_hypot(f, T(1));
      f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;
      T c = 1, s = 1;
      // Each turn rotates two columns of v and then the same two of a, so U * B * V^T, with B the
      // bidiagonal form, keeps its value while the element h outside that form is chased off the
      // end.
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w(i);
        h = s * g;
        g = c * g;
        z = safe_hypot(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        for (int r = 1; r <= n; ++r) {
          const T p = v(r, j), q = v(r, i);
          v(r, j) = p * c + q * s;
          v(r, i) = q * c - p * s;
        }
        z = safe_hypot(f, h);
        w(j) = z;
        // When f and h both vanish, the previous c and s stay in use: any rotation serves then,
        // and dividing by z would not.
        if (std::fabs(z) > tiny<T>) {
          z = T(1) / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int r = 1; r <= m; ++r) {
          const T p = a(r, j), q = a(r, i);
          a(r, j) = p * c + q * s;
          a(r, i) = q * c - p * s;
        }
      }
      rv1[l] = 0;
      rv1[k] = f;
      w(k) = x;
    }
  }
}

template <class T>
void outer_product(lib::Vector_View<const T> x, lib::Vector_View<const T> y, lib::Matrix_View<T> r) {
  assert(r.rows() >= x.size() && r.cols() >= y.size());
  for (int j = 1; j <= y.size(); ++j) {
    const T yj = y(j);
    for (int i = 1; i <= x.size(); ++i) r(i, j) = x(i) * yj;
  }
}

template <class T>
void rank_by_svd(lib::Matrix_View<const T> a, T tol, int& rank, void (*svd)(lib::Matrix_View<T>, lib::Vector_View<T>, lib::Matrix_View<T>)) {
  const int m = a.rows(), n = a.cols();
  // The decomposition overwrites its input, so it works on a copy.
  std::vector<T> u = detail::dense_copy(a, m, n), w(static_cast<std::size_t>(n)),
      v(static_cast<std::size_t>(n) * n);
  svd(lib::Matrix_View<T>(u.data(), m, n), lib::Vector_View<T>(w.data(), n),
      lib::Matrix_View<T>(v.data(), n, n));
  // Set before the test, so a failure leaves 0. The flag speaks for this run alone because the
  // decomposition clears it on entry.
  rank = 0;
  if (Math_Error_State.flag || n < 1) return;
  // For w = 5, 0.001, 0 a tol of 0.01 counts 1, a tol of 0 counts 2 and a tol of -1 counts 3.
  for (const T s : w)
    if (s > tol) ++rank;
}

}  // namespace

void SVDcmp_dp(lib::Matrix_View<double> a, lib::Vector_View<double> w, lib::Matrix_View<double> v) {
  svdcmp(a, w, v, "SVDcmp_dp");
}
void SVDcmp_sp(lib::Matrix_View<float> a, lib::Vector_View<float> w, lib::Matrix_View<float> v) {
  svdcmp(a, w, v, "SVDcmp_sp");
}

double Safe_Hypot(double x, double y) { return safe_hypot(x, y); }
float Safe_Hypot(float x, float y) { return safe_hypot(x, y); }

void Outer_Product(lib::Vector_View<const double> x, lib::Vector_View<const double> y,
                   lib::Matrix_View<double> r) {
  outer_product(x, y, r);
}
void Outer_Product(lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                   lib::Matrix_View<float> r) {
  outer_product(x, y, r);
}

void Rank_By_SVD(lib::Matrix_View<const double> a, double tol, int& rank) {
  rank_by_svd<double>(a, tol, rank, &SVDcmp_dp);
}
void Rank_By_SVD(lib::Matrix_View<const float> a, float tol, int& rank) {
  rank_by_svd<float>(a, tol, rank, &SVDcmp_sp);
}

}  // namespace math
