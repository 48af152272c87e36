/*
 * Builds the fixed factor of one reflection as a running product and hands it over once it is
 * known to be finite. The pattern's unit picks the path: time of flight takes a d^4 factor, Uni 2
 * takes d^2, and other units combine absorption, Lorentz, polarisation and geometry terms chosen
 * by Ilo, Job and Iabscor. The position-dependent correction is applied last, except for Uni 2,
 * which has none.
 */
#include "refinement/reflections/lp_absorption.h"

#include <cmath>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/reflections/intensity_corrections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"

namespace qv::reflections {
namespace {

constexpr int Bank_Slot = 9;

// Absorption for a given mu and s = sin(theta), with s2 = s * s passed in. Iabscor 2 is a single
// exponential, 4 switches form at mu = 3, and other values give 1, no absorption.
float cylinder_ilo0(int iabscor, float mu, float s, float s2) {
  if (iabscor == 2) return std::exp(mu * (-1.7133f + 0.0368f * s2 + (0.0927f + 0.375f * s2) * mu));
  if (iabscor != 4) return 1.0f;
  const float rs = std::sqrt(s);
  if (mu < 3.0f) {
    const float t1 = 0.109561f * rs - 26.0456f + (25.99978f - 0.01911f * std::sqrt(rs)) * std::exp(-0.024514f * s);
    const float q1 = ((0.871081f * s + 1.219077f) * rs - 0.39499f - 0.2327f * s2) * s - 0.02489f - 1.31268f * s2;
    const float q2 = 0.003045f - 0.03305f * s2 + 0.018167f * s;
    return std::exp(-mu * (1.697653f + mu * (t1 + mu * (q1 + q2 * mu))));
  }
  const float Aa = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * s, 148.42019f);
  const float Ab = (((0.1002088f - 0.0336778f * s) * s - 0.0877629f) * s + 0.11075504f) * s + 0.01433902f;
  const float e = 1.163198f - 0.13576f * rs + 1.933433f / std::pow(1.0f + 23.12967f * s, 1.686715f);
  // At mu = 3 the base is 1, so Z = 1 and the result is Ab; as mu grows, Z moves the result from
  // Ab towards Aa.
  const float Z = std::pow(1.0f + (mu - 3.0f) * ((0.013869f - 0.01249f * s) * std::exp(3.27094f * s) +
                                                 (13.77317f * s + 0.337894f) / std::pow(1.0f + 11.53544f * s, 1.555039f)),
                           e);
  return Aa + (Ab - Aa) / Z;
}

// Leaves LP alone unless the pattern has a table or its polynomial flag is set, since
// Calc_Intensity_Correction itself does not test the flag.
void correct(int n, float P, float& LP) {
  const auto& e = Intensity_Correction_Data[static_cast<std::size_t>(n)];
  if (tables::Pattern_Tables(n).Cor == 1 || e.Polynomial) {
    float y = 1.0f;
    Calc_Intensity_Correction(n, P, y);
    LP *= y;
  }
}

}  // namespace

void Calc_LP_Absorption(int p, int n, float v, float sin_theta, float cos_theta, float P, float& LP, int k) {
  const auto& pat = tables::Pattern_Tables(n);
  float A = 1.0f;
  bool finite = true;
  if (pat.Uni == 1) {
    const float d2 = v * v;
    A = 0.5f * tables::Global_Parameters.Value(Bank_Slot, n) * d2 * d2;
    correct(n, P, A);
  } else if (pat.Uni == 2) {
    A = v * v;
  } else {
    const float s = sin_theta, s2 = s * s, c = cos_theta;
    // 1 - 2 sin^2(theta) is cos(2 theta), so K is cos^2(2 theta): 1 at theta = 0 and 0 at theta =
    // 45 degrees.
    const float K = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);
    const int ilo = pat.Ilo, job = pat.Job;
    const bool xjob = job == 0 || job == 2;
    float U = 1.0f;
    if (pat.Sent0 > 0.0f && (ilo == 0 || ilo == 3 || ilo == -1) && xjob) {
      const float half = math::Sin_Degrees(pat.Sent0 / 2.0f);
      // Below half the angle Sent0 the factor falls in proportion to sin(theta). With Sent0 = 2
      // and theta = 0.5 degrees, U is about 0.5.
      if (s <= half) U = s / half;
    }
    const float geo = ilo == 1 ? math::Sin_Degrees(pat.PSD) / math::Sin_Degrees(P - pat.PSD) + 1.0f : 1.0f;
    // An infinite geo must be noted here: A is later divided by it and would become 0, which the
    // finite test at the end would let through.
    finite = std::isfinite(geo);
    const float mu = k == 2 ? pat.muR2 : pat.muR;
    if ((ilo == 5 || ilo == 6) && xjob) {
      const auto& e = Intensity_Correction_Data[static_cast<std::size_t>(n)];
      // Each phase numbered below p attenuates by its own layer term, so phase 1 passes through
      // with no loss. The factor for the layer of p itself follows.
      for (int u = 1; u < p && u <= tables::Max_Phases; ++u)
        A *= std::exp(-2.0f * e.Layer_Term[static_cast<std::size_t>(u)] / s);
      const float Tp = e.Layer_Term[static_cast<std::size_t>(std::min(p, tables::Max_Phases))];
      if (Tp > 1.0e-5f) A *= 0.5f * (1.0f - std::exp(-2.0f * Tp / s)) / Tp;
    } else if (mu >= 1.0e-6f) {
      if (ilo == 0 || ilo == 3 || ilo == -2) {
        A = cylinder_ilo0(pat.Iabscor, mu, s, s2);
      } else if (ilo == 2) {
        A = std::exp(-mu / c) / c;
      } else if (ilo == 4) {
        const float a = math::Sin_Degrees(P + pat.PSD), b = math::Sin_Degrees(pat.PSD);
        // When a equals b this is 0/0, and the resulting NaN is caught by the test at the end.
        A = (std::exp(-mu / a) - std::exp(-mu / b)) / (1.0f - b / a);
      }
    }
    // The Lorentz part is 1 / (2 sin^2(theta) cos(theta)), about 2.31 at theta = 30 degrees; geo
    // is 1 unless Ilo is 1.
    if (ilo != -1) A = A / (2.0f * s2 * c * geo);
    if (job == 0 || (job == 2 && ilo != -1)) {
      const float Rp = pat.Rpolarz, Ct = pat.Cthm;
      if (pat.Ins == 4) {
        A *= (1.0f - Rp) + Rp * K;
      } else if (ilo == 0 || ilo == 1 || ilo == 6) {
        A *= U * (1.0f + Ct * K);
      } else if (ilo == 2 || ilo == 4) {
        const float sc = std::sqrt(Ct);
        // Rp weights two polarisation terms, one with Ct and one with its square root. Each is
        // divided by its value at K = 1, so there the weighted sum is 1 whatever Rp is.
        A *= U * (Rp * (1.0f + Ct * K) / (1.0f + Ct) + (1.0f - Rp) * (1.0f + sc * K) / (1.0f + sc));
      } else if (ilo == 3 || ilo == -2) {
        A *= (1.0f - Rp) + Rp * K;
      }
    }
    if (ilo == 6) {
      // Works with half angles: d is half of Sent0 and th is theta from the position P. At th = d
      // the terms are not finite, which the test below reports.
      const float d = pat.Sent0 / 2.0f, th = P / 2.0f;
      const float td = math::Tan_Degrees(d);
      A *= (2.0f * s * td / (s2 - td * td * c * c)) /
           ((1.0f / math::Sin_Degrees(th + d) + 1.0f / math::Sin_Degrees(th - d)) * math::Sin_Degrees(d));
    }
    correct(n, P, A);
  }
  // LP is written only after this test, so if the stop box returns the caller still holds its old
  // value.
  if (!finite || !std::isfinite(A)) {
    run_services::Stop_Warning_Box(
        runtime::Format_Text("(a,i3,a,i3,a,f10.4)",
                             {" => Lorentz-polarisation factor is not a number for phase", p, " in pattern", n,
                              " at position", P}),
        1);
    return;
  }
  LP = A;
}

}  // namespace qv::reflections
