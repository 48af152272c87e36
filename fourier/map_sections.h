// Section sampling and the coordinate transforms of the map window: the two
// cell transforms, the plane frame and the turns about the Cartesian axes,
// the sampler of an oblique layer on its Cartesian grid, the sampler of a
// plane (and its parallel planes) on 50 x 50 points, and the density at a
// point of the section shown.
// Uses: the program state (Rho, the cell) and the map window's state.
#pragma once
#include <array>
#include <optional>

#include "fourier/map_window.h"

namespace qv::fourier {

using Point3 = std::array<float, 3>;

constexpr int Plane_Nodes = 50;
constexpr int Max_Parallel_Planes = 11;

// A coordinate within 1e-4 of 0 made 0.
float Clean(float t);
// t brought into [0, 1): (t + 10) - floor(t + 10).
float Wrap(float t);
// The cell interval of a fraction t on an axis of n intervals: the lower
// node (1..n, an index n + 1 standing for node 1) and the offset from it.
void Cell_Interval(float t, int n, int& lower, float& offset);

Point3 Frac_To_Cart(const Point3& x);
Point3 Cart_To_Frac(const Point3& c);
Point3 To_Plane_Frame(const Point3& r);
Point3 From_Plane_Frame(const Point3& p);
Point3 Rotate_About_X(const Point3& v, float w);
Point3 Rotate_About_Y(const Point3& v, float w);
Point3 Rotate_About_Z(const Point3& v, float w);

// The stored map at a fractional point (periodic trilinear interpolation).
float Rho_At(const Point3& frac);

// The density at (u, v) of the section shown, interpolated in
// Section_Values; no value for a point outside the section's grid.
std::optional<float> Section_Point_Value(float u, float v);
// Adds layer m of the layer axis, resampled on the Cartesian grid of
// Oblique_Box, into Section_Values (sum filters applied); the grid's counts.
std::array<int, 2> Sample_Oblique_Layer(int m);
// Adds the plane (with Add_Layers its parallel planes) on 50 x 50 points
// over Plane_Window into Section_Values.
void Sample_Plane_Section();
// The plane offsets that Sample_Plane_Section visits.
int Plane_Offsets(std::array<float, Max_Parallel_Planes>& w);

}  // namespace qv::fourier
