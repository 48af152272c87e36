// The listings of a Levenberg-Marquardt fit on the caller's unit: after
// LM_Der (Report_LM_Fit, with R-factors and on request the file LM_fit.xy;
// Report_LM_Summary without them) and after LM_Der_Arrays
// (Report_LM_Arrays). They read the module matrices and names the fit left
// over its n = control.free_params free parameters, and turn
// Correlation_Matrix into correlations in percent in place: one report per
// fit.
// Uses: array views, the run time's edit formats and units, free units of
// the text module, the records and module state.
//
// Each returns the I/O status of the listing: Io_Ok, the run time's error
// of the first record that failed (a unit not open for writing among them),
// or Report_Refused when n is not 1..Max_Free_Par, no fit has left matrices
// of that order, or an array is shorter than the report reads; a refused
// report writes nothing and says why in LSQ_Error_State.
#pragma once
#include <optional>
#include <string_view>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "library/text/text_basics.h"

namespace qv::least_squares {

// The first line of the fitted-points file ("LM_fit.xy").
constexpr std::string_view LM_Fit_File_Header = "!        X             Y-obs          Y-calc           Sigma";

// Rfact, Rwfact and Rex over the m points (all with the denominator sum of
// yobs; written as 0 with the line " => R-factors undefined: sum of
// observed values is zero" when that sum is 0), the F-Lambda line, the
// correlations above control.corr_threshold, the list of refined parameters
// and chi2. With write_file present the points also go to the file it
// names ("LM_fit.xy" in the working directory when it is empty), written
// under another name beside it and renamed over it when complete; Sigma is
// sqrt(1/w), 0 for w <= 0.
int Report_LM_Fit(float chi2, float f_lambda, int m, lib::Vector_View<const float> x,
                  lib::Vector_View<const float> yobs, lib::Vector_View<const float> ycalc,
                  lib::Vector_View<const float> w, int lun, const LSQ_Control_Type& control,
                  const LSQ_Parameters_Type& params, std::optional<std::string_view> write_file = std::nullopt);

// The listing of Report_LM_Fit from the correlations on.
int Report_LM_Summary(float chi2, int lun, const LSQ_Control_Type& control, const LSQ_Parameters_Type& params);

// Correlations (Correlation_Matrix holds coefficients after LM_Der_Arrays),
// the final list of x and sx with the caller's names (at least n of them),
// chi2 and the three notes on the regularisation and the deviations: the
// last says that they were multiplied by SQRT(Chi2) when chi2 > 1 and that
// they were left unscaled otherwise, as LM_Der_Arrays gives them.
int Report_LM_Arrays(float chi2, int lun, const LSQ_Control_Type& control, lib::Vector_View<const float> x,
                     lib::Vector_View<const float> sx, text::Const_Text_Array names);

}  // namespace qv::least_squares
