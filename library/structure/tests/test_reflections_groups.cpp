// Every cctbx setting, built by Set_SpaceGroup from its Hall symbol, against
// cctbx: absences and multiplicities of every h with |h|, |k|, |l| <= 3, and
// the reflection lists of a shell at s <= 0.4.
//
// 54 of the cctbx Hall symbols (57 settings) are spelt otherwise than in the
// settings table ("A -2yab", "-F 4ud 2vw 3", "P 31 2 (0 0 4)"); Set_SpaceGroup
// identifies those by their operators. The lists are also checked on a copy
// of every group with Number = 0, which takes the class-from-text route of
// the asymmetric-unit test.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/tests/reflection_fixtures.h"

using namespace qv;

using namespace reflections;
using symmetry::SpaceGroup_Type;

namespace {

// One block of sg_reflections.txt (see gen_reflection_reference.py).
struct Setting {
  int row = 0;  // 1..530, the order of spacegroups.json
  std::string hall;
  int number = 0;
  bool centric = false;
  std::string absent;  // 343 flags, h, k, l from -3 to 3, l fastest
  std::string mult;    // chr(48 + cctbx multiplicity, Friedel mates merged)
  std::array<float, 6> cell{};
  int unique = 0;  // cctbx asymmetric unit at d >= 1.25
  int full = 0;    // non-absent reflections of the whole sphere
  SpaceGroup_Type group;
  std::string label;  // "setting <row> '<hall>'" for messages
};

std::vector<Setting> read_settings() {
  std::vector<Setting> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/sg_reflections.txt");
  EXPECT_TRUE(in) << "sg_reflections.txt";
  std::string line, key;
  while (std::getline(in, line)) {
    const auto f = fixtures::split(line.substr(8), '|');  // after "setting "
    EXPECT_EQ(f.size(), 4u) << line;
    if (f.size() != 4) break;
    Setting s;
    s.row = std::stoi(f[0]);
    s.hall = f[1];
    s.number = std::stoi(f[2]);
    s.centric = f[3] == "1";
    std::getline(in, line);
    std::istringstream(line) >> key >> s.absent;
    std::getline(in, line);
    std::istringstream(line) >> key >> s.mult;
    std::getline(in, line);
    std::istringstream cin(line);
    cin >> key;
    for (float& x : s.cell) cin >> x;
    std::getline(in, line);
    std::istringstream(line) >> key >> s.unique;
    std::getline(in, line);
    std::istringstream(line) >> key >> s.full;
    EXPECT_EQ(s.absent.size(), 343u) << s.hall;
    EXPECT_EQ(s.mult.size(), 343u) << s.hall;
    s.label = "setting " + f[0] + " '" + s.hall + "'";
    symmetry::Set_SpaceGroup(s.hall, s.group, std::nullopt, std::nullopt, "HAL");
    EXPECT_FALSE(symmetry::Symmetry_Error_State.flag)
        << s.label << ": " << symmetry::Symmetry_Error_State.message.trimmed();
    out.push_back(std::move(s));
  }
  return out;
}

const std::vector<Setting>& settings() {
  static const std::vector<Setting> s = read_settings();
  return s;
}

TEST(ReflectionGroups, EveryCctbxHallSymbolBuildsItsGroup) {
  ASSERT_EQ(settings().size(), 530u);
  for (const auto& s : settings()) {
    const auto& g = s.group;
    EXPECT_EQ(g.Number, s.number) << s.label;
    EXPECT_EQ(g.Centrosymmetry != 1, s.centric) << s.label;
    EXPECT_EQ(g.Multiplicity, static_cast<int>(g.Ops.size())) << s.label;
  }
}

TEST(ReflectionGroups, AbsenceAndMultiplicityMatchCctbxInEverySetting) {
  for (const auto& s : settings()) {
    const auto& g = s.group;
    std::size_t i = 0;
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l, ++i) {
          if (h == 0 && k == 0 && l == 0) {  // one reflection, as cctbx counts it
            ASSERT_EQ(Count_Hkl_Multiplicity({0, 0, 0}, g, true), 1) << s.label;
            ASSERT_EQ(Count_Hkl_Multiplicity({0, 0, 0}, g, false), 1) << s.label;
            continue;
          }
          const Hkl x{h, k, l};
          const Hkl_R xr{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
          const bool absent = s.absent[i] == '1';
          const int want = s.mult[i] - '0';
          // Without Friedel merging a centric group (whatever its origin)
          // keeps the value, an acentric one gives half of it.
          const int unmerged = s.centric ? want : want / 2;
          ASSERT_EQ(Check_Hkl_Absent(x, g), absent) << s.label << " " << h << " " << k << " " << l;
          ASSERT_EQ(Check_Hkl_Absent_R(xr, g), absent) << s.label << " " << h << " " << k << " " << l;
          ASSERT_EQ(Count_Hkl_Multiplicity(x, g, true), want)
              << s.label << " " << h << " " << k << " " << l;
          ASSERT_EQ(Count_Hkl_Multiplicity(x, g, false), unmerged)
              << s.label << " " << h << " " << k << " " << l;
          ASSERT_EQ(Count_Hkl_Multiplicity_R(xr, g, false), unmerged)
              << s.label << " " << h << " " << k << " " << l;
        }
  }
}

using Key = std::tuple<int, int, int>;
using Entry_Key = std::tuple<int, int, int, int>;  // H and Mult
Key key(const Hkl& h) { return {h[0], h[1], h[2]}; }

// The (H, Mult) set of an entry list, with a check that no entry repeats.
std::set<Entry_Key> entry_set(const std::vector<Hkl_Entry_Type>& e, int n, const std::string& what) {
  std::set<Entry_Key> out;
  for (int i = 0; i < n; ++i) {
    const auto& x = e[static_cast<std::size_t>(i)];
    out.insert({x.H[0], x.H[1], x.H[2], x.Mult});
  }
  EXPECT_EQ(out.size(), static_cast<std::size_t>(n)) << what << ": repeated entries";
  return out;
}

// The lists of `g` against cctbx; returns the unique list as a set.
std::set<Entry_Key> check_lists(const Setting& s, const SpaceGroup_Type& g, const cell::Cell_Type& cl,
                                const std::string& what) {
  Reset_Reflections_Error();
  std::vector<Hkl_Entry_Type> uniq(4000);
  int n = 0;
  Gen_Unique_Reflections(cl, g, true, 0.4f, 0.0f, n, uniq);
  EXPECT_FALSE(Reflections_Error_State.flag) << what << ": " << Reflections_Error_State.message.trimmed();
  EXPECT_EQ(n, s.unique) << what;
  const auto unique_set = entry_set(uniq, n, what);
  int sum_mult = 0;
  std::map<Key, int> by_h;
  for (const auto& [h, k, l, m] : unique_set) {
    sum_mult += m;
    by_h[{h, k, l}] = m;
  }
  EXPECT_EQ(sum_mult, s.full) << what;

  // The full list holds the same reflections, family by family: every
  // member reduces to the entry the unique list holds.
  std::vector<Hkl_Entry_Type> full(20000);
  int n_full = 0;
  Gen_Entries_In_Range(cl, g, 0.0f, 0.4f, n_full, full);
  EXPECT_EQ(n_full, s.full) << what;
  for (int i = 0; i < n_full; ++i) {
    const Hkl& h = full[static_cast<std::size_t>(i)].H;
    const Hkl r = Reduce_Hkl_To_Asu(h, g);
    if (!by_h.count(key(r)) || !Check_Hkl_Equivalent(h, r, g, true)) {
      ADD_FAILURE() << what << ": " << h[0] << " " << h[1] << " " << h[2] << " reduces to " << r[0]
                    << " " << r[1] << " " << r[2];
      break;
    }
  }

  // The sorted generators give the same (H, Mult) set as Gen_Unique_Reflections,
  // ordered by s, for either Friedel flag.
  for (bool friedel : {true, false}) {
    const std::string tag = what + (friedel ? " friedel" : " no friedel");
    std::vector<Hkl_Entry_Type> u(4000), sorted(4000);
    int nu = 0, ns = 0;
    Gen_Unique_Reflections(cl, g, friedel, 0.0f, 0.4f, nu, u);
    Gen_Reflection_List(cl, g, friedel, 0.0f, 0.4f, "s", ns, sorted);
    EXPECT_EQ(ns, nu) << tag;
    EXPECT_EQ(entry_set(sorted, ns, tag), entry_set(u, nu, tag)) << tag;
    for (int i = 1; i < ns; ++i)
      if (sorted[static_cast<std::size_t>(i - 1)].S > sorted[static_cast<std::size_t>(i)].S) {
        ADD_FAILURE() << tag << ": not sorted by s at entry " << i + 1;
        break;
      }
  }
  EXPECT_FALSE(Reflections_Error_State.flag) << what << ": " << Reflections_Error_State.message.trimmed();
  return unique_set;
}

// Whether a caller of the lists gets a wrong weight without Friedel's law:
// the lists hold one reflection per Laue-class family whatever the flag
// says, so with friedel false Mult must be in proportion to the family's
// size for every reflection alike. It is: Mult sums to the whole sphere in
// the centric settings and to exactly half of it in all 277 acentric ones,
// and each entry's count is half its Friedel-merged count there. (Counting
// the distinct images h.R instead would sum to neither in 275 of them.)
TEST(ReflectionGroups, WithoutFriedelMergingTheListsWeighEveryFamilyAlike) {
  int n_acentric = 0;
  for (const auto& s : settings()) {
    const cell::Cell_Type cl =
        fixtures::make_cell(s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5]);
    std::vector<Hkl_Entry_Type> u(4000);
    int n = 0;
    Gen_Unique_Reflections(cl, s.group, false, 0.0f, 0.4f, n, u);
    const int factor = s.centric ? 1 : 2;
    n_acentric += !s.centric;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
      const Hkl_Entry_Type& e = u[static_cast<std::size_t>(i)];
      sum += e.Mult;
      ASSERT_EQ(factor * e.Mult, Count_Hkl_Multiplicity(e.H, s.group, true)) << s.label;
    }
    EXPECT_EQ(factor * sum, s.full) << s.label;
  }
  EXPECT_EQ(n_acentric, 277);
}

// Every group as built and as a copy with Number = 0, which takes its class
// from the Laue text (monoclinic: its axis from the 2-fold) and must give its
// original's list: Nos. 162 and 164 and the unique-axis-c monoclinic
// settings among them.
TEST(ReflectionGroups, ListsMatchCctbxInEverySettingAlsoWithNumberZero) {
  for (const auto& s : settings()) {
    const cell::Cell_Type cl =
        fixtures::make_cell(s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5]);
    const auto as_built = check_lists(s, s.group, cl, s.label);
    auto copy = s.group;
    copy.Number = 0;
    const auto as_copy = check_lists(s, copy, cl, s.label + " as Number 0");
    EXPECT_EQ(as_copy, as_built) << s.label << " as Number 0";
    if (::testing::Test::HasFailure()) return;  // one setting's report is enough
  }
}

}  // namespace
