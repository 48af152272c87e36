/*
 * Carries out the work on the state that a fit leaves behind: growing the matrices, forming the
 * weighted chi-square, and putting parameters that moved too far back to their start values.
 * Restore_Divergent_Parameters walks the record, asks Beyond_Box about each free value and, where
 * it says yes, changes the caller's vectors, the module arrays and the name together.
 */
#include "library/least_squares/lsq_state.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qv::least_squares {

void Reset_LSQ_Error() { lib::Clear_Error(LSQ_Error_State); }

void LSQ_Matrix::ensure_order(int n) {
  if (n <= ld_) return;
  std::vector<float> b(static_cast<std::size_t>(n) * n, 0.0f);
  // The column stride changes from ld_ to n, so each column moves on its own: from order 2 to 3,
  // element (1, 2) goes from offset 2 to offset 3.
  for (int j = 0; j < ld_; ++j)
    std::copy_n(a_.begin() + static_cast<std::ptrdiff_t>(j) * ld_, ld_,
                b.begin() + static_cast<std::ptrdiff_t>(j) * n);
  a_.swap(b);
  ld_ = n;
}

float Weighted_Chi2(int dof, int n, lib::Vector_View<const float> a, lib::Vector_View<const float> w,
                    lib::Vector_View<const float> b) {
  n = lib::cut_count(n, static_cast<std::size_t>(std::min({a.size(), w.size(), b.size()})));
  if (n <= 0) return 0.0f;
  float s = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float d = a(i) - b(i);
    s += w(i) * (d * d);
  }
  return s / static_cast<float>(dof);
}

void Mark_Restored_Name(LSQ_Name& name) {
  std::string s(name.trimmed());
  s += "-*";
  name.assign(s);
}

bool Beyond_Box(float x, float p0, float percent) {
  // Written as a negated test so that a NaN start value also gives false.
  if (!(std::fabs(p0) > 1.0e-7f)) return false;
  // In double, with the limit taken as the decimal fraction it stands for
  // and a margin of four roundings of the larger value.
  const double change = std::fabs(static_cast<double>(x) - p0);
  const double limit = 0.01 * static_cast<double>(percent) * std::fabs(static_cast<double>(p0));
  const double margin = 4.0 * 1.1920929e-7 * std::max(std::fabs(static_cast<double>(x)), std::fabs(static_cast<double>(p0)));
  return change - limit > margin;
}

void Restore_Divergent_Parameters(lib::Vector_View<float> x, lib::Vector_View<float> shift, bool& restored,
                                  const LSQ_Control_Type& control, const LSQ_Parameters_Type& params) {
  restored = false;
  const int np = std::min({params.np, static_cast<int>(params.codes.size()), static_cast<int>(params.values.size()),
                           Max_Free_Par});
  int k = 0;
  for (int i = 1; i <= np; ++i) {
    if (params.codes[i - 1] == 0) continue;
    // k counts free parameters and i record entries: with codes 0, 1, 1 the third entry has k = 2.
    ++k;
    if (k > x.size() || k > shift.size() || k > Max_Free_Par) return;
    const float p0 = params.values[i - 1];
    if (Beyond_Box(x(k), p0, control.percent)) {
      restored = true;
      x(k) = p0;
      Mark_Restored_Name(Free_Parameter_Names[k - 1]);
      shift(k) = 0.0f;
      Parameter_Values[i - 1] = p0;
      Parameter_Shifts[i - 1] = 0.0f;
    }
  }
}

}  // namespace qv::least_squares
