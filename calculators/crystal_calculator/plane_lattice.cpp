#include "calculators/crystal_calculator/plane_lattice.h"

#include <algorithm>
#include <cmath>

#include "calculators/crystal_calculator/geometry_answers.h"
#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/math/number_theory.h"

namespace qv::crystal_calculator {

namespace {

const Matrix3f& metric_of(const cell::Cell_Type& cell, bool direct) { return direct ? cell.GD : cell.GR; }

float norm(const Vector3f& v, const Matrix3f& g) {
  return math::Metric_Norm(lib::Vector_View<const float>(v.data(), 3), g.view());
}
float norm(const std::array<int, 3>& v, const Matrix3f& g) {
  return math::Metric_Norm(lib::Vector_View<const int>(v.data(), 3), g.view());
}
float product(const Vector3f& u, const Vector3f& v, const Matrix3f& g) {
  return math::Metric_Scalar_Product(lib::Vector_View<const float>(u.data(), 3), lib::Vector_View<const float>(v.data(), 3),
                                     g.view());
}

// The search bounds m1, m2 and the length limit; false when unusable.
bool bounds(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value, const cell::Cell_Type& cell,
            bool direct, long long& m1, long long& m2, float& limit) {
  const Matrix3f& g = metric_of(cell, direct);
  limit = direct ? value : 1.0f / value;
  const float n1 = norm(e1, g), n2 = norm(e2, g);
  if (!(limit >= 0.0f) || !std::isfinite(limit) || !(n1 > 0.0f) || !(n2 > 0.0f)) return false;
  const double b1 = std::round(static_cast<double>(limit) / n1), b2 = std::round(static_cast<double>(limit) / n2);
  // Past this the candidate count alone is beyond any search.
  if (!(b1 < 1.0e9) || !(b2 < 1.0e9)) return false;
  m1 = static_cast<long long>(b1);
  m2 = static_cast<long long>(b2);
  return true;
}

}  // namespace

float Angle_From_Norms(const Vector3f& u, float lu, const Vector3f& v, float lv) {
  float d = 0.0f;
  for (int i = 0; i < 3; ++i) d += u[i] * v[i];
  d = d / lu / lv;
  d = std::max(-1.0f, std::min(1.0f, d));
  return math::Acos_Degrees(d);
}

void Get_Plane_Frame_Matrix(const Vector3f& e1, const Vector3f& e2, const cell::Cell_Type& cell, Matrix3f& m,
                            std::optional<std::string_view> mode) {
  m = Matrix3f{};
  const Matrix3f& g = metric_of(cell, mode.has_value());
  const float a1 = norm(e1, g), a2 = norm(e2, g), s12 = product(e1, e2, g);
  const float cg = s12 / (a1 * a2);
  const float sg = std::sqrt(1.0f - std::min(1.0f, cg * cg));
  const Vector3f c1{a1, 0.0f, 0.0f}, c2{a2 * cg, a2 * sg, 0.0f};
  static constexpr int candidates[16][3] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {1, 1, 0},  {1, 0, 1},   {0, 1, 1},
                                            {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}, {1, 1, 1},  {-1, 1, 1},  {1, -1, 1},
                                            {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
  Vector3f e3{1.0f, -1.0f, -1.0f};
  float t = math3d::Triple_Product_Real(e1, e2, e3);
  for (const auto& c : candidates) {
    const Vector3f v{float(c[0]), float(c[1]), float(c[2])};
    const float tv = math3d::Triple_Product_Real(e1, e2, v);
    if (tv > 0.1f) {
      e3 = v;
      t = tv;
      break;
    }
    if (-tv > 0.1f) {
      e3 = Vector3f{-v[0], -v[1], -v[2]};
      t = -tv;
      break;
    }
  }
  const float a3 = norm(e3, g);
  const float x3 = product(e1, e3, g) / a1;
  const float z3 = std::fabs(t) * std::sqrt(math3d::Determinant_3x3_Real(g)) / (a1 * a2 * sg);
  const float y3 = a3 * std::sqrt(std::max(0.0f, 1.0f - (x3 / a3) * (x3 / a3) - (z3 / a3) * (z3 / a3)));
  const Vector3f c3{x3, y3, z3};
  Matrix3f b;
  for (int j = 1; j <= 3; ++j) {
    b(1, j) = e1[j - 1];
    b(2, j) = e2[j - 1];
    b(3, j) = e3[j - 1];
  }
  const Matrix3f bi = math3d::Inverse_3x3_Or_Zero(b);
  const Vector3f* c[3] = {&c1, &c2, &c3};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      for (int k = 1; k <= 3; ++k) s += bi(j, k) * (*c[k - 1])[i - 1];
      m(i, j) = s;
    }
  // A zero or parallel pair: nothing in the plane to map.
  bool finite = true;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) finite = finite && std::isfinite(m(i, j));
  if (!finite) m = Matrix3f{};
}

long long Plane_Lattice_Candidates(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value,
                                   const cell::Cell_Type& cell, bool direct) {
  long long m1 = 0, m2 = 0;
  float limit = 0.0f;
  if (!bounds(e1, e2, value, cell, direct, m1, m2, limit)) return -1;
  return (2 * m1 + 3) * (2 * m2 + 3) - 1;
}

void Get_Plane_Lattice_Vectors(const std::array<int, 3>& e1, const std::array<int, 3>& e2, float value,
                               const cell::Cell_Type& cell, Plane_Vector_List_Type& list,
                               std::optional<std::string_view> mode) {
  list = Plane_Vector_List_Type{};
  const bool direct = mode.has_value();
  long long m1 = 0, m2 = 0;
  float limit = 0.0f;
  if (!bounds(e1, e2, value, cell, direct, m1, m2, limit)) return;
  if ((2 * m1 + 3) * (2 * m2 + 3) - 1 > geometry_answers::Max_Search) return;
  const Matrix3f& g = metric_of(cell, direct);
  Matrix3f m;
  Get_Plane_Frame_Matrix(Vector3f{float(e1[0]), float(e1[1]), float(e1[2])}, Vector3f{float(e2[0]), float(e2[1]), float(e2[2])},
                         cell, m, mode);
  for (long long i1 = -(m1 + 1); i1 <= m1 + 1; ++i1)
    for (long long i2 = -(m2 + 1); i2 <= m2 + 1; ++i2) {
      if (i1 == 0 && i2 == 0) continue;
      std::array<long long, 3> w{};
      for (int k = 0; k < 3; ++k) w[k] = i1 * e1[k] + i2 * e2[k];
      if (std::any_of(w.begin(), w.end(), [](long long x) { return x > 2147483647LL || x < -2147483647LL; })) continue;
      const std::array<int, 3> p{int(w[0]), int(w[1]), int(w[2])};
      if (!math::Is_Coprime_Vector(lib::Vector_View<const int>(p.data(), 3))) continue;
      if (!(norm(p, g) <= limit)) continue;
      list.index.push_back(p);
    }
  list.count = static_cast<int>(list.index.size());
  for (const auto& p : list.index) {
    Vector3f c{};
    for (int i = 1; i <= 3; ++i) c[i - 1] = m(i, 1) * float(p[0]) + m(i, 2) * float(p[1]) + m(i, 3) * float(p[2]);
    list.cart.push_back(c);
    list.length.push_back(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
  }
}

}  // namespace qv::crystal_calculator
