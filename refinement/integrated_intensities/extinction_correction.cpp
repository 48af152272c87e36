#include "refinement/integrated_intensities/extinction_correction.h"

#include <cmath>
#include <cstdlib>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/extinction_factor.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::integrated_intensities {

namespace {

constexpr int Ext_Slot = 13;  // Ext1 .. Ext7 are phase slots 13 .. 19

void warn(const std::array<float, 3>& h) {
  auto& w = tables::Extinction_Warning;
  runtime::Write_Internal(w.text, "(a,3f8.3,a)",
                          {" ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ", h[0], h[1], h[2],
                           "  Check cell parameters !!!"});
  w.flag = true;
}

// The refined-parameter number of Ext<i>, 0 when it is not refined.
int number_of(int c, int i, int n) { return tables::Phase_Parameters.Number(c, Ext_Slot + i - 1, n); }

}  // namespace

void Calc_Extinction(int n, int r, int c, const std::array<float, 3>& h, float s2, float lambda) {
  auto& a = dimensions::Refinement_Arrays;
  auto& pp = tables::Phase_Parameters;
  const auto& ph = tables::Phase_Tables(c);
  const auto& pn = tables::Phase_Pattern_Tables(c, n);
  float& corr = a.CORR(r, n);

  float b = 1.0f;
  if (ph.Nvk_Opposites.trimmed() == "Y" && ph.EFF_MOMENT && a.IHKL(r, n) != 0)
    b = static_cast<float>(std::abs(ph.Nvk));
  if (pn.Jtyp == -1 && a.REFS(r, 6, n) > 0.0f) b *= a.REFS(r, 6, n);

  if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) <= 1.0e-5f) {
    corr = b;
    return;
  }
  if (std::abs(pn.iPow) > 1) {
    corr = a.REFS(r, 1, n);  // the cluster factor
    return;
  }
  const int m = tables::Phase_Line_Tables(c).Ext_Model;
  if (m < 1 || m > 4) {
    corr = b;
    return;
  }
  const float ff = a.FF(r, n);
  const float sin_t = std::sqrt(s2) * lambda;
  // sin θ out of range, or sin 2θ = 0 (θ = 90°), has no correction.
  if (!(std::fabs(sin_t) <= 1.0f)) {
    corr = b;
    return warn(h);
  }
  const float theta = std::asin(sin_t);
  const float sin_2t = std::sin(2.0f * theta);
  if (!(std::fabs(sin_2t) > 1.0e-6f)) {
    corr = b;
    return warn(h);
  }

  if (m == 1 || m == 4) {
    float p = 0.0f, q = 0.0f;
    std::array<float, 6> mono{};
    if (m == 1) {
      p = 0.001f * lambda * lambda * lambda * ff / sin_2t;
      float& e1 = pp.Value(c, Ext_Slot, n);
      if (e1 < 0.0f) e1 = 1.0e-5f;
      q = e1;
      mono[0] = 1.0f;
    } else {
      const float z = (pn.Jtyp == 0 || pn.Jtyp == 2) ? 1.0e-6f : 0.001f;
      p = z * lambda * lambda * lambda * ff / sin_2t * 0.25f / s2;
      mono = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
      for (int i = 1; i <= 6; ++i) q += pp.Value(c, Ext_Slot + i - 1, n) * mono[static_cast<std::size_t>(i - 1)];
    }
    const float base = 1.0f + q * p;
    if (!(base > 0.0f) || !std::isfinite(base)) {  // a negative anisotropic form
      corr = b;
      return warn(h);
    }
    const float H = 1.0f / std::sqrt(base);
    corr = b * H;
    // FF * dCORR/dE / CORR = M * (-0.5 p H^3) * FF / H, whatever b is.
    const float d = -0.5f * p * H * H * ff;
    const int last = m == 1 ? 1 : 6;
    for (int i = 1; i <= last; ++i)
      if (const int k = number_of(c, i, n); k > 0) a.DERIV(k) = mono[static_cast<std::size_t>(i - 1)] * d;
    return;
  }

  // Becker-Coppens: the factor of the observed data with K = T, P = FF,
  // c = Ext1, L = w, d = Ext2; its y is the square root of this form's y.
  const float w = pn.Jtyp == -1 ? (lambda / sin_t) * (lambda / sin_t) : lambda / sin_2t;
  const observed_data::Extinction_Terms terms{a.REFS(r, 1, n), w, a.REFS(r, 2, n), a.REFS(r, 3, n)};
  const float e1 = pp.Value(c, Ext_Slot, n), e2 = pp.Value(c, Ext_Slot + 1, n);
  const int k1 = number_of(c, 1, n), k2 = number_of(c, 2, n);
  float y = 1.0f, dy1 = 0.0f, dy2 = 0.0f;
  const bool want = k1 > 0 || k2 > 0;
  observed_data::Calc_Extinction_Factor(ff, terms, e1, e2, m - 1, y, want ? &dy1 : nullptr, want ? &dy2 : nullptr);
  corr = b * y;
  if (k1 > 0) a.DERIV(k1) = ff * dy1 / y;
  if (k2 > 0) a.DERIV(k2) = ff * dy2 / y;
}

}  // namespace qv::integrated_intensities
