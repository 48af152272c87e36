// Reciprocal-space maps of the current numor: every pixel of every frame
// carried to its (h, k, l) through the detector geometry and the inverse UB
// matrix of the current instrument, averaged on a regular grid in r.l.u.,
// and cut into sections or projections along H, K or L.
// Uses: the detector geometry and current instrument of the instrument
// library (Pixel_To_Z1, Write_UB_Info), the mode's state, the image drawing.
//
// The counts of a frame run over the pixels with the index (p2 - 1) N1 + p1,
// p1 fastest, N1 and N2 those of SXTAL_Geometry_Data; the binning follows
// that order.
#pragma once
#include <string>

#include "plotter/detector_images/detector_state.h"

namespace qv::detector_images {

// Builds Grid_Min, Grid_Max, Grid_Range, Grid_Step, Grid_Ndiv, the three
// axes and Rlu_Grid from SXTAL_Numors(Numor_Index):
//  1-2  the box from HKL(Min.), HKL(Max.) and the eight corner pixels;
//  3    the steps: the largest |UB^-1 dz| of the centre pixel's three
//       neighbours (p1, p2, frame), component by component;
//  4    Grid_Ndiv = nint(range / step); 5 the diagnostic lines on stdout;
//  6    r = cbrt(Ndiv1 Ndiv2 Ndiv3 / (nf N2 N1)) (products in 64 bits), the
//       steps times r and Ndiv again;
//  7-12 axes, nearest-cell binning of truncated counts (a sample at
//       Grid_Min goes to index 0 and is dropped), the mean, one pass of gap
//       filling of interior cells below 0.001 from the six face neighbours.
// Returns false, with no grid (all counts 0, arrays empty) and `message`
// naming the numor, when there is no numor, when the geometry fails, when a
// step is not positive and finite, or when the grid would pass
// max_cells cells:
//   "Numor 1234: the grid step along k is not a positive finite number (0)"
//   "Numor 1234: the grid of 700 x 800 x 900 cells is larger than 200000000 cells"
bool Setup_Rlu_Grid(std::string& message, long long max_cells = Max_Grid_Cells);

// Frame_Image, its axes, Npix_Frame and Image_Limits from Rlu_Grid: the
// section at Frame_Current (or the projection) of the view, then the
// intensity scale. A section outside the grid gives an image of zeros.
void Build_Rlu_Image();

// The plot title into the 2D-contour preferences, the picture rebuilt
// (detector or reciprocal space) and drawn over Image_Limits; Plot2D_Shown.
void Redraw_Frame_Or_Map();

// The title Redraw_Frame_Or_Map writes, for the state as it stands.
std::string Frame_Or_Map_Title();

}  // namespace qv::detector_images
