// The scene-file reader: the cases of small files (cell, group, box, view
// keywords, atoms, molecules, notes for what does not read), keywords as
// whole words, and the magnetic block.
#include "viewer3d/scene_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
