// The model routine of the PDF fit: the weighted residuals of the active
// patterns' G(r) points and of the distance and angle restraints, or their
// Jacobian; it keeps the model in step with the refinable vector, falls
// back to the best point after a worse trial and writes a progress line per
// improvement.
// Uses: the set-up, the model update, G(r) with derivatives, the restraint
// terms, the refinable vector, the run data, the run time's units.
#pragma once
#include "library/core/views.h"

namespace qv::pdf_engine {

// The lowest chi-square met since the program started; never reset.
inline thread_local float Best_Chi2 = 1.0e35f;

// Rows: the points of the active patterns, pattern 1 first; then per phase
// with a restraint file its applied distance rows, then its angle rows; the
// running indices into the restraint lists advance by each phase's stored
// restraints whether or not its rows are applied. Rows beyond them (the
// torsion restraints that the driver's m counts) are 0.
//
// iflag 1: V and the shifts from x, the model moved in shift mode, G(r)
// recalculated, fvec = (Gobs - Gcalc) w / sigma and the restraint rows,
// chi2 = T / (Npts + Nd + Na - n); an improvement (chi2 < Best_Chi2, not a
// NaN) raises the improvement counter and writes the progress line on the
// console and then on the log unit; otherwise V, the shifts (0) and the
// model return to the best point. A trial whose cell the model refuses is
// such a worse trial: nothing is written and fvec holds the residuals of
// the best point. iflag 2: fjac zeroed, the derivatives of the residuals at
// the model's state, the Jacobian counter raised. Other values: nothing.
void Pdf_Cost_Function(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                       lib::Matrix_View<float> fjac, int& iflag);

}  // namespace qv::pdf_engine
