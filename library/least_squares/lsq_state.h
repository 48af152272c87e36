// The state a fit leaves for the reports: the module error state, the
// curvature and correlation matrices, the names of the free parameters, the
// value and shift of each model parameter and the trial copy of the record
// of the Marquardt cycle; with the weighted chi-square and the box rule that
// work on them.
// Uses: the shared error state, array views and the records of a fit.
//
// All of it is thread_local: one fit at a time in each thread, and a report
// lists the fit that ran last in its thread.
#pragma once
#include <cassert>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"

namespace qv::least_squares {

// Set by the fits on a singular matrix at the end of a fit and on the
// refusals that say so; never cleared by the module. A caller that tests it
// after a fit clears it before (Reset_LSQ_Error).
inline thread_local lib::Module_Error_State LSQ_Error_State;
void Reset_LSQ_Error();

// A square module matrix sized by the fits: a fit of n free parameters grows
// it to at least n x n and works on its leading n x n block; it never
// shrinks, so that what lies outside that block keeps what earlier, larger
// fits left there. Elements are 1-based, column-major.
class LSQ_Matrix {
 public:
  int order() const { return ld_; }
  // Grows to n x n when smaller; elements already there keep their place and
  // value, new ones are 0.
  void ensure_order(int n);
  float& operator()(int i, int j) {
    assert(i >= 1 && i <= ld_ && j >= 1 && j <= ld_);
    return a_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld_];
  }
  float operator()(int i, int j) const {
    assert(i >= 1 && i <= ld_ && j >= 1 && j <= ld_);
    return a_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld_];
  }
  // The leading n x n block (n <= order()).
  lib::Matrix_View<float> block(int n) {
    assert(n >= 0 && n <= ld_);
    return lib::Matrix_View<float>(a_.data(), n, n, ld_ > 0 ? ld_ : 1);
  }
  void fill(float v) { a_.assign(a_.size(), v); }

 private:
  std::vector<float> a_;
  int ld_ = 0;
};

// JtJ of the free parameters of the last fit (the Marquardt cycles: the
// weighted normal matrix).
inline thread_local LSQ_Matrix Curvature_Matrix;
// The inverse of the scaled curvature matrix of the last fit (the fit on
// plain arrays: correlation coefficients); the reports rewrite it.
inline thread_local LSQ_Matrix Correlation_Matrix;
// By free index, blank-padded; the box rule appends "-*".
inline thread_local std::vector<LSQ_Name> Free_Parameter_Names = std::vector<LSQ_Name>(Max_Free_Par);
// By model parameter: the value after the last cycle and its change from the
// value before it (the box rule and the fits by cycles).
inline thread_local std::vector<float> Parameter_Values = std::vector<float>(Max_Free_Par, 0.0f);
inline thread_local std::vector<float> Parameter_Shifts = std::vector<float>(Max_Free_Par, 0.0f);
// The copy of the caller's record that the Marquardt cycle on a record hands
// to the model.
inline thread_local LSQ_Parameters_Type Trial_Parameters;

// Sum over i = 1..n of w(i) (a(i) - b(i))^2, divided by dof; 0 for n <= 0.
// n is cut to what the three arrays hold.
float Weighted_Chi2(int dof, int n, lib::Vector_View<const float> a, lib::Vector_View<const float> w,
                    lib::Vector_View<const float> b);

// The test of the box rule: true when |p0| > 1e-7 and x lies more than
// `percent` % of |p0| away from p0. A change of exactly `percent` % does
// not count, and neither does one that exceeds it only by the rounding of
// single precision (2.0 to 2.2 at 10 %: 2.2 is stored as 2.2000000477).
bool Beyond_Box(float x, float p0, float percent);

// The box rule: each free parameter k (the k-th parameter i with a non-zero
// code) whose value x(k) is Beyond_Box its start value p0 = values(i)
// is put back: x(k) = p0,
// shift(k) = 0, Parameter_Values(i) = p0, Parameter_Shifts(i) = 0, and "-*"
// follows its trimmed name in Free_Parameter_Names (cut at 40 characters).
// `restored` tells whether any was. Parameters past the end of x or shift,
// or past the record's arrays, are not looked at.
void Restore_Divergent_Parameters(lib::Vector_View<float> x, lib::Vector_View<float> shift, bool& restored,
                                  const LSQ_Control_Type& control, const LSQ_Parameters_Type& params);

// The name of a restored parameter: its trimmed name followed by "-*", cut
// at 40 characters.
void Mark_Restored_Name(LSQ_Name& name);

}  // namespace qv::least_squares
