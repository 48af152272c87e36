// Classical Marquardt fitting on normal equations, one cycle at a time: the
// observations, the point-by-point model routines, the cycle (on arrays and
// on a parameter record) and the drivers that run cycles to convergence.
// Uses: array views, the run time's fixed-length text, edit formats and
// units, the text array of the text module, the LU inverse, the records and
// module state, and the Marquardt listings.
#pragma once
#include <vector>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "library/text/text_basics.h"

namespace qv::least_squares {

// The observations of Marquardt_Fit and Marquardt_Cycle.
struct LSQ_Data_Type {
  int nobs = 0;
  int iw = 0;  // carried for the caller; never read or written here
  std::vector<float> x;        // abscissae
  std::vector<float> y_obs;    // observed values
  std::vector<float> weights;  // 1/sigma^2; 1/yc when weighting is 1
  std::vector<float> y_calc;   // written through the model
};

// model(i, x_i, yc, a, dyda): yc = the model at point i for the free vector
// a (its first npvar entries); when dyda is given, also dyda(j) = d yc / d a(j)
// for j = 1..npvar.
using Marquardt_Model_Function = std::function<void(int i, float x, float& yc, lib::Vector_View<const float> a,
                                                    const lib::Vector_View<float>* dyda)>;
// model(i, x_i, yc, params, derivatives): yc from params.values; with
// `derivatives` true also d yc / d p(k) into params.derivatives(k) for every
// parameter k.
using Marquardt_Record_Model_Function =
    std::function<void(int i, float x, float& yc, LSQ_Parameters_Type& params, bool derivatives)>;

// One Marquardt cycle over n points with npvar = control.free_params free
// parameters a: the weighted normal matrix into Curvature_Matrix (w = 1/yc
// where weighting is 1 and yc is not 0), its scaled form with 1 + lambda on
// the diagonal inverted in Correlation_Matrix, trials with lambda raised
// tenfold until chi2 (Weighted_Chi2 over n - npvar) does not rise, at most
// 40 trials (20 above 2000 points) or lambda above 1e20. ifail 0: a step was
// accepted (a updated) or, with lambda below 1e-20, the final covariance was
// formed without a step; 1: no acceptable step; 2: a singular matrix
// (LSQ_Error_State " => Singular matrix!!, problem with parameter no.:"
// with its number and name). sa = sqrt|S(j,j)/alpha(j,j)| of the last
// trial; lambda is returned divided by 10 (except after ifail 2). n not
// above npvar, npvar not 1..Max_Free_Par or arrays shorter than n or npvar
// give ifail 2 and LSQ_Error_State " => Marquardt fit refused: ...".
void Marquardt_Cycle_Arrays(const Marquardt_Model_Function& model, lib::Vector_View<const float> x,
                            lib::Vector_View<const float> y, lib::Vector_View<float> w, int n,
                            const LSQ_Control_Type& control, lib::Vector_View<float> a, lib::Vector_View<float> sa,
                            float& lambda, lib::Vector_View<float> yc, float& chi2, int& ifail, int& ntrials);

// The same cycle on data and the whole record: the model receives
// Trial_Parameters (a copy of params holding the trial values); the free
// parameters are those with a non-zero code, in record order. The results
// go to Parameter_Values, Parameter_Shifts and (after an accepted step)
// params.sigmas; params.values are not changed.
void Marquardt_Cycle(const Marquardt_Record_Model_Function& model, LSQ_Data_Type& data,
                     const LSQ_Control_Type& control, LSQ_Parameters_Type& params, float& lambda, float& chi2,
                     int& ifail, int& ntrials);

// Marquardt fits of at most control.cycles cycles from lambda 0.001: banner,
// one progress line per cycle (to the next element of *text when given,
// else to standard output), the cycle table when cycles <= 50, the box rule
// when control.constrained, convergence when chi2 changes by less than 1e-6
// of itself (1e-5 after a cycle without an acceptable step), then the final
// covariance cycle and Report_Marquardt_Fit on `unit`. A fit with n < 1 or n
// not above the number of free parameters is refused before the banner:
// LSQ_Error_State says " => Marquardt fit refused: number of observations
// not above the number of free parameters" and the unit receives that line.
// Returns the I/O status of the listing.
int Marquardt_Fit_Arrays(const Marquardt_Model_Function& model, lib::Vector_View<const float> x,
                         lib::Vector_View<const float> y, lib::Vector_View<float> w, lib::Vector_View<float> yc, int n,
                         LSQ_Control_Type& control, LSQ_Parameters_Type& params, int unit, float& chi2,
                         const text::Text_Array* text = nullptr);
int Marquardt_Fit(const Marquardt_Record_Model_Function& model, LSQ_Data_Type& data, LSQ_Control_Type& control,
                  LSQ_Parameters_Type& params, int unit, float& chi2,
                  const text::Text_Array* text = nullptr);

}  // namespace qv::least_squares
