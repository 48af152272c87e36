#include "refinement/results/cycle_results.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "golden_jobs.h"
#include "listing_files.h"

using namespace qv;

namespace {

std::vector<std::string> read_lines(const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void expect_lines(const std::vector<std::string>& got, const std::string& golden) {
  const auto want = read_lines(golden);
  if (want.empty()) {
    for (const auto& l : got) std::printf("%s|%s\n", golden.c_str(), l.c_str());
  }
  EXPECT_EQ(got.size(), want.size()) << golden;
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    EXPECT_EQ(got[i], want[i]) << golden << " line " << i + 1;
  }
}

}  // namespace

// Byte for byte against the listings of gen_cycle_blocks.f90.
TEST(CycleResults, GoldenConstantWavelengthBlocks) {
  test::Job_Fixture job(6);
  test::Listing_Files files;
  test::golden_cw();
  test::golden_cw_solution(false);
  results::Write_Cycle_Results(3, 0);
  test::golden_cw_solution(true);
  results::Write_Cycle_Results(4, 123);
  for (const char* ext : {"out", "sum", "rpa"}) {
    const int unit = std::string(ext) == "out" ? 7 : std::string(ext) == "sum" ? 8 : 2;
    expect_lines(files.lines(unit), std::string("golden_cw.") + ext);
  }
  // SVALX keeps the true sigma of the occupancy the listings cap at 0.999999.
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.SVALX(6), 2.5f);
}

TEST(CycleResults, GoldenTimeOfFlightBlocks) {
  test::Job_Fixture job(5);
  test::Listing_Files files;
  test::golden_tof();
  test::golden_tof_solution(false);
  results::Write_Cycle_Results(3, 0);
  test::golden_tof_solution(true);
  results::Write_Cycle_Results(4, 123);
  for (const char* ext : {"out", "sum", "rpa"}) {
    const int unit = std::string(ext) == "out" ? 7 : std::string(ext) == "sum" ? 8 : 2;
    expect_lines(files.lines(unit), std::string("golden_tof.") + ext);
  }
  // The halved multiplier of the restored Cp is still halved after the convergence call.
  EXPECT_EQ(tables::Global_Parameters.Code(11, 1), 0.5f);
}
