// The principal axes of displacement ellipsoids against hand-derived values:
// an isotropic tensor of a cubic cell, a diagonal tensor of an orthorhombic
// cell (axes along a, b, c), and tensors that are not positive definite.
#include <gtest/gtest.h>

#include <cmath>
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
