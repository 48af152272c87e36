/*
 * Checks the generated reflection lists against sources that do not share the generator's code:
 * reference families read from a file, positions worked out by hand, a direct count of lattice
 * points and the library's magnetic list. The fixture puts one pattern and the chosen phases into
 * the global tables, a test alters the few values it is about, and Generate_Reflections then fills
 * Nref and the run arrays that the assertions read. The tables keep their contents between calls,
 * so a test that generates again first sets Nref back to 0 and undoes settings that would reach
 * its next block. Refusals arrive as a Program_Stopped exception, with the message box and the
 * listing held by Capture.
 */
#include "refinement/reflection_lists/generate_reflections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/magnetic/tests/magnetic_fixtures.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using qv::test::Capture;
using qv::test::Program_Stopped;

namespace {

using Hkl3 = std::tuple<int, int, int>;

// One set of symmetry-equivalent reflections in the reference. The members are kept in full
// because the generator may pick another representative than the reference does.
struct Family {
  int mult = 0;
  double d = 0, tth = 0;
  std::set<Hkl3> members;
};
struct Case {
  std::string name, symbol;
  std::array<float, 6> cell{};
  std::vector<Family> families;
};
// The content of the reference file: families by case, and one separate cell with its satellites
// for a propagation vector of half c*.
struct Reference {
  std::vector<Case> cases;
  std::array<float, 6> sat_cell{};
  std::set<Hkl3> satellites;  // doubled indices, one of each +- pair
};

// The first word of a line decides how the rest is read, and lines with another first word are
// passed over. An "f" line belongs to the last "case" line, so a case has to come before its
// families. A file that does not open leaves the reference empty, since the check on it does not
// end the function.
Reference read_reference() {
  Reference ref;
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/reflection_lists/tests/data/cctbx_reflections.txt");
  EXPECT_TRUE(in) << "cctbx_reflections.txt";
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "case") {
      Case c;
      s >> c.name >> c.symbol;
      for (float& v : c.cell) s >> v;
      for (char& ch : c.symbol)
        if (ch == '_') ch = ' ';
      ref.cases.push_back(c);
    } else if (kind == "f") {
      Family f;
      int count = 0;
      // The count on the line tells how many index triples follow it.
      s >> f.mult >> f.d >> f.tth >> count;
      for (int i = 0; i < count; ++i) {
        int h, k, l;
        s >> h >> k >> l;
        f.members.insert({h, k, l});
      }
      ref.cases.back().families.push_back(f);
    } else if (kind == "satellites") {
      for (float& v : ref.sat_cell) s >> v;
    } else if (kind == "s") {
      int h, k, l;
      s >> h >> k >> l;
      ref.satellites.insert({h, k, l});
    }
  }
  return ref;
}

// Holds one pattern of 5 to 120 degrees at 1.5406 A and helpers to change it. At that wavelength
// the lowest d is 1.5406 / (2 sin 60) = 0.88947 A, from which the expected numbers of reflections
// in the tests follow.
class Generation : public ::testing::Test {
 protected:
  static constexpr int Capacity = 3000;
  // The dimensions have to be set before the allocation, and the arrays have to exist before
  // pattern_2theta writes the point positions into them.
  void SetUp() override {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {6000, Capacity, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Job_Controls.Nph = 1;
    pattern_2theta(5.0f, 0.02f, 120.0f, 1.5406f, 0.0f);
  }
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
    // The magnetic groups are cleared one by one here, so that a group stored by the Shubnikov
    // test does not stay for a later one.
    for (auto& g : reflection_lists::Phase_Magnetic_Group) g.reset();
  }
  // Also used for time of flight and energy, where the caller changes Uni afterwards. The default
  // range gives 115 / 0.02 + 1 = 5751 points; the rounding keeps a quotient just below 5750 in
  // single precision from losing the last one. A longer range needs the 6000 in SetUp raised, as
  // nothing here checks it.
  static void pattern_2theta(float t0, float step, float t1, float l1, float l2) {
    auto& P = tables::Pattern_Tables(1);
    P.Uni = 0;
    P.Thmin = t0, P.Step = step, P.Thmax = t1;
    P.Npts = static_cast<int>(std::lround((t1 - t0) / step)) + 1;
    P.Step_Const = true;
    P.Lambda1 = l1, P.Lambda2 = l2;
    P.Wdt = 8.0f;
    P.Pattern_Used = true;
    for (int i = 1; i <= P.Npts; ++i) dimensions::Refinement_Arrays.TXV(i, 1) = t0 + step * static_cast<float>(i - 1);
  }
  // Phase c with the group `symbol` and the cell; U = V = W = 0.
  static void phase(int c, const std::string& symbol, const std::array<float, 6>& cl) {
    // The phase is written over in part only: the fields not set here, such as Nvk, Jbt, Isy,
    // Dmin_User and Nref, keep what the test gave them before.
    auto& ph = tables::Phase_Tables(c);
    ph.Spg_Symbol = symbol;
    symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
    // A failed ASSERT leaves this helper only, and the test that called it goes on.
    ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << symbol;
    auto& cell = tables::Phase_Cell[static_cast<std::size_t>(c)];
    cell::Set_Cell_Params({cl[0], cl[1], cl[2]}, {cl[3], cl[4], cl[5]}, cell);
    auto& pp = tables::Phase_Parameters;
    // A scale of 1 drops out of the starting intensities; a scale of 0 would stop the run for a
    // phase with Jbt 2.
    pp.Value(c, 1, 1) = 1.0f;
    for (int slot : {3, 4, 5, 15, 16, 34}) pp.Value(c, slot, 1) = 0.0f;  // no widening of the range
    // Slots 6 to 11 are the coefficients of h2, k2, l2, kl, hl and hk in a quadratic form. The
    // three mixed ones are doubled because the symmetric matrix contributes each of them twice.
    pp.Value(c, 6, 1) = cell.GR(1, 1), pp.Value(c, 7, 1) = cell.GR(2, 2), pp.Value(c, 8, 1) = cell.GR(3, 3);
    pp.Value(c, 9, 1) = 2 * cell.GR(2, 3), pp.Value(c, 10, 1) = 2 * cell.GR(1, 3), pp.Value(c, 11, 1) = 2 * cell.GR(1, 2);
    auto& pn = tables::Phase_Pattern_Tables(c, 1);
    // Irf goes back to 0 on each call, so a test that wants satellites only has to set -1 after
    // calling this.
    pn.Irf = 0, pn.Npr = 5, pn.Contribution = 1;
    // Nph is only ever raised here. After a phase 9 it stays at 9 until the test lowers it.
    if (c > tables::Job_Controls.Nph) tables::Job_Controls.Nph = c;
  }
  static reflections::Reflection_Code code(int r) {
    return reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(r, 1));
  }
};

}  // namespace

TEST_F(Generation, FamiliesMultiplicitiesAndPositionsAgreeWithCctbx) {
  const Reference ref = read_reference();
  ASSERT_EQ(ref.cases.size(), 5u);
  for (const Case& cs : ref.cases) {
    SCOPED_TRACE(cs.name);
    // The cases share phase 1, so the count of the previous case is removed before the next list
    // is made.
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    phase(1, cs.symbol, cs.cell);
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
    auto& R = dimensions::Refinement_Arrays;
    // Runs before the ASSERT on the count, which would end the test with two bare numbers. It
    // names the reflections that belong to no reference family, for instance those a missed
    // extinction rule lets through.
    if (nref != static_cast<int>(cs.families.size())) {
      for (int r = 1; r <= nref; ++r) {
        const auto c = code(r);
        bool any = false;
        for (const Family& g : cs.families) any |= g.members.count({c.h, c.k, c.l}) > 0;
        if (!any) ADD_FAILURE() << "not in cctbx: " << c.h << " " << c.k << " " << c.l << " at " << R.REFS(r, 2, 1);
      }
    }
    ASSERT_EQ(nref, static_cast<int>(cs.families.size()));
    for (int r = 1; r <= nref; ++r) {
      // Reflection r is compared with family r - 1, which relies on both lists being in order of
      // rising 2theta.
      const Family& f = cs.families[static_cast<std::size_t>(r - 1)];
      const auto c = code(r);
      EXPECT_NEAR(R.REFS(r, 2, 1), f.tth, 1e-4) << r;
      EXPECT_EQ(R.MLT(r, 1), f.mult) << r;
      // Equal positions may come in either order: find the family by index.
      const Hkl3 h{c.h, c.k, c.l};
      bool found = f.members.count(h) > 0;
      for (const Family& g : cs.families)
        if (!found && std::fabs(g.tth - f.tth) < 1e-4 && g.members.count(h)) found = g.mult == R.MLT(r, 1);
      EXPECT_TRUE(found) << c.h << " " << c.k << " " << c.l;
      EXPECT_EQ(c.nu, 1);
      EXPECT_EQ(c.phase, 1);
      // For an angular pattern the fourth column is sin2(theta), that is (lambda / 2d) squared.
      EXPECT_NEAR(R.REFS(r, 4, 1), std::pow(1.5406 / (2 * f.d), 2), 1e-6);
      if (r > 1) {
        EXPECT_LE(R.REFS(r - 1, 2, 1), R.REFS(r, 2, 1));
      }
    }
  }
}

// The blocks run one after another on the same tables, so each sets its own pattern or limit and
// clears the counts it depends on.
TEST_F(Generation, SecondWavelengthDminPhaseNineAndLayerRule) {
  const std::array<float, 6> cubic{4.05f, 4.05f, 4.05f, 90, 90, 90};
  // Two wavelengths: every reflection twice, codes differing in the wavelength only.
  {
    pattern_2theta(5.0f, 0.02f, 120.0f, 1.5406f, 1.5443f);
    phase(1, "F m -3 m", cubic);
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
    std::multiset<Hkl3> one, two;
    for (int r = 1; r <= nref; ++r) {
      const auto c = code(r);
      (c.nu == 1 ? one : two).insert({c.h, c.k, c.l});
      // The wavelength number begins at bit 24 of the code. Adding 2^24 to the code for the first
      // wavelength must therefore give the code of the same indices for the second, and
      // subtracting it leads back.
      const int other = dimensions::Refinement_Arrays.IREFS(r, 1) + (c.nu == 1 ? 1 : -1) * (1 << 24);
      EXPECT_EQ(reflections::Decode_Reflection_Code(other).nu, c.nu == 1 ? 2 : 1);
    }
    // An F lattice of 4.05 A allows h2+k2+l2 up to (4.05 / 0.88947)2 = 20.7, which leaves 3, 4, 8,
    // 11, 12, 16, 19 and 20. The slightly longer second wavelength lowers the limit to 20.6 and
    // keeps the same eight.
    EXPECT_EQ(one.size(), 8u);
    EXPECT_EQ(one, two);
  }
  // Dmin_User = 1.0 caps 2theta at 2 asin(0.7703) = 100.76.
  {
    pattern_2theta(5.0f, 0.02f, 120.0f, 1.5406f, 0.0f);
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    tables::Phase_Pattern_Tables(1, 1).Dmin_User = 1.0f;
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    const auto lines = cap.listing();
    bool capped = false;
    for (const auto& l : lines) capped |= l.find("2Theta(max) =   100.7617 degrees") != std::string::npos;
    EXPECT_TRUE(capped);
    // Prints the whole listing if the line was not found, to show which limit was used instead.
    if (!capped) {
      for (const auto& l : lines) ADD_FAILURE() << l;
    }
    const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
    for (int r = 1; r <= nref; ++r) EXPECT_LE(dimensions::Refinement_Arrays.REFS(r, 2, 1), 100.76f);
    EXPECT_EQ(nref, 6);  // 111 .. 400 of the eight; 331 and 420 lie beyond d = 1
    // The limit stays in the table and would shorten the lists of the blocks that follow.
    tables::Phase_Pattern_Tables(1, 1).Dmin_User = 0.0f;
  }
  // Phase 9: negative codes carrying phase field 1.
  {
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    // The block of a phase begins after those of the phases before it. With the counts of phases 1
    // to 8 at zero, phase 9 starts at row 1, where the loop below reads.
    for (int q = 2; q <= 8; ++q) tables::Phase_Pattern_Tables(q, 1).Nref = 0;
    phase(9, "F m -3 m", cubic);
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 9);
    const int nref = tables::Phase_Pattern_Tables(9, 1).Nref;
    ASSERT_EQ(nref, 8);
    for (int r = 1; r <= nref; ++r) {
      EXPECT_LT(dimensions::Refinement_Arrays.IREFS(r, 1), 0);
      EXPECT_EQ(code(r).phase, 9);
      // Phase 9 is stored as 9 - 8 = 1 with the sign turned negative, so the sign has to be taken
      // off before the shift.
      EXPECT_EQ(std::abs(dimensions::Refinement_Arrays.IREFS(r, 1)) >> 27, 1);
    }
    // Calling phase() for number 9 raised Nph; it goes back to 1 so that the next block again has
    // a single phase.
    tables::Phase_Pattern_Tables(9, 1).Nref = 0;
    tables::Job_Controls.Nph = 1;
  }
  // LAYER_B of order 3 in a primitive orthorhombic cell: 0k0 only with 3 | k,
  // its intensity factor tripled.
  {
    pattern_2theta(5.0f, 0.02f, 120.0f, 1.5406f, 0.0f);
    phase(1, "P m m m", {3.0f, 11.0f, 3.5f, 90, 90, 90});
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    // The intensity factors of the 0k0 row without the layer rule, by k, as the yardstick for the
    // second run.
    std::map<int, float> plain;
    auto& R = dimensions::Refinement_Arrays;
    for (int r = 1; r <= tables::Phase_Pattern_Tables(1, 1).Nref; ++r) {
      const auto c = code(r);
      if (c.h == 0 && c.l == 0) plain[c.k] = R.REFS(r, 3, 1);
    }
    // k reaches 11 / 0.88947 = 12.4, and 010 at 8.0 degrees lies above the start of the pattern.
    ASSERT_EQ(plain.size(), 12u);  // 0k0, k = 1 .. 12
    tables::Phase_Tables(1).Layer_Axis = 2;
    tables::Phase_Tables(1).Layer_Order = 3;
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    std::map<int, float> layered;
    for (int r = 1; r <= tables::Phase_Pattern_Tables(1, 1).Nref; ++r) {
      const auto c = code(r);
      if (c.h == 0 && c.l == 0) layered[c.k] = R.REFS(r, 3, 1);
    }
    // Of 1 to 12 only 3, 6, 9 and 12 remain.
    ASSERT_EQ(layered.size(), 4u);
    for (const auto& [k, f] : layered) {
      EXPECT_EQ(k % 3, 0);
      EXPECT_NEAR(f, 3.0f * plain.at(k), 1e-5f * f);
    }
  }
}

TEST_F(Generation, SatellitesOfHalfCOnlyWithIrfMinusOne) {
  const Reference ref = read_reference();
  phase(1, "P -1", ref.sat_cell);
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.0f, 0.0f, 0.5f};
  // Irf = -1 leaves the fundamental reflections out, so each entry has to name vector 1 in IHKL.
  tables::Phase_Pattern_Tables(1, 1).Irf = -1;
  Capture cap;
  reflection_lists::Generate_Reflections(1, Capacity, 1);
  auto& R = dimensions::Refinement_Arrays;
  const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
  // k itself once (pass A: origin satellite, code hkl 0 0 0, multiplicity 2).
  std::set<Hkl3> got;
  int origin = 0;
  for (int r = 1; r <= nref; ++r) {
    const auto c = code(r);
    EXPECT_EQ(R.IHKL(r, 1), 1);
    if (c.h == 0 && c.k == 0 && c.l == 0) {
      ++origin;
      EXPECT_EQ(R.MLT(r, 1), 2);
      continue;
    }
    // The satellite is the generating reflection plus k: v = (h, k, l + 1/2).
    const Hkl3 v{2 * c.h, 2 * c.k, 2 * c.l + 1};
    // With k = (0 0 1/2) the opposite of a satellite is also a lattice vector plus k: (1 0 1/2)
    // comes from 100, and (-1 0 -1/2) from -1 0 -1. The reference holds one of the two, in doubled
    // indices 2 0 1 or -2 0 -1, so both signs are tried.
    const Hkl3 mv{-2 * c.h, -2 * c.k, -2 * c.l - 1};
    // The insertion fails if the pair has been met already, which shows a satellite generated from
    // both of its parents.
    EXPECT_TRUE(got.insert(ref.satellites.count(v) ? v : mv).second) << "a duplicate satellite";
  }
  EXPECT_EQ(origin, 1);
  // The reference keeps the pairs in 5 .. 120 degrees; k itself lies at d = 12.2 A, inside.
  std::set<Hkl3> want = ref.satellites;
  // The satellite of the origin was counted on its own above and skipped in the set, so it leaves
  // the reference too, whichever sign the file has.
  want.erase({0, 0, 1});
  want.erase({0, 0, -1});
  EXPECT_EQ(got, want);
}

// Every satellite point h+k or h-k is counted once: the sum of the
// multiplicities of the generated satellites equals a count, point by point,
// of the distinct vectors H+k and H-k of the lattice. Both are taken in the
// band of sin(theta)/lambda farther than |k| from the ends of the pattern, so
// every satellite of the band comes from a reflection inside the pattern. The half-integer vectors equal to their opposite make
// satellites of different generating reflections images of one another (in
// 2/m, (1 -1 -1)+k and (-1 -1 0)+k for k = (0 0 1/2)).
TEST_F(Generation, SatelliteMultiplicitiesCountEveryPointOnce) {
  // A group, a cell whose lengths and angles obey it, and the propagation vectors to try in it.
  struct Row {
    const char* symbol;
    std::array<float, 6> cell;
    std::vector<std::array<float, 3>> ks;
  };
  const std::array<float, 6> hex{5.1234f, 5.1234f, 7.3412f, 90, 90, 120};
  const std::array<float, 6> tet{5.1234f, 5.1234f, 7.3412f, 90, 90, 90};
  const std::array<float, 6> cub{5.1234f, 5.1234f, 5.1234f, 90, 90, 90};
  const std::vector<Row> rows = {
      {"P -1", {5.1234f, 6.0321f, 7.3412f, 83.1f, 97.4f, 103.7f}, {{0, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.1f, 0, 0.3f}}},
      {"P 1 2/m 1", {5.1234f, 6.0321f, 7.3412f, 90, 103.7f, 90},
       {{0, 0, 0.5f}, {0.5f, 0, 0.5f}, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, {0.1f, 0, 0.3f}, {0, 0, 0.25f}}},
      {"P m m m", {5.1234f, 6.0321f, 7.3412f, 90, 90, 90}, {{0, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0.5f, 0}, {0, 0, 0.25f}}},
      {"P 4/m", tet, {{0, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0}, {0, 0, 0.25f}}},
      {"P 4/m m m", tet, {{0, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0}, {0, 0, 0.25f}}},
      {"P -3", hex, {{0, 0, 0.5f}, {0, 0, 0.25f}}},
      {"P -3 m 1", hex, {{0, 0, 0.5f}, {0, 0, 0.25f}}},
      {"P -3 1 m", hex, {{0, 0, 0.5f}, {0, 0, 0.25f}}},
      {"P 6/m", hex, {{0, 0, 0.5f}, {0, 0, 0.25f}}},
      {"P 6/m m m", hex, {{0, 0, 0.5f}, {0, 0, 0.25f}}},
      {"P m -3", cub, {{0.5f, 0.5f, 0.5f}}},
      {"P m -3 m", cub, {{0.5f, 0.5f, 0.5f}}},
  };
  const double lambda = 1.5406, deg = 3.14159265358979 / 180.0;
  // The ends of the pattern as sin(theta)/lambda: sin(2.5) / 1.5406 = 0.0283 and sin(60) / 1.5406
  // = 0.5621.
  const double s_lo = std::sin(2.5 * deg) / lambda, s_hi = std::sin(60.0 * deg) / lambda;
  for (const Row& row : rows) {
    // The reciprocal metric of the cell, from its direct metric.
    const auto& c = row.cell;
    const double ca = std::cos(c[3] * deg), cb = std::cos(c[4] * deg), cg = std::cos(c[5] * deg);
    const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                            {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                            {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    double gs[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The inverse from cofactors. Taking the two other rows and columns in cyclic order makes
        // the alternating signs come out by themselves, so no sign factor is needed.
        const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
        gs[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
      }
    // sin(theta)/lambda is 1/2d, half the length of the reciprocal vector.
    auto sin_theta = [&](const double* v) {
      double q = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += v[i] * gs[i][j] * v[j];
      return 0.5 * std::sqrt(q);
    };
    for (const auto& k : row.ks) {
      SCOPED_TRACE(std::string(row.symbol) + " k = " + std::to_string(k[0]) + " " + std::to_string(k[1]) + " " +
                   std::to_string(k[2]));
      const double kv[3] = {k[0], k[1], k[2]};
      // A satellite and its generating reflection differ by k, so their values differ by at most
      // that of k. Moving both limits inwards by this amount keeps the parents of the counted
      // satellites within the pattern.
      const double s_a = s_lo + sin_theta(kv), s_b = s_hi - sin_theta(kv);
      // Multiplied by 40, the components 0.1, 0.25, 0.3 and 0.5 become the integers 4, 10, 12 and
      // 20. A point reached both as H+k and as H-k then gives the same key and counts once, in
      // spite of rounding.
      std::set<Hkl3> points;  // 40 x the point, rounded
      // The longest axis, 7.34 A, allows indices up to 7.34 x 2 x 0.562 = 8.3, so a range of 12
      // leaves no point of the band out.
      for (int h = -12; h <= 12; ++h)
        for (int kk = -12; kk <= 12; ++kk)
          for (int l = -12; l <= 12; ++l)
            for (int sign : {1, -1}) {
              const double v[3] = {h + sign * k[0], kk + sign * k[1], l + sign * k[2]};
              const double s = sin_theta(v);
              // The generator stores its values in single precision and this count uses double. A
              // point nearer to an edge than 1e-5 could be inside for one and outside for the
              // other, and would make the totals differ for no reason of symmetry.
              ASSERT_GT(std::min(std::fabs(s - s_a), std::fabs(s - s_b)), 1e-5) << "a point on the edge of the band";
              if (s < s_a || s > s_b) continue;
              points.insert({static_cast<int>(std::lround(40 * v[0])), static_cast<int>(std::lround(40 * v[1])),
                             static_cast<int>(std::lround(40 * v[2]))});
            }
      tables::Phase_Pattern_Tables(1, 1).Nref = 0;
      phase(1, row.symbol, row.cell);
      auto& ph = tables::Phase_Tables(1);
      ph.Nvk = 1;
      tables::Phase_Line_Tables(1).Vk[1] = k;
      // Has to follow phase(), which sets Irf to 0.
      tables::Phase_Pattern_Tables(1, 1).Irf = -1;
      Capture cap;
      reflection_lists::Generate_Reflections(1, Capacity, 1);
      const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
      long total = 0;
      for (int r = 1; r <= nref; ++r) {
        // Column 4 holds sin2(theta); the root over lambda brings it to the scale of the band.
        const double s = std::sqrt(dimensions::Refinement_Arrays.REFS(r, 4, 1)) / lambda;
        if (s >= s_a && s <= s_b) total += dimensions::Refinement_Arrays.MLT(r, 1);
      }
      // In P -1, for example, the points (1 0 1/2) and (-1 0 -1/2) are two in the set and one
      // entry of multiplicity 2 in the list. A satellite generated twice raises the total, and one
      // left out lowers it.
      EXPECT_EQ(total, static_cast<long>(points.size()));
    }
  }
}

TEST_F(Generation, ComposedLatticeLaueSymbolsBuildTheirGroups) {
  struct Row {
    const char* laue;
    const char* letters;
    int order_p;  // general-position order of the primitive group
    const char* built;  // the Laue class of the group built
  };
  // The Laue symbols are padded with blanks to five characters. Plain -3m builds the -3m1 setting,
  // while -31m must stay apart from it, as the two have their twofold axes in different
  // directions.
  const Row rows[] = {{"-1   ", "P", 2, "-1"},        {"2/m  ", "PC", 4, "2/m"},    {"mmm  ", "PCIF", 8, "mmm"},
                      {"4/m  ", "PI", 8, "4/m"},      {"4/mmm", "PI", 16, "4/mmm"}, {"-3   ", "PR", 6, "-3"},
                      {"-3m  ", "PR", 12, "-3m1"},    {"-3m1 ", "P", 12, "-3m1"},   {"-31m ", "P", 12, "-31m"},
                      {"6/m  ", "P", 12, "6/m"},      {"6/mmm", "P", 24, "6/mmm"},  {"m-3  ", "PIF", 24, "m-3"},
                      {"m-3m ", "PIF", 48, "m-3m"}};
  // Lattice points per cell. The R lattice counts 3, which is the hexagonal setting.
  const std::map<char, int> centring{{'P', 1}, {'C', 2}, {'I', 2}, {'F', 4}, {'R', 3}};
  for (const Row& row : rows) {
    for (const char* l = row.letters; *l; ++l) {
      const std::string symbol = reflection_lists::Lattice_Laue_Symbol(*l, row.laue);
      SCOPED_TRACE(symbol);
      symmetry::SpaceGroup_Type g;
      symmetry::Set_SpaceGroup(symbol, g);
      ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << symmetry::Symmetry_Error_State.message.trimmed();
      std::string laue(g.Laue_Class.trimmed());
      EXPECT_EQ(laue, row.built);
      // Primitive order times centring: F m -3 m gives 48 x 4 = 192, R -3 m gives 12 x 3 = 36.
      EXPECT_EQ(g.Multiplicity, row.order_p * centring.at(*l));
    }
  }
  EXPECT_EQ(reflection_lists::Lattice_Laue_Symbol('F', "m-3m "), "F m -3 m");  // " m - 3 m" is refused by the parser
  EXPECT_EQ(reflection_lists::Lattice_Laue_Symbol('R', "-3m  "), "R -3 m");
  // An unknown Laue symbol falls back to the lowest symmetry.
  EXPECT_EQ(reflection_lists::Lattice_Laue_Symbol('P', "xyz"), "P -1");
}

TEST_F(Generation, MagneticPhaseOfLatticeConditionsAndTheP1Rewrite) {
  // |Jbt| 10 with lattice conditions only: F m - 3 m from the lattice letter.
  phase(1, "F d -3 m", {5.43f, 5.43f, 5.43f, 90, 90, 90});
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 10;
  // Together with Jbt 10 this makes the generator keep the lattice centring and the Laue class
  // only, and drop the extinctions of the glide planes and screw axes.
  ph.Mag_Symmetry_Below = 1;
  {
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    const auto lines = cap.listing();
    // Guards the two lines read by index below.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], " => Laue symmetry m-3m  will be used to generate HKL for pattern#   1");
    EXPECT_EQ(lines[1], " => Only Lattice reflection conditions are considered (magnetic phase)");
    // 200 is absent in F d -3 m but not in F m -3 m.
    bool has200 = false;
    for (int r = 1; r <= tables::Phase_Pattern_Tables(1, 1).Nref; ++r) {
      const auto c = code(r);
      // The three are equivalent in m -3 m; the test does not depend on which one the list uses.
      has200 |= (c.h == 2 && c.k == 0 && c.l == 0) || (c.h == 0 && c.k == 0 && c.l == 2) || (c.h == 0 && c.k == 2 && c.l == 0);
    }
    EXPECT_TRUE(has200);
  }
  // Isy not 0, |Jbt| 1, "C 1": the symbol becomes "C -1".
  ph.Mag_Symmetry_Below = 0;
  ph.Jbt = 1;
  // With Isy not 0 the group is built from the symbol in Spg_Symbol, not taken from the one
  // phase() stored.
  ph.Isy = 1;
  ph.Spg_Symbol = "C 1";
  tables::Phase_Pattern_Tables(1, 1).Nref = 0;
  Capture cap;
  reflection_lists::Generate_Reflections(1, Capacity, 1);
  // The generator changes the symbol in the phase table itself. An inversion centre is added and
  // the C lattice kept, so opposite reflections merge into one entry.
  EXPECT_EQ(ph.Spg_Symbol.trimmed(), "C -1");
}

TEST_F(Generation, RefusedGroupAndFullListsStop) {
  // Runs the call and gives the status it stopped with, or -1 if it returned normally, so that a
  // missing stop fails the comparison with 1.
  auto stopped = [](auto f) {
    try {
      f();
    } catch (const Program_Stopped& s) {
      return s.status;
    }
    return -1;
  };
  phase(1, "P m m m", {3.0f, 4.0f, 5.0f, 90, 90, 90});
  auto& ph = tables::Phase_Tables(1);
  ph.Isy = 1;
  // Written straight into the table, since phase() would already report the symbol as refused.
  ph.Spg_Symbol = "Q 9 z";
  {
    Capture cap;
    EXPECT_EQ(stopped([] { reflection_lists::Generate_Reflections(1, Capacity, 1); }), 1);
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_NE(cap.boxes[0].find("of phase  1"), std::string::npos) << cap.boxes[0];
  }
  // Back to the group stored by phase(); otherwise the refused symbol would stop the next run
  // before its list is full.
  ph.Isy = 0;
  {
    Capture cap;  // 40 places for a list that needs more
    EXPECT_EQ(stopped([] { reflection_lists::Generate_Reflections(1, 40, 1); }), 1);
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0], " Too many reflections");  // the box drops trailing blanks
    // The listing names the pattern, the phase, the d range (lambda/2 sin of
    // the widened 2theta(max) to the lowest angle) and the limit.
    const auto out = cap.listing();
    // 0.88947 is 1.5406 / (2 sin 60) and 17.65958 is 1.5406 / (2 sin 2.5). The widths are zero
    // here, so the range is that of the pattern.
    EXPECT_NE(std::find(out.begin(), out.end(),
                        " => Pattern  1, phase  1: d from   0.88947 to  17.65958 A gives more than      40"
                        " reflections, the most this run holds (MaxREFLX)"),
              out.end());
  }
  // Time of flight with a range starting at 0: d goes down to 0.1 A, and the
  // listing says where d(min) comes from.
  {
    auto& P = tables::Pattern_Tables(1);
    // The range over DIFC gives d from 0 / 5000 = 0 to 20000 / 5000 = 4 A. The lower end is
    // replaced by 0.1, which the listing must show.
    P.Uni = 1, P.Npr = 9, P.Thmin = 0.0f, P.Thmax = 20000.0f;
    P.Dtt1eff = 5000.0f;
    Capture cap;
    EXPECT_EQ(stopped([] { reflection_lists::Generate_Reflections(1, 40, 1); }), 1);
    const auto out = cap.listing();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        " => Pattern  1, phase  1: d from   0.10000 to   4.00000 A gives more than      40"
                        " reflections, the most this run holds (MaxREFLX)"),
              out.end());
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "    time of flight: d(min) follows from TOF-min       0.000 and DIFC    5000.000;"
                        " check both, or limit d with the phase's d-min"),
              out.end());
  }
}

TEST_F(Generation, TimeOfFlightAndEnergyPositionsByHand) {
  const std::array<float, 6> cubic{4.05f, 4.05f, 4.05f, 90, 90, 90};
  auto& P = tables::Pattern_Tables(1);
  auto& R = dimensions::Refinement_Arrays;
  struct Row {
    int uni;
    float t0, step, t1;
  };
  // Time of flight runs as 10000 d and energy as 30 / d. The reflection 111 with d = 2.338 A would
  // lie at 23383, beyond the first range, but at 12.8 within the second.
  for (const Row& row : {Row{1, 5000.0f, 5.0f, 20000.0f}, Row{2, 10.0f, 0.01f, 60.0f}}) {
    SCOPED_TRACE(row.uni);
    pattern_2theta(row.t0, row.step, row.t1, 1.5406f, 0.0f);
    // pattern_2theta sets Uni to 0, so the unit has to be put in after it.
    P.Uni = row.uni;
    P.Npr = 9;
    P.Dtt1eff = row.uni == 1 ? 10000.0f : 30.0f;
    P.Dtt2eff = 0.0f;
    tables::Global_Parameters.Value(1, 1) = row.uni == 1 ? 7.0f : 0.0f;  // Zero
    phase(1, "F m -3 m", cubic);
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
    ASSERT_GT(nref, 3);
    for (int r = 1; r <= nref; ++r) {
      const auto c = code(r);
      const double d = 4.05 / std::sqrt(double(c.h * c.h + c.k * c.k + c.l * c.l));
      // Outside the angular case the fourth column holds d itself, not sin2(theta).
      EXPECT_NEAR(R.REFS(r, 4, 1), d, 1e-5 * d);
      const double x = row.uni == 1 ? 10000.0 * d : 30.0 / d;
      // The stored position leaves out the zero shift: 220 with d = 1.4319 is expected at 14319,
      // not at 14326. The shift of 7 counts only when the position is held against the range.
      EXPECT_NEAR(R.REFS(r, 2, 1), x, 1e-5 * x);
      // Range test on x + Zero' + D.
      const double p = x + (row.uni == 1 ? 7.0 : 0.0);
      if (row.uni == 2) {
        EXPECT_GE(p, row.t0);
        EXPECT_LE(p, row.t1);
      } else {
        EXPECT_LE(p, row.t1);
      }
    }
  }
}

// A Shubnikov phase with the group 62.446 (type 3) from the library's
// magnetic reference fixtures: the phase's list is the library's magnetic
// list within the pattern's range, each tagged with its kind in IHKL.

TEST_F(Generation, ShubnikovPhaseTakesTheMagneticList) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/structure/tests/data/mag_reflections.txt");
  ASSERT_TRUE(in);
  std::optional<mag_fixtures::Fixture_Group> found;
  std::array<float, 6> cl{};
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("group", 0) != 0) continue;
    auto f = mag_fixtures::read_group_block(in, line);
    // The line after the group block carries the cell behind a keyword, whose five characters are
    // cut off. One further line is read past before the search for the next group goes on.
    std::getline(in, line);
    std::istringstream cs(line.substr(5));
    for (float& x : cl) cs >> x;
    std::getline(in, line);
    if (f.bns == "62.446") {
      found = std::move(f);
      break;
    }
  }
  ASSERT_TRUE(found.has_value());
  phase(1, "P n m a", cl);
  tables::Phase_Tables(1).Shubnikov_Phase = true;
  // The group is stored under the number of the phase, next to the flag that makes the generator
  // use it.
  reflection_lists::Phase_Magnetic_Group[1] = found->group;
  Capture cap;
  reflection_lists::Generate_Reflections(1, Capacity, 1);
  const auto lines = cap.listing();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind(" => Full List of symmetry operators for the Shubnikov group ", 0), 0u) << lines[0];
  // The library's list with the same limit, kept where 2theta lies in 5 .. 120.
  std::vector<reflections::Hkl_Entry_Type> list;
  int n = 0;
  const auto& cell = tables::Phase_Cell[1];
  const float s_max = std::sin(60.0f * 3.14159265f / 180.0f) / 1.5406f;
  // The limit is raised by one part in ten thousand so that rounding cannot drop a reflection
  // right at 120 degrees; the exact range is applied to the angle below.
  reflections::Gen_Magnetic_Reflections(cell, found->group, s_max * 1.0001f, n, list);
  std::map<Hkl3, int> want;
  for (int i = 0; i < n; ++i) {
    const auto& e = list[static_cast<std::size_t>(i)];
    const float tth = 2.0f * std::asin(e.S * 1.5406f) * 180.0f / 3.14159265f;
    // The key is the exact triple, so the generator has to keep the representative the library
    // chose, as well as its kind.
    if (tth >= 5.0f && tth <= 120.0f) want[{e.H[0], e.H[1], e.H[2]}] = e.Kind;
  }
  auto& R = dimensions::Refinement_Arrays;
  const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
  ASSERT_EQ(nref, static_cast<int>(want.size()));
  int magnetic_only = 0;
  for (int r = 1; r <= nref; ++r) {
    const auto c = code(r);
    ASSERT_TRUE(want.count({c.h, c.k, c.l})) << c.h << " " << c.k << " " << c.l;
    EXPECT_EQ(R.IHKL(r, 1), want.at({c.h, c.k, c.l}));
    magnetic_only += R.IHKL(r, 1) == 1;
  }
  // At least one entry of kind 1 must occur; without it the comparison of kinds would say little
  // about this group.
  EXPECT_GT(magnetic_only, 0);
}

TEST_F(Generation, IndicesBeyondTheCodeAreSkippedWithOneLine) {
  // a = 200 A: h reaches 225 at 120 degrees; the code holds -128 .. 127.
  phase(1, "P m m m", {200.0f, 3.0f, 3.0f, 90, 90, 90});
  Capture cap;
  reflection_lists::Generate_Reflections(1, Capacity, 1);
  int kept_max = 0;
  for (int r = 1; r <= tables::Phase_Pattern_Tables(1, 1).Nref; ++r) kept_max = std::max(kept_max, code(r).h);
  // The index 127 itself is kept, and the list goes on without the ones above it.
  EXPECT_EQ(kept_max, 127);
  int lines = 0;
  for (const auto& l : cap.listing()) lines += l.find("generated reflections with an index outside -128..127 are skipped") != std::string::npos;
  // However many reflections are skipped, the listing reports them in one line.
  EXPECT_EQ(lines, 1);
}

TEST_F(Generation, StartingIntensitiesOfConstantScalePhases) {
  const std::array<float, 6> cubic{4.05f, 4.05f, 4.05f, 90, 90, 90};
  phase(1, "F m -3 m", cubic);
  tables::Phase_Tables(1).Jbt = 2;
  auto& R = dimensions::Refinement_Arrays;
  auto& P = tables::Pattern_Tables(1);
  // Profile and background are the same at each point, so the expected net height is 400 wherever
  // a peak lies.
  for (int i = 1; i <= P.Npts; ++i) R.Y(i, 1) = 500.0f, R.BK(i, 1) = 100.0f;
  // Has to come after phase(), which sets this slot to 0. With U and V zero the width is the root
  // of 0.01 at any angle.
  tables::Phase_Parameters.Value(1, 5, 1) = 0.01f;  // W: widths of 0.1 degree
  {
    Capture cap;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    const int nref = tables::Phase_Pattern_Tables(1, 1).Nref;
    ASSERT_EQ(nref, 8);
    for (int r = 1; r <= nref; ++r) {
      // FF = max(|Y - BK| H / max(rho, 1), 0.001) / (LP Scale CORR m); rho < 1 for this small cell.
      const float want = 400.0f * R.REFS(r, 1, 1) / (R.REFS(r, 3, 1) * R.CORR(r, 1) * static_cast<float>(R.MLT(r, 1)));
      EXPECT_NEAR(R.FF(r, 1), want, 1e-4f * want) << r;
    }
  }
  // A zero scale would divide by zero: the set-up stops naming the reflection.
  tables::Phase_Parameters.Value(1, 1, 1) = 0.0f;
  // The second run repeats the first with only the scale changed, so the stop can be put down to
  // the scale.
  tables::Phase_Pattern_Tables(1, 1).Nref = 0;
  Capture cap;
  int status = -1;
  try {
    reflection_lists::Generate_Reflections(1, Capacity, 1);
  } catch (const Program_Stopped& s) {
    status = s.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_NE(cap.boxes[0].find("Starting intensity of phase  1 in pattern  1, reflection"), std::string::npos) << cap.boxes[0];
}
