// The test problems of the engine tests: six NIST StRD nonlinear regression
// problems and five Moré-Garbow-Hillstrom functions, with their data,
// starts and known solutions from tests/data/minpack_reference.txt (written
// by gen_minpack_reference.py from tests/data/problems.py). The models are
// written in the same order of operations as problems.py, so that the
// double instance sees the numbers MINPACK saw.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "library/core/tests/reference_data.h"
#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"

namespace qv::least_squares::test {

// One test case: m residuals in n parameters, with one or more starting points. Only the NIST
// problems fill x, and y stays empty where the residuals need no observed data.
struct Problem {
  std::string name;
  int m = 0, n = 0;
  bool nist = false;
  std::vector<double> x, y;
  std::vector<std::vector<double>> starts;
  std::vector<double> solution;  // certified (NIST) or the known minimum (MGH)
  double rss = 0;
};

// The first six names are the NIST problems, the other five the Moré-Garbow-Hillstrom ones. The
// strings must match the keys of the reference data and the names compared in nist_model and
// evaluate.
inline const std::vector<std::string>& problem_names() {
  static const std::vector<std::string> names = {"Misra1a", "DanWood",        "BoxBOD",
                                                 "Rat42",   "MGH09",          "Rat43",
                                                 "Rosenbrock", "PowellSingular", "FreudensteinRoth",
                                                 "Meyer",   "Box3D"};
  return names;
}

inline Problem load_problem(const test_data::Reference& ref, const std::string& name) {
  Problem p;
  p.name = name;
  // Having abscissas in the reference data is what marks a NIST problem. Meyer has observations
  // but computes its abscissas in evaluate, so it takes the second branch below.
  p.nist = ref.has(name + ".x");
  if (p.nist) {
    p.x = ref[name + ".x"].v;
    p.y = ref[name + ".y"].v;
    p.m = static_cast<int>(p.x.size());
  } else if (ref.has(name + ".y")) {
    p.y = ref[name + ".y"].v;
  }
  p.solution = ref[name + ".certified"].v;
  p.rss = ref[name + ".rss"].scalar();
  p.n = static_cast<int>(p.solution.size());
  // Starts are numbered from 1 without gaps; the first missing key ends the list.
  for (int k = 1; ref.has(name + ".start" + std::to_string(k)); ++k)
    p.starts.push_back(ref[name + ".start" + std::to_string(k)].v);
  if (!p.nist) {
    static const struct { const char* name; int m; } sizes[] = {
        {"Rosenbrock", 2}, {"PowellSingular", 4}, {"FreudensteinRoth", 2}, {"Meyer", 16}, {"Box3D", 10}};
    // These problems have no x to take m from, so the number of residuals comes from the table; a
    // name absent from it keeps m = 0.
    for (const auto& s : sizes)
      if (name == s.name) p.m = s.m;
  }
  return p;
}

// Value of a NIST model at one abscissa, and its gradient into g.
template <class T>
T nist_model(const std::string& name, const T* b, T x, T* g) {
  using std::exp, std::log, std::pow;
  // Both problems share the model b0 * (1 - exp(-b1 * x)) and differ only in their data.
  if (name == "Misra1a" || name == "BoxBOD") {
    const T e = exp(-b[1] * x);
    g[0] = T(1) - e;
    g[1] = b[0] * x * e;
    return b[0] * (T(1) - e);
  }
  if (name == "DanWood") {
    const T p = pow(x, b[1]);
    g[0] = p;
    // The derivative of x^b1 with respect to b1 is x^b1 * log(x), so the abscissas must be
    // positive.
    g[1] = b[0] * p * log(x);
    return b[0] * p;
  }
  if (name == "Rat42") {
    const T e = exp(b[1] - b[2] * x);
    const T u = T(1) + e;
    g[0] = T(1) / u;
    g[1] = -b[0] * e / (u * u);
    g[2] = b[0] * x * e / (u * u);
    return b[0] / u;
  }
  if (name == "MGH09") {
    const T num = x * x + x * b[1];
    const T den = x * x + x * b[2] + b[3];
    g[0] = num / den;
    g[1] = b[0] * x / den;
    g[2] = -b[0] * num * x / (den * den);
    g[3] = -b[0] * num / (den * den);
    return b[0] * num / den;
  }
  // Rat43
  const T e = exp(b[1] - b[2] * x);
  const T u = T(1) + e;
  // The model is b0 / u^(1/b3). Differentiating through u brings in one more factor 1/u, hence u *
  // p in g[1] and g[2], while g[3] comes from the exponent and carries log(u) instead.
  const T p = pow(u, T(1) / b[3]);
  g[0] = T(1) / p;
  g[1] = -b[0] * e / (b[3] * u * p);
  g[2] = b[0] * x * e / (b[3] * u * p);
  g[3] = b[0] * log(u) / (b[3] * b[3] * p);
  return b[0] / p;
}

// f(1..m) and, when J is given, J(i, j) = df_i/db_j (column-major m x n).
template <class T>
void evaluate(const Problem& p, const T* b, T* f, T* J) {
  using std::exp;
  const int m = p.m;
  auto Jset = [&](int i, int j, T v) {
    // Does nothing when J is null, so the formulas below serve both kinds of call. Indices are
    // zero-based: with m = 4, element (1, 2) lands at 1 + 2 * 4 = 9.
    if (J) J[i + static_cast<std::size_t>(j) * m] = v;
  };
  if (p.nist) {
    // Four entries cover the largest NIST model here; the smaller ones fill only the first n,
    // which are all that is copied.
    T g[4];
    for (int i = 0; i < m; ++i) {
      // The residual is model minus observation, so the model's gradient is the Jacobian row
      // without a change of sign.
      f[i] = nist_model<T>(p.name, b, static_cast<T>(p.x[i]), g) - static_cast<T>(p.y[i]);
      for (int j = 0; j < p.n; ++j) Jset(i, j, g[j]);
    }
    return;
  }
  if (p.name == "Rosenbrock") {
    f[0] = T(10) * (b[1] - b[0] * b[0]);
    f[1] = T(1) - b[0];
    Jset(0, 0, T(-20) * b[0]), Jset(0, 1, T(10)), Jset(1, 0, T(-1)), Jset(1, 1, T(0));
  } else if (p.name == "PowellSingular") {
    const T s5 = std::sqrt(T(5)), s10 = std::sqrt(T(10));
    // Rows 2 and 3 of the Jacobian are multiples of a and c, so both vanish at the solution, where
    // all parameters are 0, and the Jacobian is singular there.
    const T a = b[1] - T(2) * b[2], c = b[0] - b[3];
    f[0] = b[0] + T(10) * b[1];
    f[1] = s5 * (b[2] - b[3]);
    f[2] = a * a;
    f[3] = s10 * (c * c);
    const T rows[4][4] = {{T(1), T(10), T(0), T(0)},
                          {T(0), T(0), s5, -s5},
                          {T(0), T(2) * a, T(-4) * a, T(0)},
                          {T(2) * s10 * c, T(0), T(0), T(-2) * s10 * c}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) Jset(i, j, rows[i][j]);
  } else if (p.name == "FreudensteinRoth") {
    const T t = b[1];
    // Nested form of -13 + b0 + 5t^2 - t^3 - 2t. At b = (5, 4) it gives -13 + 5 + 8 = 0, and the
    // next line -29 + 5 + 24 = 0.
    f[0] = T(-13) + b[0] + ((T(5) - t) * t - T(2)) * t;
    f[1] = T(-29) + b[0] + ((t + T(1)) * t - T(14)) * t;
    Jset(0, 0, T(1)), Jset(0, 1, (T(10) - T(3) * t) * t - T(2));
    Jset(1, 0, T(1)), Jset(1, 1, (T(3) * t + T(2)) * t - T(14));
  } else if (p.name == "Meyer") {
    for (int i = 0; i < 16; ++i) {
      // The abscissas run from 50 to 125 in steps of 5.
      const T t = T(45) + T(5) * T(i + 1);
      const T d = t + b[2];
      const T e = exp(b[1] / d);
      f[i] = b[0] * e - static_cast<T>(p.y[i]);
      Jset(i, 0, e), Jset(i, 1, b[0] * e / d), Jset(i, 2, -b[0] * b[1] * e / (d * d));
    }
  } else {  // Box3D
    for (int i = 0; i < 10; ++i) {
      const T t = T(0.1) * T(i + 1);
      // Does not depend on b, which is why the third Jacobian column is simply -c.
      const T c = exp(-t) - exp(T(-10) * t);
      const T e1 = exp(-t * b[0]), e2 = exp(-t * b[1]);
      f[i] = e1 - e2 - b[2] * c;
      Jset(i, 0, -t * e1), Jset(i, 1, t * e2), Jset(i, 2, -c);
    }
  }
}

// The problem as the engines' model shapes, evaluated in the precision E.
template <class T, class E = T>
Model_Function_Of<T> model_of(const Problem& p) {
  // The lambda holds p by reference, so the Problem must outlive the returned function.
  return [&p](int m, int n, lib::Vector_View<const T> x, lib::Vector_View<T> fvec, lib::Matrix_View<T> fjac,
              int& iflag) {
    // A call with iflag 0 asks for no evaluation and leaves both outputs untouched.
    if (iflag == 0) return;
    // Work arrays in E let a float engine be given values computed in double and rounded only
    // once, on the way out. They also bridge the engine's one-based views and evaluate's
    // zero-based pointers.
    std::vector<E> b(static_cast<std::size_t>(n)), f(static_cast<std::size_t>(m)),
        J(static_cast<std::size_t>(m) * n);
    for (int j = 1; j <= n; ++j) b[j - 1] = x(j);
    evaluate<E>(p, b.data(), f.data(), iflag == 2 ? J.data() : nullptr);
    // Each call writes one output: iflag 1 fills fvec and leaves fjac alone, iflag 2 does the
    // reverse.
    if (iflag == 1)
      for (int i = 1; i <= m; ++i) fvec(i) = static_cast<T>(f[i - 1]);
    else
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= m; ++i) fjac(i, j) = static_cast<T>(J[(i - 1) + static_cast<std::size_t>(j - 1) * m]);
  };
}

// Counterpart of model_of for engines that take residuals only: evaluate gets a null J, so no
// derivatives are stored. The same lifetime rule holds for p.
template <class T, class E = T>
Residual_Function_Of<T> residual_of(const Problem& p) {
  return [&p](int m, int n, lib::Vector_View<const T> x, lib::Vector_View<T> fvec, int& iflag) {
    if (iflag == 0) return;
    std::vector<E> b(static_cast<std::size_t>(n)), f(static_cast<std::size_t>(m));
    for (int j = 1; j <= n; ++j) b[j - 1] = x(j);
    evaluate<E>(p, b.data(), f.data(), nullptr);
    for (int i = 1; i <= m; ++i) fvec(i) = static_cast<T>(f[i - 1]);
  };
}

// Sum of squares in double at b.
template <class T>
double rss_at(const Problem& p, const std::vector<T>& b) {
  // The residuals are computed in T, so their own rounding stays in the result; only the squaring
  // and summing are done in double. b must hold at least p.n values.
  std::vector<T> f(static_cast<std::size_t>(p.m));
  evaluate<T>(p, b.data(), f.data(), nullptr);
  double s = 0;
  for (T v : f) s += static_cast<double>(v) * v;
  return s;
}

}  // namespace qv::least_squares::test
