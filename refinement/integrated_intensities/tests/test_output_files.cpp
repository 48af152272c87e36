// The files for other programs: the Dysnomia data set and condition files,
// and the re-grouped integrated intensities (_cltr.int, .pow with its .cdr
// template), line for line.
#include "refinement/integrated_intensities/output_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> v;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Gives the text exactly n characters, as a fixed-width output field does: short text is filled
// with blanks and longer text is cut.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Prepares one cubic phase in one pattern with small run arrays, so that the expected lines can be
// worked out by hand. Tests change single settings before they call a writer; TearDown restores
// the standard dimensions for whatever runs next in the process.
class OutputFiles : public ::testing::Test {
 protected:
  std::string base;
  void SetUp() override {
    base = ::testing::TempDir() + "qv_outfiles_" + std::to_string(::getpid());
    tables::Reset_Job_Data();
    tables::Run_File_Names.File_Code() = base;
    dimensions::Free_Refinement_Arrays();
    // Room for the ten reflection slots of a single pattern. The sizes are set between freeing and
    // allocating, so the arrays match them.
    tables::Run_Dimensions = {10, 10, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    auto& ph = tables::Phase_Tables(1);
    ph.Name = "Cubic test phase";
    symmetry::Set_SpaceGroup("P m -3 m", ph.Space_Group);
    tables::Phase_Line_Tables(1, 1).Pattern_Cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
    auto& P = tables::Pattern_Tables(1);
    // The wavelength 1.5 and muR 0.3 come back in the third line of the _cltr.int file.
    P.Lambda1 = 1.5f, P.muR = 0.3f, P.Cthm = 0.8f, P.Rpolarz = 0.1f;
    tables::Phase_Pattern_Tables(1, 1).Jtyp = 1;
  }
  void TearDown() override {
    for (const char* s : {"_dys.mem", "_dys.prf", "1_cltr.int", ".pow", ".cdr"}) std::remove((base + s).c_str());
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
  }
  // Reflection r of the pattern: indices, width, position, d, multiplicity;
  // slot r names it, with its intensity and sigma.
  static void slot(int r, int h, int k, int l, float fwhm, float pos, float fobs, float sig) {
    auto& R = dimensions::Refinement_Arrays;
    R.IREFS(r, 1) = reflections::Encode_Reflection_Code(1, 1, h, k, l);
    // d = a / sqrt(h² + k² + l²) for the cell edge of 4: (1 1 0) gives 2.82843, the value expected
    // in the .pow lines. The indices must not all be zero, as that would divide by zero.
    R.REFS(r, 1, 1) = fwhm, R.REFS(r, 2, 1) = pos, R.REFS(r, 4, 1) = 4.0f / std::sqrt(float(h * h + k * k + l * l));
    R.MLT(r, 1) = 6;
    // Each slot refers to itself, so the order of the reflections is the order in which a test
    // numbers them; the tests number them by rising position.
    R.FHASEN(r, 1) = static_cast<float>(r);
    R.FOBS(r, 1) = fobs, R.SIGM(r, 1) = sig;
  }
};

TEST_F(OutputFiles, MemDataSetFile) {
  tables::Control_File_Head.Title = "COMM  Diamond-like test";
  symmetry::Set_SpaceGroup("F d -3 m", tables::Phase_Tables(1).Space_Group);
  tables::Phase_Line_Tables(1, 1).Pattern_Cell = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
  tables::Integrated_Intensity_Tables(1, 1).NREF1 = 12;
  // The writer opens the file and returns its unit here, still open; the caller has to close it
  // before the file can be read back.
  int unit = 0;
  ii::Write_MEM_Input(1, 1, unit);
  ASSERT_NE(unit, 0);
  runtime::Close_Unit(unit);
  const auto l = lines_of(base + "_dys.mem");
  // The column heading is the last line: this call writes the header with the reflection count,
  // not the reflections themselves.
  ASSERT_EQ(l.size(), 17u);
  // The leading COMM and the blanks after it are dropped from the title; a title without that
  // word, as in the second half of the test, is written unchanged.
  EXPECT_EQ(l[1], "Diamond-like test");
  EXPECT_EQ(l[3], "  10.00000  10.00000  10.00000  90.00000  90.00000  90.00000");
  // Group number, origin choice, then the grid: 10 Å gives 400 divisions, 40 per Å.
  EXPECT_EQ(l[10], "  227    2  400  400  400");
  EXPECT_EQ(l[15], "     12");
  EXPECT_EQ(l[16], "#  h   k   l      Fo(R)          Fo(I)        sigma(F)");
  // P 1 with 5, 6, 7 Å: origin choice 1; 5.43 Å gives 216 divisions.
  tables::Control_File_Head.Title = "plain";
  symmetry::Set_SpaceGroup("P 1", tables::Phase_Tables(1).Space_Group);
  tables::Phase_Line_Tables(1, 1).Pattern_Cell = {5.0f, 6.0f, 5.43f, 90.0f, 90.0f, 90.0f};
  ii::Write_MEM_Input(1, 1, unit);
  runtime::Close_Unit(unit);
  const auto m = lines_of(base + "_dys.mem");
  EXPECT_EQ(m[1], "plain");
  // 5 and 6 Å give 200 and 240 divisions. For 5.43 Å the product is 217.2, and the file holds 216
  // = 2³ x 3³.
  EXPECT_EQ(m[10], "    1    1  200  240  216");
}

// Origin choice 2 exactly for the groups that cctbx lists with an ":2"
// setting (tests/data/gen_origin_choices.py).
TEST_F(OutputFiles, MemOriginChoices) {
  std::vector<int> second;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/origin_choice_2.txt");
  for (int g; in >> g;) second.push_back(g);
  // A missing or damaged list would otherwise leave every group expected with origin choice 1.
  ASSERT_EQ(second.size(), 24u);
  int unit = 0;
  for (int g = 1; g <= 230; ++g) {
    // Only the number changes; the rest of the space group stays that of the fixture, so the
    // choice must follow from the number alone.
    tables::Phase_Tables(1).Space_Group.Number = g;
    ii::Write_MEM_Input(1, 1, unit);
    runtime::Close_Unit(unit);
    const bool two = std::find(std::begin(second), std::end(second), g) != std::end(second);
    // The group number fills the first five columns, so the origin choice is in the five after
    // them.
    EXPECT_EQ(lines_of(base + "_dys.mem")[10].substr(5, 5), two ? "    2" : "    1") << g;
  }
}

TEST_F(OutputFiles, MemPreferences) {
  // Any Job other than 0 must give the flag 1, hence the -1. As the name is the same in each pass,
  // the count of 75 lines also shows that the file is replaced and not appended to.
  for (int job : {0, 1, -1}) {
    tables::Pattern_Tables(1).Job = job;
    ii::Write_MEM_Preferences(1);
    const auto l = lines_of(base + "_dys.prf");
    ASSERT_EQ(l.size(), 75u);
    EXPECT_EQ(l[0], "$PREFERENCES");
    EXPECT_EQ(l[3], base + "_dys.mem");
    EXPECT_EQ(l[7], base + "_dys_eps.raw");
    EXPECT_EQ(l[14], job == 0 ? " 0" : " 1");
    EXPECT_EQ(l[30], "");
    EXPECT_EQ(l[43], "   0.050");
    EXPECT_EQ(l[62], " 800");
    EXPECT_EQ(l[69], "  1  1  1  1  1  1  1  1");
    EXPECT_EQ(l[74], " 0");
  }
}

// With cw = 1, slots 2 and 3 merge because their gap of 0.05 is below (0.1 + 0.1) / 2 = 0.1. The
// last member carries the total, 50 + 30 = 80 with σ = sqrt(3² + 4²) = 5; the earlier one gets
// intensity -1 and keeps its own σ.
TEST_F(OutputFiles, CltrIntFileRegroupsOverlaps) {
  tables::Phase_Tables(1).Jvi = 11;
  slot(1, 1, 0, 0, 0.1f, 20.0f, 100.0f, 5.0f);  // well separated
  slot(2, 1, 1, 0, 0.1f, 28.30f, 50.0f, 3.0f);  // these two merge (cw = 1 from Brind 0)
  slot(3, 1, 1, 1, 0.1f, 28.35f, 30.0f, 4.0f);
  slot(4, 2, 0, 0, 0.1f, 40.0f, 0.0f, 0.0f);    // zero intensity: sigma 1
  // The capture has to exist before the call, since the grouping conditions are printed to the
  // listing during it.
  test::Capture cap;
  ii::Write_Int_File(4, 1, 1);
  const auto l = lines_of(base + "1_cltr.int");
  // Three header lines and one line for each of the four slots, merged or not.
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "! Phase No:   1 " + pad("Cubic test phase", 30) + "  Overlapped reflections re-grouped " +
                      pad(" -> Obs = j LP F^2", 40));
  EXPECT_EQ(l[1], pad("(3i4,2f16.5,i4,3f14.4)", 40));
  EXPECT_EQ(l[2], "  1.50000   0   2    0.3000");
  EXPECT_EQ(l[3], "   1   0   0       100.00000         5.00000   1        0.0000        0.0000       20.0000");
  EXPECT_EQ(l[4], "   1   1   0        -1.00000         3.00000   1        0.0000        0.0000       28.3000");
  EXPECT_EQ(l[5], "   1   1   1        80.00000         5.00000   1        0.0000        0.0000       28.3500");
  EXPECT_EQ(l[6], "   2   0   0         0.00000         1.00000   1        0.0000        0.0000       40.0000");
  const auto out = cap.listing();
  const std::vector<std::string> want = {
      "", " ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:", "",
      "   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  1.00",
      "   b) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))/2 and io(i+1)<isum*ci  ci =  0.20", ""};
  EXPECT_EQ(out, want);
}

// The gap of 0.08 fails condition a, whose limit is 0.1 x 0.5 = 0.05. It meets condition b, being
// below 0.1 with an intensity of 10 under 0.2 x 100 = 20, so slots 1 and 2 merge to 110.
TEST_F(OutputFiles, PowFileHoldsEverySlotAndTheCdrTemplate) {
  auto& ph = tables::Phase_Tables(1);
  tables::Phase_Pattern_Tables(1, 1).Brind = 0.5f;  // condition a needs a gap below 0.05
  slot(1, 1, 0, 0, 0.1f, 20.00f, 100.0f, 3.0f);
  slot(2, 1, 1, 0, 0.1f, 20.08f, 10.0f, 4.0f);  // weaker than 0.2 x 100: condition b
  slot(3, 1, 1, 1, 0.1f, 30.00f, 40.0f, 2.0f);
  ph.Jvi = 12;
  {
    test::Capture cap;
    ii::Write_Int_File(3, 1, 1);
  }
  auto l = lines_of(base + ".pow");
  ASSERT_EQ(l.size(), 3u);
  // In this file both members of a group carry the total, the multiplicity 6, the member count 2
  // and the same mark; a reflection on its own has 0 for both count and mark.
  EXPECT_EQ(l[0], "   1   0   0        110.0000  6  2    1      20.000    4.00000");
  EXPECT_EQ(l[1], "   1   1   0        110.0000  6  2    1      20.080    2.82843");
  EXPECT_EQ(l[2], "   1   1   1         40.0000  6  0    0      30.000    2.30940");
  const auto c = lines_of(base + ".cdr");
  // Guards the fixed indices below and the subtraction from size() used for the closing lines.
  ASSERT_GE(c.size(), 10u);
  EXPECT_EQ(c[2], "  4.0000  4.0000  4.0000   90.00   90.00   90.00");
  EXPECT_EQ(c[4], "-1");
  EXPECT_EQ(c[6], pad("X,Y,Z", 50));
  EXPECT_EQ(c[c.size() - 4], "  7   22     <--- Put here the correct numbers");
  EXPECT_EQ(c.back(), "&CONTROL  IPOW=1, RVMIN=1 /");
  // Jvi -12: the mark on the first member of each group, the width after d.
  slot(1, 1, 0, 0, 0.1f, 20.00f, 100.0f, 3.0f);
  // The slots are loaded again so that the second run does not depend on what the first left in
  // the arrays.
  slot(2, 1, 1, 0, 0.1f, 20.08f, 10.0f, 4.0f);
  slot(3, 1, 1, 1, 0.1f, 30.00f, 40.0f, 2.0f);
  ph.Jvi = -12;
  {
    test::Capture cap;
    ii::Write_Int_File(3, 1, 1);
  }
  l = lines_of(base + ".pow");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "   1   0   0        110.0000  6  2    1      20.000    4.00000     0.10000");
  EXPECT_EQ(l[1], "   1   1   0        110.0000  6  2    0      20.080    2.82843     0.10000");
  // With the negative Jvi a reflection on its own is marked 1 as well, as it is the first of its
  // group, though its member count stays 0.
  EXPECT_EQ(l[2], "   1   1   1         40.0000  6  0    1      30.000    2.30940     0.10000");
}

TEST_F(OutputFiles, TimeOfFlightIsWrittenLastToFirst) {
  tables::Phase_Tables(1).Jvi = 11;
  tables::Pattern_Tables(1).Uni = 1;
  tables::Phase_Pattern_Tables(1, 1).Jtyp = -1;
  // The file shows half of this value, sin 75° = 0.96593, where the angular case has the
  // wavelength.
  tables::Global_Parameters.Value(9, 1) = 2.0f * math::Sin_Degrees(75.0f);  // 2 sin θ of a 150° bank
  // The gap of 5 is below (10 + 10) / 2 = 10, so slots 1 and 2 merge to 30 + 50 = 80, with σ =
  // sqrt(4² + 3²) = 5.
  slot(1, 1, 1, 1, 10.0f, 6995.0f, 30.0f, 4.0f);  // merges with the next
  slot(2, 1, 1, 0, 10.0f, 7000.0f, 50.0f, 3.0f);
  slot(3, 1, 0, 0, 10.0f, 9000.0f, 100.0f, 5.0f);
  {
    test::Capture cap;
    ii::Write_Int_File(3, 1, 1);
  }
  const auto l = lines_of(base + "1_cltr.int");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[2], "  0.96593   0  -2");
  // Last to first, the member (-1) before its group total.
  EXPECT_EQ(l[3].substr(0, 44), "   1   0   0       100.00000         5.00000");
  // The groups are reversed but the order inside this one is not: slot 3 comes first, then slot 1,
  // then slot 2 with the total. The 44 characters compared are the three indices of 4 and two
  // fields of 16.
  EXPECT_EQ(l[4].substr(0, 44), "   1   1   1        -1.00000         4.00000");
  EXPECT_EQ(l[5].substr(0, 44), "   1   1   0        80.00000         5.00000");
}

}  // namespace
