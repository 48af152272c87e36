/*
 * Tests two routines that print interatomic distances: P1_dist, which also fills a cell atom set,
 * and List_Symmetry_Distances, which works from a space group and an atom list. The text goes to a
 * memory unit, is captured as a string and then picked apart by fixed columns, so the column
 * numbers used here follow the print formats. The counts and distances read back are checked
 * against simple lattices, a stored listing, the reference distances and an independent count over
 * symmetry images.
 */
#include "library/geometry/distance_listings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "library/geometry/geometry_error.h"
#include "library/geometry/tests/structures.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;

namespace {

constexpr int lun = 71;

// Blank lines are kept, and a newline at the end of the text adds no extra line, so positions
// counted from the end are reliable.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) out.push_back(l);
  return out;
}

// The listing written by f on a memory unit.
template <class F>
std::string captured(F&& f) {
  return runtime_test::Unit_Output(lun, std::forward<F>(f));
}

struct One_Atom {
  symmetry::SpaceGroup_Type sg;
  cell::Cell_Type cell;
  atoms::Cell_Atom_Set_Type set;
};

// One atom at the origin of a cubic cell with edge 3. dmax_alloc sets the room for neighbours and
// is separate from the cut-off given to P1_dist later, which lets a test make the set too small on
// purpose.
One_Atom one_atom(const char* hall, const char* label, float dmax_alloc) {
  One_Atom o;
  symmetry::Set_SpaceGroup(hall, o.sg, std::nullopt, std::nullopt, "HAL");
  cell::Set_Cell_Params({3, 3, 3}, {90, 90, 90}, o.cell);
  atoms::Allocate_Cell_Atom_Set(1, 1, dmax_alloc, o.set);
  o.set.Labels[0] = label;
  o.set.Xyz[0] = {0, 0, 0};
  return o;
}

// Neighbour lines: i, j (and k) in I4 fields, then "   (".
std::vector<std::string> neighbour_lines(const std::string& text, int n_ints) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(text))
    if (l.size() > 40 && l.compare(1 + 4 * n_ints, 4, "   (") == 0) out.push_back(l);
  return out;
}

}  // namespace

TEST(P1Dist, SimpleCubicWithAndWithoutPairLabels) {
  for (const char* label : {"Fe_1", "Fe1"}) {
    One_Atom o = one_atom("P 1", label, 3.05f);
    const std::string out = captured([&] { geometry::P1_dist(3.05f, o.cell, o.sg, o.set, lun); });
    ASSERT_FALSE(geometry::Geometry_Error_State.flag);
    EXPECT_EQ(o.set.Coord_Num[0], 6);
    // With the underscore in the label the six equal contacts count as one distance; without it
    // they count as six.
    EXPECT_EQ(o.set.N_Dist, std::string(label) == "Fe_1" ? 1 : 6) << label;
    std::vector<std::string> texts;
    for (int k = 1; k <= 6; ++k) {
      EXPECT_NEAR(o.set.Distances(k, 1), 3.0f, 1e-5);
      EXPECT_EQ(o.set.Neighbours(k, 1), 1);
      const auto& t = o.set.Translations(k, 1);
      // The neighbours are the six repeats along the axes, so a translation has one component of 1
      // or -1 and two zeros.
      EXPECT_EQ(std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]), 1.0f);
    }
    const auto nl = neighbour_lines(out, 2);
    EXPECT_EQ(nl.size(), 6u);
    // The neighbouring matrix ends the listing: "  1  " and the count 6.
    const auto all = lines_of(out);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "  1    6");
  }
  // No unit, or unit 0: nothing written, the set filled all the same.
  One_Atom o = one_atom("P 1", "Fe_1", 3.05f);
  const std::string out = captured([&] { geometry::P1_dist(3.05f, o.cell, o.sg, o.set, 0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(o.set.Coord_Num[0], 6);
}

TEST(P1Dist, BodyCentredCellGoldenListing) {
  // The centring puts 8 neighbours at 3 x sqrt(3) / 2 = 2.5981, and the cut-off of 2.7 keeps out
  // the atom's own repeats at 3.
  One_Atom o = one_atom("I 1", "Fe_1", 2.7f);
  const std::string out = captured([&] { geometry::P1_dist(2.7f, o.cell, o.sg, o.set, lun); });
  ASSERT_FALSE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(o.set.Coord_Num[0], 8);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_NEAR(o.set.Distances(k, 1), 2.5981f, 1e-4);
    // The halves show that the centring vector is included in the stored translation.
    for (float t : o.set.Translations(k, 1)) EXPECT_EQ(std::fabs(t), 0.5f);
  }
  const auto nl = neighbour_lines(out, 2);
  ASSERT_EQ(nl.size(), 8u);
  bool seen = false;
  // The translation is printed as fractions in a field starting at column 42. Any of the 8 lines
  // may hold this one, so the order is left open here; the comparison with the stored listing
  // below fixes it.
  for (const auto& l : nl) seen |= l.compare(42, 19, "(1/2,1/2,1/2)      ") == 0;
  EXPECT_TRUE(seen);
  const std::string path = std::string(QV_SOURCE_DIR) + "/library/geometry/tests/data/p1_dist_bcc.lis";
  std::ifstream in(path);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(out, want.str()) << out;
}

TEST(P1Dist, OverflowStopsWithTheMessage) {
  One_Atom o = one_atom("P 1", "Fe_1", 0.5f);  // one neighbour per row
  ASSERT_EQ(o.set.Neighbours.n1, 1);
  // An impossible value as a marker: if it is still there afterwards, the failed call did not
  // write N_Dist.
  o.set.N_Dist = -7;
  const std::string out = captured([&] { geometry::P1_dist(3.05f, o.cell, o.sg, o.set, lun); });
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), "Too many connected atoms! in sub. P1_dist");
  EXPECT_EQ(o.set.N_Dist, -7);
  EXPECT_EQ(out.find("Neighbouring matrix"), std::string::npos);
}

TEST(P1Dist, MatrixFormatsForManyAtomsAndWideValues) {
  // 1000 atoms 10 angstroms apart: a row of the matrix holds 1000 I3 fields
  // and the column numbers from 1000 on are too wide for them.
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup("P 1", sg, std::nullopt, std::nullopt, "HAL");
  cell::Cell_Type c;
  cell::Set_Cell_Params({100, 100, 100}, {90, 90, 90}, c);
  atoms::Cell_Atom_Set_Type set;
  atoms::Allocate_Cell_Atom_Set(1000, 1, 1.5f, set);
  for (int i = 0; i < 1000; ++i) {
    set.Labels[i] = "C_" + std::to_string(i + 1);
    // The three decimal digits of i become the grid position, so i = 123 lies at (0.3, 0.2, 0.1).
    // In a cell of 100 the nearest atoms are 10 apart, far beyond the cut-off of 1.5, and the
    // matrix holds zeros.
    set.Xyz[i] = {(i % 10) / 10.0f, (i / 10 % 10) / 10.0f, (i / 100) / 10.0f};
  }
  const std::string out = captured([&] { geometry::P1_dist(1.5f, c, sg, set, lun); });
  ASSERT_FALSE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(set.Coord_Num[0], 0);
  const auto all = lines_of(out);
  std::size_t head = 0;
  for (std::size_t k = 0; k < all.size(); ++k)
    if (all[k] == " Neighbouring matrix") head = k;
  // head stays 0 when the title is not found, so this also protects the indexing below.
  ASSERT_GT(head, 0u);
  const std::string& numbers = all[head + 3];
  ASSERT_EQ(numbers.size(), 5u + 3000u);
  // Five characters precede the fields, so column number 999 starts at 5 + 3 x 998 = 2999. The
  // next one, 1000, does not fit three characters and is printed as stars.
  EXPECT_EQ(numbers.substr(5 + 3 * 998, 6), "999***");
  const std::string& row1 = all[head + 5];
  EXPECT_EQ(row1.substr(0, 11), "  1    0  0");
  EXPECT_EQ(row1.size(), 5u + 3000u);
}

TEST(ListSymmetryDistances, BothOriginChoicesGiveTheSameNeighbours) {
  cell::Cell_Type c;
  cell::Set_Cell_Params({5, 6, 7}, {90, 90, 90}, c);
  std::vector<int> counts[2];
  // P n n n, origin choices 1 and 2 (Hall symbols).
  const char* symbols[2] = {"P 2 2 -1n", "-P 2ab 2bc"};
  for (int s = 0; s < 2; ++s) {
    symmetry::SpaceGroup_Type sg;
    symmetry::Set_SpaceGroup(symbols[s], sg, std::nullopt, std::nullopt, "HAL");
    // The code tells the two settings apart: 0 when the inversion centre is not at the origin, 2
    // when it is. This makes sure both paths through the listing are run.
    ASSERT_EQ(sg.Centrosymmetry, s == 0 ? 0 : 2) << symbols[s];
    atoms::Atom_Site_List_Type at;
    atoms::Allocate_Atom_List(2, at);
    // Origin choice 2 is shifted by -(1/4, 1/4, 1/4).
    const float d = s == 0 ? 0.0f : -0.25f;
    at.Atoms[0].Label = "Ni1";
    at.Atoms[0].X = {0.1f + d, 0.2f + d, 0.3f + d};
    at.Atoms[1].Label = "O1";
    at.Atoms[1].X = {0.4f + d, 0.05f + d, 0.15f + d};
    const std::string out = captured([&] { geometry::List_Symmetry_Distances(lun, 4.0f, c, sg, at); });
    std::vector<int> per(2, 0);
    // The first integer field holds the number of the central atom, counted from 1.
    for (const auto& l : neighbour_lines(out, 3)) ++per[std::stoi(l.substr(1, 4)) - 1];
    counts[s] = per;
    // Independent count: every distinct image in the cell, every translation.
    for (int i = 0; i < 2; ++i) {
      int want = 0;
      for (int j = 0; j < 2; ++j) {
        int m = 0;
        std::vector<symmetry::Point> orb;
        // Gives the distinct images of atom j, so an image reached by several operators is counted
        // once, as the listing should do.
        symmetry::Build_Orbit(at.Atoms[j].X, sg, m, orb);
        for (const auto& p : orb)
          for (int t1 = -3; t1 <= 3; ++t1)
            for (int t2 = -3; t2 <= 3; ++t2)
              for (int t3 = -3; t3 <= 3; ++t3) {
                const cell::Vector3 e{p[0] + t1 - at.Atoms[i].X[0], p[1] + t2 - at.Atoms[i].X[1],
                                      p[2] + t3 - at.Atoms[i].X[2]};
                const float dd = math3d::Transformed_Length(c.Cr_Orth_cel, e);
                // The lower limit drops the atom itself at distance 0. The upper one is below the
                // shortest edge of 5, so three cells either way are more than enough for these
                // coordinates.
                if (dd >= 0.001f && dd <= 4.0f) ++want;
              }
      }
      EXPECT_EQ(per[i], want) << symbols[s] << " atom " << i + 1;
    }
  }
  EXPECT_EQ(counts[0], counts[1]);
  // Two empty listings would also be equal, so this makes sure that neighbours were found.
  EXPECT_GT(counts[0][0], 0);
}

TEST(ListSymmetryDistances, RutileMatchesTheNeighbourReference) {
  const test::Structure s = test::rutile();
  const auto ref = test::reference_neighbours().at("rutile");
  const std::string out = captured([&] { geometry::List_Symmetry_Distances(lun, s.dmax, s.cell, s.sg, s.atoms); });
  std::vector<std::vector<float>> got(2);
  // The distance sits in the 10 characters from column 32, and the first integer chooses the row.
  // Sorting follows because the reference distances are stored in ascending order.
  for (const auto& l : neighbour_lines(out, 3)) got[std::stoi(l.substr(1, 4)) - 1].push_back(std::stof(l.substr(32, 10)));
  for (int i = 0; i < 2; ++i) {
    std::sort(got[i].begin(), got[i].end());
    ASSERT_EQ(got[i].size(), ref[i].size()) << i;
    for (std::size_t k = 0; k < got[i].size(); ++k) EXPECT_NEAR(got[i][k], ref[i][k], 1e-4);
  }
}

TEST(ListSymmetryDistances, OperatorLinesOfACentricGroup) {
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup("-P 2 2", sg, std::nullopt, std::nullopt, "HAL");  // P m m m: 4 reduced operators
  ASSERT_EQ(sg.Num_Reduced_Ops, 4);
  cell::Cell_Type c;
  cell::Set_Cell_Params({3, 4, 5}, {90, 90, 90}, c);
  // The list is left empty so that the output consists of the operator lines alone.
  atoms::Atom_Site_List_Type at;
  const std::string out = captured([&] { geometry::List_Symmetry_Distances(lun, 2.0f, c, sg, at); });
  // Builds the expected entry for operator p, counted from 1, and pads it with blanks to the width
  // w of its column.
  auto item = [&](int p, std::size_t w) {
    std::string s = " => SYMM( " + std::to_string(p) + "): " + std::string(sg.Op_Texts[p - 1].trimmed());
    s.resize(w, ' ');
    return s;
  };
  const auto all = lines_of(out);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], " => Symmetry operators combined with inversion centre:");
  // The 4 reduced operators come first, so those combined with the inversion are numbers 5 to 8,
  // printed two to a line. The widths add up to a line of 34 + 1 + 35 + 10 = 80 characters.
  EXPECT_EQ(all[1], item(5, 34) + " " + item(6, 35) + std::string(10, ' '));
  EXPECT_EQ(all[2], item(7, 34) + " " + item(8, 35) + std::string(10, ' '));
  EXPECT_EQ(all[3], std::string(80, ' '));
  // An acentric group lists no operators.
  symmetry::Set_SpaceGroup("P 2 2", sg, std::nullopt, std::nullopt, "HAL");
  EXPECT_EQ(captured([&] { geometry::List_Symmetry_Distances(lun, 2.0f, c, sg, at); }), "");
}
