// The cells of a UB matrix and their listing.
// Uses: this module's error state, the 3-D matrices of the mathematics
// module, the run time's edit formats.
#pragma once
#include <array>
#include <optional>

#include "library/math/math3d.h"

namespace qv::instruments {

// `ub` holds the reciprocal basis vectors a*, b*, c* as its columns, in an
// orthonormal frame. From the metric G* = UB^T UB it gives the reciprocal
// cell (a*, b*, c* in 1/angstrom, alpha*, beta*, gamma* in degrees) and, from
// G = (G*)^-1, the direct cell (a, b, c in angstrom, alpha, beta, gamma),
// computed in double precision. With a unit it writes this listing, and
// nothing without one:
//
//    => Cell parameters from the UB matrix
//       Direct cell    :    5.4310    5.4310    5.4310   90.0000   90.0000   90.0000
//       Reciprocal cell:  0.184128  0.184128  0.184128   90.0000   90.0000   90.0000
//    => Inverse of the UB matrix
//           5.431000    0.000000    0.000000
//           ...
//    => Angles (degrees) of the reciprocal axes with the diffractometer axes
//                      X         Y         Z
//       a*      :    0.0000   90.0000   90.0000
//       b*      :   90.0000    0.0000   90.0000
//       c*      :   90.0000   90.0000    0.0000
//
// (edits (a,3f10.4,3f10.4), (a,3f10.6,3f10.4), (3x,3f12.6) and (a,3f10.4)).
// A matrix whose metric is not positive definite (singular, or not finite)
// gives zero cells, writes nothing and sets Numor_Error_State to
// "Write_UB_Info: the UB matrix is singular".
void Write_UB_Info(const math3d::Matrix3<float>& ub, std::optional<int> unit = std::nullopt,
                   std::array<float, 6>* direct = nullptr, std::array<float, 6>* reciprocal = nullptr);

}  // namespace qv::instruments
