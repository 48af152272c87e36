// The kit's 3-D model of the pattern grid: the surface of the grid values,
// the two axis rods with rings at the ticks, the labels and titles, the six
// materials; the smoothing of the grid in place.
// Uses: the plotter's pattern grid and profile count, the five-point
// filter of the pattern operations, the kit's 3-D model facility.
//
// Geometry, with G = 3 Scale_X, H = 2 Scale_Z, h = 2.5 Scale_Y, b = h / 3:
// vertex (i, j), numbered k = (j - 1) NX + i, lies at
// x = -G/2 + (i - 1) G / (NX - 1), z = -H/2 + (j - 1) H / (NP - 1),
// y = (V(i, j) - Vmin) h / (Vmax - Vmin) - b. The first pattern lies at the
// back (z = -H/2), the heights run from -b to h - b.
#pragma once
#include <string>
#include <vector>

#include "plotter/plot_state/plot_limits.h"

namespace qv::model3d {

struct Model_Vertices_Type {
  std::vector<float> x, y, z;  // N = NX NP each, vertex k at [k - 1]
  double G = 0, H = 0, h = 0, b = 0;
  double v_min = 0, v_max = 0;
  bool flat = false;  // all values equal: the surface lies at y = -b
};

// The vertices of a grid under scale factors. A grid whose values are all
// equal (Vmax - Vmin zero, or below 1e-6 of |Vmax|) gives the flat surface
// at y = -b; a value that is not finite is taken as Vmin. The grid must hold
// NX >= 2 by NP >= 2 values (Model_Grid_Error says so).
Model_Vertices_Type Model_Vertices(const plot_state::Pattern_Grid_Type& grid, float scale_x, float scale_y,
                                   float scale_z);

// "" when the grid can be modelled, else what is wrong with it.
std::string Model_Grid_Error(const plot_state::Pattern_Grid_Type& grid);

// Replaces every value of the grid that is not finite by the smallest
// finite one (0 when there is none); returns how many there were.
int Clean_Model_Grid(plot_state::Pattern_Grid_Type& grid);

// Smooth_SG5 on every pattern (the column V(1..NX, j)), then on every X
// point (the row V(i, 1..NP)), in place.
void Smooth_Model_Grid();

// The label of a value: (F20.1), blanks on both sides removed.
std::string Model_Label(float value);

// Builds the model of Pattern_Grid from Model3D_State in the kit, replacing
// the one before: capacities 3N vertices (N + 320 when that is more: the
// rods' room), 9N facets ((NX - 1)(NP - 1) + 304 when more) and 30 texts; the
// surface of (NX - 1)(NP - 1) closed facets of material 1; the X rod and
// the pattern rod (20 profile points, 8 facets round: 160 vertices and 152
// facets each); five X labels, the X title, five pattern labels (the three
// middle ones blank when fewer than 5 profiles are loaded) and the pattern
// title, in font 102; materials 1 to 6. False, with the kit's message shown,
// when the kit refuses the model.
bool Build_Model3D();

}  // namespace qv::model3d
