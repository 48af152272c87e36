// The cost of a configuration against cases worked by hand: one atom whose
// form factor is the constant 2 in P 1, so that every reflection's F² is 4
// (times exp(-2 B s²) when B is set), with scale factors, codes and groups
// chosen so that the sums can be written down.
#include "refinement/searches/config_cost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/structure/cell.h"

#include "refinement/control_file/closing_blocks.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/searches/search_phases.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/searches/tests/search_fixture.h"
#include "refinement/tables/cycle_results_tables.h"

using namespace qv;
namespace st = search_test;

namespace {

constexpr int Top = 200;

class Cost : public ::testing::Test {
 protected:
  void SetUp() override {
    st::Fresh(Top);
    st::Phase(1, 1, 2.0f);
    // Rows from the top: Fo 10 (code 1) | an open row and Fo 20 (code 2)
    // closing the group | a code-0 row with Fo 999 that neither adds nor
    // closes | Fo 5 (code 1) | an open row at the bottom, never closed.
    st::Rows(1,
             {{1, 0, 0, 10.0f, 1.0f, 1, 0.10f},
              {0, 1, 0, -1.0f, 1.0f, 2, 0.15f},
              {0, 0, 1, 20.0f, 2.0f, 2, 0.20f},
              {1, 1, 0, 999.0f, 1.0f, 0, 0.25f},
              {1, 0, 1, 5.0f, 1.0f, 1, 0.30f},
              {0, 1, 1, -1.0f, 1.0f, 1, 0.35f}},
             Top);
    auto& P = tables::Phase_Parameters;
    P.Value(1, 1, 1) = 2.0f;  // Sc1
    P.Value(1, 2, 1) = 3.0f;  // Sc2
    auto& it = tables::Integrated_Intensity_Tables(1, 1);
    it.Nobserv = 3;
    it.Mean_Variance = 2.0f;
    const float M[3][3] = {{0.04f, 0, 0}, {0, 0.04f, 0}, {0, 0, 0.04f}};
    integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, Top, Top - 5, M);
  }
  void TearDown() override {
    control_file::Profile_Intensity_Entries.clear();
    control_file::Profile_Intensity_Count = 0;
    st::Release();
  }
  float cost(float sobs = 35.0f, bool plot = false) {
    float c = -1;
    searches::Calc_Config_Cost(1, 1, 0, Top, Top - 5, sobs, c, plot);
    return c;
  }
};

TEST_F(Cost, RFactorClosesGroupsAtObservedRowsAndIgnoresCodeZeroAndOpenBottom) {
  // Fc: 2*4 = 8 | 3*4 + 3*4 = 24 | 8; R = 100 (2 + 4 + 3) / 35.
  EXPECT_NEAR(cost(), 100.0 * 9 / 35, 1e-4);
  const auto& R = dimensions::Refinement_Arrays;
  for (int r = Top; r > Top - 6; --r) EXPECT_NEAR(R.FF(r, 1), 4.0f, 4e-6f) << r;
  // The plot holds the three groups: s, Fo and Fc of their closing rows.
  EXPECT_NEAR(cost(35.0f, true), 100.0 * 9 / 35, 1e-4);
  EXPECT_EQ(tables::Pattern_Tables(1).Npts, 3);
  const float s[] = {0.10f, 0.20f, 0.30f}, fo[] = {10, 20, 5}, fc[] = {8, 24, 8};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(R.TXV(k, 1), s[k - 1]);
    EXPECT_FLOAT_EQ(R.Y(k, 1), fo[k - 1]);
    EXPECT_NEAR(R.YC(k, 1), fc[k - 1], 1e-4f);
  }
}

TEST_F(Cost, ClosedFormScaleMultipliesAllTwentyFourFactors) {
  auto& P = tables::Phase_Parameters;
  tables::Job_Controls.Nscalef = 1;
  P.Value(1, 38, 1) = 0.5f;  // Sc24, named by no code
  const float sc3 = P.Value(1, 3, 1);
  // Σc over the coded rows: 8 + 12 + 12 + 8 + 8 = 48; ratio 35/48.
  const double f = 35.0 / 48.0;
  const double want = 100.0 * (std::fabs(10 - 8 * f) + std::fabs(20 - 24 * f) + std::fabs(5 - 8 * f)) / 35;
  EXPECT_NEAR(cost(), want, 1e-4);
  EXPECT_NEAR(P.Value(1, 1, 1), 2 * f, 1e-6);
  EXPECT_NEAR(P.Value(1, 2, 1), 3 * f, 1e-6);
  EXPECT_NEAR(P.Value(1, 38, 1), 0.5 * f, 1e-6);
  EXPECT_NEAR(P.Value(1, 3, 1), sc3 * f, 1e-6);
  // A calculated sum of 0 leaves the scales alone.
  for (int i : integrated_intensities::Scale_Slots) P.Value(1, i, 1) = 0.0f;
  EXPECT_NEAR(cost(), 100.0 * 35 / 35, 1e-4);
  EXPECT_EQ(P.Value(1, 1, 1), 0.0f);
}

TEST_F(Cost, ReducedChiSquareByWeightingScheme) {
  auto& J = tables::Job_Controls;
  J.Accept_Was_Negative = true;
  auto& w = dimensions::Refinement_Arrays.WGHT(1).field;
  w = {0.0f, 0.1f, 0.5f, 0.2f, 0.3f, 0.4f, 0.5f};  // a b c d e f in 2..7
  struct Closing {
    double fo, fc, sigma, s;
  };
  const Closing g[] = {{10, 8, 1, 0.10}, {20, 24, 2, 0.20}, {5, 8, 1, 0.30}};
  auto chi2 = [&](int iwg) {
    double sum = 0;
    for (const auto& x : g) {
      double v = x.sigma * x.sigma, q = 1;
      if (iwg == 1) v = 2.0;
      if (iwg == 2) v += 0.04 * std::pow((x.fo + 2 * x.fc) / 3, 2);
      if (iwg == 3) {
        const double P = 0.5 * x.fo + 0.5 * x.fc;
        v += 0.3 + 0.4 * x.s + std::pow(0.1 * P, 2) + 0.5 * P;
        q = std::exp(0.2 * x.s * x.s);
      }
      sum += q * (x.fo - x.fc) * (x.fo - x.fc) / v;
    }
    return sum / 3;  // Nobserv 3, nothing refined
  };
  for (int iwg : {0, 1, 2, 3}) {
    tables::Pattern_Tables(1).Iwg = iwg;
    EXPECT_NEAR(cost(), chi2(iwg), 1e-5 * chi2(iwg)) << iwg;
  }
  // More refined parameters than observations: the divisor stays 1.
  tables::Pattern_Tables(1).Iwg = 0;
  for (int k = 1; k <= 5; ++k) st::Refine_Atom(1, k, k);
  searches::Clear_Config_Cost_Cache();
  EXPECT_NEAR(cost(), chi2(0) * 3, 1e-5 * chi2(0) * 3);
}

TEST_F(Cost, ProfilePointsPairEachWeightWithItsOwnReflection) {
  // B = 0.5: F² of the row with s is 4 exp(-s²), different for each row.
  tables::Atom_Tables(1).Value[4] = 0.5f;
  tables::Pattern_Tables(1).Ipr = -2;
  auto& pts = control_file::Profile_Intensity_Entries;
  // Point 1: reflections 1 to 3 of the file (rows Top..Top-2), weights 1, 2,
  // 3 in file order; point 2: reflection 5 alone.
  control_file::Profile_Intensity_Entry p1, p2;
  p1.V1 = 30, p1.V2 = 4, p1.V4 = 1, p1.V5 = 12.5f, p1.Count = 3, p1.Weights = {1, 2, 3};
  p1.Last_From_Top = Top - 2, p1.First_From_Top = Top;
  p2.V1 = 7, p2.V2 = 1, p2.V5 = 14.0f, p2.Count = 1, p2.Weights = {2};
  p2.Last_From_Top = p2.First_From_Top = Top - 4;
  pts = {p1, p2};
  control_file::Profile_Intensity_Count = 2;
  control_file::Profile_Intensity_Total = 37;
  control_file::Profile_Intensity_Mean = 2.5f;
  auto F2 = [](double s) { return 4 * std::exp(-s * s); };
  // Reflection 1 of the file (the top row, s 0.10) goes with weight 1.
  const double y1 = 2 * (1 * F2(0.10) + 2 * F2(0.15) + 3 * F2(0.20)), y2 = 2 * (2 * F2(0.30));
  EXPECT_NEAR(cost(), 100 * (std::fabs(30 - y1) + std::fabs(7 - y2)) / 37, 1e-4);
  EXPECT_NEAR(pts[0].V3, y1, 1e-5 * y1);
  EXPECT_NEAR(pts[1].V3, y2, 1e-5 * y2);
  // Chi-square with the points' own variances, over max(1, Npoi - Nre) = 2,
  // and over 1 when Nre passes Npoi.
  tables::Job_Controls.Accept_Was_Negative = true;
  const double chi = (30 - y1) * (30 - y1) / 4 + (7 - y2) * (7 - y2) / 1;
  EXPECT_NEAR(cost(), chi / 2, 1e-5 * chi);
  tables::Job_Controls.Nre = 5;
  EXPECT_NEAR(cost(), chi, 1e-5 * chi);
  tables::Job_Controls.Nre = 0;
  // The closed-form scale puts Σ ycal on Σ yobs, through Sc1 alone.
  tables::Job_Controls.Accept_Was_Negative = false;
  tables::Job_Controls.Nscalef = 1;
  cost();
  EXPECT_NEAR(pts[0].V3 + pts[1].V3, 37.0, 1e-4);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 2, 1), 3.0f);
  // The plot takes the points.
  cost(37.0f, true);
  EXPECT_EQ(tables::Pattern_Tables(1).Npts, 2);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.TXV(2, 1), 14.0f);
}

TEST(CostTypes, PhasesWithoutACostAreNamed) {
  st::Fresh();
  st::Phase(1, 1, 2.0f);
  std::string why;
  EXPECT_TRUE(searches::Config_Cost_Supported(1, 1, why));
  tables::Phase_Tables(1).Jbt = 2;
  EXPECT_FALSE(searches::Config_Cost_Supported(1, 1, why));
  EXPECT_EQ(why, " => Phase 1 (Jbt = 2): no configuration cost for this phase type");
  tables::Phase_Tables(1).Jbt = -10;
  tables::Integrated_Intensity_Tables(1, 1).Itypdata = 2;
  EXPECT_TRUE(searches::Config_Cost_Supported(1, 1, why));
  EXPECT_EQ(searches::Scale_Slot_Of_Code(-7), 20);
  EXPECT_EQ(searches::Scale_Slot_Of_Code(25), 1);
  EXPECT_EQ(searches::Scale_Slot_Of_Code(31), 1);
  st::Release();
}

}  // namespace

namespace {

// The cost's packed nuclear sums give the values of the integrated
// intensities' general sums, reflection by reflection, in an acentric and a
// centric group, with anomalous terms; an anisotropic atom takes the
// general sums.
TEST(CostSums, PackedAtomsGiveTheGeneralSums) {
  for (const char* group : {"P 21 21 21", "P 1 21/c 1"}) {
    st::Fresh(Top);
    st::Phase(1, 11, 2.0f, 0, group);
    auto& e = tables::Scattering_Tables(1, 1);
    const float c[9] = {6.0f, 10.0f, 3.0f, 2.0f, 2.0f, 30.0f, 1.0f, 0.5f, 1.2f};
    for (int q = 0; q < 9; ++q) e.Coeff[static_cast<std::size_t>(q + 1)] = c[q];
    e.Real1 = 0.2f, e.Real2 = 0.4f;
    for (int a = 1; a <= 11; ++a) {
      auto& at = tables::Atom_Tables(a);
      at.Value[1] = 0.071f * a, at.Value[2] = 0.13f * a + 0.02f, at.Value[3] = 0.29f * a, at.Value[4] = 0.1f * a;
    }
    std::vector<st::Row> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({1 + i % 4, -2 + i % 5, i / 5, 10.0f, 1.0f, 1, 0.05f + 0.01f * i});
    st::Rows(1, rows, Top);
    const float M[3][3] = {{0.04f, 0, 0}, {0, 0.04f, 0}, {0, 0, 0.04f}};
    integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, Top, Top - 39, M);
    for (bool aniso : {false, true}) {
      tables::Atom_Tables(3).Value[13] = aniso ? 0.004f : 0.0f;
      float cost = 0;
      searches::Calc_Config_Cost(1, 1, 0, Top, Top - 39, 400.0f, cost);
      const auto& R = dimensions::Refinement_Arrays;
      const auto& sym = tables::Phase_Symmetry_Tables(1);
      for (int r = Top; r > Top - 40; --r) {
        const float packed = R.FF(r, 1), a = R.ASFA(r, 1);
        const auto x = integrated_intensities::Indices_Of_Row(r, 1, 1);
        const float s = R.REFS(r, 4, 1);
        float general = 0;
        integrated_intensities::Sum_Atom_StrFactors(1, Top, r, 1, sym.Nsym, 11, 0, sym.Cen, x.h, s * s, general);
        EXPECT_NEAR(packed, general, 2e-6f * std::max(1.0f, general)) << group << " " << r;
        EXPECT_NEAR(a, R.ASFA(r, 1), 1e-5f) << group << " " << r;
      }
    }
    st::Release();
  }
}

}  // namespace


namespace {

// A magnetic phase (Jbt 1, P 1, one moment, k = (1/2, 0, 0)) rated without
// and with a domain set whose matrices are all the identity: the domains
// weigh the same value by their populations (in twin mode too), and the
// chiral partners of a set with chirality add the chiral value, exactly as
// the chiral fraction mixes the two hands of a phase without domains.
TEST(CostDomains, PopulationsWeighTheDomainsAndChiralPartners) {
  st::Fresh(Top);
  st::Phase(1, 1, 2.0f);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 1;
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.5f, 0.0f, 0.0f};
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.MagMat = 1;
  sym.Mag_Index[1][1] = 1;
  cell::Cell_Type c;
  cell::Set_Cell_Params({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, c);
  tables::Phase_Cell[1] = c;
  for (int i = 0; i < 3; ++i) {
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i)] = 5.0f;
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i + 3)] = 90.0f;
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  }
  tables::Vector_Equivalence[1].fill(0);
  auto& a = tables::Atom_Tables(1);
  a.N_t = 1, a.Mag = 1, a.Vek = 1;
  a.Value[6] = 1.0f, a.Value[7] = 2.0f, a.Value[8] = 0.5f, a.Value[10] = 0.7f;
  auto& e = tables::Scattering_Tables(2, 1);
  e = tables::Scattering_Entry{};
  e.Coeff[7] = 1.0f;  // D: a form factor of 1
  tables::Scattering_Tables.Atom_Mag_Species(1, 1) = 2;
  std::vector<st::Row> rows;
  for (int i = 0; i < 8; ++i) rows.push_back({i % 3, 1 + i % 2, i / 3, 1.0f, 1.0f, 1, 0.1f + 0.02f * i});
  st::Rows(1, rows, Top);
  // s of each row from its scattering vector h + k in the cell of 5 A.
  for (int i = 0; i < 8; ++i) {
    const int r = Top - i;
    const auto& x = rows[static_cast<std::size_t>(i)];
    dimensions::Refinement_Arrays.IHKL(r, 1) = 1;
    const float h = static_cast<float>(x.h) + 0.5f;
    dimensions::Refinement_Arrays.REFS(r, 4, 1) = std::sqrt((h * h + float(x.k * x.k + x.l * x.l)) / 100.0f);
  }
  const float M[3][3] = {{0.04f, 0, 0}, {0, 0.04f, 0}, {0, 0, 0.04f}};
  integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, Top, Top - 7, M);
  auto values = [&] {
    float cost = 0;
    searches::Calc_Config_Cost(1, 1, 0, Top, Top - 7, 8.0f, cost);
    std::vector<float> v;
    for (int r = Top; r > Top - 8; --r) v.push_back(dimensions::Refinement_Arrays.FF(r, 1));
    return v;
  };
  const auto plain = values();
  for (float v : plain) ASSERT_GT(v, 0.0f);
  auto& lines = tables::Phase_Line_Tables(1);
  lines.Chiral_Fraction_Flag = -1;
  tables::Phase_Parameters.Value(1, tables::Chiral_Fraction_Slot, 1) = 1.0f;
  const auto chiral = values();
  tables::Phase_Parameters.Value(1, tables::Chiral_Fraction_Slot, 1) = 0.25f;
  const auto mixed = values();
  lines.Chiral_Fraction_Flag = 0;
  ph.Domain_Set_Index = 1;
  auto& set = tables::Magnetic_Domain_Sets[1];
  set.nd = 3;
  for (int d = 1; d <= 3; ++d)
    for (int i = 0; i < 3; ++i) set.Rotation[static_cast<std::size_t>(d)][static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
  set.Population[1] = {0.5f, 0.1f}, set.Population[2] = {0.2f, 0.05f}, set.Population[3] = {0.05f, 0.1f};
  for (bool twin : {false, true}) {
    set.Twin = twin, set.Chirality = false;
    const auto dom = values();
    for (std::size_t r = 0; r < 8; ++r) EXPECT_NEAR(dom[r], 0.75f * plain[r], 1e-5f * std::fabs(plain[r]) + 1e-7f) << r << twin;
    set.Chirality = true;
    const auto both = values();
    for (std::size_t r = 0; r < 8; ++r) {
      EXPECT_NEAR(both[r], 0.75f * plain[r] + 0.25f * chiral[r], 1e-5f * std::fabs(plain[r]) + 1e-7f) << r << twin;
      EXPECT_NEAR(both[r], mixed[r], 1e-5f * std::fabs(plain[r]) + 1e-7f) << r << twin;
    }
  }
  st::Release();
}

}  // namespace

namespace {

// Flipping ratios of a Jbt 10 phase: each reflection's value is the ratio of
// the flipping-ratio kernel (a recorder here: 1 + 0.1 h + 0.01 k), compared
// as it stands: no scale factor, no CORR, no closed-form scale, and the
// observed sum is that of |R - 1|.
void ratio_kernel(const magnetic_factors::Orbital_Reflection& x, float& R) {
  const int r = x.reflection;
  const float* h = x.h;
  R = 1.0f + 0.1f * h[0] + 0.01f * h[1];
  dimensions::Refinement_Arrays.CORR(r, 1) = 7.0f;  // must not enter
}

TEST(CostTypes, FlippingRatiosAreRatedAsTheyStand) {
  st::Fresh(Top);
  st::Phase(1, 1, 2.0f);
  tables::Phase_Tables(1).Jbt = 10;
  tables::Integrated_Intensity_Tables(1, 1).Itypdata = 2;
  st::Rows(1, {{1, 0, 0, 1.25f, 0.01f, 1}, {0, 1, 0, 0.95f, 0.01f, 2}, {2, 1, 0, 1.20f, 0.01f, 1}}, Top);
  auto& P = tables::Phase_Parameters;
  P.Value(1, 1, 1) = 2.0f, P.Value(1, 2, 1) = 3.0f;
  tables::Job_Controls.Nscalef = 1;
  integrated_intensities::Kernels().Orbital = ratio_kernel;
  const float sobs = searches::detail::Window_Observed_Sum(1, 1, Top, Top - 2);
  EXPECT_NEAR(sobs, 0.25f + 0.05f + 0.20f, 1e-6f);
  float c = -1;
  searches::Calc_Config_Cost(1, 1, 0, Top, Top - 2, sobs, c);
  // Calculated 1.1, 1.01, 1.21.
  EXPECT_NEAR(c, 100.0f * (0.15f + 0.06f + 0.01f) / sobs, 1e-3f);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.FF(Top - 2, 1), 1.21f);
  EXPECT_FLOAT_EQ(P.Value(1, 1, 1), 2.0f);
  EXPECT_FLOAT_EQ(P.Value(1, 2, 1), 3.0f);
  integrated_intensities::Reset_Intensity_Kernels();
  tables::Job_Controls.Nscalef = 0;
  st::Release();
}

}  // namespace
