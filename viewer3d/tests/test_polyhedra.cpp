// Coordination polyhedra: rutile's TiO6 octahedra around every copy of the
// titanium (by CONN and by BOND), what contributes no ligands, two atoms of
// one label in one set, the placements over the box, a hidden set, a copy
// with fewer ligands than the first, and the deletion of a set.
#include "viewer3d/polyhedra.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer3d/bonds.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {

void read(const std::string& text) {
  Scene_Cell.reset();
  Scene_Box.reset();
  Read_Scene_Text(text, "t.kvs");
}

const std::string rutile =
    "CELL 4.594 4.594 2.959 90 90 90\nSPACEG P 42/m n m\nATOM Ti1 Ti 0 0 0\nATOM O1 O 0.3048 0.3048 0\n";

}  // namespace

TEST(Polyhedra, OctahedraOfRutile) {
  for (const char* bonds : {"CONN Ti O 1.9 2.0\n", "BOND Ti1 O1 1.85 2.0\n"}) {
    SCOPED_TRACE(bonds);
    read(rutile + bonds + "POLY Ti1 EDGE\n");
    ASSERT_EQ(Scene_Poly_Defs().size(), 1u);
    const Scene_Poly_Def& s = Scene_Poly_Defs()[0];
    ASSERT_EQ(s.Polyhedra.size(), 1u);
    const Polyhedron_Type& p = s.Polyhedra[0];
    ASSERT_EQ(p.Centres.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
      EXPECT_EQ(p.Ligand_Count(m), 6);
      EXPECT_EQ(p.Hulls[m].triangles.size(), 8u);
      EXPECT_EQ(p.Hulls[m].edges.size(), 12u);
    }
    // The titanium at the corners and the centre of the default box.
    EXPECT_EQ(Polyhedra_Placements(s).size(), 9u);
  }
}

TEST(Polyhedra, WhatGivesNoLigands) {
  // Dmin not below Max_Conn_Distance (1.9), and Ti with Ti.
  for (const char* bonds : {"BOND Ti1 O1 1.9 2.0\n", "CONN Ti Ti 1 4\n"}) {
    read(rutile + bonds + "POLY Ti1\n");
    EXPECT_TRUE(Scene_Poly_Defs().empty()) << bonds;
  }
  // No atom of the label.
  read(rutile + "CONN Ti O 1.9 2.0\nPOLY Zr1\n");
  EXPECT_TRUE(Scene_Poly_Defs().empty());
}

TEST(Polyhedra, TwoAtomsOfOneLabelAndThePlacements) {
  read("CELL 10 10 10 90 90 90\nATOM M1 Fe 0.1 0.5 0.5\nATOM M1 Fe 0.9 0.5 0.5\nATOM M1 Fe 0.5 0.5 0.5\n"
       "ATOM X1 O 0.05 0.5 0.5\nATOM X1 O 0.1 0.5 0.65\nATOM X1 O 0.1 0.5 0.35\nATOM X1 O 0.1 0.65 0.5\nATOM X1 O 0.25 0.5 0.5\n"
       "CONN Fe O 1 1.6\nPOLY M1 NODISPLAY\n");
  ASSERT_EQ(Scene_Poly_Defs().size(), 1u);
  const Scene_Poly_Def& s = Scene_Poly_Defs()[0];
  EXPECT_TRUE(s.NoDisplay);
  ASSERT_EQ(s.Polyhedra.size(), 3u);
  // Along x: the copy at 0.1 drawn at 0.1 and 1.1, the one at 0.9 at 0.9 and
  // -0.1, the one at 0.5 only at 0.5.
  std::vector<int> tx[3];
  for (const Poly_Placement& pl : Polyhedra_Placements(s)) tx[pl.polyhedron].push_back(pl.T[0]);
  EXPECT_EQ(tx[0], (std::vector<int>{0, 1}));
  EXPECT_EQ(tx[1], (std::vector<int>{-1, 0}));
  EXPECT_EQ(tx[2], (std::vector<int>{0}));
  // Each copy keeps its own ligands: the first has four (a tetrahedron),
  // the second one (0.9 to 1.1 with 0.1 + 1), the third none.
  EXPECT_EQ(s.Polyhedra[0].Ligand_Count(0), 4);
  EXPECT_EQ(s.Polyhedra[0].Hulls[0].triangles.size(), 4u);
  EXPECT_EQ(s.Polyhedra[1].Ligand_Count(0), 1);
  EXPECT_TRUE(s.Polyhedra[1].Hulls[0].triangles.empty());
  EXPECT_EQ(s.Polyhedra[2].Ligand_Count(0), 0);
  // Deleting the set; past the end nothing happens.
  Delete_Scene_Polyhedra(2);
  EXPECT_EQ(Scene_Poly_Defs().size(), 1u);
  Delete_Scene_Polyhedra(1);
  EXPECT_TRUE(Scene_Poly_Defs().empty());
}
