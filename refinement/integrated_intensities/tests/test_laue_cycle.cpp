// The normal equations of the Laue intensities against central differences:
// VX = J^T W Δ and RJAC = J^T W J with J the derivatives of every
// observation's summed calculated intensity, each parameter moved through
// every slot it drives. The job: equivalents of a few reflections observed
// at several wavelengths (rows that share one generated reflection), a
// group across a row without a generated reflection, an excluded row, the
// spectrum, efficiency and extinction refined beside coordinates, a B and
// the scale; the same for the twin-domain variant. Also what the rows keep
// of their generated reflection, the Laue lists, the scale estimate and
// the phases refused before cycle 1.
#include "refinement/integrated_intensities/laue_cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/laue_reflections.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/tables/laue_tables.h"

using namespace qv;
using ii_test::Row;

namespace {

constexpr int MaxR = 40, NP = 8;

double stl(int h, int k, int l) {
  const double a = 6, b = 7, c = 8, be = 100.0 * M_PI / 180.0;
  const double as = 1 / (a * std::sin(be)), bs = 1 / b, cs = 1 / (c * std::sin(be));
  return 0.5 * std::sqrt(std::pow(h * as, 2) + std::pow(k * bs, 2) + std::pow(l * cs, 2) +
                         2 * h * l * as * cs * -std::cos(be));
}

struct Obs_Row {
  int h, k, l;
  float fobs, sigma, lambda, nu;
  int cod = 1;
};

// Rows of phase 1 from MaxR down: equivalents of (1 0 0), (0 2 0), (1 1 1),
// (2 1 0) at several wavelengths; rows 3 and 4 a group closed by row 6
// across row 5, which the test leaves without a generated reflection; row
// 8 excluded.
const std::vector<Obs_Row> rows_of_job = {
    {1, 0, 0, 900, 30, 1.2f, 10},   {-1, 0, 0, 1400, 40, 2.1f, 25},  {1, 1, 1, -1, 5, 1.6f, 5},
    {-1, -1, -1, -1, 5, 2.4f, 15},  {0, 2, 0, 80, 9, 1.9f, 20},      {0, -2, 0, 350, 15, 1.1f, 35},
    {2, 1, 0, 420, 20, 2.8f, 12},   {-2, -1, 0, 60, 12, 1.5f, 8, 0}, {2, 1, 0, 300, 18, 1.3f, 30},
    {1, -1, 1, 210, 14, 0.9f, 40},
};

void laue_job() {
  ii_test::Fresh(MaxR, 10);
  ii_test::Phase(1);
  tables::Run_Dimensions.NPATT = 1;
  cell::Set_Cell_Params({6, 7, 8}, {90, 100, 90}, tables::Phase_Cell[1]);
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 10;
  P.Thmin = 0.02f;
  P.Thmax = 0.45f;
  P.Step = 0.002f;
  P.Lambda_min = 0.8f;
  P.Lambda_max = 3.2f;
  P.Lambda_norm = 1.7f;
  P.Inc_Spect = 1;
  P.Det_Eff = 1;
  auto& G = tables::Global_Parameters;
  G.Value(41, 1) = 0.2f, G.Value(42, 1) = -0.1f;  // the spectrum
  G.Value(1, 1) = 0.1f, G.Value(2, 1) = 0.03f;    // the efficiency
  tables::Phase_Line_Tables(1).Ext_Model = 1;
  // The cycle takes y as fixed when F² moves: a small extinction keeps
  // that term below the tolerance.
  tables::Phase_Parameters.Value(1, 13, 1) = 2.0e-5f;
  std::vector<Row> rows;
  for (const auto& r : rows_of_job) rows.push_back({r.h, r.k, r.l, r.fobs, r.sigma, r.cod});
  ii_test::Rows(1, rows, MaxR);
  auto& R = dimensions::Refinement_Arrays;
  for (std::size_t i = 0; i < rows_of_job.size(); ++i) {
    const int j = MaxR - static_cast<int>(i);
    const auto& o = rows_of_job[i];
    const double s = stl(o.h, o.k, o.l);
    R.REFS(j, 4, 1) = static_cast<float>(s);
    R.REFS(j, 5, 1) = o.lambda;
    R.REFS(j, 3, 1) = static_cast<float>(1.0 / std::pow(s * o.lambda, 2));
    R.BETI(j, 1) = o.nu;
  }
  run_services_test::Recording_Sink quiet;
  integrated_intensities::Prepare_Laue_Reflections();
  tables::Laue_Tables.Assigned[1][MaxR - 4] = 0;  // row 5: no generated reflection
  ii_test::Refine_Atom(1, 1, 1, 1.0f);    // x of atom 1
  ii_test::Refine_Atom(3, 4, 2, 1.0f);    // Biso of atom 3
  ii_test::Refine_Phase(1, 1, 3, 1.0f);   // the scale
  ii_test::Refine_Atom(2, 13, 5, 0.5f);   // beta11 of atom 2, multiplier 0.5
  ii_test::Refine_Atom(1, 3, 5, -1.0f);   // the same parameter drives z of atom 1
  auto refine_global = [](int slot, int k, float m) {
    tables::Global_Parameters.Number(slot, 1) = k;
    tables::Global_Parameters.Code(slot, 1) = m;
    auto& J = tables::Job_Controls;
    J.Number_Of_Refined_Parameters = std::max(J.Number_Of_Refined_Parameters, k);
  };
  refine_global(41, 6, 1.0f);  // c1 of the spectrum
  refine_global(42, 7, 2.0f);  // c2, multiplier 2
  refine_global(1, 8, 1.0f);   // e1 of the efficiency
  refine_global(2, 4, 1.0f);   // e2
}

void move(int k, double d) {
  for (int a = 1; a <= 3; ++a) {
    auto& at = tables::Atom_Tables(a);
    for (int s = 1; s <= 18; ++s)
      if (at.Number[static_cast<std::size_t>(s)] == k)
        at.Value[static_cast<std::size_t>(s)] += static_cast<float>(at.Code[static_cast<std::size_t>(s)] * d);
  }
  auto& P = tables::Phase_Parameters;
  for (int s = 1; s <= 40; ++s)
    if (P.Number(1, s, 1) == k) P.Value(1, s, 1) += static_cast<float>(P.Code(1, s, 1) * d);
  auto& G = tables::Global_Parameters;
  for (int s = 1; s <= 100; ++s)
    if (G.Number(s, 1) == k) G.Value(s, 1) += static_cast<float>(G.Code(s, 1) * d);
}

struct Obs {
  double T, Fo, sigma, q;
};

// The observations as the rows give them: E FF CORR summed over each group,
// the rows without a generated reflection passed over (every row in the
// twin-domain variant, whose scale is S f(d)).
std::vector<Obs> observations(bool domains) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& KR = tables::Laue_Tables.Assigned[1];
  const auto fr = integrated_intensities::Domain_Fractions(1, 1);
  std::vector<Obs> out;
  double T = 0;
  for (int r = MaxR; r > MaxR - static_cast<int>(rows_of_job.size()); --r) {
    if (!domains && KR[static_cast<std::size_t>(r)] == 0) continue;
    const int c = std::abs(R.ICOD(r, 1));
    const double E = c == 0 ? 0.0
                     : domains ? integrated_intensities::Scale_Factor(1, 1, 1).value * fr[static_cast<std::size_t>(c)].value
                               : integrated_intensities::Scale_Factor(1, 1, c).value;
    T += E * R.FF(r, 1) * R.CORR(r, 1);
    const double Fo = R.FOBS(r, 1);
    if (Fo >= tables::Phase_Pattern_Tables(1, 1).RMub * R.SIGM(r, 1)) {
      out.push_back({T, Fo, R.SIGM(r, 1), R.REFS(r, 4, 1)});
      T = 0;
    } else if (Fo >= 0) {
      T = 0;
    }
  }
  return out;
}

double weight(const Obs& o) {
  const auto& pn = tables::Phase_Pattern_Tables(1, 1);
  const auto& it = tables::Integrated_Intensity_Tables(1, 1);
  double V = o.sigma * o.sigma;
  if (tables::Pattern_Tables(1).Iwg == 2) V += 0.01 * std::pow((2 * o.T + o.Fo) / 3, 2);
  if (pn.RMuc > 0.9f) V *= it.Variance_Factor;
  return pn.RMua / std::max(1e-10, V);
}

void run(bool domains, int npar) {
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= NP; ++i) {
    R.VX(i) = 0;
    for (int j = 1; j <= NP; ++j) R.RJAC(i, j) = 0;
  }
  run_services_test::Recording_Sink quiet;
  if (domains)
    integrated_intensities::Calc_Laue_Intensities_Domains(1, npar);
  else
    integrated_intensities::Calc_Laue_Intensities(1, npar);
}

struct Case {
  const char* name;
  std::function<void()> setup;
  bool domains = false;
};

const std::vector<Case> cases = {
    {"plain", [] {}},
    {"iwg-2-and-variance-factor", [] {
       tables::Pattern_Tables(1).Iwg = 2;
       tables::Phase_Pattern_Tables(1, 1).RMuc = 1.0f;
       tables::Integrated_Intensity_Tables(1, 1).Variance_Factor = 3.0f;
     }},
    // The extinction refined (parameter 4) with the structure fixed: y then
    // moves with nothing else.
    {"extinction", [] {
       tables::Global_Parameters.Number(2, 1) = 0;
       tables::Phase_Parameters.Value(1, 13, 1) = 0.02f;
       ii_test::Refine_Phase(1, 13, 4, 1.0f);
       for (int a = 1; a <= 3; ++a)
         for (auto& k : tables::Atom_Tables(a).Number) k = 0;
     }},
    {"twin-domains", [] {
       tables::Phase_Tables(1).N_Domains = 2;
       tables::Phase_Parameters.Value(1, 2, 1) = 0.6f;
       ii_test::Refine_Phase(1, 2, 6, 1.0f);  // parameter 6 becomes the first fraction
       tables::Global_Parameters.Number(41, 1) = 0;
       auto& R = dimensions::Refinement_Arrays;
       R.ICOD(MaxR - 1, 1) = 2;
       R.ICOD(MaxR - 6, 1) = 2;
     }, true},
};

}  // namespace

TEST(LaueCycle, NormalEquationsEqualCentralDifferences) {
  ii_test::Scratch_Work scratch;
  for (const auto& c : cases) {
    laue_job();
    c.setup();
    const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
    ASSERT_EQ(npar, NP);
    run(c.domains, npar);
    auto& R = dimensions::Refinement_Arrays;
    std::vector<double> vx(NP + 1), rj((NP + 1) * (NP + 1));
    for (int i = 1; i <= npar; ++i) {
      vx[i] = R.VX(i);
      for (int j = i; j <= npar; ++j) rj[i * (NP + 1) + j] = R.RJAC(i, j);
    }
    const auto obs0 = observations(c.domains);
    ASSERT_GE(obs0.size(), 6u) << c.name;
    std::vector<std::vector<double>> J(obs0.size(), std::vector<double>(NP + 1, 0.0));
    for (int k = 1; k <= npar; ++k) {
      const double d = 1e-3;
      move(k, d);
      run(c.domains, 0);
      const auto up = observations(c.domains);
      move(k, -2 * d);
      run(c.domains, 0);
      const auto down = observations(c.domains);
      move(k, d);
      for (std::size_t o = 0; o < obs0.size(); ++o) J[o][static_cast<std::size_t>(k)] = (up[o].T - down[o].T) / (2 * d);
    }
    run(c.domains, 0);
    std::vector<double> ev(NP + 1, 0.0), av(NP + 1, 0.0), er((NP + 1) * (NP + 1), 0.0);
    double big_v = 0, big_r = 0;
    for (std::size_t o = 0; o < obs0.size(); ++o) {
      const double w = weight(obs0[o]), delta = obs0[o].Fo - obs0[o].T;
      for (int i = 1; i <= npar; ++i) {
        ev[i] += w * J[o][i] * delta;
        av[i] += std::fabs(w * J[o][i] * delta);
        for (int j = i; j <= npar; ++j) er[i * (NP + 1) + j] += w * J[o][i] * J[o][j];
      }
    }
    for (int i = 1; i <= npar; ++i) {
      big_v = std::max(big_v, std::fabs(ev[i]));
      for (int j = i; j <= npar; ++j) big_r = std::max(big_r, std::fabs(er[i * (NP + 1) + j]));
    }
    for (int i = 1; i <= npar; ++i) {
      EXPECT_NEAR(vx[i], ev[i], 2e-3 * std::max(av[i], 0.01 * big_v)) << c.name << " VX " << i;
      for (int j = i; j <= npar; ++j)
        EXPECT_NEAR(rj[i * (NP + 1) + j], er[i * (NP + 1) + j],
                    2e-3 * std::max(std::fabs(er[i * (NP + 1) + j]), 0.01 * big_r))
            << c.name << " RJAC " << i << "," << j;
    }
    EXPECT_GT(big_r, 0.0) << c.name;
    ii_test::Release();
  }
}

// Rows that share a generated reflection share F² and differ through CORR;
// they keep its A, B, phase and magnetic part; the row without a generated
// reflection and the excluded row; the Laue lists in processing order.
TEST(LaueCycle, RowsKeepTheirGeneratedReflection) {
  ii_test::Scratch_Work scratch;
  laue_job();
  run(false, 0);
  auto& R = dimensions::Refinement_Arrays;
  const auto& L = tables::Laue_Tables;
  const auto& KR = L.Assigned[1];
  EXPECT_EQ(KR[MaxR], KR[MaxR - 1]);
  EXPECT_GT(R.FF(MaxR, 1), 0.0f);
  EXPECT_EQ(R.FF(MaxR, 1), R.FF(MaxR - 1, 1));
  EXPECT_NE(R.CORR(MaxR, 1), R.CORR(MaxR - 1, 1));
  EXPECT_EQ(R.ASFA(MaxR, 1), R.ASFA(MaxR - 1, 1));
  EXPECT_EQ(R.FHASEN(MaxR, 1), R.FHASEN(MaxR - 1, 1));
  EXPECT_EQ(R.FF(MaxR - 4, 1), 0.0f);  // passed over
  EXPECT_EQ(R.FF(MaxR - 7, 1), 0.0f);  // excluded
  EXPECT_EQ(R.CORR(MaxR - 7, 1), 1.0f);
  // Eight rows counted (one passed over, one excluded), in the order of the rows.
  ASSERT_EQ(L.N_Laue_Refl, 8);
  EXPECT_FLOAT_EQ(L.Laue_Lambda[0], 1.2f);
  EXPECT_FLOAT_EQ(L.Laue_Lambda[1], 2.1f);
  EXPECT_FLOAT_EQ(L.Laue_Lambda[4], 1.1f);
  EXPECT_EQ(L.Laue_Refl_Hkl[0], L.Laue_Refl_Hkl[1]);
  EXPECT_EQ(L.Laue_Derivatives.size(), 0u);  // no parameter: an empty store
  ii_test::Release();
}

TEST(LaueCycle, ScaleEstimateAndRefusedPhases) {
  ii_test::Scratch_Work scratch;
  laue_job();
  std::array<float, 16> ratios{};
  {
    run_services_test::Recording_Sink quiet;
    integrated_intensities::Estimate_Laue_Scale_Factors(1, ratios);
  }
  // The observed over the calculated sums of the used observations.
  auto& R = dimensions::Refinement_Arrays;
  double O = 0, C = 0, T = 0;
  for (int r = MaxR; r > MaxR - static_cast<int>(rows_of_job.size()); --r) {
    T += integrated_intensities::Scale_Factor(1, 1, std::abs(R.ICOD(r, 1))).value * R.FF(r, 1) * R.CORR(r, 1);
    if (R.FOBS(r, 1) >= 0) {
      O += R.FOBS(r, 1);
      C += T;
      T = 0;
    }
  }
  EXPECT_NEAR(ratios[0], O / C, 1e-5 * O / C);
  for (int r = MaxR; r > MaxR - static_cast<int>(rows_of_job.size()); --r) R.FOBS(r, 1) = -1.0f;
  integrated_intensities::Estimate_Laue_Scale_Factors(1, ratios);
  EXPECT_EQ(ratios[0], 0.0f);
  std::string why;
  EXPECT_TRUE(integrated_intensities::Check_Laue_Phases(1, why));
  tables::Phase_Tables(1).Jbt = 15;
  EXPECT_FALSE(integrated_intensities::Check_Laue_Phases(1, why));
  EXPECT_EQ(why, " => Pattern   1, phase   1: Jbt = 15 has no Laue-intensity kernel in this program");
  ii_test::Release();
}

// Rows outside a tabulated spectrum: flux 1 and one line for the pattern
// with their count, whatever their number.
TEST(LaueCycle, RowsOutsideTheTabulatedSpectrumGiveOneLine) {
  ii_test::Scratch_Work scratch;
  laue_job();
  auto& P = tables::Pattern_Tables(1);
  P.Inc_Spect = 3;
  tables::Histogram_Wavelengths[1] = {0.0f, 1.0f, 1.8f, 2.6f};
  for (int i = 0; i < 3; ++i) tables::Global_Parameters.Value(41 + i, 1) = 1.0f + 0.5f * static_cast<float>(i);
  int outside = 0;
  for (std::size_t i = 0; i < rows_of_job.size(); ++i) {
    const int j = MaxR - static_cast<int>(i);
    if (tables::Laue_Tables.Assigned[1][static_cast<std::size_t>(j)] == 0 || rows_of_job[i].cod == 0) continue;
    outside += rows_of_job[i].lambda < 1.0f || rows_of_job[i].lambda > 2.6f;
  }
  ASSERT_GT(outside, 1);
  run_services_test::Recording_Sink sink;
  integrated_intensities::Calc_Laue_Intensities(1, 0);
  const std::string line = "Error in Incident_Spectrum_Interpolate: " + std::to_string(outside) +
                           " reflections of pattern   1 lie outside the tabulated spectrum (flux 1.0 taken)";
  const auto at = sink.window.find(line);
  EXPECT_NE(at, std::string::npos) << sink.window;
  EXPECT_EQ(sink.window.find("Incident_Spectrum_Interpolate", at + 10), std::string::npos);
  for (int j = MaxR; j > MaxR - static_cast<int>(rows_of_job.size()); --j)
    EXPECT_TRUE(std::isfinite(dimensions::Refinement_Arrays.CORR(j, 1)));
  tables::Histogram_Wavelengths[1].clear();
  ii_test::Release();
}
