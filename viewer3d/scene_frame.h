// The geometric frame of the scene: the cell with its matrices, the box of
// fractional coordinates that limits what is drawn, the crystal axes, the
// space group, and the change flags that make the drawing files compile
// their lists again at the next frame.
// Uses: library/spacegroups (Set_SpaceGroup), gl_lists.h, vectors.h.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "viewer3d/elements.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

struct Scene_Cell_Record {
  float a = 0, b = 0, c = 0;              // angstrom
  float alpha = 0, beta = 0, gamma = 0;   // degrees
  float volume = 0;
  math3d::Matrix3<float> Cell_Matrix;       // fractional to Cartesian
  math3d::Matrix3<float> Unit_Axis_Matrix;  // columns: unit vectors along a, b, c
  Rgba Cell_Colour{0.5f, 0.5f, 0.5f, 1.0f};
  float Line_Width = 1.45f;
  bool Cell_NoDisplay = false;
  bool Cell_Multiple = false;
  unsigned List = 0;     // the 12 edges
  bool Stale = true;     // edges not compiled yet
};

struct Scene_Axes_Record {
  Vec3 Origin{-0.3f, -0.3f, -0.3f};  // fractional
  float Length = 2.0f;                // angstrom
  bool NoDisplay = false;
  unsigned List = 0;
  bool Stale = true;
};

struct Scene_Box_Record {
  float xmin = -0.15f, xmax = 1.15f, ymin = -0.15f, ymax = 1.15f, zmin = -0.15f, zmax = 1.15f;
};

struct Change_Flags {
  bool group = false;
  bool box = false;
  bool cell = false;
  bool any() const { return group || box || cell; }
};

inline thread_local std::optional<Scene_Cell_Record> Scene_Cell;
inline thread_local std::optional<Scene_Axes_Record> Scene_Axes;
inline thread_local std::optional<Scene_Box_Record> Scene_Box;
inline thread_local Vec3 Box_Centre{0, 0, 0};   // Cartesian
inline thread_local double Box_Size = 0.0;  // angstrom (fractional units without a cell)
inline thread_local Change_Flags Scene_Change_Flags;
inline thread_local std::optional<symmetry::SpaceGroup_Type> Scene_SpaceGroup;
// The group was built from operator texts (GENR or SYMM lines), not from a
// symbol: the writer gives it back as its operator list.
inline thread_local bool Scene_Group_From_Texts = false;

// Ignored (after making the default box when there is none) when a length
// or an angle is not above zero or not finite; otherwise sets the cell,
// its lists, the box centre and size, and raises the cell flag.
void Set_Scene_Cell(const Vec3& lengths, const Vec3& angles);
// Each limit is kept within -50 to 50.
void Set_Scene_Box(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
// -0.15 to 1.15 on each axis; no flag.
void Set_Default_Box();
// Inclusive limits; makes the default box when there is none.
bool In_Scene_Box(const Vec3& x);
Vec3 Frac_To_Cart(const Vec3& x);
std::vector<Vec3> Frac_To_Cart_List(const std::vector<Vec3>& x);

// The whole cells Draw_Cell draws with Cell_Multiple: i from trunc(xmin) to
// trunc(xmax) - 1, and so on (i outermost).
std::vector<std::array<int, 3>> Multiple_Cells();
void Draw_Cell();
void Draw_Axes();
// The letters a, b, c beside the axes' ends, drawn after the rest of the
// scene: facing the viewer (`view` is the scene's rotation, column order),
// over the atoms (no depth test) and unlit, in Axis_Label_Colour, each at
// its place from Axis_Label_Places.
void Draw_Axis_Labels(const std::array<float, 16>& view, const Rgba& background);

// A sphere of the picture: its centre (Cartesian, angstrom) and radius.
struct Scene_Sphere {
  Vec3 centre{0, 0, 0};
  float radius = 0;
};
// Where a letter goes: its centre (Cartesian), its half width and height on
// the screen (angstrom), and whether it is clear of every sphere given.
struct Axis_Label_Place {
  Vec3 centre{0, 0, 0};
  float half_w = 0, half_h = 0;
  bool clear = true;
};
// The places of the letters of the three axes on the screen plane of `view`
// (rotation about Box_Centre): each just past its arrow's end, along the
// arrow as the viewer sees it (an arrow seen end on: away from the box
// centre), else the first of seven other places around the end (then of
// the eight a step of 0.4 angstrom farther out, up to 2 angstrom) that is
// clear of the spheres, of the arrows and of the letters placed before it,
// and inside `room` (the part of the screen plane in view: x0, y0, x1, y1
// in angstrom about the box centre). `sizes` holds each letter's width and
// height in angstrom. Needs Scene_Cell and Scene_Axes; all three at
// Box_Centre without them.
std::array<Axis_Label_Place, 3> Axis_Label_Places(const std::array<float, 16>& view,
                                                  const std::vector<Scene_Sphere>& spheres,
                                                  const std::array<std::array<float, 2>, 3>& sizes,
                                                  const std::array<float, 4>& room);
// The colour of axis i's letter (0 a red, 1 b green, 2 c blue): a dark shade
// on a light background, a light one on a dark background.
Rgba Axis_Label_Colour(int i, const Rgba& background);

// "GEN" (generators) or "FIX" (the whole operator list, `fixed`) when texts
// are given, else the symbol alone; raises the group flag.
void Set_Scene_SpaceGroup(std::string_view symbol, const std::vector<std::string>* texts = nullptr,
                          bool fixed = false);
void Set_Default_SpaceGroup();

// Forgets the lists of the cell and the axes (a new context).
void Reset_Frame_Lists();

}  // namespace qv::viewer3d
