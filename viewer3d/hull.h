// The convex hull of the ligand points of a polyhedron, built incrementally
// (a start tetrahedron, then every other point inserted once: the faces it
// sees are removed and the hole closed by a cone of triangles), and drawn at
// once into the display list the caller has open: the triangles with their
// outward normals and, optionally, the edges between faces of different
// planes. The vertices, edges and faces are circular doubly linked lists of
// module records, emptied at the start of every call.
// Uses: vectors.h, library/math (Cross_Product_Real), gl_lists.h.
//
// Each construction step has a routine of its own (Hull_Load_Points,
// Hull_Initial_Tetrahedron, Hull_Insert_Point, Hull_Erect_Face with
// Hull_Match_Orientation, Hull_Purge ...); they work on the module lists and
// are declared here so that a test can follow them.
//
// A set of points that lie in one plane (a square-planar coordination) is
// drawn as its flat convex polygon: the fan of its two-dimensional hull in
// that plane; "The Hull is coplanar." stays in the error state. Points that
// are not finite numbers are refused and nothing is drawn.
#pragma once
#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "viewer3d/elements.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

struct Hull_Vertex_Type {
  Vec3 v{0, 0, 0};
  int number = 0;  // 1 .. n in the input
  bool on_hull = false;
  bool processed = false;
  int cone_edge = -1;
  int prev = -1, next = -1;
};
struct Hull_Edge_Type {
  std::array<int, 2> adjacent{-1, -1};
  std::array<int, 2> ends{-1, -1};
  int new_face = -1;
  bool remove = false;
  int prev = -1, next = -1;
};
struct Hull_Face_Type {
  std::array<int, 3> edges{-1, -1, -1};
  std::array<int, 3> vertices{-1, -1, -1};  // counter-clockwise from outside
  bool visible = false;
  int prev = -1, next = -1;
};

struct Hull_Error {
  bool flag = false;
  runtime::Fixed_Text<120> message{"No error in chull3D"};
};
inline thread_local Hull_Error Hull_Error_State;

// What one call drew: the triangles (vertices in drawing order), their
// normals (b - a) x (c - b), the input numbers of their vertices, and the
// edge lines.
struct Hull_Drawing {
  std::vector<std::array<Vec3, 3>> triangles;
  std::vector<Vec3> normals;
  std::vector<std::array<int, 3>> numbers;
  std::vector<std::array<Vec3, 2>> edges;
  bool flat = false;  // a coplanar set drawn as its polygon
};

// `points` holds `dimension` coordinates a point (Cartesian, angstrom).
Hull_Drawing chull3D(std::span<const float> points, int dimension, const Rgba& colour, bool show_edges,
                     const std::array<float, 3>& edge_colour, float line_width);
Hull_Drawing chull3D(const std::vector<Vec3>& points, const Rgba& colour, bool show_edges,
                     const std::array<float, 3>& edge_colour, float line_width);
// The same construction without OpenGL commands.
Hull_Drawing Compute_Hull(const std::vector<Vec3>& points);
// The OpenGL commands of a drawing (nothing without a context): what
// chull3D emits, for a display list compiled again later.
void Emit_Hull_Drawing(const Hull_Drawing& drawing, const Rgba& colour, bool show_edges,
                       const std::array<float, 3>& edge_colour, float line_width);

// The steps (module lists).
void Hull_Release_All();
void Hull_Load_Points(const std::vector<Vec3>& points);
// False with the error state set: all collinear, or coplanar (the start
// triangle and its plane are then kept for the flat polygon).
bool Hull_Initial_Tetrahedron();
int Hull_New_Triangle(int a, int b, int c, int reuse);
void Hull_Build();
void Hull_Insert_Point(int p);
int Hull_Erect_Face(int e, int p);
void Hull_Match_Orientation(int f, int e, int p);
void Hull_Purge();
void Hull_Purge_Edges();
void Hull_Purge_Faces();
void Hull_Purge_Vertices();
// Six times the signed volume of the tetrahedron of face f and point p;
// negative when p lies outside.
float Hull_Signed_Volume(int f, int p);
bool Hull_Points_Collinear(int a, int b, int c);
int Hull_Alloc_Vertex();
int Hull_Alloc_Edge();
int Hull_Alloc_Face();
void Hull_Unlink_Vertex(int v);
void Hull_Unlink_Edge(int e);
void Hull_Unlink_Face(int f);

// The records now in the lists, in list order.
std::vector<int> Hull_Vertex_List();
std::vector<int> Hull_Edge_List();
std::vector<int> Hull_Face_List();
const Hull_Vertex_Type& Hull_Vertex(int v);
const Hull_Edge_Type& Hull_Edge(int e);
const Hull_Face_Type& Hull_Face(int f);

}  // namespace qv::viewer3d
