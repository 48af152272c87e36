#include "calculators/powder_calculator/profile_sum.h"

#include <cmath>

#include "calculators/powder_calculator/peak_profiles.h"
#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"

namespace qv::powder_calculator {

namespace {

constexpr double Degrees_Per_Radian = 57.29577951308232;
constexpr float Min_Cos_Theta = 1.0e-6f;

int window_factor(float eta) {
  const long n = std::lround(10.0f * eta);  // halves away from zero
  if (n <= 2) return 25;
  if (n <= 5) return 45;
  if (n <= 7) return 60;
  return 90;
}

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::string Powder_Pattern_Title(const Powder_Conditions_Type& c) {
  std::string t(c.Title.view());
  std::size_t k = 0;
  while (k < t.size() && t[k] == ' ') ++k;
  t = std::string(runtime::Trim_Right(std::string_view(t).substr(k)));
  t += ' ';
  t += runtime::Format_Text("(A,F7.4,2F7.1)", {" => lambda,Ls,Gs: ", c.Lambda, c.Size_L, c.Size_G});
  if (t.size() > 180) t.resize(180);
  return t;
}

bool Sum_Powder_Profile(const Powder_Conditions_Type& c, const reflections::Hkl_Reflection_List_Type& list,
                        diffraction_patterns::Diffraction_Pattern_Type& pattern, std::string* error) {
  pattern = diffraction_patterns::Diffraction_Pattern_Type{};
  if (!(c.Step > 0.0f) || !(c.Thmax > c.Thmin)) {
    set_error(error, " => The 2theta range gives no points: check T_min, Step and T_max");
    return false;
  }
  const float span = (c.Thmax - c.Thmin) / c.Step + 1.02f;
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
  for (int i = 0; i < npts; ++i) x[static_cast<std::size_t>(i)] = c.Thmin + static_cast<float>(i) * c.Step;
  if (list.NRef <= 0) return true;

  const float cc = static_cast<float>(c.Lambda * Degrees_Per_Radian);
  const float g_size = (cc / c.Size_G) * (cc / c.Size_G);
  const float l_size = cc / c.Size_L;
  const lib::Vector_View<const float> xs(x.data(), npts);
  const int nref = std::min<int>(list.NRef, static_cast<int>(list.Ref.size()));
  for (int j = 0; j < nref; ++j) {
    const auto& r = list.Ref[static_cast<std::size_t>(j)];
    const float sin_t = r.S * c.Lambda;
    const float cos_t = std::sqrt(std::fabs(1.0f - sin_t * sin_t));
    if (cos_t < Min_Cos_Theta || !(sin_t > 0.0f)) continue;
    const float tan_t = sin_t / cos_t;
    const float tth = 2.0f * math::Asin_Degrees(sin_t);
    const float hl = c.X * tan_t + l_size / cos_t;
    const float hg2 = (c.U * tan_t + c.V) * tan_t + c.W + g_size / (cos_t * cos_t);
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
    int i1 = math::Bisect_Locate(xs, npts, tth - f * h);
    int i2 = math::Bisect_Locate(xs, npts, tth + f * h);
    if (i1 < 1) i1 = 1;
    if (i2 > npts) i2 = npts;
    const float peak = static_cast<float>(r.Mult) * c.Scale * r.Fc * r.Fc * 0.5f / (cos_t * sin_t * sin_t);
    for (int i = i1; i <= i2; ++i) {
      const float pv[2] = {h, eta};
      y[static_cast<std::size_t>(i - 1)] += peak * Calc_Pseudo_Voigt_Peak(x[static_cast<std::size_t>(i - 1)] - tth, pv);
    }
  }
  return true;
}

}  // namespace qv::powder_calculator
