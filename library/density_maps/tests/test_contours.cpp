/*
 * Draws contour lines through small height grids and compares the segments with answers known from
 * geometry, from a stored reference or from an earlier call. Heights go in through a column-major
 * view with x running fastest, and points come back as columns of x, y and level number. Two
 * consecutive points form one segment, so the loops step by 2 from point 1. The point count is
 * both input and output, and a new call continues where it stands. Refused calls report through
 * the shared Maps_Error_State, which the tests reset before they read it.
 */
#include "library/density_maps/contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "library/density_maps/tests/reference_files.h"

namespace qv::density_maps {
namespace {

std::string message() { return std::string(Maps_Error_State.message.trimmed()); }

// A grid of values with its coordinates, d(i, j) at (x(i), y(j)).
struct Grid {
  // ni runs fastest in d: d(i, j) is d[(i - 1) + ni * (j - 1)], so d(2, 1) of a 2 x 2 grid is
  // d[1]. The view points into d, so the Grid must outlive it.
  int ni, nj;
  std::vector<float> x, y, d;
  lib::Matrix_View<const float> view() const { return lib::Matrix_View<const float>(d.data(), ni, nj); }
};

// The store has room for the full Max_Points columns, because a smaller array is refused. Points
// are numbered from 1: point 2 starts at store[3].
struct Segments {
  std::vector<float> store = std::vector<float>(3 * static_cast<std::size_t>(Max_Points));
  int count = 0;
  lib::Matrix_View<float> view() { return lib::Matrix_View<float>(store.data(), 3, Max_Points); }
  float x(int p) const { return store[3 * static_cast<std::size_t>(p - 1)]; }
  float y(int p) const { return store[3 * static_cast<std::size_t>(p - 1) + 1]; }
  float level(int p) const { return store[3 * static_cast<std::size_t>(p - 1) + 2]; }
};

// Passes s.count by reference and does not reset it, so a second call with the same Segments
// appends.
void contour(const Grid& g, const std::vector<float>& levels, Segments& s) {
  Calc_Contour_Segments(g.view(), 1, g.ni, 1, g.nj, lib::Vector_View<const float>(g.x.data(), g.ni),
                        lib::Vector_View<const float>(g.y.data(), g.nj),
                        lib::Vector_View<const float>(levels.data(), static_cast<int>(levels.size())),
                        static_cast<int>(levels.size()), s.count, s.view());
}

// n must be at least 2, since the spacing divides by n - 1; 101 points over -1..1 lie 0.02 apart.
// The j loop has to be the outer one to match the layout the view expects.
Grid function_grid(int n, float lo, float hi, float (*f)(float, float)) {
  Grid g{n, n, {}, {}, {}};
  for (int i = 0; i < n; ++i) g.x.push_back(lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(n - 1));
  g.y = g.x;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) g.d.push_back(f(g.x[static_cast<std::size_t>(i)], g.y[static_cast<std::size_t>(j)]));
  return g;
}

TEST(ContourSegments, TwoByTwoCellGivesTwoSegmentsOnTheMidline) {
  const Grid g{2, 2, {0, 1}, {0, 1}, {0, 1, 0, 1}};  // d(1,1)=0, d(2,1)=1, d(1,2)=0, d(2,2)=1
  Segments s;
  contour(g, {0.5f}, s);
  ASSERT_EQ(s.count, 4);
  // Triangle 1 (bottom): from the centre to the crossing on the bottom side;
  // triangle 3 (top): from the centre to the crossing on the top side.
  const float want[4][3] = {{0.5f, 0.5f, 1}, {0.5f, 0.0f, 1}, {0.5f, 0.5f, 1}, {0.5f, 1.0f, 1}};
  for (int p = 1; p <= 4; ++p) {
    EXPECT_FLOAT_EQ(s.x(p), want[p - 1][0]) << p;
    EXPECT_FLOAT_EQ(s.y(p), want[p - 1][1]) << p;
    // The third row holds the number of the level, counted from 1, not its height: 1 here stands
    // for 0.5.
    EXPECT_EQ(s.level(p), want[p - 1][2]) << p;
  }
}

TEST(ContourSegments, CircleIsOneClosedLoop) {
  const Grid g = function_grid(101, -1.0f, 1.0f, [](float x, float y) { return x * x + y * y; });
  Segments s;
  contour(g, {0.25f}, s);
  ASSERT_GT(s.count, 0);
  ASSERT_EQ(s.count % 2, 0);
  // A crossing is computed from the same two heights in both triangles that
  // share its side, so shared end points are equal, not only close. Grid
  // points and cell centres of this grid lie on the circle to rounding
  // (0.3, 0.4; 0.47, 0.17): crossings next to them round onto one point, and
  // the triangles there give segments of length 0, or one segment twice,
  // once each way (a detour of no width). The loop leaves both out.
  using Point = std::pair<float, float>;
  // The key is the ordered pair of end points, so a segment and its reverse count as the same one.
  std::map<std::pair<Point, Point>, int> undirected;
  double length = 0;
  for (int p = 1; p <= s.count; p += 2) {
    const Point u{s.x(p), s.y(p)}, v{s.x(p + 1), s.y(p + 1)};
    EXPECT_NEAR(std::hypot(u.first, u.second), 0.5, 1e-3);
    EXPECT_NEAR(std::hypot(v.first, v.second), 0.5, 1e-3);
    length += std::hypot(v.first - u.first, v.second - u.second);
    if (u != v) ++undirected[std::minmax(u, v)];
  }
  std::vector<Point> a, b;
  for (const auto& [uv, n] : undirected) {
    EXPECT_LE(n, 2);
    // A segment drawn once each way has n = 2 and drops out; what is left has n = 1 and should
    // form the loop.
    if (n % 2 == 1) {
      a.push_back(uv.first);
      b.push_back(uv.second);
    }
  }
  std::multimap<Point, std::size_t> ends;
  for (std::size_t k = 0; k < a.size(); ++k) {
    ends.insert({a[k], k});
    ends.insert({b[k], k});
  }
  // Two entries per point mean that no end is left open and no point branches.
  for (const auto& [point, k] : ends) EXPECT_EQ(ends.count(point), 2u) << point.first << " " << point.second;
  // One loop: walking from segment to segment through shared ends visits
  // every segment once.
  std::vector<bool> seen(a.size(), false);
  // The walk leaves segment 0 through its b end and stops at the first segment already seen. With
  // two separate loops it would return to the start early, and visited would stay below a.size().
  std::size_t seg = 0, visited = 0;
  Point at = b[0];
  while (!seen[seg]) {
    seen[seg] = true;
    ++visited;
    for (auto [it, end] = ends.equal_range(at); it != end; ++it)
      if (it->second != seg) {
        seg = it->second;
        // The walk goes on from the far end of the new segment. The break must follow at once, as
        // the iterators still belong to the previous point.
        at = a[seg] == at ? b[seg] : a[seg];
        break;
      }
  }
  EXPECT_EQ(visited, a.size());
  // The level 0.25 gives radius 0.5, hence a circumference of pi.
  EXPECT_NEAR(length / M_PI, 1.0, 0.002);
}

TEST(ContourSegments, LengthsMatchMatplotlibOnThreeGaussians) {
  const std::vector<float> ref = testing::read_f32("contour_reference.f32");
  // The file is one run of floats: nx, ny and nl, then nx x values, ny y values, nx * ny heights,
  // nl levels and nl expected lengths. o marks the start of the next block.
  const int nx = static_cast<int>(ref[0]), ny = static_cast<int>(ref[1]), nl = static_cast<int>(ref[2]);
  std::size_t o = 3;
  Grid g{nx, ny, {}, {}, {}};
  g.x.assign(ref.begin() + static_cast<long>(o), ref.begin() + static_cast<long>(o + nx));
  o += static_cast<std::size_t>(nx);
  g.y.assign(ref.begin() + static_cast<long>(o), ref.begin() + static_cast<long>(o + ny));
  o += static_cast<std::size_t>(ny);
  g.d.assign(ref.begin() + static_cast<long>(o), ref.begin() + static_cast<long>(o + nx * ny));
  o += static_cast<std::size_t>(nx * ny);
  const std::vector<float> levels(ref.begin() + static_cast<long>(o), ref.begin() + static_cast<long>(o + nl));
  const std::vector<float> want(ref.begin() + static_cast<long>(o + nl), ref.end());
  // Everything after the levels is taken as lengths, so a file that is too long or too short for
  // its header shows up here.
  ASSERT_EQ(want.size(), static_cast<std::size_t>(nl));
  Segments s;
  contour(g, levels, s);
  std::vector<double> length(static_cast<std::size_t>(nl), 0.0);
  // Segments are summed by their level number, so the order in which levels are drawn does not
  // matter.
  for (int p = 1; p <= s.count; p += 2)
    length[static_cast<std::size_t>(s.level(p)) - 1] += std::hypot(s.x(p + 1) - s.x(p), s.y(p + 1) - s.y(p));
  for (int l = 0; l < nl; ++l)
    EXPECT_NEAR(length[static_cast<std::size_t>(l)] / want[static_cast<std::size_t>(l)], 1.0, 0.005) << "level " << levels[static_cast<std::size_t>(l)];
}

TEST(ContourSegments, RepeatedCallAppendsTheSameSegments) {
  const Grid g = function_grid(9, -1.0f, 1.0f, [](float x, float y) { return x * y + 0.3f * x; });
  Segments s;
  contour(g, {-0.2f, 0.1f}, s);
  const int first = s.count;
  ASSERT_GT(first, 0);
  contour(g, {-0.2f, 0.1f}, s);
  ASSERT_EQ(s.count, 2 * first);
  // Point p of the first call is compared with point p + first, that is 3 * first floats further
  // on. The match must be exact.
  for (std::size_t p = 0; p < 3 * static_cast<std::size_t>(first); ++p) EXPECT_EQ(s.store[p], s.store[p + 3 * static_cast<std::size_t>(first)]);
}

TEST(ContourSegments, GridOnTheLevelDrawsTheCellSides) {
  const Grid g{3, 3, {0, 1, 2}, {0, 1, 2}, std::vector<float>(9, 2.0f)};
  Segments s;
  contour(g, {2.0f}, s);
  ASSERT_EQ(s.count, 4 * 4 * 2);  // four sides of each of the four cells
  for (int p = 1; p <= s.count; p += 2) {
    // Sides m3-m1 run between two corners along a grid line.
    EXPECT_TRUE(s.x(p) == s.x(p + 1) || s.y(p) == s.y(p + 1));
    // A line from a corner to the cell centre would also give 0.5 + 0.5 = 1; only together with
    // the check above does this prove a full cell side.
    EXPECT_EQ(std::fabs(s.x(p) - s.x(p + 1)) + std::fabs(s.y(p) - s.y(p + 1)), 1.0f);
  }
}

TEST(ContourSegments, FullArrayDropsFurtherSegmentsSilently) {
  const Grid g = function_grid(21, -1.0f, 1.0f, [](float x, float y) { return x * x + y * y; });
  // With room for 20 points, a start at 16 fits two more segments and ends at 20. A start at 17
  // fits one and ends at 19, since half a segment is not stored.
  for (int start : {16, 17}) {
    // Without the lowered capacity the 3 x 20 array would be refused as too small.
    const Scoped_Point_Capacity small(20);
    std::vector<float> store(3 * 21, -7.0f);  // one guard column past the capacity
    int count = start;
    const std::vector<float> levels{0.25f};
    Reset_Maps_Error();
    Calc_Contour_Segments(g.view(), 1, 21, 1, 21, lib::Vector_View<const float>(g.x.data(), 21),
                          lib::Vector_View<const float>(g.y.data(), 21), lib::Vector_View<const float>(levels.data(), 1),
                          1, count, lib::Matrix_View<float>(store.data(), 3, 20));
    EXPECT_EQ(count, start == 16 ? 20 : 19);
    EXPECT_FALSE(Maps_Error_State.flag);
    // Points stored before the call must survive it, and floats 60 to 62 are the guard column.
    for (std::size_t p = 0; p < 3 * static_cast<std::size_t>(start); ++p) EXPECT_EQ(store[p], -7.0f);
    for (std::size_t p = 60; p < 63; ++p) EXPECT_EQ(store[p], -7.0f);
  }
}

TEST(ContourSegments, Refusals) {
  const Grid g{3, 3, {0, 1, 2}, {0, 1, 2}, {0, 1, 2, 1, 2, 3, 2, 3, 4}};
  const std::vector<float> levels{0.5f, 1.5f};
  std::vector<float> store(3 * static_cast<std::size_t>(Max_Points), -7.0f);
  const struct {
    // Each case changes one value of an otherwise valid call, so its message can have only one
    // cause. The texts spell out 500000 and must change along with Max_Points.
    int rows, cols, npoints, ihi, jhi, nl, xs;
    const char* text;
  } cases[] = {
      {3, Max_Points - 1, 0, 3, 3, 2, 3, "Calc_Contour_Segments: the segment array is 3 x 499999, smaller than 3 x 500000"},
      {2, Max_Points, 0, 3, 3, 2, 3, "Calc_Contour_Segments: the segment array is 2 x 500000, smaller than 3 x 500000"},
      {3, Max_Points, -1, 3, 3, 2, 3, "Calc_Contour_Segments: the point count -1 lies outside 0..500000"},
      {3, Max_Points, 500001, 3, 3, 2, 3, "Calc_Contour_Segments: the point count 500001 lies outside 0..500000"},
      {3, Max_Points, 0, 4, 3, 2, 3, "Calc_Contour_Segments: the grid is 3 x 3, smaller than the bounds 1:4, 1:3"},
      {3, Max_Points, 0, 3, 3, 2, 2, "Calc_Contour_Segments: the coordinates hold 2 x and 3 y values, fewer than the bounds ask"},
      {3, Max_Points, 0, 3, 3, 3, 3, "Calc_Contour_Segments: 3 levels asked, 2 given"},
  };
  for (const auto& c : cases) {
    int count = c.npoints;
    Reset_Maps_Error();
    Calc_Contour_Segments(g.view(), 1, c.ihi, 1, c.jhi, lib::Vector_View<const float>(g.x.data(), c.xs),
                          lib::Vector_View<const float>(g.y.data(), 3), lib::Vector_View<const float>(levels.data(), 2),
                          c.nl, count, lib::Matrix_View<float>(store.data(), c.rows, c.cols));
    EXPECT_TRUE(Maps_Error_State.flag);
    EXPECT_EQ(message(), c.text);
    // A refused call leaves even an invalid count such as -1 as it was.
    EXPECT_EQ(count, c.npoints);
  }
  for (std::size_t p = 0; p < 100; ++p) ASSERT_EQ(store[p], -7.0f);
}

TEST(ContourCrossing, FormulaAndIndices) {
  const std::array<float, 5> h = {0.5f, -1.0f, 3.0f, 0.0f, 2.0f}, w = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  // Indices count from 0 here: the height goes from -1 at w = 1 to 3 at w = 2 and reaches zero a
  // quarter of the way, at 1.25.
  EXPECT_FLOAT_EQ(Contour_Crossing(1, 2, h, w), 1.25f);
  EXPECT_FLOAT_EQ(Contour_Crossing(2, 1, h, w), 1.25f);
  // An index outside 0..4 gives 0 and reads neither array.
  EXPECT_EQ(Contour_Crossing(-1, 2, h, w), 0.0f);
  EXPECT_EQ(Contour_Crossing(1, 5, h, w), 0.0f);
}

}  // namespace
}  // namespace qv::density_maps
