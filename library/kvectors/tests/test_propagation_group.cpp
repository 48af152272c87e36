// Propagation-vector groups: little-group orders and star sizes against a
// cctbx enumeration, the coset decomposition, the lattice tests of k, the
// extension G(k,-k), the little group as a space group, and records that
// must not be written past their arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/kvectors/tests/kvector_fixtures.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;
using namespace qv::kvectors;
using kv_test::group_of;
using kv_test::k_of;

namespace {

int scanned_count(const symmetry::SpaceGroup_Type& g) {
  return g.Centrosymmetry == 1 ? g.Num_Reduced_Ops : 2 * g.Num_Reduced_Ops;
}

bool has_op(const symmetry::SpaceGroup_Type& g, std::string_view text) {
  for (int i = 0; i < g.Multiplicity; ++i)
    if (g.Op_Texts[static_cast<std::size_t>(i)].trimmed() == text) return true;
  return false;
}

}  // namespace

TEST(PropagationGroup, OrdersAndStarsMatchTheCctbxEnumeration) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/star_counts.txt");
  ASSERT_TRUE(in);
  std::string line;
  int n_cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto bar1 = line.find(" | "), bar2 = line.find(" | ", bar1 + 3);
    const std::string symbol = line.substr(0, bar1), ks = line.substr(bar1 + 3, bar2 - bar1 - 3);
    int ngk = 0, nk = 0;
    std::istringstream(line.substr(bar2 + 3)) >> ngk >> nk;
    ++n_cases;
    const auto g = group_of(symbol);
    const K_Vector k = k_of(ks);
    Propagation_Vector_Group_Type pg;
    Set_Propagation_Group(k, g, pg);
    const std::string what = symbol + " k = " + ks;
    EXPECT_EQ(pg.Ngk, ngk) << what;
    EXPECT_EQ(pg.Nk, nk) << what;
    EXPECT_EQ(pg.Star_Arms[0], k) << what;
    EXPECT_EQ(pg.Parent_Group.Ops, g.Ops) << what;

    // G_k in increasing order from the identity, and as column 1.
    EXPECT_EQ(pg.Op_Numerals[0], 1);
    for (int i = 1; i < pg.Ngk; ++i) EXPECT_LT(pg.Op_Numerals[i - 1], pg.Op_Numerals[i]) << what;
    for (int i = 0; i < pg.Ngk; ++i) EXPECT_EQ(pg.Coset_Ops[0][i], pg.Op_Numerals[i]) << what;
    // Every scanned operator in exactly one column; every coset as large as G_k.
    std::multiset<int> seen;
    for (int a = 0; a < pg.Nk; ++a) {
      int rows = 0;
      while (rows < Max_Coset_Rows && pg.Coset_Ops[a][rows] != 0) seen.insert(pg.Coset_Ops[a][rows++]);
      EXPECT_EQ(rows, pg.Ngk) << what << " arm " << a + 1;
      // Each operator of the column sends k to the arm (up to the lattice).
      for (int r = 0; r < rows; ++r) {
        const auto v = reflections::Transform_Hkl_R(k, g.Ops[pg.Coset_Ops[a][r] - 1].Rotation);
        EXPECT_TRUE(Check_K_Lattice_Equivalent(v, pg.Star_Arms[a], g.Bravais_Letter.view())) << what;
      }
    }
    const int n = scanned_count(g);
    EXPECT_EQ(static_cast<int>(seen.size()), n) << what;
    for (int i = 1; i <= n; ++i) EXPECT_EQ(seen.count(i), 1u) << what << " operator " << i;
    for (int i = pg.Ngk; i < Max_Numerals; ++i) EXPECT_EQ(pg.Op_Numerals[i], 0) << what;
  }
  EXPECT_EQ(n_cases, 14);
}

TEST(PropagationGroup, LatticeTestsOfK) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct { K_Vector k; const char* lattice; bool want; } minus_k[] = {
      {{0.5f, 0, 0}, "P", true},   {{0.5f, 0, 0}, "I", false},   {{0.5f, 0, 0}, "F", false},
      {{0.5f, 0.5f, 0}, "C", true}, {{0.5f, 0.5f, 0}, "  C", true}, {{0.5f, 0.5f, 0}, "c", true},
      {{0.5f, 0, 0.5f}, "A", false}, {{0, 0.5f, 0.5f}, "A", true},  {{0.5f, 0, 0.5f}, "B", true},
      {{0.5f, 0.5f, 0.5f}, "I", false}, {{1, 0.5f, 0}, "F", false}, {{0.5f, 0.5f, 0.5f}, "F", true},
      {{1.0f / 3, 1.0f / 3, 0}, "R", false}, {{0.5f, 0.5f, 0.5f}, "R", false}, {{0, 0, 1.5f}, "R", true},
      {{0, 0, 1.5f}, "r", true},   {{0.5f, 0.5f, 0}, "R", true},  {{0, 0, 0}, "X", false},
      {{0, 0, 0}, "", false},      {{0, 0, 0}, "   ", false},     {{nan, 0, 0}, "P", false},
  };
  for (const auto& c : minus_k)
    EXPECT_EQ(Check_K_Equal_Minus_K(c.k, c.lattice), c.want) << c.k[0] << " " << c.k[1] << " " << c.k[2] << " '" << c.lattice << "'";
  EXPECT_TRUE(Check_K_Lattice_Equivalent({0.3f, 0.1f, 0.2f}, {1.3f, -0.9f, 0.2f}, "P"));
  EXPECT_FALSE(Check_K_Lattice_Equivalent({0.3f, 0.1f, 0.2f}, {1.3f, 0.1f, 0.2f}, "I"));
  EXPECT_TRUE(Check_K_Lattice_Equivalent({0.3f, 0.1f, 0.2f}, {1.3f, 1.1f, 0.2f}, "I"));
  EXPECT_FALSE(Check_K_Lattice_Equivalent({0.3f, 0.1f, 0.2f}, {0.3f, 0.1f, 0.2001f}, "P"));
  EXPECT_FALSE(Check_K_Lattice_Equivalent({nan, 0, 0}, {nan, 0, 0}, "P"));
  EXPECT_FALSE(Check_K_Lattice_Equivalent({3.0e9f, 0, 0}, {0, 0, 0}, "P"));  // beyond the integers
}

TEST(PropagationGroup, ImageTestComparesExactImages) {
  const K_Vector k1{0.3f, 0.1f, 0.2f};
  Propagation_Vector_Group_Type p1;
  Set_Propagation_Group(k1, group_of("P 1"), p1);
  EXPECT_TRUE(Check_K_Equivalent(k1, k1, p1));
  EXPECT_FALSE(Check_K_Equivalent(k1, {1.3f, 0.1f, 0.2f}, p1));  // a lattice vector apart: not an image
  EXPECT_FALSE(Check_K_Equivalent(k1, {-0.3f, -0.1f, -0.2f}, p1, true));  // K_Equiv_Minus_K is false

  // P 4: k = (1/2, 0, 0) is its own negative; the four-fold sends it to (0, 1/2, 0).
  Propagation_Vector_Group_Type p4;
  const K_Vector kx{0.5f, 0, 0};
  Set_Propagation_Group(kx, group_of("P 4"), p4);
  ASSERT_TRUE(p4.K_Equiv_Minus_K);
  EXPECT_EQ(p4.Ngk, 2);
  EXPECT_TRUE(Check_K_Equivalent(kx, {-0.5f, 0, 0}, p4));   // the two-fold
  EXPECT_FALSE(Check_K_Equivalent(kx, {0, 0.5f, 0}, p4));   // another arm
  Propagation_Vector_Group_Type none;
  EXPECT_FALSE(Check_K_Equivalent(kx, kx, none));            // Ngk 0

  // P 1 2 1, k = (1/2, 1/2, 1/2): G_k = {1, 2}, images k and (-1/2, 1/2, -1/2);
  // with the flag (an acentric parent, K_Equiv_Minus_K) their negatives count too.
  Propagation_Vector_Group_Type p2;
  const K_Vector kh{0.5f, 0.5f, 0.5f};
  Set_Propagation_Group(kh, group_of("P 1 2 1"), p2);
  ASSERT_TRUE(p2.K_Equiv_Minus_K);
  ASSERT_EQ(p2.Ngk, 2);
  EXPECT_TRUE(Check_K_Equivalent(kh, {-0.5f, 0.5f, -0.5f}, p2));
  EXPECT_FALSE(Check_K_Equivalent(kh, {0.5f, -0.5f, 0.5f}, p2));
  EXPECT_TRUE(Check_K_Equivalent(kh, {0.5f, -0.5f, 0.5f}, p2, true));
  EXPECT_FALSE(Check_K_Equivalent(kh, {0.5f, -0.5f, 0.5f}, p2, false));
  EXPECT_TRUE(Check_K_Equivalent(kh, {-0.5f, -0.5f, -0.5f}, p2, true));
  // A parent with the inversion at the origin (code 2) never takes the negatives.
  Propagation_Vector_Group_Type pm;
  Set_Propagation_Group(kh, group_of("P 1 2/m 1"), pm);
  ASSERT_EQ(pm.Parent_Group.Centrosymmetry, 2);
  EXPECT_TRUE(Check_K_Equivalent(kh, {-0.5f, -0.5f, -0.5f}, pm));  // the inversion is in G_k
  EXPECT_FALSE(Check_K_Equivalent(kh, {0.5f, 1.5f, 0.5f}, pm, true));
}

// k = (0.3, 0, 0.2) in P 1 2/m 1: G_k is {1, m} (numerals 1 and 4); the
// little group must keep the mirror although the inversion is not in G_k.
TEST(PropagationGroup, LittleGroupWithoutTheInversionKeepsItsMirror) {
  const auto g = group_of("P 1 2/m 1");
  Propagation_Vector_Group_Type pg;
  Set_Propagation_Group({0.3f, 0, 0.2f}, g, pg);
  ASSERT_EQ(pg.Ngk, 2);
  EXPECT_EQ(pg.Op_Numerals[0], 1);
  EXPECT_EQ(pg.Op_Numerals[1], 4);
  EXPECT_EQ(pg.Nk, 2);
  EXPECT_TRUE(pg.Minus_K_In_Star);
  EXPECT_FALSE(pg.K_Equiv_Minus_K);
  symmetry::SpaceGroup_Type gk;
  Set_Little_Group_SpaceGroup(pg, gk);
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << symmetry::Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(gk.Multiplicity, 2);
  EXPECT_TRUE(has_op(gk, "x,-y,z"));
  // The extension adds the coset that sends k to -k: the whole 2/m.
  Set_Little_Group_SpaceGroup(pg, gk, false);  // requested by presence, whatever the value
  EXPECT_EQ(gk.Multiplicity, 2);  // no extension numerals were filled without the request
  Propagation_Vector_Group_Type ext;
  Set_Propagation_Group({0.3f, 0, 0.2f}, g, ext, false);
  EXPECT_EQ(ext.Op_Numerals[2], 2);
  EXPECT_EQ(ext.Op_Numerals[3], 3);
  Set_Little_Group_SpaceGroup(ext, gk, true);
  EXPECT_EQ(gk.Multiplicity, 4);
  EXPECT_TRUE(has_op(gk, "-x,-y,-z"));
}

TEST(PropagationGroup, ExtensionOfAnAcentricGroup) {
  const auto g = group_of("P 1 2 1");
  const K_Vector k{0.3f, 0, 0.2f};
  Propagation_Vector_Group_Type plain, ext;
  Set_Propagation_Group(k, g, plain);
  Set_Propagation_Group(k, g, ext, true);
  for (const auto* pg : {&plain, &ext}) {
    EXPECT_TRUE(pg->Minus_K_In_Star);
    EXPECT_FALSE(pg->K_Equiv_Minus_K);
    EXPECT_EQ(pg->Ngk, 1);
    EXPECT_EQ(pg->Nk, 2);
  }
  EXPECT_EQ(plain.Op_Numerals[1], 0);
  EXPECT_EQ(ext.Op_Numerals[1], 2);
  symmetry::SpaceGroup_Type gk;
  Set_Little_Group_SpaceGroup(plain, gk);  // G_k = {1}
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << symmetry::Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(gk.Multiplicity, 1);
  Set_Little_Group_SpaceGroup(ext, gk, true);
  EXPECT_EQ(gk.Multiplicity, 2);
  EXPECT_TRUE(has_op(gk, "-x,y,-z"));
  // Minus_K_In_Star false: P 4 m m with a general k in the plane.
  Propagation_Vector_Group_Type p4;
  Set_Propagation_Group({0.1f, 0.2f, 0.3f}, group_of("P 4 m m"), p4, true);
  EXPECT_FALSE(p4.Minus_K_In_Star);
  EXPECT_EQ(p4.Op_Numerals[1], 0);
}

TEST(PropagationGroup, CentringGeneratorsByTheUpperCaseLetter) {
  const auto g = group_of("I m -3 m");
  Propagation_Vector_Group_Type pg;
  Set_Propagation_Group({0.5f, 0.5f, 0.5f}, g, pg);
  ASSERT_EQ(pg.Ngk, 24);
  symmetry::SpaceGroup_Type gk;
  Set_Little_Group_SpaceGroup(pg, gk);
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << symmetry::Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(gk.Multiplicity, 48);
  EXPECT_EQ(gk.Bravais_Letter.view(), "I");
  EXPECT_EQ(gk.Centrosymmetry, 1);
  // A lower-case letter adds no centring.
  pg.Parent_Group.Bravais_Letter = "i";
  Set_Little_Group_SpaceGroup(pg, gk);
  EXPECT_EQ(gk.Multiplicity, 24);
  // F: two generators.
  Propagation_Vector_Group_Type pf;
  Set_Propagation_Group({0, 0, 1}, group_of("F m -3 m"), pf);
  Set_Little_Group_SpaceGroup(pf, gk);
  EXPECT_EQ(gk.Multiplicity, 64);
  EXPECT_EQ(gk.Bravais_Letter.view(), "F");
}

TEST(PropagationGroup, UnknownLatticeLetterMakesEveryOperatorAnArm) {
  auto g = group_of("P m -3 m");
  g.Bravais_Letter = "X";
  Propagation_Vector_Group_Type pg;
  Set_Propagation_Group({0, 0, 0}, g, pg);
  EXPECT_EQ(pg.Ngk, 1);
  EXPECT_EQ(pg.Nk, 48);
  EXPECT_FALSE(pg.K_Equiv_Minus_K);
}

TEST(PropagationGroup, RebuildingStartsAfresh) {
  Propagation_Vector_Group_Type pg;
  Set_Propagation_Group({0.1f, 0.2f, 0.3f}, group_of("F m -3 m"), pg);
  ASSERT_EQ(pg.Nk, 48);
  Set_Propagation_Group({0.3f, 0.1f, 0.2f}, group_of("P 1"), pg);
  EXPECT_EQ(pg.Nk, 1);
  EXPECT_EQ(pg.Parent_Group.Multiplicity, 1);
  for (int a = 1; a < Max_Arms; ++a) EXPECT_EQ(pg.Coset_Ops[a][0], 0);
  for (int i = 1; i < Max_Numerals; ++i) EXPECT_EQ(pg.Op_Numerals[i], 0);
}

// A record whose counts exceed what the arrays hold: at most 48 operators
// are scanned, and nothing is read or written past the operator array.
TEST(PropagationGroup, OversizedGroupsStayInsideTheArrays) {
  symmetry::SpaceGroup_Type g = group_of("P 1");
  g.Num_Reduced_Ops = 100;
  g.Multiplicity = 200;
  g.Centrosymmetry = 0;
  g.Ops.assign(200, g.Ops[0]);
  g.Op_Texts.assign(200, g.Op_Texts[0]);
  Propagation_Vector_Group_Type pg;
  Set_Propagation_Group({0.1f, 0.2f, 0.3f}, g, pg, true);
  EXPECT_EQ(pg.Ngk, 48);
  EXPECT_EQ(pg.Nk, 1);
  g.Ops.resize(10);  // fewer operators held than the counts claim
  Set_Propagation_Group({0.1f, 0.2f, 0.3f}, g, pg, true);
  EXPECT_EQ(pg.Ngk, 10);
  EXPECT_FALSE(Check_K_Equivalent({0.1f, 0.2f, 0.3f}, {0.5f, 0, 0}, pg));
}
