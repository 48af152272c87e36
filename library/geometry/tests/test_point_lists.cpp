/*
 * Checks how point lists are allocated, sorted into symmetry orbits and carried over into another
 * cell. The arrays are sized by capacity while N_Points counts the filled entries, so a list can
 * have spare room, which the orbit and transform tests rely on. Transform_Point_List writes into a
 * list the caller has already allocated and reports through its last argument: 0 for success, 1
 * for a singular matrix, 2 for a full target.
 */
#include "library/geometry/point_lists.h"

#include <gtest/gtest.h>

#include "library/spacegroups/set_spacegroup.h"

using namespace qv;
using geometry::Point_List_Type;

namespace {

// A capacity of 0 means just enough room for the given points. An empty list therefore needs an
// explicit capacity, since allocating zero entries reports status 1 and would trip the check
// below.
Point_List_Type make_list(std::initializer_list<std::pair<const char*, math3d::Vector3<float>>> pts, int capacity = 0) {
  Point_List_Type l;
  int st = -1;
  geometry::Allocate_Point_List(capacity > 0 ? capacity : static_cast<int>(pts.size()), l, st);
  EXPECT_EQ(st, 0);
  for (const auto& [name, x] : pts) {
    l.Point_Names[l.N_Points] = name;
    l.Point_Coords[l.N_Points] = x;
    ++l.N_Points;
  }
  return l;
}

}  // namespace

TEST(PointLists, AllocateResizesAndResets) {
  Point_List_Type l;
  int st = 0;
  geometry::Allocate_Point_List(0, l, st);
  EXPECT_EQ(st, 1);
  EXPECT_TRUE(l.Point_Names.empty());
  geometry::Allocate_Point_List(3, l, st);
  EXPECT_EQ(st, 0);
  l.Point_Names[2] = "X";
  l.N_Points = 3;
  // A second allocation with another extent takes that extent (callers fill to n).
  geometry::Allocate_Point_List(7, l, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(l.Point_Names.size(), 7u);
  EXPECT_EQ(l.Point_Coords.size(), 7u);
  EXPECT_EQ(l.Point_Orbit.size(), 7u);
  EXPECT_EQ(l.N_Points, 0);
  EXPECT_EQ(l.Point_Names[2].trimmed(), "");
  l.N_Points = 4;
  // Freeing empties the arrays but leaves N_Points at 4, so the count must not be used as a loop
  // bound afterwards.
  geometry::Deallocate_Point_List(l);
  EXPECT_TRUE(l.Point_Coords.empty());
  EXPECT_EQ(l.N_Points, 4);
}

TEST(PointLists, OrbitsInPMinus1AndCentredLattices) {
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup("-P 1", sg, std::nullopt, std::nullopt, "HAL");
  Point_List_Type l = make_list({{"A", {0.1f, 0.2f, 0.3f}}, {"B", {0.9f, 0.8f, 0.7f}}, {"C", {0.5f, 0.5f, 0.5f}}}, 5);
  geometry::Set_Point_List_Orbits(sg, l);
  // B is the inverse of A after adding a lattice translation: -0.1 + 1 = 0.9, and likewise 0.8 and
  // 0.7. C starts orbit 2, and the two spare entries stay 0.
  EXPECT_EQ(l.Point_Orbit, (std::vector<int>{1, 1, 2, 0, 0}));
  // Centring translations count: (0.1,0.2,0.3) and (0.6,0.7,0.8) are one point in I 1.
  symmetry::Set_SpaceGroup("I 1", sg, std::nullopt, std::nullopt, "HAL");
  l = make_list({{"A", {0.1f, 0.2f, 0.3f}}, {"B", {0.2f, 0.2f, 0.3f}}, {"C", {0.6f, 0.7f, 0.8f}}, {"D", {1.2f, 0.2f, 0.3f}}});
  geometry::Set_Point_List_Orbits(sg, l);
  // D is B moved by one cell along x, 1.2 - 1 = 0.2, so it joins orbit 2.
  EXPECT_EQ(l.Point_Orbit, (std::vector<int>{1, 2, 1, 2}));
}

TEST(PointLists, TransformIntoNewCells) {
  const Point_List_Type src = make_list({{"Fe1", {0.1f, 0.2f, 0.3f}}});
  // The rows of m are the new axes in terms of the old ones. Doubling a halves x to 0.05 and adds
  // a second image at 0.55. In the centred case x' = (0.1 - 0.2) / 2 = -0.05, which wraps to 0.95,
  // and y' = (0.1 + 0.2) / 2 = 0.15.
  const struct {
    math3d::Matrix3<float> m;
    math3d::Vector3<float> origin;
    std::vector<math3d::Vector3<float>> want;
  } cases[] = {
      {math3d::Matrix3<float>::identity(), {0, 0, 0}, {{0.1f, 0.2f, 0.3f}}},
      {math3d::Matrix3<float>::from_rows({{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}), {0, 0, 0},
       {{0.05f, 0.2f, 0.3f}, {0.55f, 0.2f, 0.3f}}},
      {math3d::Matrix3<float>::identity(), {0.5f, 0.5f, 0.5f}, {{0.6f, 0.7f, 0.8f}}},
      // A C-centred cell of a primitive one: a' = a - b, b' = a + b, twice the volume.
      {math3d::Matrix3<float>::from_rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}), {0, 0, 0},
       {{0.95f, 0.15f, 0.3f}, {0.45f, 0.65f, 0.3f}}},
  };
  for (const auto& c : cases) {
    Point_List_Type t = make_list({}, 4);
    int fail = -1;
    geometry::Transform_Point_List(c.m, c.origin, src, t, fail);
    EXPECT_EQ(fail, 0);
    ASSERT_EQ(t.N_Points, static_cast<int>(c.want.size()));
    // The images may come in any order, so positions are searched for, but the name suffixes must
    // follow the list order.
    for (int i = 0; i < t.N_Points; ++i) {
      bool found = false;
      for (const auto& w : c.want)
        found |= std::fabs(w[0] - t.Point_Coords[i][0]) + std::fabs(w[1] - t.Point_Coords[i][1]) +
                     std::fabs(w[2] - t.Point_Coords[i][2]) < 1e-5;
      EXPECT_TRUE(found) << i << ": " << t.Point_Coords[i][0] << " " << t.Point_Coords[i][1];
      EXPECT_EQ(t.Point_Names[i].trimmed(), "Fe1_" + std::to_string(i + 1));
    }
  }
  // Twelve points get the two-digit suffixes; a singular matrix leaves the target.
  const Point_List_Type o3 = make_list({{"O3", {0.1f, 0.2f, 0.3f}}});
  Point_List_Type t = make_list({}, 20);
  int fail = -1;
  geometry::Transform_Point_List(math3d::Matrix3<float>::from_rows({{3, 0, 0}, {0, 2, 0}, {0, 0, 2}}), {0, 0, 0}, o3, t,
                                 fail);
  EXPECT_EQ(fail, 0);
  // The determinant 3 * 2 * 2 gives twelve images of the one point.
  ASSERT_EQ(t.N_Points, 12);
  EXPECT_EQ(t.Point_Names[11].trimmed(), "O3_12");
  geometry::Transform_Point_List(math3d::Matrix3<float>::from_rows({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}), {0, 0, 0}, src,
                                 t, fail);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(t.N_Points, 12);
  EXPECT_EQ(t.Point_Names[11].trimmed(), "O3_12");
  // A full target stops adding: fail 2, nothing written past its end.
  Point_List_Type small = make_list({}, 5);
  geometry::Transform_Point_List(math3d::Matrix3<float>::from_rows({{3, 0, 0}, {0, 2, 0}, {0, 0, 2}}), {0, 0, 0}, o3,
                                 small, fail);
  EXPECT_EQ(fail, 2);
  EXPECT_EQ(small.N_Points, 5);
  EXPECT_EQ(small.Point_Names.size(), 5u);
}
