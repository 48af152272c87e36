// The representation of a site, its decomposition and its basis functions:
// textbook cases derived by hand, the sum rules and the isotypic
// components against gen_site_representations.py (GAMMA from its
// definition, the components from a central element, no irreps), and the
// site that does not depend on the order of the ATOM lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "library/math/math_core.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/representation_program.h"
#include "representations/representation_analysis/tests/site_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Analysed_Site;
using testing::C;

int det(const math3d::Matrix3<int>& r) {
  return r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) - r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) +
         r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
}

std::vector<int> counts(Analysed_Site& a) {
  std::vector<int> v;
  for (int nu = 1; nu <= a.st().n_irreps; ++nu) v.push_back(a.w->n_nu(nu));
  return v;
}

TEST(SiteAnalysis, InversionCentreAtAGeneralPosition) {
  // P -1, k = 0: two atoms exchanged by the inversion. GAMMA = 3 G1 + 3 G2;
  // for axial vectors G1 (+1 on the inversion) has (u,u), G2 (u,-u); for
  // polar vectors the inversion reverses the vector and the two swap.
  for (const int polar : {0, 1}) {
    Analysed_Site a(std::string("SPGR  P -1\nKVEC  0 0 0  GM\n") + (polar ? "" : "BASIR AXIAL\n") + "ATOM  A  A  0.1 0.2 0.3\n");
    ASSERT_TRUE(a.ok);
    Irreps_Run_State& st = a.st();
    ASSERT_EQ(st.n_sub(1), 2);
    EXPECT_EQ(counts(a), (std::vector<int>{3, 3}));
    EXPECT_EQ(a.w->char_v(2), polar ? -3.0f : 3.0f);
    for (int nu = 1; nu <= 2; ++nu) {
      a.project(nu);
      ASSERT_EQ(a.w->n_basis, 3);
      const bool even = st.char_re(nu, 2) > 0;  // +1 on the inversion
      const float sign = (even == (polar == 0)) ? 1.0f : -1.0f;
      for (int f = 1; f <= 3; ++f)
        for (int c = 1; c <= 3; ++c) {
          EXPECT_LT(std::abs(a.w->basis(c, f) - std::complex<float>(c == f ? 1.0f : 0.0f)), 1e-6f) << nu;
          EXPECT_LT(std::abs(a.w->basis(3 + c, f) - sign * a.w->basis(c, f)), 1e-6f)
              << "irrep " << nu << (polar ? " polar" : " axial");
        }
    }
  }
}

// The characters of one atom at a site of full cubic symmetry are those of
// the vector representation, by class: (det, trace) of R gives E, C3, C2 and
// C2', C4; i, S6, S4, sigma.
double cubic_character(const math3d::Matrix3<int>& r, bool polar) {
  const int d = det(r), tr = r(1, 1) + r(2, 2) + r(3, 3);
  static const std::map<std::pair<int, int>, std::pair<int, int>> table = {
      // (det, trace) -> (axial, polar)
      {{1, 3}, {3, 3}},    // E
      {{1, 0}, {0, 0}},    // C3
      {{1, -1}, {-1, -1}}, // C2, C2'
      {{1, 1}, {1, 1}},    // C4
      {{-1, -3}, {3, -3}}, // i
      {{-1, 0}, {0, 0}},   // S6
      {{-1, -1}, {1, -1}}, // S4
      {{-1, 1}, {-1, 1}},  // sigma_h, sigma_d
  };
  const auto v = table.at({d, tr});
  return polar ? v.second : v.first;
}

TEST(SiteAnalysis, OneAtomOfFullCubicSymmetry) {
  // I m -3 m at 2a, at Gamma and at H = (0,0,1): a single three-dimensional
  // irrep, T1g for moments, T1u for displacements; three functions.
  for (const char* k : {"0 0 0  GM", "0 0 1  H"})
    for (const int polar : {0, 1}) {
      Analysed_Site a(std::string("SPGR  I m -3 m\nKVEC  ") + k + "\n" + (polar ? "" : "BASIR AXIAL\n") + "ATOM  A  A  0 0 0\n");
      ASSERT_TRUE(a.ok) << a.run.console();
      Irreps_Run_State& st = a.st();
      ASSERT_EQ(st.n_ops, 48);
      int found = 0;
      for (int nu = 1; nu <= st.n_irreps; ++nu) {
        if (a.w->n_nu(nu) == 0) continue;
        ++found;
        EXPECT_EQ(a.w->n_nu(nu), 1);
        EXPECT_EQ(st.irrep_dim(nu), 3);
        for (int g = 1; g <= st.n_ops; ++g) {
          EXPECT_NEAR(st.char_re(nu, g), cubic_character(st.op_rot(g), polar), 1e-5) << k << " op " << g;
          EXPECT_NEAR(st.char_im(nu, g), 0.0, 1e-5);
        }
        a.project(nu);
        ASSERT_EQ(a.w->n_basis, 3);
        std::complex<float> m[3][3];
        for (int f = 0; f < 3; ++f)
          for (int c = 0; c < 3; ++c) m[f][c] = a.w->basis(c + 1, f + 1);
        const std::complex<float> d = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        EXPECT_GT(std::abs(d), 0.5f) << "the functions do not span the three directions";
      }
      EXPECT_EQ(found, 1) << k;
      if (std::string(k).find('H') != std::string::npos && polar == 0) {
        a.run.clear_units();
        Write_General_Information(st, 1);
        // The body centre (1/2,1/2,1/2) gets (-1)^1: the negative of the corner.
        EXPECT_NE(a.run.listing().find("m(L,j) = Sk(j)(-1)^{0 L1 + 0 L2 + 2 L3 }"), std::string::npos);
      }
    }
}

TEST(SiteAnalysis, MirrorSiteOfPnma) {
  // P n m a, 4c (x,1/4,z), k = 0: 12 = four irreps once and four twice; the
  // polar case has the multiplicities exchanged.
  std::vector<int> axial, polar;
  for (const int p : {0, 1}) {
    Analysed_Site a(std::string("SPGR  P n m a\nKVEC  0 0 0  GM\n") + (p ? "" : "BASIR AXIAL\n") + "ATOM  A  A  0.1 0.25 0.3\n");
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.st().n_sub(1), 4);
    ASSERT_EQ(a.st().n_irreps, 8);
    (p ? polar : axial) = counts(a);
  }
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_TRUE((axial[i] == 1 && polar[i] == 2) || (axial[i] == 2 && polar[i] == 1)) << "irrep " << i + 1;
  }
  EXPECT_EQ(std::count(axial.begin(), axial.end(), 1), 4);
}

// The sum rules, GAMMA against the reference built from its definition, and
// every irrep's functions against the isotypic component of its character.
TEST(SiteAnalysis, DecompositionAndFunctionsMatchTheReference) {
  const std::vector<testing::Reference_Case> cases = testing::read_reference_cases();
  ASSERT_EQ(cases.size(), 60u);
  int spans = 0;
  for (const auto& c : cases) {
    Analysed_Site a(c.input());
    ASSERT_TRUE(a.ok) << c.name() << a.run.console();
    EXPECT_EQ(testing::gamma_fault(a, c), "") << c.name();
    EXPECT_EQ(testing::sum_rule_fault(a), "") << c.name();
    EXPECT_EQ(a.run.console().find("Warning"), std::string::npos) << c.name() << a.run.console();
    std::vector<bool> matched(static_cast<std::size_t>(a.st().n_irreps) + 1, false);
    for (const auto& m : c.comps) {
      const int nu = testing::irrep_of_component(a, c, m);
      ASSERT_NE(nu, 0) << c.name() << ": a component has no irrep";
      EXPECT_EQ(a.w->n_nu(nu), m.n) << c.name();
      matched[static_cast<std::size_t>(nu)] = true;
      a.project(nu);
      EXPECT_EQ(a.w->n_basis, a.w->n_nu(nu) * a.st().irrep_dim(nu)) << c.name() << " irrep " << nu;
      if (!m.basis.empty()) {
        EXPECT_LT(testing::span_error(a, c, m), 1e-4) << c.name() << " irrep " << nu;
        ++spans;
      }
    }
    for (int nu = 1; nu <= a.st().n_irreps; ++nu) {
      if (!matched[static_cast<std::size_t>(nu)]) {
        EXPECT_EQ(a.w->n_nu(nu), 0) << c.name();
      }
    }
  }
  EXPECT_GT(spans, 100);
}

TEST(SiteAnalysis, TheReferenceComparisonsSeeAPerturbation) {
  std::vector<testing::Reference_Case> cases = testing::read_reference_cases();
  const auto it = std::find_if(cases.begin(), cases.end(), [](const auto& c) {
    return c.n_atoms == 4 && c.comps.size() >= 2 && !c.comps[0].basis.empty();
  });
  ASSERT_NE(it, cases.end());
  testing::Reference_Case c = *it;
  Analysed_Site a(c.input());
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(testing::gamma_fault(a, c), "");
  ASSERT_EQ(testing::sum_rule_fault(a), "");
  testing::Reference_Component& m = c.comps[0];
  const int nu = testing::irrep_of_component(a, c, m);
  ASSERT_NE(nu, 0);
  a.project(nu);
  ASSERT_LT(testing::span_error(a, c, m), 1e-4);

  testing::Reference_Case moved = c;
  moved.chi[1] += 0.01;
  EXPECT_NE(testing::gamma_fault(a, moved), "");
  moved = c;
  moved.comps[0].chi[1] = -moved.comps[0].chi[1];
  EXPECT_NE(testing::irrep_of_component(a, moved, moved.comps[0]), nu);
  // A basis vector turned by 1e-3 rad towards another component.
  moved = c;
  auto& v = moved.comps[0].basis[0];
  const auto& u = c.comps[1].basis[0];
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::cos(1e-3) * v[i] + std::sin(1e-3) * u[i];
  EXPECT_GT(testing::span_error(a, moved, moved.comps[0]), 1e-4);
  // A count changed breaks the sum rules.
  a.w->n_nu(nu) += 1;
  EXPECT_NE(testing::sum_rule_fault(a), "");
}

// A site listed without some of its atoms: the warnings, then one line in
// place of its results in the listing and in the block file.
TEST(SiteAnalysis, SiteWithoutReturningVectorsIsNotAnalysed) {
  testing::Memory_Run run;
  ASSERT_TRUE(run.read("SPGR  P 1 21/c 1\nKVEC  0 0 0  GM\nBASIR AXIAL\nSUBL  Fe 2\nFe   0.1 0.2 0.3\nFe   -0.1 0.7 0.2\n"));
  runtime::Connect_Unit_To_Memory(Block_Unit);
  Site_Work w;
  math::Set_Math_Tolerance(Site_Tolerance);
  EXPECT_EQ(Analyse_Sites(*run.st, 1, w), Site_Step::Skipped);
  math::Reset_Math_Tolerance();
  const std::string zq = runtime::Memory_Unit_Output(Block_Unit);
  runtime::Close_Unit(Block_Unit);
  const std::string line = Site_Not_Analysed_Line(1);
  EXPECT_EQ(zq, line + "\n");
  const std::string l = run.listing();
  EXPECT_NE(l.find(" => Warning! no returning vector found for atom at:  -0.1000 -0.2000 -0.3000\n"
                   " subsequent calculations are wrong!!!\n"
                   " => Check the list of atoms in your input file!\n"),
            std::string::npos);
  EXPECT_TRUE(l.ends_with(line + "\n"));
  EXPECT_NE(run.console().find(" => Warning! no returning vector found for atom at:  -0.1000 -0.2000 -0.3000\n"),
            std::string::npos);
}

// A site whose images meet its atoms within 0.002 but not within 0.001 (a
// threefold axis near (1/3,2/3,z)): analysed alike whether it comes first
// or second, and the shared tolerance is 0.001 again after the functions.
TEST(SiteAnalysis, ResultsDoNotDependOnTheOrderOfTheSites) {
  const std::string head = "SPGR  P 3\nKVEC  0 0 0  GM\nBASIR AXIAL\n";
  const std::string clean = "ATOM  A  A  0.1 0.2 0.3\n", near = "ATOM  B  B  0.3338333 0.6676667 0\n";
  auto section = [](const std::string& listing, int site) {
    const std::string mark = "CALCULATIONS FOR SITE :" + std::string(site < 10 ? " " : "") + std::to_string(site);
    const std::size_t a = listing.find(mark);
    const std::size_t b = listing.find("\n\n\n     =====", a + 1);
    std::string s = listing.substr(a + mark.size(), b == std::string::npos ? std::string::npos : b - a - mark.size());
    // The site number appears in the heading of the functions.
    const std::string number = "Calculation for SITE number: ";
    const std::size_t at = s.find(number);
    if (at != std::string::npos) s.erase(at + number.size(), 2);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  };
  std::string results[2];
  for (int order = 0; order < 2; ++order) {
    testing::Memory_Run run;
    ASSERT_TRUE(run.read(head + (order == 0 ? near + clean : clean + near)));
    Irreps_Run_State& st = *run.st;
    ASSERT_EQ(st.n_sites, 2);
    Site_Work w;
    for (int site = 1; site <= 2; ++site) {
      math::Set_Math_Tolerance(Site_Tolerance);
      ASSERT_EQ(Analyse_Sites(st, site, w), Site_Step::Done);
      ASSERT_EQ(Decompose_Gamma(st, w), Site_Step::Done);
      ASSERT_EQ(Calc_Basis_Functions(st, site, w), Site_Step::Done);
      EXPECT_EQ(math::Math_Tolerance, Site_Tolerance);
    }
    results[order] = section(run.listing(), order == 0 ? 1 : 2);
    math::Reset_Math_Tolerance();
  }
  EXPECT_EQ(results[0], results[1]);

  // The site is one that the tolerance changes: at 0.002 its atoms are
  // mistaken for their own images.
  Analysed_Site a(head + near);
  ASSERT_TRUE(a.ok);
  const float at_site_tolerance = a.w->char_perm_re(2);
  math::Set_Math_Tolerance(Basis_Tolerance);
  Site_Work w;
  a.run.clear_units();
  ASSERT_EQ(Analyse_Sites(a.st(), 1, w), Site_Step::Done);
  math::Reset_Math_Tolerance();
  EXPECT_NE(w.char_perm_re(2), at_site_tolerance);
}

}  // namespace
}  // namespace qv::representation_analysis
