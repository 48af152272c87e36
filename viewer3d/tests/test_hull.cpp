// The convex hull against qhull (scipy.spatial.ConvexHull, hulls.txt by
// gen_hulls.py): facets after merging coplanar triangles, volume, area and
// the hull's vertices of 200 random sets and three solids; normals outward;
// the drawn edges of the cube and the octahedron; the coplanar square drawn
// flat; collinear, short and non-finite sets refused; the start triangle.
#include "viewer3d/hull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

using namespace qv;
using namespace qv::viewer3d;

namespace {

const Rgba grey{0.5f, 0.5f, 0.5f, 1.0f};
const std::array<float, 3> black{0, 0, 0};

// The sets of gen_hulls.py, made the same way.
struct Lcg {
  std::uint64_t s;
  // Yields whole numbers from -300000 to 300000. The state stays below 2^31, so the product fits
  // in 64 bits and the sequence is the same on each platform. The points depend on the order of
  // the calls: one call more or less shifts all later ones.
  long next() {
    s = (1103515245ULL * s + 12345ULL) % (1ULL << 31);
    return static_cast<long>(s % 600001) - 300000;
  }
};

// Builds set number index from the seed 1000 + index. The first draw fixes the size, 4 to 300
// points; then three draws make a point, in the order x, y, z. Dividing by 1e5 at the end gives
// coordinates from -3 to 3.
std::vector<Vec3> random_set(int index) {
  Lcg g{static_cast<std::uint64_t>(1000 + index)};
  const long n = 4 + (g.next() + 300000) % 297;
  std::vector<Vec3> pts;
  while (static_cast<long>(pts.size()) < n) {
    const long x = g.next(), y = g.next(), z = g.next();
    // Odd sets keep only points in a shell of radius 2.5 to 3, so that many of them lie on the
    // hull; even sets fill the cube. A rejected point has still used its three draws, and the loop
    // goes on until n points are kept.
    if (index % 2 == 1) {
      // The squares are taken in double because 300000 squared is 9e10, too large for a 32-bit
      // long.
      const double r2 = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
      if (!(2.5e5 * 2.5e5 <= r2 && r2 <= 3e5 * 3e5)) continue;
    }
    pts.push_back({static_cast<float>(x) / 1e5f, static_cast<float>(y) / 1e5f, static_cast<float>(z) / 1e5f});
  }
  return pts;
}

// What measure() finds in a drawing, in the terms of a Reference; the vertices are point numbers
// counted from 1.
struct Measure {
  double volume = 0, area = 0;
  int facets = 0;
  std::set<int> vertices;
  bool outward = true;
};

// Recomputes the hull's figures from the drawn triangles alone, so that the comparison does not
// lean on values the hull code keeps for itself. The points serve only for their centroid, which
// lies inside any hull that has volume.
Measure measure(const Hull_Drawing& d, const std::vector<Vec3>& pts) {
  Measure m;
  double c[3] = {0, 0, 0};
  for (const Vec3& p : pts)
    for (int i = 0; i < 3; ++i) c[i] += p[static_cast<std::size_t>(i)] / static_cast<double>(pts.size());
  std::vector<std::array<double, 4>> planes;
  for (std::size_t t = 0; t < d.triangles.size(); ++t) {
    const auto& tr = d.triangles[t];
    double a[3], b[3], e[3];
    for (int i = 0; i < 3; ++i) {
      const auto k = static_cast<std::size_t>(i);
      a[i] = tr[0][k];
      b[i] = tr[1][k];
      e[i] = tr[2][k];
    }
    // The cross product of two sides, in double: its length is twice the triangle's area, and its
    // direction follows the order of the corners, not the stored normal.
    const double n[3] = {(b[1] - a[1]) * (e[2] - a[2]) - (b[2] - a[2]) * (e[1] - a[1]),
                         (b[2] - a[2]) * (e[0] - a[0]) - (b[0] - a[0]) * (e[2] - a[2]),
                         (b[0] - a[0]) * (e[1] - a[1]) - (b[1] - a[1]) * (e[0] - a[0])};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    m.area += len / 2;
    // Signed volume of the tetrahedron from the origin to this triangle. Over a closed surface the
    // parts outside cancel, wherever the origin lies, but only if all triangles are wound the same
    // way; outward winding makes the sum positive, so the volume check tests the winding too.
    m.volume += (a[0] * (b[1] * e[2] - b[2] * e[1]) + a[1] * (b[2] * e[0] - b[0] * e[2]) +
                 a[2] * (b[0] * e[1] - b[1] * e[0])) / 6;
    // The drawn normal points away from the centroid of the points.
    const Vec3& N = d.normals[t];
    double out = 0;
    for (int i = 0; i < 3; ++i) out += N[static_cast<std::size_t>(i)] * ((a[i] + b[i] + e[i]) / 3 - c[i]);
    m.outward = m.outward && out > 0;
    // Unit normal and distance from the origin. Triangles that agree in all four numbers within
    // 1e-6 count as one facet: the cube's 12 triangles give 6. A triangle of no area would give
    // NaN, match nothing and be counted as a facet of its own.
    const std::array<double, 4> pl{n[0] / len, n[1] / len, n[2] / len,
                                   (n[0] * a[0] + n[1] * a[1] + n[2] * a[2]) / len};
    bool seen = false;
    for (const auto& q : planes)
      seen = seen || (std::fabs(q[0] - pl[0]) < 1e-6 && std::fabs(q[1] - pl[1]) < 1e-6 &&
                      std::fabs(q[2] - pl[2]) < 1e-6 && std::fabs(q[3] - pl[3]) < 1e-6);
    if (!seen) planes.push_back(pl);
    for (int v : d.numbers[t]) m.vertices.insert(v);
  }
  m.facets = static_cast<int>(planes.size());
  return m;
}

struct Reference {
  std::string name;
  int points = 0, facets = 0;
  double volume = 0, area = 0;
  std::set<int> vertices;
};

// Reads one set per line: name, number of points, facets, volume, area, then vertex numbers until
// the line ends. Blank lines and lines starting with # are skipped. The order of the lines
// matters, since the test picks the points by line index.
std::vector<Reference> references() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/hulls.txt");
  std::vector<Reference> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference r;
    s >> r.name >> r.points >> r.facets >> r.volume >> r.area;
    int v = 0;
    while (s >> v) r.vertices.insert(v);
    out.push_back(r);
  }
  return out;
}

// The order of the points sets their numbers, which the reference vertices use: in the cube z
// changes fastest, so 1 is (-1, -1, -1) and 2 is (-1, -1, 1). Any name but the first two returns
// the tetrahedron.
std::vector<Vec3> solid(const std::string& name) {
  const float s = 1.5f;
  if (name == "octahedron") return {{s, 0, 0}, {-s, 0, 0}, {0, s, 0}, {0, -s, 0}, {0, 0, s}, {0, 0, -s}};
  if (name == "cube") {
    std::vector<Vec3> c;
    for (float x : {-1.0f, 1.0f})
      for (float y : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) c.push_back({x, y, z});
    return c;
  }
  return {{0, 0, 0}, {2, 0, 0}, {0, 1.5f, 0}, {0.3f, 0.2f, 1.7f}};
}

}  // namespace

TEST(ConvexHull, AgreesWithQhull) {
  const std::vector<Reference> refs = references();
  // Three solids, then 200 random sets. A missing or short hulls.txt stops the test here instead
  // of letting the loop pass on fewer sets.
  ASSERT_EQ(refs.size(), 203u);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const Reference& r = refs[i];
    SCOPED_TRACE(r.name);
    const std::vector<Vec3> pts = i < 3 ? solid(r.name) : random_set(static_cast<int>(i) - 3);
    ASSERT_EQ(static_cast<int>(pts.size()), r.points);
    const Hull_Drawing d = chull3D(pts, grey, true, black, 1.0f);
    EXPECT_FALSE(Hull_Error_State.flag) << Hull_Error_State.message.view();
    const Measure m = measure(d, pts);
    EXPECT_EQ(m.facets, r.facets);
    // The tolerance is relative, because the sets differ in size and their coordinates are floats.
    EXPECT_NEAR(m.volume, r.volume, 1e-5 * r.volume);
    EXPECT_NEAR(m.area, r.area, 1e-5 * r.area);
    EXPECT_TRUE(m.outward);
    // Every interior point has left: the drawn vertices are qhull's.
    EXPECT_EQ(m.vertices, r.vertices);
    // A triangulated surface: 2V - 4 triangles; each of its 3V - 6 edges is
    // drawn at most once (not where two triangles lie in nearly one plane).
    if (i >= 3) {
      // With 10 vertices this is 16 triangles and at most 24 edges. At least three edges meet at
      // each vertex of a solid and each edge has two ends, hence the lower bound of 3V / 2, here
      // 15. The solids are left out because the cube drops its diagonals by design.
      EXPECT_EQ(d.triangles.size(), 2 * r.vertices.size() - 4);
      EXPECT_LE(d.edges.size(), 3 * r.vertices.size() - 6);
      EXPECT_GE(d.edges.size(), 3 * r.vertices.size() / 2);
    }
  }
}

TEST(ConvexHull, SolidsAndTheirEdges) {
  struct Case {
    const char* name;
    std::size_t triangles, edges;
  };
  // The cube's 12 triangles have 18 edges between them, 6 of which are diagonals inside a square;
  // 12 remain to be drawn.
  for (const Case& c : {Case{"octahedron", 8, 12}, Case{"cube", 12, 12}, Case{"tetrahedron", 4, 6}}) {
    SCOPED_TRACE(c.name);
    const Hull_Drawing d = chull3D(solid(c.name), grey, true, black, 1.0f);
    EXPECT_EQ(d.triangles.size(), c.triangles);
    EXPECT_EQ(d.edges.size(), c.edges);  // no diagonals of the cube's squares
  }
  // Every tetrahedron triangle faces away from the vertex not on it.
  const std::vector<Vec3> t = solid("tetrahedron");
  const Hull_Drawing d = chull3D(t, grey, false, black, 1.0f);
  for (std::size_t i = 0; i < d.triangles.size(); ++i) {
    // Three of the numbers 1 to 4 are on the triangle, so the search from 1 ends at the fourth at
    // the latest.
    std::set<int> on(d.numbers[i].begin(), d.numbers[i].end());
    int off = 1;
    while (on.count(off) != 0) ++off;
    const Vec3& p = t[static_cast<std::size_t>(off - 1)];
    const Vec3& a = d.triangles[i][0];
    EXPECT_LT(Vector_Dot(d.normals[i], {p[0] - a[0], p[1] - a[1], p[2] - a[2]}), 0);
  }
  // A point inside is processed and removed.
  std::vector<Vec3> inner = solid("cube");
  // The corners hold the numbers 1 to 8, so this point is number 9.
  inner.push_back({0.1f, 0.2f, -0.3f});
  const Hull_Drawing di = chull3D(inner, grey, false, black, 1.0f);
  for (const auto& n : di.numbers)
    for (int v : n) EXPECT_NE(v, 9);
}

TEST(ConvexHull, CoplanarSquareIsDrawnFlat) {
  // Square-planar coordination, tilted out of the axes, with its centre.
  const std::vector<Vec3> sq{{2, 0, 0.5f}, {0, 2, 0.5f}, {-2, 0, 0.5f}, {0, -2, 0.5f}, {0.5f, 0.5f, 0.5f}};
  const Hull_Drawing d = chull3D(sq, grey, true, black, 1.0f);
  // A flat set leaves a message but is still drawn, unlike the sets in RefusedSets.
  EXPECT_EQ(Hull_Error_State.message.trimmed(), "The Hull is coplanar.");
  EXPECT_TRUE(d.flat);
  ASSERT_EQ(d.triangles.size(), 2u);
  double area = 0;
  // The normals are not of unit length here: each is as long as twice its triangle's area, so half
  // the lengths add up to the square's 4 x 4 / 2 = 8.
  for (const Vec3& n : d.normals) area += Vector_Norm(n) / 2;
  EXPECT_NEAR(area, 8.0, 1e-5);  // the square of diagonal 4
  EXPECT_EQ(d.edges.size(), 4u);
  for (const auto& n : d.numbers)
    for (int v : n) EXPECT_NE(v, 5);
}

// Uses the overload that takes a plain run of coordinates and a dimension. A refusal must raise
// the flag, leave its message and return a drawing with neither triangles nor edges.
TEST(ConvexHull, RefusedSets) {
  struct Case {
    const char* what;
    std::vector<float> coords;
    int dimension;
    const char* message;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"three points", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, " At least 4 points are required for 3D convex Hull"},
      {"two dimensions", {0, 0, 1, 0, 0, 1, 1, 1}, 2, " Points not of dimension 3"},
      {"five on a line", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}, 3, "All points are colinear."},
      {"not a number", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, nan}, 3, " Points are not all finite numbers"},
      {"infinite", {0, 0, 0, inf, 0, 0, 0, 1, 0, 0, 0, 1}, 3, " Points are not all finite numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Hull_Drawing d = chull3D(c.coords, c.dimension, grey, true, black, 1.0f);
    EXPECT_TRUE(Hull_Error_State.flag);
    EXPECT_EQ(Hull_Error_State.message.trimmed(), std::string(c.message).substr(0, std::string(c.message).size()));
    EXPECT_TRUE(d.triangles.empty());
    EXPECT_TRUE(d.edges.empty());
  }
}

TEST(ConvexHull, StartTriangleSkipsCollinearRuns) {
  // The hull's lists are shared state, so what an earlier test left has to go before the points
  // are loaded.
  Hull_Release_All();
  // Points 1, 2 and 3 lie on the x axis, so the first three in a row that span a triangle are 2, 3
  // and 4. Point 5 is the only one off the plane z = 0 and gives the solid its height.
  Hull_Load_Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 0, 1}});
  ASSERT_TRUE(Hull_Initial_Tetrahedron());
  const std::vector<int> faces = Hull_Face_List();
  ASSERT_EQ(faces.size(), 2u);
  std::set<int> start;
  for (int v : Hull_Face(faces[0]).vertices) start.insert(Hull_Vertex(v).number);
  EXPECT_EQ(start, (std::set<int>{2, 3, 4}));
  // The fourth point (5) becomes the head: inserted first.
  EXPECT_EQ(Hull_Vertex(Hull_Vertex_List()[0]).number, 5);
}
