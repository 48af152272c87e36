/*
 * Builds coordination polyhedra from bonds already found and draws them through three levels of
 * display lists. Build_Scene_Polyhedra gathers ligands and hulls, Add_Scene_Polyhedra stores them
 * as a set, and each copy's hull gets a list of its own. A set's list calls those copy lists at
 * the translations from Polyhedra_Placements, and the master list calls the sets that are shown.
 * Lists must be compiled from the innermost outwards, because OpenGL does not nest their
 * compilation.
 */
#include "viewer3d/polyhedra.h"

#include <GL/gl.h>

#include <cmath>
#include <set>
#include <string>

#include "viewer3d/bonds.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"

namespace qv::viewer3d {

namespace {

thread_local std::vector<Scene_Poly_Def> sets;
thread_local unsigned master_list = 0;
thread_local bool master_stale = false;

int whole(float v) { return static_cast<int>(std::trunc(std::fmax(-1.0e6f, std::fmin(1.0e6f, v)))); }

void compile_master() {
  // The number is kept once obtained, so recompiling replaces the contents under the same number.
  // Sets are called by number too: a set compiled again shows up without a new master list, but a
  // change of NoDisplay or of the sets themselves needs one.
  if (master_list == 0) master_list = New_List_Id();
  if (!Begin_List(master_list)) return;
  for (const auto& s : sets)
    if (!s.NoDisplay && s.List_Id != 0) glCallList(s.List_Id);
  End_List();
  master_stale = false;
}

// The hull list of each copy at its home position.
void compile_copies(Polyhedron_Type& p) {
  for (std::size_t m = 0; m < p.Hulls.size(); ++m) {
    if (p.List_Ids[m] == 0) p.List_Ids[m] = New_List_Id();
    if (!Begin_List(p.List_Ids[m])) continue;
    Emit_Hull_Drawing(p.Hulls[m], p.Colour, p.Edges, p.Edge_Colour, p.Radius);
    End_List();
  }
}

// Releases the lists but leaves their numbers in the record, so the caller has to drop the set
// afterwards.
void delete_set(Scene_Poly_Def& s) {
  Delete_List(s.List_Id);
  for (auto& p : s.Polyhedra)
    for (unsigned id : p.List_Ids) Delete_List(id);
}

}  // namespace

const std::vector<Scene_Poly_Def>& Scene_Poly_Defs() { return sets; }

// Matches bond segments against the equivalent positions of the atoms with this label. `built`
// turns true once one copy has a ligand; `result` can hold polyhedra while it is still false, so
// callers must test `built`.
void Build_Scene_Polyhedra(std::string_view label, std::vector<Polyhedron_Type>& result, bool& built, bool edges,
                           const std::array<float, 3>& edge_colour, float radius,
                           const std::optional<Rgba>& colour) {
  built = false;
  result.clear();
  std::vector<Scene_Atom> centres;
  if (!Find_Atoms_By_Label(label, centres)) return;
  std::vector<Bond_Pair_Type> work, more;
  bool found = false;
  Collect_Found_Bonds(label, work, found);
  // Each species once: two centres of one species would hand the same
  // records over twice.
  std::set<std::string> species;
  for (const auto& c : centres) {
    if (!species.insert(std::string(c.Species.view())).second) continue;
    // A species is two characters wide; eight blanks bring it to ten, the width of a label.
    Collect_Found_Bonds(std::string(c.Species.view()) + "        ", more, found);
    work.insert(work.end(), more.begin(), more.end());
  }
  if (work.empty()) return;
  for (const auto& c : centres) {
    Polyhedron_Type p;
    p.Centres = c.Equiv_Positions;
    p.Edges = edges;
    p.Edge_Colour = edge_colour;
    p.Radius = radius;
    p.Colour = colour ? *colour : c.Colour;
    const std::size_t U = p.Centres.size();
    p.Ligands.assign(U, {});
    p.List_Ids.assign(U, 0);
    for (std::size_t m = 0; m < U; ++m) {
      const Vec3& pc = p.Centres[m];
      auto& lig = p.Ligands[m];
      for (const auto& rec : work)
        for (const auto& s : rec.Segments) {
          // A segment holds its start in s[0..2] and its far end in s[3..5], both fractional. The
          // start must meet the centre itself, not a lattice image of it. Written as a negated
          // comparison, the test also skips a NaN distance.
          if (!(Vector_Norm({pc[0] - s[0], pc[1] - s[1], pc[2] - s[2]}) < 1e-5f)) continue;
          const Vec3 q{s[3], s[4], s[5]};
          bool seen = false;
          for (const Vec3& l : lig) seen = seen || Vector_Norm({l[0] - q[0], l[1] - q[1], l[2] - q[2]}) < 1e-5f;
          if (!seen) lig.push_back(q);
        }
      built = built || !lig.empty();
      // Pushed even for a copy without ligands, since Centres, Ligands, Hulls and List_Ids share
      // the index m.
      p.Hulls.push_back(Compute_Hull(Frac_To_Cart_List(lig)));
    }
    result.push_back(std::move(p));
  }
}

bool Add_Scene_Polyhedra(std::string_view label, bool no_display, const std::optional<Rgba>& colour, bool edges,
                         const std::array<float, 3>& edge_colour, float radius) {
  std::vector<Polyhedron_Type> built_sets;
  bool built = false;
  Build_Scene_Polyhedra(label, built_sets, built, edges, edge_colour, radius, colour);
  if (!built) return false;
  Scene_Poly_Def s;
  s.Label = label;
  s.NoDisplay = no_display;
  s.Polyhedra = std::move(built_sets);
  s.Has_Colour = colour.has_value();
  if (colour) s.Colour = *colour;
  s.Edges = edges;
  s.Edge_Colour = edge_colour;
  s.Radius = radius;
  sets.push_back(std::move(s));
  Scene_Poly_Def& n = sets.back();
  for (auto& p : n.Polyhedra) compile_copies(p);
  n.List_Id = New_List_Id();
  Compile_Polyhedra_Set(n);
  Rebuild_Polyhedra_List();
  return true;
}

std::vector<Poly_Placement> Polyhedra_Placements(const Scene_Poly_Def& set) {
  std::vector<Poly_Placement> out;
  if (!Scene_Box) Set_Default_Box();
  const auto& b = *Scene_Box;
  // The upper end needs no extra cell when centres are not negative: with xmax = 1.5, i stops at
  // 1, as i = 2 would already put the centre past the box.
  for (int i = whole(b.xmin) - 1; i <= whole(b.xmax); ++i)
    for (int j = whole(b.ymin) - 1; j <= whole(b.ymax); ++j)
      for (int k = whole(b.zmin) - 1; k <= whole(b.zmax); ++k)
        for (std::size_t p = 0; p < set.Polyhedra.size(); ++p)
          for (std::size_t m = 0; m < set.Polyhedra[p].Centres.size(); ++m) {
            const Vec3& c = set.Polyhedra[p].Centres[m];
            if (In_Scene_Box({c[0] + static_cast<float>(i), c[1] + static_cast<float>(j), c[2] + static_cast<float>(k)}))
              out.push_back({static_cast<int>(p), static_cast<int>(m), {i, j, k}});
          }
  return out;
}

void Compile_Polyhedra_Set(Scene_Poly_Def& set) {
  if (!Scene_Box) Set_Default_Box();
  set.Stale = true;
  if (set.List_Id == 0) set.List_Id = New_List_Id();
  for (auto& p : set.Polyhedra)
    for (unsigned id : p.List_Ids)
      if (id == 0) {
        // One missing number is enough to compile all copies of the polyhedron, hence the break.
        // This has to happen before the set's own list is opened.
        compile_copies(p);
        break;
      }
  if (!Begin_List(set.List_Id)) return;
  for (const Poly_Placement& pl : Polyhedra_Placements(set)) {
    // Only the lattice translation is applied, because the copy's list already holds the hull at
    // its home position.
    const Vec3 t = Frac_To_Cart({static_cast<float>(pl.T[0]), static_cast<float>(pl.T[1]), static_cast<float>(pl.T[2])});
    glPushMatrix();
    glTranslatef(t[0], t[1], t[2]);
    glCallList(set.Polyhedra[static_cast<std::size_t>(pl.polyhedron)].List_Ids[static_cast<std::size_t>(pl.copy)]);
    glPopMatrix();
  }
  End_List();
  set.Stale = false;
  master_stale = true;
}

void Rebuild_Polyhedra_List() {
  // Marked first, so that without a ready OpenGL the work is left to the next
  // Draw_Scene_Polyhedra.
  master_stale = true;
  if (GL_Ready()) compile_master();
}

void Recompile_All_Polyhedra() {
  for (auto& s : sets) Compile_Polyhedra_Set(s);
}

void Draw_Scene_Polyhedra() {
  if (!GL_Ready()) return;
  for (auto& s : sets)
    if (Scene_Change_Flags.any() || s.Stale || s.List_Id == 0) Compile_Polyhedra_Set(s);
  if (sets.empty()) return;
  if (master_stale || master_list == 0) compile_master();
  glCallList(master_list);
}

void Delete_Scene_Polyhedra(int n) {
  // n counts from 1; the sets after it move down by one.
  if (n < 1 || n > static_cast<int>(sets.size())) return;
  delete_set(sets[static_cast<std::size_t>(n - 1)]);
  sets.erase(sets.begin() + (n - 1));
  // The master list still calls the deleted number, which OpenGL may give to a new list.
  Rebuild_Polyhedra_List();
}

void Clear_Polyhedra() {
  for (auto& s : sets) delete_set(s);
  sets.clear();
  Delete_List(master_list);
  master_list = 0;
  master_stale = false;
}

unsigned Polyhedra_Master_List() { return master_list; }

// Forgets the numbers without deleting the lists, while the sets stay. The zeros make the next
// Draw_Scene_Polyhedra obtain new numbers and compile copies, sets and master list again.
void Reset_Polyhedra_Lists() {
  for (auto& s : sets) {
    s.List_Id = 0;
    s.Stale = true;
    for (auto& p : s.Polyhedra)
      for (auto& id : p.List_Ids) id = 0;
  }
  master_list = 0;
}

}  // namespace qv::viewer3d
