// The atoms of the scene: the atom record with its equivalent positions
// from the scene's space group, its display list of spheres at every image
// inside the box, the list of atoms (append, delete, search, show and hide,
// clear) and the one master list a frame calls.
// Uses: scene_frame.h, view.h (the sphere list), elements.h.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"
#include "viewer3d/elements.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

struct Scene_Atom {
  runtime::Fixed_Text<10> Label;
  runtime::Fixed_Text<2> Species;
  float Radius = 1.0f;  // angstrom; the sphere list's own radius is multiplied by it
  Rgba Colour{0, 0, 0, 0};
  Vec3 Position{0, 0, 0};  // as stored: reduced into [0, 1) unless Molecule_Mode
  int Equiv_Count = 0;
  bool Default_Colour = true;
  std::vector<Vec3> Equiv_Positions;
  bool NoDisplay = false;
  unsigned List_Id = 0;
  bool Stale = true;  // its list waits to be compiled
};

// The atoms in list order (position n is element n - 1).
const std::vector<Scene_Atom>& Scene_Atoms();

void Init_Atom_Record(std::string_view label, std::string_view species, const Vec3& position, float radius,
                      const Rgba& colour, const symmetry::SpaceGroup_Type& group, Scene_Atom& atom);
// The images of the site by every operator, reduced into [0, 1), each site
// once: two images count as one when their difference, brought to the
// nearest lattice vector, sums to less than 0.0002 in its components. The
// positions kept are then raised off the cell faces: the first to
// (0.0001, 0.0001, 0.0001) when its components sum below 0.0001, the others
// component by component to at least 0.0001.
void Set_Equiv_Positions(Scene_Atom& atom, const symmetry::SpaceGroup_Type& group);
// The images inside the box, fractional: each equivalent position plus the
// translations trunc(min) - 1 to trunc(max) + 1 (x outermost), or the one
// position as it is in Molecule_Mode. None, with a note, when the box would
// hold more than Max_Atom_Images images of the atom.
constexpr long Max_Atom_Images = 20000000;
std::vector<Vec3> Atom_Sphere_Positions(const Scene_Atom& atom);
void Compile_Atom_List(Scene_Atom& atom);

// Species, a blank and label, 13 characters each, then "-New atom-".
std::vector<std::string> List_Atom_Names();

struct Atom_Fields {
  runtime::Fixed_Text<10> Label;
  runtime::Fixed_Text<2> Species;
  Vec3 Position{0, 0, 0};
  float Radius = 1.0f;
  bool NoDisplay = false;
  Rgba Colour{0, 0, 0, 0};
  int Equiv_Count = 0;
  bool Default_Colour = true;
};
// The n-th atom; the defaults ("???", "??", radius 1 ...) when there is none.
Atom_Fields Get_Scene_Atom(int n);
struct Atom_Changes {
  std::optional<std::string> label;
  std::optional<std::string> species;
  std::optional<Vec3> position;
  std::optional<float> radius;
  std::optional<bool> no_display;
  std::optional<Rgba> colour;
  bool element_colour = false;
};
void Set_Scene_Atom(int n, const Atom_Changes& changes);

void Add_Scene_Atom(std::string_view label, std::string_view species, const Vec3& position, float radius,
                    bool no_display, const std::optional<Rgba>& colour = std::nullopt);
// Nothing for a position outside 1 .. count.
void Delete_Scene_Atom(int n);
// Copies of every atom of that label (10 characters, case-sensitive) or
// species (2 characters, either case: "Na" finds "NA"), in list order; true
// when there is at least one.
bool Find_Atoms_By_Label(std::string_view label, std::vector<Scene_Atom>& found);
bool Find_Atoms_By_Species(std::string_view species, std::vector<Scene_Atom>& found);
void Set_Atoms_NoDisplay(bool hide);
// Only the species "H " and "D " exactly.
void Set_Hydrogen_NoDisplay(bool hide);
void Clear_Scene_Atoms();
// Compiles every atom's list again (what a change of group, box or cell asks).
void Compile_All_Atom_Lists();
// Compiles the lists that wait (all of them after a change of group, box or
// cell) and calls the master list.
void Draw_Scene_Atoms();
unsigned Atom_Master_List();
// Forgets every list identifier (a new context).
void Reset_Atom_Lists();

}  // namespace qv::viewer3d
