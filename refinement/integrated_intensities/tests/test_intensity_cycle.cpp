// The normal equations of the integrated intensities against central
// differences: VX = J^T W Δ and RJAC = J^T W J, with J the derivatives of
// every observation's summed calculated intensity, each parameter moved
// through every slot it drives with its multiplier. One table of fixtures:
// a group of rows, λ/2 companions with a refined fraction, three twin
// domains with two refined fractions, the weighting schemes and the
// variance factor. Also the refusals before cycle 1 and the stop when the
// companions do not fit.
#include "refinement/integrated_intensities/intensity_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "refinement/integrated_intensities/flipping_ratios.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/run_services/tests/stop_outcome.h"

using namespace qv;
using ii_test::Row;

namespace {

constexpr int MaxR = 60, NP = 6;

struct Case {
  const char* name;
  std::function<void()> setup;
  bool domains = false;
};

// Every slot that parameter k drives moves by m d.
void move(int k, double d) {
  for (int a = 1; a <= 6; ++a) {
    auto& at = tables::Atom_Tables(a);
    for (int s = 1; s <= 18; ++s)
      if (at.Number[static_cast<std::size_t>(s)] == k)
        at.Value[static_cast<std::size_t>(s)] += static_cast<float>(at.Code[static_cast<std::size_t>(s)] * d);
  }
  auto& P = tables::Phase_Parameters;
  for (int p = 1; p <= 2; ++p)
    for (int s = 1; s <= 40; ++s)
      if (P.Number(p, s, 1) == k) P.Value(p, s, 1) += static_cast<float>(P.Code(p, s, 1) * d);
}

struct Obs {
  double T, Fo, sigma, q;
};

// The observations of pattern 1 as the rows give them: E (FF CORR + f FF' CORR')
// summed over each group, read from the rows the routine filled.
std::vector<Obs> observations(bool domains) {
  auto& R = dimensions::Refinement_Arrays;
  std::vector<Obs> out;
  int base_c = MaxR;
  for (int p = 1; p <= tables::Job_Controls.Nph; ++p) base_c -= tables::Integrated_Intensity_Tables(p, 1).Int_Refl_Count;
  int companions = 0;
  for (int p = 1; p <= tables::Job_Controls.Nph; ++p) {
    const auto rows = integrated_intensities::Rows_Of_Phase(p, 1);
    const auto fr = integrated_intensities::Domain_Fractions(p, 1);
    const bool half = integrated_intensities::Half_Lambda_On(p, 1);
    const double f = tables::Phase_Parameters.Value(p, 35, 1);
    double T = 0;
    for (int r = rows.first; r >= rows.last; --r) {
      const int cod = std::abs(R.ICOD(r, 1)) != 0 ? std::abs(R.ICOD(r, 1)) : std::abs(R.IWW(r, 1));
      double E = domains ? integrated_intensities::Scale_Factor(p, 1, 1).value * fr[static_cast<std::size_t>(cod)].value
                         : integrated_intensities::Scale_Factor(p, 1, cod).value;
      if (R.ICOD(r, 1) == 0 && !half) E = 0;
      double t = double(R.FF(r, 1)) * R.CORR(r, 1);
      if (half && R.IWW(r, 1) != 0) {
        ++companions;
        const int c = base_c - companions;
        t += f * R.FF(c, 1) * R.CORR(c, 1);
      }
      T += E * t;
      const double Fo = R.FOBS(r, 1);
      if (Fo >= tables::Phase_Pattern_Tables(p, 1).RMub * R.SIGM(r, 1)) {
        out.push_back({T, Fo, R.SIGM(r, 1), R.REFS(r, 4, 1)});
        T = 0;
      } else if (Fo >= 0) {
        T = 0;
      }
    }
  }
  return out;
}

double weight(const Obs& o, int p) {
  const auto& pn = tables::Phase_Pattern_Tables(p, 1);
  const auto& it = tables::Integrated_Intensity_Tables(p, 1);
  double V = o.sigma * o.sigma, G = 1;
  switch (tables::Pattern_Tables(1).Iwg) {
    case 1: V = it.Mean_Variance; break;
    case 2: V = o.sigma * o.sigma + 0.01 * std::pow((2 * o.T + o.Fo) / 3, 2); break;
    case 3: {
      const auto& c = dimensions::Refinement_Arrays.WGHT(1).field;
      G = c[3] > 1e-4 ? std::exp(c[3] * o.q * o.q) : 1.0;
      const double I = c[6] * o.Fo + (1 - c[6]) * o.T;
      V = o.sigma * o.sigma + c[4] + c[5] * o.q + std::pow(c[1] * I, 2) + c[2] * I;
      break;
    }
    default: break;
  }
  if (pn.RMuc > 0.9f) V *= it.Variance_Factor;
  return G * pn.RMua / std::max(1e-10, V);
}

void run(bool domains, int npar) {
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= NP; ++i) {
    R.VX(i) = 0;
    for (int j = 1; j <= NP; ++j) R.RJAC(i, j) = 0;
  }
  if (domains)
    integrated_intensities::Calc_Integrated_Intensities_Domains(1, npar);
  else
    integrated_intensities::Calc_Integrated_Intensities(1, npar);
}

void base_job() {
  ii_test::Fresh(MaxR, 8);
  ii_test::Phase(1);
  tables::Phase_Line_Tables(1).Ext_Model = 1;
  // The cycle's derivatives take y as fixed when F² moves (no dy/dF² term):
  // a small extinction keeps that term well below the tolerance.
  tables::Phase_Parameters.Value(1, 13, 1) = 0.0005f;
  ii_test::Rows(1,
                {{1, 0, 0, 900, 30}, {0, 2, 0, 500, 20}, {1, 1, -1, -1, 5}, {1, 1, 1, -1, 5}, {0, 1, 1, 50, 6},
                 {2, 1, 0, 350, 15}, {1, 2, 3, 120, 8}, {3, 0, -2, 80, 6}, {0, 0, 2, 2, 40}},
                MaxR);
  ii_test::Refine_Atom(1, 1, 1, 1.0f);   // x of atom 1
  ii_test::Refine_Atom(3, 4, 2, 1.0f);   // Biso of atom 3
  ii_test::Refine_Phase(1, 1, 3, 1.0f);  // the scale
  ii_test::Refine_Phase(1, 13, 4, 1.0f); // extinction
  ii_test::Refine_Atom(2, 13, 5, 0.5f);  // beta11 of atom 2, multiplier 0.5
  ii_test::Refine_Atom(1, 3, 5, -1.0f);  // the same parameter drives z of atom 1
}

const std::vector<Case> cases = {
    {"group", [] {}},
    {"half-lambda", [] {
       auto& R = dimensions::Refinement_Arrays;
       R.IWW(MaxR, 1) = 1;
       R.IWW(MaxR - 5, 1) = 1;
       tables::Phase_Parameters.Value(1, 35, 1) = 0.1f;
       ii_test::Refine_Phase(1, 35, 6, 1.0f);
     }},
    {"twin-domains", [] {
       tables::Phase_Tables(1).N_Domains = 3;
       tables::Phase_Parameters.Value(1, 2, 1) = 0.5f;
       tables::Phase_Parameters.Value(1, 3, 1) = 0.3f;
       ii_test::Refine_Phase(1, 2, 6, 1.0f);
       tables::Phase_Parameters.Number(1, 13, 1) = 0;  // parameter 4 becomes the second fraction
       ii_test::Refine_Phase(1, 3, 4, 1.0f);
       auto& R = dimensions::Refinement_Arrays;
       R.ICOD(MaxR - 1, 1) = 2;
       R.ICOD(MaxR - 5, 1) = 3;
       R.ICOD(MaxR - 6, 1) = 2;
     }, true},
    {"iwg-1", [] {
       tables::Pattern_Tables(1).Iwg = 1;
       tables::Integrated_Intensity_Tables(1, 1).Mean_Variance = 150.0f;
     }},
    {"iwg-2", [] { tables::Pattern_Tables(1).Iwg = 2; }},
    {"iwg-3", [] {
       tables::Pattern_Tables(1).Iwg = 3;
       dimensions::Refinement_Arrays.WGHT(1).field = {0.0f, 0.03f, 0.5f, 2.0f, 4.0f, 10.0f, 0.4f};
     }},
    {"variance-factor", [] {
       tables::Phase_Pattern_Tables(1, 1).RMuc = 1.0f;
       tables::Integrated_Intensity_Tables(1, 1).Variance_Factor = 4.0f;
     }},
};

}  // namespace

TEST(IntegratedIntensities, NormalEquationsEqualCentralDifferences) {
  for (const auto& c : cases) {
    base_job();
    c.setup();
    const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
    run(c.domains, npar);
    auto& R = dimensions::Refinement_Arrays;
    std::vector<double> vx(NP + 1), rj((NP + 1) * (NP + 1));
    for (int i = 1; i <= npar; ++i) {
      vx[i] = R.VX(i);
      for (int j = i; j <= npar; ++j) rj[i * (NP + 1) + j] = R.RJAC(i, j);
    }
    const auto obs0 = observations(c.domains);
    // J by central differences.
    std::vector<std::vector<double>> J(obs0.size(), std::vector<double>(NP + 1, 0.0));
    for (int k = 1; k <= npar; ++k) {
      const double d = k == 4 ? 1e-4 : 1e-3;  // parameter 4 is 0.0005 (extinction) or a fraction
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
    double big_v = 0, big_r = 0;
    // av: the sums of |terms| of VX, the scale of its tolerance (VX sums
    // terms of both signs).
    std::vector<double> ev(NP + 1, 0.0), av(NP + 1, 0.0), er((NP + 1) * (NP + 1), 0.0);
    for (std::size_t o = 0; o < obs0.size(); ++o) {
      const double w = weight(obs0[o], 1), delta = obs0[o].Fo - obs0[o].T;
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
      EXPECT_NEAR(vx[i], ev[i], 1e-3 * std::max(av[i], 0.01 * big_v)) << c.name << " VX " << i;
      for (int j = i; j <= npar; ++j)
        EXPECT_NEAR(rj[i * (NP + 1) + j], er[i * (NP + 1) + j],
                    1e-3 * std::max(std::fabs(er[i * (NP + 1) + j]), 0.01 * big_r))
            << c.name << " RJAC " << i << "," << j;
    }
    EXPECT_GT(big_r, 0.0) << c.name;
    ii_test::Release();
  }
}

// The flipping-ratio simulation's O/C per phase, with the group rule.
TEST(IntegratedIntensities, SimulatedRatiosAreObservedOverCalculated) {
  base_job();
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  std::array<float, 16> ratios{};
  integrated_intensities::Simulate_Flipping_Ratios(1, ratios);
  const auto obs = observations(false);
  double O = 0, C = 0;
  for (const auto& o : obs) O += o.Fo, C += o.T;
  EXPECT_NEAR(ratios[0], O / C, 1e-5 * O / C);
  // Without a used observation the ratio is 0.
  for (int r = MaxR; r > MaxR - 9; --r) dimensions::Refinement_Arrays.FOBS(r, 1) = -1.0f;
  integrated_intensities::Simulate_Flipping_Ratios(1, ratios);
  EXPECT_EQ(ratios[0], 0.0f);
  ii_test::Release();
}

TEST(IntegratedIntensities, PhasesWithoutKernelAreRefusedNamingThem) {
  base_job();
  std::string why;
  EXPECT_TRUE(integrated_intensities::Check_Intensity_Phases(1, why));
  tables::Phase_Tables(1).Jbt = 2;
  EXPECT_FALSE(integrated_intensities::Check_Intensity_Phases(1, why));
  EXPECT_EQ(why, " => Pattern   1, phase   1: Jbt = 2 has no integrated-intensity kernel in this program");
  tables::Phase_Tables(1).Jbt = -4;
  EXPECT_FALSE(integrated_intensities::Check_Intensity_Phases(1, why));
  // The flipping ratios of a Jbt +-10 phase have their kernel.
  tables::Phase_Tables(1).Jbt = -10;
  tables::Integrated_Intensity_Tables(1, 1).Itypdata = 2;
  EXPECT_TRUE(integrated_intensities::Check_Intensity_Phases(1, why));
  ii_test::Release();
}

TEST(IntegratedIntensities, CompanionsThatDoNotFitStopNamingThePattern) {
  ii_test::Fresh(10, 8);
  ii_test::Phase(1);
  std::vector<Row> rows;
  for (int i = 0; i < 6; ++i) rows.push_back({1, 0, i, 100, 10, 1, 1});
  ii_test::Rows(1, rows, 10);
  tables::Phase_Parameters.Value(1, 35, 1) = 0.2f;
  const auto got = run_services_test::Outcome_Of([] { integrated_intensities::Calc_Integrated_Intensities(1, 0); });
  EXPECT_EQ(got.box, " => Pattern   1: 6 lambda/2 companions do not fit below its 6 reflections (MaxREFLX = 10): "
                     "increase MaxREFLX");
  ii_test::Release();
}
