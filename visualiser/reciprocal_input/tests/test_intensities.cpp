/*
 * Compares the calculated structure factors with stored cctbx values and checks when a reflection
 * list is replaced, completed or left alone. Most tests run a full read of an input file through
 * the fixture and then look at Reflection_List; the last one fills the list by hand and calls
 * Set_Index_Ranges directly. Reference values are looked up by index triple, so the order of the
 * generated list does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "visualiser/reciprocal_input/reflection_file.h"
#include "visualiser/reciprocal_input/tests/fixture.h"

using namespace qv::reciprocal_input;

namespace {

using Key = std::tuple<int, int, int>;

// The cctbx values of tests/data/intensity_reference.txt by tag.
std::map<Key, double> reference(char tag) {
  std::ifstream f(std::string(QV_SOURCE_DIR) + "/visualiser/reciprocal_input/tests/data/intensity_reference.txt");
  std::map<Key, double> r;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    char t;
    int h, k, l;
    double v;
    s >> t >> h >> k >> l >> v;
    if (t == tag) r[{h, k, l}] = v;
  }
  return r;
}

const std::string Structure =
    "CELL 5.1 6.2 7.3 90 101.5 90\nSPGR P 1 21/c 1\nATOM Fe1 Fe 0.13 0.27 0.41 0.6 1.0\n";

class Intensities : public reciprocal_test::Scratch {};

// The second argument is the reference. The floor of 1e-30 avoids a division by zero when that
// reference is 0.
double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-30); }

TEST_F(Intensities, SquaredModuliOfAReflectionFileAgainstCctbx) {
  // Written once before the loop: SetUp creates the folder if needed but does not empty it, so the
  // file is there for both radiations.
  write("three.hkl", "1 2 3 10.0 1.0\n2 -1 1 20.0 2.0\n-1 3 2 30.0 3.0\n");
  // A wavelength far from every tube line: no anomalous terms, as it1992 alone.
  for (const auto& [radiation, tag] : {std::pair{"WAVE 1100\n", 'X'}, std::pair{"RADIATION neutrons\n", 'N'}}) {
    SCOPED_TRACE(radiation);
    SetUp();
    read_input(Structure + radiation + "HKLFIL scratch_reciprocal_input/three.hkl\n");
    ASSERT_EQ(Input_Status, 0) << last_box();
    ASSERT_EQ(Reflection_List.NRef, 3);
    const auto ref = reference(tag);
    ASSERT_EQ(ref.size(), 3u);
    for (const auto& e : Reflection_List.Ref) {
      const double want = ref.at({e.H[0], e.H[1], e.H[2]});
      EXPECT_LT(relative(e.Fc, want), 1e-4) << e.H[0] << e.H[1] << e.H[2] << " " << e.Fc << " " << want;
      // The comparison would see a reference off by 1e-3.
      EXPECT_GT(relative(e.Fc, want * 1.001), 5e-4);
    }
    EXPECT_FLOAT_EQ(Reflection_List.Ref[1].Fobs, 20.0f);
    EXPECT_FLOAT_EQ(Reflection_List.Ref[1].SFobs, 2.0f);
  }
}

TEST_F(Intensities, GeneratedListAgainstCctbx) {
  read_input(Structure + "RADIATION neutrons\nD_MIN 2.0\n");
  ASSERT_EQ(Input_Status, 0) << last_box();
  const auto ref = reference('G');
  // A set drops repeats, so the two size checks below together show that no reflection is missing
  // and none appears twice.
  std::set<Key> made;
  for (int i = 0; i < Reflection_List.NRef; ++i) {
    const auto& e = Reflection_List.Ref[static_cast<std::size_t>(i)];
    made.insert({e.H[0], e.H[1], e.H[2]});
    const auto it = ref.find({e.H[0], e.H[1], e.H[2]});
    ASSERT_NE(it, ref.end()) << e.H[0] << " " << e.H[1] << " " << e.H[2];
    // For a reference close to 0 a relative error means little, so such reflections are checked
    // for presence only.
    if (it->second > 1e-3) EXPECT_LT(relative(e.Fc, it->second), 1e-4);
  }
  EXPECT_EQ(made.size(), ref.size());
  EXPECT_EQ(static_cast<std::size_t>(Reflection_List.NRef), ref.size());
  // The list reaches d = D_Min / 2.
  float s_max = 0;
  for (const auto& e : Reflection_List.Ref) s_max = std::max(s_max, e.S);
  // The upper limit is 1/D_Min = 1/2.0 = 0.5. A list that stopped at d = D_Min would end at s =
  // 1/(2 * 2.0) = 0.25 and fail here.
  EXPECT_GT(s_max, 0.45f);
  EXPECT_LE(s_max, 0.5f);
}

TEST_F(Intensities, ListsThatWereReadAreKept) {
  write("six.hkl", "1 2 3 10.0 7.5 1.0\n2 -1 1 20.0 8.5 2.0\n");
  // One line of each sort: a header, five numbers, six numbers and a blank.
  write("mixed.hkl", "h k l Fo sigma\n1 2 3 10.0 1.0\n2 -1 1 20.0 3.0 2.0\n\n");
  read_input(Structure + "HKLFIL scratch_reciprocal_input/six.hkl\n");
  ASSERT_EQ(Input_Status, 0);
  ASSERT_EQ(Reflection_List.NRef, 2);
  EXPECT_FLOAT_EQ(Reflection_List.Ref[0].Fc, 7.5f);
  EXPECT_FLOAT_EQ(Reflection_List.Ref[1].SFobs, 2.0f);

  SetUp();
  read_input(Structure + "WAVE 1100\nHKLFIL scratch_reciprocal_input/mixed.hkl\n");
  ASSERT_EQ(Input_Status, 0);
  ASSERT_EQ(Reflection_List.NRef, 4);  // one entry a line, the header and the blank line included
  EXPECT_EQ(Reflection_List.Ref[0].H, (qv::reflections::Hkl{0, 0, 0}));
  EXPECT_FLOAT_EQ(Reflection_List.Ref[0].Fobs, 0.0f);
  // The five-number entry gets a calculated value, while the six-number entry after it keeps the
  // 3.0 from the file.
  EXPECT_NEAR(Reflection_List.Ref[1].Fc, reference('X').at({1, 2, 3}), 1e-4 * reference('X').at({1, 2, 3}));
  EXPECT_FLOAT_EQ(Reflection_List.Ref[2].Fc, 3.0f);
  EXPECT_NE(output().find(" => No reflection read (h k l Fo sigma or h k l Fo Fc sigma expected) "
                          "(scratch_reciprocal_input/mixed.hkl, line 1)"),
            std::string::npos);

  // Without atoms the calculated values stay 0.
  SetUp();
  read_input("CELL 5.1 6.2 7.3 90 101.5 90\nSPGR P 1 21/c 1\nHKLFIL scratch_reciprocal_input/mixed.hkl\n");
  EXPECT_FLOAT_EQ(Reflection_List.Ref[1].Fc, 0.0f);
}

TEST_F(Intensities, FailuresLeaveTheListAsItWas) {
  write("empty.hkl", "");
  for (const auto& [file, message] :
       {std::pair{"none.hkl", "Reflection file not found. Please check it!"},
        std::pair{"empty.hkl", "No lines could be read for scratch_reciprocal_input/empty.hkl"}}) {
    SetUp();
    // The marker entry must be set after SetUp, which resets the data, and before the read that is
    // expected to leave it alone.
    Reflection_List.NRef = 1;
    Reflection_List.Ref.resize(1);
    Reflection_List.Ref[0].Fobs = 42;
    read_input(Structure + "HKLFIL scratch_reciprocal_input/" + file + "\n");
    EXPECT_EQ(Input_Status, -1);
    EXPECT_EQ(last_box().rfind(message, 0), 0u) << last_box();
    EXPECT_FLOAT_EQ(Reflection_List.Ref[0].Fobs, 42.0f);
  }
  // No reflection file and no atoms: the list is left as it was.
  SetUp();
  Reflection_List.NRef = 1;
  Reflection_List.Ref.resize(1);
  read_input("CELL 5 5 5 90 90 90\nSPGR P 1\nD_MIN 2\n");
  EXPECT_EQ(Reflection_List.NRef, 1);
  // A tiny d_min in a large cell refuses instead of filling memory.
  SetUp();
  // Here s reaches 1/0.01 = 100 and the cell volume is 210000, so the reciprocal sphere of radius
  // 200 holds about 7e12 lattice points, far more than an int can count.
  read_input("CELL 50 60 70 90 90 90\nSPGR P 1\nATOM Fe1 Fe 0.1 0.2 0.3 0.5 1.0\nD_MIN 0.01\n");
  EXPECT_EQ(Input_Status, -1);
  EXPECT_EQ(last_box().rfind(" => Number of estimated reflections too large (", 0), 0u) << last_box();
}

TEST_F(Intensities, IndexRanges) {
  Reflection_List.NRef = 3;
  Reflection_List.Ref.resize(3);
  Reflection_List.Ref[0].H = {-3, 4, 2};
  Reflection_List.Ref[1].H = {5, 0, 6};
  Reflection_List.Ref[2].H = {1, 2, 3};
  // Nonzero values show that the call resets the view indices.
  View_Indices = {7, 7, 7};
  Set_Index_Ranges();
  EXPECT_EQ(Hkl_Ranges, (std::array<int, 6>{-3, 5, 0, 4, 2, 6}));
  EXPECT_EQ(Start_Indices, (std::array<int, 3>{0, 0, 2}));
  EXPECT_EQ(View_Indices, (std::array<int, 3>{0, 0, 0}));
  // A count beyond the entries held reads only those held.
  Reflection_List.NRef = 1000;
  Set_Index_Ranges();
  EXPECT_EQ(Hkl_Ranges, (std::array<int, 6>{-3, 5, 0, 4, 2, 6}));
  // A count of 5 with no entries behind it is treated as an empty list, and the ranges of the
  // previous call are cleared.
  Reflection_List = {};
  Reflection_List.NRef = 5;
  Set_Index_Ranges();
  EXPECT_EQ(Hkl_Ranges, (std::array<int, 6>{}));
  EXPECT_EQ(Start_Indices, (std::array<int, 3>{}));
}

}  // namespace
