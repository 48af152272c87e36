/*
 * Solves one 3x3 system for each tabulated operator and writes the error flag and all results as
 * one line of a text file, as a record to compare.
 */
#include "library/numerics/small_systems.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string>

#include "library/numerics/tests/operator_table.h"

using math3d::Math3D_Error_State;
using math3d::Matrix3;
using math3d::Vector3;

namespace {

std::string message() { return std::string(Math3D_Error_State.message.trimmed()); }

// The shortest decimal text that reads back as the same float, so the record loses no bits.
std::string shortest(float x) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

}  // namespace

// Writes the fixed-point solutions of every tabulated operator, as the
// solver gives them, to the test output folder.
TEST(SmallSystems, RecordFixedPointTable) {
  std::ofstream out(std::string(QV_TEST_OUTPUT_DIR) + "/solve_fixed_points.txt");
  for (const auto& r : test_data::operator_rows()) {
    Matrix3<int> a;
    Vector3<float> b, x0, ts;
    Vector3<int> ip;
    for (int i = 1; i <= 3; ++i) {
      // A fixed point satisfies W x + w = x, hence (W - I) x = -w: a translation of 1/2 gives b =
      // -0.5.
      for (int j = 1; j <= 3; ++j) a(i, j) = r.w[i - 1][j - 1] - (i == j ? 1 : 0);
      b[i - 1] = static_cast<float>(-r.loc[i - 1].num) / static_cast<float>(r.loc[i - 1].den);
    }
    math3d::Solve_3x3_System(a, b, x0, ts, ip);
    out << r.text << ' ' << (Math3D_Error_State.flag ? 1 : 0);
    for (float v : x0) out << ' ' << shortest(v);
    for (float v : ts) out << ' ' << shortest(v);
    for (int v : ip) out << ' ' << v;
    out << '\n';
  }
}
