// The reflection generator against cctbx: positions, counts and labels in
// 2theta, the positions in TOF, d, q and s, the heights and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/hkl_generator/hkl_generator.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"

namespace ps = qv::plot_state;
namespace hg = qv::hkl_generator;
namespace gk = qv::guikit;
using qv::guikit_session::test::Harness;

namespace {

using Hkl = std::tuple<int, int, int>;
// One reference position with the index triples that belong to it; a generated label may name any
// one of them.
struct Family {
  double pos;
  std::set<Hkl> members;
};
struct Case {
  std::string name, symbol;
  float cell[6];
  std::vector<Family> fam;
};
// One abscissa with its window and expected positions. The dtt constants stay 0 except for TOF.
struct Space {
  std::string space;
  double dtt1 = 0, dtt2 = 0, lo = 0, hi = 0;
  std::vector<double> pos;
};
struct Reference {
  std::vector<Case> cases;
  std::vector<Space> spaces;
};

// The file is read once, on the first call. If it cannot be opened both vectors stay empty, and
// the size assertions at the head of the tests fail instead of looping over nothing.
const Reference& reference() {
  static const Reference r = [] {
    Reference out;
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/hklgen_reference.txt");
    std::string line;
    while (std::getline(f, line)) {
      // The first word of a line selects its layout. A refl line belongs to the latest case and a
      // pos line to the latest tof or space line, so the order of lines in the file matters. The
      // count n is read past but not checked here.
      std::istringstream in(line);
      std::string kind;
      in >> kind;
      if (kind == "case") {
        Case c;
        int n;
        in >> c.name >> c.symbol;
        // Reading with >> stops at blanks, so the file writes a symbol with underscores: F_m_-3_m
        // becomes F m -3 m.
        std::replace(c.symbol.begin(), c.symbol.end(), '_', ' ');
        for (float& v : c.cell) in >> v;
        in >> n;
        out.cases.push_back(c);
      } else if (kind == "refl") {
        // After the position come index triples up to the end of the line; the set drops
        // duplicates and makes the lookup of a label independent of their order.
        Family fa;
        in >> fa.pos;
        int h, k, l;
        while (in >> h >> k >> l) fa.members.insert({h, k, l});
        out.cases.back().fam.push_back(fa);
      } else if (kind == "tof") {
        Space s;
        int n;
        s.space = "TOF";
        in >> s.dtt1 >> s.dtt2 >> s.lo >> s.hi >> n;
        out.spaces.push_back(s);
      } else if (kind == "space") {
        Space s;
        int n;
        in >> s.space >> s.lo >> s.hi >> n;
        out.spaces.push_back(s);
      } else if (kind == "pos") {
        double p;
        in >> p;
        out.spaces.back().pos.push_back(p);
      }
    }
    return out;
  }();
  return r;
}

// The plot state is global, so it is reset both before and after each test; otherwise a list or
// cell could leak into the next one.
struct Generator : ::testing::Test {
  Harness h{hkl_generator_resources()};
  void SetUp() override {
    ps::Reset_Plot_State();
    gk::open_main_window("Serapont-2006", 800, 600, 0);
  }
  void TearDown() override { ps::Reset_Plot_State(); }
};

// Profile 1: n points from x0 by step, y(i) = i + 1.
void profile1(const char* var, float x0, float step, int n, float c1 = 0, float c2 = 0) {
  auto& p = ps::Profile_Pattern(1);
  // Starting from a fresh pattern empties x and y, so repeated calls within one test do not append
  // to the earlier points.
  p = ps::Diffraction_Pattern_Type{};
  p.scat_var = var;
  p.npts = n;
  p.has_x = p.has_y = true;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(x0 + step * static_cast<float>(i));
    p.y.push_back(static_cast<float>(i + 1));
  }
  // The same two slots serve both kinds of profile: the wavelength goes in the first for 2theta,
  // dtt1 and dtt2 fill both for TOF.
  p.wave[0] = c1;
  p.wave[1] = c2;
  ps::nperfiles = 1;
}

// Goes through HKLGen_Accept_Group so that the stored system and symbol are the ones the program
// itself would derive. The cell is copied as given; fitting it to the system is left to
// HKLGen_Generate.
void crystal(const std::string& symbol, const float* cell) {
  std::string system, hm, message;
  ASSERT_TRUE(hg::HKLGen_Accept_Group(symbol, system, hm, message)) << symbol << ": " << message;
  ps::HKLGen_State.hklgen_spg = hm;
  ps::HKLGen_State.hklgen_system = system;
  std::copy(cell, cell + 6, ps::HKLGen_State.hklgen_cell.begin());
}

// Folds the error flag and the message into one string, so a test can compare success and each
// refusal with a single expectation.
std::string generate() {
  bool error = false;
  std::string message = "x";
  hg::HKLGen_Generate(error, message);
  return error ? message : std::string("generated");
}

Hkl label_hkl(const std::string& label) {
  std::istringstream in(label);
  int h, k, l;
  in >> h >> k >> l;
  return {h, k, l};
}

}  // namespace

TEST_F(Generator, TwoThetaAgainstCctbx) {
  const auto& ref = reference();
  ASSERT_EQ(ref.cases.size(), 4u);
  for (const Case& c : ref.cases) {
    ps::Present_XSpace = "2theta";
    // 12000 points from 5 by 0.01 reach about 125 degrees, so the profile covers the whole window
    // from 10 to 120.
    profile1("2theta", 5.0f, 0.01f, 12000, 1.5406f);
    ps::Plot_Limits.x_min = 10.0f;
    ps::Plot_Limits.x_max = 120.0f;
    crystal(c.symbol, c.cell);
    ASSERT_EQ(generate(), "generated") << c.name;
    const auto& L = ps::HKLGen_Reflection_List;
    ASSERT_EQ(L.hklgen_count, static_cast<int>(c.fam.size())) << c.name;
    std::vector<double> got;
    for (int i = 0; i < L.hklgen_count; ++i) got.push_back(L.hklgen_refl[static_cast<std::size_t>(i)].position);
    std::vector<double> want;
    for (const Family& f : c.fam) want.push_back(f.pos);
    // The order of the generated list is not part of the check. Only this side is sorted, so the
    // refl lines of a case must stand in ascending position.
    std::sort(got.begin(), got.end());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << c.name << " " << i;
    // Each label names a member of a family at its position.
    for (int i = 0; i < L.hklgen_count; ++i) {
      const auto& r = L.hklgen_refl[static_cast<std::size_t>(i)];
      const std::string label(r.hkl_label.trimmed());
      // A label begins with a blank, which the stream in label_hkl skips.
      ASSERT_EQ(label[0], ' ');
      bool found = false;
      // Different families can fall on the same position, so the label is looked for in every
      // family within the tolerance and not just in the one of the same rank.
      for (const Family& f : c.fam)
        if (std::abs(f.pos - r.position) < 1e-4 && f.members.count(label_hkl(label))) found = true;
      EXPECT_TRUE(found) << c.name << " label '" << label << "' at " << r.position;
    }
  }
}

// The same crystal is generated in each abscissa; only the window, the profile's constants and the
// expected positions change.
TEST_F(Generator, OtherSpacesFollowTheConversions) {
  const auto& ref = reference();
  const Case& c = ref.cases[0];
  ASSERT_EQ(ref.spaces.size(), 5u);
  for (const Space& s : ref.spaces) {
    ps::Present_XSpace = s.space;
    if (s.space == "TOF")
      profile1("TOF", 1000.0f, 10.0f, 3000, static_cast<float>(s.dtt1), static_cast<float>(s.dtt2));
    else
      profile1("2theta", 0.1f, 0.001f, 12000, 1.5406f);
    ps::Plot_Limits.x_min = static_cast<float>(s.lo);
    ps::Plot_Limits.x_max = static_cast<float>(s.hi);
    crystal(c.symbol, c.cell);
    ASSERT_EQ(generate(), "generated") << s.space;
    const auto& L = ps::HKLGen_Reflection_List;
    ASSERT_EQ(L.hklgen_count, static_cast<int>(s.pos.size())) << s.space << " " << s.dtt2;
    std::vector<double> got;
    for (int i = 0; i < L.hklgen_count; ++i) got.push_back(L.hklgen_refl[static_cast<std::size_t>(i)].position);
    // Both sides are sorted here, because d falls where q and s rise and the file need not follow
    // either order.
    std::vector<double> want = s.pos;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    // The tolerance is relative since the scales differ widely: it allows 1 at a time of flight of
    // 10000 but 0.0002 at a spacing of 2.
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 1e-4 * std::abs(want[i])) << s.space << " " << s.dtt2 << " " << i;
  }
}

TEST_F(Generator, HeightsFromProfileOne) {
  const float cubic[6] = {4.05f, 4.05f, 4.05f, 90, 90, 90};
  ps::Present_XSpace = "2theta";
  // The profile ends at 60 deg: reflections beyond take the last intensity.
  profile1("2theta", 10.0f, 0.5f, 101, 1.5406f);
  ps::Plot_Limits.x_min = 10.0f;
  ps::Plot_Limits.x_max = 120.0f;
  crystal("F m -3 m", cubic);
  ASSERT_EQ(generate(), "generated");
  const auto& L = ps::HKLGen_Reflection_List;
  int beyond = 0;
  // The 101 points run from 10 to 60 by 0.5 with y = i + 1, so a height tells directly which point
  // it was taken from, and 101 is the last one.
  for (const auto& r : L.hklgen_refl) {
    if (r.position > 60.0f) {
      EXPECT_EQ(r.height, 101.0f);
      ++beyond;
    } else {
      // The point just below the position.
      const int j = static_cast<int>(std::ceil((r.position - 10.0f) / 0.5f));
      // Example: a position of 38.47 gives (38.47 - 10) / 0.5 = 56.94, so j = 57, which is the y
      // of the point at index 56, x = 38.0.
      EXPECT_EQ(r.height, static_cast<float>(j)) << r.position;
    }
  }
  // Makes sure that the branch past the end of the profile was really exercised.
  EXPECT_GT(beyond, 3);
  // The cubic rule: b = c = a and the angles 90 whatever the cell held.
  ps::HKLGen_State.hklgen_cell = {4.0f, 7.0f, 9.0f, 80.0f, 70.0f, 100.0f};
  // HKLGen_Generate corrects the stored cell itself: only a = 4 survives from the values just set.
  ASSERT_EQ(generate(), "generated");
  EXPECT_EQ(ps::HKLGen_State.hklgen_cell, (std::array<float, 6>{4, 4, 4, 90, 90, 90}));
}

TEST_F(Generator, Refusals) {
  const float cell[6] = {5.1f, 5.6f, 7.9f, 90, 90, 90};
  struct Row {
    const char* name;
    const char* xspace;
    const char* var;
    float c1, c2, lo, hi;
    std::array<float, 6> cell;
    const char* expect;
  };
  const std::array<float, 6> ok{5.1f, 5.6f, 7.9f, 90, 90, 90};
  // Two rows start at 0 and differ only in the upper limit: 80 is refused and 120 is accepted. In
  // the last row the limiting sphere has radius 2 / 0.1 = 20 and the cell volume is 1000, about 33
  // million lattice points; even one eighth of them exceeds Max_HKLGen_Reflections.
  const Row rows[] = {
      {"nothing loaded", "----", "2theta", 1.5406f, 0, 10, 120, ok, "xspace not permited"},
      {"mono", "mono", "2theta", 1.5406f, 0, 10, 120, ok, "xspace not permited"},
      {"negative window", "2theta", "2theta", 1.5406f, 0, -20, -10, ok, "Bad window limits"},
      {"window from 0", "2theta", "2theta", 1.5406f, 0, 0, 80, ok, "Error liminf*limsup < 0.0001"},
      {"window from 0, wide", "2theta", "2theta", 1.5406f, 0, 0, 120, ok, "generated"},
      {"wavelength never set", "2theta", "2theta", 0, 0, 10, 120, ok, "Bad wavelength"},
      {"dtt never set", "TOF", "TOF", 0, 0, 3000, 20000, ok, "Error: if dtt2=0 then dtt1 must be > 0"},
      {"dtt1 0, dtt2 set", "TOF", "TOF", 0, 5, 3000, 20000, ok, "generated"},
      {"d window at 0", "d-space", "2theta", 1.5406f, 0, 0, 4, ok, "Bad window limits"},
      {"cell", "2theta", "2theta", 1.5406f, 0, 10, 120, {5.1f, 0, 7.9f, 90, 90, 90}, "Wrong cell parameters"},
      {"huge window", "2theta", "2theta", 0.1f, 0, 0.001f, 180, {10, 10, 10, 90, 90, 90},
       "Too many reflections in the window: narrow the window"},
  };
  for (const Row& r : rows) {
    profile1(r.var, 1.0f, 1.0f, 100, r.c1, r.c2);
    ps::Present_XSpace = r.xspace;
    ps::Plot_Limits.x_min = r.lo;
    ps::Plot_Limits.x_max = r.hi;
    crystal("P b m n", cell);
    // Set after crystal(), which has just stored the ordinary cell, so that the row's own cell
    // reaches HKLGen_Generate.
    ps::HKLGen_State.hklgen_cell = r.cell;
    // A previous list that a refusal keeps.
    ps::HKLGen_Reflection_List.hklgen_count = 1;
    // Position 42 is a marker: finding it afterwards shows that the refusal left the list
    // untouched.
    ps::HKLGen_Reflection_List.hklgen_refl.assign(1, ps::HKLGen_Reflection{42.0f, 1.0f, {}});
    EXPECT_EQ(generate(), r.expect) << r.name;
    if (std::string(r.expect) != "generated") {
      EXPECT_EQ(ps::HKLGen_Reflection_List.hklgen_count, 1) << r.name;
      EXPECT_EQ(ps::HKLGen_Reflection_List.hklgen_refl[0].position, 42.0f) << r.name;
    }
  }
  // No allowed reflection in the window: an empty list, no error.
  profile1("2theta", 1.0f, 1.0f, 100, 1.5406f);
  ps::Present_XSpace = "2theta";
  ps::Plot_Limits.x_min = 5.0f;
  // The longest spacing of this cell is 7.9, whose reflection would lie near 11.2 degrees, so
  // nothing can fall between 5 and 6.
  ps::Plot_Limits.x_max = 6.0f;
  crystal("P b m n", cell);
  EXPECT_EQ(generate(), "generated");
  EXPECT_EQ(ps::HKLGen_Reflection_List.hklgen_count, 0);
}

// No fixture is needed, since the group step is called directly and works on its arguments without
// a window.
TEST(GroupStep, SymbolsTheLibraryRefuses) {
  std::string system, hm, message;
  // The list mixes nonsense words, malformed symbols and one of 300 characters; all must end in
  // the same message, not in an exception.
  for (const std::string& s : {std::string("nonsense"), std::string("P 2 3 4 5 6"), std::string("-P 2ac 7ab"),
                               std::string(300, 'P'), std::string("Q m m m")}) {
    EXPECT_FALSE(hg::HKLGen_Accept_Group(s, system, hm, message)) << s;
    EXPECT_EQ(message, "Bad SPGR, unknow CrystalSys") << s;
  }
  // Three blanks count as an empty field, which has its own message.
  EXPECT_FALSE(hg::HKLGen_Accept_Group("   ", system, hm, message));
  EXPECT_EQ(message, "Empty SPGR field");
  ASSERT_TRUE(hg::HKLGen_Accept_Group("F m -3 m", system, hm, message));
  // The system name may carry trailing blanks, so it is trimmed before the comparison.
  EXPECT_EQ(qv::runtime::Trim_Right(system), "Cubic");
  ASSERT_TRUE(hg::HKLGen_Accept_Group("P 63/m m c", system, hm, message));
  EXPECT_EQ(qv::runtime::Trim_Right(system), "Hexagonal");
}
