// The reflection files of the phase pass against committed files: the .out
// list in layouts O2, N2 and S2, the Fourier file for Fou 1, -1, 2 and 4,
// the reflection file for Hkl 1, 2, -2, 4 and 5; with their headers checked
// by hand and Hkl 10 writing nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "platform/runtime/units.h"
#include "refinement/results/reflection_pass.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
using qv::test::Final_Job;
using qv::test::Peak;

namespace {

auto& R = dimensions::Refinement_Arrays;

// 61 reflections of phase 1 between 10.2 and 13.2 degrees, FF = 100 + 7.5 r
// (tests/data/read_hkl.py knows the same rule).
std::vector<Peak> peaks61() {
  std::vector<Peak> p;
  for (int r = 1; r <= 61; ++r)
    p.push_back({10.2f + 0.05f * static_cast<float>(r - 1), 0.04f, 100.0f + 7.5f * static_cast<float>(r), r % 7,
                 (r / 7) % 5, r % 3});
  return p;
}

struct Scratch {
  std::string path;
  int unit;
  // Named after the test too: CTest runs the tests of this program side by
  // side, and two of them write a file of the same name.
  Scratch(int u, const std::string& name)
      : path(std::string(QV_TEST_OUTPUT_DIR) + "/" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name),
        unit(u) {
    runtime::Open_Unit(unit, path, {runtime::File_Status::Replace, runtime::File_Action::Write});
  }
  std::string text() {
    runtime::Close_Unit(unit);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

std::vector<std::string> lines_of(const std::string& t) {
  std::vector<std::string> out;
  std::stringstream s(t);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

void expect_golden(const std::string& text, const std::string& name) {
  const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name;
  if (std::getenv("QV_REGEN_REFLECTION_FILES")) {
    std::ofstream(path) << text;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(text, ss.str()) << name;
}

Final_Job job61(int npr) {
  Final_Job job(400, peaks61());
  tables::Pattern_Tables(1).Thmax = 13.99f;
  tables::Phase_Pattern_Tables(1, 1).Npr = npr;
  for (int r = 1; r <= job.nref; ++r) {
    R.HALFG(r, 1) = 0.03f;
    R.HALFL(r, 1) = 0.05f;
    R.GAM(r, 1) = 0.4f;
    R.BSFA(r, 1) = 0.25f * R.ASFA(r, 1);
    R.FHASEN(r, 1) = 0.01f * static_cast<float>(r);
  }
  tables::Phase_Parameters.Value(1, 17, 1) = 0.3f;  // eta0
  tables::Phase_Parameters.Value(1, 15, 1) = 0.01f; // X
  tables::Phase_Parameters.Value(1, 49, 1) = 0.5f;  // right eta0
  tables::Cycle_Cell_Tables.Stored_Cell(1, 1) = {4.7589f, 4.7589f, 12.991f, 90.0f, 90.0f, 120.0f};
  // Observed counts 5 % above the calculated peaks.
  for (int i = 1; i <= job.npts; ++i) R.Y(i, 1) = 10.0f + 1.05f * (R.YC(i, 1) - 10.0f);
  return job;
}

const std::string O2_Header = "   No.  Code     H   K   L  Mult      Hw      ETA/M    "
                              "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR";

TEST(ReflectionFiles, ListLayouts) {
  struct Case {
    int npr;
    const char* golden;
  } cases[] = {{5, "list_O2.out"}, {7, "list_N2.out"}, {11, "list_S2.out"}};
  for (const auto& c : cases) {
    Final_Job job = job61(c.npr);
    test::Listing_Files files;
    const auto s = results::Write_Phase_Reflections(1, 1);
    EXPECT_EQ(s.listed, 61);
    std::string all;
    const auto out = files.lines(7);
    for (const auto& l : out) all += l + "\n";
    expect_golden(all, c.golden);
    EXPECT_EQ(all.find("NaN"), std::string::npos) << c.golden;
    // The header before reflections 1 and 61.
    int headers = 0;
    for (const auto& l : out)
      if (l.rfind("   No.  Code", 0) == 0) ++headers;
    EXPECT_EQ(headers, 2) << c.golden;
    if (c.npr == 5) {
      EXPECT_EQ(out[1], " " + std::string(110, '-'));
      EXPECT_EQ(out[2], " Pattern#  1 Phase No:   1 Phase name: Corundum                      ");
      EXPECT_EQ(out[4], "");
      EXPECT_EQ(out[5], O2_Header);
      EXPECT_EQ(out[6], "");
    }
  }
}

TEST(ReflectionFiles, FourierFiles) {
  for (int fou : {1, -1, 2, 4}) {
    Final_Job job = job61(5);
    tables::Pattern_Tables(1).Fou = fou;
    test::Listing_Files files;
    Scratch f(9, "fou.txt");
    results::Write_Phase_Reflections(1, 1);
    const std::string t = f.text();
    expect_golden(t, "fourier_" + std::to_string(fou) + ".fou");
    const auto l = lines_of(t);
    ASSERT_EQ(l.size(), 62u) << fou;
    EXPECT_EQ(l[0], " Phase no.:   1 Corundum                      ");
    if (fou == 4) {
      // F' = |F| / f and |F| = sqrt(A^2 + B^2) with the divisor 1.
      const auto v = results::Calc_Reflection_Intensity(1, 1, 1);
      const double F = std::sqrt(R.ASFA(1, 1) * R.ASFA(1, 1) + R.BSFA(1, 1) * R.BSFA(1, 1));
      EXPECT_NEAR(std::stod(l[1].substr(12, 12)), F / v.f, 1e-4);
      EXPECT_NEAR(std::stod(l[1].substr(24, 12)), F, 1e-4);
      EXPECT_NEAR(std::stod(l[1].substr(36, 12)), 0.01 * 57.29578, 1e-4);
    }
  }
}

TEST(ReflectionFiles, ReflectionFiles) {
  for (int hkl : {1, 2, -2, 4, 5}) {
    Final_Job job = job61(5);
    tables::Pattern_Tables(1).Hkl = hkl;
    test::Listing_Files files;
    Scratch f(10, "hkl.txt");
    results::Write_Phase_Reflections(1, 1);
    const std::string t = f.text();
    expect_golden(t, "reflections_" + std::to_string(hkl) + ".hkl");
    const auto l = lines_of(t);
    if (hkl == -2) {
      EXPECT_EQ(l[0], ">  h   k   l          Fwhm         F2 ");
      EXPECT_EQ(t.find(">Phase no.: "), std::string::npos);
      EXPECT_EQ(l.size(), 62u);
    } else {
      EXPECT_EQ(l[0], ">Phase no.:   1 Corundum            61 reflections, N&T:        0    0.00    (The # of eff. "
                      "reflections may be lower)");
      EXPECT_EQ(l[1], "!  SPGR: R -3 c;  CELL:      4.75890     4.75890    12.99100    90.00000    90.00000   120.00000");
    }
    if (hkl == 2) {
      EXPECT_EQ(l[2], "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
      EXPECT_EQ(std::stod(l[3].substr(54, 12)), 107.5);  // F2 of reflection 1 is its FF
    }
  }
}

TEST(ReflectionFiles, HklTenWritesNothing) {
  Final_Job job = job61(5);
  tables::Pattern_Tables(1).Hkl = 10;
  test::Listing_Files files;
  Scratch f(10, "hkl10.txt");  // whatever unit 10 is connected to stays empty
  results::Write_Phase_Reflections(1, 1);
  EXPECT_EQ(f.text(), "");
}

}  // namespace

// Fou 6: the MEM data set announces as many reflections as it holds (one
// line per first-wavelength reflection of the phase in range); Fou -6 writes
// the header alone and announces none.
TEST(ReflectionFiles, MemDataSetAnnouncesItsReflections) {
  for (int fou : {6, -6}) {
    SCOPED_TRACE(fou);
    Final_Job job = job61(5);
    tables::Pattern_Tables(1).Fou = fou;
    test::Listing_Files files;
    Scratch f(9, "fou.txt");
    results::Write_Phase_Reflections(1, 1);
    (void)f.text();
    const int want = fou == 6 ? 61 : 0;
    EXPECT_EQ(tables::Integrated_Intensity_Tables(1, 1).NREF1, want);
    std::ifstream in(std::string(tables::Run_File_Names.File_Code().trimmed()) + "_dys.mem");
    ASSERT_TRUE(in);
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);) l.push_back(s);
    std::size_t at = 0;
    while (at < l.size() && l[at] != "# NREF1") ++at;
    ASSERT_LT(at + 1, l.size());
    EXPECT_EQ(std::stoi(l[at + 1]), want);
    int records = 0;
    for (const auto& s : l) {
      std::istringstream t(s);
      int h, k, m;
      double a, b, c;
      if (s.size() == 48 && t >> h >> k >> m >> a >> b >> c) ++records;
    }
    EXPECT_EQ(records, want);
  }
}
