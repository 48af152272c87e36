/*
 * Checks plane fits, centroids, barycentres, polyhedron volumes and 3 x 3 symmetric
 * diagonalization against hand-worked values and the rows of geometric_fits.txt. Reference rows
 * pass through points() into Rows or Columns, which own the floats and lend them to the library as
 * n x 3 or 3 x n views. Failures are reported through the global Math3D_Error_State, so its flag
 * or message has to be read before another library call can change it. Plane normals and
 * eigenvectors are defined only up to sign, and the comparisons with reference data allow for
 * that.
 */
#include "library/math/geometric_fits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "arrow_rows.h"

using namespace qv;

using math3d::Math3D_Error_State;
using math3d::Matrix3;
using math3d::Plane;
using math3d::Vector3;

namespace {

// Trailing blanks of a message vanish in its blank-padded field.
std::string message() { return std::string(Math3D_Error_State.message.trimmed()); }

// The rows of geometric_fits.txt named `name`.
std::vector<test_data::Ref_Row> reference_rows(std::string_view name) {
  // The file is read anew on each call. A name without rows gives an empty vector, so a loop over
  // it would check nothing; the plane and eigh tests assert the row count first.
  return test_data::arrow_rows("geometric_fits.txt", name);
}

// Points as rows of an n x 3 array (column-major storage).
struct Rows {
  // The number of points, and also the stride between the coordinates of one point in v.
  int n;
  std::vector<float> v;
  // v is sized before the loop fills it by index: coordinate k of point i goes to i + n * k. With
  // n = 4, the y of the second point is v[1 + 4].
  explicit Rows(const std::vector<std::vector<float>>& pts) : n(static_cast<int>(pts.size())), v(3 * pts.size()) {
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) v[static_cast<std::size_t>(i + n * k)] = pts[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  }
  // The view refers to v without owning it, so the Rows object must outlive it.
  lib::Matrix_View<const float> view() const { return lib::Matrix_View<const float>(v.data(), n, 3); }
};

// Points as columns of a 3 x n array.
struct Columns {
  int n;
  std::vector<float> v;
  // In 3 x n column-major order the coordinates of a point are adjacent, so appending the points
  // one after another is enough. A point without exactly three coordinates would shift those after
  // it.
  explicit Columns(const std::vector<std::vector<float>>& pts) : n(static_cast<int>(pts.size())) {
    for (const auto& p : pts) v.insert(v.end(), p.begin(), p.end());
  }
  // The view borrows v. Calling this on a temporary works within one full expression, as in the
  // volume tests, but the view must not be kept after it.
  lib::Matrix_View<const float> view() const { return lib::Matrix_View<const float>(v.data(), 3, n); }
};

// Takes n points from a flat row, starting at index `at`, which skips leading values such as the
// point count. flat must hold at least at + 3 * n values; the index is not checked.
std::vector<std::vector<float>> points(const std::vector<double>& flat, std::size_t at, int n) {
  std::vector<std::vector<float>> out;
  for (int i = 0; i < n; ++i) {
    const std::size_t k = at + 3 * static_cast<std::size_t>(i);
    out.push_back({static_cast<float>(flat[k]), static_cast<float>(flat[k + 1]), static_cast<float>(flat[k + 2])});
  }
  return out;
}

// Only the number of points matters here, not their contents, so a vector of empty points will do.
Rows uniform(const std::vector<std::vector<float>>& pts, float su) {
  return Rows(std::vector<std::vector<float>>(pts.size(), {su, su, su}));
}

}  // namespace

TEST(GeometricFits, PlaneFromThreePoints) {
  // A plane is stored as (a, b, c, d) with a x + b y + c z + d = 0, so the plane z = 2 has d = -2.
  // The third case exchanges the last two points of the first, which turns the normal round.
  const struct { Vector3<float> p1, p2, p3; Plane want; } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
      {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0, 1, -2}},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.57735026f, 0.57735026f, 0.57735026f, -0.57735026f}},
      // Collinear and coincident points: no plane, the zero plane rather than NaN.
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0, 0}},
      {{3, 1, 2}, {3, 1, 2}, {3, 1, 2}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Plane p;
    // A planted message shows that the function leaves the error state alone, even for collinear
    // points: the zero plane is the only sign of failure.
    lib::Set_Error(Math3D_Error_State, "untouched");
    math3d::Plane_From_Three_Points(c.p1, c.p2, c.p3, p[0], p[1], p[2], p[3]);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.want[k], 1e-6f) << c.p2[0] << c.p2[1] << c.p2[2] << " k=" << k;
    EXPECT_EQ(message(), "untouched");
  }
  // The error state is global, so the planted message is removed before other tests run.
  math3d::Reset_Math3D_Error();
}

TEST(GeometricFits, PlaneFitMatchesNumpySvd) {
  const auto rows = reference_rows("plane");
  ASSERT_EQ(rows.size(), 9u);
  for (const auto& r : rows) {
    // A plane row holds n and then 3 n coordinates; its output is the normal followed by d.
    const int n = static_cast<int>(r.in[0]);
    const auto pts = points(r.in, 1, n);
    const Rows x(pts), s = uniform(pts, 0.01f);
    Plane plane, splane;
    math3d::Get_Plane_From_Points(n, x.view(), s.view(), plane, &splane);
    ASSERT_FALSE(Math3D_Error_State.flag) << n << ": " << message();
    // Equal weights: the weighted plane is the least-squares plane.
    double reach = 1;
    // The largest coordinate, at least 1. A small tilt of the normal changes d in proportion to
    // the distance from the origin, so the tolerance on d grows with it. Index 0 is the point
    // count and is left out.
    for (std::size_t k = 1; k < r.in.size(); ++k) reach = std::max(reach, std::fabs(r.in[k]));
    // The same plane can be written with the opposite normal. The dot product tells which one came
    // back, and d has to change sign with it.
    const double sign = plane[0] * r.out[0] + plane[1] * r.out[1] + plane[2] * r.out[2] < 0 ? -1 : 1;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(plane[k], sign * r.out[static_cast<std::size_t>(k)], 3e-5) << n << " k=" << k;
    EXPECT_NEAR(plane[3], sign * r.out[3], 3e-5 * reach) << n;
    // With an uncertainty of 0.01 per coordinate, the uncertainties of the plane must be of a
    // similar order.
    for (float su : splane) {
      EXPECT_GE(su, 0.0f);
      EXPECT_LT(su, 0.05f);
    }
  }
  // The six points near z = 0.5 x + 1; the sign follows the eigenvector formula.
  const Rows six({{0, 0, 1.01f}, {2, 0, 1.99f}, {0, 2, 0.99f}, {2, 2, 2.01f}, {1, 1, 1.5f}, {3, 1, 2.5f}});
  // Six empty points are enough, since uniform() looks only at the count.
  const Rows su = uniform(std::vector<std::vector<float>>(6), 0.01f);
  Plane plane, splane;
  math3d::Get_Plane_From_Points(6, six.view(), su.view(), plane, &splane);
  // z = 0.5 x + 1 is 0.5 x - z + 1 = 0; dividing by sqrt(1.25) = 1.118 gives 0.4472, -0.8944 and
  // 0.8944. The points scatter by 0.01 about it, hence the wide tolerance.
  const Plane want = {0.4472f, 0.0f, -0.8944f, 0.8944f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(plane[k], want[k], 2e-3f) << k;
  EXPECT_GT(splane[0], 0.0f);
  // A second call: the same plane; the seeds have moved on by 600 n draws.
  const auto seeds = math3d::Plane_Fit_Seeds;
  Plane again;
  // No uncertainties are requested this time, yet the seeds still advance. The plane is compared
  // exactly because the random draws must not influence it.
  math3d::Get_Plane_From_Points(6, six.view(), su.view(), again);
  EXPECT_EQ(again, plane);
  EXPECT_NE(math3d::Plane_Fit_Seeds, seeds);
}

TEST(GeometricFits, PlaneFitCasesAndMessages) {
  const Rows four({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}});
  const Rows s4 = uniform(std::vector<std::vector<float>>(4), 0.05f);
  Plane plane, splane;
  math3d::Get_Plane_From_Points(4, four.view(), s4.view(), plane, &splane);
  EXPECT_FALSE(Math3D_Error_State.flag);
  EXPECT_EQ(plane, (Plane{0, 0, 1, -2}));

  // Three points: the exact plane.
  math3d::Get_Plane_From_Points(3, four.view(), s4.view(), plane);
  EXPECT_EQ(plane, (Plane{0, 0, 1, -2}));

  // Fractional mode, with a blank before the f.
  const Matrix3<float> id = Matrix3<float>::identity();
  Plane frac;
  // With the identity as the metric array, fractional and orthogonal coordinates agree, so the
  // plane must not change.
  math3d::Get_Plane_From_Points(4, four.view(), s4.view(), frac, nullptr, " f", &id);
  EXPECT_EQ(frac, plane);
  const Matrix3<float> cell = Matrix3<float>::from_rows({{5, 0, 0}, {0, 5, 0}, {0, 0, 10}});
  // The cell stretches z by 10, so the points at z = 2 move to z = 20 and d becomes -20: the plane
  // is returned in orthogonal coordinates.
  math3d::Get_Plane_From_Points(4, four.view(), s4.view(), frac, nullptr, "Fractional", &cell);
  EXPECT_EQ(frac, (Plane{0, 0, 1, -20}));

  const struct { int n; const char* mode; const char* error; } errors[] = {
      {2, "", "The number of Points is less than 3!"},
      {4, "F", "You need pass the Metric array to convert Fractional to Orthogonal coordinates!"},
      {5, "", "Get_Plane_From_Points: n = 5 exceeds the 4 points given"},
  };
  for (const auto& e : errors) {
    // The 9s are set afresh for each case, so the zeros expected below must come from the failing
    // call.
    splane = {9, 9, 9, 9};
    math3d::Get_Plane_From_Points(e.n, four.view(), s4.view(), plane, &splane, e.mode);
    EXPECT_EQ(message(), e.error);
    EXPECT_EQ(plane, (Plane{0, 0, 0, 0}));
    EXPECT_EQ(splane, (Plane{0, 0, 0, 0}));
  }

  // Points on one line have no plane: an error, never NaN.
  const Rows line({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  math3d::Get_Plane_From_Points(4, line.view(), s4.view(), plane, &splane);
  EXPECT_EQ(message(), "Error in Get_Plane_From_Points Procedure!");
  EXPECT_EQ(plane, (Plane{0, 0, 0, 0}));
  // Three points take the exact route rather than the fit, and must report the same error.
  math3d::Get_Plane_From_Points(3, line.view(), s4.view(), plane, &splane);
  EXPECT_EQ(message(), "Error in Get_Plane_From_Points Procedure!");
}

// Zero uncertainties give large finite weights; coordinates of tens of units
// (where single precision cannot meet the eigenvalue test) still end.
TEST(GeometricFits, PlaneFitZeroUncertaintiesAndLargeCoordinates) {
  const auto rows = reference_rows("plane");
  const int n = static_cast<int>(rows[1].in[0]);
  const auto pts = points(rows[1].in, 1, n);
  const Rows x(pts), zero = uniform(pts, 0.0f);
  Plane plane, splane;
  math3d::Get_Plane_From_Points(n, x.view(), zero.view(), plane, &splane);
  ASSERT_FALSE(Math3D_Error_State.flag) << message();
  // The sign is decided by the first component alone, which works only while the normal of this
  // row has a clearly nonzero x component.
  const double sign = plane[0] * rows[1].out[0] < 0 ? -1 : 1;
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(plane[k], sign * rows[1].out[static_cast<std::size_t>(k)], 2e-5) << k;
  EXPECT_EQ(splane, (Plane{0, 0, 0, 0}));  // nothing to perturb

  auto mixed = uniform(pts, 0.02f);
  // In column-major order the three coordinates of the first point lie n elements apart, at 0, n
  // and 2 n.
  mixed.v[0] = mixed.v[static_cast<std::size_t>(n)] = mixed.v[static_cast<std::size_t>(2 * n)] = 0.0f;  // point 1 exact
  math3d::Get_Plane_From_Points(n, x.view(), mixed.view(), plane, &splane);
  ASSERT_FALSE(Math3D_Error_State.flag) << message();
  for (float v : plane) EXPECT_TRUE(std::isfinite(v));
  for (float v : splane) EXPECT_TRUE(std::isfinite(v));

  // The same points 80 units from the origin (single-precision sums of
  // squared coordinates would lose the normal to cancellation).
  {
    // The length of this shift is sqrt(1600 + 1225 + 3600), about 80.
    const float off[3] = {40, -35, 60};
    std::vector<std::vector<float>> moved;
    for (const auto& p : pts) moved.push_back({p[0] + off[0], p[1] + off[1], p[2] + off[2]});
    const Rows xm(moved), sm = uniform(moved, 0.02f);
    math3d::Get_Plane_From_Points(n, xm.view(), sm.view(), plane, &splane);
    ASSERT_FALSE(Math3D_Error_State.flag) << message();
    const auto& ref = rows[1].out;
    const double sg = plane[0] * ref[0] < 0 ? -1 : 1;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(plane[k], sg * ref[static_cast<std::size_t>(k)], 1e-4) << k;
    // Moving the points by off keeps the normal and changes d to d - normal . off, because the
    // moved points must still satisfy the plane equation.
    const double d = sg * (ref[3] - (ref[0] * off[0] + ref[1] * off[1] + ref[2] * off[2]));
    // An error of 1e-4 in the normal, as allowed above, becomes about 8e-3 in d over 80 units.
    EXPECT_NEAR(plane[3], d, 1e-2);
    // The normal is as certain as near the origin; d carries its tilt over
    // the 80 units.
    for (int k = 0; k < 3; ++k) EXPECT_LT(splane[k], 0.05f) << k;
    EXPECT_LT(splane[3], 80 * 0.05f);
  }
  // The same points moved far from the origin and scaled up.
  std::vector<std::vector<float>> far;
  // A shift and a uniform scaling leave the direction of the normal unchanged, so the reference
  // normal still applies; d would differ and is not compared.
  for (const auto& p : pts) far.push_back({40 + 12 * p[0], -35 + 12 * p[1], 60 + 12 * p[2]});
  const Rows xf(far), sf = uniform(far, 0.05f);
  math3d::Get_Plane_From_Points(n, xf.view(), sf.view(), plane, &splane);
  ASSERT_FALSE(Math3D_Error_State.flag) << message();
  const double sg = plane[0] * rows[1].out[0] < 0 ? -1 : 1;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(plane[k], sg * rows[1].out[static_cast<std::size_t>(k)], 1e-3) << k;
}

TEST(GeometricFits, CentroidsAgainstNumpyAndByHand) {
  Vector3<float> centre, bary;
  // The two results differ: centre is the point equidistant from the given points, bary is their
  // mean. For this right triangle the first is the middle of the hypotenuse, (1, 1, 0), the second
  // (2/3, 2/3, 0).
  const Columns tri({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  math3d::Get_Centroid_From_Points(3, tri.view(), centre, bary);
  EXPECT_FALSE(Math3D_Error_State.flag);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], (Vector3<float>{1, 1, 0})[k], 1e-6f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(bary[k], (Vector3<float>{2.0f / 3, 2.0f / 3, 0})[k], 1e-6f);

  // Each point is at distance 1 from (1, 2, 3), which is therefore the centre. The z values sum to
  // 16, so the mean z is 3.2.
  const Columns five({{2, 2, 3}, {0, 2, 3}, {1, 3, 3}, {1, 2, 4}, {1, 1, 3}});
  math3d::Get_Centroid_From_Points(5, five.view(), centre, bary);
  EXPECT_FALSE(Math3D_Error_State.flag);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], (Vector3<float>{1, 2, 3})[k], 1e-5f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(bary[k], (Vector3<float>{1, 2, 3.2f})[k], 1e-6f);

  for (const auto& r : reference_rows("circle")) {
    // Circle rows carry no point count: the nine coordinates start at index 0. Sphere rows begin
    // with n.
    const Columns p(points(r.in, 0, 3));
    math3d::Get_Centroid_From_Points(3, p.view(), centre, bary);
    ASSERT_FALSE(Math3D_Error_State.flag) << message();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], r.out[static_cast<std::size_t>(k)], 5e-5 * (1 + std::fabs(r.out[k])));
  }
  for (const auto& r : reference_rows("sphere")) {
    const int n = static_cast<int>(r.in[0]);
    const Columns p(points(r.in, 1, n));
    math3d::Get_Centroid_From_Points(n, p.view(), centre, bary);
    ASSERT_FALSE(Math3D_Error_State.flag) << message();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], r.out[static_cast<std::size_t>(k)], 1e-4) << n;
  }

  // In the third case the near-equal points are 5e-5 apart, but the distant third point keeps the
  // cross product at 0.5, so the points do not count as collinear and the check for equal points
  // is reached. The fourth case is a flat square, through which many spheres pass, hence the
  // singular determinant.
  const struct { std::vector<std::vector<float>> pts; int n; const char* error; } errors[] = {
      {{{0, 0, 0}, {1, 1, 1}}, 2, "Centroid calculation needs 3 vertives as minimum"},
      {{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, 3, "Imposible to define a Plane with the three given points"},
      {{{0, 0, 0}, {5e-5f, 0, 0}, {0, 1e4f, 0}}, 3, "Check your points! Seems that two of them are equal"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 4, "Determinant is singular to calculate Centroid point"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 4, "Get_Centroid_From_Points: n = 4 exceeds the 3 points given"},
  };
  for (const auto& e : errors) {
    const Columns p(e.pts);
    // Nonzero values beforehand show that a failing call clears both results.
    centre = bary = {7, 7, 7};
    math3d::Get_Centroid_From_Points(e.n, p.view(), centre, bary);
    EXPECT_EQ(message(), e.error);
    EXPECT_EQ(centre, (Vector3<float>{0, 0, 0}));
    EXPECT_EQ(bary, (Vector3<float>{0, 0, 0}));
  }
}

TEST(GeometricFits, Barycentre) {
  const Rows p({{0, 0, 0}, {2, 4, 6}});
  const Rows sig({{0.1f, -0.2f, 0.3f}, {0.3f, 0.2f, -0.1f}});
  const lib::Matrix_View<const float> sv = sig.view();
  Vector3<float> b, sb;
  math3d::Barycentre(2, p.view(), b, &sv, &sb);
  EXPECT_EQ(b, (Vector3<float>{1, 2, 3}));
  // The magnitudes of the uncertainties are averaged: in y, 0.2 and 0.2 give 0.2, whereas the
  // signed values -0.2 and 0.2 would cancel.
  for (float x : sb) EXPECT_FLOAT_EQ(x, 0.2f);
  sb = {5, 5, 5};
  // Without input uncertainties the requested output is set to zero and does not keep its old 5s.
  math3d::Barycentre(2, p.view(), b, nullptr, &sb);
  EXPECT_EQ(sb, (Vector3<float>{0, 0, 0}));
  // The barycentre of a single point is the point itself, here the origin; this is no error.
  math3d::Barycentre(1, p.view(), b);
  EXPECT_EQ(b, (Vector3<float>{0, 0, 0}));
  EXPECT_FALSE(Math3D_Error_State.flag);
  b = {1, 1, 1};
  math3d::Barycentre(0, p.view(), b);
  EXPECT_EQ(b, (Vector3<float>{0, 0, 0}));
  EXPECT_EQ(message(), "Number of Points for Baricenter calculations was zero or negative!");
  math3d::Barycentre(3, p.view(), b);
  EXPECT_EQ(message(), "Barycentre: n = 3 exceeds the 2 points given");
}

TEST(GeometricFits, PolyhedronVolumeMatchesScipy) {
  std::vector<std::vector<float>> cube;
  // The three low bits of i are the coordinates: i = 5 gives (1, 0, 1).
  for (int i = 0; i < 8; ++i) cube.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  const Columns oct({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
  const Columns tet({{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}});
  EXPECT_NEAR(math3d::Polyhedron_Volume(8, Columns(cube).view(), {0.5f, 0.5f, 0.5f}), 1.0f, 1e-6f);
  // The octahedron consists of eight corner tetrahedra of volume 1/6, together 4/3.
  EXPECT_NEAR(math3d::Polyhedron_Volume(6, oct.view(), {0, 0, 0}), 4.0f / 3, 1e-6f);
  // The tetrahedron is a cube of side 2 less four corners of 4/3 each: 8 - 16/3 = 8/3.
  EXPECT_NEAR(math3d::Polyhedron_Volume(4, tet.view(), {0, 0, 0}), 8.0f / 3, 1e-6f);
  EXPECT_FALSE(Math3D_Error_State.flag);
  for (const auto& r : reference_rows("hull")) {
    const int n = static_cast<int>(r.in[0]);
    // A hull row holds n, the centre and then the vertices from index 4 on; its output is the
    // volume.
    const Vector3<float> c = {static_cast<float>(r.in[1]), static_cast<float>(r.in[2]), static_cast<float>(r.in[3])};
    const Columns v(points(r.in, 4, n));
    EXPECT_NEAR(math3d::Polyhedron_Volume(n, v.view(), c), r.out[0], 2e-5 * r.out[0]) << n;
  }
  EXPECT_EQ(math3d::Polyhedron_Volume(3, tet.view(), {0, 0, 0}), 0.0f);
  EXPECT_EQ(message(), "The number of vertices for polyhedron volume is less than 4");
  // tet has only four vertices, so n = 5 must be refused before the view is read past its end.
  EXPECT_EQ(math3d::Polyhedron_Volume(5, tet.view(), {0, 0, 0}), 0.0f);
  EXPECT_EQ(message(), "Polyhedron_Volume: n = 5 exceeds the 4 vertices given");
  // Three vertices on one edge (a midpoint added): no NaN from the empty triangle.
  cube.push_back({0.5f, 0, 0});
  EXPECT_TRUE(std::isfinite(math3d::Polyhedron_Volume(9, Columns(cube).view(), {0.5f, 0.5f, 0.5f})));
}

TEST(GeometricFits, DiagonalisationMatchesNumpyEigh) {
  const auto rows = reference_rows("eigh");
  ASSERT_GE(rows.size(), 8u);
  for (const auto& r : rows) {
    // The input is the matrix row by row; the output holds three eigenvalues, then the eigenvector
    // matrix row by row with one vector per column.
    Matrix3<float> a;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) a(i, j) = static_cast<float>(r.in[static_cast<std::size_t>(3 * (i - 1) + j - 1)]);
    Vector3<float> e;
    Matrix3<float> v;
    math3d::Diagonalize_3x3_Symmetric(a, e, v);
    ASSERT_FALSE(Math3D_Error_State.flag) << message();
    for (int j = 1; j <= 3; ++j) {
      // numpy's eigenvalues ascend; ours come in the order of the diagonal.
      int k = 0;
      while (k < 3 && std::fabs(e[static_cast<std::size_t>(j - 1)] - r.out[static_cast<std::size_t>(k)]) > 1e-4) ++k;
      // k = 3 means that no reference value matched. The search takes the first one within 1e-4,
      // so the reference eigenvalues have to be further apart than that.
      ASSERT_LT(k, 3) << "eigenvalue " << e[j - 1];
      double dot = 0;
      for (int i = 1; i <= 3; ++i) dot += v(i, j) * r.out[static_cast<std::size_t>(3 + 3 * (i - 1) + k)];
      // An eigenvector may come back with either sign; for unit vectors |dot| = 1 means the same
      // axis.
      EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5) << "eigenvector " << j;
    }
  }
}

TEST(GeometricFits, DiagonalisationByHand) {
  Vector3<float> e;
  Matrix3<float> v;
  math3d::Diagonalize_3x3_Symmetric(Matrix3<float>::from_rows({{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}), e, v);
  // The eigenvalues keep the order of the diagonal and are not sorted.
  EXPECT_EQ(e, (Vector3<float>{3, 1, 2}));
  EXPECT_EQ(v, Matrix3<float>::identity());
  math3d::Diagonalize_3x3_Symmetric(Matrix3<float>::identity(), e, v);
  for (float x : e) EXPECT_NEAR(x, 1.0f, 1e-6f);
  EXPECT_NE(v, Matrix3<float>::identity());  // three 45-degree reflections
  // The zero matrix (a zero displacement tensor) is diagonal already.
  math3d::Diagonalize_3x3_Symmetric(Matrix3<float>{}, e, v);
  EXPECT_FALSE(Math3D_Error_State.flag) << message();
  EXPECT_EQ(e, (Vector3<float>{0, 0, 0}));
  // Only the upper triangle is read.
  Vector3<float> e2;
  Matrix3<float> v2;
  math3d::Diagonalize_3x3_Symmetric(Matrix3<float>::from_rows({{2, 1, 0.5f}, {1, 3, 0.25f}, {0.5f, 0.25f, 1}}), e, v);
  // The entries below the diagonal, -7, 9 and 4, contradict those above it; exact equality with
  // the first result shows they have no effect.
  math3d::Diagonalize_3x3_Symmetric(Matrix3<float>::from_rows({{2, 1, 0.5f}, {-7, 3, 0.25f}, {9, 4, 1}}), e2, v2);
  EXPECT_EQ(e, e2);
  EXPECT_EQ(v, v2);
  // A NaN never converges: the message, after 50 sweeps.
  math3d::Diagonalize_3x3_Symmetric(Matrix3<float>::from_rows({{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}}), e, v);
  EXPECT_EQ(message(), " Convergence not reached in diagonalization");
}
