#include "refinement/structure_factors/form_factor_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "refinement/tables/job_tables.h"

namespace qv::structure_factors {
namespace {

constexpr int Max_Fit_Points = 60;
constexpr int N_P = 10;

struct Fit_Data {
  int Fit_Point_Count = 0;
  std::array<float, Max_Fit_Points> t{}, y{};
};
thread_local Fit_Data fit;

int active() { return std::min(9, fit.Fit_Point_Count); }
int terms() { return (active() + 1) / 2; }

}  // namespace

void Set_Form_Factor_Fit_Points(int m, const float* s, const float* f) {
  fit.Fit_Point_Count = std::clamp(m, 0, Max_Fit_Points);
  for (int i = 0; i < fit.Fit_Point_Count; ++i) {
    fit.t[static_cast<std::size_t>(i)] = s[i] * s[i];
    fit.y[static_cast<std::size_t>(i)] = f[i];
  }
}

void Form_Factor_Fit_Residual(const float* p, float& F) {
  const int K = terms();
  F = 0;
  for (int i = 0; i < fit.Fit_Point_Count; ++i) {
    float model = 0;
    for (int k = 0; k < K; ++k) model += p[2 * k] * std::exp(-p[2 * k + 1] * fit.t[static_cast<std::size_t>(i)]);
    const float r = fit.y[static_cast<std::size_t>(i)] - model;
    F += r * r;
  }
}

void Form_Factor_Fit_Gradient(const float* p, float* g) {
  const int K = terms();
  std::fill(g, g + N_P, 0.0f);
  for (int i = 0; i < fit.Fit_Point_Count; ++i) {
    const float t = fit.t[static_cast<std::size_t>(i)];
    float model = 0;
    for (int k = 0; k < K; ++k) model += p[2 * k] * std::exp(-p[2 * k + 1] * t);
    const float r = fit.y[static_cast<std::size_t>(i)] - model;
    for (int k = 0; k < K; ++k) {
      const float e = std::exp(-p[2 * k + 1] * t);
      g[2 * k] += -2.0f * r * e;
      g[2 * k + 1] += 2.0f * p[2 * k] * r * t * e;
    }
  }
  for (int i = active(); i < N_P; ++i) g[i] = 0.0f;
}

void Minimise_Variable_Metric(float* p, int niter, int np) {
  np = std::clamp(np, 0, N_P);
  if (niter <= 0 || np == 0) return;
  float H[N_P][N_P] = {};
  for (int i = 0; i < np; ++i) H[i][i] = 1.0f;
  float pw[N_P] = {}, g[N_P], F = 0;
  std::copy(p, p + np, pw);
  Form_Factor_Fit_Residual(pw, F);
  Form_Factor_Fit_Gradient(pw, g);
  for (int it = 0; it < niter; ++it) {
    float d[N_P] = {};
    float D0 = 0;
    for (int i = 0; i < np; ++i) {
      for (int k = 0; k < np; ++k) d[i] += H[i][k] * g[k];
      D0 -= g[i] * d[i];
    }
    if (D0 == 0.0f) break;
    const float lambda = std::min(1.0f, std::fabs(2.0f * F / D0));
    if (lambda == 0.0f) break;
    float p1[N_P] = {}, g1[N_P], F1 = 0, D1 = 0;
    for (int i = 0; i < np; ++i) p1[i] = pw[i] - lambda * d[i];
    Form_Factor_Fit_Residual(p1, F1);
    Form_Factor_Fit_Gradient(p1, g1);
    for (int i = 0; i < np; ++i) D1 -= g1[i] * d[i];
    const float z = 3.0f * std::fabs(F - F1) / lambda + D0 + D1;
    const float disc = z * z - D0 * D1;
    if (!(disc >= 0.0f)) break;
    const float ww = std::sqrt(disc);
    const float den = D1 - D0 + 2.0f * ww;
    if (den == 0.0f) break;
    const float lstar = lambda * (1.0f - (D1 + ww - z) / den);
    float p2[N_P] = {}, g2[N_P], F2 = 0;
    for (int i = 0; i < np; ++i) p2[i] = pw[i] - lstar * d[i];
    Form_Factor_Fit_Residual(p2, F2);
    Form_Factor_Fit_Gradient(p2, g2);
    float s[N_P], y[N_P], Hy[N_P] = {}, sy = 0, yHy = 0;
    for (int i = 0; i < np; ++i) {
      s[i] = p2[i] - pw[i];
      y[i] = g2[i] - g[i];
      sy += s[i] * y[i];
    }
    for (int i = 0; i < np; ++i) {
      for (int k = 0; k < np; ++k) Hy[i] += H[i][k] * y[k];
      yHy += y[i] * Hy[i];
    }
    bool finite = std::isfinite(F2);
    for (int i = 0; i < np; ++i) finite = finite && std::isfinite(p2[i]);
    if (!finite) break;
    std::copy(p2, p2 + np, pw);
    F = F2;
    std::copy(g2, g2 + np, g);
    if (sy == 0.0f || yHy == 0.0f) break;
    for (int i = 0; i < np; ++i)
      for (int k = 0; k < np; ++k) H[i][k] += s[i] * s[k] / sy - Hy[i] * Hy[k] / yHy;
  }
  std::copy(pw, pw + np, p);
}

void Fit_Form_Factor_Coeffs(int j, int m, int n) {
  auto& e = tables::Scattering_Tables(j, n);
  m = std::clamp(m, 0, std::min(e.N_Pairs, tables::Max_Scattering_Points));
  Set_Form_Factor_Fit_Points(m, &e.Pair_X[1], &e.Pair_Y[1]);
  float p[N_P] = {};
  const int q = active();
  for (int i = 0; i < q; ++i) p[i] = static_cast<float>(i + 1);
  Minimise_Variable_Metric(p, 3, N_P);
  if (std::fabs(p[2]) <= 1e-10f) p[2] = -1e-6f;
  for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = p[i];
  float f0 = p[0];
  f0 += p[2];
  f0 += p[4];
  f0 += p[6];
  f0 += p[8];
  e.Coeff[10] = f0;
}

}  // namespace qv::structure_factors
