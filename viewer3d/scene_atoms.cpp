/*
 * Holds the atoms of the scene, generates their symmetry-equivalent positions and draws them as
 * spheres. Adding an atom only records it and marks it stale; Draw_Scene_Atoms later compiles its
 * list and then the master list that calls the atoms shown. Position, radius and colour are baked
 * into an atom's list, so changing them means compiling it again, while visibility is decided in
 * the master list. Callers number atoms from 1, in the order of the vector. Atoms, master list and
 * stale flag belong to the thread.
 */
#include "viewer3d/scene_atoms.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <string>

#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "library/spacegroups/symop_algebra.h"
#include "platform/runtime/edit_format.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/notes.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"
#include "viewer3d/view.h"

namespace qv::viewer3d {


namespace {

thread_local std::vector<Scene_Atom> atoms;
thread_local unsigned master_list = 0;
thread_local bool master_stale = false;  // compiled at the next frame

Vec3 reduce(const Vec3& x) {
  Vec3 r;
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(r.data(), 3));
  return r;
}

// The pointer holds only until an atom is added or deleted, since either may move the elements of
// the vector.
Scene_Atom* nth(int n) {
  if (n < 1 || n > static_cast<int>(atoms.size())) return nullptr;
  return &atoms[static_cast<std::size_t>(n - 1)];
}

// Leaves master_stale as it is; Draw_Scene_Atoms clears it after calling this.
void compile_master() {
  if (master_list == 0) master_list = New_List_Id();
  if (!Begin_List(master_list)) return;
  for (const auto& a : atoms)
    if (!a.NoDisplay && a.List_Id != 0) glCallList(a.List_Id);
  End_List();
}

// A translation range that stays bounded whatever the box holds.
int whole(float v) { return static_cast<int>(std::trunc(std::fmax(-1.0e6f, std::fmin(1.0e6f, v)))); }

}  // namespace

const std::vector<Scene_Atom>& Scene_Atoms() { return atoms; }

// Applies the operators of the group to the reduced position and keeps each distinct image once,
// so an atom on a special position gets fewer than Multiplicity. In molecule mode the position
// stands alone and unreduced.
void Set_Equiv_Positions(Scene_Atom& atom, const symmetry::SpaceGroup_Type& group) {
  atom.Equiv_Positions.clear();
  if (Molecule_Mode) {
    atom.Equiv_Positions.push_back(atom.Position);
    atom.Equiv_Count = 1;
    return;
  }
  const Vec3 p1 = reduce(atom.Position);
  std::vector<Vec3> kept{p1};
  // The first operator is taken to be the identity: its image is p1, already in the list.
  for (int i = 2; i <= group.Multiplicity && i <= static_cast<int>(group.Ops.size()); ++i) {
    const Vec3 q = reduce(symmetry::Apply_SymOp_To_Point(group.Ops[static_cast<std::size_t>(i - 1)], p1));
    bool same = false;
    for (const auto& k : kept) {
      float d = 0;
      for (int c = 0; c < 3; ++c) {
        const float e = q[static_cast<std::size_t>(c)] - k[static_cast<std::size_t>(c)];
        // Distance to the nearest integer, so positions on either side of a cell face count as
        // one: 0.99995 against 0 differs by 0.00005, not by nearly 1.
        d += std::fabs(e - std::round(e));
      }
      if (d < 0.0002f) {
        same = true;
        break;
      }
    }
    if (!same) kept.push_back(q);
  }
  // Comes after the comparison, so the shift cannot affect which images count as equal. The first
  // position moves only when its components sum to almost zero: (0, 0.5, 0) stays, while the same
  // values in a later image become (0.0001, 0.5, 0.0001).
  if (kept[0][0] + kept[0][1] + kept[0][2] < 0.0001f) kept[0] = {0.0001f, 0.0001f, 0.0001f};
  for (std::size_t k = 1; k < kept.size(); ++k)
    for (auto& c : kept[k]) c = std::fmax(c, 0.0001f);
  atom.Equiv_Positions = std::move(kept);
  atom.Equiv_Count = static_cast<int>(atom.Equiv_Positions.size());
}

void Init_Atom_Record(std::string_view label, std::string_view species, const Vec3& position, float radius,
                      const Rgba& colour, const symmetry::SpaceGroup_Type& group, Scene_Atom& atom) {
  atom.Label = label;
  atom.Species = species;
  atom.Radius = radius;
  atom.Colour = colour;
  atom.Position = Molecule_Mode ? position : reduce(position);
  Set_Equiv_Positions(atom, group);
}

// Returns fractional centres in every cell the box touches, or the single position of a molecule
// without testing the box.
std::vector<Vec3> Atom_Sphere_Positions(const Scene_Atom& atom) {
  std::vector<Vec3> out;
  if (!Scene_Box) Set_Default_Box();
  if (Molecule_Mode) {
    if (!atom.Equiv_Positions.empty()) out.push_back(atom.Equiv_Positions[0]);
    return out;
  }
  const auto& b = *Scene_Box;
  // A box of up to 100 cells a side may ask for more images than can be
  // drawn: beyond the limit the atom is drawn nowhere and said so.
  const double images = static_cast<double>(whole(b.xmax) - whole(b.xmin) + 3) * (whole(b.ymax) - whole(b.ymin) + 3) *
                        (whole(b.zmax) - whole(b.zmin) + 3) * static_cast<double>(atom.Equiv_Positions.size());
  if (images > Max_Atom_Images) {
    // Add_Viewer_Note drops repeats, so compiling the atom again does not add the note twice.
    Add_Viewer_Note("atom " + std::string(atom.Label.trimmed()) + ": the box holds more than " +
                    std::to_string(Max_Atom_Images) + " of its images: it is not drawn");
    return out;
  }
  for (int x = whole(b.xmin) - 1; x <= whole(b.xmax) + 1; ++x)
    for (int y = whole(b.ymin) - 1; y <= whole(b.ymax) + 1; ++y)
      for (int z = whole(b.zmin) - 1; z <= whole(b.zmax) + 1; ++z)
        for (const auto& p : atom.Equiv_Positions) {
          const Vec3 r{p[0] + static_cast<float>(x), p[1] + static_cast<float>(y), p[2] + static_cast<float>(z)};
          if (In_Scene_Box(r)) out.push_back(r);
        }
  return out;
}

void Compile_Atom_List(Scene_Atom& atom) {
  if (!Scene_Box) Set_Default_Box();
  // After a change of group the positions must be generated anew before the spheres are placed
  // from them.
  if (Scene_Change_Flags.group && Scene_SpaceGroup) Set_Equiv_Positions(atom, *Scene_SpaceGroup);
  // Stays set if the list cannot be opened, so the next draw tries again.
  atom.Stale = true;
  if (atom.List_Id == 0) atom.List_Id = New_List_Id();
  // Obtained before the atom's own list opens, as OpenGL cannot begin a list inside another.
  const unsigned sphere = Atom_Sphere_List();
  if (!Begin_List(atom.List_Id)) return;
  const std::vector<Vec3> spheres = Atom_Sphere_Positions(atom);
  if (spheres.size() < Short_List_Spheres) Pad_Short_List();
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, atom.Colour.data());
  glColor4fv(atom.Colour.data());
  for (const auto& r : spheres) {
    const Vec3 c = Frac_To_Cart(r);
    glPushMatrix();
    // Translation before scaling: the radius then enlarges the sphere about its centre and leaves
    // the centre where it is.
    glTranslatef(c[0], c[1], c[2]);
    glScalef(atom.Radius, atom.Radius, atom.Radius);
    glCallList(sphere);
    glPopMatrix();
  }
  End_List();
  atom.Stale = false;
  master_stale = true;
}

std::vector<std::string> List_Atom_Names() {
  std::vector<std::string> names;
  for (const auto& a : atoms) {
    std::string t = std::string(a.Species.trimmed()) + " " + std::string(a.Label.trimmed());
    t.resize(13, ' ');
    names.push_back(t);
  }
  std::string last = "-New atom-";
  last.resize(13, ' ');
  names.push_back(last);
  return names;
}

Atom_Fields Get_Scene_Atom(int n) {
  Atom_Fields f;
  const Scene_Atom* a = nth(n);
  if (a == nullptr) {
    f.Label = "???";
    f.Species = "??";
    return f;
  }
  f.Label = a->Label;
  f.Species = a->Species;
  f.Position = a->Position;
  f.Radius = a->Radius;
  f.NoDisplay = a->NoDisplay;
  f.Colour = a->Colour;
  f.Equiv_Count = a->Equiv_Count;
  f.Default_Colour = a->Default_Colour;
  return f;
}

// Applies the changes that are present and ignores a number out of range.
void Set_Scene_Atom(int n, const Atom_Changes& ch) {
  Scene_Atom* a = nth(n);
  if (a == nullptr) return;
  if (ch.label) a->Label = *ch.label;
  if (ch.species) a->Species = *ch.species;
  if (ch.no_display) {
    a->NoDisplay = *ch.no_display;
    master_stale = true;
  }
  // Label, species and visibility do not enter the atom's own list, so they alone need no
  // compilation.
  if (!ch.position && !ch.radius && !ch.colour && !ch.element_colour) return;
  if (ch.radius) a->Radius = *ch.radius;
  if (ch.position) {
    a->Position = *ch.position;
    if (!Scene_SpaceGroup) Set_Default_SpaceGroup();
    Set_Equiv_Positions(*a, *Scene_SpaceGroup);
  }
  if (ch.colour) {
    a->Colour = *ch.colour;
    a->Default_Colour = false;
  }
  // Comes after the species and the explicit colour: the element colour follows a species changed
  // in the same call, and wins when both colours are asked for.
  if (ch.element_colour) {
    a->Colour = Set_Element_Colour(a->Species.view());
    a->Default_Colour = true;
  }
  Compile_Atom_List(*a);
}

void Add_Scene_Atom(std::string_view label, std::string_view species, const Vec3& position, float radius,
                    bool no_display, const std::optional<Rgba>& colour) {
  if (!Scene_SpaceGroup) Set_Default_SpaceGroup();
  atoms.emplace_back();
  Scene_Atom& a = atoms.back();
  // Brought to the stored width first, so the colour is looked up for the same text the atom
  // keeps.
  runtime::Fixed_Text<2> sp;
  sp = species;
  Init_Atom_Record(label, species, position, radius, colour ? *colour : Set_Element_Colour(sp.view()),
                   *Scene_SpaceGroup, a);
  a.Default_Colour = !colour.has_value();
  a.NoDisplay = no_display;
  // Its list is compiled by the next frame (Draw_Scene_Atoms), which after a
  // read compiles every atom anyway: compiling it here too would do it twice.
  a.Stale = true;
  master_stale = true;
}

void Delete_Scene_Atom(int n) {
  Scene_Atom* a = nth(n);
  // Atoms after the deleted one move down by one number.
  if (a == nullptr) return;
  Delete_List(a->List_Id);
  atoms.erase(atoms.begin() + (n - 1));
  // The master list must not call the deleted identifier, which OpenGL may
  // hand to the next new list.
  master_stale = true;
  if (GL_Ready()) compile_master();
}

namespace {
template <class Pred>
bool find_atoms(Pred match, std::vector<Scene_Atom>& found) {
  found.clear();
  for (const auto& a : atoms)
    if (match(a)) {
      Scene_Atom copy = a;
      // The copy must not carry the number of a list that belongs to the scene's atom.
      copy.List_Id = 0;
      found.push_back(std::move(copy));
    }
  return !found.empty();
}
}  // namespace

bool Find_Atoms_By_Label(std::string_view label, std::vector<Scene_Atom>& found) {
  runtime::Fixed_Text<10> l;
  // Passing through the same fixed width puts the wanted text in the form the stored labels have.
  l = label;
  return find_atoms([&](const Scene_Atom& a) { return a.Label.view() == l.view(); }, found);
}

bool Find_Atoms_By_Species(std::string_view species, std::vector<Scene_Atom>& found) {
  runtime::Fixed_Text<2> s;
  s = species;
  // An element symbol in either case: a structure file may write "NA" where
  // a person types "Na" (no two elements differ only by case).
  const auto upper = [](std::string_view t) {
    std::string u(t);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  };
  const std::string want = upper(s.view());
  return find_atoms([&](const Scene_Atom& a) { return upper(a.Species.view()) == want; }, found);
}

void Set_Atoms_NoDisplay(bool hide) {
  for (auto& a : atoms) a.NoDisplay = hide;
  master_stale = true;
}

void Set_Hydrogen_NoDisplay(bool hide) {
  for (auto& a : atoms)
    if (a.Species.view() == "H " || a.Species.view() == "D ") a.NoDisplay = hide;
  master_stale = true;
}

// Deletes the lists before the records, which hold the only numbers by which to reach them.
void Clear_Scene_Atoms() {
  for (const auto& a : atoms) Delete_List(a.List_Id);
  atoms.clear();
  Delete_List(master_list);
  master_list = 0;
  master_stale = false;
}

void Compile_All_Atom_Lists() {
  for (auto& a : atoms) Compile_Atom_List(a);
  master_stale = true;
}

void Draw_Scene_Atoms() {
  if (!GL_Ready()) return;
  bool any = false;
  for (auto& a : atoms)
    if (Scene_Change_Flags.any() || a.Stale || a.List_Id == 0) {
      Compile_Atom_List(a);
      any = true;
    }
  if (atoms.empty()) return;
  // An atom that has just received its first number is not yet called by the master list, so any
  // compilation above leads to a new one.
  if (any || master_stale || master_list == 0) {
    compile_master();
    master_stale = false;
  }
  glCallList(master_list);
}

unsigned Atom_Master_List() { return master_list; }

// Drops the numbers without deleting the lists; the atoms remain, and the next draw compiles them
// under new numbers, master list included.
void Reset_Atom_Lists() {
  for (auto& a : atoms) {
    a.List_Id = 0;
    a.Stale = true;
  }
  master_list = 0;
}

}  // namespace qv::viewer3d
