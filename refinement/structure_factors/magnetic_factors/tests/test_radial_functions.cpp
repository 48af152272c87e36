// The radial integrals against direct quadrature (tests/data/
// radial_reference.txt from gen_radial_reference.py), their derivatives
// against central differences, the tabulated form against periodictable,
// and the stops of the hydrogen-like functions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/chem_tables.h"
#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_factors/magnetic_factors/radial_functions.h"
#include "refinement/tables/job_tables.h"

using namespace qv::magnetic_factors;

namespace {

// Tests the radial kernels against reference lines whose first word picks the check: H, S and P
// lines go to the comparison with quadrature, T lines to the tabulated form, and each test skips
// the kinds it does not handle. Two small wrappers reduce the array-filling kernels to a single
// order k, so the same call serves values, norms and difference quotients. The tabulated test
// writes its coefficients into the global scattering table first, because that kernel reads them
// from there. The last test covers arguments that make the kernels stop the run.
std::vector<std::string> reference_lines() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/radial_reference.txt");
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// The kernel fills one entry per even order, so order k sits at index k / 2: k = 4 is A[2]. The
// highest order asked for is 2l, which with l up to 3 just fills the four entries.
float hydrogen(int n, int l, int k, float Z, float Q, float* d = nullptr) {
  float A[4] = {}, D[4] = {};
  Calc_Hydrogen_Radial(n, l, 2 * l, Z, Q, A, D);
  if (d) *d = D[k / 2];
  return A[k / 2];
}

// Orders up to 6 are requested whatever k is, which fills all four entries; k has to be even and
// at most 6.
float slater(int n, int k, float zeta, float Q, float* d = nullptr) {
  float A[4] = {}, D[4] = {};
  Calc_Slater_Radial(n, 6, zeta, Q, A, D);
  if (d) *d = D[k / 2];
  return A[k / 2];
}

TEST(RadialFunctions, AgreeWithQuadrature) {
  const auto lines = reference_lines();
  // A file that cannot be opened yields an empty list, so this stops the test before the loop
  // could pass without comparing anything.
  ASSERT_GT(lines.size(), 600u);
  int compared = 0;
  for (const auto& line : lines) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    float got = 0.0f;
    double want = 0.0;
    if (kind == "H") {
      int n, l, k;
      float Z, Q;
      s >> n >> l >> k >> Z >> Q >> want;
      got = hydrogen(n, l, k, Z, Q);
    } else if (kind == "S") {
      int n, k;
      float zeta, Q;
      s >> n >> k >> zeta >> Q >> want;
      got = slater(n, k, zeta, Q);
      // The closed form of the integral covers k <= 2n + 1; beyond, the
      // orders are 0 by construction.
      if (k > 2 * n + 1) {
        // For n = 1 the limit is 3, so k = 4 must give an exact 0. The reference value on the line
        // is not used, and the line is not counted as compared.
        EXPECT_EQ(got, 0.0f) << line;
        continue;
      }
    } else if (kind == "P") {
      int n;
      float Zp, Zs, Q;
      s >> n >> Zp >> Zs >> Q >> want;
      // The mixed function returns one value but two derivatives, D[0] by Zp and D[1] by Zs.
      float A[1], D[2];
      Calc_Hydrogen_SP_Radial(n, Zp, Zs, Q, A, D);
      got = A[0];
    } else {
      continue;
    }
    ++compared;
    EXPECT_NEAR(got, want, 2.0e-6) << line;
  }
  EXPECT_GT(compared, 600);
}

// Factorials beyond 12! (n = 7 needs 13!): the density stays normalised.
TEST(RadialFunctions, NormalisedForEveryPrincipalNumber) {
  // Order 0 at Q = 0 is the integral of the density itself, so it must be 1 for any charge.
  for (int n = 1; n <= 9; ++n)
    for (int l = 0; l < n && l <= 3; ++l) EXPECT_NEAR(hydrogen(n, l, 0, 2.0f + n, 0.0f), 1.0f, 2.0e-6) << n << l;
  for (int n = 0; n <= 9; ++n) EXPECT_NEAR(slater(n, 0, 4.0f, 0.0f), 1.0f, 2.0e-6) << n;
  // The orders above 0 vanish at Q = 0; those beyond 2n + 1 everywhere.
  EXPECT_EQ(hydrogen(3, 2, 4, 5.0f, 0.0f), 0.0f);
  EXPECT_EQ(slater(1, 4, 4.0f, 3.0f), 0.0f);
  EXPECT_EQ(slater(1, 6, 4.0f, 3.0f), 0.0f);
}

TEST(RadialFunctions, DerivativesAreCentralDifferences) {
  auto check = [](auto f, float x, const char* what) {
    for (float Q : {0.5f, 3.0f, 8.0f, 15.0f}) {
      float d = 0.0f;
      const float v = f(x, Q, &d);
      (void)v;
      // Central differences at h and h/2, extrapolated (Richardson).
      auto cd = [&](float h) { return (double(f(x + h, Q, nullptr)) - double(f(x - h, Q, nullptr))) / (2.0 * h); };
      // The step scales with the parameter: x = 4.9 gives h = 0.049. The error of cd(h) starts as
      // c h², that of cd(h / 2) as c h² / 4, so 4 cd(h / 2) - cd(h) cancels it and leaves three
      // times the derivative.
      const float h = 1.0e-2f * x;
      const double num = (4.0 * cd(0.5f * h) - cd(h)) / 3.0;
      // The absolute part carries the comparison where the derivative is close to 0 and float
      // rounding in the differences dominates.
      EXPECT_NEAR(d, num, 1.0e-3 * std::fabs(num) + 2.0e-5) << what << " Q=" << Q;
    }
  };
  for (int n = 2; n <= 7; ++n)
    for (int l = 0; l < n && l <= 3; ++l)
      for (int k = 0; k <= 2 * l; k += 2)
        check([=](float Z, float Q, float* d) { return hydrogen(n, l, k, Z, Q, d); }, 1.0f + 1.3f * n,
              ("hydrogen n" + std::to_string(n) + " l" + std::to_string(l) + " k" + std::to_string(k)).c_str());
  for (int n = 0; n <= 6; ++n)
    for (int k = 0; k <= 6; k += 2)
      check([=](float z, float Q, float* d) { return slater(n, k, z, Q, d); }, 3.0f + 0.7f * n,
            ("slater n" + std::to_string(n) + " k" + std::to_string(k)).c_str());
  // Starts at 2 because the kernel stops the run for n = 1.
  for (int n = 2; n <= 5; ++n) {
    // One charge varies while the other stays fixed, so each of the two derivatives is tested
    // alone.
    check([=](float Zp, float Q, float* d) {
      float A[1], D[2];
      Calc_Hydrogen_SP_Radial(n, Zp, 3.0f, Q, A, D);
      if (d) *d = D[0];
      return A[0];
    }, 2.5f, "sp by Zp");
    check([=](float Zs, float Q, float* d) {
      float A[1], D[2];
      Calc_Hydrogen_SP_Radial(n, 2.5f, Zs, Q, A, D);
      if (d) *d = D[1];
      return A[0];
    }, 3.0f, "sp by Zs");
  }
}

// The seven-coefficient form of the library's Fe3+ and Ho3+ rows against
// periodictable's evaluation of its own coefficients.
TEST(RadialFunctions, TabulatedFormMatchesPeriodictable) {
  namespace ct = qv::chem_tables;
  ct::Set_MagFF_Tables();
  auto& e = qv::tables::Scattering_Tables(3, 1);
  int compared = 0;
  for (const auto& line : reference_lines()) {
    std::istringstream s(line);
    std::string kind, ion;
    int k;
    float sv;
    double want;
    if (!(s >> kind) || kind != "T") continue;
    s >> ion >> k >> sv >> want;
    const auto rows = ct::find_magff_rows(ion);
    ASSERT_NE(rows.j0, 0) << ion;
    // An ion without a J6 row leaves that block unwritten, so the coefficients of the previous ion
    // must be cleared here.
    e.Coeff.fill(0.0f);
    // J0, J2 and J4 are read at the same row number. J6 covers only rows 59 to 97 and is numbered
    // from 1, so row 59 becomes 1 and row 97 becomes 39.
    const ct::Magnetic_FF_Coeff_Type* r[4] = {ct::MagFF_J0_Table.row(rows.j0), ct::MagFF_J2_Table.row(rows.j0),
                                              ct::MagFF_J4_Table.row(rows.j0),
                                              rows.j0 >= 59 && rows.j0 <= 97 ? ct::MagFF_J6_Table.row(rows.j0 - 58)
                                                                             : nullptr};
    // Order index o takes slots 7o + 1 to 7o + 7, so J4 (o = 2) fills 15 to 21.
    for (int o = 0; o < 4; ++o)
      if (r[o])
        for (int i = 0; i < 7; ++i) e.Coeff[static_cast<std::size_t>(7 * o + i + 1)] = r[o]->Coeff[static_cast<std::size_t>(i)];
    float A[4], D[4];
    Calc_Tabulated_Radial(1, 3, sv * sv, A, D);
    EXPECT_NEAR(A[k / 2], want, 2.0e-6) << line;
    for (float d : D) EXPECT_EQ(d, 0.0f);
    ++compared;
  }
  // An exact count, so a T line that is lost or no longer parsed fails the test.
  EXPECT_EQ(compared, 35);
  // A slot outside the table gives zeros.
  float A[2] = {9, 9}, D[2] = {9, 9};
  // Both arrays start at 9, so the zeros checked next must have been written by the call.
  Calc_Tabulated_Radial(1, 0, 0.1f, A, D);
  EXPECT_EQ(A[0], 0.0f);
  EXPECT_EQ(D[1], 0.0f);
}

// The first two cases break l < n, the other two have a charge that is not positive. The outputs
// are preset to 7 to show that they are zeroed even when the run stops.
TEST(RadialFunctions, InvalidHydrogenFunctionsStopTheRun) {
  const struct {
    int n, l;
    float Z;
    const char* box;
  } cases[] = {
      {2, 2, 3.0f, " Invalid n in hydrogen-like radial function"},
      {1, 3, 3.0f, " Invalid n in hydrogen-like radial function"},
      {3, 2, 0.0f, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {3, 2, -1.0f, "Zeff smaller or equal zero in hydrogen-like radial function"},
  };
  for (const auto& c : cases) {
    float A[3] = {7, 7, 7}, D[3] = {7, 7, 7};
    const auto got = run_services_test::Outcome_Of([&] { Calc_Hydrogen_Radial(c.n, c.l, 4, c.Z, 2.0f, A, D); });
    EXPECT_EQ(got.box, c.box) << c.n << c.l;
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(A[0], 0.0f);
    EXPECT_EQ(D[2], 0.0f);
  }
  float A[1], D[2];
  auto got = run_services_test::Outcome_Of([&] { Calc_Hydrogen_SP_Radial(1, 2.0f, 2.0f, 1.0f, A, D); });
  EXPECT_EQ(got.box, " Invalid n in hydrogen-like radial function");  // the box drops trailing blanks
  got = run_services_test::Outcome_Of([&] { Calc_Hydrogen_SP_Radial(3, 2.0f, 0.0f, 1.0f, A, D); });
  EXPECT_EQ(got.box, "Zeff smaller or equal zero in hydrogen-like radial function");
}

}  // namespace
