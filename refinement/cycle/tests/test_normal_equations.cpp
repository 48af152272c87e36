/*
 * Checks the steps that turn accumulated least-squares sums into parameter shifts: completing the
 * symmetric matrix, testing its diagonal, inverting it, scaling the covariance and damping the
 * shifts. Matrices are column-major with a leading dimension that may exceed the order, and
 * several tests look at the rows beyond the order to see that they stay as they were. Inversion
 * works in place, turning the matrix into its inverse and the right-hand side into the solution.
 * Messages and stops are caught by Capture, which turns the end of the program into an exception.
 */
#include "refinement/cycle/normal_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "refinement/cycle/tests/capture.h"

using namespace qv;
using namespace qv::cycle;
using qv::test::Capture;
using qv::test::Program_Stopped;

namespace {

// One reference problem: matrix a and vector b in the single precision the routine works in, the
// expected inverse, solution and condition number in double.
struct Case {
  int n = 0;
  double cond = 0;
  std::vector<float> a, b;
  std::vector<double> inv, x;
};

// Values are separated by white space, in the order n, condition number, a, b, inverse, solution.
// A file that cannot be opened leaves the count at 0, and the caller's size assertion fails.
std::vector<Case> read_cases() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/inversion_cases.txt");
  int count = 0;
  in >> count;
  std::vector<Case> cases(static_cast<std::size_t>(count));
  for (auto& c : cases) {
    in >> c.n >> c.cond;
    const std::size_t n = static_cast<std::size_t>(c.n);
    c.a.resize(n * n);
    c.b.resize(n);
    c.inv.resize(n * n);
    c.x.resize(n);
    for (auto& v : c.a) in >> v;
    for (auto& v : c.b) in >> v;
    for (auto& v : c.inv) in >> v;
    for (auto& v : c.x) in >> v;
  }
  return cases;
}

}  // namespace

TEST(InvertLSQMatrix, AgreesWithNumpyOnRandomSPDMatrices) {
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 5u);
  for (const auto& c : cases) {
    const int n = c.n, lda = n + 3;  // a leading dimension larger than n
    std::vector<float> a(static_cast<std::size_t>(lda * n), 99.0f), b = c.b;
    // The file is row-major; the matrix is symmetric, so either reading holds.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[static_cast<std::size_t>(i + j * lda)] = c.a[static_cast<std::size_t>(i * n + j)];
    float cond = -1;
    // Overwrites both a and b, which is why they are copies; c.a and c.b stay intact.
    Invert_LSQ_Matrix(a.data(), lda, b.data(), n, cond);
    double big = 0;
    for (double v : c.inv) big = std::max(big, std::fabs(v));
    double worst = 0, worst_x = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        worst = std::max(worst, std::fabs(a[static_cast<std::size_t>(i + j * lda)] - c.inv[static_cast<std::size_t>(i * n + j)]));
      }
      worst_x = std::max(worst_x, std::fabs(b[static_cast<std::size_t>(i)] - c.x[static_cast<std::size_t>(i)]));
    }
    // The limit follows the largest element of the inverse, so small elements are not held to a
    // relative accuracy that single precision cannot give.
    EXPECT_LE(worst, 1e-5 * big) << "n = " << n;
    double xbig = 0;
    for (double v : c.x) xbig = std::max(xbig, std::fabs(v));
    EXPECT_LE(worst_x, 1e-5 * std::max(big, xbig)) << "n = " << n;
    EXPECT_NEAR(cond, c.cond, 1e-4 * c.cond) << "n = " << n;
    // Element n is the first padding row of column 1 and must still hold its fill value.
    EXPECT_EQ(a[static_cast<std::size_t>(n)], 99.0f) << "rows past n untouched, n = " << n;
  }
}

TEST(InvertLSQMatrix, OneParameterAndEmpty) {
  float a = 4.0f, b = 2.0f, cond = 0;
  Invert_LSQ_Matrix(&a, 1, &b, 1, cond);
  EXPECT_EQ(a, 0.25f);
  EXPECT_EQ(b, 0.5f);
  EXPECT_EQ(cond, 1.0f);
  // Order 0 sets the condition number to 0 and leaves a at the 0.25 of the call before.
  Invert_LSQ_Matrix(&a, 1, &b, 0, cond);
  EXPECT_EQ(cond, 0.0f);
  EXPECT_EQ(a, 0.25f);
}

TEST(InvertLSQMatrix, PivotBelowLimitStopsTheProgram) {
  Capture cap;
  // Rank one: the second pivot vanishes after the first elimination.
  std::vector<float> a = {1, 2, 2, 4};
  // Eliminating the first column leaves 4 - 2 * 2 / 1 = 0 as the second pivot.
  std::vector<float> b = {1, 1};
  float cond = 0;
  int status = -1;
  try {
    Invert_LSQ_Matrix(a.data(), 2, b.data(), 2, cond);
  } catch (const Program_Stopped& s) {
    status = s.status;
  }
  EXPECT_EQ(status, 1);
  const auto lines = cap.listing();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " ==> Singular matrix!!, fix some parameters!");
  EXPECT_NE(cap.window.find(" Singular matrix!!, fix some parameters!"), std::string::npos);
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], " Singular Matrix!!");
}

TEST(DiagonalTest, LimitZeroNegativeAndNotANumber) {
  // The result is the 1-based number of the first bad row, or 0. A tiny positive diagonal such as
  // 1e-30 passes, and a right-hand side that is not finite counts as bad too.
  const struct {
    float d;
    float v;
    int want;
  } cases[] = {{1.0e-30f, 0.0f, 0}, {0.0f, 0.0f, 2}, {-1.0f, 0.0f, 2}, {NAN, 0.0f, 2},
               {INFINITY, 0.0f, 2}, {1.0f, NAN, 2}, {1.0f, INFINITY, 2}};
  for (const auto& c : cases) {
    const float a[4] = {1.0f, 0.0f, 0.0f, c.d};
    const float b[2] = {0.0f, c.v};
    EXPECT_EQ(First_Singular_Diagonal(a, 2, b, 2), c.want) << c.d << " " << c.v;
  }
}

TEST(DiagonalTest, ReportGoesToListingWindowAndBox) {
  Capture cap;
  // The name is padded to 20 characters; the listing keeps the padding, the window text drops it.
  Report_Singular_Diagonal(3, "Scale_ph1_pat1      ");
  const auto lines = cap.listing();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " ==> Singular matrix!!, problem with parameter no.:    3 ->Scale_ph1_pat1      ");
  EXPECT_NE(cap.window.find(" ==> Singular matrix!!, problem with Scale_ph1_pat1 no.:       3"), std::string::npos)
      << cap.window;
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], " Singular Matrix!!");
}

TEST(NormalEquations, CompletionScalingAndDamping) {
  const int n = 3, lda = 4;
  std::vector<float> a(static_cast<std::size_t>(lda * n), 0.0f);
  auto A = [&](int i, int j) -> float& { return a[static_cast<std::size_t>((i - 1) + (j - 1) * lda)]; };
  // Only the upper triangle is given; the lower one starts at zero and has to be mirrored from it.
  A(1, 1) = 1; A(1, 2) = 2; A(1, 3) = 3; A(2, 2) = 4; A(2, 3) = 5; A(3, 3) = 6;
  Complete_Symmetric_Matrix(a.data(), lda, n);
  EXPECT_EQ(A(2, 1), 2.0f);
  EXPECT_EQ(A(3, 1), 3.0f);
  EXPECT_EQ(A(3, 2), 5.0f);
  Scale_Covariance(a.data(), lda, n, 4.0f);
  EXPECT_EQ(A(2, 3), 20.0f);
  EXPECT_EQ(a[3], 0.0f) << "row 4 of the allocation untouched";
  Scale_Covariance(a.data(), lda, n, 0.5f);
  EXPECT_EQ(A(2, 3), 20.0f) << "chi2 below 1 scales by 1";

  const struct {
    float q, s, want_shift, want_q;
  } cases[] = {
      {0.2f, -0.1f, -0.1f, -0.1f},   // |-0.1| < 0.75 * 0.2: stands
      {0.2f, -0.2f, -0.1f, 0.2f},    // halved, remembered kept
      {0.0f, -0.3f, -0.3f, -0.3f},   // first cycle, negative: nothing to oscillate against
      {0.0f, 0.3f, 0.3f, 0.3f},      // first cycle, positive
      {-0.2f, 0.0f, 0.0f, 0.0f},     // zero shift after a negative one: below 0.75 of it
      {-0.2f, 0.3f, 0.15f, -0.2f},   // sign change, larger: halved
  };
  // A shift against the remembered direction and at least 0.75 of its size is halved, and the
  // remembered value is kept: from -0.2, a shift of 0.3 exceeds 0.15 and becomes 0.15.
  for (const auto& c : cases) {
    float s = c.s, q = c.q;
    Damp_Shifts({&s, 1}, {&q, 1});
    EXPECT_FLOAT_EQ(s, c.want_shift) << c.q << " " << c.s;
    EXPECT_FLOAT_EQ(q, c.want_q) << c.q << " " << c.s;
  }
}

TEST(MatrixListings, RowFormatsAndLayouts) {
  EXPECT_EQ(Matrix_Row_Format(7), "(  7g10.3,g14.3)");
  EXPECT_EQ(Matrix_Row_Format(25), "( 25g10.3,g14.3)");
  EXPECT_EQ(Matrix_Row_Format(1234), "(1234g10.3,g14.3)");

  Capture cap;
  const float a[4] = {1.0f, 0.0f, 2.0f, 3.0f};  // (1,1)=1 (2,1)=0 (1,2)=2 (2,2)=3
  const float b[2] = {0.5f, -1.0f};
  Write_Matrix_Listing(a, 2, b, 2, 7, true);
  Write_Diagonal_Listing(a, 2, 2, 7);
  const auto lines = cap.listing();
  const std::vector<std::string> want = {
      "",
      " => LSQ matrix and vector before applying restraints and inversion at cycle:    7",
      "",
      "  1.00      2.00         0.500    ",
      "  0.00      3.00         -1.00    ",
      "",
      " => Diagonal of LSQ matrix before inversion at cycle:    7",
      "",
      "  1: 0.10E+01  2: 0.30E+01",
  };
  EXPECT_EQ(lines, want);
}
