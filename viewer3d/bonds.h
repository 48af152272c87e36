// Bond definitions (BOND: two atom labels; CONN: two chemical symbols), the
// bond search that turns a definition into segments between the images of
// the atoms in the home cell and the cells around it, and their drawing as
// two half-cylinders repeated over the cells of the box.
// Uses: scene_atoms.h (the atoms and their images), scene_frame.h (cell,
// box, change flags), view.h (the bond-cylinder list), gl_lists.h.
//
// A definition whose names match no atom is kept with no bonds (so that the
// dialog lists it and a save writes it); deleting a definition compiles the
// master list again, so that it never calls a freed list.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "viewer3d/elements.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

// The bonds found for one pair of atoms: per bond the fractional ends (x, y,
// z of the first, then of the second); a pair without bonds holds one
// segment of six zeros.
struct Bond_Pair_Type {
  Rgba Colour_1{0, 0, 0, 1};
  Rgba Colour_2{0, 0, 0, 1};
  std::vector<std::array<float, 6>> Segments;
};

struct Scene_Bond_Def {
  runtime::Fixed_Text<10> Name_1, Name_2;
  float Dmin = 0, Dmax = 0;
  bool Is_Conn = false;
  bool Has_Colour = false;
  Rgba Colour{1, 1, 1, 1};  // the definition's own colour when Has_Colour
  float Radius = 1.0f;
  std::vector<Bond_Pair_Type> Found_Bonds;
  bool NoDisplay = false;
  unsigned List_Id = 0;
  bool Stale = true;  // its list waits to be compiled
};

// The definitions in list order (position n is element n - 1).
const std::vector<Scene_Bond_Def>& Scene_Bond_Defs();

// Every pair of atoms of the two lists (j <= i when they are one set: the
// same species, or the same label), every image of the first in the home
// cell against every image of the second in the 27 cells around it:
// Dmin <= d <= Dmax and d > 0.01 angstrom, single precision; an atom with
// itself (or two atoms within 0.01 of each other) only image pairs m2 <= m1.
void Find_Scene_Bonds(const std::vector<Scene_Atom>& first, const std::vector<Scene_Atom>& second, float dmin,
                      float dmax, std::vector<Bond_Pair_Type>& result, bool by_species,
                      const std::optional<Rgba>& colour = std::nullopt);

void Add_Bond_Def(std::string_view label1, std::string_view label2, float dmin, float dmax, float radius,
                  bool no_display, const std::optional<Rgba>& colour = std::nullopt);
void Add_Conn_Def(std::string_view species1, std::string_view species2, float dmin, float dmax, float radius,
                  bool no_display, const std::optional<Rgba>& colour = std::nullopt);
// Nothing when there is no n-th definition.
void Remove_Bond_Def(int n);
void Clear_Bond_Defs();
void Rebuild_Bond_List();
void Set_Bonds_NoDisplay(bool hide);
void Compile_Bond_Def(Scene_Bond_Def& def);
void Recompile_All_Bonds();
void Draw_Scene_Bonds();
unsigned Bond_Master_List();
// Forgets every list identifier (a new context).
void Reset_Bond_Lists();

// One half-cylinder as the list of a definition draws it: from `start`
// (Cartesian) along the bond for `length`, turned by the angles.
struct Bond_Half {
  Vec3 start{0, 0, 0};
  Vector_Angles angles;
  float length = 0;
  Rgba colour{0, 0, 0, 1};
};
// The halves of every bond drawn for the definition: translations
// trunc(min) - 1 to trunc(max) on each axis (z innermost), both ends in the
// box.
std::vector<Bond_Half> Bond_Halves(const Scene_Bond_Def& def);

// The bonds of every definition with Name_1 equal to `name` (10
// characters), Name_2 not equal to it and Dmin below Max_Conn_Distance;
// `found` is set for such a definition even when it found no bond.
void Collect_Found_Bonds(std::string_view name, std::vector<Bond_Pair_Type>& bonds, bool& found);

// "name1--name2" padded to 22 characters per definition, then "-New bond-".
std::vector<std::string> List_Bond_Defs();
struct Bond_Def_Fields {
  runtime::Fixed_Text<10> Name_1, Name_2;
  float Dmin = 0.0f, Dmax = 2.0f, Radius = 1.0f;
  bool Is_Conn = true, Has_Colour = true, NoDisplay = false;
  Rgba Colour{1, 1, 1, 1};
};
// The n-th definition (made the current one), or the defaults of a new one
// ("???" names, 0 to 2 angstrom, radius 1, white) past the last.
Bond_Def_Fields Get_Bond_Def(int n);
// The current definition of the last Get_Bond_Def (0 for none).
int Current_Bond_Def();

}  // namespace qv::viewer3d
