#include "refinement/structure_factors/form_factor_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "refinement/tables/job_tables.h"

namespace qv::structure_factors {
namespace {

constexpr int Max_Fit_Points = 60;
constexpr int N_P = 10;
// Iterations of a fit: it ends earlier, when no lower point is left along
// the search direction. Twenty values of an ion need about a hundred to come
// within 0.01 e from the start 1, 2, ... 9; three leave them 0.5 to 1 e off.
constexpr int Fit_Iteration_Limit = 1000;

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

namespace {

// F and g at p - lambda d.
struct Line_Point {
  float p[N_P] = {}, g[N_P] = {}, F = 0, D = 0;  // D: the slope -g.d along the step
};
void line_point(const float* p, const float* d, int np, float lambda, Line_Point& q) {
  std::copy(p, p + N_P, q.p);
  for (int i = 0; i < np; ++i) q.p[i] = p[i] - lambda * d[i];
  Form_Factor_Fit_Residual(q.p, q.F);
  Form_Factor_Fit_Gradient(q.p, q.g);
  q.D = 0;
  for (int i = 0; i < np; ++i) q.D -= q.g[i] * d[i];
}
bool finite_point(const Line_Point& q, int np) {
  bool ok = std::isfinite(q.F);
  for (int i = 0; i < np; ++i) ok = ok && std::isfinite(q.p[i]);
  return ok;
}

}  // namespace

void Minimise_Variable_Metric(float* p, int niter, int np) {
  np = std::clamp(np, 0, N_P);
  if (niter <= 0 || np == 0) return;
  float H[N_P][N_P];
  bool identity = false;
  auto reset_H = [&] {
    for (int i = 0; i < np; ++i)
      for (int k = 0; k < np; ++k) H[i][k] = i == k ? 1.0f : 0.0f;
    identity = true;
  };
  reset_H();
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
    if (!(D0 < 0.0f)) {
      // Not downhill (H has lost its positiveness to rounding): start again
      // from the gradient; with H = 1 this means a zero gradient, the end.
      if (identity) break;
      reset_H();
      --it;
      continue;
    }
    // Trial step from the least value a sum of squares can take (0), then
    // doubled while the slope is still downhill and F still falls, so that
    // the step brackets a minimum along d.
    float lambda = std::min(1.0f, std::fabs(2.0f * F / D0));
    if (lambda == 0.0f) break;
    Line_Point t;
    line_point(pw, d, np, lambda, t);
    for (int k = 0; k < 30 && finite_point(t, np) && t.D < 0.0f && t.F < F; ++k) {
      lambda *= 2.0f;
      line_point(pw, d, np, lambda, t);
    }
    // Cubic interpolation of F along d from its values and slopes at 0 and
    // lambda.
    Line_Point best;
    bool moved = false;
    if (finite_point(t, np)) {
      const float z = 3.0f * (F - t.F) / lambda + D0 + t.D;
      const float disc = z * z - D0 * t.D;
      if (disc >= 0.0f) {
        const float ww = std::sqrt(disc);
        const float den = t.D - D0 + 2.0f * ww;
        if (den != 0.0f) {
          const float lstar = lambda * (1.0f - (t.D + ww - z) / den);
          if (lstar > 0.0f && lstar <= lambda) {
            line_point(pw, d, np, lstar, best);
            moved = finite_point(best, np) && best.F < F;
          }
        }
      }
      // The trial point itself when it is lower.
      if (t.F < F && (!moved || t.F < best.F)) {
        best = t;
        moved = true;
      }
    }
    // Otherwise halve the step until F falls.
    for (int k = 0; k < 40 && !moved; ++k) {
      lambda *= 0.5f;
      line_point(pw, d, np, lambda, best);
      moved = finite_point(best, np) && best.F < F;
    }
    if (!moved) break;  // no lower point along d: p is kept
    float s[N_P], y[N_P], Hy[N_P] = {}, sy = 0, yHy = 0;
    for (int i = 0; i < np; ++i) {
      s[i] = best.p[i] - pw[i];
      y[i] = best.g[i] - g[i];
      sy += s[i] * y[i];
    }
    for (int i = 0; i < np; ++i) {
      for (int k = 0; k < np; ++k) Hy[i] += H[i][k] * y[k];
      yHy += y[i] * Hy[i];
    }
    std::copy(best.p, best.p + np, pw);
    F = best.F;
    std::copy(best.g, best.g + np, g);
    // The Davidon-Fletcher-Powell update keeps H positive only when s.y > 0.
    if (sy > 0.0f && yHy > 0.0f) {
      for (int i = 0; i < np; ++i)
        for (int k = 0; k < np; ++k) H[i][k] += s[i] * s[k] / sy - Hy[i] * Hy[k] / yHy;
      identity = false;
    } else {
      reset_H();
    }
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
  Minimise_Variable_Metric(p, Fit_Iteration_Limit, N_P);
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
