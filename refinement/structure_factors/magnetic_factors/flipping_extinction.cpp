/*
 * Computes the extinction factors of the three intensity terms of a flipping-ratio reflection
 * together with their derivatives. The squared structure factors are formed from FN, FM and GAM,
 * the phase's model selects the formula, and a last step carries the derivatives over to the
 * components of FM for models 1 and 4. Failures leave through fixed_to_one, which records a
 * message in the shared warning and returns unit factors. Models 2 and 3 also read REFS, which has
 * to hold the reflection's values before the call.
 */
#include "refinement/structure_factors/magnetic_factors/flipping_extinction.h"

#include <cmath>
#include <cstdlib>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/extinction_factor.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_factors {
namespace {

constexpr int Ext_Slot = 13;

Flipping_Extinction unit_factors() { return {}; }

// Returns new unit factors and not the caller's partly filled result, so no derivative formed
// before the failure survives.
Flipping_Extinction fixed_to_one(const float h[3]) {
  auto& w = tables::Extinction_Warning;
  runtime::Write_Internal(w.text, "(a,3f8.3,a)",
                          {" ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ", h[0], h[1], h[2],
                           "  Check cell parameters !!!"});
  w.flag = true;
  return unit_factors();
}

// One infinite or NaN derivative is enough to reject the whole result, including the factors that
// are finite themselves.
bool finite(const Flipping_Extinction& e) {
  bool ok = std::isfinite(e.y1) && std::isfinite(e.y2) && std::isfinite(e.y3);
  for (const auto* a : {&e.E1, &e.E2, &e.E3, &e.EF})
    for (float x : *a) ok = ok && std::isfinite(x);
  for (float x : e.dF2) ok = ok && std::isfinite(x);
  return ok;
}

}  // namespace

Flipping_Extinction Calc_Flipping_Extinction(int n, int r, int p, const float h[3], float s2, float FNre, float FNim,
                                             float FMre, float FMim) {
  Flipping_Extinction e;
  const auto& it = tables::Integrated_Intensity_Tables(p, n);
  const int model = tables::Phase_Line_Tables(p).Ext_Model;
  // The index sum is rounded, so a fractional (0.2, 0, 0) counts as (0, 0, 0) too. This exit gives
  // factors of 1 without a warning.
  if (std::lround(std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2])) == 0 || std::abs(it.iPow) >= 2 || model < 1 ||
      model > 4)
    return e;
  auto& ra = dimensions::Refinement_Arrays;
  auto& pp = tables::Phase_Parameters;
  float ext[6];
  for (int m = 0; m < 6; ++m) ext[m] = pp.Value(p, Ext_Slot + m, n);
  const float lambda = it.Lambda, q = ra.GAM(r, n);
  const float FN2 = FNre * FNre + FNim * FNim, FM2 = FMre * FMre + FMim * FMim;
  const float X = FNre * FMre + FNim * FMim;
  // With FN = 10, FM = 2 and q = 0.7, X = 20 and the terms are 130.8, 74.8 and 0.84.
  const float F[3] = {FN2 + q * (FM2 + 2.0f * X), FN2 + q * (FM2 - 2.0f * X), q * (1.0f - q) * FM2};
  const float k = lambda * lambda * lambda * 0.001f;
  const float sl2 = s2 * lambda * lambda;
  // Written as a negated range so that a NaN is refused as well.
  if (!(sl2 >= 0.0f && sl2 <= 1.0f)) return fixed_to_one(h);
  float* y[3] = {&e.y1, &e.y2, &e.y3};
  std::array<float, 6>* E[3] = {&e.E1, &e.E2, &e.E3};
  if (model == 1 || model == 2 || model == 3) {
    // sin 2 theta from sin^2 theta without an angle: sl2 = 0.25 gives 2 sqrt(0.1875) = 0.866. It
    // is 0 at both ends of the range, and the formulas divide by it.
    const float sin2t = 2.0f * std::sqrt(sl2 * (1.0f - sl2));
    if (!(sin2t > 0.0f)) return fixed_to_one(h);
    if (model == 1) {
      for (int j = 0; j < 3; ++j) {
        // y = (1 + x)^(-1/2) gives dy/dx = -y^3 / 2; x = 3 gives y = 0.5 and -0.0625. x is linear
        // in both Ext1 and F^2, which supplies the remaining factor of each derivative.
        const float x = ext[0] * k * F[j] / sin2t;
        *y[j] = 1.0f / std::sqrt(1.0f + x);
        (*E[j])[0] = -0.5f * (*y[j]) * (*y[j]) * (*y[j]) * k * F[j] / sin2t;
        e.dF2[static_cast<std::size_t>(j)] = -0.5f * (*y[j]) * (*y[j]) * (*y[j]) * ext[0] * k / sin2t;
      }
    } else {
      const observed_data::Extinction_Terms g{ra.REFS(r, 1, n), lambda / sin2t, ra.REFS(r, 2, n), ra.REFS(r, 3, n)};
      // Without a refined parameter the Ext derivatives stay 0, but dF2 is still requested.
      const bool refined = pp.Number(p, Ext_Slot, n) != 0 || pp.Number(p, Ext_Slot + 1, n) != 0;
      for (int j = 0; j < 3; ++j) {
        float dc = 0.0f, dd = 0.0f;
        observed_data::Calc_Extinction_Factor(F[j], g, ext[0], ext[1], model - 1, *y[j], refined ? &dc : nullptr,
                                              refined ? &dd : nullptr, &e.dF2[static_cast<std::size_t>(j)]);
        (*E[j])[0] = dc;
        (*E[j])[1] = dd;
      }
    }
  } else {
    if (!(s2 > 0.0f)) return fixed_to_one(h);
    const float sin2t = std::sin(2.0f * std::asin(std::sqrt(s2) * lambda));
    if (!(sin2t > 0.0f)) return fixed_to_one(h);
    const float t[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
    float Ea = 0.0f;
    for (int m = 0; m < 6; ++m) Ea += ext[m] * t[m];
    for (int j = 0; j < 3; ++j) {
      // 0.25 / s2 is d^2: doubling h, k and l multiplies Ea by 4 and divides d^2 by 4, so their
      // product depends on direction only.
      const float c = k * F[j] / sin2t * 0.25f / s2;  // x / Ea
      const float x = Ea * c;
      *y[j] = 1.0f / std::sqrt(1.0f + x);
      for (int m = 0; m < 6; ++m) (*E[j])[static_cast<std::size_t>(m)] = -0.5f * (*y[j]) * (*y[j]) * (*y[j]) * c * t[m];
      e.dF2[static_cast<std::size_t>(j)] = -0.5f * (*y[j]) * (*y[j]) * (*y[j]) * Ea * k / sin2t * 0.25f / s2;
    }
  }
  if (model == 1 || model == 4) {
    auto formed = [model](float f2) { return model == 1 ? std::fabs(f2) > 0.001f : f2 >= 1.0e-5f; };
    // y^3 - y equals -x y^3, so multiplying it by half of dF^2/dFM and dividing by F^2 gives
    // dy/dFM without needing x. For x = 3, 0.125 - 0.5 = -0.375. Terms too small to divide by keep
    // zero derivatives.
    auto cube = [](float v) { return v * v * v - v; };
    if (formed(F[0])) {
      e.EF[0] = q * (FNre + FMre) * cube(e.y1) / F[0];
      e.EF[1] = q * (FNim + FMim) * cube(e.y1) / F[0];
    }
    if (formed(F[1])) {
      e.EF[2] = q * (FMre - FNre) * cube(e.y2) / F[1];
      e.EF[3] = q * (FMim - FNim) * cube(e.y2) / F[1];
    }
    if (formed(F[2])) {
      e.EF[4] = q * (1.0f - q) * FMre * cube(e.y3) / F[2];
      e.EF[5] = q * (1.0f - q) * FMim * cube(e.y3) / F[2];
    }
  }
  // Catches, among others, a negative Ext that takes 1 + x to 0 or below, where the root has no
  // finite inverse.
  if (!finite(e)) return fixed_to_one(h);
  return e;
}

}  // namespace qv::magnetic_factors
