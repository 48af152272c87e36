#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/plane_file.h"
#include "visualiser/reciprocal_input/tests/fixture.h"

using namespace qv::reciprocal_input;

namespace {

class PlaneFile : public reciprocal_test::Scratch {
 protected:
  // Reads a plane file through the ELDFIL step of an input file.
  void read_planes(const std::string& text) {
    write("planes.eld", text);
    read_input("CELL 5 5 5 90 90 90\nELDFIL scratch_reciprocal_input/planes.eld\n");
  }
  const Electron_Plane_Record& plane(int i) const { return Electron_Planes[static_cast<std::size_t>(i - 1)]; }
};

TEST_F(PlaneFile, SettingsWithTheirFallBacks) {
  read_planes("camera_constant abc\nreciprocal_length_tolerance x\nangular_tolerance ?\nmax_unindexed 1.5\n");
  EXPECT_EQ(Input_Status, 0);
  EXPECT_FLOAT_EQ(Camera_Constant, 1.0f);
  EXPECT_FLOAT_EQ(Reciprocal_Length_Tolerance, 0.002f);
  EXPECT_FLOAT_EQ(Angular_Tolerance, 3.0f);
  EXPECT_EQ(Max_Unindexed, 0);
  const std::string out = output();
  EXPECT_NE(out.find(" => Error reading camera_constant, line-> camera_constant abc (scratch_reciprocal_input/planes.eld, line 1)"),
            std::string::npos)
      << out;
  for (const char* k : {"reciprocal_length_tolerance", "angular_tolerance", "max_unindexed"})
    EXPECT_NE(out.find(std::string(" => Error reading ") + k + ", line-> "), std::string::npos) << k;

  SetUp();
  read_planes("  Camera_Constant 2.5\nangular_tolerance 1.5\nmax_unindexed 3\ncamera_constant -1\n");
  EXPECT_FLOAT_EQ(Camera_Constant, 1.0f);  // a constant not above zero does not read
  EXPECT_FLOAT_EQ(Angular_Tolerance, 1.5f);
  EXPECT_EQ(Max_Unindexed, 3);
  EXPECT_NE(output().find(" => Error reading camera_constant, line-> camera_constant -1"), std::string::npos);
}

TEST_F(PlaneFile, PlaneLinesLabelsCentringAndListing) {
  read_planes(
      "camera_constant 2.0\n"
      "reciprocal_bases\n"
      "0.30 0.40 80\n"
      "0.31 0.41 81 30  ! second plane\n"
      "0.32 0.42 82\n"
      "0.1 0.2 90 0 C\n"
      "0.2 0.5 70 5 L\n"
      "0.4 0.5 75 6 I\n"
      "0.5 0.6 60\n"
      "end_reciprocal_bases\n");
  ASSERT_EQ(Input_Status, 0) << last_box();
  ASSERT_EQ(Plane_Count, 7);
  EXPECT_TRUE(Electron_Mode);
  EXPECT_EQ(Geometry_Code, 5);
  // Sorted by u1 (times the camera constant): C (0.4), 0.60, 0.62, 0.64, L (0.8), I (0.8), 1.0.
  EXPECT_NEAR(plane(1).U1_Length, 0.4f, 1e-6);
  EXPECT_NEAR(plane(1).U2_Length, 2 * 0.2236068f, 1e-6);
  EXPECT_NEAR(plane(1).Angle, 63.434949f, 1e-4);
  EXPECT_EQ(plane(1).Centring, 'P');
  EXPECT_FLOAT_EQ(plane(2).Reference_Angle, 0);
  EXPECT_FLOAT_EQ(plane(3).Reference_Angle, 30);
  EXPECT_FLOAT_EQ(plane(4).Reference_Angle, 40);
  EXPECT_EQ(Plane_Labels[1].trimmed(), " Input plane number:   1");
  EXPECT_EQ(Plane_Labels[2].trimmed(), " second plane");
  // L doubles u1 only; the unknown letter keeps its lengths and angle as read.
  EXPECT_NEAR(plane(5).U1_Length, 0.8f, 1e-6);
  EXPECT_NEAR(plane(5).U2_Length, 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(plane(5).Angle, 70);
  EXPECT_EQ(plane(6).Centring, 'I');
  EXPECT_NEAR(plane(6).U1_Length, 0.8f, 1e-6);
  EXPECT_FLOAT_EQ(plane(6).Angle, 75);
  EXPECT_FLOAT_EQ(plane(7).Reference_Angle, 16);  // 6 carried, plus 10
  for (int i = 1; i <= 7; ++i) EXPECT_TRUE(plane(i).Shown);
  const std::string out = output();
  EXPECT_NE(out.find(" => Plane 6: centring letter I not known, taken as primitive"), std::string::npos) << out;
  EXPECT_NE(out.find(" => List of processed Electron Diffraction reciprocal experimental planes\n"
                     "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type\n"
                     "       0.4000       0.4472      63.4349       0.0000          P\n"),
            std::string::npos)
      << out;
}

TEST_F(PlaneFile, BlocksEndAndSortTies) {
  struct Case {
    const char* text;
    int count;
    std::vector<float> u2;  // in the sorted order
    const char* says = nullptr;  // a line of the output
  };
  const Case cases[] = {
      // No end marker: every plane read is kept, none added.
      {"reciprocal_bases\n0.5 0.3 90\n0.5 0.2 90\n", 2, {0.2f, 0.3f}},
      // A comment line ends the block; the lines after it are keywords.
      {"reciprocal_bases\n0.5 0.3 90\n! note\n0.7 0.3 90\n", 1, {0.3f}},
      // Equal u1 elsewhere than at the start keep the order of the first sort.
      {"reciprocal_bases\n0.1 0.9 90\n0.5 0.8 90\n0.5 0.6 90\n", 3, {0.9f, 0.8f, 0.6f}},
      // A second block renumbers from 1.
      {"reciprocal_bases\n0.5 0.3 90\n0.6 0.3 90\n0.7 0.3 90\nx\nreciprocal_bases\n0.9 0.1 90\n", 1, {0.1f}},
      // Lengths not above zero, or not finite, are refused and skipped.
      {"reciprocal_bases\n0 0.3 90\n0.4 -1 90\n0.6 0.3 90\n", 1, {0.3f},
       " => Plane 1: basis lengths must be positive (scratch_reciprocal_input/planes.eld, line 3)"},
      // Finite but huge lengths (their squares overflow) are refused with the line.
      {"reciprocal_bases\n1e30 0.3 90\n0.6 1e30 90\n0.6 0.3 90\n", 1, {0.3f},
       " => Plane 1: basis lengths must be at most 1.0E+06 (scratch_reciprocal_input/planes.eld, line 3)"},
      // A value that is not finite does not read: the block ends there.
      {"reciprocal_bases\n0.6 0.4 90\n0.5 nan 90\n0.7 0.3 90\n", 1, {0.4f},
       " => Plane line not read, the block ends (scratch_reciprocal_input/planes.eld, line 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    Plane_Count = 0;
    read_planes(c.text);
    ASSERT_EQ(Plane_Count, c.count);
    for (std::size_t i = 0; i < c.u2.size(); ++i) EXPECT_FLOAT_EQ(Electron_Planes[i].U2_Length, c.u2[i]);
    if (c.says) EXPECT_NE(output().find(c.says), std::string::npos) << output();
  }
}

TEST_F(PlaneFile, FortyPlanesAtMostAndLabelNumbers) {
  std::string text = "reciprocal_bases\n";
  for (int i = 1; i <= 45; ++i) text += std::to_string(0.1 * i) + " 0.5 90\n";
  read_planes(text);
  EXPECT_EQ(Plane_Count, 40);
  EXPECT_EQ(Plane_Labels[6].trimmed(), " Input plane number:   7");
  EXPECT_NEAR(Electron_Planes[39].U1_Length, 4.0f, 1e-5);
}

TEST_F(PlaneFile, MissingFile) {
  read_input("CELL 5 5 5 90 90 90\nELDFIL scratch_reciprocal_input/none.eld\n");
  EXPECT_EQ(Input_Status, -1);
  EXPECT_EQ(last_box().rfind("Electron diffraction file not found. Please check it!", 0), 0u);
  EXPECT_FALSE(Electron_Mode);
}

}  // namespace
