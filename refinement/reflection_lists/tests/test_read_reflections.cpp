/*
 * Writes small reflection files, has Read_Reflections load them for phase 1 and pattern 1, and
 * checks what lands in the run arrays or which message stops the job. The fixture builds a 5 to
 * 120 degree pattern and a 3 x 4 x 5 orthorhombic cell in global tables, so that state has to be
 * rebuilt and released around each test. A test that loads a further file sets Nref back to 0
 * first. Stored reflections are found by their decoded indices through entries(), not by their
 * place in the arrays.
 */
#include "refinement/reflection_lists/read_reflections.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using qv::test::Capture;
using qv::test::Program_Stopped;

namespace {

class ReadReflections : public ::testing::Test {
 protected:
  // Used twice, and both uses must agree: as the reflection dimension the arrays are allocated
  // with, and as the limit handed to the generator and the reader.
  static constexpr int Capacity = 500;
  std::string path;
  void SetUp() override {
    // The process id in the name keeps test runs that go on at the same time from overwriting each
    // other's file.
    path = ::testing::TempDir() + "qv_read_refl_" + std::to_string(::getpid()) + ".hkl";
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    // The dimensions must be in place before the allocation below, which takes its sizes from
    // them; 6000 leaves room for the 5751 profile points.
    tables::Run_Dimensions = {6000, Capacity, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Job_Controls.Nph = 1;
    auto& P = tables::Pattern_Tables(1);
    // Npts follows from the range and the step: (120 - 5) / 0.02 + 1 = 5751. Changing one of these
    // values means changing the others.
    P.Uni = 0, P.Thmin = 5.0f, P.Step = 0.02f, P.Thmax = 120.0f, P.Npts = 5751, P.Step_Const = true;
    P.Lambda1 = 1.5406f, P.Lambda2 = 0.0f, P.Wdt = 8.0f, P.Pattern_Used = true;
    // The abscissae repeat the same grid point by point: i = 1 gives 5.0 and i = 5751 gives 5 +
    // 0.02 x 5750 = 120.
    for (int i = 1; i <= P.Npts; ++i) dimensions::Refinement_Arrays.TXV(i, 1) = 5.0f + 0.02f * static_cast<float>(i - 1);
    auto& ph = tables::Phase_Tables(1);
    ph.Spg_Symbol = "P m m m";
    symmetry::Set_SpaceGroup("P m m m", ph.Space_Group);
    auto& cell = tables::Phase_Cell[1];
    cell::Set_Cell_Params({3.0f, 4.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell);
    auto& pp = tables::Phase_Parameters;
    pp.Value(1, 1, 1) = 1.0f;
    // Slot 5 is zeroed here with the others and then set to 0.01 on the next line, so the two
    // statements cannot be swapped. With Wdt 8, 8 x sqrt(0.01) = 0.8, the figure the position test
    // counts on as the reader's widening in degrees.
    for (int slot : {3, 4, 5, 15, 16, 34}) pp.Value(1, slot, 1) = 0.0f;
    pp.Value(1, 5, 1) = 0.01f;  // W
    // These three parameters are copied from the cell object, so they stay consistent with the 3,
    // 4, 5 axes from which the tests work out their d values.
    pp.Value(1, 6, 1) = cell.GR(1, 1), pp.Value(1, 7, 1) = cell.GR(2, 2), pp.Value(1, 8, 1) = cell.GR(3, 3);
    auto& pn = tables::Phase_Pattern_Tables(1, 1);
    pn.Irf = 1, pn.Npr = 5, pn.Contribution = 1;
    pn.Hkl_File_Name = path;
  }
  void TearDown() override {
    std::remove(path.c_str());
    dimensions::Free_Refinement_Arrays();
    // Run_Dimensions is global; without this, later tests in the same program would start from the
    // small dimensions used here.
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  void file(const std::string& text) {
    // The temporary stream truncates the old content and closes at the end of the statement, so
    // the text is on disk before the reader opens the file.
    std::ofstream(path) << text;
  }
  // Maps (h, k, l, nu) to the reflection number. Two entries with the same key would collapse into
  // one, so comparing the map's size with an expected count also catches duplicates. The
  // propagation vector is not part of the key, so satellites in a test need indices that differ
  // from the other reflections.
  static std::map<std::tuple<int, int, int, int>, int> entries() {
    std::map<std::tuple<int, int, int, int>, int> m;
    for (int r = 1; r <= tables::Phase_Pattern_Tables(1, 1).Nref; ++r) {
      const auto c = reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(r, 1));
      m[{c.h, c.k, c.l, c.nu}] = r;
    }
    return m;
  }
  // Gives the first message box of a stopped read, "?" when it stopped without a box, and an empty
  // string when the read finished.
  std::string stop_box(Capture& cap) {
    try {
      reflection_lists::Read_Reflections(1, Capacity, 1);
    } catch (const Program_Stopped&) {
      return cap.boxes.empty() ? "?" : cap.boxes[0];
    }
    return "";
  }
};

}  // namespace

TEST_F(ReadReflections, IrfOneWithPhasesSecondHeaderAndAtz) {
  tables::Phase_Tables(1).Sol = 1;
  // The comment line and the blank line must not count as reflections: three are expected. ATZ is
  // taken from the header text, and the last column is a phase angle in degrees.
  file("title\n! comment header\nh k l m phase   ATZ: 12.5\n 1 0 0 2 30.0\n 0 1 1 4 -45.5\n\n 1 1 1 8 90\n");
  Capture cap;
  reflection_lists::Read_Reflections(1, Capacity, 1);
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).Nref, 3);
  EXPECT_FLOAT_EQ(tables::Phase_Tables(1).ATZ, 12.5f);
  const auto e = entries();
  auto& R = dimensions::Refinement_Arrays;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(R.MLT(e.at({0, 1, 1, 1}), 1), 4);
  EXPECT_FLOAT_EQ(R.FHASEN(e.at({0, 1, 1, 1}), 1), -45.5f);
  // Positions: 2 asin(lambda / 2d).
  const double d111 = 1.0 / std::sqrt(1.0 / 9 + 1.0 / 16 + 1.0 / 25);
  // For 1 1 1, d = 1 / sqrt(0.1111 + 0.0625 + 0.04) = 2.164, which puts the reflection near 41.7
  // degrees.
  EXPECT_NEAR(R.REFS(e.at({1, 1, 1, 1}), 2, 1), 2 * std::asin(1.5406 / (2 * d111)) * 180 / M_PI, 1e-4);
  const auto lines = cap.listing();
  EXPECT_EQ(lines.back(), " => The Number of Reflections read for phase     1 and pattern#   1 is:   3");
}

TEST_F(ReadReflections, PositionsEqualTheGeneratorsAndTheSecondWavelengthDoubles) {
  tables::Pattern_Tables(1).Lambda2 = 1.5443f;
  // Every reflection of P m m m that the generator keeps, read back from a file.
  Capture cap;
  reflection_lists::Generate_Reflections(1, Capacity, 1);
  auto& R = dimensions::Refinement_Arrays;
  std::map<std::tuple<int, int, int, int>, std::pair<float, float>> generated;
  std::string text = "title\nheader\n";
  for (int r = 1; r <= tables::Phase_Pattern_Tables(1, 1).Nref; ++r) {
    const auto c = reflections::Decode_Reflection_Code(R.IREFS(r, 1));
    // Position and width are copied out because the read below overwrites the same arrays.
    generated[{c.h, c.k, c.l, c.nu}] = {R.REFS(r, 2, 1), R.REFS(r, 1, 1)};
    // One line per reflection is enough: the reader itself has to add the entry for the second
    // wavelength.
    if (c.nu == 1) text += std::to_string(c.h) + " " + std::to_string(c.k) + " " + std::to_string(c.l) + " " + std::to_string(R.MLT(r, 1)) + "\n";
  }
  file(text);
  tables::Phase_Pattern_Tables(1, 1).Nref = 0;
  reflection_lists::Read_Reflections(1, Capacity, 1);
  const auto e = entries();
  // The reader widens the range by at most 0.8 degrees here, the generator
  // by 1.6: every reflection read was generated, every one generated below
  // 120.8 degrees was read, with the same position and width.
  for (const auto& [key, r] : e) {
    ASSERT_TRUE(generated.count(key));
    EXPECT_FLOAT_EQ(R.REFS(r, 2, 1), generated.at(key).first);
    EXPECT_FLOAT_EQ(R.REFS(r, 1, 1), generated.at(key).second);
  }
  int below = 0, twice = 0;
  // The bool adds 0 or 1, so this counts generated entries of both wavelengths up to 120 + 0.8
  // degrees.
  for (const auto& [key, pos] : generated) below += pos.first <= 120.8f;
  for (const auto& [key, r] : e) twice += std::get<3>(key) == 2;
  EXPECT_EQ(static_cast<int>(e.size()), below);
  // Guards the comparison itself: if neither routine produced second-wavelength entries, the
  // checks above would still agree.
  EXPECT_GT(twice, 40);
}

TEST_F(ReadReflections, IrfTwoAndThreeWithPropagationVectors) {
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.0f, 0.0f, 0.5f};
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Irf = 3;
  // With Irf 3 a line holds h k l, the vector number (0 for none), the multiplicity and two
  // structure factor parts, so 1 1 0 with vector 1 stands for (1, 1, 1/2).
  file("title\nheader\nNumber of propagation vectors:  1\n 1  0.0 0.0 0.5\n 1 0 0 0 2 1.5 -2.5\n 1 1 0 1 2 3.0 4.0\n");
  Capture cap;
  reflection_lists::Read_Reflections(1, Capacity, 1);
  const auto e = entries();
  ASSERT_EQ(e.size(), 2u);
  auto& R = dimensions::Refinement_Arrays;
  int sat = 0;
  for (const auto& [key, r] : e) {
    if (R.IHKL(r, 1) == 1) {
      sat = r;
      EXPECT_FLOAT_EQ(R.ASFA(r, 1), 3.0f);
      EXPECT_FLOAT_EQ(R.BSFA(r, 1), 4.0f);
    }
  }
  ASSERT_NE(sat, 0);
  const double d = 1.0 / std::sqrt(1.0 / 9 + 1.0 / 16 + 0.25 / 25);  // (1, 1, 1/2)
  // REFS 4 holds sin² of theta: 1.5406² / 4 x (0.1111 + 0.0625 + 0.01) = 0.10895.
  EXPECT_NEAR(R.REFS(sat, 4, 1), std::pow(1.5406 / (2 * d), 2), 1e-6);
  // Irf 2 on a phase that is not a constant-scale phase: REFS 3 = F x LP.
  pn.Irf = 2;
  pn.Nref = 0;
  // The next files carry neither a vector block nor a vector number column, so the phase must have
  // no vectors.
  ph.Nvk = 0;
  file("title\nheader\n 1 0 0 2 7.0\n");
  reflection_lists::Read_Reflections(1, Capacity, 1);
  ASSERT_EQ(pn.Nref, 1);
  // Kept in a local because the Irf 1 read below stores the same reflection without F in the same
  // element; the ratio of the two must be 7, not 49.
  const float f_lp = R.REFS(1, 3, 1);
  pn.Irf = 1;
  pn.Nref = 0;
  file("title\nheader\n 1 0 0 2\n");
  reflection_lists::Read_Reflections(1, Capacity, 1);
  EXPECT_NEAR(f_lp, 7.0f * R.REFS(1, 3, 1), 1e-5f * f_lp);
}

TEST_F(ReadReflections, BadFilesStopWithTheFileLineAndField) {
  auto& ph = tables::Phase_Tables(1);
  struct Case {
    const char* name;
    int nvk;
    std::string text;
    std::string box;  // a part of the box text
  };
  const Case cases[] = {
      {"wrong number of k-vectors", 1, "t\nh\nNumber of propagation vectors:  2\n", " Wrong number of k-vectors!!"},
      {"index 128", 0, "t\nh\n 1 0 0 2\n 128 0 0 2\n", "line 4, field h: outside -128..127: 128"},
      {"m = 0", 0, "t\nh\n 1 0 0 0\n", "line 3, field m: the multiplicity must be positive: 0"},
      {"garbled", 0, "t\nh\n 1 0 0 2\n 1 x 0 2\n", "line 4, field k: not an integer: x"},
      {"short", 0, "t\nh\n 1 0 0\n", "line 3, field reflection line: expected 4 fields, found 3"},
      {"no header", 0, "t\n", "line 1, field header: the file ends here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ph.Nvk = c.nvk;
    tables::Phase_Line_Tables(1).Vk[1] = {0.0f, 0.0f, 0.5f};
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    file(c.text);
    Capture cap;
    const std::string box = stop_box(cap);
    EXPECT_NE(box.find(c.box), std::string::npos) << box;
    if (c.nvk == 0) {
      EXPECT_NE(box.find(path), std::string::npos) << box;
    }
  }
  // A changed vector only warns.
  ph.Nvk = 1;
  tables::Phase_Pattern_Tables(1, 1).Nref = 0;
  // The file's 0.45 differs from the phase's 0.5. That yields a warning in the window, not a stop,
  // and the reflection is still stored.
  file("t\nh\nNumber of propagation vectors:  1\n 1  0.0 0.0 0.45\n 1 0 0 1 2\n");
  Capture cap;
  reflection_lists::Read_Reflections(1, Capacity, 1);
  EXPECT_NE(cap.window.find(" Warning! difference between read and supplied K-vectors:       1"), std::string::npos)
      << cap.window;
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).Nref, 1);
  // A file that does not exist.
  tables::Phase_Pattern_Tables(1, 1).Hkl_File_Name = path + ".none";
  Capture cap2;
  EXPECT_EQ(stop_box(cap2), " => Error opening the file " + path + ".none");
}
