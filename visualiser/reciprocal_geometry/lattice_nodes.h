// The reciprocal-lattice nodes of one plane and of the whole lattice within
// the resolution sphere, with the shown points of Reflection_List, and the
// reset of the kit's drawing area before a redraw.
// Uses: the plane frame, the reflection records, the visualiser's module
// data, the kit's drawing state.
#pragma once
#include <optional>

#include "visualiser/reciprocal_geometry/plane_frame.h"

namespace qv::reciprocal_geometry {

// The nodes h = i u1 + j u2 (i, j from -N to N, the origin left out) with
// 1/|h| >= d_min: Node_List (indices rounded to the nearest integers, the
// d-spacing 1/|h| in the field of sin(theta)/lambda) and Node_Coordinates
// (the plane frame of u1, u2 times h). Returns the number of nodes.
// Refusals, with Input_Status -1 and the lists unchanged (result 0):
//   an estimate (2 N1 + 1)(2 N2 + 1) not above 0: "Number of estimated
//     reflections was zero!";
//   d_min not above 0 or not finite: " => d_min must be above zero";
//   an estimate above Max_Generated_Points (also a zero length of u1 or
//     u2): " => Number of estimated reflections too large (N): increase d_min".
int Generate_Plane_Nodes(const Vector3& u1, const Vector3& u2, float d_min);

// The nodes (h, k, l) of cell 1 with 1/|h| >= D_Min, |h| in the field of
// sin(theta)/lambda, with the refusals above. Then, when Reflection_List
// holds entries, the shown points: one row per entry held, its Cartesian
// position, the value of Intensity_Mode (0 observed, 1 calculated, 2 the
// difference value), 1/s (0 for s = 0), its indices and a true flag; the
// positions turned by `rotation` when given. Shown_Count = the rows.
// Without entries the shown points are the nodes: position, |h| as the
// value, 1/|h|, indices and a true flag, turned likewise.
void Generate_Lattice_Nodes(const std::optional<Matrix3>& rotation = std::nullopt);

// The kit's drawing area and its units both set to the unit square.
void Reset_Drawing_Area();

}  // namespace qv::reciprocal_geometry
