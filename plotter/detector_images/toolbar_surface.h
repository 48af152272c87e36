// Toolbar 30107 of the 2D window (image or omega scan, intensity scale,
// auxiliary view, selection shape) and the OpenGL window of the zone
// surface with its own loop (rotation by drag, zoom by the wheel).
// Uses: the mode's state, the numor panel's redraws, the zone surface, the
// kit's toolbars, windows and OpenGL binding.
#pragma once
#include <array>

namespace qv::detector_images {

// A command of the 2D window (40181 to 40190).
void Handle_2D_Toolbar(int command);
// 40189, 40183 and 40186 checked; the others unchecked.
void Set_Toolbar_Defaults();
bool Toolbar_Checked(int command);

// The loop of the surface window Win_Surface3D; returns when that window is
// closed or the zone is too small.
void Show_Zone_Surface3D();

// The surface window's eye distance after a wheel step: button 4 nearer
// (not below 10), button 5 farther (not above 500).
double Zoom_Step(double d, int button);
// R (4 x 4, column by column) times a rotation of `degrees` about axis 1,
// 2 or 3.
std::array<double, 16> Rotate_View(const std::array<double, 16>& R, int axis, double degrees);

// The eye distance and rotation of the last run of the surface loop (tests).
inline double Surface_Last_Distance = 0;
inline std::array<double, 16> Surface_Last_Rotation{};

}  // namespace qv::detector_images
