/*
 * Turns a list of reflections into a calculated powder pattern. Sum_Powder_Profile checks the
 * 2theta range, has the arrays allocated and fills the even grid, then takes the reflections one
 * by one: position, widths, window, height. Each peak goes to one of two builds of the same
 * eight-lane loop, which adds it onto y_calc. Nothing here sets y_calc to zero, so the sum starts
 * from what Allocate_Pattern_Arrays leaves there. Positions and distances are carried in double
 * and reach float only at the end, because peaks are narrow against the angles they stand at.
 */
#include "calculators/powder_calculator/profile_sum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "calculators/powder_calculator/peak_profiles.h"
#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "library/math/lane_math.h"
#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"

namespace qv::powder_calculator {

namespace {

constexpr double Degrees_Per_Radian = 57.29577951308232;
constexpr float Min_Cos_Theta = 1.0e-6f;

// Half-width of the summing window in units of H. It grows with eta because Lorentzian tails fall
// only as 1/x^2. An eta of 0.25 gives 2.5, rounded to 3, hence 45; an eta of 0.2 gives 2, hence
// 25.
int window_factor(float eta) {
  const long n = std::lround(10.0f * eta);  // halves away from zero
  if (n <= 2) return 25;
  if (n <= 5) return 45;
  if (n <= 7) return 60;
  return 90;
}

// The reciprocal metric of the cell in double precision, from its six
// parameters.
std::array<std::array<double, 3>, 3> reciprocal_metric(const cell::Cell_Type& cell) {
  const double rad = 3.14159265358979323846 / 180.0;
  const double a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const double ca = std::cos(cell.Angles[0] * rad), cb = std::cos(cell.Angles[1] * rad),
               cg = std::cos(cell.Angles[2] * rad);
  const double g[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  // The determinant is the squared cell volume, so a flat cell would divide by zero below; the
  // caller comes here only with Volume above 0.
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  std::array<std::array<double, 3>, 3> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the two other rows and columns in cyclic order gives each cofactor its sign, so no
      // (-1)^(i+j) is needed.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  return r;
}

// y[i1..i2] (0-based) += peak pV(x_i - tth; h, eta), x_i - tth = base + k dx
// for the k-th point of the window, eight points at a time: the formula of
// Calc_Pseudo_Voigt_Peak, (1 - eta) cG/h e^(-kG u) + eta cL/h / (1 + 4 u),
// u = (x/h)^2, with the lane exponential (within 2 ulp of std::exp).
[[gnu::always_inline]] inline void add_peak_body(float* y, int i1, int i2, double base, double dx, float peak, float h,
                                                 float eta) {
  using qv::math::lanes::v8f;
  const float inv_h2 = 1.0f / (h * h);
  const float gauss = peak * (1.0f - eta) * cG / h;
  const float lorentz = peak * eta * cL / h;
  const v8f lane = {0, 1, 2, 3, 4, 5, 6, 7};
  const float step = static_cast<float>(dx);
  // Beyond |x| = h sqrt(87/kG) the lane exponential is exactly 0 (its
  // argument lies below -87), so eight points that all lie there take the
  // Lorentzian alone and give the same bits. The bound is widened a little
  // against the rounding of x.
  const double outer = 1.0001 * h * std::sqrt(87.0 / kG) + 2.0 * std::fabs(dx);
  for (int i = i1; i <= i2; i += 8) {
    const int n = std::min(8, i2 - i + 1);
    // Each group's start is computed afresh from base, so rounding does not build up along a wide
    // window. In a short last group, last lies beyond i2, which can only matter for the choice of
    // branch, not for the values.
    const double first = base + (i - i1) * dx, last = first + 7 * dx;
    // The first distance of the eight in double, the others a few steps on
    // (their rounding stays below a part in 1e7 of a step).
    const v8f d = static_cast<float>(first) + lane * step;
    const v8f u = d * d * inv_h2;
    v8f v;
    if ((first > outer && last > outer) || (first < -outer && last < -outer)) {
      v = lorentz / (1.0f + 4.0f * u);
    } else {
      v8f g = u * -kG;
      qv::math::lanes::exp8(g);
      v = gauss * g + lorentz / (1.0f + 4.0f * u);
    }
    // y + i has no promised 32-byte alignment, hence the copies through memcpy. A short last group
    // goes point by point, so nothing past i2 is touched: for i1 = 0, i2 = 9 the second group has
    // n = 2.
    if (n == 8) {
      v8f acc;
      std::memcpy(&acc, y + i, sizeof acc);
      acc += v;
      std::memcpy(y + i, &acc, sizeof acc);
    } else {
      for (int k = 0; k < n; ++k) y[i + k] += v[k];
    }
  }
}

// To be called only when Cpu_Has_AVX2 has said yes; elsewhere its instructions would stop the
// program. The body is forced inline so that it is compiled anew for this target.
[[gnu::target("avx2")]] void add_peak_avx2(float* y, int i1, int i2, double base, double dx, float peak, float h,
                                           float eta) {
  add_peak_body(y, i1, i2, base, dx, peak, h, eta);
}

void add_peak_base(float* y, int i1, int i2, double base, double dx, float peak, float h, float eta) {
  add_peak_body(y, i1, i2, base, dx, peak, h, eta);
}

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::string Powder_Pattern_Title(const Powder_Conditions_Type& c) {
  std::string t(c.Title.view());
  std::size_t k = 0;
  while (k < t.size() && t[k] == ' ') ++k;
  // A title of blanks only gives k = size, an empty rest, and a result that begins with the
  // separating blank.
  t = std::string(runtime::Trim_Right(std::string_view(t).substr(k)));
  t += ' ';
  t += runtime::Format_Text("(A,F7.4,2F7.1)", {" => lambda,Ls,Gs: ", c.Lambda, c.Size_L, c.Size_G});
  // The cut falls at the end, so an overlong title loses the sizes and wavelength first.
  if (t.size() > 180) t.resize(180);
  return t;
}

bool Sum_Powder_Profile(const Powder_Conditions_Type& c, const reflections::Hkl_Reflection_List_Type& list,
                        diffraction_patterns::Diffraction_Pattern_Type& pattern, std::string* error,
                        const cell::Cell_Type* cell) {
  pattern = diffraction_patterns::Diffraction_Pattern_Type{};
  // Written as negated comparisons so that a NaN is refused as well.
  if (!(c.Step > 0.0f) || !(c.Thmax > c.Thmin)) {
    set_error(error, " => The 2theta range gives no points: check T_min, Step and T_max");
    return false;
  }
  // One point more for the start, and 0.02 against a quotient rounded just below a whole number:
  // 10 to 20 by 0.5 gives 21.02, so 21 points.
  const float span = (c.Thmax - c.Thmin) / c.Step + 1.02f;
  // Must come before the cast, since converting an infinite, NaN or too large float to int is
  // undefined.
  if (!(span < 1.0e8f)) {
    set_error(error, " => The 2theta range gives too many points: check the Step");
    return false;
  }
  const int npts = static_cast<int>(span);
  diffraction_patterns::Allocate_Pattern_Arrays(pattern, npts);
  if (static_cast<int>(pattern.y_calc.size()) != npts) {
    set_error(error, " => No room for the pattern's points");
    return false;
  }
  pattern.title = Powder_Pattern_Title(c);
  pattern.scat_var = "2-Theta";
  pattern.instrument = "Calculated Pattern";
  pattern.xmin = c.Thmin;
  pattern.xmax = c.Thmax;
  pattern.step = c.Step;
  pattern.constant_step = true;
  pattern.t_sample = 300.0f;
  pattern.t_setting = 300.0f;
  pattern.wave = {c.Lambda, c.Lambda, 0.0f, 0.0f, 0.0f};
  auto& x = pattern.x;
  auto& y = pattern.y_calc;
  // The abscissae are formed in double precision and then rounded: a float
  // sum drifts by a few 1e-6 degrees at high angles.
  const double x0 = c.Thmin, dx = c.Step;
  for (int i = 0; i < npts; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(x0 + i * dx);
  if (list.NRef <= 0) return true;

  const float cc = static_cast<float>(c.Lambda * Degrees_Per_Radian);
  // Size broadening in degrees. The Gaussian part is kept squared because Gaussian widths add as
  // squares, the Lorentzian part plain because those add linearly. With Lambda 1.54 and Size_L
  // 1000, l_size is about 0.088.
  const float g_size = (cc / c.Size_G) * (cc / c.Size_G);
  const float l_size = cc / c.Size_L;
  const lib::Vector_View<const float> xs(x.data(), npts);
  // Without a usable cell the list's own S is taken, and the angle comes from the single-precision
  // arcsine.
  const bool exact = cell != nullptr && cell->Volume > 0.0f;
  const auto gr = exact ? reciprocal_metric(*cell) : std::array<std::array<double, 3>, 3>{};
  const int nref = std::min<int>(list.NRef, static_cast<int>(list.Ref.size()));
  const bool avx2 = runtime::Cpu_Has_AVX2();
  for (int j = 0; j < nref; ++j) {
    const auto& r = list.Ref[static_cast<std::size_t>(j)];
    double s = r.S;
    if (exact) {
      double q = 0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          q += r.H[a] * gr[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] * r.H[b];
      // q is 1/d^2, so s is 1/(2d). For a cubic cell of 4 and indices 1 0 0, q = 0.0625 and s =
      // 0.125; Lambda 1.6 then gives sin(theta) = 0.2 and 2theta near 23.07. The max keeps
      // rounding from putting a negative number under the root.
      s = 0.5 * std::sqrt(std::max(q, 0.0));
    }
    const double sin_d = s * static_cast<double>(c.Lambda);
    // The fabs keeps the root real when rounding lifts sin_d a hair above 1; the cosine is then
    // tiny and the next line drops the reflection.
    const double cos_d = std::sqrt(std::fabs(1.0 - sin_d * sin_d));
    if (cos_d < Min_Cos_Theta || !(sin_d > 0.0)) continue;
    const float sin_t = static_cast<float>(sin_d);
    const float cos_t = static_cast<float>(cos_d);
    const float tan_t = static_cast<float>(sin_d / cos_d);
    const double tth = exact ? 2.0 * Degrees_Per_Radian * std::asin(std::min(sin_d, 1.0))
                             : 2.0 * static_cast<double>(math::Asin_Degrees(sin_t));
    const float hl = c.X * tan_t + l_size / cos_t;
    const float hg2 = (c.U * tan_t + c.V) * tan_t + c.W + g_size / (cos_t * cos_t);
    // Tested before the root, which would otherwise give NaN and spread it over the whole window.
    // With U = 0, V = -0.01, W = 0.004 and tan(theta) = 0.5 the sum is -0.001 before the size
    // term. Peaks already added stay in the arrays, so callers must go by the return value.
    if (hg2 < 0.0f) {
      set_error(error, " => Negative Gaussian width at 2theta = " +
                           std::string(runtime::Trim_Right(runtime::Adjust_Left(
                               runtime::Format_Text("(F10.3)", {tth})))) +
                           ": check U, V, W");
      return false;
    }
    const float hg = std::sqrt(hg2);
    float h = 0, eta = 0;
    TCH_Width_And_Mixing(hg, hl, h, eta);
    const float f = static_cast<float>(window_factor(eta));
    int i1 = math::Bisect_Locate(xs, npts, static_cast<float>(tth - f * h));
    int i2 = math::Bisect_Locate(xs, npts, static_cast<float>(tth + f * h));
    // The located indices count from 1, hence the - 1 in the calls below. Clamping keeps the loop
    // inside the arrays when a window reaches past either end of the grid.
    if (i1 < 1) i1 = 1;
    if (i2 > npts) i2 = npts;
    const float peak = static_cast<float>(r.Mult) * c.Scale * r.Fc * r.Fc * 0.5f / (cos_t * sin_t * sin_t);
    // Signed distance of the window's first point from the peak, from the double grid and not the
    // rounded x: Thmin 10, Step 0.5, i1 = 5 and tth = 12.3 give -0.3.
    const double base = x0 + (i1 - 1) * dx - tth;
    if (avx2)
      add_peak_avx2(y.data(), i1 - 1, i2 - 1, base, dx, peak, h, eta);
    else
      add_peak_base(y.data(), i1 - 1, i2 - 1, base, dx, peak, h, eta);
  }
  return true;
}

}  // namespace qv::powder_calculator
