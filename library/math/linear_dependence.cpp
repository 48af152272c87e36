#include "library/math/linear_dependence.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/math/svd.h"

namespace qv::math {

namespace {

constexpr double rank_tol = 1.0e-6;

// Integers go through single precision first (exact up to 2^24), as the real
// data do.
double widen(float x) { return static_cast<double>(x); }
double widen(int x) { return static_cast<double>(static_cast<float>(x)); }

struct Work {
  int order;
  std::vector<double> m;
  explicit Work(int n) : order(n), m(static_cast<std::size_t>(n) * n, 0.0) {}
  double& operator()(int i, int j) { return m[(i - 1) + static_cast<std::size_t>(j - 1) * order]; }
  lib::Matrix_View<const double> view() const { return {m.data(), order, order}; }
};

// Singular values above the threshold of a copy of the whole work matrix;
// 0 when the decomposition fails.
int stacked_rank(const Work& w) {
  int rank = 0;
  Rank_By_SVD(w.view(), rank_tol, rank);
  return rank;
}

// Common start; returns false when the test is over (dependent stays true).
bool start(int b_size, int na, int a_rows, int a_cols, int nb, int mb, const char* name,
           bool& dependent) {
  Reset_Math_Error();
  dependent = true;
  if (a_rows < nb || a_cols < mb || b_size < na || na < 0 || nb < 0 || mb < 0) {
    lib::Set_Error(Math_Error_State,
                   std::string(" ") + name + ": Error in dimension of input matrix or vector");
    return false;
  }
  return true;
}

template <class T>
void linear_dependent_real(lib::Vector_View<const T> b, int na, lib::Matrix_View<const T> a, int nb,
                           int mb, bool& dependent, const char* name) {
  if (!start(b.size(), na, a.rows(), a.cols(), nb, mb, name, dependent)) return;
  const int order = std::max(nb, mb) + 1;
  if (na == mb) {
    if (mb <= nb) return;
    Work w(order);
    for (int j = 1; j <= mb; ++j) {
      for (int i = 1; i <= nb; ++i) w(i, j) = widen(a(i, j));
      w(nb + 1, j) = widen(b(j));
    }
    if (stacked_rank(w) == std::min(mb, nb + 1)) dependent = false;
    return;
  }
  if (na != nb) {
    lib::Set_Error(Math_Error_State,
                   std::string(" ") + name + ": input dimension of vector incompatible with matrix");
    return;
  }
  if (nb <= mb) return;
  Work w(order);
  for (int i = 1; i <= nb; ++i) {
    for (int j = 1; j <= mb; ++j) w(i, j) = widen(a(i, j));
    w(i, mb + 1) = widen(b(i));
  }
  if (stacked_rank(w) == std::min(nb, mb + 1)) dependent = false;
}

}  // namespace

void Linear_DependentR(lib::Vector_View<const float> b, int na, lib::Matrix_View<const float> a,
                       int nb, int mb, bool& dependent) {
  linear_dependent_real(b, na, a, nb, mb, dependent, "Linear_DependentR");
}

void Linear_DependentI(lib::Vector_View<const int> b, int na, lib::Matrix_View<const int> a, int nb,
                       int mb, bool& dependent) {
  linear_dependent_real(b, na, a, nb, mb, dependent, "Linear_DependentI");
}

// Each complex row r is the pair of real rows [Re r, Im r] and [-Im r, Re r]
// (each complex column c the pair [Re c; Im c] and [-Im c; Re c]), so the
// complex rank is half the real rank of the stacked real matrix.
void Linear_DependentC(lib::Vector_View<const std::complex<float>> b, int na,
                       lib::Matrix_View<const std::complex<float>> a, int nb, int mb, bool& dependent) {
  if (!start(b.size(), na, a.rows(), a.cols(), nb, mb, "Linear_DependentC", dependent)) return;
  const int order = 2 * (std::max(nb, mb) + 1);
  if (na == mb) {
    if (mb <= nb) return;
    Work w(order);
    for (int j = 1; j <= mb; ++j) {
      for (int i = 1; i <= nb; ++i) {
        const double re = a(i, j).real(), im = a(i, j).imag();
        w(i, j) = re;
        w(i, mb + j) = im;
        w(nb + i, j) = -im;
        w(nb + i, mb + j) = re;
      }
      const double re = b(j).real(), im = b(j).imag();
      w(2 * nb + 1, j) = re;
      w(2 * nb + 1, mb + j) = im;
      w(2 * nb + 2, j) = -im;
      w(2 * nb + 2, mb + j) = re;
    }
    if (stacked_rank(w) == std::min(2 * mb, 2 * nb + 2)) dependent = false;
    return;
  }
  if (na != nb) {
    lib::Set_Error(Math_Error_State,
                   " Linear_DependentC: input dimension of vector incompatible with matrix");
    return;
  }
  if (nb <= mb) return;
  Work w(order);
  for (int i = 1; i <= nb; ++i) {
    for (int j = 1; j <= mb; ++j) {
      const double re = a(i, j).real(), im = a(i, j).imag();
      w(i, j) = re;
      w(nb + i, j) = im;
      w(i, mb + j) = -im;
      w(nb + i, mb + j) = re;
    }
    const double re = b(i).real(), im = b(i).imag();
    w(i, 2 * mb + 1) = re;
    w(nb + i, 2 * mb + 1) = im;
    w(i, 2 * mb + 2) = -im;
    w(nb + i, 2 * mb + 2) = re;
  }
  if (stacked_rank(w) == std::min(2 * nb, 2 * mb + 2)) dependent = false;
}

}  // namespace math
