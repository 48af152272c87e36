// The Cartesian frame of a reciprocal-lattice plane: x along a first index
// vector u, y in the plane of u and v, z along the plane's normal; and the
// axes a*, b*, c* of every cell of the input in the frame of its a*-b*
// plane.
// Uses: the cell records, the 3-D vectors of the mathematics module, the
// visualiser's module data.
#pragma once
#include "library/math/math3d.h"
#include "library/structure/cell.h"

namespace qv::reciprocal_geometry {

using Vector3 = math3d::Vector3<float>;
using Matrix3 = math3d::Matrix3<float>;

// M with M.h the Cartesian plane coordinates (1/angstrom) of index vector h,
// from the reciprocal metric G of the cell: M.u = e1 = (|u|, 0, 0),
// M.v = e2 = (c |v|, s |v|, 0), M.w = e3 for the out-of-plane vector w
// (the first of the 16 trial rows whose triple product with u and v exceeds
// 0.1 in magnitude, its sign making u, v, w right-handed), with
//   e3 = |w| (cos(u,w), (cos(v,w) - c cos(u,w)) / s, f),
// f the height fraction |u v w| sqrt(det G) / (s |u| |v| |w|). The middle
// component keeps its sign, so that |M.h|^2 = h.G.h for every h and M is a
// proper rotation of the reciprocal lattice. Parallel u and v give M = 0.
// `spare` is not read. Sets Axis_Arrow_Length to 0.7 |u|.
void Plane_Frame_Matrix(const Vector3& u, const Vector3& v, float spare, const cell::Cell_Type& cell, Matrix3& m);

// For cells 1..Cell_Count: Axis_Vectors(k) = the origin and the columns of
// the frame of u = (1,0,0), v = (0,1,0); Cartesian_To_Hkl the inverse of the
// frame of cell 1 (zero when singular); Axis_Vectors_Saved a copy of all
// three sets. With Cell_Count 0 Cartesian_To_Hkl is left as it was.
void Set_Reciprocal_Axes();

}  // namespace qv::reciprocal_geometry
