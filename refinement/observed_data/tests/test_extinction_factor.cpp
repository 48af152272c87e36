// The Becker-Coppens extinction factor: the worked cases, the edge cases of
// the switch and of vanishing inputs, and 200 random inputs against sympy's
// exact derivatives (tests/data/gen_extinction.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "refinement/observed_data/extinction_factor.h"

using namespace qv;
using observed_data::Calc_Extinction_Factor;
using observed_data::Extinction_Terms;

namespace {

struct Result {
  float y = -9, dc = -9, dd = -9;
};

Result run(float P, Extinction_Terms t, float c, float d, int s) {
  Result r;
  Calc_Extinction_Factor(P, t, c, d, s, r.y, &r.dc, &r.dd);
  return r;
}

TEST(ExtinctionFactor, WorkedCases) {
  struct Case {
    int s;
    float A, B, y, dc, dd;
  } cases[] = {{2, 0, 0, 0.70711f, -0.08839f, -0.08839f},
               {2, 1, 1, 0.67937f, -0.10016f, -0.10016f},
               {1, 0.5f, 0.2f, 0.62271f, -0.10004f, -0.11255f}};
  for (const auto& k : cases) {
    const Result r = run(1, {1, 1, k.A, k.B}, 1, 1, k.s);
    EXPECT_NEAR(r.y, k.y, 1e-5) << k.s;
    EXPECT_NEAR(r.dc, k.dc, 1e-5) << k.s;
    EXPECT_NEAR(r.dd, k.dd, 1e-5) << k.s;
  }
}

TEST(ExtinctionFactor, EdgeCases) {
  // Another switch: no correction.
  for (int s : {0, 3, -1}) {
    const Result r = run(1, {1, 1, 0.5f, 0.2f}, 1, 1, s);
    EXPECT_EQ(r.y, 1.0f);
    EXPECT_EQ(r.dc, 0.0f);
    EXPECT_EQ(r.dd, 0.0f);
  }
  // c = 0: y = 1, dy/dc = -K P / L, dy/dd = 0.
  for (int s : {1, 2}) {
    const Result r = run(2, {1.5f, 0.5f, 0.3f, 0.1f}, 0, 1, s);
    EXPECT_FLOAT_EQ(r.y, 1.0f);
    EXPECT_FLOAT_EQ(r.dc, -6.0f);
    EXPECT_FLOAT_EQ(r.dd, 0.0f);
  }
  // A = B = 0: y = 1/sqrt(1 + 2x), x = K P c h / L.
  const Result r = run(1, {1, 1, 0, 0}, 1, 1, 2);
  EXPECT_NEAR(r.y, 1.0f / std::sqrt(2.0f), 1e-6);
  // d = 0 and L = 0 have no value: y = 1 and no derivative, never NaN.
  for (int s : {1, 2}) {
    for (const Result q : {run(1, {1, 1, 0.5f, 0.2f}, 1, 0, s), run(1, {1, 0, 0.5f, 0.2f}, 1, 1, s)}) {
      EXPECT_EQ(q.y, 1.0f);
      EXPECT_EQ(q.dc, 0.0f);
      EXPECT_EQ(q.dd, 0.0f);
    }
  }
  // Derivatives only as far as requested.
  float y = 0, dd = -7;
  Calc_Extinction_Factor(1.0f, {1, 1, 0.5f, 0.2f}, 1.0f, 1.0f, 1, y, nullptr, &dd);
  EXPECT_NEAR(dd, -0.11255f, 1e-5);
  float dc = -7;
  Calc_Extinction_Factor(1.0f, {1, 1, 0.5f, 0.2f}, 1.0f, 1.0f, 1, y, &dc, nullptr);
  EXPECT_NEAR(dc, -0.10004f, 1e-5);
}

bool close(double got, double want) { return std::fabs(got - want) <= 1e-5 * std::fmax(1e-3, std::fabs(want)); }

TEST(ExtinctionFactor, AgreesWithSympyAtRandomInputs) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/extinction_reference.txt");
  ASSERT_TRUE(in);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    int s;
    float K, L, A, B, P, c, d;
    double y, dc, dd;
    ASSERT_TRUE(is >> s >> K >> L >> A >> B >> P >> c >> d >> y >> dc >> dd) << line;
    const Result r = run(P, {K, L, A, B}, c, d, s);
    EXPECT_TRUE(close(r.y, y)) << line << " y " << r.y;
    EXPECT_TRUE(close(r.dc, dc)) << line << " dc " << r.dc;
    EXPECT_TRUE(close(r.dd, dd)) << line << " dd " << r.dd;
    ++count;
  }
  EXPECT_EQ(count, 200);
  // The comparison fails on a perturbed reference.
  EXPECT_FALSE(close(run(1, {1, 1, 0.5f, 0.2f}, 1, 1, 1).y, 0.62271 * (1 + 1e-4)));
}

}  // namespace
