/*
 * Checks the plane frame and the node generators against lengths taken from the metric, counts
 * worked out by hand and index sets from a reference file. The routines work through shared module
 * data, so the tests set cells, limits and lists there before a call and read the results from the
 * same place. The base fixture resets that data before each test and collects the texts of the
 * error boxes, which the refusal test reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "library/structure/cell.h"
#include "visualiser/reciprocal_geometry/lattice_nodes.h"
#include "visualiser/reciprocal_geometry/plane_frame.h"
#include "visualiser/reciprocal_geometry/tests/fixture.h"

using namespace qv;
using namespace qv::reciprocal_geometry;
using namespace qv::reciprocal_input;

namespace {

class Frames : public geometry_test::Geometry {};

// An impossible set of angles shows only in Cell_Error_State, which the caller has to test.
cell::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  cell::Cell_Type x;
  cell::Set_Cell_Params({a, b, c}, {al, be, ga}, x);
  return x;
}

// The expected length, sqrt(h.G.h), taken from the metric in double precision without the frame
// matrix.
double g_norm(const cell::Cell_Type& c, const std::array<double, 3>& h) {
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[static_cast<std::size_t>(i)] * c.GR(i + 1, j + 1) * h[static_cast<std::size_t>(j)];
  return std::sqrt(s);
}

// Length of M.h in Cartesian space; it must equal g_norm for a correct frame, whatever u and v
// were.
double m_norm(const Matrix3& m, const std::array<double, 3>& h) {
  double s = 0;
  for (int i = 1; i <= 3; ++i) {
    const double x = m(i, 1) * h[0] + m(i, 2) * h[1] + m(i, 3) * h[2];
    s += x * x;
  }
  return std::sqrt(s);
}

// The frame must keep all lengths, be right-handed, and put u on x and v in the x-y plane for
// general cells and planes.
TEST_F(Frames, LengthsAreReciprocalLengthsForRandomTriclinicCells) {
  std::mt19937 rng(20261227);
  std::uniform_real_distribution<float> len(3, 12), ang(60, 120);
  std::uniform_int_distribution<int> idx(-3, 3);
  std::uniform_real_distribution<double> off(-4, 4);
  int cells = 0;
  while (cells < 200) {
    const cell::Cell_Type c = make_cell(len(rng), len(rng), len(rng), ang(rng), ang(rng), ang(rng));
    // Random angles need not close to a cell; such draws are repeated and not counted towards the
    // 200.
    if (cell::Cell_Error_State.flag) continue;
    const Vector3 u{float(idx(rng)), float(idx(rng)), float(idx(rng))}, v{float(idx(rng)), float(idx(rng)), float(idx(rng))};
    // A zero cross product means parallel or zero vectors, for which the frame is the zero matrix
    // and the checks below do not apply.
    const float cr[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (cr[0] == 0 && cr[1] == 0 && cr[2] == 0) continue;
    ++cells;
    Matrix3 m;
    Plane_Frame_Matrix(u, v, 0.0f, c, m);
    EXPECT_GT(math3d::Determinant_3x3_Real(m), 0.0f);
    for (int k = 0; k < 5; ++k) {
      // Fractional indices off the plane bring all three columns of M into play, not just those of
      // u and v.
      const std::array<double, 3> h{off(rng), off(rng), off(rng)};
      // The ratio makes the tolerance relative, so short and long vectors are held to the same
      // accuracy.
      EXPECT_NEAR(m_norm(m, h) / g_norm(c, h), 1.0, 1e-5);
    }
    EXPECT_NEAR(m(2, 1) * u[0] + m(2, 2) * u[1] + m(2, 3) * u[2], 0.0, 1e-5);  // u along x
    EXPECT_NEAR(m(3, 1) * v[0] + m(3, 2) * v[1] + m(3, 3) * v[2], 0.0, 1e-5);  // v in the x-y plane
  }
}

// The rule that keeps the middle component of e3 non-negative places points
// off the plane wrongly in an oblique cell; the signed component does not.
TEST_F(Frames, UnsignedMiddleComponentMisplacesPointsOffThePlane) {
  const cell::Cell_Type c = make_cell(5, 6, 7, 70, 110, 80);
  const Vector3 u{1, 0, 0}, v{0, 1, 0};
  Matrix3 m;
  Plane_Frame_Matrix(u, v, 0.0f, c, m);
  const std::array<double, 3> w{0, 0, 1};
  // The signed rule: e3 = M.w has the middle component of the metric.
  const double middle = m(2, 3);
  // Without a negative component both rules would agree and the comparison below would show
  // nothing.
  ASSERT_LT(middle, 0.0);
  Matrix3 unsigned_rule = m;
  // With u and v along the first two indices, w is (0,0,1) and B is the identity, so column 3 of M
  // is e3 itself and this one element is all that the two rules differ in.
  unsigned_rule(2, 3) = static_cast<float>(std::fabs(middle));
  EXPECT_NEAR(m_norm(m, {1, 1, 1}) / g_norm(c, {1, 1, 1}), 1.0, 1e-6);
  // For (1,1,1) the y coordinate is the sum m(2,2) + m(2,3), so the sign changes the length; for w
  // alone the component is only squared.
  EXPECT_GT(std::fabs(m_norm(unsigned_rule, {1, 1, 1}) / g_norm(c, {1, 1, 1}) - 1.0), 1e-2);
  EXPECT_NEAR(m_norm(unsigned_rule, w) / g_norm(c, w), 1.0, 1e-6);  // lengths of w alone agree either way
}

TEST_F(Frames, OrthogonalHexagonalAndTrialRow) {
  Cells[0] = make_cell(4, 5, 8, 90, 90, 90);
  Cells[1] = make_cell(3, 3, 5, 90, 90, 120);
  Cell_Count = 2;
  Set_Reciprocal_Axes();
  const Axis_Set& a = Axis_Vectors[0];
  // With right angles the axes are 1/4, 1/5 and 1/8 along x, y and z, and the inverse matrix has
  // 4, 5 and 8 on its diagonal.
  EXPECT_NEAR(a[1][0], 0.25f, 1e-6);
  EXPECT_NEAR(a[2][1], 0.2f, 1e-6);
  EXPECT_NEAR(a[3][2], 0.125f, 1e-6);
  EXPECT_NEAR(a[1][1], 0.0f, 1e-6);
  EXPECT_NEAR(a[3][0], 0.0f, 1e-6);
  EXPECT_NEAR(Cartesian_To_Hkl(1, 1), 4.0f, 1e-5);
  EXPECT_NEAR(Cartesian_To_Hkl(2, 2), 5.0f, 1e-5);
  EXPECT_NEAR(Cartesian_To_Hkl(3, 3), 8.0f, 1e-5);
  EXPECT_NEAR(Cartesian_To_Hkl(1, 2), 0.0f, 1e-6);
  const Axis_Set& h = Axis_Vectors[1];
  // An angle of 120 degrees between a and b becomes 60 between a* and b*.
  EXPECT_NEAR(std::atan2(h[2][1], h[2][0]) * 180 / M_PI, 60.0, 1e-4);
  EXPECT_NEAR(h[2][2], 0.0f, 1e-6);
  EXPECT_EQ(Axis_Vectors_Saved[1][2], h[2]);
  // The arrow length belongs to cell 2, the last one handled: |a*| is 1 / (3 sin 60), and sin 60
  // is the root of 0.75.
  EXPECT_NEAR(Axis_Arrow_Length, 0.7f / (3 * std::sqrt(0.75f)), 1e-6);

  // No cell: Cartesian_To_Hkl stays as it is (not inverted again).
  Cell_Count = 0;
  // Compared after two calls, since a second inversion would restore the first matrix and hide the
  // mistake.
  const Matrix3 before = Cartesian_To_Hkl;
  Set_Reciprocal_Axes();
  Set_Reciprocal_Axes();
  EXPECT_EQ(Cartesian_To_Hkl, before);

  // u = (1,1,0), v = (0,0,1) of a cubic cell: w = (1,0,0), placed above the plane.
  const cell::Cell_Type cubic = make_cell(5, 5, 5, 90, 90, 90);
  Matrix3 m;
  Plane_Frame_Matrix({1, 1, 0}, {0, 0, 1}, 0.0f, cubic, m);
  EXPECT_NEAR(m(1, 1), 0.2f * std::sqrt(0.5f), 1e-6);  // e3 = (cos 45, 0, sin 45) |w|
  EXPECT_NEAR(m(3, 1), 0.2f * std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(m(2, 1), 0.0f, 1e-6);
}

class Nodes : public geometry_test::Geometry {};

TEST_F(Nodes, PlaneAndLatticeCounts) {
  Cells[0] = make_cell(5, 5, 5, 90, 90, 90);
  // In units of 0.2 the radius is 1 / (1.1 x 0.2) = 4.55, so i^2 + j^2 may reach 20; that circle
  // holds 69 points, 68 without the origin.
  EXPECT_EQ(Generate_Plane_Nodes({1, 0, 0}, {0, 1, 0}, 1.1f), 68);
  EXPECT_EQ(Node_List.NRef, 68);
  // The list keeps the whole box: N is 6 in both directions, so 13 x 13 entries, of which only the
  // first 68 are nodes.
  EXPECT_EQ(Node_List.Ref.size(), 169u);
  for (int k = 0; k < 68; ++k) {
    const auto& e = Node_List.Ref[static_cast<std::size_t>(k)];
    EXPECT_EQ(e.H[2], 0);
    EXPECT_NEAR(e.S, 5.0 / std::hypot(e.H[0], e.H[1]), 1e-5);
    EXPECT_NEAR(Node_Coordinates[static_cast<std::size_t>(k)][0], 0.2f * e.H[0], 1e-6);
  }
  D_Min = 2.4f;
  Generate_Lattice_Nodes();
  // The radius is 2.08 in units of 0.2, so h^2 + k^2 + l^2 is at most 4: 6 + 12 + 8 + 6 = 32 nodes
  // for the sums 1 to 4. N is 3, and the box has 7^3 = 343 entries.
  EXPECT_EQ(Node_List.NRef, 32);
  EXPECT_EQ(Node_List.Ref.size(), 343u);
  // Without a reflection list the nodes are the shown points: |h| as the
  // value, the d-spacing 5/sqrt(h^2 + k^2 + l^2).
  ASSERT_EQ(Shown_Count, 32);
  for (int k = 0; k < 32; ++k) {
    const auto& e = Node_List.Ref[static_cast<std::size_t>(k)];
    EXPECT_NEAR(e.S, 0.2 * std::sqrt(e.H[0] * e.H[0] + e.H[1] * e.H[1] + e.H[2] * e.H[2]), 1e-6);
    const auto& p = Shown_Points[static_cast<std::size_t>(k)];
    EXPECT_FLOAT_EQ(p[3], e.S);
    EXPECT_NEAR(p[4], 5.0 / std::sqrt(e.H[0] * e.H[0] + e.H[1] * e.H[1] + e.H[2] * e.H[2]), 1e-5);
    EXPECT_NEAR(p[0], 0.2f * e.H[0], 1e-6);
    EXPECT_EQ(Shown_Hkl[static_cast<std::size_t>(k)], e.H);
    EXPECT_TRUE(Shown_Flags[static_cast<std::size_t>(k)]);
  }
}

// Compares the index sets of a triclinic, a hexagonal and a monoclinic cell with the reference,
// where oblique axes test the chord limits for l.
TEST_F(Nodes, LatticeNodesEqualCctbxSets) {
  const struct {
    float p[6];
    float d_min;
  } cells[] = {{{4.1f, 5.2f, 6.3f, 80, 95, 105}, 1.55f}, {{3.9f, 3.9f, 7.1f, 90, 90, 120}, 1.33f},
               {{6.0f, 7.0f, 8.0f, 90, 100, 90}, 1.81f}};
  // Each row holds the tag, the number of the cell from 1 to 3, and h, k, l.
  const auto ref = geometry_test::reference("L");
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto& c = cells[n - 1];
    Cells[0] = make_cell(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
    D_Min = c.d_min;
    Generate_Lattice_Nodes();
    // Sets make the comparison independent of the order in which either side lists its nodes.
    std::set<std::tuple<int, int, int>> made, want;
    for (int k = 0; k < Node_List.NRef; ++k) {
      const auto& h = Node_List.Ref[static_cast<std::size_t>(k)].H;
      made.insert({h[0], h[1], h[2]});
    }
    for (const auto& w : ref)
      if (std::stoi(w[1]) == n) want.insert({std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4])});
    // Guards against a reference file that cannot be read, which would give an empty set.
    EXPECT_GT(want.size(), 100u);
    EXPECT_EQ(made, want);
    if (n == 1) {  // two per cent off in d_min is another set
      D_Min = c.d_min * 1.02f;
      Generate_Lattice_Nodes();
      EXPECT_NE(static_cast<std::size_t>(Node_List.NRef), want.size());
    }
  }
}

// With a reflection list present, the shown points follow its entries and not the generated nodes.
TEST_F(Nodes, ShownReflectionsByIntensityMode) {
  Cells[0] = make_cell(5, 5, 5, 90, 90, 90);
  D_Min = 2.4f;
  Reflection_List.NRef = 2;
  Reflection_List.Ref.resize(2);
  Reflection_List.Ref[0].H = {1, 0, 0};
  // Three different values, so that reading the wrong field for a mode is seen.
  Reflection_List.Ref[0].Fobs = 10, Reflection_List.Ref[0].Fc = 11, Reflection_List.Ref[0].Aux_Real = -1;
  // The cell gives 0.2 for (1,0,0); the 0.1 stored here shows that the d-spacing of 10 comes from
  // the record and not from the cell.
  Reflection_List.Ref[0].S = 0.1f;
  Reflection_List.Ref[1].H = {0, 2, 0};
  for (int mode = 0; mode < 3; ++mode) {
    Intensity_Mode = mode;
    // A quarter turn about z, which takes (0.2, 0, 0) to (0, 0.2, 0).
    Generate_Lattice_Nodes(Matrix3::from_rows({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}));
    ASSERT_EQ(Shown_Count, 2);
    EXPECT_FLOAT_EQ(Shown_Points[0][3], mode == 0 ? 10.0f : mode == 1 ? 11.0f : -1.0f);
  }
  EXPECT_NEAR(Shown_Points[0][1], 0.2f, 1e-6);  // turned by the rotation
  EXPECT_FLOAT_EQ(Shown_Points[0][4], 10.0f);
  EXPECT_FLOAT_EQ(Shown_Points[1][4], 0.0f);  // no s: no d-spacing
  EXPECT_EQ(Shown_Hkl[1], (std::array<int, 3>{0, 2, 0}));
  EXPECT_TRUE(Shown_Flags[1]);
  // A count beyond the entries held: only those held are shown.
  Reflection_List.NRef = 500;
  Generate_Lattice_Nodes();
  EXPECT_EQ(Shown_Count, 2);
  EXPECT_EQ(Shown_Rows(), 2);
}

// A first accepted call leaves 68 nodes, and each refused call after it must report its reason and
// keep that count.
TEST_F(Nodes, RefusalsLeaveTheListsAlone) {
  Cells[0] = make_cell(5, 5, 5, 90, 90, 90);
  EXPECT_EQ(Generate_Plane_Nodes({1, 0, 0}, {0, 1, 0}, 1.1f), 68);
  // The box text is only the expected beginning, so the row for the tiny d_min need not spell out
  // the estimate.
  const struct {
    const char* name;
    float d_min;
    Vector3 u2;
    const char* box;
  } cases[] = {
      {"d_min zero", 0.0f, {0, 1, 0}, " => d_min must be above zero"},
      {"d_min negative", -1.0f, {0, 1, 0}, " => d_min must be above zero"},
      {"zero vector", 1.0f, {0, 0, 0}, " => Number of estimated reflections too large (infinite): increase d_min"},
      {"tiny d_min", 1e-5f, {0, 1, 0}, " => Number of estimated reflections too large ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back for each case; otherwise the -1 of the previous refusal would satisfy the check.
    Input_Status = 0;
    geometry_test::boxes().clear();
    EXPECT_EQ(Generate_Plane_Nodes({1, 0, 0}, c.u2, c.d_min), 0);
    EXPECT_EQ(Input_Status, -1);
    ASSERT_FALSE(geometry_test::boxes().empty());
    // A search that may match only at position 0, hence a test for the beginning of the text.
    EXPECT_EQ(geometry_test::boxes().back().rfind(c.box, 0), 0u) << geometry_test::boxes().back();
    EXPECT_EQ(Node_List.NRef, 68);
  }
  Input_Status = 0;
  Cells[0] = make_cell(100, 100, 100, 90, 90, 90);
  // a* is 0.01 and s_max is 20, so N is 2001 and the box has 4003^3 points, about 6.4e10.
  D_Min = 0.05f;
  Generate_Lattice_Nodes();
  EXPECT_EQ(Input_Status, -1);
  EXPECT_EQ(Node_List.NRef, 68);
}

}  // namespace
