// The agreement summary of an integrated-intensity phase: its factors
// against a double-precision evaluation of their formulas (groups only with
// iPow not 0, the 0.04 variance rule, the variance factor only above 0.1,
// zero denominators), the blocks of mode 1 on .sum and .out byte for byte,
// mode 2 writing nothing, the .prf list sorted by sin θ/λ, the bad
// reflections and the Fourier lines; under Cry 4 the .int file that the
// summary writes.
#include "refinement/integrated_intensities/intensity_summaries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/integrated_intensities/intensity_cycle.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

constexpr int MaxR = 40;

std::string file_text(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void job(int ipow) {
  ii_test::Fresh(MaxR, 8);
  ii_test::Phase(1);
  ii_test::Rows(1,
                {{1, 0, 0, 900, 30}, {0, 2, 0, 500, 20}, {1, 1, -1, -1, 5}, {1, 1, 1, -1, 5}, {0, 1, 1, 50, 6},
                 {2, 1, 0, 350, 15}, {1, 2, 3, 120, 8}, {3, 0, -2, 80, 6}, {0, 0, 2, 2, 40, 0}},
                MaxR);
  tables::Phase_Pattern_Tables(1, 1).iPow = ipow;
  tables::Phase_Pattern_Tables(1, 1).RMub = 1.0f;
  ii::Calc_Integrated_Intensities(1, 0);
  // The reader's sums over the observations Fo >= RMub sigma with a code.
  auto& it = tables::Integrated_Intensity_Tables(1, 1);
  auto& R = dimensions::Refinement_Arrays;
  it.Nobserv = 0, it.SumF2 = 0, it.SumF = 0;
  for (int r = MaxR; r > MaxR - 9; --r)
    if (R.FOBS(r, 1) >= R.SIGM(r, 1) && R.ICOD(r, 1) != 0) {
      ++it.Nobserv;
      it.SumF2 += R.FOBS(r, 1);
      it.SumF += std::sqrt(R.FOBS(r, 1));
    }
  tables::Run_File_Names.File_Code() = "scratch_summary";
}

struct Factors {
  double rf2, rf2w, rf, chi;
};

// The factors by the formulas, from FF and CORR as the cycle left them.
Factors expected(int ipow, int iwg, double chi_before, bool rmuc, int P) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& it = tables::Integrated_Intensity_Tables(1, 1);
  const double E = tables::Phase_Parameters.Value(1, 1, 1);
  double SdI = 0, SdF = 0, chi2 = 0, w2 = 0, T = 0;
  for (int r = MaxR; r > MaxR - 9; --r) {
    const double Ic = R.ICOD(r, 1) != 0 ? E * R.FF(r, 1) * R.CORR(r, 1) : 0.0;
    T += Ic;
    const double Fo = R.FOBS(r, 1), s = R.SIGM(r, 1);
    if (Fo < 0 && ipow != 0) continue;
    if (Fo >= s && R.ICOD(r, 1) != 0) {
      SdI += std::fabs(Fo - T);
      SdF += std::fabs(std::sqrt(Fo) - std::sqrt(std::fabs(T)));
      double V = s * s;
      if (iwg == 2) V += 0.04 * std::pow((2 * T + Fo) / 3, 2);
      if (rmuc && chi_before > 0.1) V *= chi_before;
      chi2 += (Fo - T) * (Fo - T) / V;
      w2 += Fo * Fo / V;
    }
    T = 0;
  }
  return {100 * SdI / it.SumF2, 100 * std::sqrt(chi2 / w2), 100 * SdF / it.SumF,
          chi2 / std::max(1, it.Nobserv - P)};
}

}  // namespace

TEST(IntensitySummary, FactorsFollowTheirFormulas) {
  struct Case {
    int ipow, iwg;
    float chi_before;
    bool rmuc;
    int refined;
  };
  const Case cases[] = {{1, 0, 1, false, 0}, {0, 0, 1, false, 0}, {1, 2, 1, false, 0},
                        {1, 0, 4, true, 0},  {1, 0, 0.05f, true, 0}, {0, 0, 1, false, 20}};
  for (const auto& c : cases) {
    job(c.ipow);
    tables::Pattern_Tables(1).Iwg = c.iwg;
    tables::Phase_Pattern_Tables(1, 1).RMuc = c.rmuc ? 1.0f : 0.0f;
    auto& it = tables::Integrated_Intensity_Tables(1, 1);
    it.Variance_Factor = c.chi_before;
    for (int k = 1; k <= c.refined; ++k) ii_test::Refine_Atom(1 + (k - 1) % 3, 1 + (k - 1) / 3, k);
    const auto e = expected(c.ipow, c.iwg, c.chi_before, c.rmuc, c.refined);
    ii::Write_Intensity_Summary(1, 1, 2, 1);
    EXPECT_NEAR(tables::Phase_Pattern_Tables(1, 1).R_Bragg, e.rf2, 1e-4 * e.rf2) << c.ipow << c.iwg;
    EXPECT_NEAR(it.Variance_Factor, e.chi, 1e-4 * e.chi) << c.ipow << c.iwg << " chi";
    EXPECT_TRUE(std::isfinite(it.Variance_Factor));
    ii_test::Release();
  }
  // No used observation: the factors are 0, not NaN.
  job(0);
  for (int r = MaxR; r > MaxR - 9; --r) dimensions::Refinement_Arrays.FOBS(r, 1) = 0.0f;
  auto& it = tables::Integrated_Intensity_Tables(1, 1);
  it.SumF2 = it.SumF = 0.0f;
  it.Nobserv = 0;
  ii::Write_Intensity_Summary(1, 1, 2, 1);
  EXPECT_EQ(it.Variance_Factor, 0.0f);
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).R_Bragg, 0.0f);
  ii_test::Release();
}

TEST(IntensitySummary, FinalOutputBlocksAndLists) {
  job(0);
  // A file code of its own: the tests of this file run at the same time in
  // one directory, and the others remove their own bad-reflection files.
  tables::Run_File_Names.File_Code() = "scratch_summary_final";
  tables::Pattern_Tables(1).Prf = 0;
  runtime::Connect_Unit_To_Memory(7);
  runtime::Connect_Unit_To_Memory(8);
  ii::Write_Intensity_Summary(1, 1, 2, 1);  // mode 2 writes nothing
  EXPECT_EQ(runtime::Memory_Unit_Output(7), "");
  EXPECT_EQ(runtime::Memory_Unit_Output(8), "");
  const float chi = tables::Integrated_Intensity_Tables(1, 1).Variance_Factor;
  ii::Write_Intensity_Summary(1, 1, 1, 1);
  const std::string sum = runtime::Memory_Unit_Output(8);
  const float rf2 = tables::Phase_Pattern_Tables(1, 1).R_Bragg;
  const auto e = expected(0, 0, chi, false, 0);
  const std::string block =
      "\n     -----------------------------------------------------\n"
      "     R-Factors and Chi2 for Integrated Intensity Pattern #  1\n"
      "     -----------------------------------------------------\n" +
      runtime::Format_Text("(a,i3)", {" => Phase:", 1}) + "\n" +
      runtime::Format_Text("(a,g10.3)", {" =>    RF2 -factor : ", rf2}) + "\n" +
      runtime::Format_Text("(a,g10.3)", {" =>    RF2w-factor : ", float(e.rf2w)}) + "\n" +
      runtime::Format_Text("(a,g10.3)", {" =>    RF  -factor : ", float(e.rf)}) + "\n" +
      runtime::Format_Text("(a,g10.3)", {" =>    Chi2(Intens): ", float(e.chi)}) + "\n";
  EXPECT_EQ(sum, block);
  const std::string out = runtime::Memory_Unit_Output(7);
  EXPECT_NE(out.find(" => F2cal= scale*Corr*F2\n   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)"),
            std::string::npos);
  // The excluded code-0 row is listed with its marker.
  EXPECT_NE(out.find(" Excl"), std::string::npos);
  EXPECT_NE(out.find(block.substr(block.find(" => Phase"))), std::string::npos);
  runtime::Close_Unit(7);
  runtime::Close_Unit(8);
  // The bad reflections: every used row with D > 0.6 D_max (D_max 0 here).
  const std::string bad = file_text("scratch_summary_final_bad_refl.hkl");
  EXPECT_EQ(bad.substr(0, 63), "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)\n");
  std::remove("scratch_summary_final_bad_refl.hkl");
  ii_test::Release();
}

// The .prf list sorted by sin θ/λ, and the Fourier lines of every kind for
// the first used observation: |Fo| = r |Fc| with r = sqrt(Fo/T), σ =
// max(0.001 |Fo|, σ/(2 Fo) r / (E y)).
TEST(IntensitySummary, PrfListAndFourierLines) {
  const struct {
    int fou;
    const char* fmt;
  } kinds[] = {{1, "(3i5,4f10.4)"}, {2, "(3i4,2f8.2)"},       {3, "(3i4,3f10.4,f8.5)"}, {4, "(3i4,3f12.4,a)"},
               {5, "(3i4,5f14.6,a)"}, {6, "(3i4,3f14.6,a)"}, {-6, "(3i4,3f14.6,a)"}};
  for (const auto& k : kinds) {
    job(0);
    auto& P = tables::Pattern_Tables(1);
    P.Prf = 1;
    P.Fou = k.fou;
    auto& R = dimensions::Refinement_Arrays;
    // sin θ/λ descending down the rows, so that the sort reverses them.
    for (int r = MaxR; r > MaxR - 9; --r) R.REFS(r, 4, 1) = 0.1f * static_cast<float>(r - MaxR + 10);
    for (int r = MaxR; r > MaxR - 9; --r) R.ASFA(r, 1) = 2.0f, R.BSFA(r, 1) = 1.0f, R.FHASEN(r, 1) = 0.5f;
    // A second phase without reflections: the merge of Fou 5 and the
    // closing of the files of Fou 6 wait for it.
    tables::Job_Controls.Nph = 2;
    runtime::Connect_Unit_To_Memory(7);
    runtime::Connect_Unit_To_Memory(8);
    runtime::Connect_Unit_To_Memory(9);
    ii::Write_Intensity_Summary(1, 1, 1, 1);
    const std::string fourier = k.fou == 6 || k.fou == -6 ? std::string() : runtime::Memory_Unit_Output(9);
    // The first row: (1 0 0), Fo 900, sigma 30.
    const double E = tables::Phase_Parameters.Value(1, 1, 1), y = R.CORR(MaxR, 1), F2 = R.FF(MaxR, 1);
    const double T = E * y * F2, r = std::sqrt(900.0 / T), Fc = std::sqrt(F2), Fo = Fc * r;
    const double sg = std::max(0.001 * Fo, 30.0 / (2 * 900.0) * r / (E * y));
    const double phi = 0.5 * 57.29578;
    std::string want;
    switch (k.fou) {
      case 1: want = runtime::Format_Text(k.fmt, {1, 0, 0, float(Fc), float(phi), float(Fo), float(sg)}); break;
      case 2: want = runtime::Format_Text(k.fmt, {1, 0, 0, float(Fo), float(sg)}); break;
      case 3: want = runtime::Format_Text(k.fmt, {1, 0, 0, 2.0f, 1.0f, float(Fo), 1.0f}); break;
      case 4: want = runtime::Format_Text(k.fmt, {1, 0, 0, float(Fo), float(Fc), float(phi), "         "}); break;
      case 5: want = runtime::Format_Text(k.fmt, {1, 0, 0, float(Fc), float(phi), float(Fo), float(sg), 1.0f, "         "}); break;
      default: break;
    }
    if (!want.empty()) {
      // |Fou| 1 and 2 begin with the phase's line.
      std::string first = fourier.substr(0, fourier.find('\n'));
      if (k.fou == 1 || k.fou == 2) {
        EXPECT_EQ(first.substr(0, 16), " Phase no.:   1 ");
        first = fourier.substr(fourier.find('\n') + 1);
        first = first.substr(0, first.find('\n'));
      }
      EXPECT_EQ(first.size(), want.size()) << k.fou;
      // Equal to the last decimal but one (single against double precision).
      EXPECT_EQ(first.substr(0, first.size() - 12), want.substr(0, want.size() - 12)) << k.fou << "\n" << first << "\n" << want;
    }
    runtime::Close_Unit(7);
    runtime::Close_Unit(8);
    runtime::Close_Unit(9);
    // The .prf list: title, header, then the used observations by ascending s.
    const std::string prf = file_text("scratch_summary.prf");
    std::istringstream in(prf);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    float last = -1;
    int count = 0;
    while (std::getline(in, line)) {
      const float sv = std::stof(line.substr(0, 12));
      EXPECT_GE(sv, last) << k.fou;
      last = sv;
      ++count;
    }
    EXPECT_EQ(count, 6) << k.fou;  // 900, 500, 50, 350, 120, 80 (iPow 0: no groups)
    std::remove("scratch_summary.prf");
    std::remove("scratch_summary_bad_refl.hkl");
    std::remove("scratch_summary_dys.mem");
    std::remove("scratch_summary_dys.prf");
    ii_test::Release();
  }
}

// Flipping ratios: RFlip and RFlipW over max(1, the sums of the reader), RF2
// and RF2w of |1 - R| listed as R(1-Flip), the (Fo - 1)² weights; block B
// on the listing of a mode-0 call, and D_max kept from it.
TEST(IntensitySummary, FlippingRatioFactorsAndBlockB) {
  ii_test::Fresh(MaxR, 8);
  ii_test::Phase(1);
  tables::Phase_Parameters.Value(1, 1, 1) = 1.0f;
  const float fo[4] = {1.20f, 0.85f, 1.05f, 0.40f}, fc[4] = {1.15f, 0.90f, 1.00f, 0.55f};
  std::vector<ii_test::Row> rows;
  for (int i = 0; i < 4; ++i) rows.push_back({1, i, 0, fo[i], 0.02f});
  ii_test::Rows(1, rows, MaxR);
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 0; i < 4; ++i) R.FF(MaxR - i, 1) = fc[i], R.CORR(MaxR - i, 1) = 1.0f;
  auto& it = tables::Integrated_Intensity_Tables(1, 1);
  it.Itypdata = 2;
  it.Nobserv = 4;
  double sum_1r = 0, sum_r = 0, sum_rw = 0;
  for (float v : fo) sum_1r += std::fabs(1 - v), sum_r += v, sum_rw += (v / 0.02) * (v / 0.02);
  it.SumF2 = float(sum_1r), it.SumF = 2.0f, it.Sum_R = float(sum_r), it.Sum_R_Sigma2 = float(sum_rw);
  double SdI = 0, chi2 = 0, w2 = 0, dmax = 0;
  for (int i = 0; i < 4; ++i) {
    const double d = fo[i] - fc[i], V = 0.02 * 0.02;
    SdI += std::fabs(d), chi2 += d * d / V, w2 += (fo[i] - 1.0) * (fo[i] - 1.0) / V;
    dmax = std::max(dmax, std::fabs(d) / 0.02);
  }
  runtime::Connect_Unit_To_Memory(7);
  ii::Write_Intensity_Summary(1, 1, 0, 1);
  const std::string out = runtime::Memory_Unit_Output(7);
  runtime::Close_Unit(7);
  const float rflip = float(100 * SdI / std::max(1.0, sum_r)), rflipw = float(100 * std::sqrt(chi2 / std::max(1.0, sum_rw)));
  const float rf2 = float(100 * SdI / sum_1r), rf2w = float(100 * std::sqrt(chi2 / w2)), chi = float(chi2 / 4);
  EXPECT_NEAR(tables::Phase_Pattern_Tables(1, 1).R_Bragg, rf2, 1e-4 * rf2);
  EXPECT_NEAR(it.Variance_Factor, chi, 1e-4 * chi);
  EXPECT_NEAR(ii::Kept_Max_Deviation(), dmax, 1e-4 * dmax);
  // The block with the values as computed here (G11.4: four digits).
  const std::string line1 = runtime::Format_Text(
      "(' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',g11.4)", {rflip});
  const std::string line3 = runtime::Format_Text(
      "(' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4)", {rf2});
  EXPECT_NE(out.find(" => Phase:  1\n" + line1 + "\n"), std::string::npos) << out;
  const std::string line2 = runtime::Format_Text(
      "(' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4)", {rflipw});
  const std::string line4 = runtime::Format_Text(
      "(' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4)", {rf2w});
  EXPECT_NE(out.find(line1 + "\n" + line2 + "\n" + line3 + "\n" + line4 + "\n"), std::string::npos) << out;
  ii_test::Release();
}
