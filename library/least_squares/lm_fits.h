// The fit drivers around the Levenberg-Marquardt engines: a parameter record
// with refinement codes and an analytic Jacobian (LM_Der), plain arrays with
// regularised standard deviations (LM_Der_Arrays), a parameter record with
// forward-difference derivatives (LM_Der_Numerical). Each gathers the free
// parameters, runs its engine with ftol = xtol = tolerance, gtol = 0, mode 1
// and factor 100, rebuilds J'J of the solution from the engine's factor
// into Curvature_Matrix, inverts it for the standard deviations, leaves the
// matrices and names for the reports and tells in `message` how it ended.
// Uses: array views, the run time's fixed-length text, edit formats and
// units, the records and module state, the engines, and from the general
// mathematics the norm, the triangular part, the LU inverse and the SVD.
//
// Common contract:
// - chi2 = |f|^2 / max(1, m - n) at the solution, or |f| itself when |f| >=
//   1e15; 1e35 when the fit did not run.
// - Improper input (n < 1, m < n, tolerance < 0, n above Max_Free_Par,
//   np above Max_Free_Par or a record whose codes do not define exactly the
//   n free parameters, views shorter than n or m): `message` says
//   "Improper input parameters in LM-optimization (n,m,tol): ...", chi2 is
//   1e35, `reached` false, nothing else is changed and the model is never
//   called.
// - When the engine returned before factorising any Jacobian (cycles <= 0
//   with LM_Der, or a model that stopped the fit before its first
//   factorisation), every standard deviation is 0, the module matrices keep
//   what they held, `reached` is false and LSQ_Error_State says
//   " => No Jacobian was factorised: no standard deviations".
// - Otherwise a singular matrix at the end sets LSQ_Error_State (each fit
//   gives its text below); the fitted values, chi2 and the message of the
//   engine's status are returned all the same.
#pragma once
#include <optional>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::least_squares {

constexpr int LSQ_Message_Length = 256;
using LSQ_Message = runtime::Fixed_Text<LSQ_Message_Length>;

// Fits the free parameters of `params` (n = control.free_params; codes as
// params.code_is_index says) with LM_Engine and maxfev = control.cycles.
// Refined values go back into params.values (code_is_index: start value +
// multiplier x shift of its free parameter), sigmas = sqrt of the diagonal
// of the inverse of J'J, not scaled by chi2 (code_is_index: times the
// multiplier, with its sign); fixed parameters keep their values and get
// sigma 0. Correlation_Matrix holds the inverse of the normalised J'J (unit
// diagonal raised to 1.00001), Free_Parameter_Names the names of the free
// parameters. Message by status: 1, 2, 3, 4 and 8 "Initial Chi2: ...
// Convergence reached: ..." (`reached` true); 5, 6, 7 "Convergence NOT
// reached: ..."; 0 and negative: blank. A singular normalised matrix sets
// LSQ_Error_State to " Singular Matrix at the end of LM_Der for calculating
// std deviations ..." and, when a pivot is not positive, the message to
// "Final Singular Matrix!, problem with parameter #" and the parameter
// (`reached` false). `flag` is accepted and has no effect. `residuals`, when
// given (at least m elements), receives the final residuals.
void LM_Der(const LSQ_Model_Function& model, int m, LSQ_Control_Type& control, LSQ_Parameters_Type& params,
            float& chi2, bool flag, runtime::Text_Ref message,
            std::optional<lib::Vector_View<float>> residuals = std::nullopt);

// Fits x(1..n) with LM_Engine; control.cycles below 5n becomes 100(n + 1)
// and is written back. sx (every element 0 first) receives sqrt(|Ci(i,i)| x
// max(chi2, 1)), Ci the inverse of J'J; when J'J is singular it is
// regularised by up to four SVD passes, each adding tau = 1e-6 x the largest
// singular value to every singular value, LSQ_Error_State saying
// "Regularization (SVD,Tikhonov) of the final Curvature Matrix ..." OK or
// unsuccessfull; without an inverse every sx is 99999.9. Correlation_Matrix
// holds the correlation coefficients (a parameter whose inverse diagonal is
// not positive correlates 0 with every other). Message by status as LM_Der
// with "Tikhonov regularization:" and tau (0 without regularisation) in
// front of the convergence texts. `flag` has no effect.
void LM_Der_Arrays(const LSQ_Model_Function& model, int m, LSQ_Control_Type& control, lib::Vector_View<float> x,
                   lib::Vector_View<float> sx, float& chi2, bool flag, runtime::Text_Ref message,
                   std::optional<lib::Vector_View<float>> residuals = std::nullopt);

// Fits the free parameters of `params` with LM_Engine_Numerical (epsfcn 0);
// control.cycles below 5n becomes 200(n + 1) and is written back. As LM_Der
// with the normalised diagonal raised to 1.0001; after a singular inversion
// a parameter whose curvature diagonal is not positive gets sigma 99999.9
// and LSQ_Error_State says " => Singular Matrix at the end of LM_Der for
// calculating std deviations ... provided sigmas are dubious!". With `unit`
// the matrices before and after the inversion are listed there. Returns the
// I/O status of that listing (Io_Ok without a unit).
int LM_Der_Numerical(const LSQ_Residual_Function& model, int m, LSQ_Control_Type& control,
                     LSQ_Parameters_Type& params, float& chi2, runtime::Text_Ref message,
                     std::optional<lib::Vector_View<float>> residuals = std::nullopt,
                     std::optional<int> unit = std::nullopt);

}  // namespace qv::least_squares
