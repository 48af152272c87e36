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
// nothing without one (a cubic cell of 5.431 angstrom):
//
//    => Cell parameters from the UB matrix
//       Direct cell    :    5.4310    5.4310    5.4310   90.0000   90.0000   90.0000
//       Reciprocal cell:  0.184128  0.184128  0.184128   90.0000   90.0000   90.0000
//    => Inverse of the UB matrix
//          4.415504    2.776826   -1.512719
//         -2.464366    4.649849    1.342222
//          1.981409   -0.404842    5.040425
//    => Angles (degrees) of the reciprocal axes with the diffractometer axes
//                                X         Y         Z
//       a*             :   35.6081   59.2501  106.1727
//       b*             :  116.9851   31.1110   75.6916
//       c*             :   68.6027   94.2749   21.8619
//
// (edits (a,3f10.4,3f10.4), (a,3f10.6,3f10.4), (3x,3f12.6) and (a,3f10.4);
// the angle of a* with X is acos(UB(1,1) / a*), and so on).
// A matrix whose metric is not positive definite (singular, or not finite)
// gives zero cells, writes nothing and sets Numor_Error_State to
// "Write_UB_Info: the UB matrix is singular".
void Write_UB_Info(const math3d::Matrix3<float>& ub, std::optional<int> unit = std::nullopt,
                   std::array<float, 6>* direct = nullptr, std::array<float, 6>* reciprocal = nullptr);

}  // namespace qv::instruments
