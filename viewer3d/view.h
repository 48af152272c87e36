// The OpenGL view: the view state (rotation, zoom, pan, size), the lamp and
// the material, one frame of the scene, the virtual trackball with its
// quaternions (stored scalar first: w, x, y, z), and the four shared shape
// lists (atom sphere, bond cylinder, moment arrow, axis arrow) with their
// quality settings.
// Uses: gl_lists.h, scene_frame.h, vectors.h; GLU quadrics.
#pragma once
#include <array>

#include "viewer3d/elements.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

using Quaternion = std::array<float, 4>;  // w, x, y, z
using Matrix4 = std::array<float, 16>;    // column order, as OpenGL takes it

inline thread_local Quaternion View_Quaternion{1, 0, 0, 0};
inline thread_local Matrix4 View_Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline thread_local double View_Zoom = 1.0;            // half-width of the view in units of Box_Size
inline thread_local std::array<int, 2> View_Pan{0, 0};  // pixels, x right, y up
inline thread_local int View_Width = 0;
inline thread_local int View_Height = 0;
inline thread_local Vec3 Trackball_Start{0, 0, 1};

inline thread_local Rgba Background_Colour{0.9f, 0.9f, 0.9f, 1.0f};
inline thread_local Rgba Light_Ambient{0.05f, 0.05f, 0.05f, 1.0f};
inline thread_local Rgba Light_Diffuse{0.9f, 0.9f, 0.9f, 1.0f};
inline thread_local std::array<float, 4> Light_Position{0, 0, 50, 0};
inline thread_local Rgba Material_Specular{1, 1, 1, 1};
inline thread_local int Material_Shininess = 80;

struct Shape_Quality {
  float sphere_radius = 0.3f;
  int sphere_slices = 20;  // also its stacks
  float bond_radius = 0.05f;
  int bond_slices = 20, bond_stacks = 1;
  float shaft_radius = 0.07f;
  float shaft_length = 0.7f;
  float head_radius = 0.27f;
  int moment_slices = 20, moment_stacks = 1;
  int saved_sphere_slices = 20, saved_bond_slices = 20, saved_moment_slices = 20;
  int saved_bond_stacks = 1, saved_moment_stacks = 1;
};
inline thread_local Shape_Quality Shapes;
// Where a moment arrow starts along its axis, in units of its length.
inline thread_local float Arrow_Offset = -0.5f;

// The OpenGL set-up and the view state at its start values.
void Init_GL_View();
// The OpenGL set-up of the current context alone (lighting and the lamp,
// depth test, smooth shading, colour material, blending, normalised
// normals, the 3-D text font): what every context the view draws into
// needs, the export's bitmap and the view attached anew after it too. The
// shape lists are shared by every context and are not built again.
void Set_Up_GL_Context();
void Init_View_Matrices();
// One frame: the square viewport of side max(width, height) centred in the
// view (plus the pan), the orthographic projection of +-View_Zoom*Box_Size,
// the lamp fixed to the viewer, the scene turned about the box centre; the
// cell, axes, atoms, bonds, moments and polyhedra; the buffers swapped and
// the change flags cleared. Nothing is drawn without a context.
void Draw_Scene();

struct Viewport {
  int x = 0, y = 0, side = 0;
};
Viewport Scene_Viewport();

Vec3 Trackball_Point(int x, int y, int width, int height);
// The turn from p1 to p2: 112.5 degrees per unit of chord about p1 x p2;
// the identity for coinciding or opposite points.
Quaternion Trackball_Rotation(const Vec3& p1, const Vec3& p2);
void Pan_View(int last_x, int last_y, int new_x, int new_y);

Quaternion Quaternion_Product(const Quaternion& a, const Quaternion& b);
Quaternion Quaternion_From_Axis_Angle(float angle_degrees, const Vec3& axis);
void Quaternion_To_Axis_Angle(const Quaternion& q, float& angle_degrees, Vec3& axis);
Matrix4 Quaternion_To_Matrix(const Quaternion& q);

void Build_Atom_Sphere_List();
void Build_Bond_Cylinder_List();
void Build_Moment_Arrow_List();
void Build_Axis_Arrow_List();
// The identifiers of the shape lists, built on first use (0 without a
// context).
unsigned Atom_Sphere_List();
unsigned Bond_Cylinder_List();
unsigned Moment_Arrow_List();
unsigned Axis_Arrow_List();

// Slices of every shape, 6 to 60 (other values change nothing).
void Set_Graphic_Quality(int n);
void Set_Drag_Quality();
void Restore_Drag_Quality();
// Trackbar values 0 to 100.
void Set_Moment_Shaft_Radius(int v);
void Set_Moment_Head_Width(int v);
void Set_Moment_Head_Length(int v);

// Forgets every list identifier (a fresh context without shared lists).
void Reset_Shape_Lists();

}  // namespace qv::viewer3d
