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

// Rows outside a tabulated spectrum: the flux of the nearer end and one
// line for the pattern with their count, whatever their number.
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
                           " reflections of pattern   1 lie outside the tabulated spectrum"
                           " (the flux of its nearer end taken)";
  const auto at = sink.window.find(line);
  EXPECT_NE(at, std::string::npos) << sink.window;
  EXPECT_EQ(sink.window.find("Incident_Spectrum_Interpolate", at + 10), std::string::npos);
  for (int j = MaxR; j > MaxR - static_cast<int>(rows_of_job.size()); --j)
    EXPECT_TRUE(std::isfinite(dimensions::Refinement_Arrays.CORR(j, 1)));
  // The rows at 0.9 and 2.8 Å take the first and the last flux.
  const auto& L = tables::Laue_Tables;
  int ends = 0;
  for (int m = 0; m < L.N_Laue_Refl; ++m) {
    const auto q = static_cast<std::size_t>(m);
    if (L.Laue_Lambda[q] == 0.9f || L.Laue_Lambda[q] == 2.8f) {
      EXPECT_EQ(L.Laue_Flux[q], L.Laue_Lambda[q] < 1.0f ? 1.0f : 2.0f) << L.Laue_Lambda[q];
      ++ends;
    }
  }
  EXPECT_EQ(ends, 2);
  tables::Histogram_Wavelengths[1].clear();
  ii_test::Release();
}

// The kernels see the first row (in the order of the rows) assigned to each
// generated reflection, never the row numbered like the reflection: rows
// outside the pattern's block keep what they held, and the powder cycle's
// derivative store keeps its shape and contents.
TEST(LaueCycle, KernelsSeeTheFirstRowOfTheirReflectionOnly) {
  ii_test::Scratch_Work scratch;
  laue_job();
  auto& R = dimensions::Refinement_Arrays;
  const int first = MaxR - static_cast<int>(rows_of_job.size());  // rows 1..first belong to no phase
  for (int i = 1; i <= first; ++i) R.ASFA(i, 1) = R.BSFA(i, 1) = R.FHASEN(i, 1) = R.FF(i, 1) = -77.0f;
  const int o = R.DERSTO.extent(1), q = R.DERSTO.extent(2);
  for (int a = 1; a <= o; ++a)
    for (int b = 1; b <= q; ++b) R.DERSTO(a, b) = static_cast<float>(a - b);
  run(false, NP);
  const auto& L = tables::Laue_Tables;
  const auto& KR = L.Assigned[1];
  bool low = false;
  for (int r = 1; r <= L.Laue_Nref[1]; ++r) {
    int want = 0;
    for (int i = MaxR; i > first && want == 0; --i)
      if (KR[static_cast<std::size_t>(i)] == r) want = i;
    EXPECT_EQ(L.Laue_Row[L.Gen(r, 1)], want) << "generated reflection " << r;
    if (want != 0 && r <= first) low = true;
  }
  // Some assigned reflections are numbered like a foreign row, which the
  // kernels would fill if they were handed the reflection's number.
  EXPECT_TRUE(low);
  for (int i = 1; i <= first; ++i) {
    EXPECT_EQ(R.ASFA(i, 1), -77.0f) << i;
    EXPECT_EQ(R.BSFA(i, 1), -77.0f) << i;
    EXPECT_EQ(R.FHASEN(i, 1), -77.0f) << i;
    EXPECT_EQ(R.FF(i, 1), 0.0f) << i;  // cleared for the pattern, never filled
  }
  ASSERT_EQ(R.DERSTO.extent(1), o);
  ASSERT_EQ(R.DERSTO.extent(2), q);
  bool same = true;
  for (int a = 1; a <= o; ++a)
    for (int b = 1; b <= q; ++b) same = same && R.DERSTO(a, b) == static_cast<float>(a - b);
  EXPECT_TRUE(same);
  EXPECT_EQ(L.Laue_Derivatives.size(), static_cast<std::size_t>(L.Laue_Nref[1]) * NP);
  ii_test::Release();
}

namespace {

struct Cell {
  double a, b, c, beta;
};
constexpr Cell Cell_A{6, 7, 8, 100}, Cell_B{5.2, 8.4, 7.1, 94};

double stl_in(const Cell& z, int h, int k, int l) {
  const double be = z.beta * M_PI / 180.0;
  const double as = 1 / (z.a * std::sin(be)), bs = 1 / z.b, cs = 1 / (z.c * std::sin(be));
  return 0.5 * std::sqrt(std::pow(h * as, 2) + std::pow(k * bs, 2) + std::pow(l * cs, 2) -
                         2 * h * l * as * cs * std::cos(be));
}

// The rows of the second phase of the two-phase jobs.
const std::vector<Obs_Row> rows_b = {
    {1, 1, 0, 500, 25, 1.4f, 12}, {-1, -1, 0, 700, 30, 2.2f, 18}, {0, 1, 1, 260, 16, 1.0f, 7},
    {0, -1, 1, 310, 17, 2.9f, 22}, {2, 0, 0, 90, 10, 1.8f, 30},
};

// Phase p of pattern 1 (cell z, atoms after off, rows from row `top` down,
// the same atoms whatever p).
void laue_phase(int p, int off, const Cell& z, const std::vector<Obs_Row>& obs, int top) {
  ii_test::Phase(p, off);
  cell::Set_Cell_Params({static_cast<float>(z.a), static_cast<float>(z.b), static_cast<float>(z.c)},
                        {90, static_cast<float>(z.beta), 90}, tables::Phase_Cell[static_cast<std::size_t>(p)]);
  tables::Phase_Line_Tables(p).Ext_Model = 1;
  tables::Phase_Parameters.Value(p, 13, 1) = 2.0e-3f;
  tables::Phase_Parameters.Value(p, 1, 1) = p == 1 ? 0.8f : 1.3f;
  std::vector<Row> rows;
  for (const auto& r : obs) rows.push_back({r.h, r.k, r.l, r.fobs, r.sigma, r.cod});
  ii_test::Rows(p, rows, top);
  auto& R = dimensions::Refinement_Arrays;
  for (std::size_t i = 0; i < obs.size(); ++i) {
    const int j = top - static_cast<int>(i);
    R.Code_ph(j, 1) = p;
    const double s = stl_in(z, obs[i].h, obs[i].k, obs[i].l);
    R.REFS(j, 4, 1) = static_cast<float>(s);
    R.REFS(j, 5, 1) = obs[i].lambda;
    R.REFS(j, 3, 1) = static_cast<float>(1.0 / std::pow(s * obs[i].lambda, 2));
    R.BETI(j, 1) = obs[i].nu;
  }
}

// The Laue pattern 1 (and a second Laue pattern without rows), its
// spectrum and efficiency.
void laue_patterns() {
  for (int n = 1; n <= 2; ++n) {
    auto& P = tables::Pattern_Tables(n);
    P.Uni = 10;
    P.Laue_Multiphase = true;  // each row names its phase
    P.Thmin = 0.02f;
    P.Thmax = 0.45f;
    P.Step = 0.002f;
    P.Lambda_min = 0.8f;
    P.Lambda_max = 3.2f;
    P.Lambda_norm = 1.7f;
    P.Inc_Spect = 1;
    P.Det_Eff = 1;
  }
  auto& G = tables::Global_Parameters;
  G.Value(41, 1) = 0.2f, G.Value(42, 1) = -0.1f;
  G.Value(1, 1) = 0.1f, G.Value(2, 1) = 0.03f;
}

void fresh_two_patterns() {
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {4000, MaxR, 10, 4, 2};
  dimensions::Allocate_Refinement_Arrays();
  tables::Extinction_Warning = {};
  tables::Integrated_Intensity_Tables = tables::Integrated_Intensity_Tables_Type{};
  tables::Control_File_Head.W_PAT[2] = 1.0f;
}

struct Row_Result {
  float FF, CORR, lambda, flux;
};

// FF and CORR of rows top .. top - count + 1, with the Laue list entries
// m0 + 1 .. of the same rows.
std::vector<Row_Result> results(int top, int count, int m0) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& L = tables::Laue_Tables;
  std::vector<Row_Result> out;
  for (int i = 0; i < count; ++i) {
    const auto m = static_cast<std::size_t>(m0 + i);
    out.push_back({R.FF(top - i, 1), R.CORR(top - i, 1), m < L.Laue_Lambda.size() ? L.Laue_Lambda[m] : -1.0f,
                   m < L.Laue_Flux.size() ? L.Laue_Flux[m] : -1.0f});
  }
  return out;
}

std::vector<Row_Result> run_job(const std::function<void()>& build, int top, int count, int m0, int& counted) {
  fresh_two_patterns();
  build();
  laue_patterns();
  tables::Run_Dimensions.NPATT = 2;
  {
    run_services_test::Recording_Sink quiet;
    integrated_intensities::Prepare_Laue_Reflections();
    integrated_intensities::Calc_Laue_Intensities(1, 0);
  }
  counted = tables::Laue_Tables.N_Laue_Refl;
  return results(top, count, m0);
}

}  // namespace

// Two Laue phases: each row gets what a job of its phase alone gives it,
// the Laue lists hold every row of the pattern in the order of the rows,
// and a phase flagged through another pattern keeps its rank (the lists
// of the phase that follows it are its own).
TEST(LaueCycle, TwoPhasesKeepTheirOwnListsAndRank) {
  ii_test::Scratch_Work scratch;
  const int na = static_cast<int>(rows_of_job.size()), nb = static_cast<int>(rows_b.size());
  int ca = 0, cb = 0, c2 = 0;
  // Each phase alone, as phase 1.
  const auto alone_a = run_job([&] { laue_phase(1, 0, Cell_A, rows_of_job, MaxR); }, MaxR, na, 0, ca);
  const auto alone_b = run_job([&] { laue_phase(1, 0, Cell_B, rows_b, MaxR); }, MaxR, nb, 0, cb);
  ASSERT_EQ(ca, 9);  // the excluded row is not counted
  ASSERT_EQ(cb, nb);
  for (const auto& r : alone_b) ASSERT_GT(r.FF, 0.0f);

  // Both phases in pattern 1: phase 2's rows follow phase 1's.
  const auto both = run_job(
      [&] {
        laue_phase(1, 0, Cell_A, rows_of_job, MaxR);
        laue_phase(2, 3, Cell_B, rows_b, MaxR - na);
      },
      MaxR, na + nb, 0, c2);
  EXPECT_EQ(c2, ca + cb);
  auto same = [](const Row_Result& got, const Row_Result& want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.FF, want.FF) << what;
    EXPECT_FLOAT_EQ(got.CORR, want.CORR) << what;
  };
  auto at = [](int i) { return static_cast<std::size_t>(i); };
  for (int i = 0; i < na; ++i) same(both[at(i)], alone_a[at(i)], "A row " + std::to_string(i));
  for (int i = 0; i < nb; ++i) same(both[at(na + i)], alone_b[at(i)], "B row " + std::to_string(i));
  const auto& L = tables::Laue_Tables;
  ASSERT_GE(L.Laue_Lambda.size(), static_cast<std::size_t>(ca + cb));
  for (int i = 0; i < nb; ++i) {
    EXPECT_EQ(L.Laue_Lambda[static_cast<std::size_t>(ca + i)], rows_b[static_cast<std::size_t>(i)].lambda) << i;
    EXPECT_FLOAT_EQ(L.Laue_Flux[static_cast<std::size_t>(ca + i)], alone_b[static_cast<std::size_t>(i)].flux) << i;
  }
  EXPECT_EQ(L.Laue_Lambda[0], rows_of_job[0].lambda);  // phase 1's first row kept

  // Phase 1 flagged through pattern 2 only: pattern 1 holds phase 2 alone,
  // which must read its own generated list (rank 2), not phase 1's.
  const auto flagged = run_job(
      [&] {
        laue_phase(1, 0, Cell_A, {}, MaxR);
        laue_phase(2, 3, Cell_B, rows_b, MaxR);
        tables::Phase_Pattern_Tables(1, 1).Contribution = 0;
        tables::Phase_Pattern_Tables(1, 2).Contribution = 1;
        tables::Phase_Pattern_Tables(1, 2).Irf = 4;
      },
      MaxR, nb, 0, c2);
  EXPECT_EQ(tables::Laue_Tables.Laue_Rank[2], 2);
  EXPECT_EQ(c2, cb);
  for (int i = 0; i < nb; ++i) same(flagged[at(i)], alone_b[at(i)], "flagged B row " + std::to_string(i));
  ii_test::Release();
}
