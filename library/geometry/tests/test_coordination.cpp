/*
 * Tests the neighbour tables, which are filled by an allocation that fixes the row size and then a
 * search that stores index, operator, translation and distance for the neighbours of an atom.
 * Results are compared with brute-force distances from a data file, with points rebuilt from the
 * stored entries, and, for the partial update, with a full search. The tables are one shared
 * object per thread, so a new search overwrites the last one and a test has to copy what it still
 * needs. Atoms, neighbours and operators are numbered from 1 in the tables.
 */
#include "library/geometry/coordination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "library/geometry/tests/structures.h"
#include "library/spacegroups/symop_algebra.h"

using namespace qv;
using geometry::Coordination_Tables;

namespace {

// The allocation computes max_c and the search needs that same value, so the two calls belong
// together in this order. The value is returned for callers that go on with a partial update.
int fill(const test::Structure& s) {
  int max_c = 0;
  geometry::Allocate_Coordination_Tables(s.atoms, s.sg.Multiplicity, s.dmax, max_c);
  geometry::Set_Coordination_Table(max_c, s.dmax, s.cell, s.sg, s.atoms);
  return max_c;
}

// i counts atoms from 1: Coordination_Number is a plain vector and takes i - 1, while the
// two-index tables take (k, i) directly. Sorting removes the search order, which the reference
// distances do not record.
std::vector<float> sorted_row(int i) {
  std::vector<float> d;
  for (int k = 1; k <= Coordination_Tables.Coordination_Number[i - 1]; ++k)
    d.push_back(Coordination_Tables.Neighbour_Distance(k, i));
  std::sort(d.begin(), d.end());
  return d;
}

}  // namespace

TEST(Coordination, MatchesTheBruteForceOverTheExpandedCell) {
  const auto ref = test::reference_neighbours();
  for (const test::Structure& s : {test::nacl(), test::rutile(), test::zno()}) {
    fill(s);
    ASSERT_FALSE(geometry::Geometry_Error_State.flag) << s.name;
    const auto& want = ref.at(s.name);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(s.atoms.N_Atoms));
    for (int i = 1; i <= s.atoms.N_Atoms; ++i) {
      const std::vector<float> got = sorted_row(i);
      ASSERT_EQ(got.size(), want[i - 1].size()) << s.name << " atom " << i;
      for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[i - 1][k], 2e-4) << s.name << " " << i;
      // Every entry is what it says: operator, atom and translation give the point.
      for (int k = 1; k <= Coordination_Tables.Coordination_Number[i - 1]; ++k) {
        const auto& op = s.sg.Ops[Coordination_Tables.Neighbour_Operator(k, i) - 1];
        const auto x = symmetry::Apply_SymOp_To_Point(op, s.atoms.Atoms[Coordination_Tables.Neighbour_Index(k, i) - 1].X);
        const auto& t = Coordination_Tables.Neighbour_Translation(k, i);
        // The vector from atom i to the image of its neighbour, in fractions of the cell;
        // Cr_Orth_cel turns it into a Cartesian length. An entry whose operator or translation did
        // not belong to its distance would fail here even if the sorted distances agreed.
        const cell::Vector3 e{x[0] + t[0] - s.atoms.Atoms[i - 1].X[0], x[1] + t[1] - s.atoms.Atoms[i - 1].X[1],
                              x[2] + t[2] - s.atoms.Atoms[i - 1].X[2]};
        EXPECT_NEAR(math3d::Transformed_Length(s.cell.Cr_Orth_cel, e), Coordination_Tables.Neighbour_Distance(k, i),
                    1e-4);
      }
    }
  }
  // NaCl: 6 x 2.8200 and 12 x 3.9881 around Na.
  fill(test::nacl());
  const auto na = sorted_row(1);
  EXPECT_EQ(std::count_if(na.begin(), na.end(), [](float d) { return std::fabs(d - 2.82f) < 1e-4; }), 6);
  EXPECT_EQ(std::count_if(na.begin(), na.end(), [](float d) { return std::fabs(d - 3.9881f) < 1e-4; }), 12);
}

TEST(Coordination, SearchOrderAndSizes) {
  const test::Structure p1 =
      test::make_structure("P1", "P 1", {3, 3, 3}, {90, 90, 90}, 3.05f, {{"X1", 0.1234f, 0.2345f, 0.3456f}});
  fill(p1);
  ASSERT_EQ(Coordination_Tables.Coordination_Number[0], 6);
  // The expected order is that of nested loops over the translations with the first index slowest,
  // from -1 up to 1. The cut-off of 3.05 admits the six repeats at 3 but not the face diagonal at
  // 4.24.
  const int want[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(Coordination_Tables.Neighbour_Index(k, 1), 1);
    EXPECT_EQ(Coordination_Tables.Neighbour_Operator(k, 1), 1);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(Coordination_Tables.Neighbour_Translation(k, 1)[m], want[k - 1][m]) << k;
  }
  atoms::Atom_Site_List_Type two, many;
  atoms::Allocate_Atom_List(2, two);
  atoms::Allocate_Atom_List(200, many);
  int max_c = 0;
  geometry::Allocate_Coordination_Tables(two, 8, 3.2f, max_c);
  // Two atoms with multiplicity 8 make a product of 16, yet a row size of 512 is expected; with
  // 200 atoms it is 200 x 8 = 1600.
  EXPECT_EQ(max_c, 512);
  geometry::Allocate_Coordination_Tables(many, 8, 3.2f, max_c);
  EXPECT_EQ(max_c, 1600);
  EXPECT_EQ(Coordination_Tables.Neighbour_Index.n1, 1600);
  geometry::Deallocate_Coordination_Tables();
  EXPECT_EQ(Coordination_Tables.Max_Coordination, 0);

  // An atom on an inversion centre of P -1 does not meet its own image.
  const test::Structure p1bar =
      test::make_structure("P-1", "-P 1", {3, 3, 3}, {90, 90, 90}, 3.05f, {{"Y1", 0.5f, 0.5f, 0.5f}});
  // Inversion takes (1/2, 1/2, 1/2) to itself up to a lattice translation. If those images were
  // counted, the six repeats would appear twice and give 12 neighbours; the operator check
  // confirms that the identity supplied the ones kept.
  fill(p1bar);
  EXPECT_EQ(Coordination_Tables.Coordination_Number[0], 6);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(Coordination_Tables.Neighbour_Operator(k, 1), 1);
}

TEST(Coordination, TooManyNeighboursStopsTheSearch) {
  const test::Structure s = test::nacl();
  int max_c = 0;
  geometry::Allocate_Coordination_Tables(s.atoms, s.sg.Multiplicity, s.dmax, max_c);
  // Na has 18 neighbours within 4.0, so a limit of 5 is exceeded although the tables themselves
  // were allocated with more room. The message names the atom at which the search stopped.
  geometry::Set_Coordination_Table(5, s.dmax, s.cell, s.sg, s.atoms);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), " => Too many distances around atom:  Na");
  // Tables sized for fewer atoms than the list are refused.
  atoms::Atom_Site_List_Type one;
  atoms::Allocate_Atom_List(1, one);
  geometry::Allocate_Coordination_Tables(one, 192, 4.0f, max_c);
  geometry::Set_Coordination_Table(max_c, s.dmax, s.cell, s.sg, s.atoms);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  // Names are centred in six characters with the odd blank on the right: one letter gets 2 blanks
  // before and 3 after, three letters get 1 and 2. Longer names are cut to the first six.
  EXPECT_EQ(geometry::Short_Name("O"), "  O   ");
  EXPECT_EQ(geometry::Short_Name("Si1"), " Si1  ");
  EXPECT_EQ(geometry::Short_Name("Oxygen12"), "Oxygen");
  EXPECT_EQ(geometry::Short_Name(""), "      ");
}

TEST(Coordination, PartialUpdateEqualsAFullSearch) {
  // The fixed seed makes a run repeatable with the same library; the distributions may give other
  // values with another standard library.
  std::mt19937 rng(2112);
  std::uniform_real_distribution<float> u(0, 1), step(-0.08f, 0.08f);
  test::Structure s = test::make_structure("P21c", "-P 2ybc", {7.1f, 8.3f, 9.2f}, {90, 104.5f, 90}, 3.2f, {});
  atoms::Allocate_Atom_List(12, s.atoms);
  for (auto& a : s.atoms.Atoms) a.X = {u(rng), u(rng), u(rng)};
  const int max_c = fill(s);
  ASSERT_FALSE(geometry::Geometry_Error_State.flag);
  for (int move = 0; move < 50; ++move) {
    const int ia = 1 + static_cast<int>(rng() % 12);
    // The steps add up over the 50 moves and are not folded back, so coordinates may leave the
    // range 0 to 1 and the search has to cope with that.
    for (float& x : s.atoms.Atoms[ia - 1].X) x += step(rng);
    geometry::Set_Partial_Coordination_Table(ia, max_c, s.dmax, s.cell, s.sg, s.atoms);
    ASSERT_FALSE(geometry::Geometry_Error_State.flag);
    // A copy is needed because the full search below overwrites the shared tables. That search
    // also leaves complete tables as the starting point of the next partial update.
    const geometry::Coordination_Tables_Type partial = Coordination_Tables;
    geometry::Set_Coordination_Table(max_c, s.dmax, s.cell, s.sg, s.atoms);
    for (int i = 1; i <= 12; ++i) {
      const int cn = Coordination_Tables.Coordination_Number[i - 1];
      ASSERT_EQ(partial.Coordination_Number[i - 1], cn) << "move " << move << " atom " << i;
      for (int k = 1; k <= cn; ++k) {
        EXPECT_EQ(partial.Neighbour_Index(k, i), Coordination_Tables.Neighbour_Index(k, i));
        EXPECT_EQ(partial.Neighbour_Operator(k, i), Coordination_Tables.Neighbour_Operator(k, i));
        // Exact equality, entry by entry: the partial update has to reproduce the storage order
        // and the same rounding, not just the same set of neighbours.
        EXPECT_EQ(partial.Neighbour_Distance(k, i), Coordination_Tables.Neighbour_Distance(k, i));
        EXPECT_EQ(partial.Neighbour_Translation(k, i), Coordination_Tables.Neighbour_Translation(k, i));
      }
    }
  }
  geometry::Set_Partial_Coordination_Table(13, max_c, s.dmax, s.cell, s.sg, s.atoms);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
}

TEST(Coordination, DegenerateInputGivesNoNeighbours) {
  test::Structure s = test::make_structure("bad", "P 1", {3, 3, 3}, {90, 90, 90}, 3.05f,
                                           {{"A", 0.1f, 0.1f, 0.1f}, {"B", 0.5f, 0.5f, 0.5f}});
  // Any distance that involves this atom becomes NaN and cannot pass a cut-off test, so it must
  // neither get neighbours nor appear as one.
  s.atoms.Atoms[0].X[1] = std::nanf("");
  int max_c = 0;
  geometry::Allocate_Coordination_Tables(s.atoms, 1, s.dmax, max_c);
  geometry::Set_Coordination_Table(max_c, s.dmax, s.cell, s.sg, s.atoms);
  EXPECT_EQ(Coordination_Tables.Coordination_Number[0], 0);
  EXPECT_EQ(Coordination_Tables.Coordination_Number[1], 6);  // only its own lattice repeats
  // A cell that was refused (zero edge): nothing to search, nothing stored.
  cell::Set_Cell_Params({0, 3, 3}, {90, 90, 90}, s.cell);
  // Makes the atom finite again, which leaves the refused cell as the sole bad input.
  s.atoms.Atoms[0].X[1] = 0.1f;
  geometry::Set_Coordination_Table(max_c, s.dmax, s.cell, s.sg, s.atoms);
  EXPECT_FALSE(geometry::Geometry_Error_State.flag);
}

TEST(Coordination, TablesArePerThread) {
  fill(test::rutile());
  // A new thread starts with empty tables, and its search must leave those of the calling thread
  // alone. NaCl gives 6 + 12 = 18 there, while the rutile result of 6 is still found here after
  // the join.
  std::thread([] {
    EXPECT_EQ(Coordination_Tables.Coord_Atoms, 0);
    fill(test::nacl());
    EXPECT_EQ(Coordination_Tables.Coordination_Number[0], 18);
  }).join();
  EXPECT_EQ(Coordination_Tables.Coordination_Number[0], 6);
}
