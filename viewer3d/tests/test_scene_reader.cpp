// The scene-file reader: the cases of small files (cell, group, box, view
// keywords, atoms, molecules, notes for what does not read), keywords as
// whole words, and the magnetic block.
#include "viewer3d/scene_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "viewer3d/bonds.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/notes.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"
#include "viewer3d/view.h"

using namespace qv::viewer3d;

namespace {

// A fresh scene read from `text`.
void read(const std::string& text, Quaternion* q = nullptr) {
  Scene_Cell.reset();
  Scene_Axes.reset();
  Scene_Box.reset();
  Read_Scene_Text(text, "t.kvs", q);
}

std::string notes() { return Viewer_Notes_Text(); }

}  // namespace

TEST(SceneReader, IronAtomInAFiveAngstromCube) {
  read("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n");
  ASSERT_TRUE(Scene_Cell.has_value()) << notes();
  EXPECT_FLOAT_EQ(Scene_Cell->a, 5);
  ASSERT_EQ(Scene_Atoms().size(), 1u);
  const auto& a = Scene_Atoms()[0];
  EXPECT_EQ(a.Label.trimmed(), "Fe1");
  EXPECT_EQ(a.Species.view(), "Fe");
  EXPECT_FLOAT_EQ(a.Radius, 0.75f);
  EXPECT_TRUE(a.Default_Colour);
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 1);
  EXPECT_FLOAT_EQ(Scene_Box->xmin, -0.15f);
  EXPECT_FLOAT_EQ(Scene_Box->zmax, 1.15f);
  EXPECT_EQ(notes(), "");
}

TEST(SceneReader, CrystalKeywordCases) {
  // Standard deviations in parentheses read as plain numbers.
  read("CELL 5.4321(3) 5.4321(3) 5.4321(3) 90 90 90\n");
  EXPECT_FLOAT_EQ(Scene_Cell->a, 5.4321f);
  EXPECT_EQ(notes(), "");

  // A remark line is skipped even with COLOR; a COLOR after an atom's
  // position colours it.
  read("! COLOR 1 0 0 1\nCELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0 ! COLOR 0 0 1 1\nATOM Fe2 Fe 0.5 0.5 0.5\n");
  ASSERT_EQ(Scene_Atoms().size(), 2u);
  EXPECT_EQ(Scene_Atoms()[0].Colour, (Rgba{0, 0, 1, 1}));
  EXPECT_FALSE(Scene_Atoms()[0].Default_Colour);
  EXPECT_TRUE(Scene_Atoms()[1].Default_Colour);
  EXPECT_EQ(Scene_Atoms()[1].Colour, (Rgba{0.62f, 0.31f, 0.01f, 1}));

  // A symbol comes first: the GENR and SYMM lines after it do not change it.
  read("SPACEG P 42/m n m\nGENR -x,-y,-z\nSYMM x,-y,z\n");
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 16);

  // GENR on the last line ends the block; the group is built from it.
  read("CELL 4 4 4 90 90 90\nGENR -x,-y,-z");
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 2);
  EXPECT_EQ(notes(), "");

  // The crystal SYMM block: the full operator list.
  read("SYMM x,y,z\nSYMM -x,-y,z\nSYMM -x,y,-z\nSYMM x,-y,-z\nCELL 4 5 6 90 90 90\n");
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 4);
  EXPECT_EQ(notes(), "");

  read("CELL 4 4 4 90 90 90\nBOX 0 2 0 1 0 1\n");
  EXPECT_FLOAT_EQ(Scene_Box->xmax, 2);
  EXPECT_EQ(Multiple_Cells().size(), 2u);

  // Six limits that do not all read: the default box and a note.
  read("CELL 4 4 4 90 90 90\nBOX 0 2 0 1 0\n");
  EXPECT_FLOAT_EQ(Scene_Box->xmax, 1.15f);
  EXPECT_NE(notes().find("t.kvs:2: BOX:"), std::string::npos) << notes();

  // A cell that does not read: the 10 angstrom cube, and a note.
  read("CELL 5 5 five 90 90 90\n");
  EXPECT_FLOAT_EQ(Scene_Cell->a, 10);
  EXPECT_NE(notes().find("t.kvs:1: CELL:"), std::string::npos) << notes();

  // Numbers that are not finite make the line unreadable.
  read("CELL 5 5 5 90 90 90\nATOM Fe1 Fe nan 0 0\nATOM Fe2 Fe inf 0 0\nBOX 0 inf 0 1 0 1\n");
  EXPECT_TRUE(Scene_Atoms().empty());
  EXPECT_FLOAT_EQ(Scene_Box->xmax, 1.15f);
  EXPECT_NE(notes().find("t.kvs:2: ATOM:"), std::string::npos);
  EXPECT_NE(notes().find("t.kvs:3: ATOM:"), std::string::npos);
  EXPECT_NE(notes().find("t.kvs:4: BOX:"), std::string::npos);
}

TEST(SceneReader, MoleculeModeAndConnDistances) {
  read("CELL 5 5 5 90 90 90\nMOLECULE\nATOM C1 C 0.1 1.3 0.5\nATOM C2 C 0.9 -0.2 0.5\n");
  EXPECT_TRUE(Molecule_Mode);
  EXPECT_FLOAT_EQ(Scene_Box->xmin, 0.1f);
  EXPECT_FLOAT_EQ(Scene_Box->xmax, 0.9f);
  EXPECT_FLOAT_EQ(Scene_Atoms()[0].Position[1], 1.3f);  // kept as given
  EXPECT_EQ(Scene_Atoms()[1].Equiv_Count, 1);

  read("MOLECULE\n");
  EXPECT_FLOAT_EQ(Scene_Box->xmin, 2);
  EXPECT_FLOAT_EQ(Scene_Box->xmax, -2);

  // Atoms before the MOLECULE line are brought into the cell, those after
  // it are not; the box covers them all as read.
  read("CELL 5 5 5 90 90 90\nATOM A1 C 1.25 0.5 0.5\nMOLECULE\nATOM A2 C 1.25 0.5 0.5\n");
  EXPECT_FLOAT_EQ(Scene_Atoms()[0].Position[0], 0.25f);
  EXPECT_FLOAT_EQ(Scene_Atoms()[1].Position[0], 1.25f);
  EXPECT_FLOAT_EQ(Scene_Box->xmax, 1.25f);

  // CONN raises the largest distance; a definition that matches no atom
  // is kept (without bonds) so that a save writes it.
  read("CONN Fe O 0 2.5\nCONN Fe O 0 1.5\n");
  EXPECT_FLOAT_EQ(Max_Conn_Distance, 2.5f);
  ASSERT_EQ(Scene_Bond_Defs().size(), 2u);
  EXPECT_TRUE(Scene_Bond_Defs()[0].Found_Bonds.empty());
  read("CONN Fe O 0 1.5\n");
  EXPECT_FLOAT_EQ(Max_Conn_Distance, 1.9f);
}

TEST(SceneReader, KeywordsAreWholeWords) {
  // Labels that hold keywords' letters set nothing.
  read("CELL 5 5 5 90 90 90\nATOM Box1 Fe 0.1 0.2 0.3\nATOM Cell1 O 0.5 0.5 0.5\nATOM Spgr1 O 0.2 0.2 0.2\n");
  ASSERT_EQ(Scene_Atoms().size(), 3u);
  EXPECT_FLOAT_EQ(Scene_Cell->a, 5);
  EXPECT_FLOAT_EQ(Scene_Box->xmin, -0.15f);
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 1);
  EXPECT_EQ(notes(), "");

  // SPHERICAL is no SPHER (no view change), SVIEW is VIEW.
  Quaternion q{0, 0, 0, 0};
  read("SPHERICAL\n", &q);
  EXPECT_EQ(q, (Quaternion{1, 0, 0, 0}));
  read("SVIEW 1 0 0\n", &q);
  EXPECT_NEAR(q[0], std::cos(std::acos(-1.0) / 4), 1e-6);

  // A potassium atom inside a magnetic block is an atom, not a vector.
  read("CELL 5 5 5 90 90 90\nSPACEG P 1\nATOM K1 K 0 0 0\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
       "MATOM K1 K 0 0 0 SCALE 1.0\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  EXPECT_EQ(Mag_Model->K_Vectors.size(), 1u);
  EXPECT_EQ(notes(), "");
}

TEST(SceneReader, ViewKeywords) {
  Quaternion q;
  read("VIEW 0 0 1\n", &q);
  EXPECT_EQ(q, (Quaternion{1, 0, 0, 0}));
  read("ROTAX 90 0 0 1\n", &q);
  EXPECT_NEAR(q[0], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(q[3], std::sqrt(0.5), 1e-6);
  // The last view line wins; without a quaternion they are passed over.
  read("ROTAX 90 0 0 1\nROTXYZ 0 0 0\n", &q);
  EXPECT_NEAR(q[0], 1, 1e-6);
  Quaternion before = View_Quaternion;
  read("ROTAX 90 0 0 1\n");
  EXPECT_EQ(View_Quaternion, before);
  read("ROTAX 90 0 0\n", &q);
  EXPECT_NE(notes().find("t.kvs:1: ROTAX:"), std::string::npos);
}

TEST(SceneReader, MagneticBlockOfTheViewersLayout) {
  read("CELL 5 5 5 90 90 90\nSPACEG P 1\n{\nLATTICE P\nK   0.0000  0.0000  0.5000\n"
       "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM u,v,w,0.0\n"
       "MATOM Fe1       Fe  0.25000  0.50000  0.00000 SCALE  2.00 GROUP\n"
       "SKP   1  1    1.000    2.000    3.000    0.000    0.000    0.000    0.250 COLOR  1.000 0.000 0.000 1.000\n"
       "}\n");
  ASSERT_TRUE(Mag_Model.has_value());
  EXPECT_EQ(Mag_Model->Mag_Lattice, 'P');
  ASSERT_EQ(Mag_Model->K_Vectors.size(), 1u);
  EXPECT_FLOAT_EQ(Mag_Model->K_Vectors[0][2], 0.5f);
  EXPECT_EQ(Mag_Model->Mag_Symm_Ops, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
  EXPECT_EQ(Mag_Model->Mag_MSym_Ops[1][0], "u,v,w,0.0");
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  const auto& m = Scene_Magnetic_Atoms()[0];
  EXPECT_FLOAT_EQ(m.Scale, 2.0f);
  EXPECT_TRUE(m.Group);
  ASSERT_EQ(m.Moments.size(), 1u);
  EXPECT_EQ(m.Moments[0].Rk, (Vec3{1, 2, 3}));
  EXPECT_FLOAT_EQ(m.Moments[0].Phase, 0.25f);
  EXPECT_EQ(m.Equiv_Positions.size(), 2u);
  // No ATOM line: the magnetic atom is an ordinary atom too.
  EXPECT_EQ(Scene_Atoms().size(), 1u);
  EXPECT_EQ(notes(), "");
}

TEST(SceneReader, CentricLatticeAndOperatorLists) {
  read("CELL 5 5 5 90 90 90\nSPACEG P 1\n{\nLATTICE -P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y+1/2,-z\nMSYM -u,v,-w,0.0\n"
       "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  ASSERT_TRUE(Mag_Model.has_value());
  EXPECT_EQ(Mag_Model->Mag_Symm_Ops, (std::vector<std::string>{"x,y,z", "-x,y+1/2,-z", "-x,-y,-z", "x,-y-1/2,z"}));
  EXPECT_EQ(Mag_Model->Mag_MSym_Ops[3][0], "-u,v,-w,0.0");

  // The operator list of MX,MY,MZ lines.
  read("CELL 5 5 5 90 90 90\n{\nK 0 0 0\n1 x,y,z mx,my,mz\n2 -x,-y,z -mx,-my,mz\nMATOM Fe1 Fe 0.1 0.2 0.3\n"
       "SKP 1 1 1 0 0 0 0 0 0\n}\n");
  ASSERT_TRUE(Mag_Model.has_value());
  EXPECT_EQ(Mag_Model->Mag_Symm_Ops, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
  EXPECT_EQ(Mag_Model->Mag_MSym_Ops[0][0], "u,v,w,0.0");
  EXPECT_EQ(Mag_Model->Mag_MSym_Ops[1][0], "-u,-v,w,0.0");
  // No ATOM line: the crystal group is built from the operators too.
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 2);

  // SHUB lines with time inversions: d t R.
  read("CELL 5 5 5 90 90 90\n{\nK 0 0 0\nSHUB x,y,z +1\nSHUB -x,y,-z -1\nMATOM Fe1 Fe 0.1 0.2 0.3\n"
       "SKP 1 1 1 0 0 0 0 0 0\n}\n");
  ASSERT_TRUE(Mag_Model.has_value());
  ASSERT_EQ(Mag_Model->Mag_MSym_Ops.size(), 2u);
  EXPECT_EQ(Mag_Model->Mag_MSym_Ops[0][0], "u,v,w,0.0");
  EXPECT_EQ(Mag_Model->Mag_MSym_Ops[1][0], "u,-v,w,0.0");
  EXPECT_EQ(notes(), "");
}

TEST(SceneReader, MomentLinesAndTheirRefusals) {
  // Spherical moments in a 5 angstrom cube: modulus, azimuth, polar angle.
  read("CELL 5 5 5 90 90 90\nSPACEG P 1\nSPHERICAL\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n"
       "SKP 1 1 2.0 0.0 90.0 0 0 0 0.0\nSKP 1 1 3.0 90.0 90.0 0 0 0 0.0\n}\n");
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  const auto& m = Scene_Magnetic_Atoms()[0];
  ASSERT_EQ(m.Moments.size(), 2u);
  EXPECT_NEAR(m.Moments[0].Rk[0], 2, 1e-5);
  EXPECT_NEAR(m.Moments[0].Rk[1], 0, 1e-5);
  EXPECT_NEAR(m.Moments[1].Rk[1], 3, 1e-5);
  EXPECT_NEAR(m.Moments[1].Rk[0], 0, 1e-5);

  // MATOM without SKP: no magnetic atom, an ordinary one.
  read("CELL 5 5 5 90 90 90\nSPACEG P 1\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n}\n");
  EXPECT_TRUE(Scene_Magnetic_Atoms().empty());
  EXPECT_EQ(Scene_Atoms().size(), 1u);

  // A form-factor name as species: its first two characters.
  read("CELL 5 5 5 90 90 90\nSPGR P 1\nMAG_STRUCTURE\nKVECT 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 MFE3 0 0 0\n"
       "SKP 1 1 1 0 0 0 0 0 0\nEND_MAG_STRUCTURE\n");
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  EXPECT_EQ(Scene_Magnetic_Atoms()[0].Species.view(), "MF");
  EXPECT_EQ(Scene_Atoms()[0].Colour, (Rgba{0.5f, 0.5f, 0.5f, 1}));

  // Indices that name nothing of the model, and lines that do not read.
  read("SPACEG P 1\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n"
       "SKP 2 1 1 0 0 0 0 0 0\nSKP 1 0 1 0 0 0 0 0 0\nSKP 1000000 1 1 0 0 0 0 0 0\nSKP 1 1 1 0 0 nan 0 0 0\n"
       "SKP 1 1 1 0 0 0 0 0 0\nK\n}\n");
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  EXPECT_EQ(Scene_Magnetic_Atoms()[0].Moments.size(), 1u);
  for (int line : {7, 8, 9, 10})
    EXPECT_NE(notes().find("t.kvs:" + std::to_string(line) + ": SKP:"), std::string::npos) << line << notes();
  EXPECT_NE(notes().find("t.kvs:12: K:"), std::string::npos) << notes();

  // A file that does not open: the note names it.
  Read_Scene_File("no_such_file.kvs");
  EXPECT_EQ(notes(), "no_such_file.kvs: file not found\n");
}

TEST(SceneReader, EveryRefusedLineIsNoted) {
  read("CELL nan 5 5 90 90 90\nCELL 5 5 5 inf 90 90\nBOX -inf 1 0 1 0 1\nBKG nan 0 0 1\nATOM Fe1 Fe 1e39 0 0\n"
       "ROTAX 90 nan 0 1\nVIEW inf 0 0\nCOLOR nan 1 1 1\nRADIUS -inf\nBOX 0 51 0 1 0 1\n");
  Quaternion q;
  Read_Scene_Text("CELL nan 5 5 90 90 90\nCELL 5 5 5 inf 90 90\nBOX -inf 1 0 1 0 1\nBKG nan 0 0 1\n"
                  "ATOM Fe1 Fe 1e39 0 0\nROTAX 90 nan 0 1\nVIEW inf 0 0\nCOLOR nan 1 1 1\nRADIUS -inf\nBOX 0 51 0 1 0 1\n",
                  "t.kvs", &q);
  for (int line = 1; line <= 10; ++line)
    EXPECT_NE(notes().find("t.kvs:" + std::to_string(line) + ":"), std::string::npos) << line << "\n" << notes();
  for (float c : q) EXPECT_TRUE(std::isfinite(c));
  EXPECT_FLOAT_EQ(Scene_Cell->a, 10);  // the last CELL did not read: the 10 angstrom cube
  // More than 384 operator texts, a line of more than 256 characters.
  std::string many;
  for (int i = 0; i < 400; ++i) many += "GENR x,y,z\n";
  read(many + "CELL 5 5 5 90 90 90 " + std::string(300, ' ') + "BOX 0 1 0 1 0 1\nATOM " + std::string(300, 'A') +
       "\n");
  EXPECT_NE(notes().find("t.kvs:385: GENR: more than 384"), std::string::npos) << notes();
  EXPECT_NE(notes().find("t.kvs:401: line: longer than 256"), std::string::npos) << notes();
  EXPECT_NE(notes().find("t.kvs:402: line: longer than 256"), std::string::npos) << notes();
  EXPECT_FLOAT_EQ(Scene_Box->xmin, -0.15f);  // the BOX beyond column 256 is not read
}

// A re-read reuses the groups it built before: the group of each file is the
// one its symbol gives, whatever was read before it, and an unknown symbol is
// noted on every read.
TEST(SceneReader, ReReadsKeepTheirGroupsAndNotes) {
  struct Case {
    const char* symbol;
    int multiplicity;
  };
  for (int pass = 0; pass < 2; ++pass)
    for (const Case c : {Case{"F m -3 m", 192}, Case{"P 1", 1}, Case{"P 42/m n m", 16}, Case{"F m -3 m", 192}}) {
      read(std::string("CELL 4 4 4 90 90 90\nSPACEG ") + c.symbol + "\nATOM Na1 Na 0 0 0\n");
      ASSERT_TRUE(Scene_SpaceGroup.has_value());
      EXPECT_EQ(Scene_SpaceGroup->Multiplicity, c.multiplicity) << c.symbol << " pass " << pass;
      EXPECT_EQ(notes(), "") << c.symbol;
    }
  for (int pass = 0; pass < 2; ++pass) {
    read("CELL 4 4 4 90 90 90\nSPACEG Q 9 z\nATOM Na1 Na 0 0 0\n");
    EXPECT_NE(notes().find("t.kvs:2: SPACEG:"), std::string::npos) << "pass " << pass << ": " << notes();
  }
}

// A file of another kind (a powder pattern, an empty file) given the scene's
// extension is named as such; a scene with only a cell, only atoms or a
// molecule is not.
TEST(SceneReader, AFileOfAnotherKindIsNamed) {
  struct Case {
    const char* text;
    bool wrong_kind;
  };
  for (const Case c : {Case{"  10.000  0.020  80.000\n 123 456 789 1011\n 1213 1415 1617\n", true},
                       Case{"", true}, Case{"! only a remark\n", true}, Case{"CELL 5 5 5 90 90 90\n", false},
                       Case{"ATOM Fe1 Fe 0 0 0\n", false}, Case{"MOLECULE\n", false}}) {
    Scene_Cell.reset();
    Read_Scene_Text(c.text, "pattern.cfl", nullptr);
    EXPECT_EQ(notes().find("pattern.cfl: no CELL and no ATOM line: this is not a scene or structure file") !=
                  std::string::npos,
              c.wrong_kind)
        << c.text << "\n" << notes();
  }
}
