// Scene files of the refinement program's writer and structure files of the
// library's .cfl writer read without a note, into the structures they
// describe.
#include <gtest/gtest.h>

#include <string>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure_files/cfl_writer.h"
#include "platform/runtime/tests/unit_output.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/notes.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {

std::string fixture(const char* name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

}  // namespace

TEST(SceneFixtures, RefinementScenesReadWithoutNotes) {
  struct Case {
    const char* file;
    int group_ops, atoms, magnetic_atoms, magnetic_ops;
  };
  const Case cases[] = {
      {"rutile_job.kvs", 16, 2, 0, 0},
      {"mnf2_job.kvs", 16, 2, 1, 16},
      {"domain_p21.kvs", 2, 2, 2, 1},
      {"nuclear_magnetic.kvs", 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Read_Scene_File(fixture(c.file));
    EXPECT_EQ(Viewer_Notes_Text(), "");
    ASSERT_TRUE(Scene_Cell.has_value());
    EXPECT_EQ(Scene_SpaceGroup->Multiplicity, c.group_ops);
    EXPECT_EQ(static_cast<int>(Scene_Atoms().size()), c.atoms);
    EXPECT_EQ(static_cast<int>(Scene_Magnetic_Atoms().size()), c.magnetic_atoms);
    if (c.magnetic_atoms > 0) {
      ASSERT_TRUE(Mag_Model.has_value());
      EXPECT_EQ(static_cast<int>(Mag_Model->Mag_Symm_Ops.size()), c.magnetic_ops);
    }
  }
  // MnF2: the moment along c at the origin, reversed on the body centre.
  Read_Scene_File(fixture("mnf2_job.kvs"));
  const auto& mn = Scene_Magnetic_Atoms().at(0);
  const Vec3 m0 = Total_Moment(mn, 0, {0, 0, 0});
  EXPECT_NEAR(m0[2], mn.Moments[0].Rk[2], 1e-5);
  bool reversed = false;
  for (int p = 0; p < static_cast<int>(mn.Equiv_Positions.size()); ++p) {
    const Vec3& e = mn.Equiv_Positions[static_cast<std::size_t>(p)];
    if (std::fabs(e[0] - 0.5f) < 1e-4f && std::fabs(e[1] - 0.5f) < 1e-4f && std::fabs(e[2] - 0.5f) < 1e-4f)
      reversed = Total_Moment(mn, p, {0, 0, 0})[2] < -4;
  }
  EXPECT_TRUE(reversed);
}

// The annealing search's scene: its atoms read, the colour it turned into
// components taken; the colour names it passes through as written (a
// comment's "COLOR RED 0.5", the CONN line's "COLOR DARKGREEN") are no
// colour of the viewer and are noted, line by line.
TEST(SceneFixtures, AnnealingSceneNotesOnlyTheColourNamesItPassesThrough) {
  const std::string file = fixture("simann.kvs");
  Read_Scene_File(file);
  EXPECT_EQ(Viewer_Notes_Text(), file + ":6: COLOR: four numbers (red green blue alpha) expected\n" + file +
                                     ":8: COLOR: four numbers (red green blue alpha) expected\n");
  ASSERT_EQ(Scene_Atoms().size(), 2u);
  EXPECT_EQ(Scene_Atoms()[0].Label.trimmed(), "Fe1");
  EXPECT_NEAR(Scene_Atoms()[0].Colour[1], 0.39f, 1e-6);
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 1);
}

TEST(SceneFixtures, CflFilesOfTheLibrarysWriter) {
  cell::Cell_Type c;
  cell::Set_Cell_Params({4.9134f, 4.9134f, 5.4052f}, {90, 90, 120}, c);
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P 32 2 1", g);
  atoms::Atom_Site_List_Type list;
  list.Atoms.resize(2);
  for (auto& a : list.Atoms) atoms::Init_Atom_Record(a);
  list.Atoms[0].Label = "Si1";
  list.Atoms[0].Chem_Symbol = "Si";
  list.Atoms[0].X = {0.4697f, 0, 0};
  list.Atoms[0].X_Sigma = {0.0002f, 0, 0};
  list.Atoms[1].Label = "O1";
  list.Atoms[1].Chem_Symbol = "O";
  list.Atoms[1].X = {0.4135f, 0.2669f, 0.1191f};
  list.N_Atoms = 2;
  const std::string text = runtime_test::Unit_Output(77, [&] { structure_files::Write_CFL(77, c, g, list, "Quartz"); });
  Read_Scene_Text(text, "quartz.cfl");
  EXPECT_EQ(Viewer_Notes_Text(), "") << text;
  ASSERT_TRUE(Scene_Cell.has_value());
  EXPECT_NEAR(Scene_Cell->gamma, 120, 1e-4);
  EXPECT_EQ(Scene_SpaceGroup->Multiplicity, 6);
  ASSERT_EQ(Scene_Atoms().size(), 2u);
  EXPECT_EQ(Scene_Atoms()[0].Label.trimmed(), "Si1");
  EXPECT_EQ(Scene_Atoms()[1].Equiv_Count, 6);
  EXPECT_NEAR(Scene_Atoms()[0].Position[0], 0.4697f, 1e-6);
}
