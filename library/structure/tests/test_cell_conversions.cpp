/*
 * Checks the conversions that start from a finished cell record: vectors to Cartesian axes,
 * displacement tensors between the U, B and beta forms, axis rotations, and the derivatives of the
 * orthogonalisation matrix. Expected values come from a reference table, from simple cells worked
 * out by hand, or from finite differences of Make_Orthogonal_Frame. Each test builds its cell
 * first, since the conversions take their geometry from the record.
 */
#include "library/structure/cell_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qv;
using cell::Cell_Type;
using cell::Matrix3;
using cell::Tensor6;
using cell::Vector3;

namespace {

// The error state is not looked at here, so callers must pass parameters that form a cell.
Cell_Type make_cell(float a, float b, float c, float al, float be, float ga, std::string_view frame = "A") {
  Cell_Type cl;
  cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cl, frame);
  return cl;
}

// The floor of 1e-12 keeps the quotient finite when the wanted value is zero.
double rel(double got, double want) { return std::fabs(got - want) / std::max(std::fabs(want), 1e-12); }

// Relative to the largest component of the tensor: small off-diagonal
// components carry the rounding of the large ones.
double rel6(const Tensor6& got, const Tensor6& want, int k) {
  // The wanted tensor needs at least one component other than zero, or the scale is zero.
  double scale = 0;
  for (float w : want) scale = std::max(scale, std::fabs(static_cast<double>(w)));
  return std::fabs(static_cast<double>(got[k]) - want[k]) / scale;
}

}  // namespace

TEST(CellConversions, CartesianVectorsOfTheCubicCellOfEdgeTen) {
  const Cell_Type cl = make_cell(10, 10, 10, 90, 90, 90, "A");
  // Direct modes give the edge, 10, and reciprocal ones 1/10. Upper case and trailing blanks are
  // accepted; an unknown or empty mode gives the null vector.
  const struct {
    const char* mode;
    Vector3 want;
  } cases[] = {{"d", {10, 0, 0}}, {"D  ", {10, 0, 0}}, {"r", {0.1f, 0, 0}}, {"bl", {0.1f, 0, 0}},
               {"BL", {0.1f, 0, 0}}, {"bld", {10, 0, 0}}, {"x", {0, 0, 0}}, {"b", {0, 0, 0}}, {"", {0, 0, 0}}};
  for (const auto& c : cases) {
    const Vector3 v = cell::Make_Cartesian_Vector(c.mode, {1, 0, 0}, cl);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.want[i], 1e-6) << c.mode << " " << i;
  }
  // A null vector has no direction and must come back as zeros, not as the NaN of 0/0.
  const Vector3 n = cell::Make_Normalised_Cartesian_Vector("d", {0, 0, 0}, cl);
  EXPECT_EQ(n, (Vector3{0, 0, 0}));
  const Vector3 u = cell::Make_Normalised_Cartesian_Vector("d", {1, 1, 0}, cl);
  EXPECT_NEAR(u[0], std::sqrt(0.5), 1e-6);
}

TEST(CellConversions, DisplacementConventionsMatchCctbx) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cell_conversions_ref.txt");
  ASSERT_TRUE(in) << "cell_conversions_ref.txt";
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<double> v;
    for (double x; s >> x;) v.push_back(x);
    // Columns: 0 to 5 the cell, 6 to 11 U, 12 to 17 beta, 18 the equivalent U, 19 the isotropic B,
    // and 20 to 25 the beta made from it.
    ASSERT_EQ(v.size(), 26u);
    const Cell_Type cl = make_cell(v[0], v[1], v[2], v[3], v[4], v[5]);
    Tensor6 u, beta_ref, biso_ref;
    for (int k = 0; k < 6; ++k) {
      u[k] = static_cast<float>(v[6 + k]);
      beta_ref[k] = static_cast<float>(v[12 + k]);
      biso_ref[k] = static_cast<float>(v[20 + k]);
    }
    const Tensor6 beta = cell::Change_U_To_Beta(u, cl);
    // Starts from the reference beta and not the one just computed, so that opposite errors in the
    // two directions cannot cancel.
    const Tensor6 back = cell::Change_Beta_To_U(beta_ref, cl);
    const Tensor6 biso = cell::Change_Biso_To_Beta(static_cast<float>(v[19]), cl);
    for (int k = 0; k < 6; ++k) {
      EXPECT_LT(rel6(beta, beta_ref, k), 1e-5) << n << " beta " << k;
      EXPECT_LT(rel6(back, u, k), 1e-5) << n << " U " << k;
      EXPECT_LT(rel6(biso, biso_ref, k), 1e-5) << n << " beta(B) " << k;
    }
    EXPECT_LT(rel(cell::Calc_Ueq(u, cl), v[18]), 1e-5) << n;
    // B and beta agree with U through 8 pi^2.
    const Tensor6 b = cell::Change_U_To_B(u);
    const Tensor6 beta_b = cell::Change_B_To_Beta(b, cl);
    const Tensor6 b_back = cell::Change_Beta_To_B(beta_b, cl);
    for (int k = 0; k < 6; ++k) {
      EXPECT_LT(rel6(beta_b, beta_ref, k), 1e-5) << n << " beta(B) " << k;
      EXPECT_LT(rel6(b_back, b, k), 1e-5) << n;
      EXPECT_LT(rel(cell::Change_B_To_U(b)[k], u[k]), 1e-6) << n;
    }
    ++n;
  }
  // Guards against a table that was cut short, which would otherwise pass with fewer rows.
  EXPECT_EQ(n, 20);
}

TEST(CellConversions, IsotropicCases) {
  const Cell_Type cubic = make_cell(7.3f, 7.3f, 7.3f, 90, 90, 90);
  // An isotropic B is this plain diagonal tensor only on perpendicular axes, hence the cubic cell.
  // Each diagonal beta is B a*^2 / 4 = 1.3 / (4 * 53.29) = 0.0061.
  const Tensor6 iso = cell::Change_B_To_Beta({1.3f, 1.3f, 1.3f, 0, 0, 0}, cubic);
  const Tensor6 from_biso = cell::Change_Biso_To_Beta(1.3f, cubic);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(iso[k], from_biso[k], 1e-9) << k;
  const Cell_Type ortho = make_cell(4, 5, 6, 90, 90, 90, "C");
  EXPECT_NEAR(cell::Calc_Ueq({0.02f, 0.02f, 0.02f, 0, 0, 0}, ortho), 0.02f, 1e-8);
  EXPECT_EQ(cell::Eight_Pi2, 78.95683f);
}

TEST(CellConversions, AxisRotationIsRightHanded) {
  const auto apply = [](const Matrix3& m, const Vector3& v) {
    Vector3 r{};
    for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
    return r;
  };
  // Turning x by +90 about z must give +y; a left-handed matrix would give -y.
  const Vector3 y = apply(cell::Make_Axis_Rotation_Matrix({0, 0, 1}, 90), {1, 0, 0});
  EXPECT_NEAR(y[0], 0, 1e-7);
  EXPECT_NEAR(y[1], 1, 1e-7);
  // A null axis means z.
  const Matrix3 z = cell::Make_Axis_Rotation_Matrix({0, 0, 0}, 90);
  // Comparing with {0, 0, 5} also shows that the length of the axis has no effect.
  EXPECT_EQ(z, cell::Make_Axis_Rotation_Matrix({0, 0, 5}, 90));
  // In crystal axes of a hexagonal cell, c is Cartesian z (frame "C").
  const Cell_Type hex = make_cell(3, 3, 5, 90, 90, 120, "C");
  // Passing the cell makes {0, 0, 1} mean its c axis.
  const Matrix3 h = cell::Make_Axis_Rotation_Matrix({0, 0, 1}, 90, &hex);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(h(i, j), z(i, j), 1e-6);
}

TEST(CellConversions, OrthMatrixDerivativesMatchCentralDifferences) {
  // The fixed seed gives the same cells on every run with the same library, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> len(3, 15), ang(60, 120);
  int checked = 0;
  for (int n = 0; n < 100; ++n) {
    const Vector3 l{len(rng), len(rng), len(rng)}, a{ang(rng), ang(rng), ang(rng)};
    Cell_Type cl;
    cell::Set_Cell_Params(l, a, cl, "A");
    // Random angles may form no cell at all. Those with a volume under 0.3 abc are left out too,
    // as derivatives grow steeply when a cell becomes flat.
    if (cell::Cell_Error_State.flag || cl.Volume < 0.3f * l[0] * l[1] * l[2]) continue;
    for (const char* frame : {"A", "C"}) {
      cell::Orth_Derivatives d;
      cell::Calc_Orth_Matrix_Derivatives(cl, d, frame);
      for (int p = 0; p < 6; ++p) {
        // Steps of 1e-3 in the length or 1e-3 radian in the angle.
        const float h = p < 3 ? 1e-3f * l[p] : static_cast<float>(1e-3 * 57.29577951308232);
        Vector3 lp = l, lm = l, ap = a, am = a;
        (p < 3 ? lp[p] : ap[p - 3]) += h;
        (p < 3 ? lm[p] : am[p - 3]) -= h;
        Matrix3 mp, mm;
        cell::Make_Orthogonal_Frame(lp, ap, mp, frame);
        cell::Make_Orthogonal_Frame(lm, am, mm, frame);
        // Angles are stepped in degrees but the divisor is in radians, 2 * 1e-3, so the
        // derivatives are expected per radian.
        const double step = p < 3 ? 2.0 * h : 2e-3;
        double scale = 0;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) scale = std::max(scale, std::fabs(static_cast<double>(d[p](i, j))));
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            // Subtracting in double adds no rounding to a difference that is already small beside
            // its two terms.
            const double fd = (static_cast<double>(mp(i, j)) - mm(i, j)) / step;
            EXPECT_NEAR(d[p](i, j), fd, 1e-3 * scale) << frame << " p" << p << " (" << i << "," << j << ")";
          }
      }
    }
    ++checked;
  }
  // Makes sure the cells skipped above did not leave the test with too little to check.
  EXPECT_GT(checked, 50);
}
