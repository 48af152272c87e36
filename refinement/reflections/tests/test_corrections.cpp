// Intensity corrections of a reflection: the absorption coefficients, the
// pattern's intensity correction, the preferred-orientation factors of the
// three pattern kinds with every derivative against a central difference,
// their stops, and the Lorentz-polarisation-absorption factor.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/stop.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/intensity_corrections.h"
#include "refinement/reflections/lp_absorption.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using reflections::Reciprocal_Form;

namespace {

constexpr int P = 1, N = 1;

// Thrown by the exit handler that Job installs, so that a stop unwinds into the test instead of
// ending the process; text is the last message box shown before it, or empty when there was none.
struct Stopped {
  std::string text;
};

// Puts the global tables into a small known state for the length of a test and restores them on
// the way out, also when a Stopped unwinds through it. The state is global, so two of these must
// not be alive at once.
struct Job {
  Job() {
    tables::Run_Dimensions = {50, 40, 30, 8, 1};
    dimensions::Free_Refinement_Arrays();
    // The arrays are allocated anew after the dimensions change, so nothing of an earlier test's
    // allocation is left.
    dimensions::Allocate_Refinement_Arrays();
    tables::Pattern_Tables(N) = {};
    // Clearing value, number and code of all these slots makes a test start with nothing refined;
    // it then sets just the slots it is about.
    for (int s = 1; s <= 100; ++s) {
      tables::Phase_Parameters.Value(P, s, N) = 0.0f;
      tables::Phase_Parameters.Number(P, s, N) = 0;
      tables::Phase_Parameters.Code(P, s, N) = 0.0f;
    }
    for (int s = 1; s <= 20; ++s) {
      tables::Global_Parameters.Value(s, N) = 0.0f;
      tables::Global_Parameters.Number(s, N) = 0;
    }
    tables::Phase_Line_Tables(P, N) = {};
    tables::Phase_Pattern_Tables(P, N).Pr = {0, 0, 1};
    // This squared length has to agree with the axis (0,0,1) above and with the cubic form below:
    // 1/16 for a = 4. In the same form (1,2,3) has 14/16 = 0.875.
    tables::Phase_Line_Tables(P, N).Pref_Length2 = 1.0f / 16.0f;
    G = reflections::Make_Reciprocal_Form(1 / 16.0f, 1 / 16.0f, 1 / 16.0f, 0, 0, 0);  // cubic, a = 4
    tables::Job_Controls.Number_Of_Refined_Parameters = 0;
    // Both handlers capture this object, so a Job must stay where it was built and must remove
    // them before its boxes are destroyed.
    run_services::Set_Message_Sink(
        {[](std::string_view) {}, [this](run_services::Box_Kind, std::string_view, std::string_view t) {
           boxes.emplace_back(t);
         }});
    runtime::Set_Exit_Handler([this](int) { throw Stopped{boxes.empty() ? "" : boxes.back()}; });
  }
  ~Job() {
    // The handlers go first because they point into this object; a message or stop after its end
    // would otherwise reach a dead boxes vector.
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Pattern_Tables(N) = {};
    tables::Job_Controls.Number_Of_Refined_Parameters = 0;
    reflections::Intensity_Correction_Data[N] = {};
  }
  Reciprocal_Form G{};
  std::vector<std::string> boxes;
};

// Both return a reference into the live tables, so an assignment takes effect at the next call of
// a correction, and check_derivatives can shift a value and put it back through them.
float& pv(int s) { return tables::Phase_Parameters.Value(P, s, N); }
float& gv(int s) { return tables::Global_Parameters.Value(s, N); }

// The corrected intensity of reflection h (Q2 from the cubic form) for I = 1.
float po(Job& job, int kind, const float h[3], float x = 0.3f, int k = 1, bool deriv = false) {
  // Q2 is 1/d^2, so Q2 / 4 is (sin theta / lambda)^2. As the intensity starts at 1, what comes
  // back is the correction factor itself. The arguments x and k reach only kind 0, the
  // constant-wavelength routine; kind 1 is time of flight and kind 2 energy dispersive.
  const float Q2 = reflections::Form_Value(job.G, h[0], h[1], h[2]);
  float I = 1.0f;
  if (kind == 0) reflections::Calc_PO(N, k, 1, P, Q2, Q2 / 4, h, job.G, x, I, deriv);
  if (kind == 1) reflections::Calc_PO_TOF(N, 1, P, Q2, Q2 / 4, h, job.G, I, deriv);
  if (kind == 2) reflections::Calc_PO_ED(N, 1, P, Q2, Q2 / 4, h, job.G, I, deriv);
  return I;
}

TEST(Corrections, AbsorptionCoefficientsAtZeroAndTheIntensityCorrection) {
  Job job;
  reflections::Set_Abscor_Coeffs(0.0f);
  // The leading 0 is padding: the coefficients are counted from 1, and entry 0 is not compared.
  const float want[11] = {0, 1.71133f, -0.0927f, 1.697653f, -0.04582f, -0.02489f, 0.003045f, 0.01433902f,
                          0.351763f, 3.096631f, -0.00381535f};
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(reflections::Abscor_Coeffs[i], want[i], 2e-6f) << "C" << i;

  // The table as the set-up reads it from the .cor file.
  auto& e = reflections::Intensity_Correction_Data[N];
  auto& t = tables::Pattern_Tables(N);
  t.Cor_Count = 3;
  t.Cor_Sigma = {0, 10, 20, 40};
  t.Cor_Coeff = {0, 1.0f, 2.0f, 0.5f};
  t.Cor = 1;
  float y = 0;
  // Between points the table is linear: 15 lies halfway from 1.0 to 2.0 and gives 1.5, 30 lies
  // halfway from 2.0 to 0.5 and gives 1.25. Outside the table the end values hold, so 55 gives 0.5
  // and 2 gives 1.0.
  const float cases[][2] = {{10, 1.0f}, {20, 2.0f}, {15, 1.5f}, {30, 1.25f}, {40, 0.5f}, {55, 0.5f}, {2, 1.0f}};
  for (const auto& c : cases) {
    reflections::Calc_Intensity_Correction(N, c[0], y);
    EXPECT_FLOAT_EQ(y, c[1]) << "at " << c[0];
  }
  std::string why;
  EXPECT_TRUE(reflections::Check_Intensity_Correction(N, why));
  // Point 3 now repeats the abscissa of point 2, which would leave an interval of zero width to
  // interpolate over; the refusal has to name the point.
  t.Cor_Sigma[3] = 20;
  EXPECT_FALSE(reflections::Check_Intensity_Correction(N, why));
  EXPECT_NE(why.find("point 3"), std::string::npos) << why;
  t.Cor_Count = 1;
  EXPECT_FALSE(reflections::Check_Intensity_Correction(N, why));
  // The polynomial (Cor not 1): N = 1 is the constant.
  tables::Pattern_Tables(N).Cor = 0;
  e.Polynomial = true;
  reflections::Calc_Intensity_Correction(N, 33.0f, y);
  EXPECT_FLOAT_EQ(y, 1.0f);
  // With three coefficients 1, 2 and 0.5 the polynomial at 2 is 1 + 4 + 2 = 7.
  t.Cor_Count = 3;
  reflections::Calc_Intensity_Correction(N, 2.0f, y);
  EXPECT_FLOAT_EQ(y, 1.0f + 2.0f * 2.0f + 0.5f * 4.0f);
  gv(9) = 1.2f;
  float L = 0;
  e.Polynomial = false;
  // The expected factor is 0.5 · 2^4 · 1.2 = 9.6, with the fourth power of the first number passed
  // and global slot 9 as multiplier; the 5 passed beside it does not show in the result.
  reflections::Calc_TOF_LP_Factor(N, 2.0f, 5.0f, L);
  EXPECT_FLOAT_EQ(L, 0.5f * 16.0f * 1.2f);
}

TEST(Corrections, MarchDollaseIsNormalisedAndTheModelsMeetTheirLimits) {
  Job job;
  auto& pat = tables::Pattern_Tables(N);
  pat.Nor = 1;
  // Over the directions of the hemisphere the March-Dollase factor averages
  // to 1: integrate over c = cos(alpha), h = (sin alpha, 0, cos alpha).
  for (float G1 : {0.3f, 0.7f, 1.0f, 1.8f}) {
    pv(12) = G1;
    // M must be even: the weights 1, 4, 2, ..., 4, 1 are Simpson's rule, and dividing by 3 M below
    // supplies its step over three.
    const int M = 20000;
    double sum = 0;
    for (int i = 0; i <= M; ++i) {
      // Equal steps in cos(alpha) cover equal areas of the sphere, so the plain integral over c is
      // already the average over directions, with no sine weight.
      const double c = static_cast<double>(i) / M, s = std::sqrt(1 - c * c);
      const float h[3] = {static_cast<float>(s), 0.0f, static_cast<float>(c)};
      const double w = (i == 0 || i == M) ? 1 : (i % 2 ? 4 : 2);
      sum += w * po(job, 0, h);
    }
    EXPECT_NEAR(sum / (3.0 * M), 1.0, 1e-3) << "G1 " << G1;
  }
  const float par[3] = {0, 0, 2}, perp[3] = {2, 1, 0}, gen[3] = {1, 2, 3};
  pv(12) = 1.0f;
  pv(13) = 0.3f;
  // At G1 = 1 the March-Dollase term is 1 in each direction, so the mixture is 0.3 + 0.7 · 1 = 1
  // whatever G2 is.
  EXPECT_FLOAT_EQ(po(job, 0, gen), 1.0f);
  // ED, parallel under model 1: G2 + (1 - G2)/G1^3.
  pv(12) = 0.8f;
  // In numbers 0.3 + 0.7 / 0.512, about 1.667.
  EXPECT_FLOAT_EQ(po(job, 2, par), 0.3f + 0.7f / (0.8f * 0.8f * 0.8f));
  // Model 0: parallel gives 1, perpendicular alpha^2 = (pi/2)^2.
  pat.Nor = 0;
  pv(12) = -0.4f;
  EXPECT_FLOAT_EQ(po(job, 0, par), 1.0f);
  // The reflection (2,1,0) is at right angles to the axis (0,0,1). The exponential is about 0.373,
  // so the factor is about 0.561, and the energy-dispersive routine must give the same.
  EXPECT_FLOAT_EQ(po(job, 0, perp), 0.3f + 0.7f * std::exp(-0.4f * 2.4674013f));
  EXPECT_FLOAT_EQ(po(job, 2, perp), 0.3f + 0.7f * std::exp(-0.4f * 2.4674013f));
  // Nothing refined and G1 = G2 = 0: the factor is 1 for models 0, 1 and any ED model.
  pv(12) = pv(13) = 0.0f;
  pv(2) = 0.5f;
  // With the orientation factor at 1, what remains is the exponential of slot 2: Q2 = 5/16, so
  // exp(-2 · 0.5 · 0.078125), about 0.925.
  EXPECT_FLOAT_EQ(po(job, 0, perp), std::exp(-2 * 0.5f * reflections::Form_Value(job.G, 2, 1, 0) / 4));
  pat.Nor = 2;
  EXPECT_FLOAT_EQ(po(job, 2, perp), std::exp(-2 * 0.5f * reflections::Form_Value(job.G, 2, 1, 0) / 4));
  // Nor 2 with one direction uses fraction 1 whatever is stored.
  pv(2) = 0.0f;
  auto& ppl = tables::Phase_Line_Tables(P, N);
  ppl.naxes = 1;
  ppl.Pref_Hkl[1] = {0, 0, 1};
  ppl.Pref_Hkl_Length2[1] = 1.0f / 16.0f;
  pv(85) = 0.8f;
  // A stored fraction of 0.25 that must have no effect: the result expected below is the full 1 /
  // 0.512, about 1.953.
  pv(86) = 0.25f;
  EXPECT_FLOAT_EQ(po(job, 0, par), 1.0f / (0.8f * 0.8f * 0.8f));
  // Time of flight, Iabscor 1: the closed form and the series meet at x = 0.001.
  pat.Nor = 0;
  pat.Iabscor = 1;
  gv(9) = 1.0f;
  dimensions::Refinement_Arrays.REFS(1, 4, N) = 2.0f;
  // Raising the slot by one part in ten thousand puts x just past the switch at 0.001. The factor
  // itself changes by only about 1e-7 over that step, so a difference above 1e-6 would mean a jump
  // between the two branches.
  pv(42) = 0.001f * (1 + 1e-4f);
  const float above = po(job, 1, gen);
  pv(42) = 0.001f;
  const float at = po(job, 1, gen);
  EXPECT_NEAR(above, at, 1e-6f);
  // The series 1 - x (1 - 2x/3) at x = 0.001 is about 0.9990007.
  EXPECT_NEAR(at, 1.0f - 0.001f * (1 - 0.002f / 3), 1e-7f);
}

TEST(Corrections, TheSecondWavelengthWeighsThePatternsRatio) {
  // The weight of a second-wavelength reflection is the pattern's Ratio
  // whether or not VARY ratio refines it; refined, it follows parameter 13.
  Job job;
  auto& pat = tables::Pattern_Tables(N);
  pat.Nor = 1;
  pv(2) = 0.4f;
  pv(12) = 0.8f;
  const float gen[3] = {1, 2, 3};
  const float first = po(job, 0, gen, 0.3f, 1);
  pat.Ratio = 0.5f;
  gv(13) = 0.0f;  // VARY ratio not given: parameter 13 is never filled
  EXPECT_FLOAT_EQ(po(job, 0, gen, 0.3f, 2), 0.5f * first);
  // A ratio of zero must remove the second wavelength entirely, hence the exact comparison.
  pat.Ratio = 0.0f;
  EXPECT_EQ(po(job, 0, gen, 0.3f, 2), 0.0f);
  pat.Ratio = 0.5f;
  // The value differs from Ratio, still 0.5, so the result shows which of the two was read. It is
  // the nonzero parameter number set next that switches the source.
  gv(13) = 0.47f;  // refined: the value of this cycle
  tables::Global_Parameters.Number(13, N) = 1;
  EXPECT_FLOAT_EQ(po(job, 0, gen, 0.3f, 2), 0.47f * first);
  // The first wavelength carries no weight, refined ratio or not.
  EXPECT_FLOAT_EQ(po(job, 0, gen, 0.3f, 1), first);
  // The destructor of Job leaves the global numbers alone, so this one is reset by hand.
  tables::Global_Parameters.Number(13, N) = 0;
}

TEST(Corrections, StopsKeepTheirTexts) {
  // Each row is the routine kind, the model number, G1 and the text of the box shown before the
  // stop. The models allowed differ by kind: 3 is refused for time of flight, though kind 0 runs
  // it in the derivative test, and 2 is refused for energy dispersive with a text of its own.
  struct Case { int kind, nor; float G1; const char* text; } cases[] = {
      {0, 5, 0.5f, " Illegal value of NORI  "},
      {1, 3, 0.5f, " Illegal value of NORI for TOF "},
      {1, -1, 0.5f, " Illegal value of NORI  "},
      {2, 2, 0.5f, " P.Orient. Model not available "},
      {2, 5, 0.5f, " Illegal value of NORI  "},
      {0, 1, -0.2f, " => March-Dollase G1 <= 0 for phase  1 in pattern  1 at hkl:   1.000   2.000   3.000"},
      {2, 1, 0.0f, "skip"}};
  for (const auto& c : cases) {
    // A fresh Job per row empties the boxes, so a text cannot come from the row before.
    Job job;
    tables::Pattern_Tables(N).Nor = c.nor;
    pv(12) = c.G1;
    pv(13) = 0.1f;
    const float h[3] = {1, 2, 3};
    // For this row only the stop itself is checked, not its text.
    if (std::string(c.text) == "skip") {
      // G1 = 0 with G2 active: a stop, not a division by zero.
      EXPECT_THROW(po(job, c.kind, h), Stopped);
      continue;
    }
    try {
      po(job, c.kind, h);
      // Reached only when no stop came; without it a row that runs through would pass unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const Stopped& s) {
      // Trailing blanks are cut from the expected text before comparing; leading and inner blanks
      // still count.
      EXPECT_EQ(s.text, std::string(c.text).substr(0, std::string(c.text).find_last_not_of(' ') + 1));
    }
  }
  Job job;
  tables::Pattern_Tables(N).Nor = 1;
  pv(12) = 0.0f;
  pv(13) = 0.2f;
  std::string why;
  // The same rule can be asked for without a reflection: the answer comes back as false and a text
  // without the hkl part, and no stop is raised.
  EXPECT_FALSE(reflections::Check_March_Dollase(P, N, why));
  EXPECT_EQ(why, " => March-Dollase G1 <= 0 for phase  1 in pattern  1");
  pv(12) = 0.6f;
  EXPECT_TRUE(reflections::Check_March_Dollase(P, N, why));
}

// Each refined parameter q (a phase or global slot) gets DERIV(q) = m dI/dslot.
struct Param {
  // global chooses between the global and the phase slots. m is the multiplier stored as the
  // slot's code; values such as -0.5 and 2 show that sign and size reach DERIV.
  bool global;
  int slot;
  float m = 1.0f;
};

// Numbers the listed slots 1, 2, ... as refined parameters, runs the correction once with
// derivatives, then shifts one slot at a time up and down and compares DERIV with the slope. It
// runs at whatever values the caller has set and leaves them as they were.
void check_derivatives(Job& job, int kind, const std::vector<Param>& params, int k = 1, const char* what = "") {
  const float hs[][3] = {{1, 2, 3}, {2, 0, 1}, {0.3f, 1.7f, 2.2f}};
  auto& R = dimensions::Refinement_Arrays;
  tables::Job_Controls.Number_Of_Refined_Parameters = static_cast<int>(params.size());
  // Numbers from an earlier call are removed first; a stale one would send a second slot's
  // derivative into the same DERIV entry.
  for (int s = 1; s <= 100; ++s) tables::Phase_Parameters.Number(P, s, N) = 0;
  for (int s = 1; s <= 20; ++s) tables::Global_Parameters.Number(s, N) = 0;
  for (std::size_t q = 0; q < params.size(); ++q) {
    const auto& p = params[q];
    if (p.global) {
      tables::Global_Parameters.Number(p.slot, N) = static_cast<int>(q + 1);
      tables::Global_Parameters.Code(p.slot, N) = p.m;
    } else {
      tables::Phase_Parameters.Number(P, p.slot, N) = static_cast<int>(q + 1);
      tables::Phase_Parameters.Code(P, p.slot, N) = p.m;
    }
  }
  for (const auto& h : hs) {
    // Cleared per reflection so that a derivative left by the previous one cannot pass for a
    // result.
    for (int q = 1; q <= 30; ++q) R.DERIV(q) = 0.0f;
    po(job, kind, h, 0.4f, k, true);
    std::vector<float> D(params.size());
    // DERIV is copied out before the shifted calls, which run the same routine again.
    for (std::size_t q = 0; q < params.size(); ++q) D[q] = R.DERIV(static_cast<int>(q + 1));
    for (std::size_t q = 0; q < params.size(); ++q) {
      const auto& p = params[q];
      float& v = p.global ? gv(p.slot) : pv(p.slot);
      // The step is 0.2 % of the value, but at least 0.001: a value of 0.8 moves by 0.0016, one of
      // 0.05 by 0.001. A much smaller step would drown in float rounding.
      const float v0 = v, step = 2e-3f * std::max(0.5f, std::fabs(v0));
      v = v0 + step;
      const float up = po(job, kind, h, 0.4f, k);
      v = v0 - step;
      const float down = po(job, kind, h, 0.4f, k);
      v = v0;
      const float fd = p.m * (up - down) / (2 * step);
      // The tolerance is 0.2 % of the slope, with a floor of 1e-4 so that slopes near zero are not
      // held to a relative error.
      EXPECT_NEAR(D[q], fd, 2e-3f * std::max(std::fabs(fd), 0.05f))
          << what << " kind " << kind << " slot " << p.slot << (p.global ? " (global)" : "") << " at h " << h[0];
    }
  }
}

TEST(Corrections, EveryCorrectionDerivativeAgreesWithACentralDifference) {
  {
    Job job;
    auto& pat = tables::Pattern_Tables(N);
    pat.MORE = 1;
    pat.Ilo = 0;
    pat.Job = 0;
    pv(2) = 0.8f;
    pv(12) = 0.7f;
    pv(13) = 0.2f;
    gv(10) = 0.05f;
    gv(11) = 0.3f;
    gv(12) = 0.2f;
    gv(13) = 0.5f;
    for (int nor : {0, 1}) {
      pat.Nor = nor;
      check_derivatives(job, 0, {{false, 2}, {false, 12}, {false, 13, -0.5f}, {true, 10}, {true, 11}, {true, 12}},
                        1, "Calc_PO");
      // Slot 13 gets a parameter number here, so the weight of the second wavelength comes from
      // gv(13) and has a derivative.
      check_derivatives(job, 0, {{false, 12}, {true, 13}}, 2, "Calc_PO second wavelength");
    }
    auto& ppl = tables::Phase_Line_Tables(P, N);
    ppl.naxes = 2;
    ppl.N_Int_steps = 12;
    ppl.Pref_Hkl[1] = {0, 0, 1};
    ppl.Pref_Hkl[2] = {1, 1, 0};
    ppl.Pref_Hkl_Length2[1] = 1 / 16.0f;
    // (1,1,0) has 1/d^2 = 2/16 in the cubic form; the stored lengths must match the axes, since
    // they are set by hand here.
    ppl.Pref_Hkl_Length2[2] = 2 / 16.0f;
    pv(85) = 0.7f;
    pv(86) = 0.6f;
    pv(87) = 1.3f;
    for (int nor : {2, 3}) {
      pat.Nor = nor;
      check_derivatives(job, 0, {{false, 85}, {false, 86}, {false, 87}}, 1, "Calc_PO directions");
    }
  }
  {
    Job job;
    auto& pat = tables::Pattern_Tables(N);
    gv(9) = 1.4f;
    dimensions::Refinement_Arrays.REFS(1, 4, N) = 1.3f;
    dimensions::Refinement_Arrays.FF(1, N) = 400.0f;
    tables::Phase_Cell[P].Volume = 64.0f;
    reflections::Set_Abscor_Coeffs(0.6f);
    pv(2) = 0.5f;
    pv(12) = 0.9f;
    pv(13) = 0.1f;
    pat.Nor = 1;
    const float a1_values[] = {0.3f, 0.3f, 0.3f, 0.3f, 2.5f};
    // Paired by index with a1_values: models 1 to 4 run with slot 41 at 0.3, then model 4 once
    // more at 2.5.
    const int iabscor[] = {1, 2, 3, 4, 4};
    for (int c = 0; c < 5; ++c) {
      pat.Iabscor = iabscor[c];
      pv(41) = a1_values[c];
      pv(42) = 0.2f;
      // Slot 17 is stepped from 2 to 200 so that each absorption model is checked on both sides of
      // y = 1.
      for (float ex : {2.0f, 200.0f}) {  // y below and above 1
        pv(17) = ex;
        check_derivatives(job, 1, {{false, 2}, {false, 12}, {false, 13}, {false, 41}, {false, 42}, {false, 17}}, 1,
                          "Calc_PO_TOF");
      }
    }
  }
  {
    Job job;
    pv(2) = 0.5f;
    pv(12) = 0.9f;
    pv(13) = 0.1f;
    for (int nor : {0, 1}) {
      tables::Pattern_Tables(N).Nor = nor;
      check_derivatives(job, 2, {{false, 2}, {false, 12, 2.0f}, {false, 13}}, 1, "Calc_PO_ED");
    }
  }
}

TEST(Corrections, LorentzPolarisationEdgeCases) {
  Job job;
  auto& pat = tables::Pattern_Tables(N);
  // Takes 2theta in degrees and reads the pattern as it stands at the call, so the settings
  // changed between the checks apply. L starts at -1, which shows a call that leaves it unset.
  auto lp = [&](float tth) {
    const float th = tth / 2 * 0.017453292f, s = std::sin(th), c = std::cos(th);
    float L = -1;
    reflections::Calc_LP_Absorption(P, N, s * s, s, c, tth, L, 1);
    return L;
  };
  const float s30 = std::sin(15 * 0.017453292f), c30 = std::cos(15 * 0.017453292f);
  pat.Job = 1;
  pat.Ilo = 0;
  pat.muR = 0;
  // Only the Lorentz part 1 / (2 sin^2 theta cos theta) is left, about 7.727 at 2theta = 30.
  EXPECT_FLOAT_EQ(lp(30), 1 / (2 * s30 * s30 * c30));
  pat.Ilo = -1;
  pat.Job = 0;
  pat.Cthm = 0.8f;
  // With Ilo -1 the factor is 1, even though a polarisation value is set.
  EXPECT_FLOAT_EQ(lp(30), 1.0f);
  // The beam footprint: Sent0 10 at 6 and 12 degrees (X-rays, Ilo 0).
  pat.Ilo = 0;
  pat.Sent0 = 10;
  const float K6 = std::pow(std::cos(6 * 0.017453292f), 2), K12 = std::pow(std::cos(12 * 0.017453292f), 2);
  const float s3 = std::sin(3 * 0.017453292f), s5 = std::sin(5 * 0.017453292f), s6 = std::sin(6 * 0.017453292f);
  // Dividing by polarisation and Lorentz leaves the footprint. At 6 degrees theta is 3, below half
  // of Sent0, and the ratio is sin 3 / sin 5, about 0.60; at 12 degrees theta is 6 and nothing is
  // taken off.
  EXPECT_NEAR(lp(6) / ((1 + 0.8f * K6) / (2 * s3 * s3 * std::cos(3 * 0.017453292f))), s3 / s5, 1e-5f);
  EXPECT_NEAR(lp(12) / ((1 + 0.8f * K12) / (2 * s6 * s6 * std::cos(6 * 0.017453292f))), 1.0f, 1e-5f);
  // Time of flight and energy dispersive.
  pat.Uni = 1;
  tables::Global_Parameters.Value(9, N) = 1.5f;
  float L = 0;
  reflections::Calc_LP_Absorption(P, N, 2.0f, 0, 0, 1000.0f, L, 1);
  EXPECT_FLOAT_EQ(L, 0.5f * 1.5f * 16.0f);
  pat.Uni = 2;
  reflections::Calc_LP_Absorption(P, N, 2.0f, 0, 0, 10.0f, L, 1);
  EXPECT_FLOAT_EQ(L, 4.0f);
  // Ilo 1 with the position at PSD: not a number, a stop.
  pat.Uni = 0;
  pat.Ilo = 1;
  pat.PSD = 30;
  EXPECT_THROW(lp(30), Stopped);
}

}  // namespace

namespace {

// The cylinder factor of Ilo 0, Iabscor 2 against the transmission factor
// integrated over the cross section (cylinder_absorption.txt, made by
// gen_cylinder_absorption.py): within 0.5 % for muR up to 0.5.
TEST(Corrections, CylinderAbsorptionAgreesWithTheIntegral) {
  Job job;
  auto& pat = tables::Pattern_Tables(N);
  pat.Job = 1;
  pat.Ilo = 0;
  pat.Iabscor = 2;
  FILE* f = std::fopen(QV_TEST_DATA_DIR "/cylinder_absorption.txt", "r");
  // An ASSERT, not an EXPECT: the loop below must not read from a null file.
  ASSERT_NE(f, nullptr);
  float muR = 0, tth = 0, A = 0;
  int rows = 0;
  while (std::fscanf(f, "%f %f %f", &muR, &tth, &A) == 3) {
    pat.muR = muR;
    const float th = tth / 2 * 0.017453292f, s = std::sin(th), c = std::cos(th);
    float L = 0;
    reflections::Calc_LP_Absorption(P, N, s * s, s, c, tth, L, 1);
    // Multiplying by 2 sin^2 theta cos theta takes the Lorentz part out again, so the absorption
    // alone is compared with A.
    EXPECT_NEAR(L * 2 * s * s * c / A, 1.0f, 5e-3f) << "muR " << muR << " 2theta " << tth;
    ++rows;
  }
  std::fclose(f);
  // The loop ends quietly at the first line it cannot read, so the row count is what catches a
  // short or damaged table.
  EXPECT_EQ(rows, 15);
}

}  // namespace
