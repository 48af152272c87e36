// Magnetic reflections against a numpy magnetic structure factor (random
// general positions and moments) for a selection of spglib's magnetic space
// groups: grey groups, types 1, 3 and 4 with and without centring, groups on
// 6-fold screws, and type-4 groups where a rule by the anti-centrings alone
// fails.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/tests/magnetic_fixtures.h"
#include "library/structure/tests/reflection_fixtures.h"

using namespace qv;

using namespace reflections;
using magnetic::Magnetic_Space_Group_Type;

namespace {

struct Mag_Case {
  int uni = 0;
  std::string bns;
  Magnetic_Space_Group_Type group;
  std::array<float, 6> cell{};
  std::string flags;  // per h (-4..4, l fastest): '0' + 1 nuclear + 2 magnetic
};

const std::vector<Mag_Case>& cases() {
  static const std::vector<Mag_Case> all = [] {
    std::vector<Mag_Case> out;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/mag_reflections.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
      auto f = mag_fixtures::read_group_block(in, line);
      Mag_Case c;
      c.uni = f.uni;
      c.bns = f.bns;
      c.group = std::move(f.group);
      std::getline(in, line);
      std::istringstream cs(line.substr(5));
      for (float& x : c.cell) cs >> x;
      std::getline(in, line);
      c.flags = line.substr(6);
      EXPECT_EQ(c.flags.size(), 729u) << c.bns;
      out.push_back(std::move(c));
    }
    return out;
  }();
  return all;
}

int flag_of(const Mag_Case& c, const Hkl& h) {
  const int i = ((h[0] + 4) * 9 + (h[1] + 4)) * 9 + (h[2] + 4);
  return c.flags[static_cast<std::size_t>(i)] - '0';
}

const Mag_Case* find_case(std::string_view bns) {
  for (const auto& c : cases())
    if (c.bns == bns) return &c;
  return nullptr;
}

TEST(MagneticReflections, AbsenceTestsMatchTheStructureFactor) {
  ASSERT_GE(cases().size(), 40u);
  for (const auto& c : cases())
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          const Hkl x{h, k, l};
          if (h == 0 && k == 0 && l == 0) continue;
          const int f = flag_of(c, x);
          ASSERT_EQ(Check_Hkl_Absent_Mag(x, c.group), (f & 1) == 0)
              << c.bns << " " << h << " " << k << " " << l;
          ASSERT_EQ(Test_Magnetic_Absence(x, c.group), (f & 2) == 0)
              << c.bns << " " << h << " " << k << " " << l;
        }
}

// Cases where a phase rounded to +-1 and a type-4 test by the anti-centrings
// alone would both claim magnetic intensity.
TEST(MagneticReflections, ScrewAndAnticentringCases) {
  const struct {
    const char* bns;
    Hkl h;
    bool magnetic;
  } table[] = {
      {"169.113", {0, 0, 2}, false},  // 6_1 screw: phases of sixths
      {"169.113", {0, 0, 6}, true},
  };
  for (const auto& t : table) {
    const Mag_Case* c = find_case(t.bns);
    ASSERT_NE(c, nullptr) << t.bns;
    EXPECT_EQ(Test_Magnetic_Absence(t.h, c->group), !t.magnetic) << t.bns;
    EXPECT_EQ((flag_of(*c, t.h) & 2) != 0, t.magnetic) << t.bns;
  }
}

TEST(MagneticReflections, GeneratedKindsMatchTheStructureFactor) {
  for (const auto& c : cases()) {
    const cell::Cell_Type cl =
        fixtures::make_cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    // |h| <= 2 a s for every reflection: this shell stays inside |h| <= 4.
    const float s_max = 0.95f * 4.0f / (2.0f * std::max({c.cell[0], c.cell[1], c.cell[2]}));
    int n = -1;
    std::vector<Hkl_Entry_Type> entries;
    Reset_Reflections_Error();
    Gen_Magnetic_Reflections(cl, c.group, s_max, n, entries);
    ASSERT_FALSE(Reflections_Error_State.flag) << c.bns;
    ASSERT_EQ(static_cast<int>(entries.size()), n) << c.bns;
    for (int i = 0; i < n; ++i) {
      const auto& e = entries[static_cast<std::size_t>(i)];
      const int f = flag_of(c, e.H);
      ASSERT_NE(f, 0) << c.bns;
      ASSERT_EQ(e.Kind, f == 1 ? 0 : (f == 2 ? 1 : 2))
          << c.bns << " " << e.H[0] << " " << e.H[1] << " " << e.H[2];
      ASSERT_EQ(e.Mult, Count_Hkl_Multiplicity_Mag(e.H, c.group)) << c.bns;
      ASSERT_GE(e.H[0], 0) << c.bns;
      if (i > 0) {
        ASSERT_LE(entries[static_cast<std::size_t>(i - 1)].S, e.S) << c.bns;
      }
      for (int j = 0; j < i; ++j)
        ASSERT_FALSE(Check_Hkl_Equivalent_Mag(entries[static_cast<std::size_t>(j)].H, e.H, c.group))
            << c.bns;
    }
    // Every reflection of the shell with some intensity has its family there.
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          const Hkl x{h, k, l};
          if ((h == 0 && k == 0 && l == 0) || flag_of(c, x) == 0) continue;
          if (Calc_SinTh_Lda(x, cl) > s_max * (1 - 1e-5f)) continue;
          bool found = false;
          for (const auto& e : entries) found = found || Check_Hkl_Equivalent_Mag(e.H, x, c.group);
          ASSERT_TRUE(found) << c.bns << " " << h << " " << k << " " << l;
        }
  }
}

magnetic::Magnetic_Space_Group_Type identity_group(int type) {
  return mag_fixtures::build(type, {fixtures::op(fixtures::I3)}, {0});
}

TEST(MagneticReflections, PartCasesAndDegenerateGroups) {
  const cell::Cell_Type cl = fixtures::make_cell(4.0f, 4.5f, 5.0f, 90.0f, 90.0f, 90.0f);
  int n = 0;
  std::vector<Hkl_Entry_Type> e;

  // Identity only: a trace sum of 3 everywhere, so every entry is of kind 2;
  // the family of (1,-2,-1) and (-1,2,1) is kept as (1,-2,-1), that of
  // (1,1,0) and (-1,-1,0) as (1,1,0).
  const auto p1 = identity_group(1);
  Gen_Magnetic_Reflections(cl, p1, 0.35f, n, e);
  ASSERT_GT(n, 0);
  bool saw_121 = false, saw_110 = false;
  for (const auto& x : e) {
    EXPECT_EQ(x.Kind, 2);
    EXPECT_EQ(x.Mult, 2);
    EXPECT_NE(x.H, (Hkl{-1, 2, 1}));
    saw_121 = saw_121 || x.H == Hkl{1, -2, -1};
    saw_110 = saw_110 || x.H == Hkl{1, 1, 0};
  }
  EXPECT_TRUE(saw_121 && saw_110);

  // Grey: nuclear entries only.
  const Mag_Case* grey = find_case("2.5");
  ASSERT_NE(grey, nullptr);
  Gen_Magnetic_Reflections(cl, grey->group, 0.35f, n, e);
  ASSERT_GT(n, 0);
  for (const auto& x : e) EXPECT_EQ(x.Kind, 0);

  // No operators: magnetically absent; a type outside 1..4: present.
  auto none = p1;
  none.Multiplicity = 0;
  EXPECT_TRUE(Test_Magnetic_Absence({1, 0, 0}, none));
  auto odd = p1;
  odd.Group_Type = 7;
  EXPECT_FALSE(Test_Magnetic_Absence({1, 0, 0}, odd));

  // Counts past the stored arrays are cut to them.
  auto liar = p1;
  liar.Multiplicity = 50;
  liar.Reduced_Count = 50;
  liar.Centring_Count = 9;
  EXPECT_FALSE(Test_Magnetic_Absence({1, 2, 3}, liar));
  EXPECT_FALSE(Check_Hkl_Absent_Mag({1, 2, 3}, liar));
  EXPECT_EQ(Count_Hkl_Multiplicity_Mag({1, 2, 3}, liar), 2);
  Gen_Magnetic_Reflections(cl, liar, 0.2f, n, e);
  EXPECT_GT(n, 0);

  // An empty shell.
  e.assign(3, Hkl_Entry_Type{});
  Gen_Magnetic_Reflections(cl, p1, 0.01f, n, e);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(e.empty());
}

}  // namespace
