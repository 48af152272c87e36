// Cubic harmonics: every row's behaviour under the cube's operations, their
// orthonormality by a Gauss-Legendre x trapezoid quadrature of the sphere
// (committed nodes), the angle form against the vector form, and the
// allowed pairs of the cubic point groups with their listing and error.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "library/harmonics/cubic_harmonics.h"
#include "library/harmonics/cubic_harmonics_table.h"
#include "library/harmonics/harmonics_error.h"
#include "library/harmonics/tests/harmonics_reference.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::harmonics;
using harmonics_test::reference;

namespace {

// The reference table is indexed from 1, with x, y and z in columns 1 to 3. The values are
// narrowed to float because the evaluators take float vectors.
std::vector<Vector3> test_directions() {
  const auto& d = reference()["dirs"];
  std::vector<Vector3> v;
  for (int i = 1; i <= d.rows; ++i)
    v.push_back({static_cast<float>(d(i, 1)), static_cast<float>(d(i, 2)), static_cast<float>(d(i, 3))});
  return v;
}

}  // namespace

// Evaluates each row at a direction and at its image under four operations, and expects the second
// value to be the first times a sign. This catches a wrong coefficient, m or type in a row, since
// the terms would no longer combine into a function with the cube's symmetry.
TEST(CubicHarmonic, RowsTransformAsTheirSymmetryDemands) {
  // Signs under the four-fold about z, the three-fold (x,y,z) -> (y,z,x),
  // the inversion and the mirror z -> -z.
  struct Expect { int l, j, c4, c3, inv, mz; };
  // Only rows with at least one sign change are listed. The l = 3 harmonic, for instance, is
  // proportional to xyz: (-y, x, z) turns that into -xyz, the cyclic exchange leaves it alone, and
  // both the inversion and the mirror negate it, hence -1, 1, -1, -1.
  const Expect odd_ones[] = {
      {3, 1, -1, 1, -1, -1}, {6, 2, -1, 1, 1, 1}, {7, 1, -1, 1, -1, -1},
      {9, 1, -1, 1, -1, -1}, {9, 2, 1, 1, -1, -1}, {10, 2, -1, 1, 1, 1},
  };
  // Looks up l and j together, because (6, 1) and (10, 1) are fully invariant while (6, 2) and
  // (10, 2) are not. A new row that changes sign must be added to odd_ones, or it is tested as
  // invariant.
  const auto expect_for = [&](int l, int j) {
    for (const Expect& e : odd_ones)
      if (e.l == l && e.j == j) return e;
    return Expect{l, j, 1, 1, 1, 1};  // invariant under every operation of the cube
  };
  for (const Cubic_Row& row : Cubic_Rows) {
    const Expect e = expect_for(row.l, row.j);
    // Single precision: the evaluation's own error grows with the order.
    const float tol = 1e-6f * static_cast<float>(std::max(row.l, 5));
    for (const Vector3& v : test_directions()) {
      const float k = Calc_Cubic_Harmonic(row.l, row.j, v);
      const float x = v[0], y = v[1], z = v[2];
      EXPECT_NEAR(Calc_Cubic_Harmonic(row.l, row.j, {-y, x, z}), e.c4 * k, tol) << row.l << "," << row.j;
      EXPECT_NEAR(Calc_Cubic_Harmonic(row.l, row.j, {y, z, x}), e.c3 * k, tol) << row.l << "," << row.j;
      EXPECT_NEAR(Calc_Cubic_Harmonic(row.l, row.j, {-x, -y, -z}), e.inv * k, tol) << row.l << "," << row.j;
      EXPECT_NEAR(Calc_Cubic_Harmonic(row.l, row.j, {x, y, -z}), e.mz * k, tol) << row.l << "," << row.j;
    }
  }
}

// Tabulates all rows at every quadrature point first, then forms the weighted sum of products for
// each pair of rows. A row with itself must give 1 and two different rows 0, including the two
// rows of one order such as (6, 1) and (6, 2).
TEST(CubicHarmonic, RowsAreOrthonormal) {
  const auto& t = reference()["sphere_cos_theta"];
  const auto& w = reference()["sphere_weights"];
  constexpr int n_phi = 48;  // exact for the trigonometric degree 40 of two rows of l = 20
  std::vector<std::array<double, 20>> k;
  std::vector<double> weight;
  for (int i = 1; i <= t.rows; ++i)
    for (int q = 0; q < n_phi; ++q) {
      const double ct = t(i, 1), st = std::sqrt(1 - ct * ct), phi = 2 * M_PI * q / n_phi;
      const Vector3 v{static_cast<float>(st * std::cos(phi)), static_cast<float>(st * std::sin(phi)),
                      static_cast<float>(ct)};
      // The fixed size of 20 must be no smaller than the number of rows in Cubic_Rows, as the loop
      // below indexes it by row number.
      std::array<double, 20> row{};
      for (std::size_t r = 0; r < Cubic_Rows.size(); ++r) row[r] = Calc_Cubic_Harmonic(Cubic_Rows[r].l, Cubic_Rows[r].j, v);
      k.push_back(row);
      // The weight in cos theta times the equal step in phi, so no extra sin theta factor is
      // needed.
      weight.push_back(w(i, 1) * 2 * M_PI / n_phi);
    }
  for (std::size_t a = 0; a < Cubic_Rows.size(); ++a)
    for (std::size_t b = 0; b <= a; ++b) {
      double s = 0;
      for (std::size_t p = 0; p < k.size(); ++p) s += weight[p] * k[p][a] * k[p][b];
      EXPECT_NEAR(s, a == b ? 1.0 : 0.0, 2e-5) << Cubic_Rows[a].l << "," << Cubic_Rows[a].j << " x "
                                                << Cubic_Rows[b].l << "," << Cubic_Rows[b].j;
    }
}

// Covers a known value, the handling of j, and the orders for which each evaluator returns 0.
TEST(CubicHarmonic, ValuesAndOrdersWithoutHarmonic) {
  // On the z axis every term with m > 0 vanishes, leaving the m = 0 coefficient times sqrt(9 / 4
  // pi): 0.7637626 * 0.846284 = 0.64636.
  EXPECT_NEAR(Calc_Cubic_Harmonic(4, 1, {0, 0, 1}), 0.64636f, 5e-6);
  EXPECT_NEAR(Calc_Cubic_Harmonic(4, 1, {0, 0, 1}), 0.7637626 * std::sqrt(9 / (4 * M_PI)), 2e-7);
  // Order 0 has one row, so j = 5 still finds it, and the constant harmonic does not need a
  // direction.
  EXPECT_EQ(Calc_Cubic_Harmonic(0, 5, {0, 0, 0}), 0.28209478f);
  const Vector3 v{0.3f, -0.5f, 0.8f};
  // Order 4 falls back to its single row for j = 7, whereas order 6 takes its second row.
  EXPECT_EQ(Calc_Cubic_Harmonic(4, 7, v), Calc_Cubic_Harmonic(4, 1, v));
  EXPECT_EQ(Calc_Cubic_Harmonic(6, 7, v), Calc_Cubic_Harmonic(6, 2, v));
  EXPECT_NE(Calc_Cubic_Harmonic(6, 1, v), Calc_Cubic_Harmonic(6, 2, v));
  for (int l : {1, 2, 5, 11, 13, 15, 17, 19, 21, 22, -1}) {
    EXPECT_EQ(Calc_Cubic_Harmonic(l, 1, v), 0.0f) << l;
    EXPECT_EQ(Calc_Cubic_Harmonic_Angles(l, 1, 30.0f, 40.0f), 0.0f) << l;
  }
  // Order 12 separates the two forms: the angle form stops at 10, while the vector form still
  // evaluates the row.
  EXPECT_EQ(Calc_Cubic_Harmonic_Angles(12, 1, 30.0f, 40.0f), 0.0f);
  EXPECT_NE(Calc_Cubic_Harmonic(12, 1, v), 0.0f);
}

// Theta includes both poles, where the two forms treat phi differently: the vector form sets it to
// 0 and the angle form uses the value given. They still agree because the Legendre factor vanishes
// there for m > 0. The angle 54.7356 with phi = 45 is the cube's body diagonal.
TEST(CubicHarmonic, AngleFormAgreesWithVectorForm) {
  for (float theta : {0.0f, 17.0f, 54.7356f, 90.0f, 123.0f, 180.0f})
    for (float phi : {0.0f, 22.5f, 45.0f, 200.0f, -71.0f}) {
      const double t = theta * M_PI / 180, p = phi * M_PI / 180;
      const Vector3 v{static_cast<float>(std::sin(t) * std::cos(p)), static_cast<float>(std::sin(t) * std::sin(p)),
                      static_cast<float>(std::cos(t))};
      for (const Cubic_Row& row : Cubic_Rows) {
        // Above order 10 the angle form returns 0, so a comparison would fail.
        if (row.l > 10) continue;
        EXPECT_NEAR(Calc_Cubic_Harmonic_Angles(row.l, row.j, theta, phi), Calc_Cubic_Harmonic(row.l, row.j, v), 1e-5)
            << row.l << "," << row.j << " at " << theta << " " << phi;
      }
    }
}

// Holds its own copy of the expected pairs, so a change to the routine's list has to be made here
// as well. The last symbol carries a trailing blank to exercise the trimming.
TEST(PikoutLjCubic, PairsOfEachPointGroup) {
  const struct { const char* group; int count; std::vector<std::array<int, 2>> pairs; } cases[] = {
      {"23", 11, {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
      {"m3", 7, {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
      {"432", 6, {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
      {"-43m", 8, {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"m3m ", 5, {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
  };
  for (const auto& c : cases) {
    Cubic_Pairs pairs{};
    // No allowed pair contains -9, so entries beyond count that still hold it were not written.
    for (auto& p : pairs) p = {-9, -9};
    int count = -1;
    // Raises the flag beforehand, so the check after the call shows that a successful call clears
    // it.
    lib::Set_Error(Harmonics_Error_State, "stale");
    pikout_lj_cubic(c.group, pairs, count);
    EXPECT_FALSE(Harmonics_Error_State.flag) << c.group;
    // Stops the test on a mismatch, because count then bounds the indexing of c.pairs.
    ASSERT_EQ(count, c.count) << c.group;
    for (int i = 0; i < count; ++i) EXPECT_EQ(pairs[i], c.pairs[i]) << c.group << " " << i;
    for (int i = count; i < Max_Cubic_Pairs; ++i) EXPECT_EQ(pairs[i], (std::array<int, 2>{-9, -9})) << c.group;
    // Every allowed pair names a harmonic of the table.
    for (int i = 0; i < count; ++i) EXPECT_NE(Calc_Cubic_Harmonic(pairs[i][0], pairs[i][1], {0.2f, 0.5f, 0.7f}), 0.0f);
  }
}

// Captures two calls on one unit, which shows that each call adds three complete lines after the
// previous ones. Numbers are right-aligned in three columns, so 10 and single digits line up.
TEST(PikoutLjCubic, ListingLines) {
  constexpr int unit = 71;
  Cubic_Pairs pairs{};
  int count = 0;
  EXPECT_EQ(runtime_test::Unit_Output(unit,
                                      [&] {
                                        pikout_lj_cubic("23", pairs, count, unit);
                                        pikout_lj_cubic("m3m", pairs, count, unit);
                                      }),
            " => Allowed cubic harmonics for point group < T, 23 >\n"
            " => Eleven coefficients\n"
            "  (  0  1)  (  3  1)  (  4  1)  (  6  1)  (  6  2)  (  7  1)  (  8  1)  (  9  1)  (  9  2)  ( 10  1)  ( 10  2)\n"
            " => Allowed cubic harmonics for point group < Oh, m3m >\n"
            " => Five coefficients\n"
            "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)\n");
}

// Passes a valid unit with each rejected symbol, so the empty output checked later shows that a
// failure lists nothing. The rejected texts include a leading blank and upper case, since only
// trailing blanks are forgiven.
TEST(PikoutLjCubic, WrongGroupSetsTheErrorAndWritesNothing) {
  constexpr int unit = 72;
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(unit), runtime::Io_Ok);
  for (const char* bad : {" m3m", "M3M", "m-3m", "", "4/mmm"}) {
    Cubic_Pairs pairs{};
    // Marks the first pair and count with values that a match would overwrite.
    pairs[0] = {5, 5};
    int count = 42;
    pikout_lj_cubic(bad, pairs, count, unit);
    EXPECT_TRUE(Harmonics_Error_State.flag) << bad;
    const std::string want = " Wrong cubic point group passed to subroutine: pikout_lj_cubic ";
    // The stored message is padded with blanks to 150 characters, so the expected text is padded
    // likewise.
    EXPECT_EQ(Harmonics_Error_State.message.view(), want + std::string(150 - want.size(), ' '));
    EXPECT_EQ(count, 42);
    EXPECT_EQ(pairs[0], (std::array<int, 2>{5, 5}));
  }
  Cubic_Pairs pairs{};
  int count = 0;
  pikout_lj_cubic("m3m", pairs, count, 0);  // unit 0: nothing is listed
  EXPECT_EQ(count, 5);
  // Covers the failed calls above, which were given this unit, as well as the call with unit 0.
  EXPECT_EQ(runtime::Memory_Unit_Output(unit), "");
  Reset_Harmonics_Error();
  EXPECT_FALSE(Harmonics_Error_State.flag);
  runtime::Close_Unit(unit);
}

// Provokes the error on a second thread and expects this thread's flag to stay down.
TEST(PikoutLjCubic, ErrorStateBelongsToItsThread) {
  Reset_Harmonics_Error();
  bool other = false;
  std::thread t([&] {
    Cubic_Pairs pairs{};
    int count = 0;
    pikout_lj_cubic("M3M", pairs, count);
    // The flag has to be read inside the thread, since its copy of the state ends with it.
    other = Harmonics_Error_State.flag;
  });
  // Joining first makes the thread's write to other visible here.
  t.join();
  EXPECT_TRUE(other);
  EXPECT_FALSE(Harmonics_Error_State.flag);
}
