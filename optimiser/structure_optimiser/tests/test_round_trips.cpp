// The scene file read back by the 3-D viewer's reader and the profile file
// by the plotter's reader.
#include <gtest/gtest.h>

#include <string>

#include "optimiser_fixture.h"
#include "plotter/datafiles/prf_reader.h"
#include "viewer3d/notes.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_reader.h"

namespace qv::structure_optimiser {
namespace {

using namespace testing;

TEST(RoundTrips, SceneFileReadsBackInTheViewer) {
  Scratch_Dir dir("round_trip_kvs");
  load_job(std::string(zso_structure) + "VARY xyz Zn1 0 1 0.1 1\n");
  // The VARY line makes x of Zn1 the first refined value. Changing it after loading shows that the
  // scene is written from the current parameters and not from the coordinates of the job text.
  refinement_codes::Refinable_Vector.Vector_Values[0] = 0.25f;
  const float unused[80] = {};
  Write_KVS("zso.kvs  CONN Zn O 0 2.5;LABEL", unused, 0.0f);
  viewer3d::Read_Scene_File("zso.kvs");
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(viewer3d::Viewer_Notes().empty()) << viewer3d::Viewer_Notes().front();
  const auto& atoms = viewer3d::Scene_Atoms();
  ASSERT_EQ(atoms.size(), 3u);
  EXPECT_EQ(atoms[0].Label.trimmed(), "Zn1");
  EXPECT_NEAR(atoms[0].Position[0], 0.25, 1e-5);
  EXPECT_NEAR(atoms[2].Position[1], 0.62, 1e-5);
  EXPECT_EQ(atoms[0].Equiv_Count, 4);  // P 21 21 21 read from SPACEG
}

TEST(RoundTrips, ProfileFileReadsBackInThePlotter) {
  Scratch_Dir dir("round_trip_prf");
  load_job(zso_structure);
  auto& run = Optimiser_Run;
  run.reflections.NRef = 2;
  run.reflections.Ref.resize(2);
  run.reflections.Ref[0].H = {0, 1, 1};
  run.reflections.Ref[1].H = {1, 0, 1};
  // One angle per reflection, in the order of Ref; these become the reflection positions of the
  // file.
  Observation_Data.two_theta = {10.2f, 10.6f};
  Observation_Data.wavelength = 1.5406f;
  auto& pts = Observation_Data.profile_points;
  for (int i = 0; i < 5; ++i) {
    Spr_Point_Type p;
    p.x = 10.0f + 0.2f * static_cast<float>(i);
    p.yobs = 100.0f + 10.0f * static_cast<float>(i);
    p.ycal = 98.0f + 10.0f * static_cast<float>(i);
    pts.push_back(p);
  }
  // The count is kept apart from the vector and has to match the five points added above.
  Observation_Data.npoints = 5;
  ASSERT_TRUE(Write_Profile_Prf("zso"));
  diffraction_patterns::Diffraction_Pattern_Type pattern;
  plot_state::Profile_Info_Type info;
  // Starts as a failure, so the 0 checked below must come from the reader.
  int flag = 1;
  std::string message;
  datafiles::Read_PRF_File("zso.prf", pattern, info, flag, message);
  ASSERT_EQ(flag, 0) << message;
  ASSERT_EQ(pattern.npts, 5);
  EXPECT_NEAR(pattern.x[4], 10.8f, 1e-4f);
  // The last point has i = 4: x = 10 + 0.8, observed 100 + 40, calculated 98 + 40.
  EXPECT_NEAR(pattern.y[4], 140.0f, 1e-3f);
  EXPECT_NEAR(pattern.y_calc[4], 138.0f, 1e-3f);
  EXPECT_EQ(info.n_refl, 2);
  ASSERT_GE(info.refl_pos.size(), 2u);
  EXPECT_NEAR(info.refl_pos[1], 10.6f, 1e-4f);
}

}  // namespace
}  // namespace qv::structure_optimiser
