// How every derivative producer adds to DERIV: through the slot's refined
// parameter and its multiplier.
// Uses: the run arrays of this folder.
#pragma once
#include "refinement/dimensions/run_arrays.h"

namespace qv::dimensions {

// DERIV(L) += m * d when L is not 0. A slot moves by m times its parameter's
// shift, so dF/dparameter = m dF/dslot: the whole multiplier, not its sign,
// keeps the Jacobian (and the standard deviation |m| sqrt(RJAC)) right for
// slots that share one parameter with different multipliers.
inline void add_slot_derivative(int L, float m, float d) {
  if (L != 0) Refinement_Arrays.DERIV(L) += m * d;
}

}  // namespace qv::dimensions
