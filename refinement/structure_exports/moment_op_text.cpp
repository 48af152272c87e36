/*
 * Builds the u, v, w text of a moment operator by folding its sign into the rotation matrix,
 * printing that as an x, y, z triplet and exchanging the letters; the operator form only hands its
 * Rotation on.
 */
#include "refinement/structure_exports/moment_op_text.h"

#include <string>

#include "library/spacegroups/symop_text.h"

namespace qv::structure_exports {

void Get_Moment_Op_Text(const math3d::Matrix3<int>& rotation, int time_reversal, runtime::Text_Ref text) {
  const int d = math3d::Determinant_3x3_Int(rotation);
  // For the inversion with time reversal 1 the determinant is -1, so t is -1 and the text becomes
  // "u,v,w".
  const int t = d < 0 ? -time_reversal : time_reversal;
  math3d::Matrix3<int> m = rotation;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) *= t;
  // Written whole first, then cut to the caller's length.
  std::string s(64, ' ');
  symmetry::Write_SymOp_Triplet(m, {0.0f, 0.0f, 0.0f}, runtime::Text_Ref(s));
  const std::size_t used = runtime::Trim_Right(s).size();
  for (std::size_t k = 0; k < used; ++k) {
    char& c = s[k];
    c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  }
  text.assign(s);
}

}  // namespace qv::structure_exports

#include "refinement/structure_exports/scene_file.h"

namespace qv::structure_exports {

void Moment_Op_Text_Of_Operator(const symmetry::Symmetry_Operator_Type& op, int time_reversal,
                                runtime::Text_Ref text) {
  Get_Moment_Op_Text(op.Rotation, time_reversal, text);
}

}  // namespace qv::structure_exports
