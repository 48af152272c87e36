// The moment part of a magnetic operator as a text in u, v, w: a moment is an
// axial vector, so under rotation R and time reversal t it turns with
// t det(R) R and takes no translation ("u,v,w", "-u,-v,w", "u-v,u,w").
// Uses: the triplet writer of the symmetry library, the integer determinant.
#pragma once
#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_exports {

// The text of t' R with t' = -t for a negative determinant (a zero one
// counts as positive), written by the triplet writer without translation
// and with x, y, z turned into u, v, w; cut to the length of `text` and
// blank-padded.
void Get_Moment_Op_Text(const math3d::Matrix3<int>& rotation, int time_reversal, runtime::Text_Ref text);

}  // namespace qv::structure_exports
