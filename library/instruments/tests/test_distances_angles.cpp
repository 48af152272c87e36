/*
 * Checks that List_Distances_And_Angles leaves the shared coordination tables with the neighbours
 * that the full search finds, and that it reports an atom with too many. Both routines fill the
 * same global tables, so the result of the first is copied before the second runs. The listing
 * goes to a unit held in memory, which has to be connected before the call and is closed at the
 * end.
 */
#include "library/instruments/distances_angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "library/geometry/coordination.h"
#include "library/geometry/tests/structures.h"
#include "platform/runtime/units.h"

using namespace qv;
using geometry::Coordination_Tables;

namespace {

// Per atom the multiset of (neighbour index, distance rounded to 1e-4).
std::vector<std::multiset<std::pair<int, long>>> rows() {
  // Multisets ignore the order in which neighbours were found, yet still count those with equal
  // distances. A distance of 2.82 is kept as 28200, so tiny float differences seldom matter.
  std::vector<std::multiset<std::pair<int, long>>> r(static_cast<std::size_t>(Coordination_Tables.Coord_Atoms));
  for (int i = 1; i <= Coordination_Tables.Coord_Atoms; ++i)
    for (int k = 1; k <= Coordination_Tables.Coordination_Number[i - 1]; ++k)
      r[i - 1].insert({Coordination_Tables.Neighbour_Index(k, i),
                       std::lround(Coordination_Tables.Neighbour_Distance(k, i) * 1e4)});
  return r;
}

}  // namespace

TEST(DistancesAndAngles, FillsTheSameNeighboursAsTheFullSearch) {
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(71), runtime::Io_Ok);
  for (const test::Structure& s : {test::nacl(), test::rutile(), test::zno()}) {
    int max_c = 0;
    // Allocation comes first, since it sets max_c, which the search then takes.
    geometry::Allocate_Coordination_Tables(s.atoms, s.sg.Multiplicity, s.dmax, max_c);
    geometry::Set_Coordination_Table(max_c, s.dmax, s.cell, s.sg, s.atoms);
    const auto full = rows();
    instruments::List_Distances_And_Angles(s.dmax, 3.0f, s.cell, s.sg, s.atoms, 71);
    ASSERT_FALSE(geometry::Geometry_Error_State.flag) << s.name;
    EXPECT_EQ(rows(), full) << s.name;
    for (int i = 1; i <= s.atoms.N_Atoms; ++i)
      for (int k = 1; k <= Coordination_Tables.Coordination_Number[i - 1]; ++k) {
        EXPECT_EQ(Coordination_Tables.Neighbour_Operator(k, i), 0);
        EXPECT_EQ(Coordination_Tables.Neighbour_Distance_Sigma(k, i), 0.0f);
      }
  }
  // NaCl's neighbours come from the four face centrings: translations with
  // halves in them.
  bool half = false;
  // The distance from the nearest whole number is 0.5 for a half and 0 for a whole translation, so
  // 0.4 tells them apart.
  for (int k = 1; k <= Coordination_Tables.Coordination_Number[0]; ++k)
    for (float t : Coordination_Tables.Neighbour_Translation(k, 1)) half = half || std::fabs(t - std::round(t)) > 0.4f;
  EXPECT_FALSE(half);  // ZnO is the last structure: primitive, whole translations
  const test::Structure n = test::nacl();
  instruments::List_Distances_And_Angles(n.dmax, 0.0f, n.cell, n.sg, n.atoms, 71);
  for (int k = 1; k <= Coordination_Tables.Coordination_Number[0]; ++k)
    for (float t : Coordination_Tables.Neighbour_Translation(k, 1)) half = half || std::fabs(t - std::round(t)) > 0.4f;
  EXPECT_TRUE(half);
  const std::string text = runtime::Memory_Unit_Output(71);
  EXPECT_NE(text.find("provisional"), std::string::npos);
  runtime::Close_Unit(71);
}

TEST(DistancesAndAngles, TooManyNeighbours) {
  // A sphere of radius 3 has a volume of about 113 and each cell 0.125, so around 900 atoms lie
  // within reach.
  const test::Structure s =
      test::make_structure("dense", "P 1", {0.5f, 0.5f, 0.5f}, {90, 90, 90}, 3.0f, {{"Na", 0, 0, 0}});
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(72), runtime::Io_Ok);
  instruments::List_Distances_And_Angles(3.0f, 0.0f, s.cell, s.sg, s.atoms, 72);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), " => Too many distances around atom:  Na");
  runtime::Close_Unit(72);
}
