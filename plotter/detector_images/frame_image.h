// The picture of the graphics pane: the frame image built from the counts of
// the current numor (one frame or the sum of all), and its drawing as a
// contour or colour map with the plotter's 2D-contour preferences.
// Uses: the mode's state, the plotter's preferences and plot mode, the kit's
// bitmaps and presentation graphics of regular grids.
//
// Pixel k of a frame is column i and row j of the picture with
// k = (j - 1) Nx_Pix + i, columns fastest, as the numor reader stores them.
#pragma once
#include <vector>

namespace qv::detector_images {

// Intensity scale 1: ln v where v >= 1, else 0; 2: sqrt v where v > 0,
// else 0; any other: unchanged.
void Apply_Intensity_Scale(std::vector<float>& values, int scale);

// Frame_Image (Nx_Pix x Ny_Pix) from frame Frame_Current of
// SXTAL_Numors(Numor_Index), or the sum of all its frames with
// Projection_Mode, then the intensity scale. A numor whose counts do not
// fill the detector (or no numor) gives zeros.
void Build_Frame_Image();

// Draws Frame_Image over the window x1..x2, y1..y2 (pixels, or r.l.u. with
// Rlu_Axes) into a new Image_Bitmap of the pane's size copied into
// Pane_Graphics; stores the window in ImgWin_* and the settings in area 1.
// The column and row ranges are clipped to the picture.
void Draw_Frame_Image(float x1, float x2, float y1, float y2);

// The column range ix1..ix2 and row range iy1..iy2 of a window (nearest
// integers, or located in the axes with Rlu_Axes), clipped to the picture.
void Image_Ranges(float x1, float x2, float y1, float y2, int& ix1, int& ix2, int& iy1, int& iy2);

}  // namespace qv::detector_images
