// The spots of the shown electron-diffraction planes within the resolution
// sphere, in one reciprocal space: each plane a two-dimensional lattice of
// its u1 and u2, turned about u1 by its reference angle.
// Uses: the rotations of the geometry module, the visualiser's module data.
#pragma once
#include <optional>

#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_geometry/plane_frame.h"

namespace qv::reciprocal_geometry {

// Fills the shown-point tables (one row per lattice point of the shown
// planes with indices in -N1..N1, -N2..N2; Shown_Count the spots made): per
// spot p = j e + L f with |p| <= 1/d_min, its position Rx(reference angle) p
// (then `rotation` times it), the value 10 i for plane i, the d-spacing
// 1/|p|, and a flag for inside View_Limits; the rows of the spots (1,0) and
// (0,1) go into the plane records. Writes " => D_min=... N_refobs=..." on
// standard output. Reflection_List is not touched.
// Refusals, with Input_Status -1 and the tables unchanged: d_min not above 0
// and more rows than Max_Generated_Points (" => Number of estimated
// reflections too large (N): increase d_min"). Planes whose lengths are not
// above 0 or not finite are passed over.
void Generate_Visible_Reflections(std::array<reciprocal_input::Electron_Plane_Record, reciprocal_input::Max_Planes>& planes,
                                  int count, float d_min, const std::optional<Matrix3>& rotation = std::nullopt);

}  // namespace qv::reciprocal_geometry
