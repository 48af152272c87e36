/*
 * Checks the path from a reduced cell to its lattice type: a cell is built from six parameters,
 * its two-fold axes are collected in a list, and the conventional cell, the integer matrix and the
 * descriptive text are derived from that list. The first test takes its cells from a reference
 * file, the second uses cells worked out by hand and lists altered to reach the failing paths. The
 * last test is separate and classifies cell parameters by crystal family, with errors reported
 * through a global state that must be reset between cases.
 */
#include "library/structure/lattice_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace qv;
using cell::Cell_Type;

namespace {

// The first three values are the lengths and the last three the angles in degrees.
Cell_Type make(const std::array<float, 6>& p) {
  Cell_Type c;
  cell::Set_Cell_Params({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, c);
  return c;
}

// Expansion along the first row, exact because the entries are integers. The sign depends on the
// order of the axes, so the tests use only the absolute value.
int det(const std::array<std::array<int, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

TEST(LatticeType, CountsAndConventionalCellsOfEveryLattice) {
  // The text each kind of lattice must give; its conventional cell is the one it was built from.
  const std::map<std::string, std::vector<std::string>> texts = {
      {"cP", {"Cubic, Primitive cell"}},
      {"cI", {"Cubic, I-centred cell"}},
      {"cF", {"Cubic, F-centred cell"}},
      {"tP", {"Tetragonal, Primitive cell"}},
      {"tI", {"Tetragonal, I-centred cell"}},
      {"hP", {"Hexagonal, Primitive cell"}},
      {"hR", {"Rhombohedral, obverse setting cell", "Rhombohedral, reverse setting cell"}},
      {"oP", {"Orthorhombic, Primitive cell"}},
      {"oC", {"Orthorhombic, C-centred cell", "Orthorhombic, A-centred cell", "Orthorhombic, B-centred cell"}},
      {"oI", {"Orthorhombic, I-centred cell"}},
      {"oF", {"Orthorhombic, F-centred cell"}},
      {"mP", {"Monoclinic, primitive cell"}},
      {"mC", {"Monoclinic, C-centred cell", "Monoclinic, A-centred cell", "Monoclinic, I-centred cell"}},
      {"aP", {"Wrong number of two-fold axes!   0"}},
  };
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/structure/tests/data/niggli_ref.txt");
  ASSERT_TRUE(in);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Only lines that begin with "L " hold a lattice; the rest of the file is passed over.
    if (line.rfind("L ", 0) != 0) continue;
    std::istringstream s(line.substr(2));
    // bar takes up the separator word that stands before each group of six numbers.
    std::string kind, bar;
    int count = 0;
    std::array<float, 6> conv{}, red{};
    s >> kind >> count >> bar;
    for (float& x : conv) s >> x;
    s >> bar;
    for (float& x : red) s >> x;
    // A single check after all the reads is enough, since a stream that has failed once stays
    // failed.
    ASSERT_TRUE(s) << line;
    const Cell_Type rc = make(red);
    cell::Twofold_List_Type list;
    cell::Get_Twofold_Axes(rc, 3.0f, list);
    EXPECT_EQ(list.Count, count) << line;
    // The axes must come sorted by length, shortest first; equal neighbours are allowed.
    for (int i = 1; i < list.Count; ++i) EXPECT_LE(list.Axis_Length[i - 1], list.Axis_Length[i]) << kind;
    for (int i = 0; i < list.Count; ++i) {
      const auto& d = list.Direct_Axes[i];
      const auto& r = list.Recip_Axes[i];
      EXPECT_EQ(list.Axis_Dot[i], std::abs(d[0] * r[0] + d[1] * r[1] + d[2] * r[2]));
      EXPECT_LE(list.Axis_Angle[i], 3.0f);
    }
    Cell_Type cc;
    std::array<std::array<int, 3>, 3> m;
    // Starts with text that no lattice gives, so a call that left it untouched would fail the
    // lookup below.
    std::string text = "stale text";
    bool ok = false;
    cell::Get_Conventional_Cell(list, cc, m, text, ok);
    // at() throws for a kind that is not in the map, so an unknown name in the file fails the
    // test.
    const auto& want = texts.at(kind);
    EXPECT_NE(std::find(want.begin(), want.end(), text), want.end()) << kind << ": '" << text << "'";
    // A triclinic lattice has no two-fold axis and so no conventional cell to compare, but its
    // line still counts toward n.
    if (kind == "aP") {
      EXPECT_FALSE(ok);
      ++n;
      continue;
    }
    EXPECT_TRUE(ok) << kind;
    // The conventional cell: the lengths and angles it was built from (any
    // order of equal axes), and the volume ratio of its centring.
    std::array<float, 3> got_l{cc.Lengths[0], cc.Lengths[1], cc.Lengths[2]}, want_l{conv[0], conv[1], conv[2]};
    std::sort(got_l.begin(), got_l.end());
    std::sort(want_l.begin(), want_l.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got_l[k], want_l[k], 2e-3) << kind;
    std::array<float, 3> got_a{cc.Angles[0], cc.Angles[1], cc.Angles[2]}, want_a{conv[3], conv[4], conv[5]};
    std::sort(got_a.begin(), got_a.end());
    std::sort(want_a.begin(), want_a.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got_a[k], want_a[k], 0.05) << kind;
    // The determinant gives the number of reduced cells in the conventional one, for example 4 for
    // an F-centred cell, and the tolerance scales with the volume.
    EXPECT_NEAR(cc.Volume, std::abs(det(m)) * rc.Volume, 1e-3 * cc.Volume) << kind;
    ++n;
  }
  // As many lines as the map has kinds.
  EXPECT_EQ(n, 14);
}

TEST(LatticeType, PartCasesAndBadInput) {
  cell::Twofold_List_Type list;
  cell::Get_Twofold_Axes(make({4, 4, 4, 90, 90, 90}), 3.0f, list);
  ASSERT_EQ(list.Count, 9);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(list.Axis_Length[i], 4.0f, 1e-5);
  // The three cell edges come first, then the six face diagonals of length 4 times the square root
  // of 2.
  for (int i = 3; i < 9; ++i) EXPECT_NEAR(list.Axis_Length[i], 5.656854f, 1e-4);
  // The FCC primitive cell: six short axes first, the last three perpendicular, determinant 4.
  const float e = 4.0f / std::sqrt(2.0f);
  cell::Get_Twofold_Axes(make({e, e, e, 60, 60, 60}), 3.0f, list);
  ASSERT_EQ(list.Count, 9);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(list.Axis_Length[i], e, 1e-4);
  Cell_Type cc;
  std::array<std::array<int, 3>, 3> m;
  std::string text;
  bool ok = false;
  cell::Get_Conventional_Cell(list, cc, m, text, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, "Cubic, F-centred cell");
  // The conventional volume is 64 and the primitive one is 16, hence the ratio of 4.
  EXPECT_EQ(std::abs(det(m)), 4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(cc.Lengths[k], 4.0f, 1e-4);
  // A tolerance outside (0, 90) finds nothing.
  for (float tol : {0.0f, -1.0f, 90.0f, NAN}) {
    cell::Get_Twofold_Axes(make({4, 4, 4, 90, 90, 90}), tol, list);
    EXPECT_EQ(list.Count, 0) << tol;
  }
  // Counts that name no lattice.
  list.Count = 12;
  // The list last went through a call with NaN as tolerance, so the field is set here and does not
  // depend on what that call left.
  list.Tolerance = 3.0f;
  cell::Get_Conventional_Cell(list, cc, m, text, ok);
  EXPECT_FALSE(ok);
  // The number is right-justified in four places: two blanks before 12, three before a single
  // digit.
  EXPECT_EQ(text, "Wrong number of two-fold axes!  12");
  // A path that names nothing leaves the message blank, not the caller's
  // earlier text: seven axes with no pair of equal length (ltol 0).
  cell::Get_Twofold_Axes(make({4, 4, 6, 90, 90, 120}), 3.0f, list);
  ASSERT_EQ(list.Count, 7);
  text = "Cubic, Primitive cell";
  cell::Get_Conventional_Cell(list, cc, m, text, ok, 0.0f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(text, "");
  // Monoclinic with a tolerance that keeps fewer than two perpendicular rows.
  cell::Get_Twofold_Axes(make({4, 5, 6, 90, 105, 90}), 3.0f, list);
  ASSERT_EQ(list.Count, 1);
  // Narrowed only after the search, so the list keeps its one axis while the next call works with
  // the tighter tolerance.
  list.Tolerance = 1.0e-6f;
  cell::Get_Conventional_Cell(list, cc, m, text, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(text, "Error in monoclinic cell");
}

TEST(CrystalFamily, Table) {
  // Rows with three empty strings are cells that fit no family. Which lengths are equal matters:
  // 5, 6, 6 with right angles is orthorhombic, but 5, 6, 5 is refused. The cell with three angles
  // of 80 is the one row where family and system differ.
  const struct {
    std::array<float, 6> p;
    const char *family, *symbol, *system;
  } cases[] = {
      {{5, 5, 7, 90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{5, 6, 7, 80, 85, 95}, "Triclinic", "a", "Triclinic"},
      {{5, 6, 7, 90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{5, 6, 7, 90, 90, 100}, "Monoclinic", "m", "Monoclinic"},
      {{5, 6, 7, 100, 90, 90}, "Monoclinic", "m", "Monoclinic"},  // a unique
      {{5, 6, 7, 90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{5, 6, 6, 90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{5, 5, 7, 90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{5, 5, 5, 90, 90, 90}, "Cubic", "c", "Cubic"},
      {{5, 5, 5, 80, 80, 80}, "Hexagonal", "h", "Trigonal"},
      {{5, 6, 5, 90, 90, 90}, "", "", ""},
      {{5, 6, 7, 80, 80, 100}, "", "", ""},
      {{5, 6, 7, 80, 100, 80}, "", "", ""},
      {{5, 6, 7, 100, 80, 80}, "", "", ""},
      {{5, 6, 7, 90, 90, 120}, "", "", ""},
      {{5, 6, 7, 80, 80, 80}, "", "", ""},
  };
  for (const auto& c : cases) {
    // The error state is global, so without this the flag of a refused cell could carry over into
    // the next case.
    cell::Reset_Cell_Error();
    // Filled beforehand so that the refused cells prove the strings are cleared, not merely left
    // alone.
    std::string f = "x", s = "x", y = "x";
    cell::Get_Crystal_Family(c.p, f, s, y);
    const std::string what = std::to_string(c.p[3]) + "/" + std::to_string(c.p[4]) + "/" + std::to_string(c.p[5]);
    EXPECT_EQ(f, c.family) << what;
    EXPECT_EQ(s, c.symbol) << what;
    EXPECT_EQ(y, c.system) << what;
    // The flag must be set exactly for the cases with an empty family.
    EXPECT_EQ(cell::Cell_Error_State.flag, std::string(c.family).empty()) << what;
    if (cell::Cell_Error_State.flag) {
      EXPECT_EQ(cell::Cell_Error_State.message.trimmed(), " Error obtaining Crystal Familiy");
    }
  }
}
