/*
 * Turns two vectors of a plane into a Cartesian frame laid in it and into a list of primitive
 * vectors no longer than a limit. The presence of a mode picks the metric, GD with one and GR
 * without; the mode's text is never read. Plane_Lattice_Candidates and Get_Plane_Lattice_Vectors
 * take their search box from the same bounds function, so the count and the search agree. The
 * search filters candidates with the metric first, then maps the survivors through the frame
 * matrix. Matrices are indexed from 1 and vectors from 0, hence the shifted subscripts.
 */
#include "calculators/crystal_calculator/plane_lattice.h"

#include <algorithm>
#include <cmath>

#include "calculators/crystal_calculator/geometry_answers.h"
#include "library/math/math_core.h"
#include "library/math/number_theory.h"

namespace qv::crystal_calculator {

namespace {

// The metric tensor in use, in double precision.
Matrix3d metric_of(const cell::Cell_Type& cell, bool direct) {
  const auto& g = direct ? cell.GD : cell.GR;
  Matrix3d d;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d(i, j) = g(i, j);
  return d;
}

// u . G v and sqrt(v . G v), the metric products of the cell module in
// double precision.
double product(const Vector3d& u, const Vector3d& v, const Matrix3d& g) {
  double s = 0.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += u[i - 1] * g(i, j) * v[j - 1];
  return s;
}
// Rounding can leave v . G v slightly below zero for a very short vector; the floor at 0 keeps the
// square root from giving a NaN.
double norm(const Vector3d& v, const Matrix3d& g) { return std::sqrt(std::max(0.0, product(v, v, g))); }
Vector3d real(const std::array<int, 3>& v) { return Vector3d{double(v[0]), double(v[1]), double(v[2])}; }
double norm(const std::array<int, 3>& v, const Matrix3d& g) { return norm(real(v), g); }

double determinant(const Matrix3d& a) {
  return a(1, 1) * (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) - a(1, 2) * (a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1)) +
         a(1, 3) * (a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1));
}

double triple(const Vector3d& a, const Vector3d& b, const Vector3d& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The search bounds m1, m2 and the length limit; false when unusable.
bool bounds(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value, const cell::Cell_Type& cell,
            bool direct, long long& m1, long long& m2, double& limit) {
  const Matrix3d g = metric_of(cell, direct);
  limit = direct ? double(value) : 1.0 / double(value);
  const double n1 = norm(e1, g), n2 = norm(e2, g);
  // The negated comparisons also reject a NaN, which a plain "limit < 0" would let through. In
  // reciprocal mode a value of 0 makes the limit infinite and ends here.
  if (!(limit >= 0.0) || !std::isfinite(limit) || !(n1 > 0.0) || !(n2 > 0.0)) return false;
  const double b1 = std::round(limit / n1), b2 = std::round(limit / n2);
  // Past this the candidate count alone is beyond any search.
  if (!(b1 < 1.0e9) || !(b2 < 1.0e9)) return false;
  m1 = static_cast<long long>(b1);
  m2 = static_cast<long long>(b2);
  return true;
}

}  // namespace

// No metric enters the product, so u and v must already be Cartesian, like the cart entries of the
// list.
double Angle_From_Norms(const Vector3d& u, double lu, const Vector3d& v, double lv) {
  double d = 0.0;
  for (int i = 0; i < 3; ++i) d += u[i] * v[i];
  d = d / lu / lv;
  // Rounding can push the cosine of parallel vectors just past 1, where the arc cosine has no
  // value.
  d = std::max(-1.0, std::min(1.0, d));
  return math::Acos_Degrees(d);
}

void Get_Plane_Frame_Matrix(const Vector3d& e1, const Vector3d& e2, const cell::Cell_Type& cell, Matrix3d& m,
                            std::optional<std::string_view> mode) {
  m = Matrix3d{};
  const Matrix3d g = metric_of(cell, mode.has_value());
  const double a1 = norm(e1, g), a2 = norm(e2, g), s12 = product(e1, e2, g);
  const double cg = s12 / (a1 * a2);
  const double sg = std::sqrt(1.0 - std::min(1.0, cg * cg));
  const Vector3d c1{a1, 0.0, 0.0}, c2{a2 * cg, a2 * sg, 0.0};
  static constexpr int candidates[16][3] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {1, 1, 0},  {1, 0, 1},   {0, 1, 1},
                                            {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}, {1, 1, 1},  {-1, 1, 1},  {1, -1, 1},
                                            {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
  Vector3d e3{1.0, -1.0, -1.0};
  double t = triple(e1, e2, e3);
  // A third vector off the plane is needed to invert the basis. For integer e1 and e2 the triple
  // product is an integer, so 0.1 separates zero from the rest. With e1 = (1,0,0) and e2 = (0,1,0)
  // the first two candidates give 0 and (0,0,1) gives 1. A negative product flips the candidate,
  // which keeps the three vectors right-handed.
  for (const auto& c : candidates) {
    const Vector3d v{double(c[0]), double(c[1]), double(c[2])};
    const double tv = triple(e1, e2, v);
    if (tv > 0.1) {
      e3 = v;
      t = tv;
      break;
    }
    if (-tv > 0.1) {
      e3 = Vector3d{-v[0], -v[1], -v[2]};
      t = -tv;
      break;
    }
  }
  const double a3 = norm(e3, g);
  const double x3 = product(e1, e3, g) / a1;
  // Height of e3 above the plane: the cell volume spanned by the three vectors over the area
  // spanned by e1 and e2.
  const double z3 = std::fabs(t) * std::sqrt(determinant(g)) / (a1 * a2 * sg);
  // The non-negative root is taken; vectors of the plane are combinations of e1 and e2 alone, so
  // their images do not depend on it.
  const double y3 = a3 * std::sqrt(std::max(0.0, 1.0 - (x3 / a3) * (x3 / a3) - (z3 / a3) * (z3 / a3)));
  const Vector3d c3{x3, y3, z3};
  Matrix3d b;
  for (int j = 1; j <= 3; ++j) {
    b(1, j) = e1[j - 1];
    b(2, j) = e2[j - 1];
    b(3, j) = e3[j - 1];
  }
  // The rows of b are the basis vectors, so the sum below builds the one matrix m with m e1 = c1,
  // m e2 = c2 and m e3 = c3.
  const Matrix3d bi = math3d::Inverse_3x3_Or_Zero(b);
  const Vector3d* c[3] = {&c1, &c2, &c3};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 3; ++k) s += bi(j, k) * (*c[k - 1])[i - 1];
      m(i, j) = s;
    }
  // A zero or parallel pair: nothing in the plane to map.
  bool finite = true;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) finite = finite && std::isfinite(m(i, j));
  if (!finite) m = Matrix3d{};
}

long long Plane_Lattice_Candidates(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value,
                                   const cell::Cell_Type& cell, bool direct) {
  long long m1 = 0, m2 = 0;
  double limit = 0.0;
  if (!bounds(e1, e2, value, cell, direct, m1, m2, limit)) return -1;
  // Each index runs from -(m + 1) to m + 1, and the pair 0 0 is left out. Lengths 3 and 4 with
  // limit 10 give m1 = 3 and m2 = 3, hence 9 * 9 - 1 = 80.
  return (2 * m1 + 3) * (2 * m2 + 3) - 1;
}

void Get_Plane_Lattice_Vectors(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value,
                               const cell::Cell_Type& cell, Plane_Vector_List_Type& list,
                               std::optional<std::string_view> mode) {
  list = Plane_Vector_List_Type{};
  const bool direct = mode.has_value();
  long long m1 = 0, m2 = 0;
  double limit = 0.0;
  if (!bounds(e1, e2, value, cell, direct, m1, m2, limit)) return;
  if ((2 * m1 + 3) * (2 * m2 + 3) - 1 > geometry_answers::Max_Search) return;
  const Matrix3d g = metric_of(cell, direct);
  Matrix3d m;
  Get_Plane_Frame_Matrix(real(e1), real(e2), cell, m, mode);
  for (long long i1 = -(m1 + 1); i1 <= m1 + 1; ++i1)
    for (long long i2 = -(m2 + 1); i2 <= m2 + 1; ++i2) {
      if (i1 == 0 && i2 == 0) continue;
      std::array<long long, 3> w{};
      for (int k = 0; k < 3; ++k) w[k] = i1 * e1[k] + i2 * e2[k];
      // The sums are formed in 64 bits and checked before they are narrowed to int.
      if (std::any_of(w.begin(), w.end(), [](long long x) { return x > 2147483647LL || x < -2147483647LL; })) continue;
      const std::array<int, 3> p{int(w[0]), int(w[1]), int(w[2])};
      if (!math::Is_Coprime_Vector(lib::Vector_View<const int>(p.data(), 3))) continue;
      if (!(norm(p, g) <= limit)) continue;
      list.index.push_back(p);
    }
  list.count = static_cast<int>(list.index.size());
  for (const auto& p : list.index) {
    Vector3d c{};
    for (int i = 1; i <= 3; ++i) c[i - 1] = m(i, 1) * p[0] + m(i, 2) * p[1] + m(i, 3) * p[2];
    list.cart.push_back(c);
    // Pushed in the order of index, so entry i of index, cart and length describes the same
    // vector.
    list.length.push_back(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
  }
}

}  // namespace qv::crystal_calculator
