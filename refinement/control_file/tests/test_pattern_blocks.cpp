// The instrument and background block of a pattern: zero-shift line and
// bank angle, profile-10 lines, microabsorption, background profiles and
// coefficients, and the VARY and FIX keywords.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <fstream>
#include <sstream>

#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/tables/job_tables.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Global_Parameters;
using tables::Pattern_Tables;

namespace {

class PatternBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    control_file::Read_Head_Only = true;
    control_file::Set_IRF_Reader({});
  }
  void TearDown() override { scratch_.reset(); }
  std::unique_ptr<Scratch_Directory> scratch_;
};

// One pattern of scattering variable `uni` (1 time of flight, 2 energy),
// profile `npr`, background kind `nba`, with `vary` after the instrument line
// and `block` after the count of refined parameters.
std::string tof_job(int uni, int npr, int nba, const std::string& vary, const std::string& block) {
  const std::string job = " 0 " + std::to_string(npr) + " 1 " + std::to_string(nba) + " 0 0 0 0 0 0 0 0 0 0 0 " +
                          std::to_string(uni) + " 0 0 0";
  return single_job(job, "0\n" + block, " 40 8 2" + vary, " 5 0.1 1 1 1 1 1000 5 20000 0 0");
}

float g(int slot) { return Global_Parameters.Value(slot, 1); }
float c(int slot) { return Global_Parameters.Code(slot, 1); }

void expect_read(const Reading& r) {
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
}

}  // namespace

TEST_F(PatternBlocks, BankAngleAsTwoThetaOrAsTwoSinTheta) {
  // 150 degrees: slot 9 becomes 2 sin(75 deg); 1.9 is 2 sin(theta) already,
  // 2 asin(0.95) = 143.61026 degrees. The bank-angle codeword is 0 after
  // reading whatever the file says.
  expect_read(read_text(tof_job(1, 9, 0, "", " 0 0 7000 0 0 0 150 5.0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n")));
  EXPECT_NEAR(g(9), 1.9318517f, 1e-6);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Bank_Two_Theta, 150.0f);
  EXPECT_EQ(c(9), 0.0f);
  expect_read(read_text(tof_job(1, 9, 0, "", " 0 0 7000 0 0 0 1.9 5.0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n")));
  EXPECT_FLOAT_EQ(g(9), 1.9f);
  EXPECT_NEAR(Pattern_Tables(1).Bank_Two_Theta, 143.61026f, 2e-5);
  EXPECT_EQ(c(9), 0.0f);
  // Exactly 2.0 counts as 2 sin(theta): 2theta 180.
  expect_read(read_text(tof_job(1, 9, 0, "", " 0 0 7000 0 0 0 2.0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n")));
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Bank_Two_Theta, 180.0f);
}

TEST_F(PatternBlocks, EnergyDispersiveConstantFromHc) {
  // Reference values: hc from scipy.constants over 2 sin(theta), made by
  // tests/data/gen_ed_reference.py.
  std::ifstream in(QV_TEST_DATA_DIR "/ed_reference.txt");
  ASSERT_TRUE(in) << "ed_reference.txt";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string bank;
    double ste1 = 0;
    s >> bank >> ste1;
    expect_read(read_text(tof_job(2, 7, 0, "", " 0 0 0 0 0 0 " + bank + " 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n")));
    EXPECT_NEAR(g(2), ste1, 1e-6 * ste1) << bank;
    EXPECT_FLOAT_EQ(Pattern_Tables(1).Total_Dtt1, g(2)) << bank;
    ++cases;
  }
  EXPECT_GE(cases, 2);
  // With 2 sin(theta) below 0.001 StE1 stays 0.
  expect_read(read_text(tof_job(2, 7, 0, "", " 0 0 0 0 0 0 0.0005 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(g(2), 0.0f);
}

TEST_F(PatternBlocks, FourierCoefficientsEndAtAComment) {
  const std::string pairs = " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 7 8 9 10 11 12\n 0 0 0 0 0 0\n";
  // Followed by a comment: 12 coefficients, the comment consumed.
  expect_read(read_text(tof_job(1, 9, -4, "", " 0 0 7000 0 0 0 150 0 0\n" + pairs + "! end\n")));
  EXPECT_EQ(g(25), 12.0f);
  EXPECT_EQ(g(26), 0.0f);
  // Followed by data: 18.
  expect_read(read_text(tof_job(1, 9, -4, "", " 0 0 7000 0 0 0 150 0 0\n" + pairs +
                                                  " 13 14 15 16 17 18\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(g(31), 18.0f);
  // Chebychev: the second test is made after a comment too, and its pair goes
  // to slots 32 to 37.
  expect_read(read_text(tof_job(1, 9, -5, "", " 0 0 7000 0 0 0 150 0 0\n" + pairs +
                                                  "! no third pair\n 19 20 21 22 23 24\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(g(26), 0.0f);
  EXPECT_EQ(g(32), 19.0f);
}

TEST_F(PatternBlocks, BackgroundProfilesAndTheirCodes) {
  // MORE 3: microabsorption first, then two profiles; no "Codes" line: the
  // line read to look for it is read again as the first background line.
  expect_read(read_text(tof_job(1, 9, 0, "", " 0 0 7000 0 0 0 150 0 3\n 0.5 0 1 0 0.2 0\n 2 1.5 2.5\n 0 0\n"
                                             " 100 1 2 3 4 5\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(g(10), 0.5f);
  EXPECT_EQ(g(292), 2.5f);
  EXPECT_EQ(g(14), 100.0f);
  EXPECT_TRUE(Pattern_Tables(1).Background_Profile_Codes[1].is_blank());
  // With the "Codes" line the codes are read.
  expect_read(read_text(tof_job(1, 9, 0, "", " 0 0 7000 0 0 0 150 0 2\n 2 1.5 2.5\n 0 0\n! Codes of files\nbkA bkB\n"
                                             " 100 1 2 3 4 5\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(Pattern_Tables(1).Background_Profile_Codes[2].trimmed(), "bkB");
  EXPECT_EQ(g(14), 100.0f);
}

TEST_F(PatternBlocks, VaryAndFixKeywords) {
  // "dtt1t" holds "dtt1": slots 2 and 5 are freed; "Zt" matches only in that
  // case; a codeword already set (31.00) is left; FIX wins over VARY.
  expect_read(read_text(tof_job(1, 10, 0, "\nVARY dtt1t zt xcross zero\nFIX xcross",
                                " 0 0 7000 31.0 0 0 150 0 0\n 0 1 0 0 0\n 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(c(1), 1.0f);
  EXPECT_EQ(c(2), 31.0f);
  EXPECT_EQ(c(5), 1.0f);
  EXPECT_EQ(c(4), 0.0f);
  EXPECT_EQ(c(7), 0.0f);
  expect_read(read_text(tof_job(1, 10, 0, "\nVARY Zt back_3\nFIX Microabs",
                                " 0 0 7000 0 0 0 150 0 1\n 0 1 0 0 0\n 0 0 0 0 0\n 0.5 1 1 1 0.2 1\n"
                                " 0 0 0 0 0 0\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(c(4), 1.0f);
  EXPECT_EQ(c(11), 0.0f);
  EXPECT_EQ(c(16), 1.0f);
  EXPECT_EQ(c(17), 0.0f);
}

TEST_F(PatternBlocks, AnalyticBackgroundDefaults) {
  // Nba 1 with four zeros ends with slot 14 = 1.0; the additional Debye-like
  // coefficients of Nba -1 below 1e-5 become 1.0.
  expect_read(read_text(tof_job(1, 9, 1, "", " 0 0 7000 0 0 0 150 0 0\n 0 0 0 0\n 0 0 0 0\n")));
  EXPECT_EQ(g(14), 1.0f);
  expect_read(read_text(tof_job(1, 9, -1, "", " 0 0 7000 0 0 0 150 0 0\n 1 0 0 0 0 0\n 0 0 0 0 0 0\n"
                                              " 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0.5 0 0 0 0\n 0 0 0 0 0 0\n")));
  EXPECT_EQ(g(32), 1.0f);
  EXPECT_EQ(g(33), 0.5f);
  EXPECT_EQ(g(37), 1.0f);
}
