// The small views beside the picture: the cross section of the picture at
// 50 points of a line, the omega scan (total counts of each frame), and the
// zone of the picture as a 3-D surface of quadrilateral facets.
// Uses: the mode's state, the density-map module's bilinear interpolation,
// the kit's presentation graphics and 3-D model facility.
#pragma once
#include <array>

namespace qv::detector_images {

// Display_Kind 0: Cut_Intensity from Frame_Image at Cut_Points; 1: Omega_Scan
// of N_Frames values from entry 3 of each frame's row, scaled. Only for the
// instruments "Y3K", "Y47" and "Y3Knew". The bilinear value of the cell of
// Axis_X and Axis_Y that brackets the point, at its fractions along the
// cell (pixels or reciprocal-lattice units alike). A cut point without a
// bracketing column or row takes the nearest edge cell.
void Compute_Cut_Or_Scan();
// Plots Cut_Intensity (Display_Kind 0) or Omega_Scan (1) in the window the
// caller selected; an Omega_Scan that is not N_Frames long is recomputed.
void Draw_Cut_Or_Scan();
// Compute_Cut_Or_Scan, Draw_Cut_Or_Scan, Plot2D_Shown.
void Redraw_Omega_Scan();

// The kit's 3-D model of Frame_Image over the zone (clipped to the
// picture): nx x ny vertices and (nx - 1)(ny - 1) facets of material 1.
// False with "You need to increase the zone to PLOT" when the zone spans
// fewer than three pixel steps either way (an empty zone among them).
bool Build_Zone_Surface();
// Draws the model from the eye at d times the third column of the 4 x 4
// rotation R (column by column), looking at the centre of the zone.
void Redraw_Surface_View(double d, const std::array<double, 16>& R);

}  // namespace qv::detector_images
