#include "library/math/small_systems.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "library/math/tests/operator_table.h"

using namespace qv;

using math3d::Math3D_Error_State;
using math3d::Matrix3;
using math3d::Vector3;

namespace {

std::string message() { return std::string(Math3D_Error_State.message.trimmed()); }

Matrix3<int> rows3(const int (&r)[3][3]) { return Matrix3<int>::from_rows(r); }

// (W - I) and -(t + L) of one tabulated operator; `loc` uses t - w for t.
void fixed_point_system(const test_data::Operator_Row& r, bool loc, const int (&lattice)[3], Matrix3<int>& a,
                        Vector3<float>& b) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) a(i, j) = r.w[i - 1][j - 1] - (i == j ? 1 : 0);
    const test_data::Fraction f = loc ? r.loc[i - 1] : r.t[i - 1];
    b[i - 1] = -(static_cast<float>(f.num) / static_cast<float>(f.den) + static_cast<float>(lattice[i - 1]));
  }
}

// The solution evaluated at parameters T: every equation must hold.
std::string residual_failure(const Matrix3<int>& a, const Vector3<float>& b, const Vector3<float>& x0,
                             const Vector3<float>& ts, const Vector3<int>& ip) {
  const double params[][3] = {{0.0, 0.0, 0.0}, {0.37, -1.25, 2.5}, {-3.1, 0.8, 11.0}};
  for (const auto& T : params) {
    double x[3];
    for (int i = 0; i < 3; ++i) x[i] = x0[i] + (ip[i] ? ts[i] * T[ip[i] - 1] : 0.0);
    for (int i = 1; i <= 3; ++i) {
      const double lhs = a(i, 1) * x[0] + a(i, 2) * x[1] + a(i, 3) * x[2];
      if (std::fabs(lhs - b[i - 1]) > 2e-6 * (1.0 + std::fabs(T[0]) + std::fabs(T[1]) + std::fabs(T[2])))
        return "equation " + std::to_string(i) + " misses by " + std::to_string(lhs - b[i - 1]);
    }
  }
  return "";
}

int free_parameters(const Vector3<int>& ip) {
  std::set<int> p;
  for (int v : ip)
    if (v != 0) p.insert(v);
  return static_cast<int>(p.size());
}

struct Recorded {
  int error = 0;
  float x0[3] = {}, ts[3] = {};
  int ip[3] = {};
};

float read_float(const std::string& s) {
  float v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

std::map<std::string, Recorded> recorded_fixed_points() {
  std::map<std::string, Recorded> out;
  std::ifstream in(test_data::data_path("solve_fixed_points.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string text, f;
    Recorded r;
    s >> text >> r.error;
    for (float& v : r.x0) {
      s >> f;
      v = read_float(f);
    }
    for (float& v : r.ts) {
      s >> f;
      v = read_float(f);
    }
    for (int& v : r.ip) s >> v;
    out[text] = r;
  }
  return out;
}

}  // namespace

// Where each symmetry element lies: (W - I) x = -(t - w) for all 7388 texts.
TEST(SmallSystems, FixedPointsOfEveryTabulatedOperator) {
  const auto& rows = test_data::operator_rows();
  const auto recorded = recorded_fixed_points();
  int texts = 0;
  for (const auto& r : rows) {
    texts += r.count;
    Matrix3<int> a;
    Vector3<float> b, x0, ts;
    Vector3<int> ip;
    fixed_point_system(r, true, {0, 0, 0}, a, b);
    math3d::Solve_3x3_System(a, b, x0, ts, ip);
    ASSERT_FALSE(Math3D_Error_State.flag) << r.text << ": " << message();
    EXPECT_EQ(residual_failure(a, b, x0, ts, ip), "") << r.text;
    EXPECT_EQ(free_parameters(ip), 3 - r.rank) << r.text;
    // The consistency tests changed nothing that was solved right before them.
    const auto it = recorded.find(r.text);
    ASSERT_NE(it, recorded.end()) << r.text;
    EXPECT_EQ(it->second.error, 0) << r.text;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(x0[i], it->second.x0[i]) << r.text << " x0(" << i + 1 << ")";
      EXPECT_EQ(ts[i], it->second.ts[i]) << r.text << " ts(" << i + 1 << ")";
      EXPECT_EQ(ip[i], it->second.ip[i]) << r.text << " ip(" << i + 1 << ")";
    }
  }
  EXPECT_EQ(texts, 7388);
  EXPECT_EQ(recorded.size(), rows.size());
}

// With a lattice translation added the system is often inconsistent (a screw
// or glide part left over): an error exactly when numpy finds the rank of
// [A|b] above the rank of A.
TEST(SmallSystems, ErrorExactlyWhenLatticeTranslationMakesItInconsistent) {
  int solved = 0, refused = 0;
  for (const auto& r : test_data::operator_rows()) {
    for (int l = 0; l < 8; ++l) {
      const int lattice[3] = {(l >> 2) & 1, (l >> 1) & 1, l & 1};
      Matrix3<int> a;
      Vector3<float> b, x0, ts;
      Vector3<int> ip;
      fixed_point_system(r, false, lattice, a, b);
      math3d::Solve_3x3_System(a, b, x0, ts, ip);
      const bool solvable = r.solvable[static_cast<std::size_t>(l)] == '1';
      const std::string where = r.text + " L=" + std::to_string(lattice[0]) + std::to_string(lattice[1]) +
                                std::to_string(lattice[2]);
      ASSERT_EQ(Math3D_Error_State.flag, !solvable) << where << ": " << message();
      if (solvable) {
        ++solved;
        EXPECT_EQ(residual_failure(a, b, x0, ts, ip), "") << where;
        EXPECT_EQ(free_parameters(ip), 3 - r.rank) << where;
      } else {
        ++refused;
        // Outputs back at their start values.
        EXPECT_EQ(x0, (Vector3<float>{0, 0, 0})) << where;
        EXPECT_EQ(ts, (Vector3<float>{1, 1, 1})) << where;
        EXPECT_EQ(ip, (Vector3<int>{0, 0, 0})) << where;
      }
    }
  }
  EXPECT_GT(solved, 0);
  EXPECT_GT(refused, 0);
}

TEST(SmallSystems, ThreeByThreeCases) {
  const struct {
    int a[3][3];
    Vector3<float> b;
    Vector3<float> x0, ts;
    Vector3<int> ip;
    const char* error;
  } cases[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, {0, 0, 0}, {0, 0, 0}, ""},
      {{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 3}, ""},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1e-6f, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent system (3 x 3)"},
      // Row 2 is twice row 1 and is replaced by it.
      {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}, {1, 2, 3}, {0, 1, 3}, {1, -1, 0}, {1, 1, 0}, ""},
      // The same with b = (1, 5, 3): the replaced equation x + y = 2.5 contradicts x + y = 1.
      {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}, {1, 5, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent system (3 x 3)"},
      // A zero row whose right-hand side is not zero.
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {1, 2, 0.5f}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent system (3 x 3)"},
      {{{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}, {0, 1, 0}, {0, 0.5f, 0}, {1, 0, 1}, {1, 0, 3}, ""},
      // Rows proportional with ratio 3/2, not an integer: the third row must
      // still fix z (the rows passed on alone would leave it free).
      {{{2, 2, 0}, {3, 3, 0}, {0, 0, 1}}, {2, 3, 5}, {0, 1, 5}, {1, -1, 0}, {1, 1, 0}, ""},
      {{{2, 2, 0}, {3, 3, 0}, {0, 0, 1}}, {2, 4, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution (2x2)"},
      // (2,2,2) and (3,3,3) alone are a plane; with (1,0,0) the solutions are a line.
      {{{2, 2, 2}, {3, 3, 3}, {1, 0, 0}}, {4, 6, 1}, {1, 0, 1}, {0, 1, -1}, {0, 2, 2}, ""},
      // The cubic three-fold axis x,x,x: (W - I) x = 0 with W = z,x,y.
      {{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, ""},
      {{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent system (3 x 3)"},
      // All three rows one plane with three non-zero coefficients.
      {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"},
  };
  for (const auto& c : cases) {
    Vector3<float> x0, ts;
    Vector3<int> ip;
    math3d::Solve_3x3_System(rows3(c.a), c.b, x0, ts, ip);
    const std::string where = "b=" + std::to_string(c.b[0]) + "," + std::to_string(c.b[1]) + "," +
                              std::to_string(c.b[2]) + " row1=" + std::to_string(c.a[0][0]) +
                              std::to_string(c.a[0][1]) + std::to_string(c.a[0][2]);
    EXPECT_EQ(message(), c.error) << where;
    EXPECT_EQ(Math3D_Error_State.flag, *c.error != 0) << where;
    EXPECT_EQ(x0, c.x0) << where;
    EXPECT_EQ(ts, c.ts) << where;
    EXPECT_EQ(ip, c.ip) << where;
  }
}

TEST(SmallSystems, TwoByThreeCases) {
  const struct {
    math3d::Int_Matrix_2x3 a;
    math3d::Vector2_Float b;
    Vector3<float> x0, ts;
    Vector3<int> ip;
    const char* error;
  } cases[] = {
      {{{{1, 0, 1}, {0, 1, 1}}}, {1, 2}, {0, 1, 1}, {1, 1, -1}, {1, 1, 1}, ""},
      {{{{0, 1, 1}, {1, 2, 2}}}, {1, 3}, {1, 0, 1}, {0, 1, -1}, {0, 2, 2}, ""},
      {{{{0, 0, 2}, {1, 1, 0}}}, {4, 3}, {0, 3, 2}, {1, -1, 0}, {1, 1, 0}, ""},
      // Two planes with no zero coefficient meet in a line.
      {{{{1, 1, 1}, {1, 2, 3}}}, {6, 14}, {0, 4, 2}, {1, -2, 1}, {1, 1, 1}, ""},
      {{{{1, 1, 1}, {2, 2, 2}}}, {1, 2}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"},
      {{{{0, 0, 0}, {0, 0, 0}}}, {1e-5f, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""},
      {{{{0, 0, 0}, {0, 0, 0}}}, {0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution in (2x3)"},
      // Two zero columns: both equations are about x2.
      {{{{0, 2, 0}, {0, 4, 0}}}, {1, 2}, {0, 0.5f, 0}, {1, 0, 1}, {1, 0, 3}, ""},
      {{{{0, 2, 0}, {0, 4, 0}}}, {1, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution in (2x3)"},
      // A zero row must have a zero right-hand side (found by the 2x2 solver
      // here: column 3 is zero too).
      {{{{0, 0, 0}, {1, 2, 0}}}, {0, 4}, {0, 2, 0}, {1, -0.5f, 1}, {1, 1, 3}, ""},
      {{{{0, 0, 0}, {1, 2, 0}}}, {1, 4}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution (2x2)"},
      // One zero column: the 2x2 solver on the other two, with its messages.
      {{{{1, 0, 2}, {2, 0, 4}}}, {1, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution (2x2)"},
  };
  for (const auto& c : cases) {
    Vector3<float> x0, ts;
    Vector3<int> ip;
    math3d::Solve_2x3_System(c.a, c.b, x0, ts, ip);
    const std::string where = "rows " + std::to_string(c.a[0][0]) + std::to_string(c.a[0][1]) +
                              std::to_string(c.a[0][2]) + "/" + std::to_string(c.a[1][0]) +
                              std::to_string(c.a[1][1]) + std::to_string(c.a[1][2]);
    EXPECT_EQ(message(), c.error) << where;
    EXPECT_EQ(x0, c.x0) << where;
    EXPECT_EQ(ts, c.ts) << where;
    EXPECT_EQ(ip, c.ip) << where;
  }
}

TEST(SmallSystems, TwoVariableAndOneEquationCases) {
  using math3d::Vector2_Float;
  using math3d::Vector2_Int;
  const struct {
    math3d::Int_Matrix_2x2 a;
    Vector2_Float b, x0, ts;
    Vector2_Int ip;
    const char* error;
  } two[] = {
      {{{{1, 1}, {1, -1}}}, {2, 0}, {1, 1}, {0, 0}, {0, 0}, ""},
      // Proportional rows: the second equation, x + 2y = 2.5, contradicts the first.
      {{{{1, 2}, {2, 4}}}, {1, 5}, {0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (2x2)"},
      {{{{1, 2}, {2, 4}}}, {1, 2}, {0, 0.5f}, {1, -0.5f}, {1, 1}, ""},
      // The zero-matrix test is not strict: 1.0e-5 counts as zero.
      {{{{0, 0}, {0, 0}}}, {1e-5f, 0}, {0, 0}, {1, 1}, {1, 2}, ""},
      {{{{0, 0}, {3, 0}}}, {0, 1.5f}, {0.5f, 0}, {0, 1}, {0, 2}, ""},
      {{{{0, 0}, {3, 0}}}, {0.1f, 1.5f}, {0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (2x2)"},
      {{{{0, 2}, {0, 6}}}, {1, 3}, {0, 0.5f}, {1, 0}, {1, 0}, ""},
      {{{{0, 2}, {0, 6}}}, {1, 4}, {0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (2x2)"},
  };
  for (const auto& c : two) {
    Vector2_Float x0, ts;
    Vector2_Int ip;
    math3d::Solve_2x2_System(c.a, c.b, x0, ts, ip);
    const std::string where = "rows " + std::to_string(c.a[0][0]) + std::to_string(c.a[0][1]) + "/" +
                              std::to_string(c.a[1][0]) + std::to_string(c.a[1][1]) + " b1=" + std::to_string(c.b[0]);
    EXPECT_EQ(message(), c.error) << where;
    EXPECT_EQ(x0, c.x0) << where;
    EXPECT_EQ(ts, c.ts) << where;
    EXPECT_EQ(ip, c.ip) << where;
  }

  const struct {
    Vector3<int> a;
    float t;
    Vector3<float> x0, ts;
    Vector3<int> ip;
    const char* error;
  } one3[] = {
      {{0, 2, 0}, 1, {0, 0.5f, 0}, {1, 0, 1}, {1, 0, 3}, ""},
      {{1, -1, 0}, 0, {0, 0, 0}, {1, 1, 1}, {1, 1, 3}, ""},
      {{0, 2, 4}, 2, {0, 0, 0.5f}, {1, 1, -0.5f}, {1, 2, 2}, ""},
      {{1, 1, 1}, 1, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"},
      {{0, 0, 0}, 9e-6f, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""},
      {{0, 0, 0}, 1e-5f, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution (1 x 3)"},
  };
  for (const auto& c : one3) {
    Vector3<float> x0, ts;
    Vector3<int> ip;
    math3d::Solve_1x3_System(c.a, c.t, x0, ts, ip);
    EXPECT_EQ(message(), c.error) << c.a[0] << c.a[1] << c.a[2];
    EXPECT_EQ(x0, c.x0) << c.a[0] << c.a[1] << c.a[2];
    EXPECT_EQ(ts, c.ts) << c.a[0] << c.a[1] << c.a[2];
    EXPECT_EQ(ip, c.ip) << c.a[0] << c.a[1] << c.a[2];
  }

  const struct {
    Vector2_Int a;
    float t;
    Vector2_Float x0, ts;
    Vector2_Int ip;
    const char* error;
  } one2[] = {
      // 1.0e-5 is the default tolerance itself and this test is strict.
      {{0, 0}, 1e-5f, {0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (1x2)"},
      {{0, 0}, 0, {0, 0}, {1, 1}, {1, 2}, ""},
      {{0, 4}, 1, {0, 0.25f}, {1, 0}, {1, 0}, ""},
      {{-2, 0}, 1, {-0.5f, 0}, {0, 1}, {0, 2}, ""},
      {{1, 4}, 2, {0, 0.5f}, {1, -0.25f}, {1, 1}, ""},
  };
  for (const auto& c : one2) {
    Vector2_Float x0, ts;
    Vector2_Int ip;
    math3d::Solve_1x2_System(c.a, c.t, x0, ts, ip);
    EXPECT_EQ(message(), c.error) << c.a[0] << c.a[1];
    EXPECT_EQ(x0, c.x0) << c.a[0] << c.a[1];
    EXPECT_EQ(ts, c.ts) << c.a[0] << c.a[1];
    EXPECT_EQ(ip, c.ip) << c.a[0] << c.a[1];
  }
}

// The consistency tests read Math3D_Tolerance.
TEST(SmallSystems, ToleranceDecidesWhatCountsAsZero) {
  Vector3<float> x0, ts;
  Vector3<int> ip;
  const Matrix3<int> a = rows3({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
  math3d::Set_Math3D_Tolerance(0.01f);
  math3d::Solve_3x3_System(a, {1, 2, 0.005f}, x0, ts, ip);
  EXPECT_FALSE(Math3D_Error_State.flag);
  EXPECT_EQ(ip, (Vector3<int>{0, 0, 3}));
  math3d::Reset_Math3D_Tolerance();
  math3d::Solve_3x3_System(a, {1, 2, 0.005f}, x0, ts, ip);
  EXPECT_EQ(message(), "Inconsistent system (3 x 3)");
}

// Coefficients at the ends of the 32-bit range: no overflow on the way (the
// sanitizers would stop the test), and exact determinants.
TEST(SmallSystems, ExtremeCoefficientsAreSafe) {
  Vector3<float> x0, ts;
  Vector3<int> ip;
  // det = 2^31 * 1 * 1 (overflows 32 bits): a regular system.
  math3d::Solve_3x3_System(rows3({{INT_MIN, 0, 0}, {0, -1, 0}, {0, 0, -1}}), {1, 1, 1}, x0, ts, ip);
  EXPECT_FALSE(Math3D_Error_State.flag);
  EXPECT_EQ(ip, (Vector3<int>{0, 0, 0}));
  EXPECT_FLOAT_EQ(x0[0], -1.0f / 2147483648.0f);
  // Row 1 is -1 times row 2 scaled by INT_MIN / -1: no division overflow.
  math3d::Solve_3x3_System(rows3({{INT_MIN, 0, 0}, {-1, 0, 0}, {0, 0, 1}}), {0, 0, 1}, x0, ts, ip);
  EXPECT_FALSE(Math3D_Error_State.flag) << message();
  EXPECT_EQ(ip, (Vector3<int>{0, 2, 0}));
  math3d::Vector2_Float y0, yt;
  math3d::Vector2_Int yp;
  math3d::Solve_2x2_System({{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}}, {0, 0}, y0, yt, yp);
  EXPECT_FALSE(Math3D_Error_State.flag) << message();
  EXPECT_EQ(yp, (math3d::Vector2_Int{1, 1}));
  EXPECT_EQ(yt, (math3d::Vector2_Float{1, -1}));
}
