// The .mic file: header by pattern kind, the averages and spreads of the
// per-reflection sizes and strains (fed by a recorder in place of the line
// writer), the "cannot be calculated" blocks, and no file without a writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "refinement/results/microstructure_file.h"
#include "refinement/results/microstructure_file.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Mic_Job {
  test::Final_Job job{100, {{11.0f, 0.1f, 50, 1, 0, 0}, {12.0f, 0.1f, 50, 1, 1, 0}, {13.0f, 0.1f, 50, 1, 1, 1}}};
  test::Listing_Files files;
  std::string dir = std::string(QV_TEST_OUTPUT_DIR) + "/mic_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string code = dir + "/job";
  Mic_Job() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tables::Run_File_Names.File_Code() = code.c_str();
    tables::Pattern_Tables(1).Res = 1;
    tables::Phase_Pattern_Tables(1, 1).Npr = 7;
  }
  ~Mic_Job() { results::Microstructure_Line_Writer = nullptr; }
  void run() {
    results::Write_Microstructure_Header(1, 1);
    for (int j = 1; j <= 3; ++j) results::Write_Microstructure_Line(1, 1, j);
    results::Write_Microstructure_Closing(1, 1);
  }
};

}  // namespace

// Sizes 100, 200, 300 and strains 10, 20, 40: the averages and the spreads
// sqrt(<v^2> - <v>^2) (numpy's mean and std: 200, 81.65; 23.3333, 12.4722).
TEST(MicrostructureFile, AveragesAndSpreads) {
  Mic_Job m;
  const double size[3] = {100, 200, 300}, strain[3] = {10, 20, 40};
  results::Microstructure_Line_Writer = [&](int, int, int j, results::Microstructure_Sums& s, int& fs, int& fe) {
    s.size += size[j - 1];
    s.size2 += size[j - 1] * size[j - 1];
    s.strain += strain[j - 1];
    s.strain2 += strain[j - 1] * strain[j - 1];
    fs = fe = 0;
  };
  m.run();
  const auto got = lines_of(m.code + "1.mic");
  ASSERT_GE(got.size(), 53u);
  EXPECT_EQ(got[0], "!  MICRO-STRUCTURAL ANALYSIS FROM QUORVANE (still under development!)");
  EXPECT_EQ(got[2], "!  Pattern No:  1 Phase No:   1 Corundum" + std::string(22, ' '));
  EXPECT_EQ(got[3], "!  Code of PCR-file: " + m.code);
  EXPECT_EQ(got.size(), 54u);
  EXPECT_EQ(got[51], "");
  EXPECT_EQ(got[52], "  Average apparent size   and standard deviation (anisotropy):    200.00 (    81.65)");
  EXPECT_EQ(got[53], "  Average maximum strain and standard deviation (anisotropy):   23.3333 (  12.4722)");
  EXPECT_EQ(results::Current_Microstructure_Sums().size_count, 3);
}

TEST(MicrostructureFile, CannotBeCalculatedAndTimeOfFlight) {
  Mic_Job m;
  results::Microstructure_Line_Writer = [](int, int, int, results::Microstructure_Sums&, int& fs, int& fe) {
    fs = fe = 1;
  };
  tables::Pattern_Tables(1).Uni = 1;
  m.run();
  const auto got = lines_of(m.code + "1.mic");
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(got[0], "!   Microstructural analysis not available at present for T.O.F.");
  EXPECT_EQ(got[2], "  Average apparent size cannot be calculated (no size broadening)! ");
  EXPECT_EQ(got[4], "                    (2) No size parameter has been refined");
  EXPECT_EQ(got[7], "  Average apparent strain cannot be calculated! ");
  EXPECT_EQ(got[9], "                    (2) No strain parameter has been refined");
  // Energy dispersive: no header lines.
  tables::Pattern_Tables(1).Uni = 2;
  tables::Phase_Pattern_Tables(1, 1).Npr = 5;
  m.run();
  EXPECT_TRUE(lines_of(m.code + "1.mic").empty());
}

TEST(MicrostructureFile, NoWriterNoFileAndAListingLine) {
  Mic_Job m;
  m.run();
  EXPECT_FALSE(std::filesystem::exists(m.code + "1.mic"));
  const auto out = m.files.lines(7);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rfind(" => No microstructure file (.mic): its reflection lines are not built yet.", 0), 0u);
}
