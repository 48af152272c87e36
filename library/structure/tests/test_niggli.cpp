#include "library/structure/niggli.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "library/structure/cell_settings.h"

using namespace qv;
using cell::Cell_Type;
using cell::Matrix3;

namespace {

// M is integral with determinant 1 and M G M^T is the metric of `red`.
void expect_matrix(const Cell_Type& in, const Matrix3& m, const Cell_Type& red, const std::string& what) {
  double t[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      t[i][j] = m(i + 1, j + 1);
      EXPECT_EQ(t[i][j], std::round(t[i][j])) << what;
    }
  const double det = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) - t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                     t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
  EXPECT_EQ(det, 1.0) << what;
  double scale = std::max({red.GD(1, 1), red.GD(2, 2), red.GD(3, 3)});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += t[i][k] * in.GD(k + 1, l + 1) * t[j][l];
      EXPECT_NEAR(s, red.GD(i + 1, j + 1), 1e-4 * scale) << what << " G(" << i << "," << j << ")";
    }
}

Cell_Type make(const std::array<float, 6>& p) {
  Cell_Type c;
  cell::Set_Cell_Params({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, c);
  return c;
}

}  // namespace

TEST(Niggli, AgreesWithCctbxOnSkewedAndCentredCells) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/structure/tests/data/niggli_ref.txt");
  ASSERT_TRUE(in);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.rfind("N ", 0) != 0) continue;
    std::istringstream s(line.substr(2));
    std::array<float, 6> p{};
    std::array<double, 6> want{};
    std::string bar;
    for (float& x : p) s >> x;
    s >> bar;
    for (double& x : want) s >> x;
    ASSERT_TRUE(s) << line;
    std::array<float, 6> par = p;
    Cell_Type red;
    Matrix3 m;
    cell::Niggli_Reduce_Parameters(par, nullptr, &red, &m);
    ASSERT_FALSE(cell::Cell_Error_State.flag) << line << cell::Cell_Error_State.message.trimmed();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(par[k], want[k], 1e-4 * want[k]) << line;
      EXPECT_NEAR(par[k + 3], want[k + 3], 0.01) << line;
      EXPECT_EQ(red.Lengths[k], par[k]);
    }
    expect_matrix(make(p), m, red, line);
    ++n;
  }
  EXPECT_EQ(n, 300);
}

TEST(Niggli, PartCases) {
  // Already reduced: unchanged, all-negative form, the search's first matrix.
  {
    float a = 3, b = 4, c = 5, al = 90, be = 90, ga = 90;
    cell::Niggli_Point pt;
    Matrix3 m;
    cell::Niggli_Reduce_Scalars(a, b, c, al, be, ga, &pt, nullptr, &m);
    ASSERT_FALSE(cell::Cell_Error_State.flag);
    EXPECT_FLOAT_EQ(a, 3);
    EXPECT_FLOAT_EQ(c, 5);
    EXPECT_NEAR(pt[0], 0.36f, 1e-6);
    EXPECT_NEAR(pt[1], 0.64f, 1e-6);
    for (int k = 2; k < 5; ++k) EXPECT_NEAR(pt[k], 0.0f, 1e-6);
    EXPECT_EQ(m, Matrix3::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}));
  }
  // 5, 4, 3 comes back as 3, 4, 5.
  {
    std::array<float, 6> p{5, 4, 3, 90, 90, 90};
    cell::Niggli_Reduce_Parameters(p);
    EXPECT_NEAR(p[0], 3, 1e-5);
    EXPECT_NEAR(p[2], 5, 1e-5);
  }
  // FCC primitive cell: 60-degree form reduced; the 120-degree form of the same lattice reduces to it.
  {
    const float e = 4.0f / std::sqrt(2.0f);
    std::array<float, 6> p60{e, e, e, 60, 60, 60};
    cell::Niggli_Reduce_Parameters(p60);
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(p60[k], 60, 1e-3);
    // The same vectors with b turned round: alpha 120, beta 60, gamma 120.
    std::array<float, 6> p120{e, e, e, 120, 60, 120};
    Cell_Type red;
    Matrix3 m;
    cell::Niggli_Reduce_Parameters(p120, nullptr, &red, &m);
    ASSERT_FALSE(cell::Cell_Error_State.flag);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p120[k], e, 1e-4);
      EXPECT_NEAR(p120[k + 3], 60, 1e-3);
    }
    expect_matrix(make({e, e, e, 120, 60, 120}), m, red, "fcc 120");
  }
  // Angle checks of the scalar entry.
  for (const auto& [al, be, ga, good] : {std::tuple{90.f, 90.f, 179.5f, false}, std::tuple{60.f, 60.f, 119.5f, false},
                                         std::tuple{60.f, 60.f, 118.5f, true}}) {
    float a = 4, b = 4, c = 4, x = al, y = be, z = ga;
    cell::Niggli_Reduce_Scalars(a, b, c, x, y, z);
    EXPECT_EQ(cell::Cell_Error_State.flag, !good) << ga;
    if (!good) {
      EXPECT_EQ(cell::Cell_Error_State.message.trimmed(), " The provided angles cannot set a unit cell!");
      EXPECT_EQ(z, ga);
    }
  }
}

TEST(Niggli, SkewedBasesAndTheStepMatrix) {
  // b = (90.3, 1.1, 0): about ninety steps, within the limit; the -2..2 search
  // cannot reach the reduced basis, so the matrix is the product of the steps.
  cell::Niggli_Point pt;
  Cell_Type red;
  Matrix3 m;
  cell::Niggli_Reduce_Vectors({1, 0, 0}, {90.3f, 1.1f, 0}, {0, 0, 1.3f}, &pt, &red, &m);
  ASSERT_FALSE(cell::Cell_Error_State.flag) << cell::Cell_Error_State.message.trimmed();
  EXPECT_NEAR(red.Lengths[0], 1.0f, 1e-4);
  EXPECT_NEAR(red.Lengths[1], 1.1402f, 1e-4);
  EXPECT_NEAR(red.Lengths[2], 1.3f, 1e-4);
  EXPECT_NEAR(red.Angles[0], 90.0f, 1e-3);
  EXPECT_NEAR(red.Angles[1], 90.0f, 1e-3);
  EXPECT_NEAR(red.Angles[2], 105.255f, 2e-3);
  // The images of the input vectors through M are the reduced vectors.
  const double v[3][3] = {{1, 0, 0}, {90.3f, 1.1f, 0}, {0, 0, 1.3f}};
  double w[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(m(i + 1, j + 1), std::round(m(i + 1, j + 1)));
      for (int k = 0; k < 3; ++k) w[i][k] += m(i + 1, j + 1) * v[j][k];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(w[i][0] * w[j][0] + w[i][1] * w[j][1] + w[i][2] * w[j][2], red.GD(i + 1, j + 1), 1e-4);
  EXPECT_GT(std::fabs(m(2, 1)), 2.0f);  // beyond the search's reach
  // 120.3 needs more than 100 repetitions.
  const Cell_Type before = red;
  cell::Niggli_Reduce_Vectors({1, 0, 0}, {120.3f, 1.1f, 0}, {0, 0, 1.3f}, &pt, &red, &m);
  EXPECT_TRUE(cell::Cell_Error_State.flag);
  EXPECT_EQ(cell::Cell_Error_State.message.trimmed(),
            " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
  EXPECT_EQ(red.Lengths, before.Lengths);
  // The core leaves the partly reduced matrix.
  cell::Niggli_Matrix n{{{1, 120.3f * 120.3f + 1.21f, 1.69f}, {0, 0, 120.3f}}};
  cell::Niggli_Cell_NiggliMat(n);
  EXPECT_LT(n[0][1], 120.3f * 120.3f);
  EXPECT_GT(n[0][1], 1.5f);
}

TEST(Niggli, EntryChecksAndStaleState) {
  // Coplanar vectors.
  cell::Niggli_Reduce_Vectors({1, 0, 0}, {0, 1, 0}, {1, 1, 0});
  EXPECT_TRUE(cell::Cell_Error_State.flag);
  EXPECT_EQ(cell::Cell_Error_State.message.trimmed(), " The three input vectors are nor linearly independent!");
  // A flag left by an earlier call does not abort a good reduction.
  lib::Set_Error(cell::Cell_Error_State, " Bad cell parameters ");
  cell::Niggli_Point pt{};
  cell::Niggli_Reduce_Vectors({0, 5, 0}, {4, 0, 0}, {0, 0, 3}, &pt);
  EXPECT_FALSE(cell::Cell_Error_State.flag);
  EXPECT_NEAR(pt[0], 9.0f / 25.0f, 1e-6);
  // Non-positive, non-finite or impossible metrics are refused before any step.
  for (const std::array<float, 6>& bad :
       {std::array<float, 6>{0, 4, 5, 90, 90, 90}, std::array<float, 6>{3, NAN, 5, 90, 90, 90},
        std::array<float, 6>{3, 4, INFINITY, 90, 90, 90}, std::array<float, 6>{3, 4, 5, 120, 120, 130}}) {
    std::array<float, 6> p = bad;
    cell::Niggli_Reduce_Parameters(p);
    EXPECT_TRUE(cell::Cell_Error_State.flag);
    EXPECT_EQ(cell::Cell_Error_State.message.trimmed(), " Bad cell parameters");
    for (int k = 0; k < 6; ++k) {
      if (!std::isnan(bad[k])) {
        EXPECT_EQ(p[k], bad[k]);
      }
    }
  }
  // The cell entry: the reduced cell replaces the input unless a second cell is given.
  Cell_Type c = make({5, 4, 3, 90, 90, 90});
  Cell_Type r;
  cell::Niggli_Reduce_Cell(c, nullptr, &r);
  EXPECT_FLOAT_EQ(c.Lengths[0], 5);
  EXPECT_NEAR(r.Lengths[0], 3, 1e-5);
  cell::Niggli_Reduce_Cell(c);
  EXPECT_NEAR(c.Lengths[0], 3, 1e-5);
}
