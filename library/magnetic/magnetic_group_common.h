// What the builders of magnetic groups share: the operator texts of a
// record, the reduction into the cell, the matrix helpers. Internal to this
// folder.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "library/magnetic/magnetic.h"
#include "library/math/array_utilities.h"
#include "library/spacegroups/magnetic_op_text.h"

namespace qv::magnetic::detail {

using V3 = math3d::Vector3<float>;
using I3 = math3d::Matrix3<int>;

inline V3 reduced(const V3& v) {
  V3 w{};
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(v.data(), 3), lib::Vector_View<float>(w.data(), 3));
  return w;
}

inline I3 scaled(const I3& m, int s) {
  I3 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = s * m(i, j);
  return r;
}

inline I3 minus_identity() { return scaled(I3::identity(), -1); }

// u, v, w turned back to x, y, z, then to mx, my, mz (in a 40-character
// text, the length of the record's moment texts), trailing blanks dropped.
inline std::string mx_form(std::string_view uvw) {
  std::string s(uvw);
  s.resize(40, ' ');
  for (char& c : s) c = c == 'u' ? 'x' : c == 'v' ? 'y' : c == 'w' ? 'z' : c;
  return std::string(runtime::Trim_Right(Convert_Moment_Symbol(s, true)));
}

// Fills the two texts of operator i (0-based) from the bracketed form of
// Write_Magnetic_SymOp_Text: "(" x,y,z part ";" moment part ")", the moment
// part in mx,my,mz when `mxmymz`.
inline void set_operator_texts(Magnetic_Space_Group_Type& g, std::size_t i, bool mxmymz) {
  runtime::Fixed_Text<132> t;
  symmetry::Write_Magnetic_SymOp_Text(g.Operators[i].Rotation, g.Magnetic_Operators[i].Rotation,
                                      g.Operators[i].Translation, t);
  const std::string_view s = t.trimmed();
  const std::size_t p = s.find(';');
  if (s.size() < 2 || p == std::string_view::npos) {
    g.Operator_Text[i] = s;
    g.Moment_Operator_Text[i].blank();
    return;
  }
  g.Operator_Text[i] = s.substr(1, p - 1);
  const std::string_view moment = s.substr(p + 1, s.size() - p - 2);
  if (mxmymz)
    g.Moment_Operator_Text[i] = mx_form(moment);
  else
    g.Moment_Operator_Text[i] = moment;
}

inline void allocate_operators(Magnetic_Space_Group_Type& g, int n) {
  const auto m = static_cast<std::size_t>(std::max(n, 0));
  g.Operators.assign(m, {});
  g.Magnetic_Operators.assign(m, {});
  g.Operator_Text.assign(m, {});
  g.Moment_Operator_Text.assign(m, {});
}

}  // namespace qv::magnetic::detail
