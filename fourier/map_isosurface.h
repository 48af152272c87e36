// The molecule model and the isosurface of the map window (Draw_Mode 4):
// the bond list (.enl) read into the model, the model made Cartesian and
// centred, turned and drawn as sticks with the surface's polygons in depth
// colours; the isosurface commands (entering mode 4, its level and limits
// dialogs 120 and 121, the turning and zooming by the mouse), the reset of
// the view, and the print and the exports of the view.
// Uses: the map window's state, the samplers, the library's isosurface
// polygons, symmetry operators and sort; the kit's drawing and hard copies.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fourier/map_sections.h"
#include "platform/guikit/kit_types.h"

namespace qv::fourier {

constexpr int Dialog_Iso_Level = 120;
constexpr int Dialog_Iso_Limits = 121;
constexpr int Max_Model_Links = 10;
constexpr int Surface_Records = 500000;

// The items that mode 4 greys (and a mode of the sections enables again).
constexpr std::array<int, 11> Iso_Disabled_Items = {Cmd_View_Axis, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Layer_Sum,
                                                    Cmd_Animate,   Cmd_Pointer,  Cmd_Atoms,      Cmd_Ascii,
                                                    Cmd_Legends,   Cmd_Plane,    Cmd_Foreground};

struct Molecule_Model_Type {
  int Model_Count = 0;
  std::vector<std::array<int, 12>> Model_Links;  // atom, k, then k linked entries
  std::vector<Point3> Model_Frac, Model_Cart;
  Point3 Model_Centre{};
  std::array<Point3, 3> Model_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};
inline Molecule_Model_Type Molecule;

// The surface records (x, y, z, code), allocated once at their full size.
inline int Surface_Vertex_Count = 0;
std::vector<float>& Surface_Vertices();
inline float& Surface_Value(int row, int record) {
  return Surface_Vertices()[static_cast<std::size_t>(row - 1) + 4 * static_cast<std::size_t>(record - 1)];
}

void Read_Bond_List();
// The bond list of a named file (Read_Bond_List's work): false, with the
// message shown, when a line is refused; the model is then as it was.
bool Read_Bond_List_File(const std::string& path);
void Recompute_Model();
void Rotate_Model();
int Depth_Colour(float z, float zmin, float zmax);
void Draw_Isosurface();

// The surface at Iso_Sigma_Level over the whole cell or a box (cell
// fractions xmin, xmax, ymin, ymax, zmin, zmax), in centred Cartesian
// coordinates.
void Build_Isosurface(const std::optional<std::array<float, 6>>& box = std::nullopt);
void Set_Draw_Mode_Isosurface();
void Edit_Isosurface_Level();
void Edit_Isosurface_Limits();
// The mesh box of the limits dialog around a centre (fractions) with a
// range in angstrom.
std::array<float, 6> Isosurface_Limits_Box(const Point3& centre, float range);
void Track_Isosurface_Pointer(const guikit::Message& msg);

void Reset_Map_Graphics();
void Print_Map_View();
void Export_Map_Metafile();
void Export_Map_PostScript();
void Export_Map_Ascii();
// The name a chosen export file is written under: its last extension
// replaced by `ext` (added when it has none).
std::string Export_Name(std::string_view chosen, std::string_view ext);
// The proposed name of an export: File_Code + "." + ext, "vlumeria." + ext
// for a blank code.
std::string Proposed_Export_Name(std::string_view ext);

}  // namespace qv::fourier
