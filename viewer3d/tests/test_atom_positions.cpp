// Equivalent positions of atoms against cctbx's orbits for forty
// structures, the spheres of the default box against Jmol's counts, the
// edge cases of the raise off the cell faces, and the atom list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "viewer3d/notes.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {

struct Site {
  std::string label, element;
  Vec3 x{};
  std::vector<Vec3> orbit;
};
struct Structure {
  std::string name, hall;
  std::vector<std::string> ops;
  std::vector<Site> sites;
};

std::vector<Structure> read_structures() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/equiv_positions.txt");
  std::vector<Structure> all;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") {
      all.emplace_back();
      s >> all.back().name;
    } else if (key == "hall") {
      all.back().hall = line.substr(5);
    } else if (key == "op") {
      all.back().ops.push_back(line.substr(3));
    } else if (key == "atom") {
      Site site;
      int n;
      s >> site.label >> site.element >> site.x[0] >> site.x[1] >> site.x[2] >> n;
      all.back().sites.push_back(site);
    } else if (key == "pos") {
      Vec3 p;
      s >> p[0] >> p[1] >> p[2];
      all.back().sites.back().orbit.push_back(p);
    }
  }
  return all;
}

std::map<std::string, std::map<std::string, int>> read_jmol_counts() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/jmol_counts.txt");
  std::map<std::string, std::map<std::string, int>> counts;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name, el;
    int n;
    s >> name;
    while (s >> el >> n) counts[name][el] = n;
  }
  return counts;
}

void use_group(const std::string& hall) {
  Scene_SpaceGroup.emplace();
  symmetry::Set_SpaceGroup(hall, *Scene_SpaceGroup, std::nullopt, std::nullopt, "HAL");
}

// The group of cctbx's whole list of operators.
void use_operators(const std::vector<std::string>& ops) {
  Scene_SpaceGroup.emplace();
  std::vector<runtime::Fixed_Text<80>> t(ops.begin(), ops.end());
  symmetry::Set_SpaceGroup(" ", *Scene_SpaceGroup, text::Const_Text_Array(std::as_const(t)), static_cast<int>(t.size()),
                           "FIX");
}

Scene_Atom atom_at(const Vec3& x) {
  Scene_Atom a;
  Init_Atom_Record("A1", "Fe", x, 1, {1, 1, 1, 1}, *Scene_SpaceGroup, a);
  return a;
}

}  // namespace

TEST(AtomPositions, OrbitsAgreeWithCctbxAndBoxesWithJmol) {
  const auto structures = read_structures();
  const auto jmol = read_jmol_counts();
  ASSERT_EQ(structures.size(), 40u);
  Molecule_Mode = false;
  for (const auto& st : structures) {
    SCOPED_TRACE(st.name);
    use_operators(st.ops);
    ASSERT_EQ(Scene_SpaceGroup->Multiplicity, static_cast<int>(st.ops.size())) << st.hall;
    Scene_Cell.reset();
    Set_Default_Box();
    std::map<std::string, int> spheres;
    for (const auto& site : st.sites) {
      SCOPED_TRACE(site.label);
      const Scene_Atom a = atom_at(site.x);
      ASSERT_EQ(a.Equiv_Positions.size(), site.orbit.size());
      for (const auto& p : a.Equiv_Positions) {
        int matches = 0;
        for (const auto& q : site.orbit)
          if (std::fabs(p[0] - q[0]) < 2e-4f && std::fabs(p[1] - q[1]) < 2e-4f && std::fabs(p[2] - q[2]) < 2e-4f)
            ++matches;
        EXPECT_EQ(matches, 1) << p[0] << " " << p[1] << " " << p[2];
      }
      spheres[site.element] += static_cast<int>(Atom_Sphere_Positions(a).size());
    }
    EXPECT_EQ(spheres, jmol.at(st.name));
  }
}

TEST(AtomPositions, RaiseOffTheCellFaces) {
  Molecule_Mode = false;
  Scene_Cell.reset();
  use_group(" P 1");
  Set_Default_Box();
  // The first position is raised by the sum rule: the origin goes to
  // (0.0001, 0.0001, 0.0001) and shows at the eight corners; (0, 0.5, 0.5)
  // keeps x = 0.
  Scene_Atom a = atom_at({0, 0, 0});
  EXPECT_EQ(a.Position, (Vec3{0, 0, 0}));
  ASSERT_EQ(a.Equiv_Count, 1);
  EXPECT_EQ(a.Equiv_Positions[0], (Vec3{0.0001f, 0.0001f, 0.0001f}));
  EXPECT_EQ(Atom_Sphere_Positions(a).size(), 8u);
  a = atom_at({0, 0.5f, 0.5f});
  EXPECT_EQ(a.Equiv_Positions[0][0], 0);
  // A box of exactly 0 to 1: the origin atom once, (0, 1/2, 1/2) at x = 0 and 1.
  Set_Scene_Box(0, 1, 0, 1, 0, 1);
  EXPECT_EQ(Atom_Sphere_Positions(atom_at({0, 0, 0})).size(), 1u);
  EXPECT_EQ(Atom_Sphere_Positions(atom_at({0, 0.5f, 0.5f})).size(), 2u);

  // P -1: the inverted origin is the same site, and so is an image of
  // (0, 1/2, 1/2); a site 0.00015 from its image counts once.
  use_group("-P 1");
  Set_Default_Box();
  EXPECT_EQ(atom_at({0, 0, 0}).Equiv_Count, 1);
  EXPECT_EQ(Atom_Sphere_Positions(atom_at({0, 0, 0})).size(), 8u);
  EXPECT_EQ(atom_at({0, 0.5f, 0.5f}).Equiv_Count, 1);
  EXPECT_EQ(atom_at({0.000075f, 0.5f, 0.5f}).Equiv_Count, 1);
  EXPECT_EQ(atom_at({0.1f, 0.2f, 0.3f}).Equiv_Count, 2);

  // A box too large for the images of a general position: none, and a note.
  use_group("-F 4 2 3");
  Set_Scene_Box(-50, 50, -50, 50, -50, 50);
  EXPECT_TRUE(Atom_Sphere_Positions(atom_at({0.1f, 0.2f, 0.3f})).empty());
  EXPECT_NE(Viewer_Notes_Text().find("atom A1: the box holds more than 20000000 of its images"), std::string::npos);
  Set_Default_Box();

  // Molecule mode: the position as given, one sphere whatever the box.
  Molecule_Mode = true;
  a = atom_at({1.3f, -0.2f, 0.5f});
  Molecule_Mode = true;
  EXPECT_EQ(a.Equiv_Positions, (std::vector<Vec3>{{1.3f, -0.2f, 0.5f}}));
  EXPECT_EQ(Atom_Sphere_Positions(a).size(), 1u);
  Molecule_Mode = false;
}

TEST(AtomPositions, TheAtomList) {
  Molecule_Mode = false;
  Clear_Scene_Atoms();
  use_group(" P 1");
  Add_Scene_Atom("H1", "H", {0.1f, 0.1f, 0.1f}, 0.37f, false);
  Add_Scene_Atom("D1", "D", {0.2f, 0.1f, 0.1f}, 0.37f, false);
  Add_Scene_Atom("Hg1", "Hg", {0.3f, 0.1f, 0.1f}, 1.16f, false);
  Add_Scene_Atom("h1", "h", {0.4f, 0.1f, 0.1f}, 1.0f, false);
  Add_Scene_Atom("H1", "H", {0.5f, 0.1f, 0.1f}, 0.37f, false, Rgba{1, 0, 0, 1});
  Set_Hydrogen_NoDisplay(true);
  std::vector<bool> hidden;
  for (const auto& a : Scene_Atoms()) hidden.push_back(a.NoDisplay);
  EXPECT_EQ(hidden, (std::vector<bool>{true, true, false, false, true}));

  std::vector<Scene_Atom> found;
  EXPECT_TRUE(Find_Atoms_By_Label("H1", found));
  EXPECT_EQ(found.size(), 2u);
  EXPECT_FALSE(Find_Atoms_By_Label("HG1", found));
  EXPECT_TRUE(Find_Atoms_By_Species("Hg", found));
  EXPECT_EQ(found.size(), 1u);
  // More matches than a fixed scratch area would hold.
  Clear_Scene_Atoms();
  for (int i = 0; i < 450; ++i) Add_Scene_Atom("O1", "O", {0.001f * static_cast<float>(i), 0, 0}, 1.26f, false);
  EXPECT_TRUE(Find_Atoms_By_Species("O", found));
  EXPECT_EQ(found.size(), 450u);

  Clear_Scene_Atoms();
  Add_Scene_Atom("Fe1", "Fe", {0, 0, 0}, 0.75f, false);
  Add_Scene_Atom("O1", "O", {0.5f, 0.5f, 0.5f}, 1.26f, false);
  const std::size_t n = Scene_Atoms().size();
  Delete_Scene_Atom(0);
  Delete_Scene_Atom(3);
  EXPECT_EQ(Scene_Atoms().size(), n);
  Delete_Scene_Atom(1);
  ASSERT_EQ(Scene_Atoms().size(), 1u);
  EXPECT_EQ(Scene_Atoms()[0].Label.trimmed(), "O1");

  EXPECT_EQ(List_Atom_Names(), (std::vector<std::string>{"O O1         ", "-New atom-   "}));
  const Atom_Fields none = Get_Scene_Atom(2);
  EXPECT_EQ(none.Label.trimmed(), "???");
  EXPECT_EQ(none.Species.view(), "??");
  EXPECT_FLOAT_EQ(none.Radius, 1.0f);
  // A position set outside [0, 1) is kept as typed; its images are reduced.
  Atom_Changes position_change;
  position_change.position = Vec3{1.25f, 0.5f, 0.5f};
  Set_Scene_Atom(1, position_change);
  EXPECT_FLOAT_EQ(Get_Scene_Atom(1).Position[0], 1.25f);
  EXPECT_FLOAT_EQ(Scene_Atoms()[0].Equiv_Positions[0][0], 0.25f);
  Clear_Scene_Atoms();
}
