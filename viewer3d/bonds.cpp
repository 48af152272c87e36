/*
 * Keeps the bond definitions and turns each into an OpenGL display list. Adding one looks up the
 * atoms of both names, searches their images for distances in range and stores the segments found
 * in fractional coordinates. Compiling repeats those segments over the box as coloured
 * half-cylinders in the definition's own list, and a master list calls the lists that are not
 * hidden. Work that cannot be done yet stays marked stale, and drawing catches up: definitions
 * first, then the master. The state is held per thread.
 */
#include "viewer3d/bonds.h"

#include <GL/gl.h>

#include <cmath>

#include "viewer3d/gl_lists.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"
#include "viewer3d/view.h"

namespace qv::viewer3d {

namespace {

thread_local std::vector<Scene_Bond_Def> defs;
thread_local unsigned master_list = 0;
thread_local bool master_stale = false;
thread_local int current = 0;

// A translation range that stays bounded whatever the box holds.
int whole(float v) { return static_cast<int>(std::trunc(std::fmax(-1.0e6f, std::fmin(1.0e6f, v)))); }

// Hidden definitions are left out here, so hiding or showing bonds needs only this list compiled
// again. When the list cannot be opened, a set master_stale stays set and the next draw tries
// again.
void compile_master() {
  if (master_list == 0) master_list = New_List_Id();
  if (!Begin_List(master_list)) return;
  for (const auto& d : defs)
    if (!d.NoDisplay && d.List_Id != 0) glCallList(d.List_Id);
  End_List();
  master_stale = false;
}

void add_def(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius, bool no_display,
             const std::optional<Rgba>& colour, bool conn) {
  std::vector<Scene_Atom> a, b;
  const bool f1 = conn ? Find_Atoms_By_Species(name1, a) : Find_Atoms_By_Label(name1, a);
  const bool f2 = conn ? Find_Atoms_By_Species(name2, b) : Find_Atoms_By_Label(name2, b);
  Scene_Bond_Def d;
  if (f1 && f2) Find_Scene_Bonds(a, b, dmin, dmax, d.Found_Bonds, conn, colour);
  if (defs.empty()) Bond_Cylinder_List();
  if (conn) {
    d.Name_1 = name1.substr(0, 2);
    d.Name_2 = name2.substr(0, 2);
  } else {
    d.Name_1 = name1;
    d.Name_2 = name2;
  }
  d.Radius = radius;
  d.Dmin = dmin;
  d.Dmax = dmax;
  d.Is_Conn = conn;
  d.Has_Colour = colour.has_value();
  if (colour) d.Colour = *colour;
  d.NoDisplay = no_display;
  // Stored before it is compiled, so that the list identifier and the cleared Stale flag land in
  // the element that defs keeps.
  defs.push_back(std::move(d));
  Scene_Bond_Def& n = defs.back();
  n.List_Id = New_List_Id();
  Compile_Bond_Def(n);
  Rebuild_Bond_List();
}

}  // namespace

const std::vector<Scene_Bond_Def>& Scene_Bond_Defs() { return defs; }

void Find_Scene_Bonds(const std::vector<Scene_Atom>& first, const std::vector<Scene_Atom>& second, float dmin,
                      float dmax, std::vector<Bond_Pair_Type>& result, bool by_species,
                      const std::optional<Rgba>& colour) {
  result.clear();
  if (first.empty() || second.empty()) return;
  // Only the first atom of each list is compared, so each list must hold atoms of one species or
  // one label.
  const bool same_set = by_species ? first[0].Species.view() == second[0].Species.view()
                                   : first[0].Label.view() == second[0].Label.view();
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Scene_Atom& A = first[i];
    // Within one set, pair (i, j) is the same as (j, i). Stopping at j = i visits it once: atom 2
    // meets atoms 0, 1 and 2, itself included, since an atom can bond to its own images.
    const std::size_t jmax = same_set ? std::min(i + 1, second.size()) : second.size();
    for (std::size_t j = 0; j < jmax; ++j) {
      const Scene_Atom& B = second[j];
      Bond_Pair_Type pair;
      pair.Colour_1 = colour ? *colour : A.Colour;
      pair.Colour_2 = colour ? *colour : B.Colour;
      const auto& PA = A.Equiv_Positions;
      const auto& PB = B.Equiv_Positions;
      const Vec3 dp{A.Position[0] - B.Position[0], A.Position[1] - B.Position[1], A.Position[2] - B.Position[2]};
      // This difference is in fractional coordinates, unlike the distance test below, which is in
      // angstrom.
      const bool one_site = Vector_Norm(dp) <= 0.01f;
      for (std::size_t m1 = 0; m1 < PA.size(); ++m1)
        for (int t1 = -1; t1 <= 1; ++t1)
          for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3) {
              const std::size_t m2max = one_site ? std::min(m1 + 1, PB.size()) : PB.size();
              const Vec3 t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
              for (std::size_t m2 = 0; m2 < m2max; ++m2) {
                const Vec3 v{PA[m1][0] - PB[m2][0] - t[0], PA[m1][1] - PB[m2][1] - t[1],
                             PA[m1][2] - PB[m2][2] - t[2]};
                const float d = Vector_Norm(Frac_To_Cart(v));
                // The 0.01 floor drops an image paired with itself at t = 0, which a Dmin of 0
                // would let through.
                if (d >= dmin && d <= dmax && d > 0.01f)
                  pair.Segments.push_back({PA[m1][0], PA[m1][1], PA[m1][2], PB[m2][0] + t[0], PB[m2][1] + t[1],
                                           PB[m2][2] + t[2]});
              }
            }
      // The placeholder gives every pair a record with its colours. Bond_Halves skips it because
      // its two ends coincide.
      if (pair.Segments.empty()) pair.Segments.push_back({0, 0, 0, 0, 0, 0});
      result.push_back(std::move(pair));
    }
  }
}

void Add_Bond_Def(std::string_view label1, std::string_view label2, float dmin, float dmax, float radius,
                  bool no_display, const std::optional<Rgba>& colour) {
  add_def(label1, label2, dmin, dmax, radius, no_display, colour, false);
}

void Add_Conn_Def(std::string_view species1, std::string_view species2, float dmin, float dmax, float radius,
                  bool no_display, const std::optional<Rgba>& colour) {
  add_def(species1, species2, dmin, dmax, radius, no_display, colour, true);
}

void Remove_Bond_Def(int n) {
  if (n < 1 || n > static_cast<int>(defs.size())) return;
  Delete_List(defs[static_cast<std::size_t>(n - 1)].List_Id);
  defs.erase(defs.begin() + (n - 1));
  // The selection follows its definition: with 3 current, removing 2 makes it 2, and removing 3
  // makes it 0.
  if (current == n) current = 0;
  if (current > n) --current;
  // The master list must not call the freed identifier.
  master_stale = true;
  if (GL_Ready()) compile_master();
}

void Clear_Bond_Defs() {
  for (const auto& d : defs) Delete_List(d.List_Id);
  defs.clear();
  Delete_List(master_list);
  master_list = 0;
  master_stale = false;
  current = 0;
}

void Rebuild_Bond_List() {
  if (defs.empty()) {
    // Nothing to call: an empty master list (when there is one).
    if (master_list != 0 && Begin_List(master_list)) End_List();
    return;
  }
  // Marked before the context is tested, so that without one the next draw compiles the master.
  master_stale = true;
  if (GL_Ready()) compile_master();
}

void Set_Bonds_NoDisplay(bool hide) {
  for (auto& d : defs) d.NoDisplay = hide;
  Rebuild_Bond_List();
}

std::vector<Bond_Half> Bond_Halves(const Scene_Bond_Def& def) {
  std::vector<Bond_Half> out;
  if (!Scene_Box) Set_Default_Box();
  const auto& b = *Scene_Box;
  // The extra cell below the minimum is needed because truncation goes towards zero: for a box
  // from -0.5 to 1.2, trunc gives 0 and 1, so the translations are -1, 0 and 1.
  for (const auto& rec : def.Found_Bonds)
    for (int x = whole(b.xmin) - 1; x <= whole(b.xmax); ++x)
      for (int y = whole(b.ymin) - 1; y <= whole(b.ymax); ++y)
        for (int z = whole(b.zmin) - 1; z <= whole(b.zmax); ++z)
          for (const auto& s : rec.Segments) {
            const Vec3 T{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
            const Vec3 e1{s[0] + T[0], s[1] + T[1], s[2] + T[2]};
            const Vec3 e2{s[3] + T[0], s[4] + T[1], s[5] + T[2]};
            if (!In_Scene_Box(e1) || !In_Scene_Box(e2)) continue;
            if (!(Vector_Norm({e1[0] - e2[0], e1[1] - e2[1], e1[2] - e2[2]}) > 0)) continue;
            const Vec3 c1 = Frac_To_Cart(e1), c2 = Frac_To_Cart(e2);
            const Vec3 mid{(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
            const Vector_Angles a = Vector_To_Angles({c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]});
            // The halves share one direction and meet at the midpoint, each in its own atom's
            // colour: a bond of 1.5 angstrom gives two pieces of 0.75.
            out.push_back({c1, a, a.r / 2, rec.Colour_1});
            out.push_back({mid, a, a.r / 2, rec.Colour_2});
          }
  return out;
}

void Compile_Bond_Def(Scene_Bond_Def& def) {
  if (!Scene_Box) Set_Default_Box();
  // Set first, so that a failed Begin_List leaves the definition waiting for the next draw.
  def.Stale = true;
  if (def.List_Id == 0) def.List_Id = New_List_Id();
  // Fetched before Begin_List, since OpenGL does not allow one list to be defined inside another.
  const unsigned cylinder = Bond_Cylinder_List();
  if (!Begin_List(def.List_Id)) return;
  for (const Bond_Half& h : Bond_Halves(def)) {
    glPushMatrix();
    glTranslatef(h.start[0], h.start[1], h.start[2]);
    // OpenGL applies the last transform first: the cylinder, which lies along x, is scaled, tilted
    // about y, turned about z and then moved to its start. The elevation is negated because a
    // positive turn about y carries +x towards -z.
    glRotatef(h.angles.azimuth, 0, 0, 1);
    glRotatef(-h.angles.elevation, 0, 1, 0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, h.colour.data());
    glColor4fv(h.colour.data());  // the view tracks the material with the colour
    glScalef(h.length, def.Radius, def.Radius);
    glCallList(cylinder);
    glPopMatrix();
  }
  End_List();
  def.Stale = false;
  master_stale = true;
}

void Recompile_All_Bonds() {
  if (!Scene_Change_Flags.box) return;
  for (auto& d : defs) Compile_Bond_Def(d);
}

void Draw_Scene_Bonds() {
  if (!GL_Ready()) return;
  // Definitions go before the master, because compiling one marks the master stale. The box flag
  // is only read here; while it stays set, each draw compiles every definition again.
  for (auto& d : defs)
    if (Scene_Change_Flags.box || d.Stale || d.List_Id == 0) Compile_Bond_Def(d);
  if (defs.empty()) return;
  if (master_stale || master_list == 0) compile_master();
  glCallList(master_list);
}

unsigned Bond_Master_List() { return master_list; }

// The identifiers are dropped without being deleted, as the same numbers could name other lists in
// the new context.
void Reset_Bond_Lists() {
  for (auto& d : defs) {
    d.List_Id = 0;
    d.Stale = true;
  }
  master_list = 0;
}

void Collect_Found_Bonds(std::string_view name, std::vector<Bond_Pair_Type>& bonds, bool& found) {
  found = false;
  bonds.clear();
  // The name passes through the same 10-character type as the stored names, so that both sides
  // compare in the same form.
  runtime::Fixed_Text<10> n;
  n = name;
  for (const auto& d : defs) {
    // Only Name_1 is matched: a C--O definition is collected for C but not for O.
    if (d.Name_1.view() != n.view() || d.Name_2.view() == n.view() || !(Max_Conn_Distance > d.Dmin)) continue;
    found = true;
    bonds.insert(bonds.end(), d.Found_Bonds.begin(), d.Found_Bonds.end());
  }
}

std::vector<std::string> List_Bond_Defs() {
  std::vector<std::string> items;
  items.reserve(defs.size() + 1);
  for (const auto& d : defs) {
    std::string t = std::string(d.Name_1.trimmed()) + "--" + std::string(d.Name_2.trimmed());
    // Two names of up to 10 characters and the dashes make at most 22, so this pads and never
    // cuts.
    t.resize(22, ' ');
    items.push_back(std::move(t));
  }
  std::string last = "-New bond-";
  last.resize(22, ' ');
  items.push_back(std::move(last));
  return items;
}

Bond_Def_Fields Get_Bond_Def(int n) {
  Bond_Def_Fields f;
  if (n < 1 || n > static_cast<int>(defs.size())) {
    current = 0;
    f.Name_1 = "???";
    f.Name_2 = "???";
    return f;
  }
  current = n;
  const Scene_Bond_Def& d = defs[static_cast<std::size_t>(n - 1)];
  f.Name_1 = d.Name_1;
  f.Name_2 = d.Name_2;
  f.Dmin = d.Dmin;
  f.Dmax = d.Dmax;
  f.Radius = d.Radius;
  f.Is_Conn = d.Is_Conn;
  f.Has_Colour = d.Has_Colour;
  f.NoDisplay = d.NoDisplay;
  // The first record carries the colour actually drawn, the first atom's when the definition has
  // none of its own.
  f.Colour = d.Found_Bonds.empty() ? d.Colour : d.Found_Bonds[0].Colour_1;
  return f;
}

int Current_Bond_Def() { return current; }

}  // namespace qv::viewer3d
