// Atom sites: the split of an ATOM line into the sites of G_k against the
// orbits of cctbx (tests/data/sites.txt, from gen_sites.py), the operator of
// every atom with its returning vector, and the cases of the site builder
// and of the SUBL check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "representations/representation_analysis/site_sublattices.h"
#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Memory_Run;
using V3 = math3d::Vector3<float>;

struct Site_Case {
  std::string hall, position, k;
  std::vector<std::vector<V3>> sites;
};

std::vector<Site_Case> read_sites() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/sites.txt");
  std::vector<Site_Case> out;
  std::string line, hall;
  while (std::getline(in, line)) {
    if (line.starts_with("S ")) {
      std::istringstream s(line.substr(2));
      int n;
      s >> n;
      std::getline(s >> std::ws, hall);
    } else if (line.starts_with("P ")) {
      Site_Case c;
      c.hall = hall;
      const auto b1 = line.find('|'), b2 = line.rfind('|');
      c.position = line.substr(2, b1 - 2);
      c.k = line.substr(b1 + 1, b2 - b1 - 1);
      out.push_back(c);
    } else if (line.starts_with("O ")) {
      std::istringstream s(line.substr(2));
      int m;
      s >> m;
      std::vector<V3> site(static_cast<std::size_t>(m));
      for (auto& p : site) s >> p[0] >> p[1] >> p[2];
      out.back().sites.push_back(site);
    }
  }
  return out;
}

// p - q is a lattice translation of the group (within 1e-4).
bool same_position(const Irreps_Run_State& st, const V3& p, const V3& q) {
  for (const auto& c : st.SpG.Centring_Vectors) {
    bool all = true;
    for (int i = 0; i < 3; ++i) {
      const double d = static_cast<double>(p[static_cast<std::size_t>(i)]) - q[static_cast<std::size_t>(i)] - c[static_cast<std::size_t>(i)];
      all = all && std::abs(d - std::round(d)) < 1e-4;
    }
    if (all) return true;
  }
  return false;
}

// The atoms of a site are the positions of the reference orbit, one each.
bool same_site(const Irreps_Run_State& st, int site, const std::vector<V3>& ref) {
  if (st.n_sub(site) != static_cast<int>(ref.size())) return false;
  std::vector<bool> used(ref.size(), false);
  for (int j = 1; j <= st.n_sub(site); ++j) {
    bool found = false;
    for (std::size_t r = 0; r < ref.size() && !found; ++r)
      if (!used[r] && same_position(st, st.atom_pos(j, site), ref[r])) used[r] = found = true;
    if (!found) return false;
  }
  return true;
}

V3 apply(const math3d::Matrix3<int>& r, const V3& t, const V3& x) {
  V3 y{};
  for (int i = 1; i <= 3; ++i) {
    double s = t[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= 3; ++j) s += r(i, j) * static_cast<double>(x[static_cast<std::size_t>(j - 1)]);
    y[static_cast<std::size_t>(i - 1)] = static_cast<float>(s);
  }
  return y;
}

float fraction(const std::string& s) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) return std::stof(s);
  return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

// The operator text "(op)" or "(op) + (r)" carries atom 1 onto atom j, and
// so does the triplet of atom_symop.
std::string operator_fault(const Irreps_Run_State& st, int site, int j) {
  const std::string text(st.atom_op_text(j, site).trimmed());
  const auto plus = text.find(") + (");
  const std::string op = text.substr(1, (plus == std::string::npos ? text.size() - 1 : plus) - 1);
  V3 r{0, 0, 0};
  if (plus != std::string::npos) {
    std::string v = text.substr(plus + 5);
    v.pop_back();
    std::istringstream s(v);
    for (int i = 0; i < 3; ++i) {
      std::string c;
      std::getline(s, c, ',');
      r[static_cast<std::size_t>(i)] = fraction(c);
    }
  }
  math3d::Matrix3<int> rot;
  V3 t{};
  symmetry::Read_SymOp_String(op, 1, rot, &t);
  V3 y = apply(rot, t, st.atom_pos(1, site));
  for (int i = 0; i < 3; ++i) y[static_cast<std::size_t>(i)] += r[static_cast<std::size_t>(i)];
  const V3& want = st.atom_pos(j, site);
  for (int i = 0; i < 3; ++i)
    if (std::abs(y[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]) > 1e-5f) return "atom_op_text " + text;
  symmetry::Read_SymOp_String(st.atom_symop(j, site).trimmed(), 1, rot, &t);
  y = apply(rot, t, st.atom_pos(1, site));
  for (int i = 0; i < 3; ++i)
    if (std::abs(y[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]) > 1e-5f)
      return "atom_symop " + std::string(st.atom_symop(j, site).trimmed());
  return {};
}

TEST(Sites, SplitOfAnAtomIntoSitesMatchesTheOrbitsOfCctbx) {
  const std::vector<Site_Case> cases = read_sites();
  ASSERT_EQ(cases.size(), 90u);
  Memory_Run run;
  for (const Site_Case& c : cases) {
    const std::string where = c.hall + " at" + c.k + " for" + c.position;
    const std::string text = "SPGR  " + c.hall + "\nKVEC " + c.k + "  KK\nATOM  A  A  " + c.position +
                             "\nBASIR CEL\nATOM  B  B  " + c.position + "\n";
    ASSERT_TRUE(run.read(text)) << where << run.console();
    const Irreps_Run_State& st = *run.st;
    const int n = static_cast<int>(c.sites.size());
    ASSERT_EQ(st.n_sites, 2 * n) << where;
    for (int half = 0; half < 2; ++half)
      for (int s = 1; s <= n; ++s) {
        const int site = half * n + s;
        bool matched = false;
        for (const auto& ref : c.sites) matched = matched || same_site(st, site, ref);
        EXPECT_TRUE(matched) << where << ": site " << site;
        for (int j = 1; j <= st.n_sub(site); ++j) EXPECT_EQ(operator_fault(st, site, j), "") << where << ": site " << site;
        // The cell-reduced sites hold their atoms in the cell.
        if (half == 1) {
          for (int j = 2; j <= st.n_sub(site); ++j)
            for (float x : st.atom_pos(j, site)) EXPECT_TRUE(x >= 0.0f && x < 1.0f) << where;
        }
      }
  }
}

// The comparisons above see a moved reference atom, a moved site atom and a
// wrong operator text.
TEST(Sites, TheComparisonsSeeAPerturbation) {
  const std::vector<Site_Case> cases = read_sites();
  const auto c = std::find_if(cases.begin(), cases.end(), [](const Site_Case& x) { return x.sites.front().size() >= 4; });
  ASSERT_NE(c, cases.end());
  Memory_Run run;
  ASSERT_TRUE(run.read("SPGR  " + c->hall + "\nKVEC " + c->k + "  KK\nATOM  A  A  " + c->position + "\n"));
  Irreps_Run_State& st = *run.st;
  int site = 0;
  for (int s = 1; s <= st.n_sites && site == 0; ++s)
    if (same_site(st, s, c->sites.front())) site = s;
  ASSERT_NE(site, 0);
  std::vector<V3> moved = c->sites.front();
  moved.back()[0] += 0.01f;
  EXPECT_FALSE(same_site(st, site, moved));
  ASSERT_EQ(operator_fault(st, site, 2), "");
  st.atom_pos(2, site)[1] += 0.5f;
  EXPECT_FALSE(same_site(st, site, c->sites.front()));
  EXPECT_NE(operator_fault(st, site, 2), "");
  st.atom_pos(2, site)[1] -= 0.5f;
  st.atom_op_text(2, site) = st.atom_op_text(3, site);
  EXPECT_NE(operator_fault(st, site, 2), "");
}

// A run state with operators set by hand, for the builder alone.
struct Hand_Group {
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  explicit Hand_Group(const char* symbol) {
    symmetry::Set_SpaceGroup(symbol, st.SpG);
    st.lattice_symbol = st.SpG.Bravais_Letter(1);
    st.n_ops = 1;
    st.op_text(1) = "x,y,z";
    math::Set_Math_Tolerance(0.001f);
  }
  ~Hand_Group() { math::Reset_Math_Tolerance(); }
  void add(const math3d::Matrix3<int>& r, const V3& t, const char* text) {
    ++st.n_ops;
    st.op_rot(st.n_ops) = r;
    st.op_trans(st.n_ops) = t;
    st.op_text(st.n_ops) = text;
  }
};

const math3d::Matrix3<int> inversion = math3d::Matrix3<int>::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}});
const math3d::Matrix3<int> twofold_y = math3d::Matrix3<int>::from_rows({{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}});

TEST(Sites, BuilderKeepsImagesOrBringsThemIntoTheCell) {
  {
    Hand_Group g("P 1");
    EXPECT_EQ(Build_Site_Sublattices(g.st, false, "Fe", {0.1f, 0.2f, 0.3f}, 1), 1);
    EXPECT_EQ(g.st.atom_label(1, 1), "Fe_1");
    EXPECT_EQ(g.st.atom_op_text(1, 1), "(x,y,z)");
  }
  {
    // The C-centred image (0.6, 0.7, 0.2) goes to (0.1, 0.2, 0.2) with the
    // centring vector in its returning vector.
    Hand_Group g("C 1 2/m 1");
    g.add(inversion, {0, 0, 0}, "-x,-y,-z");
    ASSERT_EQ(Build_Site_Sublattices(g.st, true, "Mn", {-0.6f, -0.7f, -0.2f}, 1), 2);
    EXPECT_NEAR(g.st.atom_pos(2, 1)[0], 0.1f, 1e-6);
    EXPECT_NEAR(g.st.atom_pos(2, 1)[1], 0.2f, 1e-6);
    EXPECT_NEAR(g.st.atom_pos(2, 1)[2], 0.2f, 1e-6);
    EXPECT_EQ(g.st.atom_op_text(2, 1), "(-x,-y,-z) + (-1/2,-1/2,0)");
    EXPECT_EQ(g.st.atom_symop(2, 1), "-x-1/2,-y-1/2,-z");
  }
  for (const bool cel : {false, true}) {
    Hand_Group g("P 1 2/m 1");
    g.add(twofold_y, {0, 0, 0}, "-x,y,-z");
    ASSERT_EQ(Build_Site_Sublattices(g.st, cel, "Co", {0.25f, 0.5f, -1.25f}, 1), 2);
    const V3 want = cel ? V3{0.75f, 0.5f, 0.25f} : V3{-0.25f, 0.5f, 1.25f};
    EXPECT_EQ(g.st.atom_pos(2, 1), want) << cel;
    EXPECT_EQ(g.st.atom_op_text(2, 1), cel ? "(-x,y,-z) + (1,0,-1)" : "(-x,y,-z)") << cel;
  }
}

TEST(Sites, TwelveAtomsAndTwelveSplitSites) {
  Memory_Run run;
  // P -3 m 1 at Gamma: a general position is one site of 12 atoms.
  ASSERT_TRUE(run.read("SPGR  P -3 m 1\nKVEC  0 0 0  GM\nATOM  Fe  Fe  0.13 0.27 0.41\n"));
  EXPECT_EQ(run.st->n_sub(1), 12);
  EXPECT_EQ(run.st->atom_label(9, 1), "Fe_9");
  EXPECT_EQ(run.st->atom_label(12, 1), "Fe_12");
  EXPECT_NE(run.listing().find(" -> Fe_12   : "), std::string::npos);
  // At a general k its orbit splits into 12 sites of one atom: the site
  // numbers take the digits they need beside the label.
  ASSERT_TRUE(run.read("SPGR  P -3 m 1\nKVEC  0.1 0.2 0.3  GP\nATOM  Fe  Fe  0.13 0.27 0.41\nATOM  Mn123 Mn 0.13 0.27 0.41\n"));
  const Irreps_Run_State& st = *run.st;
  ASSERT_EQ(st.n_sites, 24);
  EXPECT_EQ(st.atom_label(1, 1), "Fe1_1");
  EXPECT_EQ(st.atom_label(1, 9), "Fe9_1");
  EXPECT_EQ(st.atom_label(1, 12), "Fe12_1");
  EXPECT_EQ(st.atom_label(1, 13), "Mn121_1");
  EXPECT_EQ(st.atom_label(1, 24), "Mn112_1");  // "Mn123" cut to "Mn1" beside 12
  const std::string listing = run.listing();
  EXPECT_NE(listing.find("   -> The atom site: Fe is split in 12 orbits" + std::string(80 - 45, ' ') + "\n"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("   -> The total number of sites has been increased consequently\n"), std::string::npos);
  EXPECT_NE(listing.find(" => No. of sites:   24\n"), std::string::npos);
}

TEST(Sites, SublatticeThatIsNoOrbitStopsTheRun) {
  Memory_Run run;
  const std::string text =
      "SPGR  P -1\nKVEC  0 0 0  GM\nSUBL  Fe 3\nAt   0.1 0.2 0.3\nAt  -0.1 -0.2 -0.3\nAt   0.3 0.2 0.1\n";
  EXPECT_FALSE(run.read(text));
  const std::string listing = run.listing();
  EXPECT_NE(listing.find(" Fatal error: analysis for site  1\n"
                         " => The atom at (  0.3000  0.2000  0.1000) does not belong to the same sublattice as that of (  0.1000  0.2000  0.3000)\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(run.console().find(" => The program has finished with errors!"), std::string::npos);
  // The same group with the third atom an image of the first by a lattice
  // vector passes, and names the operator with its returning vector.
  ASSERT_TRUE(run.read("SPGR  P -1\nKVEC  0 0 0  GM\nSUBL  Fe 2\nAt   0.1 0.2 0.3\nAt   0.9 0.8 -0.3\n"));
  EXPECT_EQ(run.st->atom_label(2, 1), "Fe_2");
  EXPECT_EQ(run.st->atom_op_text(2, 1), "(-x,-y,-z) + (1,1,0)");
}

// The atom of a site that a position returns to, with the lattice vector;
// a position that is on none of them is reported in both places.
TEST(Sites, ReturningVectorOfAPosition) {
  Hand_Group g("C 1 2/m 1");
  g.add(inversion, {0, 0, 0}, "-x,-y,-z");
  ASSERT_EQ(Build_Site_Sublattices(g.st, false, "Mn", {0.1f, 0.2f, 0.3f}, 1), 2);
  int m = 0;
  V3 r{};
  ASSERT_TRUE(Find_Returning_Vector(g.st, 1, {0.4f, -0.7f, 2.7f}, m, r));  // atom 2 moved by (1/2,-1/2,3)
  EXPECT_EQ(m, 2);
  EXPECT_NEAR(r[0], -0.5f, 1e-6);
  EXPECT_NEAR(r[1], 0.5f, 1e-6);
  EXPECT_NEAR(r[2], -3.0f, 1e-6);
  EXPECT_FALSE(Find_Returning_Vector(g.st, 1, {0.1f, 0.2f, 0.35f}, m, r));
  EXPECT_EQ(m, 0);
  EXPECT_NE(g.run.console().find(" => Warning! no returning vector found for atom at:    0.10000   0.20000   0.35000\n"),
            std::string::npos)
      << g.run.console();
  EXPECT_NE(g.run.listing().find("   0.35000 subsequent calculations are wrong!!!\n => Check the list of atoms in your input file!\n"),
            std::string::npos)
      << g.run.listing();
}

}  // namespace
}  // namespace qv::representation_analysis
