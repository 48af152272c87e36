/*
 * Folds the mosaic model and the intensity term into one variable x, evaluates y from it, and gets
 * each derivative by the chain rule as dy/dx times the derivative of x. A y that is not finite
 * ends in a shared fallback.
 */
#include "refinement/observed_data/extinction_factor.h"

#include <cmath>

namespace qv::observed_data {

namespace {
void no_correction(float& y, float* dy_dc, float* dy_dd, float* dy_dP) {
  y = 1.0f;
  if (dy_dc) *dy_dc = 0.0f;
  if (dy_dd) *dy_dd = 0.0f;
  if (dy_dP) *dy_dP = 0.0f;
}
}  // namespace

void Calc_Extinction_Factor(const float& P, const Extinction_Terms& terms, const float& c, const float& d,
                            const int& s, float& y, float* dy_dc, float* dy_dd, float* dy_dP) {
  const bool mosaic = s == 1 || s == 2;
  // d = 0 divides by zero in both mosaics; L = 0 in f.
  if (mosaic && (d == 0.0f || terms.L == 0.0f)) return no_correction(y, dy_dc, dy_dd, dy_dP);
  const float K = terms.K, L = terms.L, A = terms.A, B = terms.B;
  const float f = mosaic ? 1.5f * c / L : 0.0f;
  const float g = 1.5f * d;
  float h = 0.0f;
  if (s == 1)
    h = 1.0f / std::sqrt(1.0f + f * f / (2.0f * d * d));
  else if (s == 2)
    h = 1.0f / (1.0f + f / g);
  // Lorentzian example: c = 2, L = 1, d = 1 give f = 3, g = 1.5, h = 1/3; with K P = 1.5, x = 1,
  // and A = 0 gives y = 0.577.
  const float x = (K * P / 1.5f) * f * h;
  const float t = 1.0f + B * x;
  y = 1.0f / std::sqrt(1.0f + 2.0f * x + A * x * x / t);
  if (!std::isfinite(y)) return no_correction(y, dy_dc, dy_dd, dy_dP);
  if (!dy_dc && !dy_dd && !dy_dP) return;
  // With this w, one expression serves both mosaics: the derivative of f h by f is h (1 - f h w).
  float w = 0.0f;
  if (s == 1)
    w = f * h / (2.0f * d * d);
  else if (s == 2)
    w = 1.0f / g;
  const float D = -y * y * y * (1.0f + A * x * (1.0f - B * x / (2.0f * t)) / t);  // dy/dx
  if (dy_dP) {
    const float dP = mosaic ? D * (K / 1.5f) * f * h : 0.0f;
    *dy_dP = std::isfinite(dP) ? dP : 0.0f;
  }
  float dc = 0.0f, dd = 0.0f;
  if (mosaic) {
    dc = D * (K * P * h / L) * (1.0f - f * h * w);
    dd = 1.5f * D * w * x * h * f / g;
  }
  // y falls back together with its derivatives, so the caller never gets a corrected y beside
  // zeroed slopes.
  if (!std::isfinite(dc) || !std::isfinite(dd)) return no_correction(y, dy_dc, dy_dd, dy_dP);
  if (dy_dc) *dy_dc = dc;
  if (dy_dd) *dy_dd = dd;
}

}  // namespace qv::observed_data
