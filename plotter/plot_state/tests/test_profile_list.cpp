// The profile list: deep copies, exchanges, resets, the exchange sort with
// its flags, and the trimming of the point arrays.
#include "plotter/plot_state/profile_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/state_reset.h"

using namespace qv;
using namespace qv::plot_state;

namespace {

// A pattern whose title, points and calculated profile identify it.
Diffraction_Pattern_Type pattern(const std::string& tag, int npts, bool calc = true) {
  // The y values start at 100 times the tag's length plus 1: "a" gives 101, 102, ... and "bb"
  // gives 201, 202, ... Tags of equal length share these values, so the title and npts tell such
  // patterns apart.
  Diffraction_Pattern_Type p;
  p.title = tag;
  p.scat_var = "2theta";
  p.npts = npts;
  p.xmin = 1;
  p.xmax = static_cast<float>(npts);
  p.wave = {1.5f, 1.5f, 1.0f, 1.3f, 0.0f};
  p.has_x = p.has_y = p.has_sigma = p.has_status = p.has_y_back = true;
  for (int i = 1; i <= npts; ++i) {
    p.x.push_back(static_cast<float>(i));
    p.y.push_back(100.0f * static_cast<float>(tag.size()) + static_cast<float>(i));
    p.sigma.push_back(1.0f);
    p.status.push_back(1);
    p.y_back.push_back(2.0f);
    p.n_contrib.push_back(3);
  }
  // With calc false both the flag and the array stay unset, which lets a test see whether a copy
  // or an exchange clears a calculated profile that was there before.
  if (calc) {
    p.has_y_calc = true;
    p.y_calc.assign(static_cast<std::size_t>(npts), 7.0f);
  }
  return p;
}

// An information record whose reflection arrays all hold nrefl entries, with nrefl also the second
// dimension of phase_hkl. The propagation flag has_refl_kvec is left alone, so a copy must show it
// false. With nrefl 0 the flags are set over empty arrays.
Profile_Info_Type info(const std::string& file, int nrefl) {
  Profile_Info_Type r;
  r.profile_file = file;
  r.origin = "PRF";
  r.n_phases = 1;
  r.n_refl = nrefl;
  r.has_refl_pos = r.has_refl_phase = r.has_refl_code = r.has_refl_label = true;
  for (int i = 1; i <= nrefl; ++i) {
    r.refl_pos.push_back(static_cast<float>(i));
    r.refl_phase.push_back(1);
    r.refl_code.push_back(i);
    r.refl_label.emplace_back("(1 0 0)");
  }
  r.has_phase_hkl = true;
  r.phase_hkl.assign(3, nrefl, 1, 1);
  r.n_excl = 1;
  r.excl_low[0] = 2.0f;
  r.excl_high[0] = 3.0f;
  return r;
}

class ProfileList : public ::testing::Test {
 protected:
  // The list and its flags are globals that outlive a test, and the fixture has no SetUp, so this
  // reset is what gives the next test an empty list.
  void TearDown() override { Reset_Plot_State(); }
  // Loads profiles tagged by `tags` into slots 1..n.
  static void load(const std::vector<std::string>& tags) {
    // Slot k gets k + 1 points and k reflections, so no two loaded slots have the same sizes. For
    // three tags the shown flags are true, false, true and only slot 1 shows its calculated curve.
    // Slots past the last tag are not touched.
    nperfiles = static_cast<int>(tags.size());
    for (int k = 1; k <= nperfiles; ++k) {
      Profile_Pattern(k) = pattern(tags[static_cast<std::size_t>(k - 1)], k + 1);
      Profile_Info(k) = info(tags[static_cast<std::size_t>(k - 1)] + ".dat", k);
      Profile_Shown(k) = k % 2 == 1;
      Profile_Calc_Shown(k) = k == 1;
    }
  }
  // Returns the titles in slot order and checks on the way that each information record still
  // belongs to its pattern: load() names the file after the title, so "b" must sit beside "b.dat".
  // A sort that moved only one of the two records fails here.
  static std::vector<std::string> order() {
    std::vector<std::string> out;
    for (int k = 1; k <= nperfiles; ++k) {
      EXPECT_EQ(std::string(Profile_Info(k).profile_file.trimmed()), std::string(Profile_Pattern(k).title.trimmed()) + ".dat")
          << "slot " << k << ": pattern and information record parted";
      out.emplace_back(Profile_Pattern(k).title.trimmed());
    }
    return out;
  }
};

}  // namespace

TEST_F(ProfileList, SortMovesRecordsKeysAndFlagsTogether) {
  // Order 1 is ascending, 2 descending, and any other leaves list and keys alone. The third row
  // needs more than a plain exchange as in Sort_Points: with keys 5, 5, 1 that would swap slots 1
  // and 3 and give c, b, a, whereas c, a, b is wanted.
  const struct {
    int order;
    std::vector<float> keys;
    std::vector<std::string> want;
    std::vector<float> want_keys;
  } cases[] = {
      {1, {3, 1, 2}, {"b", "c", "a"}, {1, 2, 3}},
      {2, {3, 1, 2}, {"a", "c", "b"}, {3, 2, 1}},
      {1, {5, 5, 1}, {"c", "a", "b"}, {1, 5, 5}},  // equal keys keep their order
      {2, {1, 5, 5}, {"b", "c", "a"}, {5, 5, 1}},
      {3, {3, 1, 2}, {"a", "b", "c"}, {3, 1, 2}},  // no such order
  };
  for (const auto& c : cases) {
    // Loaded again for each row, because the sort rearranges the global list in place.
    load({"a", "b", "c"});
    // The flags of a, b, c: shown true, false, true; calculated curve only a.
    std::vector<float> key = c.keys;
    // The keys are rearranged along with the profiles, hence the copy taken from the constant row.
    Sort_Profile_List(c.order, key);
    EXPECT_EQ(order(), c.want) << "order " << c.order;
    EXPECT_EQ(key, c.want_keys);
    for (int k = 1; k <= 3; ++k) {
      const std::string t(Profile_Pattern(k).title.trimmed());
      // The flags are looked up by title, not by slot: only b was hidden and only a had its
      // calculated curve, wherever they now stand.
      EXPECT_EQ(Profile_Shown(k), t != "b") << t;
      EXPECT_EQ(Profile_Calc_Shown(k), t == "a") << t;
      // The slot holds the arrays of its own profile.
      EXPECT_EQ(Profile_Pattern(k).y[0], 100.0f + 1.0f) << t;
    }
  }
  // The two keys are out of ascending order, yet must stay 9, 1: the number of profiles sets the
  // range of the sort, not the length of the key vector.
  for (int n : {0, 1}) {
    load(n == 0 ? std::vector<std::string>{} : std::vector<std::string>{"a"});
    std::vector<float> key{9, 1};
    Sort_Profile_List(1, key);
    EXPECT_EQ(key, (std::vector<float>{9, 1})) << n;
  }
}

TEST_F(ProfileList, SortOfTheFullListAgreesWithAStableSortAndMovesNoPoint) {
  nperfiles = Max_Profiles;
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 300);  // many equal keys
  std::vector<float> key(Max_Profiles);
  std::vector<const float*> arrays(Max_Profiles + 1);
  for (int k = 1; k <= Max_Profiles; ++k) {
    Profile_Pattern(k) = Diffraction_Pattern_Type{};
    // Here npts serves as an identity mark and does not match the four points stored in x.
    Profile_Pattern(k).npts = k;  // the original slot
    Profile_Pattern(k).x.assign(4, static_cast<float>(k));
    Profile_Pattern(k).has_x = true;
    // The address of the point array is noted for each slot. A vector keeps its buffer when it is
    // moved or swapped but gets another when copied into a new record, so the address later tells
    // which happened.
    arrays[static_cast<std::size_t>(k)] = Profile_Pattern(k).x.data();
    key[static_cast<std::size_t>(k - 1)] = static_cast<float>(pick(gen));
  }
  std::vector<int> want(Max_Profiles);
  std::iota(want.begin(), want.end(), 1);
  // Must run before the sort, which overwrites key. Afterwards want[k - 1] is the original slot of
  // the profile due in slot k; the strict comparison leaves equal keys in their loading order.
  std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
    return key[static_cast<std::size_t>(a - 1)] > key[static_cast<std::size_t>(b - 1)];
  });
  Sort_Profile_List(2, key);
  for (int k = 1; k <= Max_Profiles; ++k) {
    const int from = want[static_cast<std::size_t>(k - 1)];
    ASSERT_EQ(Profile_Pattern(k).npts, from) << "slot " << k;
    EXPECT_EQ(Profile_Pattern(k).x.data(), arrays[static_cast<std::size_t>(from)]) << "points copied, slot " << k;
  }
  // Read backwards the keys must ascend, which means descending from slot 1 on, with equal
  // neighbours allowed.
  EXPECT_TRUE(std::is_sorted(key.rbegin(), key.rend()));
}

TEST_F(ProfileList, CopiesAreDeepAndFollowTheSourceArrays) {
  // The target starts longer than the source and with a calculated profile, so the copy has to
  // shrink arrays and clear a flag, not just fill an empty record.
  Diffraction_Pattern_Type target = pattern("target", 5, true);
  const Diffraction_Pattern_Type source = pattern("src", 3, false);
  Copy_Profile_Pattern(source, target);
  EXPECT_FALSE(target.has_y_calc);
  EXPECT_TRUE(target.y_calc.empty());
  EXPECT_EQ(target.npts, 3);
  EXPECT_EQ(target.y, source.y);
  EXPECT_NE(target.y.data(), source.y.data());
  // A write to the copy must not reach the source, whose first value stays 301 (three letters in
  // "src").
  target.y[0] = -1;
  EXPECT_NE(source.y[0], -1);

  Profile_Info_Type ti;
  const Profile_Info_Type si = info("p.prf", 4);
  Copy_Profile_Info(si, ti);
  EXPECT_EQ(ti.refl_pos, si.refl_pos);
  EXPECT_TRUE(ti.has_phase_hkl);
  EXPECT_EQ(ti.phase_hkl.n2, 4);
  EXPECT_FALSE(ti.has_refl_kvec);
  EXPECT_EQ(ti.excl_high[0], 3.0f);
}

TEST_F(ProfileList, TwoExchangesRestoreBothRecords) {
  Diffraction_Pattern_Type a = pattern("a", 3), b = pattern("bb", 6, false);
  // Independent copies, kept as the reference because both records change below. The pair differs
  // in points (3 and 6), calculated profile and reflections (2 and 0). If the calls assigned in
  // one direction only, the first would lose the contents of a and the second could not bring them
  // back.
  const Diffraction_Pattern_Type a0 = a, b0 = b;
  Profile_Info_Type ia = info("a", 2), ib = info("bb", 0);
  Assign_Profile_Pattern(a, b);
  Assign_Profile_Info(ia, ib);
  EXPECT_EQ(a.npts, 6);
  EXPECT_FALSE(a.has_y_calc);
  EXPECT_EQ(std::string(ia.profile_file.trimmed()), "bb");
  Assign_Profile_Pattern(a, b);
  Assign_Profile_Info(ia, ib);
  EXPECT_EQ(a.y, a0.y);
  EXPECT_EQ(a.y_calc, a0.y_calc);
  EXPECT_EQ(b.y, b0.y);
  EXPECT_EQ(b.has_y_calc, b0.has_y_calc);
  EXPECT_EQ(ia.refl_pos.size(), 2u);
}

TEST_F(ProfileList, ResetsKeepStatusAndCountsAndReleaseTheRest) {
  Diffraction_Pattern_Type p = pattern("x", 4);
  p.monitor = 9;
  Reset_Profile_Pattern(p);
  EXPECT_TRUE(p.title.is_blank());
  EXPECT_TRUE(p.scat_var.is_blank());
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.xmax, 0.0f);
  EXPECT_EQ(p.wave[3], 0.0f);
  EXPECT_FALSE(p.has_x || p.has_y || p.has_y_calc || p.has_sigma || p.has_y_back);
  EXPECT_TRUE(p.x.empty() && p.y.empty() && p.y_calc.empty() && p.sigma.empty() && p.y_back.empty());
  EXPECT_TRUE(p.has_status);
  // The status and contribution arrays keep their four entries although npts is now 0, so after a
  // reset npts does not give their length.
  EXPECT_EQ(p.status.size(), 4u);
  EXPECT_EQ(p.n_contrib.size(), 4u);
  EXPECT_EQ(p.monitor, 9.0f);

  Profile_Info_Type i = info("y", 3);
  Reset_Profile_Info(i);
  EXPECT_TRUE(i.profile_file.is_blank() && i.origin.is_blank());
  EXPECT_EQ(i.n_refl + i.n_phases + i.n_excl, 0);
  EXPECT_EQ(i.excl_low[0], 0.0f);
  EXPECT_FALSE(i.has_refl_code || i.has_refl_phase || i.has_refl_pos || i.has_refl_label || i.has_phase_hkl);
  EXPECT_TRUE(i.refl_pos.empty() && i.refl_label.empty() && i.phase_hkl.v.empty());
}

TEST_F(ProfileList, TrimCutsThePointArraysToNpts) {
  const struct {
    int npts;
    int length;
    std::size_t want;
  } cases[] = {{0, 5, 0}, {3, 5, 3}, {5, 5, 5}, {-2, 5, 0}, {6, 4, 6}};
  // npts is set apart from the array length on purpose. A count of -2 empties the arrays as 0
  // does, and 6 over four points lengthens them to 1, 2, 3, 4, 0, 0. The has_ flags stay true even
  // when nothing is left.
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p = pattern("t", c.length);
    p.npts = c.npts;
    Trim_Profile_Arrays(p);
    EXPECT_TRUE(p.has_x && p.has_y && p.has_y_calc) << c.npts;
    EXPECT_EQ(p.x.size(), c.want) << c.npts;
    EXPECT_EQ(p.y.size(), c.want);
    EXPECT_EQ(p.y_calc.size(), c.want);
    EXPECT_EQ(p.sigma.size(), static_cast<std::size_t>(c.length)) << "sigma keeps its length";
    for (std::size_t i = 0; i < c.want; ++i)
      EXPECT_EQ(p.x[i], i < static_cast<std::size_t>(c.length) ? static_cast<float>(i + 1) : 0.0f);
  }
}

namespace {

TEST_F(ProfileList, GridStampsLastUntilAMutableAccess) {
  // Nothing known at first; a recorded comparison joins two slots and a
  // third through a verbatim copy. Reading keeps what is known; taking a
  // slot mutably, directly, by a reset or by a sort, forgets it for that
  // slot only. A copy of a grid never compared carries nothing.
  EXPECT_FALSE(Profile_Pattern.grids_known_equal(1, 1));
  const auto join = [] {
    Profile_Pattern.record_equal_grids(1, 2);
    Profile_Pattern.copy_grid_stamp(1, 3);
  };
  join();
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(1, 2));
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(2, 3));
  // The constant reference selects the reading form of the call; the same call on the list itself
  // would count as a mutable access and drop the stamp. read() gives that reading access without a
  // constant reference.
  const auto& list = Profile_Pattern;
  EXPECT_EQ(list(2).npts, Profile_Pattern.read(2).npts);
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(1, 2));
  struct Row {
    const char* what;
    void (*write)();
    bool one_and_three;  // still known equal: slot 1 was not taken
  } const rows[] = {
      {"mutable access", [] { Profile_Pattern(2).npts = 1; }, true},
      {"reset", [] { Reset_Profile_Pattern(Profile_Pattern(2)); }, true},
      {"sort", [] {
         // Two profiles with keys 2, 1 force an exchange, so slots 1 and 2 are both taken and slot
         // 1 also loses its tie to slot 3.
         nperfiles = 2;
         std::vector<float> key = {2, 1};
         Sort_Profile_List(1, key);
       }, false},
  };
  for (const Row& r : rows) {
    // Each row's write has dropped stamps, so they are joined anew before the next.
    join();
    r.write();
    EXPECT_FALSE(Profile_Pattern.grids_known_equal(1, 2)) << r.what;
    EXPECT_FALSE(Profile_Pattern.grids_known_equal(2, 3)) << r.what;
    EXPECT_EQ(Profile_Pattern.grids_known_equal(1, 3), r.one_and_three) << r.what;
  }
  Profile_Pattern.copy_grid_stamp(5, 4);
  EXPECT_FALSE(Profile_Pattern.grids_known_equal(4, 5));
}

}  // namespace

namespace {

TEST_F(ProfileList, NeighbourGridsFoundEqualAfterLoading) {
  // Grids of 3000 points, so that a difference past the first block of
  // the comparison is seen: equal ones chain to one stamp; a last point
  // moved, a NaN (in both of two otherwise equal grids) or a point less
  // keeps the pair apart. A write to one slot forgets it alone, and noting
  // again after the write finds the grids equal once more.
  std::vector<float> g(3000);
  std::iota(g.begin(), g.end(), 10.0f);
  std::vector<float> moved = g, nan = g, shorter = g;
  moved.back() += 1.0f;
  // A NaN compares unequal even to itself, so slots 5 and 6 do not count as equal although they
  // were filled from the same vector.
  nan[10] = std::numeric_limits<float>::quiet_NaN();
  shorter.pop_back();
  const std::vector<float>* grids[] = {&g, &g, &g, &moved, &nan, &nan, &shorter, &g};
  for (int k = 1; k <= 8; ++k) Profile_Pattern(k).x = *grids[k - 1];
  Profile_Pattern.note_equal_neighbour_grids(8);
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(1, 2));
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(1, 3));
  for (int k = 3; k < 8; ++k) EXPECT_FALSE(Profile_Pattern.grids_known_equal(k, k + 1)) << k;
  EXPECT_FALSE(Profile_Pattern.grids_known_equal(1, 8));  // not neighbours: nothing said
  // Slots 1 and 3 keep their shared stamp although slot 2, which linked them, is forgotten.
  Profile_Pattern(2).x[5] = 0.5f;
  EXPECT_FALSE(Profile_Pattern.grids_known_equal(1, 2));
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(1, 3));
  Profile_Pattern.note_equal_neighbour_grids(8);
  EXPECT_FALSE(Profile_Pattern.grids_known_equal(1, 2));
  EXPECT_FALSE(Profile_Pattern.grids_known_equal(2, 3));
  // Putting the old value 15 back is again a mutable access, so the equality is known only after
  // the next noting.
  Profile_Pattern(2).x[5] = g[5];
  Profile_Pattern.note_equal_neighbour_grids(8);
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(1, 2));
  EXPECT_TRUE(Profile_Pattern.grids_known_equal(2, 3));
}

}  // namespace
