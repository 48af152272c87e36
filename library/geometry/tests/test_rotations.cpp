/*
 * Checks the rotation helpers: Euler and diffractometer angles, axis and angle, rotations between
 * vectors, and the small angle and distance functions beside them. Most rotation tests are round
 * trips that take a matrix apart, rebuild it from the result and compare elements with max_diff,
 * because different angles can describe one rotation. Geometry_Error_State keeps its flag from
 * earlier calls, so tests that read it after a decomposition call Reset_Geometry_Error first. The
 * state belongs to the thread that made the call.
 */
#include "library/geometry/rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "library/structure/cell_conversions.h"

using namespace qv;
using geometry::Matrix3;
using geometry::Vector3;

namespace {

// Matrix3 is indexed from 1 here, whereas Vector3 is indexed from 0, which matters when the two
// meet in rotate.
Matrix3 product(const Matrix3& a, const Matrix3& b) {
  Matrix3 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return r;
}

float max_diff(const Matrix3& a, const Matrix3& b) {
  float m = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m = std::max(m, std::fabs(a(i, j) - b(i, j)));
  return m;
}

Vector3 rotate(const Matrix3& m, const Vector3& v) {
  return {m(1, 1) * v[0] + m(1, 2) * v[1] + m(1, 3) * v[2], m(2, 1) * v[0] + m(2, 2) * v[1] + m(2, 3) * v[2],
          m(3, 1) * v[0] + m(3, 2) * v[1] + m(3, 3) * v[2]};
}

// Rz(-omega) Ry(chi) Rz(-phi), angles in degrees.
Matrix3 diffractometer(float omega, float chi, float phi) {
  return product(product(geometry::Make_Rotation_Z(-omega, "D"), geometry::Make_Rotation_Y(chi, "D")),
                 geometry::Make_Rotation_Z(-phi, "D"));
}

}  // namespace

TEST(Rotations, EulerAnglesRebuildTheirMatrix) {
  std::mt19937 rng(110);
  // Uniform on the rotation group: cos(theta) uniform in [-1, 1].
  std::uniform_real_distribution<float> u(-180, 180), ct(-1, 1);
  for (int n = 0; n < 1000; ++n) {
    const float theta_in = static_cast<float>(std::acos(ct(rng)) * 57.29577951308232);
    // C++ leaves open which of the two u(rng) calls runs first, so phi and chi may swap values
    // between compilers. The round trip holds either way.
    const Matrix3 m = geometry::Make_Euler_Matrix(u(rng), theta_in, u(rng), "D");
    float phi = 0, theta = 0, chi = 0;
    geometry::Reset_Geometry_Error();
    geometry::Get_PhiTheChi(m, phi, theta, chi, "D");
    ASSERT_FALSE(geometry::Geometry_Error_State.flag);
    EXPECT_LT(max_diff(geometry::Make_Euler_Matrix(phi, theta, chi, "D"), m), 1e-5) << n;
    float om = 0, ch = 0, ph = 0;
    geometry::Get_OmegaChiPhi(m, om, ch, ph, "D");
    // Negating chi and adding 180 degrees to both omega and phi gives the same matrix; the routine
    // settles on the solution with chi not negative.
    EXPECT_GE(ch, 0.0f);
    EXPECT_LT(max_diff(diffractometer(om, ch, ph), m), 1e-5) << n;
  }
}

TEST(Rotations, DegenerateEulerAnglesKeepTheirSense) {
  for (float theta : {0.0f, 180.0f})
    for (float chi_in : {-30.0f, 130.0f}) {
      // At theta 0 or 180, phi and chi turn about the same axis and cannot be separated. The
      // routine returns phi = 0 and puts the whole turn into chi, sign included.
      const Matrix3 m = geometry::Make_Euler_Matrix(0, theta, chi_in, "D");
      float phi = 9, th = 9, chi = 9;
      geometry::Get_PhiTheChi(m, phi, th, chi, "D");
      EXPECT_EQ(phi, 0.0f);
      EXPECT_NEAR(chi, chi_in, 1e-4) << theta;
      EXPECT_LT(max_diff(geometry::Make_Euler_Matrix(phi, th, chi, "D"), m), 1e-5) << theta << " " << chi_in;
    }
  // The same degeneracy for the diffractometer angles: omega becomes 0 and phi carries the full 30
  // degrees.
  for (float chi_in : {0.0f, 180.0f}) {
    const Matrix3 m = diffractometer(0, chi_in, 30);
    float om = 9, ch = 9, ph = 9;
    geometry::Get_OmegaChiPhi(m, om, ch, ph, "D");
    EXPECT_EQ(om, 0.0f);
    EXPECT_NEAR(ph, 30.0f, 1e-4) << chi_in;
    EXPECT_LT(max_diff(diffractometer(om, ch, ph), m), 1e-5) << chi_in;
  }
  float a = 1, b = 2, c = 3;
  geometry::Get_PhiTheChi(Matrix3::identity(), a, b, c);
  EXPECT_EQ(a + b + c, 0.0f);
}

TEST(Rotations, NonOrthogonalMatricesAreRefused) {
  Matrix3 m = Matrix3::identity();
  // The first column becomes (1.01, 1.01, 0), which is neither of unit length nor perpendicular to
  // the second.
  m(1, 1) = m(2, 1) = 1.01f;
  float a = 5, b = 6, c = 7;
  geometry::Reset_Geometry_Error();
  geometry::Get_PhiTheChi(m, a, b, c);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(),
            " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
  // A refused matrix leaves the output angles as the caller set them.
  EXPECT_EQ(a, 5.0f);
  geometry::Reset_Geometry_Error();
  geometry::Get_OmegaChiPhi(m, a, b, c);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(),
            " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!");
}

TEST(Rotations, AxisAndAngleGiveTheMatrixBack) {
  Vector3 axis;
  float angle = 0;
  geometry::Get_Axis_Angle_From_Matrix(geometry::Make_Rotation_Z(90, "D"), axis, angle);
  EXPECT_NEAR(angle, 90, 1e-4);
  // The axis is not normalised. For this turn its length is m(2,1) - m(1,2) = 1 - (-1) = 2, so a
  // caller who needs a unit vector must scale it.
  EXPECT_NEAR(axis[2], 2.0f, 1e-6);
  std::mt19937 rng(14);
  std::normal_distribution<float> g;
  std::uniform_real_distribution<float> w(1, 179);
  // A half turn has a symmetric matrix, so the differences of opposite elements vanish and give no
  // axis. The opposite axis is also equally valid there, hence the comparison of rebuilt matrices
  // instead of axes.
  std::vector<std::pair<Vector3, float>> cases = {{{0, 1, -1}, 180}, {{1, 0, 0}, 180}, {{1, -2, 3}, 180},
                                                  {{0, 0, -1}, 180}, {{-1, 1, 1}, 45}};
  for (int n = 0; n < 200; ++n) cases.push_back({{g(rng), g(rng), g(rng)}, w(rng)});
  for (const auto& [ax, ang] : cases) {
    const Matrix3 r = cell::Make_Axis_Rotation_Matrix(ax, ang);
    geometry::Get_Axis_Angle_From_Matrix(r, axis, angle);
    EXPECT_NEAR(angle, ang, 2e-2);
    EXPECT_LT(max_diff(cell::Make_Axis_Rotation_Matrix(axis, angle), r), 1e-4)
        << ax[0] << " " << ax[1] << " " << ax[2] << " " << ang;
  }
}

TEST(Rotations, RotationBetweenVectors) {
  Matrix3 m;
  Vector3 axis;
  float angle = -1;
  // Directions alone count: the lengths 1 and 2 differ, yet the result is exactly the identity.
  geometry::Calc_Rotation_Between_Vectors({1, 0, 0}, {2, 0, 0}, m, &axis, &angle);
  EXPECT_EQ(m, Matrix3::identity());
  EXPECT_EQ(angle, 0.0f);
  geometry::Calc_Rotation_Between_Vectors({1, 0, 0}, {0, 1, 0}, m, &axis, &angle);
  EXPECT_LT(max_diff(m, geometry::Make_Rotation_Z(90, "D")), 1e-6);
  EXPECT_NEAR(angle, 90, 1e-5);
  EXPECT_EQ(axis, (Vector3{0, 0, 1}));
  // Antiparallel vectors: a proper half turn that takes a onto b's direction.
  for (const Vector3& a : {Vector3{1, 0, 0}, Vector3{0.3f, -2, 0.5f}, Vector3{0, 0, 4}}) {
    const Vector3 b{-3 * a[0], -3 * a[1], -3 * a[2]};
    geometry::Calc_Rotation_Between_Vectors(a, b, m, &axis, &angle);
    // Inversion would also take a to -a, but its determinant is -1. The axis is left unchecked
    // because any one perpendicular to a will do.
    EXPECT_NEAR(math3d::Determinant_3x3_Real(m), 1.0f, 1e-5);
    const Vector3 r = rotate(m, a);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], -a[i], 1e-5);
    EXPECT_EQ(angle, 180.0f);
  }
  // A general pair.
  const Vector3 a{1, 2, 3}, b{-2, 0.5f, 1};
  geometry::Calc_Rotation_Between_Vectors(a, b, m);
  const Vector3 r = rotate(m, a);
  // A rotation keeps the length of a, so b is scaled from sqrt(5.25) to sqrt(14) before comparing;
  // s is about 1.633.
  const float s = std::sqrt(14.0f) / std::sqrt(5.25f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], s * b[i], 1e-5);
}

TEST(Rotations, AnglesDistancesAndReductions) {
  // The sign is opposite to that of Torsion_and_Sigma, which gives +90 for these same four points
  // in a unit cube.
  EXPECT_NEAR(geometry::Calc_Dihedral_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}), -90.0f, 1e-5);
  EXPECT_EQ(geometry::Calc_Dihedral_Angle({1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 1}), 0.0f);
  EXPECT_NEAR(geometry::Reduce_Angle_Radians(4.0f), 4.0 - 2 * M_PI, 1e-6);
  EXPECT_NEAR(geometry::Reduce_Angle_Radians(7.0f), 0.7168147, 1e-6);
  EXPECT_EQ(geometry::Reduce_Angle_Radians(1.0f), 1.0f);
  // The float nearest to pi is slightly larger than pi, so it lies outside (-pi, pi] and wraps to
  // the lower end.
  EXPECT_NEAR(geometry::Reduce_Angle_Radians(static_cast<float>(M_PI)), -M_PI, 1e-6);
  // At 1e30 subtracting 2 pi does not change a float at all, so reduction by repeated subtraction
  // would not end. The two values near pi test both sides of the interval's edge.
  for (float x : {-100.0f, -25.0f, -18.85f, -3.1415927f, 3.1415925f, 1e6f, -1e7f, 1e30f, -3e38f}) {
    const double r = geometry::Reduce_Angle_Radians(x);
    EXPECT_TRUE(r > -M_PI && r <= M_PI) << x << " -> " << r;
  }
  const struct {
    // Results lie in [0, 1): -10.5 goes to 0.5, and 1.0 goes to 0 instead of staying.
    float x, want;
  } coords[] = {{-0.25f, 0.75f}, {1.0f, 0.0f}, {-10.5f, 0.5f}, {-123.25f, 0.75f}, {0.5f, 0.5f}};
  for (const auto& c : coords) EXPECT_FLOAT_EQ(geometry::Reduce_Coordinate_Modulo_Lattice(c.x), c.want) << c.x;

  const float u[] = {1, 0, 0}, v[] = {0, 1, 0};
  EXPECT_FLOAT_EQ(geometry::Calc_Vector_Angle_Metric(u, v), 90.0f);
  // The off-diagonal -0.5 makes the cosine between the first two axes -0.5, hence 120 degrees
  // instead of the 90 found without a metric.
  const float g[3][3] = {{1, -0.5f, 0}, {-0.5f, 1, 0}, {0, 0, 1}};
  EXPECT_NEAR(geometry::Calc_Vector_Angle_Metric(u, v, lib::Matrix_View<const float>(&g[0][0], 3, 3)), 120.0f, 1e-4);
  const int iu[] = {1, 1, 0}, iv[] = {0, 0, 2};
  EXPECT_FLOAT_EQ(geometry::Calc_Vector_Angle_Metric(iu, iv), 90.0f);
  EXPECT_NEAR(geometry::Calc_Point_Distance({1, 90, 0}, {1, 90, 90}, "S"), std::sqrt(2.0f), 1e-6);
  // An unknown coordinate-system letter yields 0 instead of a distance.
  EXPECT_EQ(geometry::Calc_Point_Distance({1, 2, 3}, {4, 5, 6}, "X"), 0.0f);
  EXPECT_NEAR(geometry::Calc_Point_Distance({1, 2, 3}, {4, 6, 3}), 5.0f, 1e-6);
  cell::Cell_Type c;
  cell::Set_Cell_Params({4, 5, 6}, {90, 90, 90}, c);
  // The separation is 0.5 * 4 = 2 along a and 0.5 * 6 = 3 along c, so sqrt(4 + 9).
  EXPECT_NEAR(geometry::Calc_Frac_Distance(Vector3{0, 0, 0}, Vector3{0.5f, 0, 0.5f}, c), std::sqrt(13.0f), 1e-5);
  EXPECT_NEAR(geometry::Calc_Frac_Distance(math3d::Vector3<double>{0, 0, 0}, {0.5, 0, 0.5}, c), std::sqrt(13.0),
              1e-9);
  Matrix3 xyz;
  geometry::Make_Rotation_XYZ({10, 20, 30}, xyz);
  const Matrix3 want = product(product(geometry::Make_Rotation_X(10, "D"), geometry::Make_Rotation_Y(20, "d")),
                               geometry::Make_Rotation_Z(30, "D"));
  EXPECT_LT(max_diff(xyz, want), 1e-6);
}

TEST(Rotations, FrameOfThreeAtoms) {
  cell::Cell_Type c;
  cell::Set_Cell_Params({5, 6, 7}, {80, 95, 100}, c);
  float phi = 1, theta = 2, chi = 3;
  Matrix3 f;
  geometry::Reset_Geometry_Error();
  geometry::get_euler_from_fract({0.3f, 0.1f, 0.2f}, {0.1f, 0.4f, 0.2f}, {0.1f, 0.1f, 0.1f}, c.Cr_Orth_cel, phi, theta,
                                 chi, &f, "D");
  ASSERT_FALSE(geometry::Geometry_Error_State.flag);
  Matrix3 ft;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ft(i, j) = f(j, i);
  // The transpose times the frame gives the identity when its columns are orthonormal.
  EXPECT_LT(max_diff(product(ft, f), Matrix3::identity()), 1e-6);
  EXPECT_LT(max_diff(geometry::Make_Euler_Matrix(phi, theta, chi, "D"), f), 1e-5);
  // Neither triple defines a plane: in the first x1 and x3 coincide, in the second the three
  // points lie on the cell diagonal. The preset phi must survive both.
  const struct {
    Vector3 x1, x2, x3;
  } bad[] = {{{0.1f, 0.1f, 0.1f}, {0.3f, 0.2f, 0.1f}, {0.1f, 0.1f, 0.1f}},
             {{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, {0.1f, 0.1f, 0.1f}}};
  for (const auto& b : bad) {
    phi = 11;
    geometry::Reset_Geometry_Error();
    geometry::get_euler_from_fract(b.x1, b.x2, b.x3, c.Cr_Orth_cel, phi, theta, chi);
    EXPECT_TRUE(geometry::Geometry_Error_State.flag);
    EXPECT_EQ(phi, 11.0f);
  }
}

TEST(Rotations, ErrorStateIsPerThread) {
  geometry::Reset_Geometry_Error();
  // Joining before the last check ensures the other thread has already raised its error, so a
  // shared flag would show up here.
  std::thread([] {
    Matrix3 m;
    float a, b, c;
    geometry::Get_PhiTheChi(m, a, b, c);
    EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  }).join();
  EXPECT_FALSE(geometry::Geometry_Error_State.flag);
}
