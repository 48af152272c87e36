#include "pdf/pdf_engine/standalone_gr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/math/lane_math.h"
#include "pdf/pdf_engine/profiles.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace {

using math::lanes::v8f;
using math::lanes::v8i;

constexpr double Pi = 3.141592653589793;
constexpr double Two_Pi = 6.283185307179586;

void console(std::string_view text) { runtime::Write_Record(6, text); }

void elapsed(float dt, float& factor, runtime::Fixed_Text<8>& unit) { Write_Elapsed_Time(dt, factor, unit); }

// The timing line of the transform, (a, f10.2, a).
void ft_time_line(double t0) {
  const float dt = static_cast<float>(runtime::Cpu_Seconds() - t0);
  float factor = 1;
  runtime::Fixed_Text<8> unit;
  elapsed(dt, factor, unit);
  runtime::Write_Formatted(6, "(a,f10.2,a)", {" => CPU-time used to calculate FT: ", dt * factor, unit.view()});
}

// sin and cos of eight angles given in double precision: the angle is
// brought to [-pi, pi] in double precision, the rest is the lanes' series.
[[gnu::always_inline]] inline void sincos8(const double* x, v8f& s, v8f& c) {
  v8f t;
  for (int l = 0; l < 8; ++l) {
    const double n = std::nearbyint(x[l] * (1.0 / Two_Pi));
    t[l] = static_cast<float>((x[l] - n * Two_Pi) * 0.5);
  }
  math::lanes::sincos_of_half(t, s, c);
}

// 3 (sin A - A cos A) / A^3, with its series 1 - A^2/10 + A^4/280 - A^6/15120
// below |A| = 0.25, where the difference loses its digits (and A = 0 gives
// the limit 1).
[[gnu::always_inline]] inline void sphere8(const double* a, v8f& out) {
  v8f s, c, av;
  sincos8(a, s, c);
  for (int l = 0; l < 8; ++l) av[l] = static_cast<float>(a[l]);
  const v8f a2 = av * av;
  const v8f series = 1.0f - a2 * (0.1f - a2 * (1.0f / 280.0f - a2 * (1.0f / 15120.0f)));
  v8f absa;
  for (int l = 0; l < 8; ++l) absa[l] = std::fabs(av[l]);
  const v8i small = absa < 0.25f;
  const v8f den = small ? v8f{} + 1.0f : a2 * av;
  const v8f full = (s - av * c) * 3.0f / den;
  out = small ? series : full;
}

struct Transform_In {
  const float* q = nullptr;   // nq
  const float* fv = nullptr;  // nq: Q dQ D(:, 2)
  int nq = 0;
};

// G(r) at one grid point: the angles Q_i r and Q_i w come from the tables
// when given (column of nq entries), else from the products.
double column_sum(const Transform_In& in, double r, bool modif, double w, const double* pcol, const double* acol) {
  v8f acc{};
  double x[8], a[8];
  for (int i0 = 0; i0 < in.nq; i0 += 8) {
    const int m = std::min(8, in.nq - i0);
    v8f f{};
    for (int l = 0; l < 8; ++l) {
      if (l < m) {
        const double q = in.q[i0 + l];
        x[l] = pcol ? pcol[i0 + l] : q * r;
        a[l] = acol ? acol[i0 + l] : q * w;
        f[l] = in.fv[i0 + l];
      } else {
        x[l] = 0;
        a[l] = 0;
      }
    }
    v8f s, c;
    sincos8(x, s, c);
    v8f term = f * s;
    if (modif) {
      v8f mod;
      sphere8(a, mod);
      term = term * mod;
    }
    acc += term;
  }
  double sum = 0;
  for (int l = 0; l < 8; ++l) sum += acc[l];
  return sum;
}

// The checks and the set-up shared by both forms; false when there is
// nothing to do (after the message of the case).
bool transform_setup(lib::Matrix_View<const float> data, std::vector<float>& q, std::vector<float>& fv,
                     std::vector<double>& w, double& t0) {
  auto& pat = Work_Pattern;
  const int nq = data.rows();
  const int n = static_cast<int>(pat.r.size());
  if (nq == 0 || n == 0 || data.cols() < 2) return false;
  if (nq < 2) {
    console(" => At least two data points are needed for the transform");
    return false;
  }
  t0 = runtime::Cpu_Seconds();
  console(" => Fourier transforming the data... please be patient!");
  q.resize(static_cast<std::size_t>(nq));
  fv.resize(static_cast<std::size_t>(nq));
  for (int i = 1; i <= nq; ++i) q[static_cast<std::size_t>(i - 1)] = data(i, 1);
  const float dq = data(2, 1) - data(1, 1);
  const float qlast = q.back();
  if (pat.use_qmax && pat.qmax < 0.1f) pat.qmax = qlast;
  w.assign(static_cast<std::size_t>(n), 0.0);
  if (pat.use_modif) {
    const double f = Two_Pi / static_cast<double>(qlast);
    const float c0 = pat.modif[0], wm = pat.modif[1], r0 = pat.modif[2];
    for (int j = 0; j < n; ++j) {
      const float d = pat.r[static_cast<std::size_t>(j)] - r0;
      w[static_cast<std::size_t>(j)] = f * static_cast<double>(1.0f - c0 * std::exp(-2.7725887f * d * d / wm));
    }
  }
  for (int i = 1; i <= nq; ++i) fv[static_cast<std::size_t>(i - 1)] = data(i, 1) * dq * data(i, 2);
  return true;
}

void store_result(const std::vector<double>& g, double t0) {
  auto& pat = Work_Pattern;
  pat.gobs.resize(g.size());
  for (std::size_t j = 0; j < g.size(); ++j) pat.gobs[j] = static_cast<float>(2.0 * g[j] / Pi);
  ft_time_line(t0);
}

}  // namespace

void Add_All_Gaussians(lib::Matrix_View<const float> dist, lib::Matrix_View<const float> fwhm,
                       lib::Vector_View<const float> amp, lib::Matrix_View<const int> mult,
                       lib::Vector_View<const int> n) {
  auto& pat = Work_Pattern;
  const bool timing = Work_Phase.debug;
  const double t0 = timing ? runtime::Cpu_Seconds() : 0.0;
  const int npts = static_cast<int>(std::min(pat.r.size(), pat.gcalc.size()));
  const int nkinds = std::min({dist.cols(), fwhm.cols(), mult.cols(), amp.size(), n.size()});
  const int rows = std::min({dist.rows(), fwhm.rows(), mult.rows()});
  if (npts > 0) {
    const lib::Vector_View<const float> grid(pat.r.data(), npts);
    for (int m = 1; m <= nkinds; ++m) {
      const int count = std::clamp(n(m), 0, rows);
      for (int i = 1; i <= count; ++i) {
        const float d = dist(i, m), h = fwhm(i, m);
        if (!(h > 0.0f) || !std::isfinite(h)) continue;
        const float w = static_cast<float>(mult(i, m)) * amp(m);
        const int lo = std::clamp(math::Bisect_Locate(grid, npts, d - 5.0f * h), 1, npts);
        const int hi = std::clamp(math::Bisect_Locate(grid, npts, d + 5.0f * h), 1, npts);
        if (hi < lo) continue;
        Add_Gaussian_Peak(pat.r.data(), pat.gcalc.data(), lo - 1, hi - 1, d, h, w);
      }
    }
  }
  if (timing) {
    const float dt = static_cast<float>(runtime::Cpu_Seconds() - t0);
    float factor = 1;
    runtime::Fixed_Text<8> unit;
    elapsed(dt, factor, unit);
    runtime::Write_List(6, {" => CPU-time used to calculate all gaussians: ", dt * factor, unit.view()});
  }
}

void Gaussian_Array(lib::Vector_View<const float> x, float fwhm, std::vector<float>& out) {
  out = Calc_Gaussian_Profile(x, fwhm);
}

std::vector<float> Gaussian_Array(lib::Vector_View<const float> x, float fwhm) {
  return Calc_Gaussian_Profile(x, fwhm);
}

void Outer_Product(lib::Matrix_View<float> out, lib::Vector_View<const float> x, lib::Vector_View<const float> y) {
  const int m = std::min(x.size(), out.rows()), n = std::min(y.size(), out.cols());
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) out(i, j) = x(i) * y(j);
}

void Fourier_Transform_Data(lib::Matrix_View<const float> data) {
  std::vector<float> q, fv;
  std::vector<double> w;
  double t0 = 0;
  if (!transform_setup(data, q, fv, w, t0)) return;
  const auto& pat = Work_Pattern;
  const Transform_In in{q.data(), fv.data(), static_cast<int>(q.size())};
  std::vector<double> g(pat.r.size());
  for (std::size_t j = 0; j < g.size(); ++j)
    g[j] = column_sum(in, pat.r[j], pat.use_modif, w[j], nullptr, nullptr);
  store_result(g, t0);
}

void Fourier_Transform_Data_Matmul(lib::Matrix_View<const float> data) {
  std::vector<float> q, fv;
  std::vector<double> w;
  double t0 = 0;
  if (!transform_setup(data, q, fv, w, t0)) return;
  const auto& pat = Work_Pattern;
  const int nq = static_cast<int>(q.size()), n = static_cast<int>(pat.r.size());
  const Transform_In in{q.data(), fv.data(), nq};
  std::vector<double> g(static_cast<std::size_t>(n));
  // The tables Q r (and Q W) as the product of the column Q by a row of
  // grid points, a block of columns at a time so that the memory stays
  // bounded.
  const int block = std::max(1, std::min(n, static_cast<int>((std::size_t{1} << 20) / static_cast<std::size_t>(nq))));
  std::vector<double> ptab, atab;
  std::vector<double> qd(q.begin(), q.end());
  for (int j0 = 0; j0 < n; j0 += block) {
    const int nb = std::min(block, n - j0);
    ptab.assign(static_cast<std::size_t>(nq) * nb, 0.0);
    if (pat.use_modif) atab.assign(static_cast<std::size_t>(nq) * nb, 0.0);
    for (int jb = 0; jb < nb; ++jb) {
      const double r = pat.r[static_cast<std::size_t>(j0 + jb)], wj = w[static_cast<std::size_t>(j0 + jb)];
      double* pc = ptab.data() + static_cast<std::size_t>(jb) * nq;
      for (int i = 0; i < nq; ++i) pc[i] = qd[static_cast<std::size_t>(i)] * r;
      if (pat.use_modif) {
        double* ac = atab.data() + static_cast<std::size_t>(jb) * nq;
        for (int i = 0; i < nq; ++i) ac[i] = qd[static_cast<std::size_t>(i)] * wj;
      }
    }
    for (int jb = 0; jb < nb; ++jb) {
      const std::size_t off = static_cast<std::size_t>(jb) * nq;
      g[static_cast<std::size_t>(j0 + jb)] =
          column_sum(in, 0.0, pat.use_modif, 0.0, ptab.data() + off, pat.use_modif ? atab.data() + off : nullptr);
    }
  }
  store_result(g, t0);
}

}  // namespace qv::pdf_engine
