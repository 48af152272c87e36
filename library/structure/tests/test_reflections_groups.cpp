// Every cctbx setting against cctbx: absences and multiplicities of every
// h with |h|, |k|, |l| <= 3, and the reflection lists of a shell at s <= 0.4.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "library/structure/tests/reflection_fixtures.h"

using namespace reflections;
using fixtures::Setting;

namespace {

const std::vector<Setting>& settings() {
  static const std::vector<Setting> s = fixtures::read_settings();
  return s;
}

bool acentric(const Setting& s) { return s.group.Centrosymmetry == 1; }

TEST(ReflectionGroups, AbsenceAndMultiplicityMatchCctbxInEverySetting) {
  ASSERT_EQ(settings().size(), 530u);
  for (const auto& s : settings()) {
    int i = 0;
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l, ++i) {
          const Hkl x{h, k, l};
          if (h == 0 && k == 0 && l == 0) continue;  // cctbx counts 1; the doubling rule 2
          const int want = s.mult[static_cast<std::size_t>(i)] - 48;
          ASSERT_EQ(Check_Hkl_Absent(x, s.group), s.absent[static_cast<std::size_t>(i)] == '1')
              << s.hall << " " << h << " " << k << " " << l;
          ASSERT_EQ(Count_Hkl_Multiplicity(x, s.group, true), want)
              << s.hall << " " << h << " " << k << " " << l;
          // Without Friedel merging the centric groups (whatever the origin)
          // keep the value, the acentric ones give half of it.
          const int half = (acentric(s) && want > 1) ? want / 2 : want;
          ASSERT_EQ(Count_Hkl_Multiplicity(x, s.group, false), half)
              << s.hall << " " << h << " " << k << " " << l;
          const Hkl_R xr{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
          ASSERT_EQ(Check_Hkl_Absent_R(xr, s.group), s.absent[static_cast<std::size_t>(i)] == '1')
              << s.hall;
          ASSERT_EQ(Count_Hkl_Multiplicity_R(xr, s.group, false), half) << s.hall;
        }
  }
}

using Key = std::tuple<int, int, int>;
Key key(const Hkl& h) { return {h[0], h[1], h[2]}; }

TEST(ReflectionGroups, ListsMatchCctbxInEverySetting) {
  for (const auto& s : settings()) {
    const auto& g = s.group;
    const cell::Cell_Type cl =
        fixtures::make_cell(s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5]);
    Reset_Reflections_Error();
    std::vector<Hkl_Entry_Type> uniq(4000);
    int n = 0;
    Gen_Unique_Reflections(cl, g, true, 0.4f, 0.0f, n, uniq);
    ASSERT_FALSE(Reflections_Error_State.flag) << s.hall;
    ASSERT_EQ(n, s.unique) << s.hall;
    int sum_mult = 0;
    std::map<Key, int> by_h;
    for (int i = 0; i < n; ++i) {
      sum_mult += uniq[static_cast<std::size_t>(i)].Mult;
      by_h[key(uniq[static_cast<std::size_t>(i)].H)] = uniq[static_cast<std::size_t>(i)].Mult;
    }
    ASSERT_EQ(sum_mult, s.full) << s.hall;

    // The full list holds the same reflections, family by family.
    std::vector<Hkl_Entry_Type> full(20000);
    int n_full = 0;
    Gen_Entries_In_Range(cl, g, 0.0f, 0.4f, n_full, full);
    ASSERT_EQ(n_full, s.full) << s.hall;

    // Every member of a family reduces to the entry the unique list holds.
    for (int i = 0; i < n_full; ++i) {
      const Hkl& h = full[static_cast<std::size_t>(i)].H;
      const Hkl r = Reduce_Hkl_To_Asu(h, g);
      ASSERT_TRUE(by_h.count(key(r))) << s.hall << " " << h[0] << " " << h[1] << " " << h[2]
                                      << " -> " << r[0] << " " << r[1] << " " << r[2];
      ASSERT_TRUE(Check_Hkl_Equivalent(h, r, g, true)) << s.hall;
    }

    // The sorted generators give the same (H, Mult) set, ordered by s, for
    // either Friedel flag.
    for (bool friedel : {true, false}) {
      std::vector<Hkl_Entry_Type> u2(4000), sorted(4000);
      int nu = 0, ns = 0;
      Gen_Unique_Reflections(cl, g, friedel, 0.0f, 0.4f, nu, u2);
      Gen_Reflection_List(cl, g, friedel, 0.0f, 0.4f, "s", ns, sorted);
      ASSERT_EQ(ns, nu) << s.hall << " friedel " << friedel;
      std::set<std::tuple<int, int, int, int>> a, b;
      for (int i = 0; i < nu; ++i) {
        const auto& e = u2[static_cast<std::size_t>(i)];
        a.insert({e.H[0], e.H[1], e.H[2], e.Mult});
        const auto& f = sorted[static_cast<std::size_t>(i)];
        b.insert({f.H[0], f.H[1], f.H[2], f.Mult});
        if (i > 0) {
          ASSERT_LE(sorted[static_cast<std::size_t>(i - 1)].S, f.S) << s.hall;
        }
      }
      ASSERT_EQ(a, b) << s.hall << " friedel " << friedel;
      ASSERT_EQ(a.size(), static_cast<std::size_t>(nu)) << s.hall;
    }
  }
}

// A group copied with IT number 0 takes its class from the Laue text (and,
// for monoclinic groups, its axis from the 2-fold) and gives the same list.
TEST(ReflectionGroups, NumberZeroCopiesGiveTheirOriginalsLists) {
  int tried = 0;
  for (const auto& s : settings()) {
    const bool pick = s.hall == "-P 3 2" || s.hall == "-P 3 2\"" || s.hall == "-P 2" ||
                      s.hall == "P 2c" || s.hall == "-P 3*" || s.hall == "-P 3* 2" ||
                      s.hall == "-R 3" || s.hall == "-P 2xab";
    if (!pick) continue;
    ++tried;
    auto copy = s.group;
    copy.Number = 0;
    const cell::Cell_Type cl =
        fixtures::make_cell(s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5]);
    for (bool friedel : {true, false}) {
      std::vector<Hkl_Entry_Type> a(4000), b(4000);
      int na = 0, nb = 0;
      Reset_Reflections_Error();
      Gen_Reflection_List(cl, s.group, friedel, 0.0f, 0.4f, "s", na, a);
      Gen_Reflection_List(cl, copy, friedel, 0.0f, 0.4f, "s", nb, b);
      ASSERT_FALSE(Reflections_Error_State.flag) << s.hall;
      ASSERT_EQ(na, nb) << s.hall;
      std::set<Key> ka, kb;
      for (int i = 0; i < na; ++i) {
        ka.insert(key(a[static_cast<std::size_t>(i)].H));
        kb.insert(key(b[static_cast<std::size_t>(i)].H));
      }
      EXPECT_EQ(ka, kb) << s.hall;
    }
  }
  EXPECT_EQ(tried, 8);
}

}  // namespace
