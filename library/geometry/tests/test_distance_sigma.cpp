/*
 * Checks the distance, angle and torsion routines with their standard deviations, first on cases
 * that can be worked by hand and then against a reference table. A cell goes from make_cell
 * through derivatives into the distance and angle calls, while the torsion call takes the cell
 * alone. Failures show in Geometry_Error_State, which is shared between calls: the flag raised by
 * the zero-distance angle must be gone after the next good torsion.
 */
#include "library/geometry/distance_sigma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qv;
using geometry::Vector3;

namespace {

cell::Cell_Type make_cell(const Vector3& l, const Vector3& a, const Vector3* ls = nullptr, const Vector3* as = nullptr) {
  cell::Cell_Type c;
  cell::Set_Cell_Params(l, a, c, "A", ls, as);
  return c;
}

cell::Orth_Derivatives derivatives(const cell::Cell_Type& c) {
  cell::Orth_Derivatives d;
  cell::Calc_Orth_Matrix_Derivatives(c, d, "A");
  return d;
}

}  // namespace

TEST(DistanceSigma, HandDerivedCases) {
  const Vector3 zero{0, 0, 0};
  const cell::Cell_Type c10 = make_cell({10, 10, 10}, {90, 90, 90});
  const auto d10 = derivatives(c10);
  float d = 0, sd = 0;
  geometry::Distance_and_Sigma(c10, d10, {0.1f, 0, 0}, {0.2f, 0, 0}, zero, zero, d, sd);
  EXPECT_NEAR(d, 1.0f, 1e-6);
  EXPECT_EQ(sd, 0.0f);
  geometry::Distance_and_Sigma(c10, d10, {0.1f, 0, 0}, {0.2f, 0, 0}, {0.01f, 0, 0}, {0.01f, 0, 0}, d, sd);
  // An x deviation of 0.01 on a 10 angstrom edge is 0.1 angstrom per atom, and the two add in
  // quadrature: sqrt(0.01 + 0.01) = 0.1414.
  EXPECT_NEAR(sd, 0.1414f, 1e-4);
  const Vector3 ls{0.01f, 0.01f, 0.01f};
  const cell::Cell_Type cs = make_cell({10, 10, 10}, {90, 90, 90}, &ls, &zero);
  // With exact atoms one whole edge apart, what remains is the deviation of the edge itself, 1 *
  // 0.01.
  geometry::Distance_and_Sigma(cs, derivatives(cs), {0, 0, 0}, {1, 0, 0}, zero, zero, d, sd);
  EXPECT_NEAR(sd, 0.01f, 1e-6);
  geometry::Distance_and_Sigma(cs, derivatives(cs), {0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, ls, ls, d, sd);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(sd, 0.0f);  // no division by a zero distance

  float ang = -1, sang = -1;
  geometry::Angle_and_Sigma(c10, d10, {0.1f, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, zero, zero, zero, ang, sang);
  EXPECT_NEAR(ang, 90.0f, 1e-4);
  geometry::Angle_and_Sigma(c10, d10, {0.1f, 0, 0}, {0, 0, 0}, {-0.2f, 0, 0}, zero, zero, zero, ang, sang);
  EXPECT_NEAR(ang, 180.0f, 1e-3);
  geometry::Angle_and_Sigma(c10, d10, {0.1f, 0, 0}, {0.1f, 0, 0}, {-0.2f, 0, 0}, zero, zero, zero, ang, sang);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), "Some of the distances between atoms are zero!");
  EXPECT_EQ(ang, 0.0f);

  const cell::Cell_Type c1 = make_cell({1, 1, 1}, {90, 90, 90});
  float tau = 0, stau = -1;
  // In a cubic cell of edge 1 the fractional coordinates equal the Cartesian ones.
  geometry::Torsion_and_Sigma(c1, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, zero, zero, zero, zero, tau, stau);
  EXPECT_FALSE(geometry::Geometry_Error_State.flag);
  EXPECT_NEAR(tau, 90.0f, 1e-4);
  EXPECT_EQ(stau, 0.0f);
  // The first three atoms lie on the z axis, so they span no plane and the torsion is undefined.
  geometry::Torsion_and_Sigma(c1, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, zero, zero, zero, zero, tau, stau);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), "Problem in Torsion and Sigma routine!. Please check!");
  EXPECT_EQ(tau, 0.0f);
}

TEST(DistanceSigma, MatchesNumericalPropagation) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/distance_sigma_ref.txt");
  ASSERT_TRUE(in);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<float> v;
    for (float x; s >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 26u);
    // Columns 0-11 hold the cell and its deviations, 12-23 the two positions and theirs, 24 and 25
    // the expected distance and deviation.
    const Vector3 ls{v[6], v[7], v[8]}, as{v[9], v[10], v[11]};
    const cell::Cell_Type c = make_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, &ls, &as);
    float d = 0, sd = 0;
    geometry::Distance_and_Sigma(c, derivatives(c), {v[12], v[13], v[14]}, {v[15], v[16], v[17]},
                                 {v[18], v[19], v[20]}, {v[21], v[22], v[23]}, d, sd);
    EXPECT_NEAR(d, v[24], 1e-5 * v[24]) << n;
    EXPECT_NEAR(sd, v[25], 1e-3 * v[25]) << n;
    ++n;
  }
  // A shortened table would otherwise pass unnoticed.
  EXPECT_EQ(n, 30);
}
