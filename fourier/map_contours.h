// Contouring of a section: the one routine that turns the section shown
// into a picture (its frame, the equal-scale plot box, the values of a
// layer, a sum of layers, an oblique layer or a plane, the levels, the
// kit's contour lines, filled bands or 3-D contour surface, the axes, the
// atoms, the corner mask, the legend), the three mode commands, the pointer
// read-out and the turning of the 3-D view.
// Uses: the map window's state, the samplers, the kit's presentation graphics.
#pragma once
#include <string>

#include "fourier/map_window.h"
#include "platform/guikit/kit_types.h"

namespace qv::fourier {

void Draw_Map_Contours();
void Draw_Oblique_Axes(bool end_labels);
void Mask_Oblique_Corners();
void Write_Legend_Labels(int n_levels);
void Set_Draw_Mode_Contour();
void Set_Draw_Mode_Filled();
void Set_Draw_Mode_3D();
void Track_Map_Pointer(const guikit::Message& msg);
void Toggle_Map_Pointer();
void Toggle_Map_Legends();

// The pieces of a drawing, for the tests: the frame of the section, the
// values on it and the contour levels.
void Fill_Section_Frame();
void Fill_Section_Values();
void Compute_Level_Values();
// The plot box of the section for a drawing area of W x H pixels: the
// presentation area (fractions of the target) and the plot units.
struct Plot_Box {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;   // presentation area
  double u1 = 0, v1 = 0, u2 = 1, v2 = 1;   // plot units
};
Plot_Box Compute_Plot_Box(int width, int height);
// The read-out text of the pointer at fractions (x, y, z) with a density.
std::string Pointer_Text(float x, float y, float z, float density);

}  // namespace qv::fourier
