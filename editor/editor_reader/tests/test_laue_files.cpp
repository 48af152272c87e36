// The Laue block: every spectrum model, absorption and efficiency lines, the
// keywords and their slot rules, the name table sized for every pattern, the
// refusals.
#include <gtest/gtest.h>

#include "editor/editor_reader/tests/reader_support.h"

namespace em = qv::editor_model;
using editor_reader_test::Reader_Fixture;

namespace {

// The tests run a read through the fixture and then look at the global tables, so P is a reference
// to shared state that outlives a single read.
auto& P = em::Pattern_Tables;
int J_Cry() { return em::Job_Controls.Cry; }

// A layout-B Laue job (Uni 10) whose Laue block is `block`.
std::string laue_job(const std::string& block) {
  // The block goes between the second flag line and the cycle line with no separator added, so
  // `block` has to end in a newline. The closing 0 is the count of refined parameters.
  return "Laue\n"
         "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0  10   0   0   0\n"
         "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n" +
         block + "  3 0.1 1 1 1 1 0 0 0 0 0\n   0\n";
}

// An outcome without messages gives an empty string, so streaming it into a failed assertion does
// not index an empty vector.
std::string first_line(const editor_reader_test::Outcome& o) { return o.lines.empty() ? "" : o.lines[0]; }

TEST(LaueFiles, TabulatedSpectrumAbsorptionEfficiencyAndKeywords) {
  Reader_Fixture f;
  f.file("a.int");
  f.file("b.int");
  // The header asks for 2 reflection files, 3 spectrum points, absorption kind 2 and efficiency
  // kind 1. The comment lines among the names must not be counted as names.
  const auto o = f.read(laue_job("   2   3   2   1  0.0 0.8 0.000001\n"
                                 "! names\n   a.int\n  # indented comment\n b.int\n"
                                 "VARY eff_15 abs_2 multiphase flux_2\n"
                                 "FIX flux_5 abs_11\n"
                                 " 0.5 10 0\n 1.0 20 -2\n 1.5 30 0\n"
                                 " 1 2 3 4 5 6\n 0.1 0 0 0 0 0\n"
                                 " 11 12 13 14 15 16\n 17 18 19 20 21 22\n"));
  ASSERT_EQ(o.code, 0) << first_line(o);
  EXPECT_EQ(J_Cry(), 1);
  // The step given is 0.000001, and the reader puts 0.01 in place of one so small.
  EXPECT_FLOAT_EQ(P.Delta_SinT_Lamb(1), 0.01f);
  EXPECT_EQ(em::Laue_File_Names(1, 1).trimmed(), "a.int");
  EXPECT_EQ(em::Laue_File_Names(2, 1).trimmed(), "b.int");
  EXPECT_FLOAT_EQ(P.Lambda_min(1), 0.5f);
  EXPECT_FLOAT_EQ(P.Lambda_max(1), 1.5f);
  // Spectrum point n sits in slot 40 + n, so the second row, 1.0 20 -2, gives value 20 and code -2
  // to slot 42. The wavelength limits come from the first and last rows.
  EXPECT_FLOAT_EQ(P.Global_Param_Value(42, 1), 20.0f);
  // flux_2 frees slot 41, keeps -2 of slot 42; abs_2 sets 17, 18, 29, 30.
  EXPECT_FLOAT_EQ(P.Global_Param_Code(41, 1), 1.0f);
  EXPECT_FLOAT_EQ(P.Global_Param_Code(42, 1), -2.0f);
  for (int s : {17, 18, 29, 30}) EXPECT_FLOAT_EQ(P.Global_Param_Code(s, 1), 1.0f) << s;
  EXPECT_FLOAT_EQ(P.Global_Param_Code(19, 1), 0.0f);
  // Pseudo-spherical absorption: values and codes of 13 to 18.
  EXPECT_FLOAT_EQ(P.Global_Param_Value(18, 1), 6.0f);
  EXPECT_FLOAT_EQ(P.Global_Param_Code(13, 1), 0.1f);
  // eff_15: slots 1 to 11 freed, not 12.
  EXPECT_FLOAT_EQ(P.Global_Param_Value(12, 1), 22.0f);
  // The two efficiency rows carry twelve values, 11 to 22, and no codes, so the 1 here can only
  // come from the VARY keyword.
  EXPECT_FLOAT_EQ(P.Global_Param_Code(11, 1), 1.0f);
  EXPECT_FLOAT_EQ(P.Global_Param_Code(12, 1), 0.0f);
  EXPECT_TRUE(P.Laue_Multiphase(1));
  // FIX flux_5 clears 45 to 300; nothing below.
  EXPECT_FLOAT_EQ(P.Global_Param_Code(45, 1), 0.0f);
  EXPECT_FLOAT_EQ(P.Global_Param_Code(42, 1), -2.0f);
}

TEST(LaueFiles, ChebychevAndHistogramSpectra) {
  {
    std::string rows;
    for (int r = 0; r < 10; ++r) rows += " 1 2 3 4 5 6\n";
    Reader_Fixture f;
    // One row is 13 characters long with its newline, so the substring of 4 * 13 keeps exactly
    // four whole rows. The ten rows before the absorption lines hold 60 values, which fill slots
    // 41 to 100.
    const auto o = f.read(laue_job("   0   1   1   0  0.0 0.8 0.02\n 0.5 3.5 1.0\n" + rows +
                                   " 1 2 3 4\n 1 0 0 0\n" + rows.substr(0, 4 * 13)));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_FLOAT_EQ(P.Lambda_max(1), 3.5f);
    EXPECT_FLOAT_EQ(P.Global_Param_Value(100, 1), 6.0f);
    EXPECT_FLOAT_EQ(P.Global_Param_Code(13, 1), 1.0f);
    EXPECT_FLOAT_EQ(P.Global_Param_Value(40, 1), 6.0f);
    EXPECT_FLOAT_EQ(P.Delta_SinT_Lamb(1), 0.02f);
  }
  {
    Reader_Fixture f;
    f.file("flux.his");
    // The file name is found by its keyword: the comment and the unrelated line ahead of
    // W_HISTOGRAM are passed over.
    const auto o = f.read(laue_job("   0   2   3   2  0.0 0.8 0.02\n! c\nsomething else\n  W_HISTOGRAM    flux.his\n"));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_EQ(P.Flux_Histogram_File(1).trimmed(), "flux.his");
  }
  {
    // A negative point count reads no table and leaves the limits 0.
    Reader_Fixture f;
    const auto o = f.read(laue_job("   0  -4   0   0  0.0 0.8 0.02\n"));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_FLOAT_EQ(P.Lambda_min(1), 0.0f);
    EXPECT_FLOAT_EQ(P.Lambda_max(1), 0.0f);
  }
}

TEST(LaueFiles, TheNameTableGrowsForALaterPattern) {
  Reader_Fixture f;
  for (const char* n : {"a.int", "b.int", "c.int"}) f.file(n);
  // This first read sizes the table for one name. The second read, in the same process, needs
  // three and must not rely on the size it finds.
  ASSERT_EQ(f.read(laue_job("   1   0   0   0  0.0 0.8 0.02\na.int\n")).code, 0);
  const auto o = f.read(laue_job("   3   0   0   0  0.0 0.8 0.02\na.int\nb.int\nc.int\n"));
  ASSERT_EQ(o.code, 0) << first_line(o);
  // The test asks for at least 3, so the table may be larger than the pattern needs.
  EXPECT_GE(em::Laue_File_Names.extent(1), 3);
  EXPECT_EQ(em::Laue_File_Names(3, 1).trimmed(), "c.int");
}

TEST(LaueFiles, Refusals) {
  // The points have slots 41 to 300, which makes 260, so 261 is the smallest count to be refused.
  // No rows follow, as the count alone must stop the reading.
  std::string many = "   0 261   0   0  0.0 0.8 0.02\n";
  // An empty `line` marks the case whose file is cut short; its message is spelled out in the loop
  // below.
  const struct {
    std::string block;
    std::string line;
  } cases[] = {
      {"   1   0   0   0  0.0 0.8 0.02\nmissing.int\n",
       " The LAUE reflection file: missing.int does not exist! -> Pattern#  1"},
      {"   2   0   0   0  0.0 0.8 0.02\na.int\n", ""},  // the file ends among the names
      {"   0   2   0   0  0.0 0.8 0.02\nW_HISTOGRAM nothing.his\n",
       " The F(L) histogram file: nothing.his does not exist! -> Pattern#  1"},
      {many, " Too many points of the tabulated incident spectrum:     261 (at most 260) -> Pattern#  1"},
      {"  -1   0   0   0  0.0 0.8 0.02\n", " A negative number of Laue reflection files:      -1 -> Pattern#  1"},
  };
  for (const auto& c : cases) {
    Reader_Fixture f;
    f.file("a.int");
    std::string pcr = laue_job(c.block);
    // The cut falls right after the first name, six characters with its newline, so the file ends
    // where the second of two names is due. Without it the cycle line would stand in that place.
    if (c.line.empty()) pcr = pcr.substr(0, pcr.find("a.int\n") + 6);
    const auto o = f.read(pcr);
    EXPECT_EQ(o.code, 100) << c.block;
    if (c.line.empty())
      EXPECT_EQ(o.lines, std::vector<std::string>{" Error reading the names of Laue reflections files of pattern   1"});
    else
      EXPECT_EQ(o.lines, std::vector<std::string>{c.line});
  }
}

}  // namespace
