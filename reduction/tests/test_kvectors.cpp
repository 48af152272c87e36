// Propagation vectors in the reduction: the arm of a reflection, the
// averaging over the arms of the star and the headers of code.int.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/units.h"
#include "reduction/merging.h"
#include "reduction/tests/reduction_checks.h"
#include "reduction/twin_domains.h"

using namespace qv::reduction;

// In P m -3 m the star of 0.5 0 0 has three arms, one along each axis, since k and -k differ by a
// lattice vector. Each arm is added to 1 -2 3 and must be found again with that remainder H; for
// the arm 0.5 0 0 the reflection is 1.5 -2 3.
TEST(Kvectors, ArmOfAReflectionIsTheFirstWithIntegralRemainder) {
  auto sym = std::make_unique<Run_Symmetry>();
  qv::symmetry::Set_SpaceGroup("P m -3 m", sym->group);
  qv::kvectors::Set_Propagation_Group({0.5f, 0, 0}, sym->group, sym->kgroup);
  ASSERT_EQ(sym->kgroup.Nk, 3);
  for (int arm = 1; arm <= 3; ++arm) {
    const auto& k = sym->kgroup.Star_Arms[arm - 1];
    const Vec3 h{1 + k[0], -2 + k[1], 3 + k[2]};
    const Arm_Class c = Classify_Arm(h, sym->kgroup);
    EXPECT_EQ(c.arm, arm);
    EXPECT_EQ(c.H, (std::array<int, 3>{1, -2, 3}));
  }
  const Arm_Class main = Classify_Arm({1, 2, 3}, sym->kgroup);
  EXPECT_EQ(main.arm, 0);
  EXPECT_EQ(main.H, (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(Classify_Arm({0.25f, 0, 0}, sym->kgroup).arm, 0);  // no arm fits
}

namespace {

// The symbol, k and the indices are input; the arms and the fits are what the program's result is
// held against. Fits count the arms from 1, and an empty list means that no arm fits.
struct Star_Case {
  std::string symbol;
  Vec3 k{};
  std::vector<Vec3> centrings, arms;
  std::vector<std::pair<Vec3, std::vector<int>>> reflections;  // h and the arms it fits
};

// star.expect of gen_star.py: numpy's star of k under cctbx's rotations.
std::vector<Star_Case> star_cases() {
  std::vector<Star_Case> cases;
  std::istringstream in(reduction_checks::data_file("star.expect"));
  auto vec = [](std::istream& s) {
    Vec3 v{};
    s >> v[0] >> v[1] >> v[2];
    return v;
  };
  // A case line opens a new case and the lines after it fill cases.back(), so the file must begin
  // with a case line.
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string tag;
    l >> tag;
    if (tag == "case") {
      // The symbol contains blanks, so bars delimit it: in "case P 4|0.5 0 0|" the first bar is at
      // position 8, the three characters from position 5 give "P 4", and k stands between the
      // bars.
      const auto a = line.find('|'), b = line.rfind('|');
      Star_Case c;
      c.symbol = line.substr(5, a - 5);
      std::istringstream k(line.substr(a + 1, b - a - 1));
      c.k = vec(k);
      cases.push_back(c);
    } else if (tag == "centring") {
      cases.back().centrings.push_back(vec(l));
    } else if (tag == "arm") {
      cases.back().arms.push_back(vec(l));
    } else if (tag == "h") {
      const Vec3 h = vec(l);
      std::vector<int> fits;
      // A "-" stands for no arm and adds nothing to the list.
      for (std::string f; l >> f;)
        if (f != "-") fits.push_back(std::stoi(f));
      cases.back().reflections.emplace_back(h, fits);
    }
  }
  return cases;
}

bool near_integer(double x) { return std::fabs(x - std::round(x)) < 1e-4; }

// d is a reciprocal-lattice vector: integral, and integral against every centring.
bool lattice_vector(const Vec3& d, const std::vector<Vec3>& centrings) {
  for (float x : d)
    if (!near_integer(x)) return false;
  // Integers alone are not enough in a centred lattice: against the centring 0.5 0.5 0.5, 1 0 0
  // gives 0.5 and is refused, while 1 1 0 gives 1 and passes.
  for (const Vec3& t : centrings)
    if (!near_integer(double(d[0]) * t[0] + double(d[1]) * t[1] + double(d[2]) * t[2])) return false;
  return true;
}

// For each arm of the program's star, the number of numpy's arm it is (0 when
// none, or when an earlier arm already took that one).
std::vector<int> numpy_arms(const qv::kvectors::Propagation_Vector_Group_Type& kg, const Star_Case& c) {
  // Entry 0 stays unused, so that the program's arm numbers index the list directly.
  std::vector<int> to_numpy(kg.Nk + 1, 0);
  std::vector<bool> taken(c.arms.size(), false);
  for (int a = 1; a <= kg.Nk; ++a) {
    const auto& k = kg.Star_Arms[a - 1];
    for (std::size_t j = 0; j < c.arms.size(); ++j)
      if (!taken[j] && lattice_vector({k[0] - c.arms[j][0], k[1] - c.arms[j][1], k[2] - c.arms[j][2]}, c.centrings)) {
        // Each of numpy's arms is given out once. With equal counts on both sides, the caller's
        // check that no entry is 0 then proves a one-to-one match.
        taken[j] = true;
        to_numpy[a] = int(j) + 1;
        break;
      }
  }
  return to_numpy;
}

}  // namespace

TEST(Kvectors, StarAndArmsEqualNumpy) {
  const auto cases = star_cases();
  ASSERT_EQ(cases.size(), 9u);
  // The tolerance is state shared across the library, so it is set for these comparisons and reset
  // after the loop.
  qv::math::Set_Math_Tolerance(0.01f);
  for (const Star_Case& c : cases) {
    SCOPED_TRACE(c.symbol + " k = " + std::to_string(c.k[0]) + " " + std::to_string(c.k[1]) + " " +
                 std::to_string(c.k[2]));
    auto sym = std::make_unique<Run_Symmetry>();
    qv::symmetry::Set_SpaceGroup(c.symbol, sym->group);
    qv::kvectors::Set_Propagation_Group({c.k[0], c.k[1], c.k[2]}, sym->group, sym->kgroup);
    const auto& kg = sym->kgroup;
    ASSERT_EQ(kg.Nk, int(c.arms.size()));
    const std::vector<int> to_numpy = numpy_arms(kg, c);
    for (int a = 1; a <= kg.Nk; ++a) ASSERT_NE(to_numpy[a], 0) << "arm " << a << " is not one of numpy's";
    // The address comparison picks out the first case. A shift of 0.05 is far above the 1e-4 of
    // near_integer, so the program's arm 1 must lose its partner.
    if (&c == &cases.front()) {  // the comparison sees a perturbed arm
      Star_Case moved = c;
      moved.arms[0][0] += 0.05f;
      EXPECT_EQ(numpy_arms(kg, moved)[1], 0);
    }
    // A reflection takes the first arm, in the program's order, that it fits.
    for (const auto& [h, fits] : c.reflections) {
      int want = 0;
      // Counting down leaves the lowest fitting arm in want, and 0 when none fits. to_numpy
      // translates the numbers, because the two stars may list their arms in different orders.
      for (int a = kg.Nk; a >= 1; --a)
        if (std::find(fits.begin(), fits.end(), to_numpy[a]) != fits.end()) want = a;
      const Arm_Class got = Classify_Arm(h, kg);
      ASSERT_EQ(got.arm, want) << h[0] << " " << h[1] << " " << h[2];
      // h = H + k of its arm; with no arm, H is h rounded.
      const qv::kvectors::K_Vector k = want > 0 ? kg.Star_Arms[want - 1] : qv::kvectors::K_Vector{0, 0, 0};
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got.H[i] + k[i], want > 0 ? h[i] : std::round(h[i]), 1e-4) << h[0] << " " << h[1] << " " << h[2];
    }
  }
  qv::math::Reset_Math_Tolerance();
}

namespace {

// Sets up merged groups by hand, without reading or merging a file, and returns as lines what
// Write_Domain_Averaged_Int writes to Int_Unit.
struct Averaging {
  std::unique_ptr<Reduction_Settings> s = std::make_unique<Reduction_Settings>();
  std::unique_ptr<Reflection_Table> t = std::make_unique<Reflection_Table>();
  std::unique_ptr<Merge_Work> w = std::make_unique<Merge_Work>();
  std::unique_ptr<Run_Symmetry> sym = std::make_unique<Run_Symmetry>();
  // A group per entry: arm, intensity, sigma, angle1; all with H = 1 0 0.
  void groups(std::initializer_list<std::array<float, 4>> g) {
    int m = 0;
    for (const auto& x : g) {
      ++m;
      // Group m names row m of the table as its first, which is the row that receives its angle1
      // below.
      w->group_first[m] = m;
      w->group_hkl[m] = {1, 0, 0};
      w->group_ivk[m] = int(x[0]);
      w->group_inten[m] = x[1];
      w->group_sigma[m] = x[2];
      t->angle1[m] = x[3];
    }
    w->n_indep = m;
  }
  std::vector<std::string> int_lines(bool k_equiv) {
    sym->kgroup.Nk = 4;
    sym->kgroup.K_Equiv_Minus_K = k_equiv;
    // Only the first arm is given a value; the expected vector lines follow from it.
    sym->kgroup.Star_Arms[0] = {0.5f, 0.5f, 0};
    s->kvec_given = s->domains_given = true;
    s->hkl_type = 4;
    s->title = "k";
    qv::runtime::Connect_Unit_To_Memory(Int_Unit);
    qv::runtime::Connect_Unit_To_Memory(Console_Unit);
    Domain_Counts counts;
    Write_Domain_Averaged_Int(*s, *t, *w, *sym, counts);
    // The output must be fetched before the units are reset.
    std::istringstream in(qv::runtime::Memory_Unit_Output(Int_Unit));
    qv::runtime::Reset_All_Units();
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

}  // namespace

TEST(Kvectors, DomainAveragingOverAllArmsWhenKEqualsMinusK) {
  Averaging a;
  a.groups({{1, 100, 10, 20.0f}, {2, 110, 10, 20.1f}, {3, 90, 10, 20.2f}, {4, 100, 10, 20.3f}});
  const auto lines = a.int_lines(true);
  // Three header lines, the count, one vector and one reflection: the four arms merge into one.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "     1  ! Number of Propagation vectors (Domain averaged for all k in the star)");
  EXPECT_EQ(lines[4], "   1    0.5000    0.5000    0.0000");
  // One reflection: 4 times the mean of the four, R = 100 m S_d / (c I).
  EXPECT_EQ(lines[5].substr(0, 45), "   1   0   0    1      400.0000       40.0000");
  // The deviations from the mean 100 are 0, 10, 10 and 0, so S_d = 20 and R = 100 x 4 x 20 / (4 x
  // 400) = 5.00.
  EXPECT_NE(lines[5].find("    5.00    4"), std::string::npos) << lines[5];
}

TEST(Kvectors, DomainAveragingKeepsKAndMinusKApart) {
  Averaging a;
  // Arms 1, 2 -> 1 and 3, 4 -> 2; the last group lies 0.5 beyond the first.
  a.groups({{1, 100, 10, 20.0f}, {3, 50, 5, 20.1f}, {2, 120, 10, 20.2f}, {4, 70, 5, 20.3f}, {1, 300, 10, 20.5f}});
  const auto lines = a.int_lines(false);
  // Three header lines, then the count with its two vectors, then three reflections.
  ASSERT_EQ(lines.size(), 3u + 3u + 3u);
  EXPECT_EQ(lines[3], "     2  ! Number of Propagation vectors (Domain averaged: only k,-k)");
  // The second vector is the first arm with its signs reversed.
  EXPECT_EQ(lines[5], "   2   -0.5000   -0.5000    0.0000");
  EXPECT_EQ(lines[6].substr(0, 45), "   1   0   0    1      220.0000       20.0000");  // m = 2: 2 (100 + 120) / 2
  // Arms 3 and 4 together: 2 (50 + 70) / 2 = 120.
  EXPECT_EQ(lines[7].substr(0, 45), "   1   0   0    2      120.0000       10.0000");
  // A group that stands alone is still multiplied by m = 2: 300 gives 600 and the sigma 10 gives
  // 20.
  EXPECT_EQ(lines[8].substr(0, 45), "   1   0   0    1      600.0000       20.0000");  // not averaged with the first
}

TEST(Kvectors, Layout7DomainAveragingWritesNoVectorsWhenKDiffersFromMinusK) {
  Averaging a;
  // In layout 7 angle1 holds sin(theta)/lambda, hence 0.20 and 0.21 where the other tests have
  // values near 20.
  a.groups({{1, 100, 10, 0.20f}, {3, 50, 5, 0.21f}});
  a.s->run_format = "(3i4,i4,2f10.2,i4,f8.4,f8.2,2f8.4)";
  a.sym->kgroup.Nk = 4;
  a.sym->kgroup.K_Equiv_Minus_K = false;
  a.s->kvec_given = a.s->domains_given = true;
  a.s->hkl_type = 7;
  qv::runtime::Connect_Unit_To_Memory(Int_Unit);
  qv::runtime::Connect_Unit_To_Memory(Console_Unit);
  Domain_Counts counts;
  Write_Domain_Averaged_Int(*a.s, *a.t, *a.w, *a.sym, counts);
  const std::string out = qv::runtime::Memory_Unit_Output(Int_Unit);
  qv::runtime::Reset_All_Units();
  EXPECT_EQ(out.find("Number of Propagation vectors"), std::string::npos);
  // Arms 1 and 3 belong to k and -k, so the two groups are not combined and both count.
  EXPECT_EQ(counts.n_dom_avg, 2);
  // The output starts with a reflection: the header of layout 7 is copied during the reading,
  // which this test does not run.
  EXPECT_EQ(out.substr(0, 16), "   1   0   0   1");
}
