#include "library/density_maps/isosurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/density_maps/tests/reference_files.h"

namespace qv::density_maps {
namespace {

using Vector3 = math3d::Vector3<float>;

std::string message() { return std::string(Maps_Error_State.message.trimmed()); }

// The corners of each edge and the faces of the cube (corners in order).
constexpr int edge_corners[12][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7},
                                     {8, 7}, {5, 8}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};
constexpr int faces[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 3, 7, 8}, {1, 4, 8, 5}, {2, 3, 7, 6}};

std::set<int> crossing_edges(int c) {
  std::set<int> out;
  for (int e = 0; e < 12; ++e)
    if (((c >> (edge_corners[e][0] - 1)) & 1) != ((c >> (edge_corners[e][1] - 1)) & 1)) out.insert(e + 1);
  return out;
}

int edge_of(int a, int b) {
  for (int e = 0; e < 12; ++e)
    if ((edge_corners[e][0] == a && edge_corners[e][1] == b) || (edge_corners[e][0] == b && edge_corners[e][1] == a)) return e + 1;
  return 0;
}

std::vector<int> slots_used(const Cube_Case_Row& row) {
  const int n = row.groups * Cube_Group_Points[static_cast<std::size_t>(row.type)];
  return {row.edges.begin(), row.edges.begin() + n};
}

// The faces (as edge lists) that the groups of a row of type 1 to 4 draw.
std::vector<std::vector<int>> polygons(const Cube_Case_Row& row) {
  const std::vector<int> s = slots_used(row);
  std::vector<std::vector<int>> out;
  const int p = Cube_Group_Points[static_cast<std::size_t>(row.type)];
  for (int g = 0; g < row.groups; ++g) {
    auto at = [&](int i, int n) { return std::vector<int>(s.begin() + g * p + i, s.begin() + g * p + i + n); };
    switch (row.type) {
      case 1: out.push_back(at(0, 3)); break;
      case 2: out.push_back(at(0, 4)); break;
      case 3: out.push_back(at(0, 3)); out.push_back(at(3, 4)); break;
      case 4: out.push_back(at(0, 3)); out.push_back(at(3, 3)); out.push_back(at(6, 4)); break;
      default: break;
    }
  }
  return out;
}

TEST(CubeTable, EveryRowHasTheLayoutAndEdgesOfItsCase) {
  Set_Cube_Tables();
  const int max_groups[7] = {0, 4, 2, 1, 1, 2, 1};
  int types[7] = {}, triangles[5] = {};
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE("row " + std::to_string(c));
    const Cube_Case_Row& row = Cube_Case_Table[static_cast<std::size_t>(c)];
    if (c == 0 || c == 255) {
      EXPECT_EQ(row.groups, 0);
      EXPECT_EQ(row.type, 0);
      continue;
    }
    ASSERT_GE(row.type, 1);
    ASSERT_LE(row.type, 6);
    EXPECT_GE(row.groups, row.type == 5 ? 2 : 1);
    EXPECT_LE(row.groups, max_groups[row.type]);
    if (c >= 128) {
      EXPECT_EQ(row.type, 1);
    }
    const std::vector<int> used = slots_used(row);
    ASSERT_LE(used.size(), 12u);
    EXPECT_EQ(std::set<int>(used.begin(), used.end()), crossing_edges(c));
    // The slots not read are 0 (row 25 keeps an 8 in its unread eighth slot).
    for (std::size_t k = used.size(); k < 12; ++k) EXPECT_EQ(row.edges[k], c == 25 && k == 7 ? 8 : 0) << "slot " << k + 1;
    const std::vector<int> mirror = slots_used(Cube_Case_Table[static_cast<std::size_t>(255 - c)]);
    EXPECT_EQ(std::set<int>(used.begin(), used.end()), std::set<int>(mirror.begin(), mirror.end()));
    if (c < 128)
      ++types[row.type];
    else
      ++triangles[row.groups];

    // Groups of types 1 to 4 tile the surface of the cube's case: on a face
    // with two crossing edges the side joining them is drawn once; on a face
    // with four, two disjoint sides once each; every other side is a
    // diagonal inside the cube, shared by two of the row's polygons.
    if (row.type > 4) continue;
    std::map<std::pair<int, int>, int> sides;
    for (const auto& poly : polygons(row)) {
      EXPECT_EQ(std::set<int>(poly.begin(), poly.end()).size(), poly.size());
      for (std::size_t k = 0; k < poly.size(); ++k) ++sides[std::minmax(poly[k], poly[(k + 1) % poly.size()])];
    }
    std::set<std::pair<int, int>> on_faces;
    for (const auto& f : faces) {
      std::vector<int> cut;
      for (int k = 0; k < 4; ++k) {
        const int e = edge_of(f[k], f[(k + 1) % 4]);
        if (crossing_edges(c).count(e)) cut.push_back(e);
      }
      std::vector<std::pair<int, int>> drawn;
      for (std::size_t i = 0; i < cut.size(); ++i)
        for (std::size_t j = i + 1; j < cut.size(); ++j) {
          const auto s = std::minmax(cut[i], cut[j]);
          on_faces.insert(s);
          if (sides.count(s)) drawn.push_back(s);
        }
      EXPECT_EQ(drawn.size(), cut.size() / 2) << "face " << f[0] << f[1] << f[2] << f[3];
      for (const auto& s : drawn) EXPECT_EQ(sides[s], 1);
      if (drawn.size() == 2) {
        EXPECT_NE(drawn[0].first, drawn[1].first);
        EXPECT_NE(drawn[0].first, drawn[1].second);
        EXPECT_NE(drawn[0].second, drawn[1].second);
      }
    }
    for (const auto& [s, n] : sides) {
      if (!on_faces.count(s)) {
        EXPECT_EQ(n, 2) << "diagonal " << s.first << "-" << s.second;
      }
    }
  }
  std::printf("Rows per type in rows 1..127 (this table, the published one):\n");
  const int published_types[7] = {0, 45, 18, 45, 12, 4, 3};
  for (int t = 1; t <= 6; ++t) std::printf("  type %d: %3d %3d\n", t, types[t], published_types[t]);
  std::printf("Rows of 1..4 triangles in rows 128..254:\n");
  const int published_triangles[5] = {0, 8, 31, 68, 20};
  for (int n = 1; n <= 4; ++n) std::printf("  %d: %3d %3d\n", n, triangles[n], published_triangles[n]);
}

TEST(CubeTable, PublishedRowsSlotForSlot) {
  Set_Cube_Tables();
  const struct {
    int row, groups, type;
    std::vector<int> edges;
  } rows[] = {
      {1, 1, 1, {1, 4, 9}},
      {2, 1, 1, {1, 2, 10}},
      {3, 1, 2, {2, 4, 9, 10}},
      {4, 1, 1, {2, 3, 12}},
      {7, 1, 3, {9, 10, 12, 3, 4, 9, 12}},
      {15, 1, 2, {9, 10, 12, 11}},
      {25, 1, 3, {1, 3, 5, 3, 11, 8, 5, 8}},
      {27, 2, 5, {2, 5, 10, 3, 8, 11, 3, 5}},
      {30, 1, 4, {5, 8, 9, 10, 11, 12, 1, 10, 11, 4}},
      {31, 1, 6, {5, 10, 8, 11, 12, 10, 8}},
      {60, 2, 2, {2, 4, 11, 12, 6, 8, 9, 10}},
      {105, 2, 2, {1, 3, 11, 9, 5, 7, 12, 10}},
      {127, 1, 1, {7, 8, 11}},
      {128, 1, 1, {7, 8, 11}},
      {224, 3, 1, {5, 8, 10, 8, 10, 11, 10, 11, 12}},
      // Published with 2 5 8 as its second triangle, which overlaps 2 3 5
      // and leaves the hexagon of the case open (the tiling test above
      // fails on it); 3 5 8 closes it.
      {228, 4, 1, {2, 3, 5, 3, 5, 8, 2, 5, 10, 3, 8, 11}},
  };
  for (const auto& r : rows) {
    const Cube_Case_Row& row = Cube_Case_Table[static_cast<std::size_t>(r.row)];
    EXPECT_EQ(row.groups, r.groups) << r.row;
    EXPECT_EQ(row.type, r.type) << r.row;
    std::vector<int> want = r.edges;
    want.resize(12, 0);
    EXPECT_EQ(std::vector<int>(row.edges.begin(), row.edges.end()), want) << r.row;
  }
}

TEST(CubeHelpers, IndexFlagsMidpointsAndCrossings) {
  EXPECT_EQ(Cube_Index({1, 0, 0, 0, 0, 0, 0, 0}, false), 1);
  EXPECT_EQ(Cube_Index({1, 0, 0, 0, 0, 0, 0, 0}, true), 254);
  EXPECT_EQ(Cube_Index({1, 1, 1, 1, 1, 1, 1, 1}, false), 0);
  EXPECT_EQ(Cube_Index({1, 1, 1, 1, 1, 1, 1, 1}, true), 255);
  EXPECT_EQ(Cube_Index({0, 0, 0, 0, 0, 0, 0, 1}, false), 127);
  for (int c = 0; c < 256; ++c) {
    const std::array<int, 8> f = Cube_Corner_Flags(c);
    EXPECT_EQ(Cube_Index(f, c >= 128), c);
  }
  EXPECT_EQ(Edge_Midpoint(1), (Vector3{0.5f, 0, 0}));
  EXPECT_EQ(Edge_Midpoint(12), (Vector3{1, 1, 0.5f}));
  EXPECT_EQ(Edge_Midpoint(0), (Vector3{}));
  EXPECT_EQ(Edge_Midpoint(13), (Vector3{}));
  const struct {
    float v1, v2;
    Vector3 want;
  } cases[] = {{10, 0, {0.2f, 0, 0}}, {0, 10, {0.8f, 0, 0}}, {5, 5, {0.5f, 0, 0}}};
  for (const auto& c : cases) {
    const Vector3 p = Edge_Crossing_Point(1, 8.0f, {c.v1, c.v2, 0, 0, 0, 0, 0, 0});
    for (std::size_t a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(p[a], c.want[a]);
  }
  // Edge 11 joins corners 4 and 8, along z at x = 0, y = 1.
  const Vector3 p = Edge_Crossing_Point(11, 1.0f, {0, 0, 0, 0.0f, 0, 0, 0, 4.0f});
  EXPECT_EQ(p, (Vector3{0, 1, 0.25f}));
  EXPECT_EQ(Edge_Crossing_Point(13, 1.0f, {}), (Vector3{}));
}

struct Mesh {
  std::vector<float> store = std::vector<float>(4 * static_cast<std::size_t>(Max_Points), -9.0f);
  std::vector<int> counts = std::vector<int>(4, -1);
  lib::Matrix_View<float> view() { return lib::Matrix_View<float>(store.data(), 4, Max_Points); }
  int total() const {
    int n = 0;
    for (int c : counts) n += std::max(c, 0);
    return n;
  }
  float at(int row, int p) const { return store[4 * static_cast<std::size_t>(p - 1) + static_cast<std::size_t>(row - 1)]; }
};

void mesh(const std::vector<float>& map, int n, const std::vector<float>& levels, const char* mode, Mesh& m,
          const std::optional<std::array<float, 6>>& box = std::nullopt,
          const std::optional<std::array<int, 3>>& steps = std::nullopt) {
  Calc_Isosurface_Mesh(Map_View<const float>(map, n, n, n), {n, n, n}, static_cast<int>(levels.size()),
                       lib::Vector_View<const float>(levels.data(), static_cast<int>(levels.size())), mode,
                       lib::Vector_View<int>(m.counts.data(), static_cast<int>(levels.size())), m.view(), box, steps);
}

std::vector<float> voxel_map(int n, const std::vector<std::array<int, 3>>& points) {
  std::vector<float> map(static_cast<std::size_t>(n * n * n), 0.0f);
  for (const auto& p : points) map[static_cast<std::size_t>((p[0] - 1) + n * ((p[1] - 1) + n * (p[2] - 1)))] = 10.0f;
  return map;
}

TEST(IsosurfaceMesh, SingleVoxelGivesEightTrianglesInBothModes) {
  const auto map = voxel_map(10, {{5, 5, 5}});
  for (const char* mode : {"POLY", "TRiangles", "tr"}) {
    Mesh m;
    mesh(map, 10, {5.0f}, mode, m);
    ASSERT_EQ(m.counts[0], 24) << mode;
    std::set<std::array<long, 3>> points;
    for (int p = 1; p <= 24; ++p) {
      EXPECT_EQ(m.at(4, p), 1.0f);
      points.insert({std::lround(m.at(1, p) * 20), std::lround(m.at(2, p) * 20), std::lround(m.at(3, p) * 20)});
    }
    // The midpoints of the six grid edges that meet at x = y = z = 0.4,
    // each shared by four of the eight cubes around it.
    EXPECT_EQ(points, (std::set<std::array<long, 3>>{{7, 8, 8}, {9, 8, 8}, {8, 7, 8}, {8, 9, 8}, {8, 8, 7}, {8, 8, 9}}));
  }
  // "Tr" is neither "TR" nor "tr": polygon mode, the same points here.
  Mesh m;
  mesh(map, 10, {5.0f, 10.0f, 10.5f}, "Tr", m);
  EXPECT_EQ(m.counts[0], 24);
  EXPECT_EQ(m.counts[1], 24);  // a value equal to the level is at or above it
  EXPECT_EQ(m.counts[2], 0);
  Mesh all_above;
  mesh(map, 10, {-1.0f}, "TR", all_above);
  EXPECT_EQ(all_above.counts[0], 0);
}

TEST(IsosurfaceMesh, BoxesAndSteps) {
  const auto map = voxel_map(10, {{5, 5, 5}});
  Mesh a, b;
  mesh(map, 10, {5.0f}, "TR", a, std::array<float, 6>{0.5f, 0.25f, 0.0f, 1.0f, 1.0f, 0.0f});
  mesh(map, 10, {5.0f}, "TR", b, std::array<float, 6>{0.25f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f});
  EXPECT_EQ(a.counts[0], 24);
  EXPECT_EQ(a.store, b.store);
  // A box far below the cell (below -4 cells, where i + 4n is negative)
  // finds the periodic image of the voxel: the same points moved by whole
  // cells.
  Mesh far;
  mesh(map, 10, {5.0f}, "TR", far, std::array<float, 6>{-5.7f, -5.5f, 4.3f, 4.5f, -7.7f, -7.5f});
  Mesh near;
  mesh(map, 10, {5.0f}, "TR", near, std::array<float, 6>{0.3f, 0.5f, 0.3f, 0.5f, 0.3f, 0.5f});
  ASSERT_EQ(far.counts[0], 24);
  ASSERT_EQ(near.counts[0], 24);
  for (int p = 1; p <= 24; ++p) {
    EXPECT_NEAR(far.at(1, p), near.at(1, p) - 6.0f, 1e-5f);
    EXPECT_NEAR(far.at(2, p), near.at(2, p) + 4.0f, 1e-5f);
    EXPECT_NEAR(far.at(3, p), near.at(3, p) - 8.0f, 1e-5f);
  }
  // Steps of 2: cubes two grid points wide, their edge midpoints at 0.3 and
  // 0.5 on either side of the voxel, and 0.4 on the voxel's own lines.
  Mesh wide;
  mesh(map, 10, {5.0f}, "POLY", wide, std::nullopt, std::array<int, 3>{2, 2, 2});
  ASSERT_EQ(wide.counts[0], 24);
  for (int p = 1; p <= 24; ++p)
    for (int r = 1; r <= 3; ++r) {
      const long v = std::lround(wide.at(r, p) * 10);
      EXPECT_TRUE(v == 3 || v == 4 || v == 5) << wide.at(r, p);
    }
}

TEST(IsosurfaceMesh, OverflowStoresWhatFitsAndNamesTheLastGroupRefused) {
  // The voxel at (3, 5, 5) gives 8 triangles; the pair (8, 5, 5), (8, 5, 6)
  // gives, in the scan order along z, a triangle, a quadrilateral and a
  // triangle in each of its columns of cubes.
  const auto map = voxel_map(10, {{3, 5, 5}, {8, 5, 5}, {8, 5, 6}});
  const Scoped_Point_Capacity small(30);
  std::vector<float> store(4 * 31, -9.0f);  // a guard column past the capacity
  std::vector<int> counts{-1};
  const std::vector<float> levels{5.0f};
  Reset_Maps_Error();
  Calc_Isosurface_Mesh(Map_View<const float>(map, 10, 10, 10), {10, 10, 10}, 1, lib::Vector_View<const float>(levels.data(), 1),
                       "POLY", lib::Vector_View<int>(counts.data(), 1), lib::Matrix_View<float>(store.data(), 4, 30));
  EXPECT_EQ(counts[0], 30);
  EXPECT_TRUE(Maps_Error_State.flag);
  EXPECT_EQ(message(), "The number of points (ntr+3) is higher than Max_Points: 30!");
  for (std::size_t p = 120; p < 124; ++p) EXPECT_EQ(store[p], -9.0f);
  // Points 25..27 from the pair's first cube, 28..30 from its third: the
  // quadrilateral between them did not fit, the triangle after it did.
  EXPECT_LT(store[4 * 24 + 2], 0.45f);
  EXPECT_GT(store[4 * 27 + 2], 0.45f);
  EXPECT_EQ(store[4 * 27 + 3], 1.0f);

  // A plane of high values: every cube it cuts holds one quadrilateral.
  std::vector<float> plane(64, 0.0f);
  for (std::size_t p = 16; p < 32; ++p) plane[p] = 10.0f;
  Reset_Maps_Error();
  counts[0] = -1;
  const Scoped_Point_Capacity smaller(5);
  Calc_Isosurface_Mesh(Map_View<const float>(plane, 4, 4, 4), {4, 4, 4}, 1, lib::Vector_View<const float>(levels.data(), 1),
                       "POLY", lib::Vector_View<int>(counts.data(), 1), lib::Matrix_View<float>(store.data(), 4, 5));
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(store[3], 2.0f);
  EXPECT_EQ(message(), "The number of points (ntr+4) is higher than Max_Points: 5!");
}

TEST(IsosurfaceMesh, Refusals) {
  const auto map = voxel_map(4, {{2, 2, 2}});
  const std::vector<float> levels{5.0f, 6.0f};
  std::vector<float> store(4 * static_cast<std::size_t>(Max_Points), -9.0f);
  const struct {
    std::array<int, 3> grid;
    int n_levels, n_counts, rows, cols;
    std::array<int, 3> steps;
    std::array<float, 6> box;
    const char* text;
  } cases[] = {
      {{4, 4, 5}, 2, 2, 4, Max_Points, {1, 1, 1}, {0, 1, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: the grid 4 x 4 x 5 differs from the extents of Rho 4 x 4 x 4"},
      {{4, 4, 4}, 3, 3, 4, Max_Points, {1, 1, 1}, {0, 1, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: 3 levels asked, 2 levels and 3 counts given"},
      {{4, 4, 4}, 2, 1, 4, Max_Points, {1, 1, 1}, {0, 1, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: 2 levels asked, 2 levels and 1 counts given"},
      {{4, 4, 4}, 2, 2, 3, Max_Points, {1, 1, 1}, {0, 1, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: the point list is 3 x 500000, smaller than 4 x 500000"},
      {{4, 4, 4}, 2, 2, 4, Max_Points - 1, {1, 1, 1}, {0, 1, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: the point list is 4 x 499999, smaller than 4 x 500000"},
      {{4, 4, 4}, 2, 2, 4, Max_Points, {1, 0, 1}, {0, 1, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: the step along y is 0, below 1"},
      {{4, 4, 4}, 2, 2, 4, Max_Points, {1, 1, -2}, {0, 1, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: the step along z is -2, below 1"},
      {{4, 4, 4}, 2, 2, 4, Max_Points, {1, 1, 1}, {0, INFINITY, 0, 1, 0, 1}, "Calc_Isosurface_Mesh: a box limit is not finite or lies outside -1000..1000"},
      {{4, 4, 4}, 2, 2, 4, Max_Points, {1, 1, 1}, {0, 1, 0, 1, -2000, 1}, "Calc_Isosurface_Mesh: a box limit is not finite or lies outside -1000..1000"},
  };
  for (const auto& c : cases) {
    std::vector<int> counts(3, -1);
    Reset_Maps_Error();
    Calc_Isosurface_Mesh(Map_View<const float>(map, 4, 4, 4), c.grid, c.n_levels,
                         lib::Vector_View<const float>(levels.data(), 2), "TR",
                         lib::Vector_View<int>(counts.data(), c.n_counts), lib::Matrix_View<float>(store.data(), c.rows, c.cols),
                         c.box, c.steps);
    EXPECT_TRUE(Maps_Error_State.flag);
    EXPECT_EQ(message(), c.text);
    EXPECT_EQ(counts, std::vector<int>(3, -1));
  }
  for (std::size_t p = 0; p < 100; ++p) ASSERT_EQ(store[p], -9.0f);
  // No levels: nothing written, nothing reported; the state is not cleared.
  std::vector<int> counts(2, -1);
  Calc_Isosurface_Mesh(Map_View<const float>(map, 4, 4, 4), {4, 4, 4}, 0, lib::Vector_View<const float>(levels.data(), 2),
                       "TR", lib::Vector_View<int>(counts.data(), 2), lib::Matrix_View<float>(store.data(), 4, Max_Points));
  EXPECT_EQ(counts, std::vector<int>(2, -1));
  EXPECT_TRUE(Maps_Error_State.flag);
}

// The sphere of radius R = 0.3 N grid steps: the Gaussian exp(-r^2/(2 (R/2)^2))
// centred in the cell at the level e^-2.
std::vector<float> sphere_map(int n) {
  const float r = 0.3f * static_cast<float>(n);
  std::vector<float> map(static_cast<std::size_t>(n) * n * n);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i - n / 2), y = static_cast<float>(j - n / 2), z = static_cast<float>(k - n / 2);
        map[static_cast<std::size_t>(i + n * (j + n * k))] = std::exp(-(x * x + y * y + z * z) / (2.0f * (r / 2) * (r / 2)));
      }
  return map;
}

// The code i + N (j + N (k + N a)) of the grid edge whose midpoint is x
// (fractions): the coordinate along the edge's axis is half-integral.
std::uint32_t edge_code(const std::array<float, 3>& x, int n) {
  long h[3];
  int axis = -1;
  for (int a = 0; a < 3; ++a) {
    h[a] = std::lround(x[static_cast<std::size_t>(a)] * 2.0f * static_cast<float>(n));
    if (h[a] % 2 != 0) axis = a;
  }
  long g[3];
  for (int a = 0; a < 3; ++a) g[a] = (((h[a] - (a == axis ? 1 : 0)) / 2) % n + n) % n;
  return static_cast<std::uint32_t>(g[0] + n * (g[1] + n * (g[2] + static_cast<long>(n) * axis)));
}

TEST(IsosurfaceMesh, SphereIsClosedWithTheStraddlingEdgesAndItsVolume) {
  const struct {
    int n;
    double volume_tolerance;
  } sizes[] = {{32, 0.03}, {64, 0.01}, {128, 0.003}};
  for (const auto& size : sizes) {
    const int n = size.n;
    SCOPED_TRACE("N = " + std::to_string(n));
    const std::vector<std::uint32_t> ref = testing::read_u32("sphere_edges_" + std::to_string(n) + ".u32");
    ASSERT_FALSE(ref.empty());
    const std::vector<float> map = sphere_map(n);
    const float level = std::exp(-2.0f);
    const double radius = 0.3 * n;

    Mesh tri;
    Reset_Maps_Error();
    mesh(map, n, {level}, "TR", tri);
    ASSERT_FALSE(Maps_Error_State.flag);
    const int np = tri.counts[0];
    ASSERT_EQ(np % 3, 0);
    // Vertices merged by position (midpoints lie on a lattice of half steps).
    std::map<std::array<long, 3>, int> index;
    std::vector<std::array<double, 3>> verts;
    std::set<std::uint32_t> codes;
    std::vector<std::array<int, 3>> tris;
    for (int p = 1; p <= np; p += 3) {
      std::array<int, 3> t{};
      for (int q = 0; q < 3; ++q) {
        const std::array<float, 3> x = {tri.at(1, p + q), tri.at(2, p + q), tri.at(3, p + q)};
        const std::array<long, 3> key = {std::lround(x[0] * 2 * n), std::lround(x[1] * 2 * n), std::lround(x[2] * 2 * n)};
        auto [it, fresh] = index.insert({key, static_cast<int>(verts.size())});
        if (fresh) {
          verts.push_back({x[0] * static_cast<double>(n), x[1] * static_cast<double>(n), x[2] * static_cast<double>(n)});
          codes.insert(edge_code(x, n));
        }
        t[static_cast<std::size_t>(q)] = it->second;
      }
      tris.push_back(t);
    }
    EXPECT_EQ(codes, std::set<std::uint32_t>(ref.begin(), ref.end()));
    EXPECT_EQ(verts.size(), ref.size());

    // Closed: every edge in exactly two triangles; a sphere: V - E + F = 2.
    std::map<std::pair<int, int>, std::vector<std::size_t>> edges;
    for (std::size_t t = 0; t < tris.size(); ++t)
      for (int q = 0; q < 3; ++q) edges[std::minmax(tris[t][static_cast<std::size_t>(q)], tris[t][static_cast<std::size_t>((q + 1) % 3)])].push_back(t);
    bool closed = true;
    for (const auto& [e, list] : edges) closed = closed && list.size() == 2;
    ASSERT_TRUE(closed);
    EXPECT_EQ(static_cast<long>(verts.size()) - static_cast<long>(edges.size()) + static_cast<long>(tris.size()), 2);

    // Orient the triangles consistently by walking the surface: a neighbour
    // across an edge runs that edge the other way.
    std::vector<int> state(tris.size(), 0);  // 0 not reached, 1 done
    std::vector<std::size_t> todo{0};
    state[0] = 1;
    auto runs = [](const std::array<int, 3>& t, int a, int b) {
      for (int q = 0; q < 3; ++q)
        if (t[static_cast<std::size_t>(q)] == a && t[static_cast<std::size_t>((q + 1) % 3)] == b) return true;
      return false;
    };
    while (!todo.empty()) {
      const std::size_t t = todo.back();
      todo.pop_back();
      for (int q = 0; q < 3; ++q) {
        const int a = tris[t][static_cast<std::size_t>(q)], b = tris[t][static_cast<std::size_t>((q + 1) % 3)];
        for (std::size_t u : edges[std::minmax(a, b)]) {
          if (u == t || state[u]) continue;
          if (runs(tris[u], a, b)) std::swap(tris[u][0], tris[u][1]);
          state[u] = 1;
          todo.push_back(u);
        }
      }
    }
    double volume = 0, area = 0;
    for (const auto& t : tris) {
      const auto& a = verts[static_cast<std::size_t>(t[0])];
      const auto& b = verts[static_cast<std::size_t>(t[1])];
      const auto& c = verts[static_cast<std::size_t>(t[2])];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      area += 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
    }
    const double volume_ratio = std::fabs(volume) / (4.0 / 3.0 * M_PI * radius * radius * radius);
    const double area_ratio = area / (4.0 * M_PI * radius * radius);
    std::printf("N = %3d: %zu triangles, volume ratio %.4f, area ratio %.4f\n", n, tris.size(), volume_ratio, area_ratio);
    EXPECT_NEAR(volume_ratio, 1.0, size.volume_tolerance);
    EXPECT_GE(area_ratio, 1.07);
    EXPECT_LE(area_ratio, 1.10);

    // Polygon mode uses exactly the same edges.
    Mesh poly;
    mesh(map, n, {level}, "POLY", poly);
    std::set<std::uint32_t> poly_codes;
    for (int p = 1; p <= poly.counts[0]; ++p) poly_codes.insert(edge_code({poly.at(1, p), poly.at(2, p), poly.at(3, p)}, n));
    EXPECT_EQ(poly_codes, codes);
  }
}

}  // namespace
}  // namespace qv::density_maps
