// The results of one pass of the general mode must not change: YC, VX and
// the upper triangle of RJAC of a job built in memory (an orthorhombic phase,
// profile 7 with the asymmetry below 40 degrees, a polynomial background,
// 40 refined parameters of which 25 come from a stand-in kernel) against
// profile_reference.txt within 1e-6 relative. QV_WRITE_PROFILE_REFERENCE=1
// rewrites the file (after a deliberate change of the results).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "refinement/cycle/background.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/sort_reflections.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// The refined parameters split into 1 to 15, set by hand in the test, and 16 to 40, which the
// kernel below fills: 40 - 16 + 1 = 25 of them. Moving First_Structure without renumbering the
// hand-set ones would leave a gap or an overlap.
constexpr int Npts = 2000, Npar = 40, First_Structure = 16;

// Takes everything from the indices, so that a run repeats exactly. For (1, 2, 3) hk is 31 + 34 +
// 21 = 86, which gives F2 = 186 and a magnetic part of 46.5. The double remainder keeps F2 within
// 100 to 196 for negative hk too.
void stand_in(int, int, int, const float h[3], float, float& F2, float& magnetic) {
  const int hk = static_cast<int>(h[0]) * 31 + static_cast<int>(h[1]) * 17 + static_cast<int>(h[2]) * 7;
  F2 = 100.0f + static_cast<float>((hk % 97 + 97) % 97);
  magnetic = 0.25f * F2;  // a part of F2 the reflection keeps apart
  for (int q = 0; q <= Npar - First_Structure; ++q) {
    // The mixing is done in unsigned 32-bit arithmetic, where overflow wraps by definition, so
    // each pair of reflection and parameter gets the same pattern of bits on every platform.
    std::uint32_t x = static_cast<std::uint32_t>(hk) * 2654435761u ^ static_cast<std::uint32_t>(q + 1) * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // The low ten bits become a factor from -1 up to just under 1, so a derivative stays within a
    // thousandth of F2, with either sign. It is added to what DERIV already holds.
    dimensions::Refinement_Arrays.DERIV(First_Structure + q) += F2 * 1.0e-3f * (static_cast<float>(x & 1023u) / 512.0f - 1.0f);
  }
}

TEST(ProfileReference, OnePassGivesTheCommittedResults) {
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  const float a = 7.2f, b = 8.7f, c = 9.1f, lambda = 1.5406f;
  std::vector<std::array<int, 3>> hkl;
  for (int h = 0; h <= 8; ++h)
    for (int k = 0; k <= 9; ++k)
      for (int l = 0; l <= 10; ++l) {
        // With orthogonal axes s is 1/d and t is the sine of theta. (1, 0, 0) gives t = 0.107 and
        // 12.3 degrees and is kept; (0, 0, 1) lands at 9.7 degrees and is dropped. The limit of
        // 0.55 is about 66.7 degrees, inside the pattern's end at 69.97, and is reached before the
        // index loops run out.
        const float s = std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
        const float t = lambda * s / 2;
        if (h + k + l > 0 && t < 0.55f && 2 * std::asin(t) * 57.29578f > 11.0f) hkl.push_back({h, k, l});
      }
  const int nref = static_cast<int>(hkl.size());
  // The count of reflections is a dimension of the run, so the list has to be complete before the
  // arrays are allocated.
  tables::Run_Dimensions = {Npts, nref, Npar, 512, 1};
  dimensions::Allocate_Refinement_Arrays();
  auto& J = tables::Job_Controls;
  J.Nph = 1;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 0;
  P.Job = 0;
  P.Lambda1 = P.Lambda2 = lambda;
  P.Thmin = 10.0f;
  P.Step = 0.03f;
  P.Thmax = 10.0f + 0.03f * (Npts - 1);
  P.Npts = Npts;
  P.Wdt = 8.0f;
  P.AsyLim = 40.0f;
  P.Bkpos = 40.0f;
  P.Bkg_Analytic = true;
  P.Yobs_Max = 1e12f;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  tables::Phase_Tables(1).Jbt = 7;
  cycle::Register_Structure_Kernel(7, stand_in);
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  pp.Contribution = 1;
  pp.Npr = 7;
  pp.Nref = nref;
  auto& PP = tables::Phase_Parameters;
  for (int s = 1; s <= 100; ++s) PP.Value(1, s, 1) = 0.0f;
  // Writes a slot's value, the number of the refined parameter that drives it and a multiplier of
  // 1. Slots 6 to 8 take the inverse squares of the axes, not the axes themselves.
  auto set = [&](int slot, float v, int number) {
    PP.Value(1, slot, 1) = v;
    PP.Number(1, slot, 1) = number;
    PP.Code(1, slot, 1) = 1.0f;
  };
  set(1, 1.0e-3f, 1);
  set(3, 0.01f, 2);
  set(4, -0.005f, 3);
  set(5, 0.008f, 4);
  set(15, 0.01f, 5);
  set(16, 0.005f, 6);
  set(6, 1 / (a * a), 7);
  set(7, 1 / (b * b), 8);
  set(8, 1 / (c * c), 9);
  set(41, 0.02f, 10);
  set(42, 0.01f, 11);
  set(14, 0.01f, 12);
  auto& G = tables::Global_Parameters;
  G.Value(1, 1) = 0.01f;
  G.Number(1, 1) = 13;
  G.Code(1, 1) = 1.0f;
  for (int k = 0; k < 2; ++k) {
    G.Value(14 + k, 1) = k == 0 ? 200.0f : -20.0f;
    G.Number(14 + k, 1) = 14 + k;
    G.Code(14 + k, 1) = 1.0f;
  }
  auto& R = dimensions::Refinement_Arrays;
  for (int k = 1; k <= nref; ++k) {
    const auto& r = hkl[static_cast<std::size_t>(k - 1)];
    // Each index is shifted by 128 to fill one byte without a sign, which holds for -128 to 127.
    // (1, 2, 3) packs as bytes 129, 130 and 131 below the leading 9.
    R.IREFS(k, 1) = ((9 * 256 + (r[0] + 128)) * 256 + (r[1] + 128)) * 256 + (r[2] + 128);
    R.REFS(k, 3, 1) = 8.0f;
  }
  for (int i = 1; i <= Npts; ++i) {
    R.TXV(i, 1) = P.Thmin + P.Step * static_cast<float>(i - 1);
    // The observed curve is a smooth wave unrelated to the model, so the differences that feed VX
    // do not vanish.
    R.Y(i, 1) = 300.0f + 50.0f * std::sin(0.01f * static_cast<float>(i));
    R.VAR(i, 1) = R.Y(i, 1);
    R.IWW(i, 1) = 1;
  }
  bool g = false, l = false;
  for (int k = 1; k <= nref; ++k) cycle::Calc_Reflections_General(k, 1, g, l);
  // The magnetic part the kernel keeps apart reaches the reflection.
  for (int k = 1; k <= nref; ++k) ASSERT_EQ(cycle::Magnetic_Intensity(k, 1), 0.25f * R.FF(k, 1)) << k;
  // The list was built in index order, not by angle, so it is sorted before the points are given
  // their reflections.
  reflections::Sort_Reflections(1, nref, 1);
  cycle::Order_Point_Reflections(1, Npts);
  J.Number_Of_Refined_Parameters = Npar;
  J.Current_Cycle = 1;
  cycle::Calc_Background(1);
  cycle::Calc_CW_Pattern(1, g, l);
  // Layout of the results: entries 0 to 1999 are YC, 2000 to 2039 VX, and from 2040 the 820
  // elements of the triangle, column by column. The entry number in a failure message can be
  // traced back with this.
  std::vector<float> got;
  for (int i = 1; i <= Npts; ++i) got.push_back(R.YC(i, 1));
  for (int q = 1; q <= Npar; ++q) got.push_back(R.VX(q));
  for (int c2 = 1; c2 <= Npar; ++c2)
    for (int r2 = 1; r2 <= c2; ++r2) got.push_back(R.RJAC(r2, c2));
  // The shared state is put back before the file is touched, because the assertions and the skip
  // below leave the test early. Everything still needed has been copied to got.
  cycle::Register_Structure_Kernel(7, nullptr);
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  tables::Reset_Job_Data();
  run_services::Set_Message_Sink({});

  const std::string path = std::string(QV_TEST_DATA_DIR) + "/profile_reference.txt";
  if (std::getenv("QV_WRITE_PROFILE_REFERENCE")) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Nine significant digits are enough to read a float back unchanged.
    for (float v : got) std::fprintf(f, "%.9g\n", v);
    std::fclose(f);
    GTEST_SKIP() << "reference written";
  }
  std::ifstream in(path);
  std::vector<double> want;
  for (double v; in >> v;) want.push_back(v);
  ASSERT_EQ(want.size(), got.size());
  int bad = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The floor only matters for a reference of zero, where the tolerance becomes 1e-36 and the
    // result has to be practically zero as well.
    const double tol = 1e-6 * std::max(std::fabs(want[i]), 1e-30);
    if (std::fabs(got[i] - want[i]) > tol && ++bad <= 3) ADD_FAILURE() << "entry " << i << ": " << got[i] << " vs " << want[i];
  }
  EXPECT_EQ(bad, 0);
}

}  // namespace
