// The vector operations of the structure writers against numpy for random
// inputs, and their edge cases.
#include "refinement/structure_exports/vector_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qv;
using structure_exports::Matrix3f;
using structure_exports::Vector3f;

namespace {

// Each line of the data file is one record: a key, then floats read until the first token that
// does not parse as a number. A blank line would still make a record, with an empty key.
std::vector<std::pair<std::string, std::vector<float>>> cases() {
  std::vector<std::pair<std::string, std::vector<float>>> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/vector_operations.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    std::vector<float> v;
    for (float x; ss >> x;) v.push_back(x);
    out.emplace_back(key, v);
  }
  return out;
}

Matrix3f matrix(const float* p) {
  Matrix3f m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = p[3 * i + j];
  return m;
}

void expect_near(const Vector3f& v, const float* want, float tol, const std::string& what) {
  // The tolerance is absolute for references up to 1 in size and relative above that: with tol
  // 2e-5, a reference of 50 may be off by 1e-3.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], want[i], tol * std::max(1.0f, std::fabs(want[i]))) << what << " " << i;
}

}  // namespace

TEST(VectorOperations, AgreeWithNumpy) {
  int n = 0;
  for (const auto& [key, v] : cases()) {
    Vector3f out{};
    const float* p = v.data();
    if (key == "cell_axes") {
      structure_exports::Spherical_To_Cell_Axes(p[0], p[1], p[2], p[3], out);
      expect_near(out, p + 4, 2e-5f, key);
    } else if (key == "crystal") {
      // The record holds M, phi, theta, the nine matrix entries row by row from p[3], the scale s
      // from p[12] and the expected vector from p[15].
      structure_exports::Spherical_To_Crystal(p[0], p[1], p[2], matrix(p + 3), {p[12], p[13], p[14]}, out);
      expect_near(out, p + 15, 2e-5f, key);
    } else if (key == "symmetry") {
      structure_exports::Apply_Symmetry_Op(matrix(p), {p[9], p[10], p[11]}, out, {p[12], p[13], p[14]}, int(p[15]));
      expect_near(out, p + 16, 1e-6f, key);
    } else if (key == "relative") {
      // Transform_Relative works in place, so the position goes into out before the call.
      out = {p[12], p[13], p[14]};
      structure_exports::Transform_Relative(matrix(p), {p[9], p[10], p[11]}, out);
      expect_near(out, p + 15, 1e-6f, key);
    }
    // Counts records with an unknown key too, so the total checks the size of the file and not
    // which branches ran.
    ++n;
  }
  EXPECT_EQ(n, 16);
  // A perturbed reference fails.
  const auto all = cases();
  // The first record must be a cell_axes one, since its values are read in that layout.
  const auto& c = all.front().second;
  Vector3f out{};
  structure_exports::Spherical_To_Cell_Axes(c[0], c[1], c[2], c[3], out);
  EXPECT_GT(std::fabs(out[0] - (c[4] + 1e-3f)), 2e-5f * std::max(1.0f, std::fabs(c[4])));
}

TEST(VectorOperations, EdgeCases) {
  Vector3f v{};
  // gamma = 90: the ordinary spherical components.
  structure_exports::Spherical_To_Cell_Axes(2.0f, 30.0f, 60.0f, 90.0f, v);
  EXPECT_NEAR(v[0], 2.0f * std::sin(1.0471976f) * std::cos(0.5235988f), 1e-6);
  EXPECT_NEAR(v[1], 2.0f * std::sin(1.0471976f) * std::sin(0.5235988f), 1e-6);
  EXPECT_NEAR(v[2], 1.0f, 1e-6);
  // A successful call does not clear the flag, so this also relies on no earlier failure in this
  // thread.
  EXPECT_FALSE(structure_exports::Vector_Operations_Error_State.flag);
  // gamma = 0 or 180: zeros and the error state.
  for (float g : {0.0f, 180.0f}) {
    // Without this reset the pass for 180 could succeed on the flag left by the pass for 0.
    structure_exports::Reset_Vector_Operations_Error();
    structure_exports::Spherical_To_Cell_Axes(2.0f, 30.0f, 60.0f, g, v);
    EXPECT_EQ(v, (Vector3f{0, 0, 0}));
    EXPECT_TRUE(structure_exports::Vector_Operations_Error_State.flag);
  }
  structure_exports::Reset_Vector_Operations_Error();
  // n = 0 gives R x; the output may be the input.
  const Matrix3f R{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Vector3f x{0.1f, 0.2f, 0.3f};
  // R maps (x, y, z) to (-y, x, z). Writing straight into x would make the second component -0.2
  // instead of 0.1.
  structure_exports::Apply_Symmetry_Op(R, x, x, {0.5f, 0.5f, 0.5f}, 0);
  EXPECT_EQ(x, (Vector3f{-0.2f, 0.1f, 0.3f}));
  // x = o gives 0.
  Vector3f y{0.3f, -0.4f, 0.7f};
  structure_exports::Transform_Relative(R, y, y);
  EXPECT_EQ(y, (Vector3f{0, 0, 0}));
}
