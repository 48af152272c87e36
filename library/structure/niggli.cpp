/*
 * Reduces a lattice basis to its Niggli cell by the steps A1 to A8 of Krivy and Gruber, working on
 * the six dot products of the basis vectors. The public functions differ in the form of their
 * input: each turns it into a Gruber array, hands it to reduce and converts the result back.
 * reduce also gathers the steps in an integer matrix and tests the transformation it returns
 * against the input metric. Failures are reported through Cell_Error_State, so callers have to
 * read that flag after a call.
 */
#include "library/structure/niggli.h"

#include <algorithm>
#include <cmath>

#include "library/math/math_core.h"
#include "library/structure/cell_settings.h"

namespace qv::cell {

namespace {

using Int3x3 = std::array<std::array<int, 3>, 3>;  // [row][column]

constexpr Int3x3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// m := s m (s expresses the new vectors on the current ones).
void apply(const Int3x3& s, Int3x3& m) {
  Int3x3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += s[i][k] * m[k][j];
  m = r;
}

// The metric of n in double, G(i, j) = a_i . a_j.
using Metric = std::array<std::array<double, 3>, 3>;
// xi, eta, zeta are the doubled products 2 b.c, 2 a.c, 2 a.b, hence the halves off the diagonal.
Metric metric_of(double A, double B, double C, double xi, double eta, double zeta) {
  return {{{A, zeta / 2, eta / 2}, {zeta / 2, B, xi / 2}, {eta / 2, xi / 2, C}}};
}

// True when t g t^T equals `want` within a small fraction of its diagonal.
bool reproduces(const Metric& t, const Metric& g, const Metric& want) {
  const double scale = std::max({want[0][0], want[1][1], want[2][2]});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += t[i][k] * g[k][l] * t[j][l];
      // The negated comparison makes a NaN count as a mismatch.
      if (!(std::fabs(s - want[i][j]) <= 1.0e-5 * scale)) return false;
    }
  return true;
}

// Positive leading minors mean that the six numbers belong to three independent vectors. The
// square roots and divisions in reduce, lengths_of and angles_of rely on this.
bool positive_definite(const Metric& g) {
  for (const auto& r : g)
    for (double x : r)
      if (!std::isfinite(x)) return false;
  const double m2 = g[0][0] * g[1][1] - g[0][1] * g[1][0];
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  return g[0][0] > 0.0 && g[1][1] > 0.0 && g[2][2] > 0.0 && m2 > 0.0 && det > 0.0;
}

Vector3 lengths_of(double A, double B, double C) {
  return {static_cast<float>(std::sqrt(A)), static_cast<float>(std::sqrt(B)), static_cast<float>(std::sqrt(C))};
}
Vector3 angles_of(double A, double B, double C, double xi, double eta, double zeta) {
  // cos(alpha) = b.c / (|b||c|) with b.c = xi / 2. For A = B = 16 and zeta = -16 the last line
  // gives -16 / 32 = -0.5, so gamma is 120.
  return {static_cast<float>(math::Acos_Degrees(xi / (2.0 * std::sqrt(B * C)))),
          static_cast<float>(math::Acos_Degrees(eta / (2.0 * std::sqrt(A * C)))),
          static_cast<float>(math::Acos_Degrees(zeta / (2.0 * std::sqrt(A * B))))};
}

// The Niggli matrix in double: A, B, C, b.c, a.c, a.b.
using Gruber = std::array<double, 6>;

// The core; writes its results only on success (n always). False with
// Cell_Error_State set on failure.
bool reduce(Gruber& n, Niggli_Point* point, Cell_Type* cell, Matrix3* mat) {
  double A = n[0], B = n[1], C = n[2];
  double xi = 2.0 * n[3], eta = 2.0 * n[4], zeta = 2.0 * n[5];
  const Metric g0 = metric_of(A, B, C, xi, eta, zeta);
  if (!positive_definite(g0)) {
    lib::Set_Error(Cell_Error_State, " Bad cell parameters ");
    return false;
  }
  // The tolerance grows with the geometric mean of the cell edges: A = B = C = 100 gives 1.0e-4 *
  // 10 = 1.0e-3.
  const double eps = 1.0e-4 * std::pow(A * B * C, 1.0 / 6.0);

  Int3x3 m = unit;
  bool done = false;
  // A `continue` starts again from A1, because a changed vector can upset the order or the signs.
  // done is set only by a round that passes all the later tests, and 100 rounds bound the loop.
  for (int rep = 0; rep < 100 && !done; ++rep) {
    // A1
    if (A > B + eps || (std::fabs(A - B) <= eps && std::fabs(xi) > std::fabs(eta) + eps)) {
      std::swap(A, B);
      std::swap(xi, eta);
      // A plain swap has determinant -1; reversing all three vectors as well makes it 1 and leaves
      // the dot products as they are.
      apply({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}, m);
    }
    // A2
    if (B > C + eps || (std::fabs(B - C) <= eps && std::fabs(eta) > std::fabs(zeta) + eps)) {
      std::swap(B, C);
      std::swap(eta, zeta);
      apply({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, m);
      continue;
    }
    // A3/A4. With the diagonal step diag(i, j, k) of determinant 1, xi goes
    // to i xi, eta to j eta, zeta to k zeta.
    {
      const double v[3] = {xi, eta, zeta};
      int neg = 0;
      bool small = false;
      for (double x : v) {
        if (x < -eps) ++neg;
        if (std::fabs(x) < eps) small = true;
      }
      int s[3] = {1, 1, 1};
      // An odd number of negatives, or a value near zero, leads to the form with no positive
      // value; otherwise all three become positive.
      if (neg % 2 == 1 || small) {
        int zero_at = -1;
        for (int q = 0; q < 3; ++q) {
          if (std::fabs(v[q]) < eps) zero_at = q;
          else if (v[q] > 0) s[q] = -1;
        }
        // A product near zero has no sign to protect, so its entry absorbs the odd reversal. For
        // (5, 0, -3) s is first (-1, 1, 1), then (-1, -1, 1), of determinant 1.
        if (s[0] * s[1] * s[2] < 0 && zero_at >= 0) s[zero_at] = -1;
        xi = -std::fabs(xi);
        eta = -std::fabs(eta);
        zeta = -std::fabs(zeta);
      } else {
        for (int q = 0; q < 3; ++q)
          if (v[q] < 0) s[q] = -1;
        xi = std::fabs(xi);
        eta = std::fabs(eta);
        zeta = std::fabs(zeta);
      }
      if (s[0] * s[1] * s[2] > 0) apply({{{s[0], 0, 0}, {0, s[1], 0}, {0, 0, s[2]}}}, m);
    }
    // A5
    if (std::fabs(xi) > B + eps || (std::fabs(xi - B) <= eps && 2 * eta < zeta - eps) ||
        (std::fabs(xi + B) <= eps && zeta < -eps)) {
      const int s = xi < -eps ? -1 : 1;
      // Replaces c by c - s b, which shortens it when |xi| > B. C has to be computed before xi
      // changes: B = 4, C = 9, xi = 6 gives C = 7, then xi = -2.
      C = B + C - xi * s;
      eta = eta - zeta * s;
      xi = xi - 2 * B * s;
      apply({{{1, 0, 0}, {0, 1, 0}, {0, -s, 1}}}, m);
      continue;
    }
    // A6
    if (std::fabs(eta) > A + eps || (std::fabs(eta - A) <= eps && 2 * xi < zeta - eps) ||
        (std::fabs(eta + A) <= eps && zeta < -eps)) {
      const int s = eta < -eps ? -1 : 1;
      // The same step with a in place of b: c becomes c - s a, and C again uses the old eta.
      C = A + C - eta * s;
      xi = xi - zeta * s;
      eta = eta - 2 * A * s;
      apply({{{1, 0, 0}, {0, 1, 0}, {-s, 0, 1}}}, m);
      continue;
    }
    // A7
    if (std::fabs(zeta) > A + eps || (std::fabs(zeta - A) <= eps && 2 * xi < eta - eps) ||
        (std::fabs(zeta + A) <= eps && eta < -eps)) {
      const int s = zeta < -eps ? -1 : 1;
      // Here b becomes b - s a, so the products with b, xi and zeta, change and eta does not.
      B = A + B - zeta * s;
      xi = xi - eta * s;
      zeta = zeta - 2 * A * s;
      apply({{{1, 0, 0}, {-s, 1, 0}, {0, 0, 1}}}, m);
      continue;
    }
    // A8
    const double S = xi + eta + zeta + A + B;
    // S is the change in C when c is replaced by a + b + c, so a negative S means a shorter
    // vector. With A = B = 4 and xi = eta = zeta = -3, S is -1.
    if (S < -eps || (std::fabs(S) < eps && 2 * (A + eta) + zeta > eps)) {
      C = A + B + C + xi + eta + zeta;
      eta = 2 * A + eta + zeta;
      xi = 2 * B + xi + zeta;
      apply({{{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}}, m);
      continue;
    }
    done = true;
  }
  // Written back before the limit is tested, so n holds the last values reached even when the loop
  // did not finish.
  n = {A, B, C, xi / 2, eta / 2, zeta / 2};
  if (!done) {
    lib::Set_Error(Cell_Error_State, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return false;
  }
  if (point) *point = {static_cast<float>(A / C), static_cast<float>(B / C), static_cast<float>(xi / C),
                       static_cast<float>(eta / C), static_cast<float>(zeta / C)};
  // The matrix is worked out only along with a cell; asked for alone, it is left unset.
  if (!cell) return true;
  Cell_Type reduced;
  Set_Cell_Params(lengths_of(A, B, C), angles_of(A, B, C, xi, eta, zeta), reduced);
  if (Cell_Error_State.flag) return false;
  if (mat) {
    const Metric want = metric_of(A, B, C, xi, eta, zeta);
    Cell_Type input;
    Set_Cell_Params(lengths_of(g0[0][0], g0[1][1], g0[2][2]),
                    angles_of(g0[0][0], g0[1][1], g0[2][2], 2 * g0[1][2], 2 * g0[0][2], 2 * g0[0][1]), input);
    Matrix3 found;
    bool ok = false;
    if (!Cell_Error_State.flag) {
      const std::array<float, 6> target{reduced.Lengths[0], reduced.Lengths[1], reduced.Lengths[2],
                                        reduced.Angles[0], reduced.Angles[1], reduced.Angles[2]};
      Find_Cell_Transformation(input, target, found, ok, 0.3f);
    }
    // An error from the search is not final, since the product of the steps can still serve. The
    // flag was clear before this block, so no earlier error is lost.
    lib::Clear_Error(Cell_Error_State);
    Metric tf{}, tm{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        tf[i][j] = found(i + 1, j + 1);
        tm[i][j] = m[i][j];
      }
    // A matrix is accepted only if it carries the input metric into the reduced one; both
    // candidates have to pass this test.
    if (!(ok && reproduces(tf, g0, want))) {
      // The search finds nothing for strongly skewed bases: the product of the steps.
      if (!reproduces(tm, g0, want)) {
        lib::Set_Error(Cell_Error_State, " The Niggli matrix does not reproduce the reduced cell!");
        return false;
      }
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) found(i, j) = static_cast<float>(m[i - 1][j - 1]);
    }
    *mat = found;
  }
  *cell = reduced;
  return true;
}

// Keeps the order of Gruber, with b.c before a.c and a.b; GD counts from 1.
Gruber from_metric(const Matrix3& gd) { return {gd(1, 1), gd(2, 2), gd(3, 3), gd(2, 3), gd(1, 3), gd(1, 2)}; }

}  // namespace

// The flag must be clear on entry: unlike the other entry points this one does not reset it, and
// reduce gives up on a set flag once a cell is asked for.
void Niggli_Cell_NiggliMat(Niggli_Matrix& n, Niggli_Point* point, Cell_Type* cell, Matrix3* m) {
  Gruber g{n[0][0], n[0][1], n[0][2], n[1][0], n[1][1], n[1][2]};
  reduce(g, point, cell, m);
  n[0] = {static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2])};
  n[1] = {static_cast<float>(g[3]), static_cast<float>(g[4]), static_cast<float>(g[5])};
}

void Niggli_Reduce_Parameters(std::array<float, 6>& par, Niggli_Point* point, Cell_Type* cell, Matrix3* m) {
  Reset_Cell_Error();
  const double a = par[0], b = par[1], c = par[2];
  constexpr double rad = 0.017453292519943295;
  Gruber n{a * a, b * b, c * c, b * c * std::cos(par[3] * rad), a * c * std::cos(par[4] * rad),
           a * b * std::cos(par[5] * rad)};
  // The results go into locals first, so a failure inside reduce leaves the caller's par, point,
  // cell and m as they were.
  Niggli_Point p;
  Cell_Type red;
  Matrix3 mm;
  if (!reduce(n, &p, cell ? &red : nullptr, m ? &mm : nullptr)) return;
  const double A = n[0], B = n[1], C = n[2];
  const Vector3 l = lengths_of(A, B, C), ang = angles_of(A, B, C, 2.0 * n[3], 2.0 * n[4], 2.0 * n[5]);
  par = {l[0], l[1], l[2], ang[0], ang[1], ang[2]};
  if (point) *point = p;
  if (cell) *cell = red;
  if (m && cell) *m = mm;
}

void Niggli_Reduce_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma, Niggli_Point* point,
                           Cell_Type* cell, Matrix3* m) {
  Reset_Cell_Error();
  // Each angle must be at least a degree smaller than the sum of the other two: 50, 50, 100 is
  // refused because 101 > 100.
  if (gamma + 1 > alpha + beta || beta + 1 > alpha + gamma || alpha + 1 > beta + gamma) {
    lib::Set_Error(Cell_Error_State, " The provided angles cannot set a unit cell!");
    return;
  }
  Cell_Type in;
  Set_Cell_Params({a, b, c}, {alpha, beta, gamma}, in);
  if (Cell_Error_State.flag) return;
  Gruber n = from_metric(in.GD);
  Niggli_Point p;
  Cell_Type red;
  Matrix3 mm;
  if (!reduce(n, &p, &red, m ? &mm : nullptr)) return;
  if (point) *point = p;
  if (m) *m = mm;
  // With a cell given the six scalars keep their input values; without one they receive the
  // reduced cell.
  if (cell) {
    *cell = red;
  } else {
    a = red.Lengths[0], b = red.Lengths[1], c = red.Lengths[2];
    alpha = red.Angles[0], beta = red.Angles[1], gamma = red.Angles[2];
  }
}

void Niggli_Reduce_Cell(Cell_Type& cell, Niggli_Point* point, Cell_Type* reduced, Matrix3* m) {
  Reset_Cell_Error();
  const Cell_Type in = cell;
  // The reduction starts from the metric GD, not from the lengths and angles, so the record must
  // be consistent.
  Gruber n = from_metric(in.GD);
  Niggli_Point p;
  Cell_Type red;
  Matrix3 mm;
  if (!reduce(n, &p, &red, m ? &mm : nullptr)) return;
  if (point) *point = p;
  if (m) *m = mm;
  if (reduced) *reduced = red;
  else cell = red;
}

void Niggli_Reduce_Vectors(const Vector3& a, const Vector3& b, const Vector3& c, Niggli_Point* point, Cell_Type* cell,
                           Matrix3* m) {
  Reset_Cell_Error();  // a flag left by an earlier call must not abort this one
  // The sign of the triple product is ignored, so a left-handed set is accepted too.
  if (std::fabs(math3d::Triple_Product_Real(a, b, c)) < 1.0e-4f) {
    lib::Set_Error(Cell_Error_State, " The three input vectors are nor linearly independent!");
    return;
  }
  auto dot = [](const Vector3& u, const Vector3& v) {
    // Widening before the multiplication keeps each float product exact.
    return static_cast<double>(u[0]) * v[0] + static_cast<double>(u[1]) * v[1] + static_cast<double>(u[2]) * v[2];
  };
  Gruber n{dot(a, a), dot(b, b), dot(c, c), dot(b, c), dot(c, a), dot(a, b)};
  Niggli_Point p;
  Cell_Type red;
  Matrix3 mm;
  if (!reduce(n, &p, cell ? &red : nullptr, m ? &mm : nullptr)) return;
  if (point) *point = p;
  if (cell) *cell = red;
  if (m && cell) *m = mm;
}

}  // namespace qv::cell
