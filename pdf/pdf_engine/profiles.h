// The three small numerical services of the G(r) calculations: the
// unit-area Gaussian peak, the envelope of a phase's nanocrystal size with
// its derivative, and the unit of an elapsed processor time.
// Uses: the eight-lane exponential, array views.
#pragma once
#include <optional>
#include <vector>

#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

// g(x) = (0.93943727 / H) exp(-2.7725887 x^2 / H^2), the Gaussian of unit
// area and full width at half maximum H, at every element of x (any
// stride), through the eight-lane exponential: a * exp(-(c x) x) with
// c = 2.7725887 / (H H) and a = 0.93943727 / H.
std::vector<float> Calc_Gaussian_Profile(lib::Vector_View<const float> x, float fwhm);

// env(k) = P(x) e^-x with x = r(k) / D and P(x) = sum_{i=0}^{n-2} c_i x^i / i!,
// c_i = 1 - (i / n) (1.5 + 0.5 (i - 1)(i - 2) / ((n - 1)(n - 2))), c_0 = 1 for
// every n (the formula has no value at n = 2, where i / n = 0 makes it 1);
// P = 0 for n < 2. Elements of env beyond the size of r are 0. With denv, its
// derivative with respect to D: (x env - Q e^-x) / D, Q = sum_{i=1}^{n-2}
// c_i x^i / (i - 1)!. The caller keeps D > 0.
void Calc_Size_Envelope(lib::Vector_View<const float> r, float size, int order, lib::Vector_View<float> env,
                        std::optional<lib::Vector_View<float>> denv = std::nullopt);

// The factor and the unit word of a time in seconds: NINT(t) from 60 to 3600
// gives 1/60 and " minutes", from 3601 on 1/3600 and " hours", otherwise
// (negative and non-finite times included) 1 and " seconds".
void Write_Elapsed_Time(float seconds, float& factor, runtime::Fixed_Text<8>& unit);

// Adds w * g(r(k) - d) for H = fwhm to gacc(k), k = lo .. hi (0-based, both
// included), with exactly the values of Calc_Gaussian_Profile.
void Add_Gaussian_Peak(const float* r, float* gacc, int lo, int hi, float d, float fwhm, float w);

// The same sum over the windows of many peaks: whole groups of eight points
// at once, and the points left over (the one-point windows of the pairs
// beyond the grid among them) queued and evaluated eight at a time. Each
// point gets the value of Calc_Gaussian_Profile; gacc is complete after
// flush().
class Peak_Sum {
 public:
  Peak_Sum(const float* r, float* gacc) : r_(r), g_(gacc) {}
  Peak_Sum(const Peak_Sum&) = delete;
  Peak_Sum& operator=(const Peak_Sum&) = delete;
  ~Peak_Sum() { flush(); }
  void add(int lo, int hi, float d, float fwhm, float w);
  void flush();

 private:
  const float* r_;
  float* g_;
  float x_[8]{}, c_[8]{}, a_[8]{}, w_[8]{};
  int k_[8]{};
  int n_ = 0;
};

}  // namespace qv::pdf_engine
