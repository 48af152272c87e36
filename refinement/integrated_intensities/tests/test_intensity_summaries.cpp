// The agreement summary of an integrated-intensity phase: its factors
// against a double-precision evaluation of their formulas (groups only with
// iPow not 0, the 0.04 variance rule, the variance factor only above 0.1,
// zero denominators), the blocks of mode 1 on .sum and .out byte for byte,
// mode 2 writing nothing, the .prf list sorted by sin θ/λ, the bad
// reflections and the Fourier lines; under Cry 4 the .int file that the
// summary writes.
#include "refinement/integrated_intensities/intensity_summaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/integrated_intensities/intensity_cycle.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/reflections/reflection_code.h"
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

namespace {

std::vector<std::string> lines_in(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

// A phase with a propagation vector: the fundamental and satellite figures
// of mode 1 on .sum, each over its own reader sums, against a
// double-precision evaluation; a figure moved by 1 % is caught.
TEST(IntensitySummary, FundamentalAndSatelliteFigures) {
  job(0);
  tables::Phase_Tables(1).Nvk = 1;
  auto& R = dimensions::Refinement_Arrays;
  for (int r : {MaxR - 1, MaxR - 5, MaxR - 6}) R.IHKL(r, 1) = 1;
  auto& it = tables::Integrated_Intensity_Tables(1, 1);
  const double E = tables::Phase_Parameters.Value(1, 1, 1);
  double SdI[2] = {0, 0}, SdF[2] = {0, 0}, chi2[2] = {0, 0}, w2[2] = {0, 0}, F[2] = {0, 0}, F2[2] = {0, 0};
  for (int r = MaxR; r > MaxR - 9; --r) {
    const double Fo = R.FOBS(r, 1), s = R.SIGM(r, 1);
    if (!(Fo >= s && R.ICOD(r, 1) != 0)) continue;
    const int k = R.IHKL(r, 1) != 0 ? 1 : 0;
    const double T = E * R.FF(r, 1) * R.CORR(r, 1);
    SdI[k] += std::fabs(Fo - T);
    SdF[k] += std::fabs(std::sqrt(Fo) - std::sqrt(T));
    chi2[k] += (Fo - T) * (Fo - T) / (s * s);
    w2[k] += Fo * Fo / (s * s);
    F[k] += std::sqrt(Fo);
    F2[k] += Fo;
  }
  ASSERT_GT(F[1], 1.0);
  it.SumF_Fund = float(F[0]), it.SumF_Sat = float(F[1]), it.SumF2_Fund = float(F2[0]), it.SumF2_Sat = float(F2[1]);
  tables::Pattern_Tables(1).Prf = 0;
  runtime::Connect_Unit_To_Memory(7);
  runtime::Connect_Unit_To_Memory(8);
  ii::Write_Intensity_Summary(1, 1, 1, 1);
  const std::string sum = runtime::Memory_Unit_Output(8);
  runtime::Close_Unit(7);
  runtime::Close_Unit(8);
  const char* kinds[2] = {"fundamental", "satellite  "};
  for (int k = 0; k < 2; ++k) {
    const double v[3] = {100 * SdI[k] / F2[k], 100 * SdF[k] / F[k], 100 * std::sqrt(chi2[k] / w2[k])};
    const char* names[3] = {"RF2 ", "RF  ", "RF2w"};
    for (int q = 0; q < 3; ++q) {
      const std::string t = std::string(" =>    ") + names[q] + "- " + kinds[k] + " reflections: ";
      const std::string line = runtime::Format_Text("(a,g10.3)", {t, float(v[q])}) + "\n";
      EXPECT_NE(sum.find(line), std::string::npos) << line << sum;
      EXPECT_EQ(sum.find(runtime::Format_Text("(a,g10.3)", {t, float(1.01 * v[q])}) + "\n"), std::string::npos);
    }
  }
  std::remove("scratch_summary_bad_refl.hkl");
  ii_test::Release();
}

// The Fourier lines of Fou 6 and -6 and the maximum-entropy lines beside
// them, for a nuclear phase (|Fo| = r |Fc| with its phase) and for flipping
// ratios (the observed magnetic amplitude and its σ), with R_Mag of the
// flipping ratios against its formula; the .hkl list of flipping ratios
// with Hkl 2. Real files: the summary closes them after the last phase.
TEST(IntensitySummary, MapAndMaximumEntropyLinesAndRMag) {
  ii_test::Scratch_Work scratch;
  const double Deg = 57.29578;
  for (bool flipping : {false, true}) {
    for (int fou : {6, -6}) {
      SCOPED_TRACE(std::string(flipping ? "flipping ratios, Fou " : "nuclear, Fou ") + std::to_string(fou));
      auto& R = dimensions::Refinement_Arrays;
      const int nrows = flipping ? 4 : 9;
      std::vector<float> mo = {1.6f, 0.9f, 2.2f, 0.7f}, asf = {0.5f, -0.3f, 0.55f, 0.1f};
      if (flipping) {
        ii_test::Fresh(MaxR, 8);
        ii_test::Phase(1);
        tables::Phase_Parameters.Value(1, 1, 1) = 1.0f;
        const float fo[4] = {1.20f, 0.85f, 1.05f, 0.40f};
        std::vector<ii_test::Row> rows;
        for (int i = 0; i < 4; ++i) rows.push_back({1, i, 0, fo[i], 0.02f});
        ii_test::Rows(1, rows, MaxR);
        auto& it = tables::Integrated_Intensity_Tables(1, 1);
        it.Itypdata = 2;
        it.Nobserv = 4;
        it.SumF2 = it.SumF = it.Sum_R = it.Sum_R_Sigma2 = 1.0f;
        for (int i = 0; i < 4; ++i) {
          const int r = MaxR - i;
          R.FF(r, 1) = 1.0f, R.CORR(r, 1) = 1.0f;
          R.ALFI(r, 1) = mo[static_cast<std::size_t>(i)], R.BETI(r, 1) = 0.05f * static_cast<float>(i + 1);
        }
        tables::Pattern_Tables(1).Hkl = 2;
      } else {
        job(0);
      }
      tables::Run_File_Names.File_Code() = "maps";
      auto& P = tables::Pattern_Tables(1);
      P.Prf = 0;
      P.Fou = fou;
      for (int i = 0; i < nrows; ++i) {
        const int r = MaxR - i;
        R.ASFA(r, 1) = flipping ? asf[static_cast<std::size_t>(i)] : 2.0f;
        R.BSFA(r, 1) = flipping ? 0.2f : 1.0f;
        R.FHASEN(r, 1) = 0.3f + 0.2f * static_cast<float>(i);
      }
      runtime::Open_Unit(9, "maps.fou", {runtime::File_Status::Replace, runtime::File_Action::Read_Write});
      runtime::Connect_Unit_To_Memory(7);
      runtime::Connect_Unit_To_Memory(8);
      ii::Write_Intensity_Summary(1, 1, 1, 1);
      const std::string sum = runtime::Memory_Unit_Output(8);
      runtime::Close_Unit(7);
      runtime::Close_Unit(8);
      EXPECT_FALSE(runtime::Unit_Is_Open(9));
      const auto map = lines_in("maps.fou");
      auto mem = lines_in("maps_dys.mem");
      const auto head = std::find(mem.begin(), mem.end(), "#  h   k   l      Fo(R)          Fo(I)        sigma(F)");
      ASSERT_NE(head, mem.end());
      mem.erase(mem.begin(), head + 1);
      // The expected lines, in double precision: every row with a code,
      // used or not (the unused ones marked " Excl"), for a nuclear phase
      // the ratio r = 1 where Fo/T is negative and σ0 = 0 where Fo is 0.
      std::vector<std::vector<double>> want_map, want_mem;
      std::vector<std::string> marks;
      double S_M = 0, S_D = 0;
      const double E = tables::Phase_Parameters.Value(1, 1, 1);
      for (int i = 0; i < nrows; ++i) {
        const int r = MaxR - i;
        if (R.ICOD(r, 1) == 0) continue;
        const double Fo = R.FOBS(r, 1), s = R.SIGM(r, 1);
        const bool used = Fo >= tables::Phase_Pattern_Tables(1, 1).RMub * s;
        marks.push_back(used ? "         " : "     Excl");
        const auto c = reflections::Decode_Reflection_Code(R.IREFS(r, 1));
        const double phi = R.FHASEN(r, 1), A = R.ASFA(r, 1), B = R.BSFA(r, 1);
        if (flipping) {
          const double M = R.ALFI(r, 1), sM = R.BETI(r, 1), Fc = std::sqrt(A * A + B * B);
          S_M += std::fabs(M * 0.269542);
          S_D += std::fabs(std::fabs(M * 0.269542) - std::fabs(A));
          if (fou == 6) {
            want_map.push_back({double(c.h), double(c.k), double(c.l), M * std::cos(phi), sM});
            want_mem.push_back({double(c.h), double(c.k), double(c.l), M * std::cos(phi), 0.0, sM});
          } else {
            want_map.push_back({double(c.h), double(c.k), double(c.l), M, Fc, phi * Deg, sM});
            want_mem.push_back({double(c.h), double(c.k), double(c.l), (M - Fc) * std::cos(phi),
                                (M - Fc) * std::sin(phi), sM});
          }
        } else {
          const double y = R.CORR(r, 1), F2 = R.FF(r, 1), T = E * y * F2;
          const double ratio = T > 0 && Fo / T >= 0 ? std::sqrt(Fo / T) : 1.0;
          const double s0 = Fo > 0 ? s / (2 * Fo) * ratio : 0.0;
          const double Fc = std::sqrt(F2), Fobs = Fc * ratio;
          const double sg = std::max(0.001 * Fobs, s0 / (E * y));
          const double d = fou == 6 ? Fobs : Fobs - Fc;
          want_map.push_back({double(c.h), double(c.k), double(c.l), d * std::cos(phi), d * std::sin(phi), sg});
          want_mem.push_back(want_map.back());
        }
      }
      ASSERT_GT(std::count(marks.begin(), marks.end(), "     Excl") + (flipping ? 1 : 0), 0);
      ASSERT_EQ(map.size(), want_map.size());
      ASSERT_EQ(mem.size(), want_mem.size());
      auto check = [](const std::string& line, const std::vector<double>& want, const std::string& Z,
                      const char* what) {
        const std::size_t reals = want.size() - 3;
        EXPECT_EQ(line.size(), 12 + 14 * reals + 9) << what << ": " << line;
        EXPECT_EQ(line.substr(line.size() - 9), Z) << what;
        for (std::size_t q = 0; q < 3; ++q)
          EXPECT_EQ(std::stoi(line.substr(4 * q, 4)), int(want[q])) << what << ": " << line;
        for (std::size_t q = 0; q < reals; ++q)
          EXPECT_NEAR(std::stod(line.substr(12 + 14 * q, 14)), want[3 + q], 2.0e-6 * std::max(1.0, std::fabs(want[3 + q])))
              << what << " field " << q << ": " << line;
      };
      for (std::size_t l = 0; l < map.size(); ++l) check(map[l], want_map[l], marks[l], "map");
      for (std::size_t l = 0; l < mem.size(); ++l) check(mem[l], want_mem[l], marks[l], "maximum entropy");
      // One perturbed value is caught.
      auto moved = want_map[0];
      moved[3] += 1.0e-4;
      EXPECT_GT(std::fabs(std::stod(map[0].substr(12, 14)) - moved[3]), 2.0e-6 * std::max(1.0, std::fabs(moved[3])));
      if (flipping) {
        const double r_mag = 100 * S_D / S_M;
        const std::string t =
            " =>    R_Mag-factor      = 100 x      Sum(||Fmag(obs)|-|Fmag(cal)||)/Sum(|Fmag(obs)|)    =";
        EXPECT_NE(sum.find(runtime::Format_Text("(a,g11.4)", {t, float(r_mag)}) + "\n"), std::string::npos) << sum;
        EXPECT_EQ(sum.find(runtime::Format_Text("(a,g11.4)", {t, float(1.001 * r_mag)}) + "\n"), std::string::npos);
        // The .hkl list: its head, then a line per row with the observed
        // moment and its σ at the end.
        const auto hkl = lines_in("maps.hkl");
        ASSERT_EQ(hkl.size(), 2u + 4u);
        EXPECT_EQ(hkl[0], " => Flipping Ratios (I+/I-):");
        EXPECT_EQ(hkl[1],
                  "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)"
                  "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)    Mag(Obs)  Sig(Mag)");
        for (int i = 0; i < 4; ++i) {
          const std::string& l = hkl[2 + static_cast<std::size_t>(i)];
          const int r = MaxR - i;
          const double M = R.ALFI(r, 1), phi = R.FHASEN(r, 1);
          ASSERT_GE(l.size(), 18u + 8 * 12 + 5 + 4 * 14);
          EXPECT_EQ(std::stoi(l.substr(4, 4)), i);
          EXPECT_NEAR(std::stod(l.substr(18, 12)), R.FOBS(r, 1), 1e-4);
          EXPECT_NEAR(std::stod(l.substr(18 + 12, 12)), R.FF(r, 1), 1e-4);
          EXPECT_NEAR(std::stod(l.substr(18 + 96 + 5 + 28, 14)), M * std::cos(phi), 1e-5) << l;
          EXPECT_NEAR(std::stod(l.substr(18 + 96 + 5 + 42, 14)), R.BETI(r, 1), 1e-5) << l;
        }
      }
      for (const char* f : {"maps.fou", "maps_dys.mem", "maps_dys.prf", "maps.hkl", "maps_bad_refl.hkl"})
        std::remove(f);
      ii_test::Release();
    }
  }
}

// Fou 5 in a two-phase pattern: the lines of both phases go to one file,
// merged once after the last phase (not after the first), which leaves one
// record per unique reflection and the data-reduction file.
TEST(IntensitySummary, Fou5MergesOnceAfterTheLastPhase) {
  ii_test::Scratch_Work scratch;
  ii_test::Fresh(MaxR, 8);
  ii_test::Phase(1);
  ii_test::Phase(2, 3);
  // Phase 1: (1 0 0) and its Friedel mate; phase 2: (0 2 0) twice.
  ii_test::Rows(1, {{1, 0, 0, 900, 30}, {-1, 0, 0, 880, 30}}, MaxR);
  ii_test::Rows(2, {{0, 2, 0, 500, 20}, {0, -2, 0, 520, 20}}, MaxR - 2);
  auto& R = dimensions::Refinement_Arrays;
  for (int r = MaxR; r > MaxR - 4; --r) {
    R.FF(r, 1) = 1000.0f, R.CORR(r, 1) = 1.0f, R.ASFA(r, 1) = 30.0f, R.BSFA(r, 1) = 0.0f;
    R.REFS(r, 4, 1) = r > MaxR - 2 ? 0.1f : 0.2f;
  }
  for (int p : {1, 2}) {
    tables::Phase_Pattern_Tables(p, 1).RMub = 1.0f;
    auto& it = tables::Integrated_Intensity_Tables(p, 1);
    it.Nobserv = 2, it.SumF2 = 1000.0f, it.SumF = 60.0f;
  }
  tables::Run_File_Names.File_Code() = "merge5";
  auto& P = tables::Pattern_Tables(1);
  P.Prf = 0;
  P.Fou = 5;
  P.Job = 1;  // neutrons: Friedel mates merge
  runtime::Open_Unit(9, "merge5.fou", {runtime::File_Status::Replace, runtime::File_Action::Read_Write});
  runtime::Connect_Unit_To_Memory(7);
  runtime::Connect_Unit_To_Memory(8);
  ii::Write_Intensity_Summary(1, 1, 1, 1);
  runtime::Flush_Unit(9);
  EXPECT_TRUE(runtime::Unit_Is_Open(9));
  EXPECT_EQ(lines_in("merge5.fou").size(), 2u);
  EXPECT_FALSE(std::filesystem::exists("merge5.mrg"));
  ii::Write_Intensity_Summary(1, 2, 1, 1);
  runtime::Close_Unit(7);
  runtime::Close_Unit(8);
  EXPECT_FALSE(runtime::Unit_Is_Open(9));
  EXPECT_TRUE(std::filesystem::exists("merge5.mrg"));
  const auto merged = lines_in("merge5.fou");
  ASSERT_EQ(merged.size(), 2u);  // (1 0 0) and (0 2 0), each with its mate
  for (const auto& l : merged) EXPECT_EQ(l.size(), 12u + 28u + 12u) << l;
  ii_test::Release();
}
