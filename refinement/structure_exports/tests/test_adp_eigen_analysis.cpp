// The principal axes of displacement ellipsoids against hand-derived values:
// an isotropic tensor of a cubic cell, a diagonal tensor of an orthorhombic
// cell (axes along a, b, c), tensors that are not positive definite, and 50
// random tensors against numpy.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/structure_exports/adp_eigen_analysis.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/phase_line_tables.h"

using namespace qv;

namespace {

std::vector<std::string> analyse(std::array<float, 3> abc, std::array<float, 6> beta) {
  cell::Set_Cell_Params({abc[0], abc[1], abc[2]}, {90, 90, 90}, tables::Phase_Cell[2]);
  test::Listing_Files files;
  structure_exports::Write_ADP_Eigen_Analysis(2, beta.data());
  return files.lines(7);
}

}  // namespace

TEST(AdpEigenAnalysis, IsotropicCubicTensor) {
  // beta = 2 pi^2 u / a^2 with u = 0.01, a = 5: beta 1e4 = 78.95683521.
  const float b = float(19.739208802178716 * 0.01 / 25 * 1e4);
  const auto out = analyse({5, 5, 5}, {b, b, b, 0, 0, 0});
  const std::vector<std::string> want = {
      "",
      "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)",
      "        0.01000          ----    1.00000    0.00000    0.00000",
      "        0.01000          ----    0.00000    1.00000    0.00000",
      "        0.01000          ----    0.00000    0.00000    1.00000",
      "",
      "    Isotropic temperature factor Uequiv(A**2):   0.0100",
      "    Isotropic temperature factor Bequiv(A**2):   0.7896",
      "",
      "     R.M.S. in ANGSTROMS ------       Angles with A, B, C",
      "        0.10000          ----      0.000     90.000     90.000",
      "        0.10000          ----     90.000      0.000     90.000",
      "        0.10000          ----     90.000     90.000      0.000",
      " ",
  };
  // A degenerate tensor has whatever eigenvectors the diagonalisation
  // returns: only the values and the layout are fixed.
  ASSERT_EQ(out.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const bool vectors = (i >= 2 && i <= 4) || (i >= 10 && i <= 12);
    if (vectors) {
      EXPECT_EQ(out[i].substr(0, 24), want[i].substr(0, 24)) << i;
      EXPECT_EQ(out[i].size(), want[i].size()) << i;
    } else {
      EXPECT_EQ(out[i], want[i]) << i;
    }
  }
}

TEST(AdpEigenAnalysis, DiagonalOrthorhombicTensorAndZeroEigenvalue) {
  // U11 = 0.04, U22 = 0.0, U33 = 0.0225: the r.m.s. 0.2, 0 and 0.15.
  const double k = 19.739208802178716 * 1e4;
  const auto out = analyse({4, 6, 8}, {float(k * 0.04 / 16), 0, float(k * 0.0225 / 64), 0, 0, 0});
  ASSERT_EQ(out.size(), 14u);
  EXPECT_EQ(out[2], "        0.04000          ----    1.00000    0.00000    0.00000");
  EXPECT_EQ(out[3], "        0.00000          ----    0.00000    1.00000    0.00000");
  EXPECT_EQ(out[6], "    Isotropic temperature factor Uequiv(A**2):   0.0208");
  EXPECT_EQ(out[7], "    Isotropic temperature factor Bequiv(A**2):   1.6449");
  EXPECT_EQ(out[10], "        0.20000          ----      0.000     90.000     90.000");
  EXPECT_EQ(out[11], "        0.00000          ----     90.000      0.000     90.000");
  EXPECT_EQ(out[12], "        0.15000          ----     90.000     90.000      0.000");
}

TEST(AdpEigenAnalysis, NotPositiveDefiniteTensorsListNoRms) {
  const double k = 19.739208802178716 * 1e4 / 25;
  // One negative eigenvalue: a line after the eigen lines, Uequiv and
  // Bequiv all the same, no r.m.s. block.
  auto out = analyse({5, 5, 5}, {float(k * 0.01), float(k * 0.02), float(k * -0.005), 0, 0, 0});
  std::vector<std::string> want = {
      "",
      "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)",
      "        0.01000          ----    1.00000    0.00000    0.00000",
      "        0.02000          ----    0.00000    1.00000    0.00000",
      "       -0.00500          ----    0.00000    0.00000    1.00000",
      "",
      "   -> Matrix U non-positive definite! ",
      "",
      "    Isotropic temperature factor Uequiv(A**2):   0.0083",
      "    Isotropic temperature factor Bequiv(A**2):   0.6580",
      "",
  };
  EXPECT_EQ(out, want);
  // All three negative: three message lines, each after an empty line.
  out = analyse({5, 5, 5}, {float(k * -0.01), float(k * -0.01), float(k * -0.01), 0, 0, 0});
  int messages = 0;
  for (std::size_t i = 1; i < out.size(); ++i)
    if (out[i] == "   -> Matrix U non-positive definite! ") {
      ++messages;
      EXPECT_EQ(out[i - 1], "");
    }
  EXPECT_EQ(messages, 3);
  EXPECT_EQ(out.back(), "");
}

namespace {

// 50 random tensors against numpy's eigh (tests/data/gen_adp_eigen.py):
// the listed eigenvalues, eigenvectors (as directions in the cell, up to
// sign), angles with a, b, c, Uequiv and Bequiv, matched as sets by value.
TEST(AdpEigenAnalysis, RandomTensorsAgreeWithNumpy) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/adp_eigen_cases.txt");
  ASSERT_TRUE(in) << "adp_eigen_cases.txt";
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::array<float, 6> c{}, beta{};
    for (auto& v : c) s >> v;
    for (auto& v : beta) s >> v;
    struct Axis {
      double lambda, dir[3], angle[3];
    } ref[3];
    for (auto& a : ref) {
      s >> a.lambda;
      for (double& d : a.dir) s >> d;
      for (double& d : a.angle) s >> d;
    }
    double ueq = 0, beq = 0;
    s >> ueq >> beq;
    cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[2]);
    const auto& cl = tables::Phase_Cell[2];
    test::Listing_Files files;
    structure_exports::Write_ADP_Eigen_Analysis(2, beta.data());
    const auto out = files.lines(7);
    ASSERT_EQ(out.size(), 14u) << line;
    for (int k = 0; k < 3; ++k) {
      std::istringstream e(out[static_cast<std::size_t>(2 + k)]);
      double lambda = 0, v[3];
      std::string dash;
      e >> lambda >> dash >> v[0] >> v[1] >> v[2];
      std::istringstream r(out[static_cast<std::size_t>(10 + k)]);
      double rms = 0, ang[3];
      r >> rms >> dash >> ang[0] >> ang[1] >> ang[2];
      // The reference axis of this eigenvalue.
      const Axis* a = &ref[0];
      for (const auto& x : ref)
        if (std::abs(x.lambda - lambda) < std::abs(a->lambda - lambda)) a = &x;
      EXPECT_NEAR(lambda, a->lambda, 6e-6) << line;  // the listing's five decimals
      EXPECT_NEAR(rms, std::sqrt(a->lambda), 6e-6) << line;
      // The listed Cartesian vector as a direction in the cell.
      double d[3];
      for (int i = 1; i <= 3; ++i)
        d[i - 1] = cl.Orth_Cr_cel(i, 1) * v[0] + cl.Orth_Cr_cel(i, 2) * v[1] + cl.Orth_Cr_cel(i, 3) * v[2];
      const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const double sign = d[0] * a->dir[0] + d[1] * a->dir[1] + d[2] * a->dir[2] < 0 ? -1 : 1;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(sign * d[i] / n, a->dir[i], 2e-4) << line;
      for (int j = 0; j < 3; ++j) {
        const double want = sign > 0 ? a->angle[j] : 180.0 - a->angle[j];
        EXPECT_NEAR(ang[j], want, 0.01) << line;
      }
    }
    EXPECT_NEAR(std::stod(out[6].substr(47)), ueq, 6e-5) << line;
    EXPECT_NEAR(std::stod(out[7].substr(47)), beq, 6e-5 + 1e-4 * beq) << line;
    ++cases;
  }
  EXPECT_EQ(cases, 50);
}

}  // namespace
