// Symmetry constraints on anisotropic displacement parameters: which of the
// six components (b11, b22, b33, b12, b13, b23) of the symmetric tensor
// beta stay free under a rotation of the site symmetry, which are zero and
// which are fixed multiples of another.
// Uses: the operator reader and this module's error state.
//
// beta lives in reciprocal space (exp(-h beta h^T)): a rotation R of the
// direct-space coordinates takes it to R beta R^T. The invariant tensors are
// the exact null space of (A - I), A the 6x6 integer matrix of that map, so
// closed systems of ties (b13, b23 under a four-fold about c) come out as
// zeros and never as a free component with a tie.
#pragma once
#include <array>
#include <string_view>

#include "library/math/math3d.h"

namespace qv::symmetry {

// The canonical form: beta(i) = multipliers(i) beta(codes(i)), components
// numbered 1..6 in the order above.
//   codes(i) = i, multipliers(i) = 1: free (the lowest-numbered component
//                                      of each class of tied components);
//   codes(i) = i, multipliers(i) = 0: fixed at zero;
//   codes(i) = k < i:                  tied to the free component k with the
//                                      exact factor (1/2 is 0.5 exactly).
// -y,x,z gives codes 1,1,3,4,5,6 with multipliers 1,1,1,0,0,0; -y,x-y,z
// gives 1,1,3,1,5,6 with 1,1,1,1/2,0,0.
// Clears Symmetry_Error_State on entry. A rotation whose determinant is not
// +1 or -1, or one with no tie form, sets "Symmetry relations in B Factors
// are wrong! " (with its trailing blank) and gives codes -1, multipliers 0.
void Beta_Constraints_From_Rotation(const math3d::Matrix3<int>& rotation, std::array<int, 6>& codes,
                                    std::array<float, 6>& multipliers);

// The same for the rotation of an operator text such as "-y,x-y,z+1/3"
// (read from position 1 with the determinant check; the translation is not
// used). A text that does not read keeps the reader's message in
// Symmetry_Error_State and gives codes -1, multipliers 0.
void Beta_Constraints_From_Text(std::string_view op_text, std::array<int, 6>& codes,
                                std::array<float, 6>& multipliers);

}  // namespace qv::symmetry
