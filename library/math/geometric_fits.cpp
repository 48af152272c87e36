#include "library/math/geometric_fits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"

namespace qv::math3d {

namespace {

const char* const plane_failure = "Error in Get_Plane_From_Points Procedure!";

// Bounds of the two iterations of the plane fit. Newton's method on the
// characteristic cubic converges in a few steps; the weighted refinement in a
// handful of passes. Reaching either bound means the iteration cycles.
constexpr int max_newton_steps = 100;
constexpr int max_refinement_passes = 500;
// Floor of a point's variance along the normal (length units squared), so that
// zero uncertainties give large finite weights, not infinite ones.
constexpr float variance_floor = 1.0e-30f;

bool too_many(const char* routine, int n, int available, const char* what = "points") {
  if (n <= available) return false;
  lib::Set_Error(Math3D_Error_State, std::string(routine) + ": n = " + std::to_string(n) + " exceeds the " +
                                         std::to_string(available) + " " + what + " given");
  return true;
}

float dot(const Vector3<float>& u, const Vector3<float>& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
Vector3<float> minus(const Vector3<float>& u, const Vector3<float>& v) { return {u[0] - v[0], u[1] - v[1], u[2] - v[2]}; }
float length(const Vector3<float>& v) { return math::Scaled_Norm(3, lib::Vector_View<const float>(v)); }

// The random draw of the plane fit: the additive lagged generator in floats.
float draw() {
  auto& s = Plane_Fit_Seeds;
  float r = s[0] + s[1] + s[2];
  if (s[1] < 5.0e7f) r += 1357.0f;
  if (r >= 1.0e8f) r -= 1.0e8f;
  if (r >= 1.0e8f) r -= 1.0e8f;
  s = {s[1], s[2], r};
  return r;
}

struct Plane_Fit {
  Vector3<float> normal{};
  float q = 0;  // normal . x = q
};

// n x 3 working points, row-major in a vector.
struct Points {
  int n = 0;
  std::vector<float> v;
  float& at(int i, int k) { return v[static_cast<std::size_t>(3 * (i - 1) + (k - 1))]; }
  float at(int i, int k) const { return v[static_cast<std::size_t>(3 * (i - 1) + (k - 1))]; }
};

// Exactly three points: the normal of (p2 - p1) x (p3 - p1).
bool fit_three(const Points& X, Plane_Fit& f) {
  const float x1 = X.at(1, 1), y1 = X.at(1, 2), z1 = X.at(1, 3);
  const float x2 = X.at(2, 1), y2 = X.at(2, 2), z2 = X.at(2, 3);
  const float x3 = X.at(3, 1), y3 = X.at(3, 2), z3 = X.at(3, 3);
  const float A = y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2);
  const float B = z1 * (x2 - x3) + z2 * (x3 - x1) + z3 * (x1 - x2);
  const float C = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
  const float L = std::sqrt(A * A + B * B + C * C);
  if (!(L > 0.0f)) return false;  // collinear or coincident points
  f.normal = {A / L, B / L, C / L};
  f.q = (x1 * (y2 * z3 - y3 * z2) + x2 * (y3 * z1 - y1 * z3) + x3 * (y1 * z2 - y2 * z1)) / L;
  return true;
}

// Smallest eigenvalue of the scatter matrix: the smaller root of the
// quadratic, refined by Newton's method on the characteristic cubic.
bool smallest_eigenvalue(float T, float P, float Q, float& lambda) {
  if (std::fabs(Q) < 1.0e-6f) {
    lambda = 0.0f;
    return true;
  }
  const float D = P * P - 4.0f * Q * T;
  if (D < 0.0f) return false;
  lambda = (-P - std::sqrt(D)) / (2.0f * T);
  if (!std::isfinite(lambda)) return false;
  if (std::fabs(lambda) < 1.0e-6f) return true;
  float before = lambda;  // lambda two steps back, to recognise a two-cycle
  for (int step = 0; step < max_newton_steps; ++step) {
    const float h = -lambda * lambda * lambda + T * lambda * lambda + P * lambda + Q;
    const float dh = -3.0f * lambda * lambda + 2.0f * T * lambda + P;
    const float next = lambda - h / dh;
    if (!std::isfinite(next)) return false;
    // Converged; or the step is down to the rounding of lambda (with scatter
    // sums of thousands, h cannot reach 1e-6 in single precision and the
    // iterates wander among neighbouring floats).
    if (!(std::fabs(h) > 1.0e-6f) || next == before ||
        std::fabs(next - lambda) <= 8.0f * std::numeric_limits<float>::epsilon() * std::fabs(lambda)) {
      lambda = next;
      return true;
    }
    before = lambda;
    lambda = next;
  }
  return false;
}

// More than three points: the unweighted eigenvector start, then weighted
// refinement with the variances of the distances along the normal.
bool fit_many(const Points& X, const Points& U, Plane_Fit& f) {
  const int n = X.n;
  Vector3<float> g{};
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 3; ++k) g[k - 1] += X.at(i, k);
  for (float& c : g) c /= static_cast<float>(n);
  float Sxx = 0, Sxy = 0, Sxz = 0, Syy = 0, Syz = 0, Szz = 0;
  for (int i = 1; i <= n; ++i) {
    const float dx = X.at(i, 1) - g[0], dy = X.at(i, 2) - g[1], dz = X.at(i, 3) - g[2];
    Sxx += dx * dx;
    Sxy += dx * dy;
    Sxz += dx * dz;
    Syy += dy * dy;
    Syz += dy * dz;
    Szz += dz * dz;
  }
  Vector3<float> nv;
  if (Sxx == 0.0f && Sxy == 0.0f && Sxz == 0.0f) {
    nv = {1, 0, 0};
  } else if (Sxy == 0.0f && Syy == 0.0f && Syz == 0.0f) {
    nv = {0, 1, 0};
  } else if (Sxz == 0.0f && Syz == 0.0f && Szz == 0.0f) {
    nv = {0, 0, 1};
  } else {
    const float T = Sxx + Syy + Szz;
    const float P = Sxy * Sxy + Sxz * Sxz + Syz * Syz - Sxx * Syy - Sxx * Szz - Syy * Szz;
    const Matrix3<float> S = Matrix3<float>::from_rows({{Sxx, Sxy, Sxz}, {Sxy, Syy, Syz}, {Sxz, Syz, Szz}});
    const float Q = Determinant_3x3_Real(S);
    float lambda = 0;
    if (!smallest_eigenvalue(T, P, Q, lambda)) return false;
    const Vector3<float> r1 = {Sxx - lambda, Sxy, Sxz}, r2 = {Sxy, Syy - lambda, Syz}, r3 = {Sxz, Syz, Szz - lambda};
    nv = {Sxz * (Syy - lambda) - Sxy * Syz, Syz * (Sxx - lambda) - Sxy * Sxz, Sxy * Sxy - (Sxx - lambda) * (Syy - lambda)};
    // The first two rows of S - lambda I parallel: the eigenvector is
    // orthogonal to one of the other pairs. None at all: the points lie on
    // a line and no plane is defined.
    if (!(length(nv) > 0.0f)) nv = Cross_Product_Real(r3, r1);
    if (!(length(nv) > 0.0f)) nv = Cross_Product_Real(r2, r3);
    if (!(length(nv) > 0.0f)) return false;
  }
  {
    const float L = length(nv);
    for (float& c : nv) c /= L;
  }
  std::vector<float> w(static_cast<std::size_t>(n));
  for (int pass = 0; pass < max_refinement_passes; ++pass) {
    float mean = 0;
    for (int i = 1; i <= n; ++i) {
      const float a = nv[0] * U.at(i, 1), b = nv[1] * U.at(i, 2), c = nv[2] * U.at(i, 3);
      const float var = std::max(a * a + b * b + c * c, variance_floor);
      w[static_cast<std::size_t>(i - 1)] = 1.0f / var;
      mean += w[static_cast<std::size_t>(i - 1)];
    }
    mean /= static_cast<float>(n);
    // The weighted sums are taken over the deviations from g: the covariance
    // is the same, but single precision keeps its digits for points far from
    // the origin (Cartesian coordinates of tens of units and a spread of one
    // would otherwise lose the whole normal to cancellation).
    float W = 0;
    Vector3<float> sw{};
    Matrix3<float> swxx;
    for (int i = 1; i <= n; ++i) {
      float& wi = w[static_cast<std::size_t>(i - 1)];
      wi /= mean;
      W += wi;
      const float d[3] = {X.at(i, 1) - g[0], X.at(i, 2) - g[1], X.at(i, 3) - g[2]};
      for (int j = 1; j <= 3; ++j) {
        sw[j - 1] += wi * d[j - 1];
        for (int k = 1; k <= 3; ++k) swxx(j, k) += wi * d[j - 1] * d[k - 1];
      }
    }
    Matrix3<float> Cw;
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) Cw(j, k) = swxx(j, k) - sw[j - 1] * sw[k - 1] / W;
    const float Delta = Determinant_3x3_Real(Cw);
    if (!(std::fabs(Delta) > 1.0e-9f)) {
      f.normal = nv;
      f.q = dot(nv, g);
      return std::isfinite(f.q);
    }
    // Cw^-1 nv: the adjugate of Cw applied to nv, divided by Delta.
    const Matrix3<float> adj = adjugate(Cw);
    Vector3<float> nn;
    for (int i = 1; i <= 3; ++i) nn[i - 1] = (adj(i, 1) * nv[0] + adj(i, 2) * nv[1] + adj(i, 3) * nv[2]) / Delta;
    const float L = length(nn);
    if (!(L > 0.0f) || !std::isfinite(L)) return false;
    for (float& c : nn) c /= L;
    bool settled = true;
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(std::fabs(nn[k]) - std::fabs(nv[k])) < 1.0e-5f)) settled = false;
    if (settled) {
      f.normal = nn;
      f.q = dot(nn, {g[0] + sw[0] / W, g[1] + sw[1] / W, g[2] + sw[2] / W});  // nn . (weighted mean)
      return true;
    }
    nv = nn;
  }
  return false;
}

void fail_plane(Plane& plane, Plane* splane, const char* what) {
  plane.fill(0.0f);
  if (splane) splane->fill(0.0f);
  lib::Set_Error(Math3D_Error_State, what);
}

}  // namespace

void Plane_From_Three_Points(const Vector3<float>& p1, const Vector3<float>& p2, const Vector3<float>& p3,
                             float& a, float& b, float& c, float& d) {
  const Vector3<float> N = Cross_Product_Real(minus(p2, p1), minus(p3, p1));
  const float L = std::sqrt(dot(N, N));
  if (!(L > 0.0f)) {
    a = b = c = d = 0.0f;
    return;
  }
  a = N[0] / L;
  b = N[1] / L;
  c = N[2] / L;
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

void Get_Plane_From_Points(int n, lib::Matrix_View<const float> x, lib::Matrix_View<const float> s, Plane& plane,
                           Plane* splane, std::string_view mode, const Matrix3<float>* m) {
  Reset_Math3D_Error();
  plane.fill(0.0f);
  if (splane) splane->fill(0.0f);
  if (n <= 2) {
    lib::Set_Error(Math3D_Error_State, "The number of Points is less than 3!");
    return;
  }
  const std::size_t first = mode.find_first_not_of(' ');
  const char key = first == std::string_view::npos ? ' ' : mode[first];
  const bool fractional = key == 'F' || key == 'f';
  if (fractional && !m) {
    lib::Set_Error(Math3D_Error_State, "You need pass the Metric array to convert Fractional to Orthogonal coordinates!");
    return;
  }
  if (x.cols() < 3 || s.cols() < 3) {
    lib::Set_Error(Math3D_Error_State, "Get_Plane_From_Points: the points and their uncertainties need 3 columns");
    return;
  }
  if (too_many("Get_Plane_From_Points", n, std::min(x.rows(), s.rows()))) return;
  Points X{n, std::vector<float>(static_cast<std::size_t>(3 * n))}, U = X;
  for (int i = 1; i <= n; ++i) {
    for (int r = 1; r <= 3; ++r) {
      if (fractional) {
        float xr = 0, ur = 0;
        for (int k = 1; k <= 3; ++k) {
          xr += (*m)(r, k) * x(i, k);
          ur += std::fabs((*m)(r, k)) * s(i, k);
        }
        X.at(i, r) = xr;
        U.at(i, r) = ur;
      } else {
        X.at(i, r) = x(i, r);
        U.at(i, r) = s(i, r);
      }
    }
  }
  const Points X0 = X;
  Plane_Fit ref;
  float sums[4] = {0, 0, 0, 0};
  for (int t = 0; t <= 200; ++t) {
    Plane_Fit f;
    const bool ok = n == 3 ? fit_three(X, f) : fit_many(X, U, f);
    if (!ok) {
      fail_plane(plane, splane, plane_failure);
      return;
    }
    if (t == 0) ref = f;
    // A perturbed refit may come out with the opposite normal (the sign of
    // the eigenvector formula follows the data): the same plane, compared as
    // such, not as a change of 2 in every coefficient.
    if (dot(f.normal, ref.normal) < 0.0f) {
      for (float& c : f.normal) c = -c;
      f.q = -f.q;
    }
    const float values[4] = {f.normal[0], f.normal[1], f.normal[2], f.q};
    const float refs[4] = {ref.normal[0], ref.normal[1], ref.normal[2], ref.q};
    for (int k = 0; k < 4; ++k) {
      const float delta = std::fabs(values[k] - refs[k]);
      if (delta > 1.0e-7f) sums[k] += delta * delta;
    }
    if (t == 200) break;
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= 3; ++k) {
        const float r = draw();
        X.at(i, k) = r >= 5.0e7f ? X0.at(i, k) + 0.001f * U.at(i, k) : X0.at(i, k) - 0.001f * U.at(i, k);
      }
  }
  plane = {ref.normal[0], ref.normal[1], ref.normal[2], -ref.q};
  if (splane)
    for (int k = 0; k < 4; ++k) (*splane)[static_cast<std::size_t>(k)] = sums[k] > 1.0e-16f ? 70.7106781f * std::sqrt(sums[k]) : 0.0f;
}

void Get_Centroid_From_Points(int n, lib::Matrix_View<const float> p, Vector3<float>& centre, Vector3<float>& bary) {
  Reset_Math3D_Error();
  centre = {0, 0, 0};
  bary = {0, 0, 0};
  if (n <= 2) {
    lib::Set_Error(Math3D_Error_State, "Centroid calculation needs 3 vertives as minimum");
    return;
  }
  if (p.rows() < 3) {
    lib::Set_Error(Math3D_Error_State, "Get_Centroid_From_Points: the points need 3 rows");
    return;
  }
  if (too_many("Get_Centroid_From_Points", n, p.cols())) return;
  auto point = [&](int i) { return Vector3<float>{p(1, i), p(2, i), p(3, i)}; };
  // Cramer's rule for M x = r.
  auto solve = [](const Matrix3<float>& M, const Vector3<float>& r, float Delta) {
    Vector3<float> x;
    for (int j = 1; j <= 3; ++j) {
      Matrix3<float> Mj = M;
      for (int i = 1; i <= 3; ++i) Mj(i, j) = r[i - 1];
      x[j - 1] = Determinant_3x3_Real(Mj) / Delta;
    }
    return x;
  };
  if (n == 3) {
    const Vector3<float> p1 = point(1), p2 = point(2), p3 = point(3);
    const Vector3<float> e2 = minus(p2, p1), e3 = minus(p3, p1);
    const Vector3<float> N = Cross_Product_Real(e2, e3);
    const float ln = length(N);
    if (ln <= 1.0e-4f) {
      lib::Set_Error(Math3D_Error_State, "Imposible to define a Plane with the three given points ");
      return;
    }
    const Vector3<float> nh = {N[0] / ln, N[1] / ln, N[2] / ln};
    const float k1 = -dot(nh, p2);
    const float r2 = length(e2), r3 = length(e3);
    if (r2 <= 1.0e-4f || r3 <= 1.0e-4f) {
      lib::Set_Error(Math3D_Error_State, "Check your points! Seems that two of them are equal");
      return;
    }
    const Vector3<float> u2 = {e2[0] / r2, e2[1] / r2, e2[2] / r2}, u3 = {e3[0] / r3, e3[1] / r3, e3[2] / r3};
    const Vector3<float> mp2 = {p1[0] + e2[0] / 2, p1[1] + e2[1] / 2, p1[2] + e2[2] / 2};
    const Vector3<float> mp3 = {p1[0] + e3[0] / 2, p1[1] + e3[1] / 2, p1[2] + e3[2] / 2};
    const float k2 = -dot(u2, mp2), k3 = -dot(u3, mp3);
    const Matrix3<float> M = Matrix3<float>::from_rows({{nh[0], nh[1], nh[2]}, {u2[0], u2[1], u2[2]}, {u3[0], u3[1], u3[2]}});
    const float Delta = Determinant_3x3_Real(M);
    if (!(std::fabs(Delta) > 1.0e-4f)) {
      lib::Set_Error(Math3D_Error_State, "Determinant is singular to calculate Centroid point");
      return;
    }
    centre = solve(M, {-k1, -k2, -k3}, Delta);
    for (int k = 0; k < 3; ++k) bary[k] = (p1[k] + p2[k] + p3[k]) / 3.0f;
    return;
  }
  float Sx = 0, Sy = 0, Sz = 0, Sxx = 0, Syy = 0, Szz = 0, Sxy = 0, Sxz = 0, Syz = 0;
  float Sxxx = 0, Syyy = 0, Szzz = 0, Sxyy = 0, Sxzz = 0, Sxxy = 0, Syzz = 0, Sxxz = 0, Syyz = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = p(1, i), y = p(2, i), z = p(3, i);
    Sx += x;
    Sy += y;
    Sz += z;
    Sxx += x * x;
    Syy += y * y;
    Szz += z * z;
    Sxy += x * y;
    Sxz += x * z;
    Syz += y * z;
    Sxxx += x * x * x;
    Syyy += y * y * y;
    Szzz += z * z * z;
    Sxyy += x * y * y;
    Sxzz += x * z * z;
    Sxxy += x * x * y;
    Syzz += y * z * z;
    Sxxz += x * x * z;
    Syyz += y * y * z;
  }
  const float fn = static_cast<float>(n);
  const float A11 = Sxx - Sx * Sx / fn, A12 = Sxy - Sx * Sy / fn, A13 = Sxz - Sx * Sz / fn;
  const float A22 = Syy - Sy * Sy / fn, A23 = Syz - Sy * Sz / fn, A33 = Szz - Sz * Sz / fn;
  const float Q2 = Sxx + Syy + Szz;
  const Vector3<float> rhs = {(Sxxx - Sx * Q2 / fn + Sxyy + Sxzz) / 2, (Syyy - Sy * Q2 / fn + Sxxy + Syzz) / 2,
                              (Szzz - Sz * Q2 / fn + Sxxz + Syyz) / 2};
  const Matrix3<float> A = Matrix3<float>::from_rows({{A11, A12, A13}, {A12, A22, A23}, {A13, A23, A33}});
  const float Delta = Determinant_3x3_Real(A);
  if (!(std::fabs(Delta) > 1.0e-4f)) {
    lib::Set_Error(Math3D_Error_State, "Determinant is singular to calculate Centroid point");
    return;
  }
  centre = solve(A, rhs, Delta);
  bary = {Sx / fn, Sy / fn, Sz / fn};
}

void Barycentre(int n, lib::Matrix_View<const float> p, Vector3<float>& b, const lib::Matrix_View<const float>* sig,
                Vector3<float>* sb) {
  Reset_Math3D_Error();
  if (sb) *sb = {0, 0, 0};
  b = {0, 0, 0};
  if (n <= 0) {
    lib::Set_Error(Math3D_Error_State, "Number of Points for Baricenter calculations was zero or negative!");
    return;
  }
  if (p.cols() < 3 || (sig && sig->cols() < 3)) {
    lib::Set_Error(Math3D_Error_State, "Barycentre: the points and their uncertainties need 3 columns");
    return;
  }
  if (too_many("Barycentre", n, sig ? std::min(p.rows(), sig->rows()) : p.rows())) return;
  const float fn = static_cast<float>(n);
  for (int k = 1; k <= 3; ++k) {
    float sum = 0;
    for (int i = 1; i <= n; ++i) sum += p(i, k);
    b[k - 1] = sum / fn;
  }
  if (sig && sb) {
    for (int k = 1; k <= 3; ++k) {
      float sum = 0;
      for (int i = 1; i <= n; ++i) sum += std::fabs((*sig)(i, k));
      (*sb)[k - 1] = sum / fn;
    }
  }
}

float Polyhedron_Volume(int n, lib::Matrix_View<const float> v, const Vector3<float>& c) {
  Reset_Math3D_Error();
  if (n <= 3) {
    lib::Set_Error(Math3D_Error_State, "The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  if (v.rows() < 3) {
    lib::Set_Error(Math3D_Error_State, "Polyhedron_Volume: the vertices need 3 rows");
    return 0.0f;
  }
  if (too_many("Polyhedron_Volume", n, v.cols(), "vertices")) return 0.0f;
  // Vertices relative to the inner point.
  auto q = [&](int i) { return Vector3<float>{v(1, i) - c[0], v(2, i) - c[1], v(3, i) - c[2]}; };
  float vol = 0;
  for (int i = 1; i <= n - 2; ++i) {
    const Vector3<float> qi = q(i);
    for (int j = i + 1; j <= n - 1; ++j) {
      const Vector3<float> qj = q(j);
      for (int k = j + 1; k <= n; ++k) {
        const Vector3<float> N = Cross_Product_Real(minus(qj, qi), minus(q(k), qi));
        const float area = length(N) / 2.0f;
        if (!(area > 0.0f)) continue;  // three vertices on one line: no triangle
        const float h = 0.5f * dot(qi, N) / area;
        if (std::fabs(h) < 1.0e-5f) continue;  // the triangle's plane holds the inner point
        float G = 3.0f;
        bool face = true;
        for (int mm = 1; mm <= n && face; ++mm) {
          if (mm == i || mm == j || mm == k) continue;
          const float t = 0.5f * dot(minus(qi, q(mm)), N) / area * h;
          if (t < -0.001f)
            face = false;  // a vertex beyond the plane: not a face
          else if (std::fabs(t) < 0.001f)
            G = 6.0f;  // a fourth vertex on the face: each of its triangles counts half
        }
        if (face) vol += area * std::fabs(h) / G;
      }
    }
  }
  return vol;
}

void Diagonalize_3x3_Symmetric(const Matrix3<float>& a, Vector3<float>& e, Matrix3<float>& v) {
  Reset_Math3D_Error();
  Matrix3<float> W;
  for (int i = 1; i <= 3; ++i)
    for (int j = i; j <= 3; ++j) W(i, j) = W(j, i) = a(i, j);
  v = Matrix3<float>::identity();
  float s0 = W(1, 1) * W(1, 1) + W(2, 2) * W(2, 2) + W(3, 3) * W(3, 3);
  const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  for (int sweep = 1; sweep <= 50; ++sweep) {
    for (const auto& pq : pairs) {
      const int p = pq[0], q = pq[1];
      const float J = W(p, p) - W(q, q), Nw = W(p, q);
      float cs, sn;
      if (std::fabs(J) <= 1.0e-7f) {
        cs = sn = 0.70710677f;
      } else if (std::fabs(Nw) <= 1.0e-7f) {
        W(p, q) = W(q, p) = 0.0f;
        continue;
      } else {
        const float t = 2.0f * Nw * std::fabs(J) / J;
        const float O = std::sqrt(J * J + t * t);
        cs = std::sqrt((std::fabs(J) / O + 1.0f) / 2.0f);
        sn = t / (2.0f * cs * O);
      }
      Matrix3<float> R = Matrix3<float>::identity();
      R(p, p) = cs;
      R(p, q) = R(q, p) = sn;
      R(q, q) = -cs;
      Matrix3<float> RW, RWR, vR;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          for (int k = 1; k <= 3; ++k) RW(i, j) += R(i, k) * W(k, j);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          for (int k = 1; k <= 3; ++k) {
            RWR(i, j) += RW(i, k) * R(k, j);
            vR(i, j) += v(i, k) * R(k, j);
          }
      W = RWR;
      v = vR;
      W(p, q) = W(q, p) = 0.0f;
    }
    const float s1 = W(1, 1) * W(1, 1) + W(2, 2) * W(2, 2) + W(3, 3) * W(3, 3);
    // s1 = 0 only for the zero matrix, which is diagonal already (0/0 would
    // otherwise never pass the test).
    const bool zero = s1 == 0.0f && W(1, 2) == 0.0f && W(1, 3) == 0.0f && W(2, 3) == 0.0f;
    if (zero || 1.0f - s0 / s1 <= 1.0e-7f) {
      e = {W(1, 1), W(2, 2), W(3, 3)};
      return;
    }
    s0 = s1;
  }
  e = {W(1, 1), W(2, 2), W(3, 3)};
  lib::Set_Error(Math3D_Error_State, " Convergence not reached in diagonalization ");
}

}  // namespace math3d
