// The input file's command line read back by Pul_Varo's own option reader:
// the same instrument, numors, directory, monitor, format and adding mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plotter/datafiles/numor_range.h"
#include "retrieval/retrieval_options.h"

namespace {

namespace df = qv::datafiles;
namespace rt = qv::retrieval;

TEST(PulVaroRoundTrip, TheLineParsesIntoTheSameOptions) {
  df::Pul_Varo_Options o;
  o.instrument = "Y5R";
  // The reader wants the directory to be there.
  const auto dir = std::filesystem::absolute("pulvaro nd 1");
  std::filesystem::create_directories(dir);
  o.directory = dir.string() + "/";
  o.first = 123456;
  o.last = 123460;
  o.monitor = 10000;
  o.format = 2;
  o.add_mode = 2;
  o.block = 3;
  rt::Reset_Retrieval_Options();
  int error = 1;
  rt::Read_Retrieval_Options(df::Pul_Varo_Command_Line(o), error);
  ASSERT_EQ(error, 0) << df::Pul_Varo_Command_Line(o);
  const auto& r = rt::Options;
  EXPECT_EQ(r.instrument.substr(0, 3), "Y5R");
  ASSERT_EQ(r.n_blocks, 1);
  EXPECT_EQ(r.numor_first[0], 123456);
  EXPECT_EQ(r.numor_last[0], 123460);
  EXPECT_EQ(r.data_dir, dir.string() + "/");
  EXPECT_FLOAT_EQ(r.norm_value, 10000.0f);
  EXPECT_EQ(r.output_format, 2);
  EXPECT_TRUE(r.add_numors);
  EXPECT_EQ(r.add_block, 3);
  std::filesystem::remove_all(dir);
}

}  // namespace
