// The analysis of the refinement: effective numbers of reflections, the
// expected Rp from simulated counting noise, the classes and correlations of
// the refined parameters, the advice, zero divisors and the archive keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "platform/runtime/edit_format.h"
#include "refinement/results/refinement_analysis.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_symmetry_tables.h"

using namespace qv;

namespace {

struct Analysis {
  test::Final_Job job;
  test::Listing_Files files;
  std::array<float, 17> chi2{}, bragg{}, rf{}, frac{};
  explicit Analysis(std::vector<test::Peak> peaks, int nph = 1)
      : job(600, std::move(peaks), 10.0f, 0.01f) {
    tables::Job_Controls.Nph = nph;
    tables::Job_Controls.Rpa = 1;
    auto& St = tables::Pattern_Statistics[1];
    St = {};
    St.A.SumYobs = 1.0e5f;
    St.A.SumYnet = 5.0e4f;
    St.A.Rp = 6.0f;
    St.A.Conv_Rp = 9.0f;
    St.A.Chi2 = 1.5f;
    St.Scor = 2.25f;
    for (int p = 1; p <= nph; ++p) {
      auto& pp = tables::Phase_Pattern_Tables(p, 1);
      pp.Contribution = 1;
      pp.Nref = 0;
      frac[static_cast<std::size_t>(p)] = 100.0f;
      bragg[static_cast<std::size_t>(p)] = 4.0f;
      rf[static_cast<std::size_t>(p)] = 3.0f;
      tables::Phase_Symmetry_Tables(p).Nsym = 4;
      tables::Phase_Cell[static_cast<std::size_t>(p)].Volume = 100.0f;
    }
    for (const auto& q : job.peaks) ++tables::Phase_Pattern_Tables(q.phase, 1).Nref;
  }
  void run(int npar) {
    results::Analyse_Refinement(1, tables::Job_Controls.Nph, npar, chi2.data(), bragg.data(), rf.data(), frac.data());
  }
  std::vector<std::string> sum() { return files.lines(8); }
  // The number after `label` on the first line holding it.
  float value_after(const std::string& label) {
    for (const auto& l : sum()) {
      const auto at = l.find(label);
      if (at != std::string::npos) return std::stof(l.substr(at + label.size()));
    }
    ADD_FAILURE() << "no line with " << label;
    return -1;
  }
  bool has(const std::string& text) {
    for (const auto& l : sum())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

// Reflections more than one FWHM apart in one phase count one each; two
// phases of equal weight at one position count half each; a reflection near
// an excluded region is left out but still counts as a neighbour.
TEST(RefinementAnalysis, EffectiveNumbersOfReflections) {
  {
    Analysis a({{11.0f, 0.1f, 50, 1, 0, 0}, {11.5f, 0.1f, 50, 1, 1, 0}, {12.0f, 0.1f, 50, 1, 1, 1}, {13.0f, 0.1f, 50, 2, 0, 0}});
    a.run(1);
    EXPECT_EQ(a.value_after("reflections: "), 4.0f);
    EXPECT_FLOAT_EQ(a.value_after("at level p=1.00  :"), 4.0f);
    EXPECT_FLOAT_EQ(a.value_after("at level p=0.50  :"), 4.0f);
    EXPECT_FLOAT_EQ(a.value_after("at level p=0.25  :"), 4.0f);
    EXPECT_FLOAT_EQ(a.frac[1], 1.0f);
  }
  {
    Analysis a({{11.0f, 0.1f, 50, 1, 0, 0, 1, 1}, {11.0f, 0.1f, 50, 1, 0, 0, 1, 2}}, 2);
    a.run(1);
    EXPECT_FLOAT_EQ(a.frac[1], 0.5f);
    EXPECT_FLOAT_EQ(a.value_after("at level p=1.00  :"), 1.0f);
    EXPECT_FLOAT_EQ(a.value_after("at level p=0.25  :"), 1.0f);
    const auto lines = a.sum();
    int rows = 0;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
      float e1 = 0;
      int ph = 0, ni = 0, np = 0, nr = 0;
      float c = 0, e2 = 0, e3 = 0;
      if (lines[k].size() == 62 &&
          runtime::Read_Internal(lines[k], "(1X,I5,F8.2,3I8,3F8.2)", {ph, c, ni, np, nr, e1, e2, e3}) == runtime::Io_Ok &&
          nr == 1) {
        EXPECT_FLOAT_EQ(c, 50.0f);
        EXPECT_FLOAT_EQ(e1, 0.5f);
        ++rows;
      }
    }
    EXPECT_EQ(rows, 2);
  }
  {
    // The first reflection lies within Wdt x multiplier x FWHM of the
    // excluded region: out of N_ind, but a neighbour of the second.
    Analysis a({{11.28f, 0.1f, 50, 1, 0, 0}, {11.35f, 0.1f, 50, 1, 1, 0}});
    auto& P = tables::Pattern_Tables(1);
    P.Nex = 1;
    P.LowT[1] = 10.0f;
    P.HighT[1] = 10.5f;
    P.Dum_Pattern_Factor = 1.0f;
    a.run(1);
    EXPECT_EQ(a.value_after("reflections: "), 1.0f);
    EXPECT_FLOAT_EQ(a.value_after("at level p=1.00  :"), 0.5f);
    EXPECT_FLOAT_EQ(a.value_after("at level p=0.25  :"), 1.0f);
  }
}

// With a seed the block repeats; over 200 seeds the mean expected Rp is
// 100 sum E|Y - k| / sum Y, k Poisson of mean Y (VAR = Y), E summed exactly.
TEST(RefinementAnalysis, ExpectedRpFromPoissonNoise) {
  Analysis a({{11.0f, 0.3f, 500, 1, 0, 0}, {13.0f, 0.3f, 800, 1, 1, 0}});
  auto& R = dimensions::Refinement_Arrays;
  double sumy = 0, expected = 0;
  for (int i = 1; i <= a.job.npts; ++i) {
    const double y = std::round(R.Y(i, 1));
    R.Y(i, 1) = R.VAR(i, 1) = static_cast<float>(y);
    sumy += y;
    // E|y - k| by the Poisson probabilities.
    double e = 0;
    const int lo = std::max(0, static_cast<int>(y - 20.0 * std::sqrt(y) - 20.0));
    const int hi = static_cast<int>(y + 20.0 * std::sqrt(y) + 20.0);
    for (int k = lo; k <= hi; ++k) {
      const double lp = y > 0 ? k * std::log(y) - y - std::lgamma(k + 1.0) : (k == 0 ? 0.0 : -1.0e300);
      e += std::exp(lp) * std::fabs(y - k);
    }
    expected += e;
  }
  tables::Pattern_Statistics[1].A.SumYobs = static_cast<float>(sumy);
  const double want = 100.0 * expected / sumy;
  double mean = 0;
  results::Analysis_Seed = {4711, 1};
  a.run(1);
  const auto first = a.sum();
  const float rp0 = a.value_after("background uncorrected): ");
  {
    test::Listing_Files again;
    a.run(1);
    EXPECT_EQ(again.lines(8), first);
  }
  for (int s = 1; s <= 200; ++s) {
    test::Listing_Files f;
    results::Analysis_Seed = {s, 17};
    a.run(1);
    for (const auto& l : f.lines(8)) {
      const auto at = l.find("background uncorrected): ");
      if (at != std::string::npos) mean += std::stod(l.substr(at + 25, 8));
    }
  }
  results::Analysis_Seed = {};
  mean /= 200.0;
  EXPECT_NEAR(mean, want, 0.01 * want);
  EXPECT_GT(rp0, 0.0f);
  EXPECT_GT(std::fabs(mean - 1.02 * want), 0.01 * want);  // a perturbed reference fails
}

// A parameter shared by a global and a profile slot is correlated and of
// distinct kind: the counter reaches 4 and only the careful line is advised.
TEST(RefinementAnalysis, ParameterClassesAndCorrelations) {
  Analysis a({{11.0f, 0.1f, 50, 1, 0, 0}, {11.5f, 0.1f, 50, 1, 1, 0}, {12.0f, 0.1f, 50, 1, 1, 1}, {13.0f, 0.1f, 50, 2, 0, 0},
              {14.0f, 0.1f, 50, 2, 1, 0}});
  tables::Global_Parameters.Number(1, 1) = 1;
  tables::Phase_Parameters.Number(1, 3, 1) = 2;
  tables::Phase_Parameters.Number(1, 4, 1) = 2;
  tables::Phase_Parameters.Number(1, 5, 1) = 1;
  tables::Phase_Parameters.Number(1, 12, 1) = 3;
  tables::Phase_Tables(1).Nat = 1;
  tables::Atom_Tables(1).Number[4] = 4;
  a.run(4);
  EXPECT_EQ(a.value_after("Number of global  refined parameters: "), 1.0f);
  EXPECT_EQ(a.value_after("Number of profile refined parameters: "), 1.0f);
  EXPECT_EQ(a.value_after("Number of intensity-affecting refined parameters: "), 2.0f);
  EXPECT_TRUE(a.has("  -> The parameter:    1 appears   2 times"));
  EXPECT_TRUE(a.has("  -> The parameter:    2 appears   2 times"));
  EXPECT_TRUE(a.has("  -> The number of correlated parameters is :   2"));
  EXPECT_TRUE(a.has(" => WARNING!!!  Parameter:    1 -> correlation of distinct kind"));
  EXPECT_FALSE(a.has("Parameter:    2 -> correlation"));
  EXPECT_TRUE(a.has(" => Please, check carefully what are you doing!"));
  EXPECT_FALSE(a.has(" => Your refinement"));
  const auto rpa = a.files.lines(2);
  ASSERT_GE(rpa.size(), 3u);
  EXPECT_EQ(rpa[2], "REFP     1    1    2");
}

// Chi2 exactly 3 with R-Bragg below 5: could still be improved. All phases
// with Irf 4: no phase rows. A zero divisor is written as 0 with a note.
TEST(RefinementAnalysis, AdviceIrf4AndZeroDivisors) {
  {
    Analysis a({{11.0f, 0.1f, 50, 1, 0, 0}, {11.5f, 0.1f, 50, 1, 1, 0}, {12.0f, 0.1f, 50, 1, 1, 1}, {13.0f, 0.1f, 50, 2, 0, 0},
                {14.0f, 0.1f, 50, 2, 1, 0}});
    tables::Pattern_Statistics[1].A.Chi2 = 3.0f;
    a.run(0);
    EXPECT_TRUE(a.has(" => Your refinement could still be improved!"));
    EXPECT_FALSE(a.has("WARNING!:"));
  }
  {
    Analysis a({{11.0f, 0.1f, 50, 1, 0, 0}});
    tables::Phase_Pattern_Tables(1, 1).Irf = 4;
    tables::Pattern_Statistics[1].A.SumYobs = 0.0f;
    a.run(0);
    EXPECT_FALSE(a.has("    SCOR(p=1,1/2,1/4)"));
    EXPECT_FALSE(a.has("    Phase: "));
    EXPECT_EQ(a.value_after("Weighted Average Bragg R-factor: "), 0.0f);
    EXPECT_TRUE(a.has("  Expected Rp (background uncorrected):     0.00 Observed->     6.00  <- zero divisor, set to 0"));
    for (const auto& l : a.sum()) {
      EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
      EXPECT_EQ(l.find("Infinity"), std::string::npos) << l;
    }
  }
}

// The SCOR key of phases 10 to 16 takes two digits.
TEST(RefinementAnalysis, ArchiveScorKeyOfPhaseTwelve) {
  Analysis a({{11.0f, 0.1f, 50, 1, 0, 0, 1, 12}}, 12);
  for (int p = 1; p <= 11; ++p) tables::Phase_Pattern_Tables(p, 1).Irf = 4;
  a.run(0);
  const auto rpa = a.files.lines(2);
  bool found = false;
  for (const auto& l : rpa) found = found || l.rfind("SCOR12  ", 0) == 0;
  EXPECT_TRUE(found);
  EXPECT_EQ(rpa[0].substr(0, 5), "EXRP ");
  EXPECT_EQ(rpa[4], "SCOR     2.2500");
}
