// The records of a least-squares fit and the shapes of the caller's model
// routines: the conditions of a fit (LSQ_Control_Type), the parameter record
// with refinement codes (LSQ_Parameters_Type), the model with an analytic
// Jacobian (LSQ_Model_Function) and the model of residuals only
// (LSQ_Residual_Function).
// Uses: array views and the run time's fixed-length text.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::least_squares {

// The capacity of a parameter record and the largest number of free
// parameters of a fit.
constexpr int Max_Free_Par = 3000;

constexpr int LSQ_Name_Length = 40;
using LSQ_Name = runtime::Fixed_Text<LSQ_Name_Length>;

// The conditions of a fit, owned by the caller. Fields in this order.
struct LSQ_Control_Type {
  bool constrained = false;  // the fits by cycles apply the box rule of `percent`
  bool reached = false;      // out: a convergence criterion was met
  int corr_threshold = 0;    // percent: the reports list correlations above it
  int model_calls = 0;       // kept by the caller's model (iflag 1); never written here
  int jacobian_calls = 0;    // kept by the caller's model (iflag 2); never written here
  int cycles = 0;            // most model calls with iflag 1, or cycles of a fit by cycles
  int free_params = 0;       // n, the number of free parameters
  int weighting = 0;         // 1: the fits by cycles weight each point by 1/yc
  int print_every = 0;       // > 0: print call (iflag 0) every so many iterations
  float tolerance = 0.0f;    // relative tolerance on the sum of squares and the parameters
  float percent = 0.0f;      // box rule: largest change, in percent of the start value
};

// The model parameters of a fit, owned by the caller. Each array holds
// Max_Free_Par entries, of which the first `np` are meaningful; the fits
// refuse a record whose arrays were made shorter than `np`.
struct LSQ_Parameters_Type {
  int np = 0;
  // false: every non-zero code marks a free parameter, numbered in the order
  // of the parameters; true: code k makes the parameter follow free
  // parameter k, its shift and deviation scaled by its multiplier.
  bool code_is_index = false;
  int aux_int = 0;  // carried for the caller; never read or written here
  std::vector<float> multipliers = std::vector<float>(Max_Free_Par, 1.0f);
  std::vector<float> values = std::vector<float>(Max_Free_Par, 0.0f);
  std::vector<float> sigmas = std::vector<float>(Max_Free_Par, 0.0f);
  // A slot per parameter for the caller's model (the peak fitters keep their
  // profile derivatives here); the Marquardt cycle on a record reads it.
  std::vector<float> derivatives = std::vector<float>(Max_Free_Par, 0.0f);
  std::vector<std::int16_t> codes = std::vector<std::int16_t>(Max_Free_Par, 0);  // 0 = fixed
  std::vector<LSQ_Name> names = std::vector<LSQ_Name>(Max_Free_Par);
};

// The model of the fits with analytic derivatives, model(m, n, x, fvec, fjac,
// iflag), called with views of exactly n, m and m x n elements:
//   iflag 1: fvec(1..m) = the residuals at x; fjac is left as it is;
//   iflag 2: fjac(i, j) = d fvec(i) / d x(j) at x; fvec is left as it is;
//   iflag 0: nothing to compute (a print call, made every print_every
//            iterations and once at the end, only when print_every > 0).
// The model stops the fit by setting iflag negative; the engine returns that
// value as its status.
template <class T>
using Model_Function_Of = std::function<void(int m, int n, lib::Vector_View<const T> x,
                                             lib::Vector_View<T> fvec, lib::Matrix_View<T> fjac,
                                             int& iflag)>;

// The model of the fits with forward-difference derivatives, model(m, n, x,
// fvec, iflag): iflag 1 at the start and at every trial point, 2 at the
// displaced points of a difference Jacobian, 0 for a print call; negative
// stops the fit.
template <class T>
using Residual_Function_Of = std::function<void(int m, int n, lib::Vector_View<const T> x,
                                                lib::Vector_View<T> fvec, int& iflag)>;

// The status of a report whose arguments do not fit the fit it lists (an
// I/O status beside the run time's, which end below 2000).
constexpr int Report_Refused = 2001;

using LSQ_Model_Function = Model_Function_Of<float>;
using LSQ_Residual_Function = Residual_Function_Of<float>;

}  // namespace qv::least_squares
