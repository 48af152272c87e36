#include "library/math/small_systems.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace qv::math3d {

namespace {

// Products of three 32-bit coefficients need 96 bits: the determinant tests
// are exact for every input.
__extension__ typedef __int128 int128;

template <class X, class I, std::size_t N>
void start(std::array<X, N>& x0, std::array<X, N>& ts, std::array<I, N>& ip) {
  x0.fill(0.0f);
  ts.fill(1.0f);
  ip.fill(0);
  Reset_Math3D_Error();
}

int zeros_in(const Vector3<int>& r) { return (r[0] == 0) + (r[1] == 0) + (r[2] == 0); }
bool is_zero(const Vector3<int>& r) { return zeros_in(r) == 3; }

// The solution of a two-variable sub-problem placed on variables v1 < v2 of
// the three: its parameters 1 and 2 become the numbers of those variables.
void place(const Vector2_Float& x, const Vector2_Float& t, const Vector2_Int& p, int v1, int v2,
           Vector3<float>& x0, Vector3<float>& ts, Vector3<int>& ip) {
  const int var[2] = {v1, v2};
  for (int k = 0; k < 2; ++k) {
    x0[var[k] - 1] = x[k];
    ts[var[k] - 1] = t[k];
    ip[var[k] - 1] = p[k] == 0 ? 0 : var[p[k] - 1];
  }
}

// The other two variables of three, in index order.
void others(int j, int& v1, int& v2) {
  v1 = j == 1 ? 2 : 1;
  v2 = j == 3 ? 2 : 3;
}

bool proportional(const Vector3<int>& r, const Vector3<int>& s) {
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    if (static_cast<std::int64_t>(r[j]) * s[k] != static_cast<std::int64_t>(r[k]) * s[j]) return false;
  }
  return true;
}

// How an equation r . x = rhs meets a parametric solution.
enum class Fit { Holds, Misses, Crosses };

// Holds: r . x = rhs for every value of the parameters, within
// Math3D_Tolerance (relative to the size of the terms once they exceed 1, so
// that the float rounding of large solutions is not taken for a
// contradiction). Crosses: r . x changes with a parameter, so the equation
// cuts the solution set down (it was independent of those solved).
// Misses: r . x is constant but differs from rhs.
template <std::size_t N>
Fit fit(const std::array<int, N>& r, float rhs, const std::array<float, N>& x0,
        const std::array<float, N>& ts, const std::array<int, N>& ip) {
  double value = 0.0, size = std::fabs(static_cast<double>(rhs));
  double slope[N] = {};
  for (std::size_t i = 0; i < N; ++i) {
    value += static_cast<double>(r[i]) * x0[i];
    size += std::fabs(static_cast<double>(r[i]) * x0[i]);
    if (ip[i] > 0) slope[ip[i] - 1] += static_cast<double>(r[i]) * ts[i];
  }
  const double tol = static_cast<double>(Math3D_Tolerance) * std::max(1.0, size);
  for (double sl : slope)
    if (!(std::fabs(sl) <= tol)) return Fit::Crosses;
  return std::fabs(value - rhs) <= tol ? Fit::Holds : Fit::Misses;
}

// On a solution found from some of the equations: every equation must hold,
// or the whole is reported with `what` and the outputs go back to their start.
template <std::size_t M, std::size_t N>
Fit check_all(const std::array<std::array<int, N>, M>& a, const std::array<float, M>& b,
              std::array<float, N>& x0, std::array<float, N>& ts, std::array<int, N>& ip, const char* what) {
  if (Math3D_Error_State.flag) return Fit::Holds;
  Fit worst = Fit::Holds;
  for (std::size_t e = 0; e < M; ++e) {
    const Fit f = fit(a[e], b[e], x0, ts, ip);
    if (f == Fit::Crosses || (f == Fit::Misses && worst == Fit::Holds)) worst = f;
  }
  if (worst != Fit::Holds) {
    start(x0, ts, ip);
    lib::Set_Error(Math3D_Error_State, what);
  }
  return worst;
}

}  // namespace

void Solve_1x2_System(const Vector2_Int& a, float t, Vector2_Float& x0, Vector2_Float& ts, Vector2_Int& ip) {
  start(x0, ts, ip);
  if (a[0] == 0 && a[1] == 0) {
    if (std::fabs(t) < Math3D_Tolerance)
      ip = {1, 2};
    else
      lib::Set_Error(Math3D_Error_State, "Inconsistent solution (1x2)");
  } else if (a[0] == 0) {
    ip[0] = 1;
    x0[1] = t / static_cast<float>(a[1]);
    ts[1] = 0.0f;
  } else if (a[1] == 0) {
    x0[0] = t / static_cast<float>(a[0]);
    ts[0] = 0.0f;
    ip[1] = 2;
  } else {
    ip[0] = 1;
    x0[1] = t / static_cast<float>(a[1]);
    ts[1] = -static_cast<float>(a[0]) / static_cast<float>(a[1]);
    ip[1] = 1;
  }
}

void Solve_1x3_System(const Vector3<int>& a, float t, Vector3<float>& x0, Vector3<float>& ts,
                      Vector3<int>& ip) {
  start(x0, ts, ip);
  switch (zeros_in(a)) {
    case 3:
      if (std::fabs(t) < Math3D_Tolerance)
        ip = {1, 2, 3};
      else
        lib::Set_Error(Math3D_Error_State, "Inconsistent solution (1 x 3)");
      break;
    case 2:
      for (int i = 1; i <= 3; ++i) {
        if (a[i - 1] != 0) {
          x0[i - 1] = t / static_cast<float>(a[i - 1]);
          ts[i - 1] = 0.0f;
        } else {
          ip[i - 1] = i;
        }
      }
      break;
    case 1: {
      int z = 1;
      while (a[z - 1] != 0) ++z;
      ip[z - 1] = z;
      int u = 0, v = 0;
      others(z, u, v);
      ip[u - 1] = u;
      x0[v - 1] = t / static_cast<float>(a[v - 1]);
      ts[v - 1] = -static_cast<float>(a[u - 1]) / static_cast<float>(a[v - 1]);
      ip[v - 1] = u;
      break;
    }
    default:
      lib::Set_Error(Math3D_Error_State, "Inconsistent case ax+by+cz=t (1x3)");
  }
}

void Solve_2x2_System(const Int_Matrix_2x2& a, const Vector2_Float& b, Vector2_Float& x0, Vector2_Float& ts,
                      Vector2_Int& ip) {
  start(x0, ts, ip);
  const std::int64_t det = static_cast<std::int64_t>(a[0][0]) * a[1][1] - static_cast<std::int64_t>(a[0][1]) * a[1][0];
  if (det != 0) {
    const float d = static_cast<float>(det);
    const float a11 = static_cast<float>(a[0][0]), a12 = static_cast<float>(a[0][1]);
    const float a21 = static_cast<float>(a[1][0]), a22 = static_cast<float>(a[1][1]);
    x0[0] = (a22 * b[0] - a12 * b[1]) / d;
    x0[1] = (a11 * b[1] - a21 * b[0]) / d;
    ts = {0.0f, 0.0f};
    ip = {0, 0};
    return;
  }
  const bool zero1 = a[0][0] == 0 && a[0][1] == 0, zero2 = a[1][0] == 0 && a[1][1] == 0;
  if (zero1 && zero2) {
    if (std::fabs(b[0]) <= Math3D_Tolerance && std::fabs(b[1]) <= Math3D_Tolerance)
      ip = {1, 2};
    else
      lib::Set_Error(Math3D_Error_State, "Inconsistent solution (2x2)");
    return;
  }
  const bool col1 = a[0][0] == 0 && a[1][0] == 0, col2 = a[0][1] == 0 && a[1][1] == 0;
  if (zero1 || zero2) {
    const int k = zero1 ? 1 : 0;
    Solve_1x2_System(a[k], b[k], x0, ts, ip);
  } else if (col1 || col2) {
    const int j = col1 ? 1 : 0, k = 1 - j;
    x0[j] = a[0][j] != 0 ? b[0] / static_cast<float>(a[0][j]) : b[1] / static_cast<float>(a[1][j]);
    ts[j] = 0.0f;
    ip[k] = k + 1;
  } else {
    Solve_1x2_System(a[0], b[0], x0, ts, ip);  // the rows are proportional
  }
  // The equation set aside (a zero row's right-hand side, or the second row)
  // must hold too.
  check_all(a, b, x0, ts, ip, "Inconsistent solution (2x2)");
}

namespace {

// Two equations of rank 2: the solutions form the line x0 + T n, n = R x S.
// Variables with n(i) = 0 are fixed; the parameter falls on the first
// variable with n(i) != 0, p, and x0 is the point with x(p) = 0.
void solve_line(const Vector3<int>& R, float tR, const Vector3<int>& S, float tS, Vector3<float>& x0,
                Vector3<float>& ts, Vector3<int>& ip) {
  const std::int64_t n[3] = {static_cast<std::int64_t>(R[1]) * S[2] - static_cast<std::int64_t>(R[2]) * S[1],
                             static_cast<std::int64_t>(R[2]) * S[0] - static_cast<std::int64_t>(R[0]) * S[2],
                             static_cast<std::int64_t>(R[0]) * S[1] - static_cast<std::int64_t>(R[1]) * S[0]};
  int p = 1;
  while (n[p - 1] == 0) ++p;
  int q = 0, u = 0;
  others(p, q, u);
  // x(p) = 0: R(q) x(q) + R(u) x(u) = tR, S(q) x(q) + S(u) x(u) = tS, whose
  // determinant R(q) S(u) - R(u) S(q) is n(p) up to its sign.
  const float d = static_cast<float>(n[p - 1] * (p == 2 ? -1 : 1));
  const float rq = static_cast<float>(R[q - 1]), ru = static_cast<float>(R[u - 1]);
  const float sq = static_cast<float>(S[q - 1]), su = static_cast<float>(S[u - 1]);
  x0[q - 1] = (tR * su - ru * tS) / d;
  x0[u - 1] = (rq * tS - sq * tR) / d;
  x0[p - 1] = 0.0f;
  for (int i = 1; i <= 3; ++i) {
    if (n[i - 1] == 0) {
      ts[i - 1] = 0.0f;
      ip[i - 1] = 0;
    } else {
      ts[i - 1] = static_cast<float>(n[i - 1]) / static_cast<float>(n[p - 1]);
      ip[i - 1] = p;
    }
  }
}

}  // namespace

void Solve_2x3_System(const Int_Matrix_2x3& a, const Vector2_Float& b, Vector3<float>& x0, Vector3<float>& ts,
                      Vector3<int>& ip) {
  start(x0, ts, ip);
  int n_zero_cols = 0, zero_col = 0, live_col = 0;
  for (int j = 1; j <= 3; ++j) {
    if (a[0][j - 1] == 0 && a[1][j - 1] == 0) {
      ++n_zero_cols;
      zero_col = j;
    } else {
      live_col = j;
    }
  }
  if (n_zero_cols == 3) {
    if (std::fabs(b[0]) <= Math3D_Tolerance && std::fabs(b[1]) <= Math3D_Tolerance)
      ip = {1, 2, 3};
    else
      lib::Set_Error(Math3D_Error_State, "Inconsistent solution in (2x3)");
    return;
  }
  if (n_zero_cols == 2) {
    const int j = live_col;
    x0[j - 1] = a[0][j - 1] != 0 ? b[0] / static_cast<float>(a[0][j - 1]) : b[1] / static_cast<float>(a[1][j - 1]);
    ts[j - 1] = 0.0f;
    for (int i = 1; i <= 3; ++i)
      if (i != j) ip[i - 1] = i;
    check_all(a, b, x0, ts, ip, "Inconsistent solution in (2x3)");  // the other equation
    return;
  }
  if (n_zero_cols == 1) {
    const int i = zero_col;
    int v1 = 0, v2 = 0;
    others(i, v1, v2);
    const Int_Matrix_2x2 sub = {{{a[0][v1 - 1], a[0][v2 - 1]}, {a[1][v1 - 1], a[1][v2 - 1]}}};
    Vector2_Float x{}, t{};
    Vector2_Int p{};
    Solve_2x2_System(sub, b, x, t, p);
    if (Math3D_Error_State.flag) return;  // outputs stay at their start
    ip[i - 1] = i;
    x0[i - 1] = 0.0f;
    ts[i - 1] = 1.0f;
    place(x, t, p, v1, v2, x0, ts, ip);
    return;
  }
  if (is_zero(a[0]) || is_zero(a[1])) {
    const int k = is_zero(a[0]) ? 1 : 0;
    Solve_1x3_System(a[k], b[k], x0, ts, ip);
    check_all(a, b, x0, ts, ip, "Inconsistent solution in (2x3)");  // 0 = the zero row's right-hand side
    return;
  }
  // Equation R has at least as many zero coefficients as S; a tie keeps the order.
  const int r = zeros_in(a[1]) > zeros_in(a[0]) ? 1 : 0, s = 1 - r;
  const Vector3<int>& R = a[r];
  const Vector3<int>& S = a[s];
  const float tR = b[r], tS = b[s];
  switch (zeros_in(R)) {
    case 0:
      if (proportional(R, S)) {
        // A plane with three non-zero coefficients: no one-parameter form.
        Solve_1x3_System(R, tR, x0, ts, ip);
        return;
      }
      solve_line(R, tR, S, tS, x0, ts, ip);
      return;
    case 2: {
      int j = 1;
      while (R[j - 1] == 0) ++j;
      x0[j - 1] = tR / static_cast<float>(R[j - 1]);
      ts[j - 1] = 0.0f;
      int v1 = 0, v2 = 0;
      others(j, v1, v2);
      Vector2_Float x{}, t{};
      Vector2_Int p{};
      Solve_1x2_System({S[v1 - 1], S[v2 - 1]}, tS - static_cast<float>(S[j - 1]) * x0[j - 1], x, t, p);
      place(x, t, p, v1, v2, x0, ts, ip);
      return;
    }
    default:
      solve_line(R, tR, S, tS, x0, ts, ip);
      return;
  }
}

void Solve_3x3_System(const Matrix3<int>& a, const Vector3<float>& b, Vector3<float>& x0, Vector3<float>& ts,
                      Vector3<int>& ip) {
  start(x0, ts, ip);
  std::array<Vector3<int>, 3> row;
  for (int i = 0; i < 3; ++i) row[i] = {a(i + 1, 1), a(i + 1, 2), a(i + 1, 3)};
  const std::array<Vector3<int>, 3> eqs = row;  // as given, for the final test
  const int128 det = static_cast<int128>(row[0][0]) *
                         (static_cast<std::int64_t>(row[1][1]) * row[2][2] - static_cast<std::int64_t>(row[2][1]) * row[1][2]) +
                     static_cast<int128>(row[1][0]) *
                         (static_cast<std::int64_t>(row[2][1]) * row[0][2] - static_cast<std::int64_t>(row[2][2]) * row[0][1]) +
                     static_cast<int128>(row[2][0]) *
                         (static_cast<std::int64_t>(row[0][1]) * row[1][2] - static_cast<std::int64_t>(row[1][1]) * row[0][2]);
  if (det != 0) {
    Matrix3<float> m;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(a(i, j));
    const float d = static_cast<float>(det);
    for (int j = 1; j <= 3; ++j) {
      Matrix3<float> mj = m;
      for (int i = 1; i <= 3; ++i) mj(i, j) = b[i - 1];
      x0[j - 1] = Determinant_3x3_Real(mj) / d;
    }
    ts = {0.0f, 0.0f, 0.0f};
    ip = {0, 0, 0};
    return;
  }
  const char* const inconsistent = "Inconsistent system (3 x 3)";
  const bool zero[3] = {is_zero(row[0]), is_zero(row[1]), is_zero(row[2])};
  const int n_zero = zero[0] + zero[1] + zero[2];
  if (n_zero == 3) {
    const float tol = Math3D_Tolerance;
    if (std::fabs(b[0]) < tol && std::fabs(b[1]) < tol && std::fabs(b[2]) < tol)
      ip = {1, 2, 3};
    else
      lib::Set_Error(Math3D_Error_State, inconsistent);
    return;
  }
  if (n_zero == 2) {
    int i = 0;
    while (zero[i]) ++i;
    Solve_1x3_System(row[i], b[i], x0, ts, ip);
    check_all(eqs, b, x0, ts, ip, inconsistent);  // 0 = the zero rows' right-hand sides
    return;
  }
  if (n_zero == 1) {
    int k[2], n = 0;
    for (int i = 0; i < 3; ++i)
      if (!zero[i]) k[n++] = i;
    Solve_2x3_System({row[k[0]], row[k[1]]}, {b[k[0]], b[k[1]]}, x0, ts, ip);
    check_all(eqs, b, x0, ts, ip, inconsistent);
    return;
  }
  // Rows that are integer multiples of one another are replaced by the
  // smaller one, with its right-hand side.
  float rhs[3] = {b[0], b[1], b[2]};
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pr : pairs) {
    Vector3<int>& f = row[pr[0]];
    Vector3<int>& g = row[pr[1]];
    for (int j = 0; j < 3; ++j) {
      const std::int64_t p = f[j], q = g[j];
      auto multiple = [](const Vector3<int>& big, const Vector3<int>& small, std::int64_t k) {
        for (int c = 0; c < 3; ++c)
          if (k * small[c] != big[c]) return false;
        return true;
      };
      if (std::llabs(p) > std::llabs(q)) {
        if (q != 0 && p / q != 0 && multiple(f, g, p / q)) {
          f = g;
          rhs[pr[0]] = rhs[pr[1]];
          break;
        }
      } else if (p != 0 && q / p != 0 && multiple(g, f, q / p)) {
        g = f;
        rhs[pr[1]] = rhs[pr[0]];
        break;
      }
    }
  }
  if (row[0] == row[1] && row[1] == row[2]) {
    Solve_1x3_System(row[0], rhs[0], x0, ts, ip);
  } else if (row[0] == row[1]) {
    Solve_2x3_System({row[1], row[2]}, {rhs[1], rhs[2]}, x0, ts, ip);
  } else {
    Solve_2x3_System({row[0], row[1]}, {rhs[0], rhs[1]}, x0, ts, ip);
  }
  // The rows passed on were proportional without an integer ratio (as (2, 2, 0)
  // and (3, 3, 0)) while the system has rank 2: either the equation set aside
  // cuts the solution down, or the pair was a plane with no one-parameter form.
  // Solve from two independent rows instead.
  const bool plane = Math3D_Error_State.flag &&
                     Math3D_Error_State.message == std::string_view("Inconsistent case ax+by+cz=t (1x3)");
  if (check_all(eqs, b, x0, ts, ip, inconsistent) == Fit::Crosses || plane) {
    for (const auto& pr : pairs) {
      if (proportional(eqs[pr[0]], eqs[pr[1]])) continue;
      Solve_2x3_System({eqs[pr[0]], eqs[pr[1]]}, {b[pr[0]], b[pr[1]]}, x0, ts, ip);
      check_all(eqs, b, x0, ts, ip, inconsistent);
      return;
    }
  }
}

}  // namespace math3d
