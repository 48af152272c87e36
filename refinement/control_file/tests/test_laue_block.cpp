// The block of a single-crystal or Laue pattern (Uni 10): the VARY and FIX
// keywords on the global codewords, the histogram limits, the intensity-file
// and histogram-file checks, the bound on histogram points and the writer's
// two headers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "refinement/control_file/laue_block.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/tables/job_tables.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Global_Parameters;
using tables::Pattern_Tables;

namespace {

// The intensity and histogram files named by the blocks exist before each test, so a missing-file
// error can come only from a name a test chose for that purpose.
class LaueBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    control_file::Read_Head_Only = true;
    control_file::Set_IRF_Reader({});
    write_file("a.int", "x\n");
    write_file("b.int", "x\n");
    write_file("c.int", "x\n");
    write_file("flux.his", "x\n");
  }
  void TearDown() override { scratch_.reset(); }
  std::unique_ptr<Scratch_Directory> scratch_;
};

// One Uni 10 pattern with `block` in place of the instrument line.
Reading laue(const std::string& block) {
  // Cry is 1 and Uni 10, the 15th and 16th numbers of the job line. The cycle line has no scan
  // range, as the block gives the limits of the pattern.
  return read_text(single_job(" 1 5 1 0 0 0 0 0 0 0 0 0 0 0 1 10 0 0 0", "0\n", block, " 5 0.1 1 1 1 1"));
}

// The codeword of one global slot of pattern 1, as the last reading left it.
float c(int slot) { return Global_Parameters.Code(slot, 1); }

const std::string Zero_Rows = " 0 0 0 0 0 0\n 0 0 0 0 0 0\n";

}  // namespace

// VARY name_k frees the first k parameters of a group, while FIX name_k fixes from the k-th to the
// end of the group.
TEST_F(LaueBlock, VaryAndFixKeywords) {
  // eff_20 frees at most slots 1 to 11; abs_3 then FIX abs_11.
  auto r = laue(" 1 0 1 1 0.05 0.8 0\n a.int\nVARY eff_20 abs_3 multiphase\nFIX abs_11\n 0.1 0.2 0.3 0.4\n 0 0 0 0\n" +
                Zero_Rows + Zero_Rows + Zero_Rows);
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(c(k), 1.0f) << k;
  EXPECT_EQ(c(12), 0.0f);
  // The absorption group has two sets of twelve slots, from 17 and from 29, and a keyword acts on
  // both. FIX abs_11 starts at 27 and 39, so it leaves these six free.
  for (int k : {17, 18, 19, 29, 30, 31}) EXPECT_EQ(c(k), 1.0f) << k;
  for (int k : {20, 26, 32, 38}) EXPECT_EQ(c(k), 0.0f) << k;
  EXPECT_TRUE(Pattern_Tables(1).Laue_Multiphase);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Step, 0.01f);  // Delta 0
  r = laue(" 1 0 1 0 0.05 0.8 0.02\n a.int\nVARY abs_12\nFIX abs_11\n 0.1 0.2 0.3 0.4\n 0 0 0 0\n" + Zero_Rows +
           Zero_Rows);
  ASSERT_EQ(r.code, 0);
  // VARY abs_12 frees 17 to 28 and 29 to 40; FIX abs_11 then takes back the last two of each set,
  // and abs_10 at 26 and 38 stays free.
  for (int k : {27, 28, 39, 40}) EXPECT_EQ(c(k), 0.0f) << k;
  for (int k : {26, 38}) EXPECT_EQ(c(k), 1.0f) << k;
  // FIX flux_59 fixes slots 99 to 300.
  std::string cheb = " 1 1 0 0 0.05 0.8 0.01\n a.int\nVARY flux_60\nFIX flux_59\n 0.8 3 1\n";
  for (int i = 0; i < 10; ++i) cheb += " 1 1 1 1 1 1\n";
  r = laue(cheb);
  ASSERT_EQ(r.code, 0);
  // Parameter flux_k sits in slot 40 + k, so flux_58 is slot 98, the last one FIX flux_59 leaves
  // alone.
  EXPECT_EQ(c(98), 1.0f);
  EXPECT_EQ(c(99), 0.0f);
  EXPECT_EQ(c(100), 0.0f);
}

TEST_F(LaueBlock, HistogramPointsAndFiles) {
  auto r = laue(" 3 5 0 0 0.05 0.8 0.01\n a.int\n! skipped\n b.int\n c.int\nVARY flux_3\n"
                " 0.8 10 0\n 1.0 20 21\n 1.5 30 0\n 2.0 40 0\n 3.0 50 0\n");
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  // The limits come from the first and last histogram points.
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda_min, 0.8f);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda_max, 3.0f);
  EXPECT_EQ(c(41), 1.0f);
  // VARY flux_3 covers this point too, but a codeword already given on its line is not replaced by
  // 1.
  EXPECT_EQ(c(42), 21.0f);  // not below 0.001: kept
  EXPECT_EQ(c(44), 0.0f);
  // The list counts from 0, so the third file is entry 2; the comment line between the names takes
  // no entry.
  EXPECT_EQ(tables::Laue_File_Names[1].size(), 3u);
  EXPECT_EQ(std::string(tables::Laue_File_Names[1][2].trimmed()), "c.int");
  // The W_HISTOGRAM search passes over ordinary lines.
  r = laue(" 1 2 0 0 0.05 0.8 0.01\n a.int\nsome line\nW_HISTOGRAM   flux.his\n");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(std::string(Pattern_Tables(1).Histogram_File.trimmed()), "flux.his");
  // Failures name the file and the pattern.
  r = laue(" 1 2 0 0 0.05 0.8 0.01\n a.int\nW_HISTOGRAM none.his\n");
  EXPECT_EQ(r.code, 100);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0], " The F(L) histogram file: none.his does not exist! -> Pattern#  1");
  r = laue(" 1 0 0 0 0.05 0.8 0.01\n missing.int\n");
  EXPECT_EQ(r.code, 100);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0], " The LAUE reflection file: missing.int does not exist! -> Pattern#  1");
  // Histogram points use slots 41 to 300, which makes 260; 261 is refused before any point is
  // read.
  r = laue(" 1 261 0 0 0.05 0.8 0.01\n a.int\n");
  EXPECT_EQ(r.code, 100);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0], " Too many histogram points (  261, at most 260 fit the global parameters) -> Pattern#  1");
}

TEST_F(LaueBlock, WriterHeaders) {
  auto& p = Pattern_Tables(1);
  // The table is shared with the other tests, so it is cleared before the writer is called without
  // a reading.
  p = {};
  p.Laue_Sets = 0;
  control_file::Control_File_Lines out;
  control_file::detail::Write_Laue_Block(out, 1);
  EXPECT_EQ(out.records[0], "!   Information about Monochromatic multiphasic single crystals");
  // Det_Eff alone changes between the two calls, and it turns the header from the monochromatic
  // wording to the Laue one.
  p.Det_Eff = 1;
  control_file::Control_File_Lines laue_out;
  control_file::detail::Write_Laue_Block(laue_out, 1);
  EXPECT_EQ(laue_out.records[0], "!   Information about Laue patterns");
}
