// Coordination polyhedra around the atoms of a label: around every
// equivalent position of such an atom the convex hull of the far ends of
// the bonds that start there (the bonds the definitions of bonds.h found),
// compiled once into a list per copy and placed wherever the copy lies in
// the box.
// Uses: bonds.h (Collect_Found_Bonds), hull.h (chull3D), scene_atoms.h,
// scene_frame.h, gl_lists.h.
//
// Every copy keeps its own ligands (their number may differ where rounding
// at a distance limit leaves a bond out); a ligand met twice (a bond found by
// a BOND and a CONN definition) counts once. A set keeps what its POLY line
// gave (colour when given, edges, edge colour, line width), which the scene
// writer writes back as one line. Deleting a set compiles the master list
// again.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "viewer3d/elements.h"
#include "viewer3d/hull.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

struct Polyhedron_Type {
  Rgba Colour{0.5f, 0.5f, 0.5f, 1.0f};
  std::array<float, 3> Edge_Colour{0, 0, 0};
  float Radius = 1.0f;  // edge line width, pixels
  std::vector<Vec3> Centres;               // fractional, one per copy
  std::vector<std::vector<Vec3>> Ligands;  // fractional, per copy
  std::vector<Hull_Drawing> Hulls;         // Cartesian, at the copy's home position
  std::vector<unsigned> List_Ids;
  bool Edges = true;
  int Ligand_Count(std::size_t copy) const { return static_cast<int>(Ligands[copy].size()); }
};

struct Scene_Poly_Def {
  runtime::Fixed_Text<10> Label;
  std::vector<Polyhedron_Type> Polyhedra;
  bool NoDisplay = false;
  bool Has_Colour = false;
  Rgba Colour{0.5f, 0.5f, 0.5f, 1.0f};
  bool Edges = true;
  std::array<float, 3> Edge_Colour{0, 0, 0};
  float Radius = 1.0f;
  unsigned List_Id = 0;
  bool Stale = true;
};

const std::vector<Scene_Poly_Def>& Scene_Poly_Defs();

// False (nothing added) when no atom carries the label or no bond of a
// definition starts at it or at its species.
bool Add_Scene_Polyhedra(std::string_view label, bool no_display, const std::optional<Rgba>& colour = std::nullopt,
                         bool edges = true, const std::array<float, 3>& edge_colour = {0, 0, 0}, float radius = 1.0f);
void Build_Scene_Polyhedra(std::string_view label, std::vector<Polyhedron_Type>& result, bool& built, bool edges,
                           const std::array<float, 3>& edge_colour, float radius,
                           const std::optional<Rgba>& colour);
void Compile_Polyhedra_Set(Scene_Poly_Def& set);
void Draw_Scene_Polyhedra();
void Rebuild_Polyhedra_List();
void Recompile_All_Polyhedra();
// Nothing when there is no n-th set.
void Delete_Scene_Polyhedra(int n);
void Clear_Polyhedra();
unsigned Polyhedra_Master_List();
void Reset_Polyhedra_Lists();

// Where a set's list draws its copies: polyhedron, copy and the lattice
// translation (i outermost, from trunc(min) - 1 to trunc(max)) of every copy
// whose centre lies in the box.
struct Poly_Placement {
  int polyhedron = 0, copy = 0;
  std::array<int, 3> T{0, 0, 0};
};
std::vector<Poly_Placement> Polyhedra_Placements(const Scene_Poly_Def& set);

}  // namespace qv::viewer3d
