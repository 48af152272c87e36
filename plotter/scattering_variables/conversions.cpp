/*
 * Converts a profile's points, reflection positions and excluded regions in place from one
 * scattering variable to another. Apply_Step picks the routine for a step; all of them but
 * TwoTheta_To_D pass a one-value function through convert_all. Step_Value gives the same results
 * for a single number, and Check_Conversion_Values chains it over the steps without changing the
 * profile, so the check belongs before the first Apply_Step. The formulas for Q and s are written
 * out both in Step_Value and in the routines, and the two have to stay equal.
 */
#include "plotter/scattering_variables/conversions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/math/math_core.h"
#include "library/messages/message_windows.h"
#include "platform/runtime/edit_format.h"

namespace qv::scattering_variables {

namespace {

constexpr float Largest = 3.4028235e38f;

// The count is held to the size of x, so npts = 500 with 400 stored values gives 400, and a
// negative npts gives 0.
int points(const Diffraction_Pattern_Type& p) {
  return std::clamp(p.npts, 0, static_cast<int>(p.x.size()));
}

template <class T>
void reverse_first(std::vector<T>& v, int n) {
  // An array shorter than n is left as it is; in a longer one the elements from n on keep their
  // places.
  if (static_cast<int>(v.size()) >= n) std::reverse(v.begin(), v.begin() + n);
}

// The same value function applied to x(1..npts), the reflection positions
// and both limits, each limit staying in place (swap false) or the new low
// taken from the old high (swap true).
template <class F>
void convert_marks(Profile_Info_Type& info, F f, bool swap) {
  for (float& r : info.refl_pos) r = f(r);
  for (int k = 0; k < std::clamp(info.n_excl, 0, plot_state::Max_Excluded_Regions); ++k) {
    // Both limits are read before either is written, since with swap the new low comes from the
    // old high: d 1 to 2 becomes Q 3.14 to 6.28.
    const float lo = info.excl_low[static_cast<std::size_t>(k)], hi = info.excl_high[static_cast<std::size_t>(k)];
    info.excl_low[static_cast<std::size_t>(k)] = f(swap ? hi : lo);
    info.excl_high[static_cast<std::size_t>(k)] = f(swap ? lo : hi);
  }
}

// Both flags are true for a function that falls as its argument grows, so that points and limits
// come out ascending again. The ranges are taken last from the converted x.
template <class F>
void convert_all(Diffraction_Pattern_Type& p, Profile_Info_Type& info, F f, bool reverse, bool swap) {
  const int n = points(p);
  for (int i = 0; i < n; ++i) p.x[static_cast<std::size_t>(i)] = f(p.x[static_cast<std::size_t>(i)]);
  if (reverse) Reverse_Profile_Points(p);
  Update_Profile_Ranges(p);
  convert_marks(info, f, swap);
}

// The regions with a limit <= 0 removed, from the last to the first, each
// after its box.
void delete_invalid_regions(Profile_Info_Type& info) {
  // The clamped count is stored, so TwoTheta_To_D can loop over n_excl afterwards without a clamp
  // of its own.
  info.n_excl = std::clamp(info.n_excl, 0, plot_state::Max_Excluded_Regions);
  // Going downwards, a deletion shifts only regions already examined, so none is skipped and the
  // box shows the number the region had at the start. With regions 1 and 3 of 3 invalid, the boxes
  // name 3 and then 1.
  for (int k = info.n_excl; k >= 1; --k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    // A NaN limit fails the comparison too, so its region is deleted.
    if (info.excl_low[i] > 0.0f && info.excl_high[i] > 0.0f) continue;
    messages::Show_Error("The excluded region No. " + runtime::Format_Text("(i3)", {k}) + " of\r" +
                         std::string(info.profile_file.trimmed()) + " contains an invalid value.\r" +
                         "This excluded region will be deleted");
    for (int j = k; j < info.n_excl; ++j) {
      info.excl_low[static_cast<std::size_t>(j - 1)] = info.excl_low[static_cast<std::size_t>(j)];
      info.excl_high[static_cast<std::size_t>(j - 1)] = info.excl_high[static_cast<std::size_t>(j)];
    }
    --info.n_excl;
  }
}

// The same test as in delete_invalid_regions; if the two differed, the check would refuse a region
// that the step removes, or pass over one that it converts.
bool region_deleted_by(Conversion_Step step, float lo, float hi) {
  return (step == Conversion_Step::TwoTheta_To_D || step == Conversion_Step::TOF_To_D) && !(lo > 0.0f && hi > 0.0f);
}

std::string value_text(float v) {
  // NaN is neither above nor below 0 and so reaches the last choice.
  if (!std::isfinite(v)) return v > 0 ? "Infinity" : (v < 0 ? "-Infinity" : "NaN");
  const std::string t = runtime::Format_Text("(g14.6)", {v});
  const auto a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
  return a == std::string::npos ? t : t.substr(a, b - a + 1);
}

}  // namespace

float TwoTheta_Value_To_D(float two_theta, float lambda) {
  return lambda / (2.0f * math::Sin_Degrees(two_theta / 2.0f));
}

// For lambda = 1.54 and d = 0.5 the argument is 1.54, beyond any sine; the result of 180 rests on
// Asin_Degrees giving 90 there.
float D_Value_To_TwoTheta(float d, float lambda) { return 2.0f * math::Asin_Degrees(lambda / (2.0f * d)); }

float TOF_Value_To_D(float t, float dtt1, float dtt2) {
  // This also keeps s = 0 away from the divisions by 2 s below.
  if (std::fabs(dtt2) <= 1.0e-6f) return t / dtt1;
  // With u = dtt1 d the equation becomes s u^2 + u - t = 0, whose roots have the product -t / s.
  const float s = (dtt2 / dtt1) / dtt1;
  // S t measures the share of the quadratic term: below 1e-8 it changes d
  // by less than single precision resolves.
  if (std::fabs(s * t) <= 1.0e-8f) return t / dtt1;
  // A negative radicand gives NaN, which passes through both roots to the result, where
  // Check_Conversion_Values finds it.
  const float r = std::sqrt(1.0f + 4.0f * s * t);
  float u1 = (r - 1.0f) / (2.0f * s);
  float u2 = (-1.0f - r) / (2.0f * s);
  // For a small s t, r is close to 1 and r - 1 loses digits, so the root of larger magnitude is
  // kept and the other comes from the product.
  if (std::fabs(u1) > std::fabs(u2)) {
    u2 = (-t / s) / u1;
  } else {
    u1 = (-t / s) / u2;
  }
  // For dtt2 < 0 both roots can be positive, and u1 is the one that tends to t as dtt2 tends to 0.
  // With dtt1 = 5000, dtt2 = -100 and t = 40000, r = 0.6 and the roots are u = 50000 and 200000;
  // the first gives d = 10, not 40.
  const float u = u1 > 0.0f ? u1 : u2;
  return u / dtt1;
}

float D_Value_To_TOF(float d, float dtt1, float dtt2) { return d * (dtt2 * d + dtt1); }

float Step_Value(Conversion_Step step, float v, float c1, float c2) {
  switch (step) {
    case Conversion_Step::TwoTheta_To_D: return TwoTheta_Value_To_D(v, c1);
    case Conversion_Step::D_To_TwoTheta: return D_Value_To_TwoTheta(v, c1);
    case Conversion_Step::TOF_To_D: return TOF_Value_To_D(v, c1, c2);
    case Conversion_Step::D_To_TOF: return D_Value_To_TOF(v, c1, c2);
    case Conversion_Step::D_To_Q:
    // One formula serves both directions, as 2 pi / v is its own inverse.
    case Conversion_Step::Q_To_D: return static_cast<float>(Two_Pi / static_cast<double>(v));
    case Conversion_Step::D_To_S:
    case Conversion_Step::S_To_D: return 1.0f / v;
    case Conversion_Step::S_To_Q: return static_cast<float>(static_cast<double>(v) * Two_Pi);
    case Conversion_Step::Q_To_S: return static_cast<float>(static_cast<double>(v) / Two_Pi);
  }
  return v;
}

void Reverse_Profile_Points(Diffraction_Pattern_Type& p) {
  const int n = points(p);
  reverse_first(p.x, n);
  reverse_first(p.y, n);
  if (p.has_y_calc) reverse_first(p.y_calc, n);
  if (p.has_sigma) reverse_first(p.sigma, n);
  if (p.has_y_back) reverse_first(p.y_back, n);
  if (p.has_status) reverse_first(p.status, n);
  // n_contrib has no flag; the size test in reverse_first alone decides.
  reverse_first(p.n_contrib, n);
}

namespace {

// The smallest and largest of v[0..n) from lo, hi (NaN passed over).
void min_max(const float* v, int n, float& lo, float& hi) {
  for (int i = 0; i < n; ++i) {
    // The running value stands first because std::min and std::max return their first argument
    // when a comparison with NaN is false.
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
}

}  // namespace

void Update_Profile_Ranges(Diffraction_Pattern_Type& p) {
  const int n = points(p);
  const int ny = std::clamp(p.npts, 0, static_cast<int>(p.y.size()));
  p.xmin = Largest;
  p.xmax = -Largest;
  p.ymin = Largest;
  p.ymax = -Largest;
  min_max(p.x.data(), n, p.xmin, p.xmax);
  min_max(p.y.data(), ny, p.ymin, p.ymax);
}

void TwoTheta_To_D(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  const float lambda = p.wave[0];
  const int n = points(p);
  auto& x = p.x;
  // Downwards, so that x[k + 1] already holds a d when a point copies it; upwards it would still
  // be a 2theta.
  for (int i = n - 1; i >= 0; --i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (x[k] > 0.0f) {
      x[k] = TwoTheta_Value_To_D(x[k], lambda);
    } else if (i < n - 1) {
      x[k] = x[k + 1];
    } else {
      // The last point has no point after it: the nearest one before it
      // with 2theta > 0 gives its value.
      for (int j = i - 1; j >= 0; --j) {
        // The points before the last are still angles at this stage, hence the conversion here.
        if (x[static_cast<std::size_t>(j)] > 0.0f) {
          x[k] = TwoTheta_Value_To_D(x[static_cast<std::size_t>(j)], lambda);
          break;
        }
      }
    }
  }
  // Only after the loop, which finds neighbours in the order of 2theta.
  Reverse_Profile_Points(p);
  Update_Profile_Ranges(p);
  for (float& r : info.refl_pos) r = TwoTheta_Value_To_D(r, lambda);
  delete_invalid_regions(info);
  for (int k = info.n_excl - 1; k >= 0; --k) {
    const std::size_t i = static_cast<std::size_t>(k);
    const float lo = info.excl_low[i];
    info.excl_low[i] = TwoTheta_Value_To_D(info.excl_high[i], lambda);
    info.excl_high[i] = TwoTheta_Value_To_D(lo, lambda);
  }
}

void D_To_TwoTheta(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  const float lambda = p.wave[0];
  convert_all(p, info, [lambda](float v) { return D_Value_To_TwoTheta(v, lambda); }, true, true);
}

void TOF_To_D(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  const float dtt1 = p.wave[0], dtt2 = p.wave[1];
  // Before convert_all, because the test applies to the limits as times.
  delete_invalid_regions(info);
  convert_all(p, info, [dtt1, dtt2](float v) { return TOF_Value_To_D(v, dtt1, dtt2); }, false, false);
}

void D_To_TOF(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  const float dtt1 = p.wave[0], dtt2 = p.wave[1];
  convert_all(p, info, [dtt1, dtt2](float v) { return D_Value_To_TOF(v, dtt1, dtt2); }, false, false);
}

void D_To_Q(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  convert_all(p, info, [](float v) { return static_cast<float>(Two_Pi / static_cast<double>(v)); }, true, true);
}
void Q_To_D(Diffraction_Pattern_Type& p, Profile_Info_Type& info) { D_To_Q(p, info); }

void D_To_S(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  convert_all(p, info, [](float v) { return 1.0f / v; }, true, true);
}
void S_To_D(Diffraction_Pattern_Type& p, Profile_Info_Type& info) { D_To_S(p, info); }

void S_To_Q(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  convert_all(p, info, [](float v) { return static_cast<float>(static_cast<double>(v) * Two_Pi); }, false, false);
}
void Q_To_S(Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  convert_all(p, info, [](float v) { return static_cast<float>(static_cast<double>(v) / Two_Pi); }, false, false);
}

// A path of several steps is a sequence of calls. From 2theta to Q the points are reversed twice,
// through d, and end in their starting order.
void Apply_Step(Conversion_Step step, Diffraction_Pattern_Type& p, Profile_Info_Type& info) {
  switch (step) {
    case Conversion_Step::TwoTheta_To_D: TwoTheta_To_D(p, info); break;
    case Conversion_Step::D_To_TwoTheta: D_To_TwoTheta(p, info); break;
    case Conversion_Step::TOF_To_D: TOF_To_D(p, info); break;
    case Conversion_Step::D_To_TOF: D_To_TOF(p, info); break;
    case Conversion_Step::D_To_Q: D_To_Q(p, info); break;
    case Conversion_Step::Q_To_D: Q_To_D(p, info); break;
    case Conversion_Step::D_To_S: D_To_S(p, info); break;
    case Conversion_Step::S_To_D: S_To_D(p, info); break;
    case Conversion_Step::S_To_Q: S_To_Q(p, info); break;
    case Conversion_Step::Q_To_S: Q_To_S(p, info); break;
  }
}

bool Check_Conversion_Values(const Diffraction_Pattern_Type& p, const Profile_Info_Type& info,
                             std::span<const Conversion_Step> steps, std::string_view target, std::string& message) {
  // This also guards the calls of steps.front() below.
  if (steps.empty()) return true;
  const float c1 = p.wave[0], c2 = p.wave[1];
  const std::string head = "Conversion to " + std::string(runtime::Trim_Right(target)) + " not possible for " +
                           std::string(info.profile_file.trimmed()) + ":\r";
  const auto chain = [&](float v) {
    for (const Conversion_Step s : steps) v = Step_Value(s, v, c1, c2);
    return v;
  };
  // Returns false so that a caller can return it directly; v is the value stored in the profile,
  // not an intermediate one. The message is written only on refusal.
  const auto refuse = [&](std::string_view what, int k, float v) {
    message = head + std::string(what) + " " + std::to_string(k) + " (x = " + value_text(v) +
              ") gives no finite value";
    return false;
  };
  const bool from_angle = steps.front() == Conversion_Step::TwoTheta_To_D;
  const int n = points(p);
  bool any_positive = false;
  for (int i = 0; i < n; ++i) {
    const float v = p.x[static_cast<std::size_t>(i)];
    if (from_angle && !(v > 0.0f)) continue;  // takes a neighbour's value
    any_positive = true;
    if (!std::isfinite(chain(v))) return refuse("point", i + 1, v);
  }
  // A profile without points is not refused here.
  if (from_angle && n > 0 && !any_positive) {
    message = head + "no point with 2theta > 0";
    return false;
  }
  // Reflections have no neighbour to borrow from, so one at 2theta = 0 refuses the conversion.
  for (std::size_t r = 0; r < info.refl_pos.size(); ++r) {
    if (!std::isfinite(chain(info.refl_pos[r]))) return refuse("reflection", static_cast<int>(r) + 1, info.refl_pos[r]);
  }
  for (int k = 0; k < std::clamp(info.n_excl, 0, plot_state::Max_Excluded_Regions); ++k) {
    const float lo = info.excl_low[static_cast<std::size_t>(k)], hi = info.excl_high[static_cast<std::size_t>(k)];
    if (region_deleted_by(steps.front(), lo, hi)) continue;
    if (!std::isfinite(chain(lo))) return refuse("excluded region", k + 1, lo);
    if (!std::isfinite(chain(hi))) return refuse("excluded region", k + 1, hi);
  }
  return true;
}

}  // namespace qv::scattering_variables
