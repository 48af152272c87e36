// The scattering vectors of the observations of the angle file, by the
// diffractometer geometry of the input, as shown points.
// Uses: the rotations of Make_Rotation_Y and Make_Rotation_Z (formed here, one
// sine and cosine an angle), the Eulerian and normal-beam
// scattering vectors of the instrument module, the visualiser's module data.
#pragma once
#include <optional>

#include "visualiser/reciprocal_geometry/plane_frame.h"

namespace qv::reciprocal_geometry {

// For each record of Observed_Angles (Observation_Count of them, within the
// records held), its scattering vector z (1/angstrom) into Z, with the
// incident beam along +y (lambda = Wavelength, D = Detector_Distance):
//   0 bisecting: d = Rz(2 omega) y; z = G^T (d - y) / lambda with
//     G = Rz(omega) Ry(chi) Rz(phi);
//   1 4C+0D: Z1_From_Eulerian_Angles; 3 NB+0D: Z1_From_Normal_Beam_Angles;
//   2 4C+2D: p = (x, D, y) / |(x, D, y)|, d = Rz(gamma) p, z = G^T (d - y) / lambda;
//   4 NB+2D and 5: d = Rz(gamma) Rz(nu) p, z = (d - y) / lambda, in the
//     laboratory frame;
//   any other code: Z is left as it was.
// Then the shown-point tables, one row per record: z, the value 100, the
// d-spacing 1/|z| (0 for z = 0) and the flag for inside View_Limits (bounds
// included), all taken before the positions are turned by `view` when it is
// given. Shown_Count = the rows; Reflection_List is not touched. A record
// at the origin of the detector (x = y = D = 0) has no direction and gives
// z = 0.
void Set_Observed_Points(const std::optional<Matrix3>& view = std::nullopt);

}  // namespace qv::reciprocal_geometry
