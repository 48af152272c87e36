// The end-of-run listings: correlations against numpy, the inverse matrix,
// the parameter table, weight fractions with the Bragg block and the BRAG
// records, and the sequential file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/results/correlation_listing.h"
#include "refinement/results/weight_fractions.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

// Checks the end-of-run listings character by character: each test fills the global job tables and
// the arrays behind this alias, runs the calculation or writers concerned, and compares the
// results, the lines on units 7, 8 and 2, or the .seq file. The tables outlive a test, so each
// test starts by resetting the job data, directly or through two_phases. Where units are read
// back, the Listing_Files object is created before the writer runs and asked for its lines
// afterwards. Weight fractions are calculated first and then handed to the writer of the Bragg
// block.
auto& R = dimensions::Refinement_Arrays;

// Sizes the arrays for n parameters and sets the count the writers go by, so the two cannot
// disagree. The matrix elements are left to the caller. The value and sigma arrays get n + 1
// elements, as they have an element 0 besides parameters 1 to n.
void parameters(int n) {
  R.RJAC.allocate({n, n});
  R.NAMPAR.allocate({n});
  R.VX.allocate({n});
  R.VALX.allocate({n + 1}, 0);
  R.SVALX.allocate({n + 1}, 0);
  tables::Job_Controls.Number_Of_Refined_Parameters = n;
  for (int k = 1; k <= n; ++k) R.NAMPAR(k) = ("Par_" + std::to_string(k)).c_str();
}

// The start is clamped to the size, so a listing that came out too short gives an empty vector and
// a plain mismatch instead of an iterator past the end.
std::vector<std::string> since(const std::vector<std::string>& all, std::size_t from) {
  return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
}

TEST(Correlations, AgainstNumpy) {
  tables::Reset_Job_Data();
  // The data file holds n, then the n x n matrix row by row, then the number of expected lines,
  // then those lines word for word.
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/correlations.txt");
  int n = 0;
  in >> n;
  parameters(n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double v;
      in >> v;
      R.RJAC(i, j) = static_cast<float>(v);
    }
  int m = 0;
  in >> m;
  std::string line;
  // Reading the count leaves the rest of its line in the stream. Without this call the first
  // expected line would be empty and the last one would never be read.
  std::getline(in, line);
  std::vector<std::string> expected;
  for (int k = 0; k < m; ++k) {
    std::getline(in, line);
    expected.push_back(line);
  }
  tables::Job_Controls.Mat = 1;
  test::Listing_Files files;
  results::Write_Correlation_Listing();
  const auto out = files.lines(7);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[2], " => Parameters with Correlation greater that 50% ==>");
  EXPECT_EQ(since(out, 3), expected);  // 50 % left out, 51 %, -80 % and the flipped sign listed
}

TEST(Correlations, InverseMatrixAndTable) {
  tables::Reset_Job_Data();
  tables::Job_Controls.Mat = 3;
  {
    parameters(60);
    // The diagonal holds the row number, so row 1 has to start with its number in 4 columns and
    // 1.00 in an 11-column field, the 15 characters compared below.
    for (int i = 1; i <= 60; ++i) R.RJAC(i, i) = static_cast<float>(i);
    test::Listing_Files files;
    results::Write_Correlation_Listing();
    const auto out = files.lines(7);
    // Three lines of heading, two lines of column numbers (50 and then 10), and one line per
    // parameter: 65 in all.
    ASSERT_EQ(out.size(), 3u + 2u + 60u);
    EXPECT_EQ(out[1], " ==> Inverse of the LSQ matrix and final list of shifts:");
    EXPECT_EQ(out[3].size(), 4u + 50u * 11u);  // the column numbers wrap after 50
    // The second line of column numbers is built as 4 blanks and then 51 to 60, each right-aligned
    // in 11 columns to stand over its matrix field.
    EXPECT_EQ(out[4], "    " + [] {
      std::string s;
      for (int j = 51; j <= 60; ++j) s += std::string(11 - std::to_string(j).size(), ' ') + std::to_string(j);
      return s;
    }());
    // Unlike the column numbers, a matrix row does not wrap: 4 + 60 * 11 + 14 = 678 characters,
    // the last 14 coming after the matrix fields.
    EXPECT_EQ(out[5].size(), 4u + 60u * 11u + 14u);
    EXPECT_EQ(out[5].substr(0, 15), "   1   1.00    ");
  }
  {
    // 1200 parameters: one line of 1200 G11.3 fields per row, no format
    // error beyond 999.
    parameters(1200);
    test::Listing_Files files;
    results::Write_Correlation_Listing();
    const auto out = files.lines(7);
    // 1200 columns at 50 to a line take 24 lines of column numbers, so the listing has 3 + 24 +
    // 1200 = 1227 lines.
    ASSERT_EQ(out.size(), 3u + 24u + 1200u);
    EXPECT_EQ(out.back().size(), 4u + 1200u * 11u + 14u);
    EXPECT_EQ(out.back().substr(0, 4), "1200");
  }
  {
    // One parameter: no correlation section, the table alone.
    parameters(1);
    // Both numbers are exact in binary, so the digits expected below carry no rounding. The sigma
    // is below 0.1 and therefore shows the exponent form of the G format.
    R.VALX(1) = 1.25f;
    R.SVALX(1) = 0.0625f;
    test::Listing_Files files;
    results::Write_Correlation_Listing();
    results::Write_Parameter_Table();
    const auto out = files.lines(7);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2], "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
    EXPECT_EQ(out[3], "     " + std::string(65, '-'));
    EXPECT_EQ(out[5], "      ->  Parameter number    1 :                Par_1     1.2500000    ( +/-    0.62500000E-01 )");
  }
}

// Two phases in pattern 1 with their scale, volume, ATZ and Brindley items.
void two_phases(float s2) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Job_Controls.Nph = 2;
  for (int k = 1; k <= 2; ++k) {
    auto& pn = tables::Phase_Pattern_Tables(k, 1);
    pn.Contribution = 1;
    pn.Brind = 1.0f;
    tables::Phase_Tables(k).ATZ = 1000.0f;
    tables::Phase_Tables(k).Name = k == 1 ? "Alpha" : "Beta";
    // The volume, its variance and the variance of the scale: the expected sigma divides 4 by 100
    // squared and 1e-6 by 0.01 squared, and the Bragg block prints the volume as 100.000( 2.000),
    // with the root of 4.
    tables::Cycle_Cell_Tables.Volume_Record(k, 1) = {100.0f, 4.0f, 1.0e-6f};
    tables::Phase_Parameters.Value(k, 1, 1) = 0.01f;
  }
  tables::Phase_Parameters.Value(2, 1, 1) = s2;
}

TEST(WeightFractions, EqualSingleMagneticAndZeroScale) {
  {
    two_phases(0.01f);
    results::Weight_Fractions_Type w;
    results::Calc_Weight_Fractions(1, w);
    EXPECT_FLOAT_EQ(w.W[1], 50.0f);
    EXPECT_FLOAT_EQ(w.W[2], 50.0f);
    // var = 1e-6/1e-4 + 4/1e4 = 0.0104 each; sum2 = 2 x^2 var / (2x)^2.
    const double var = 1.0e-6 / 1.0e-4 + 4.0 / 1.0e4, sum2 = 2.0 * var / 4.0;
    // With numbers: sum2 = 2 * 0.0104 / 4 = 0.0052, so the sigma is 50 * sqrt(0.0156), about 6.245
    // %.
    EXPECT_NEAR(w.sW[1], 50.0 * std::sqrt(var + sum2), 1e-4);
  }
  {
    two_phases(0.01f);
    tables::Phase_Tables(2).Jbt = 1;  // magnetic: no fraction
    tables::Phase_Pattern_Tables(1, 1).Brind = 5.0e-5f;
    results::Weight_Fractions_Type w;
    results::Calc_Weight_Fractions(1, w);
    EXPECT_FLOAT_EQ(w.W[1], 100.0f);
    EXPECT_FLOAT_EQ(w.W[2], 0.0f);
    // The calculation writes to the table itself: the tiny Brindley factor set above is replaced
    // by 1, and the block below prints 1.0000.
    EXPECT_FLOAT_EQ(tables::Phase_Pattern_Tables(1, 1).Brind, 1.0f);
    // Clearing the summary first makes the Rf-factor print as 0.00; only the two Bragg factors set
    // next are non-zero.
    results::Phase_Summary_Tables = {};
    results::Phase_Summary_Tables.bragg_r[1][1] = 3.5f;
    results::Phase_Summary_Tables.bragg_r[1][2] = 7.25f;
    tables::Job_Controls.Rpa = 1;
    test::Listing_Files files;
    results::Write_Bragg_Block(1, w);
    const auto out = files.lines(7);
    const std::vector<std::string> expected = {
        "",
        "     -----------------------------------------------------",
        "     BRAGG R-Factors and weight fractions for Pattern #  1",
        "     -----------------------------------------------------",
        "",
        " => Phase:  1     Alpha",
        " => Bragg R-factor:   3.50       Vol:  100.000( 2.000)  Fract(%):  100.00(14.42)",
        " => Rf-factor=  0.00             ATZ:        1000.000   Brindley:  1.0000",
        "",
        " => Phase:  2     Beta",
        " => Magnetic R-factor:   7.25    "};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(files.lines(8), expected);
    // Only phase 1 gets a BRAG record on unit 2; the magnetic phase appears in the listings but
    // adds no record.
    EXPECT_EQ(files.lines(2), (std::vector<std::string>{"BRAG1    3.500    0.000     100.000     100.000    1000.000       1.000"}));
  }
  {
    // A zero scale: no variance term, no NaN for the other phase.
    two_phases(0.0f);
    results::Weight_Fractions_Type w;
    results::Calc_Weight_Fractions(1, w);
    EXPECT_FLOAT_EQ(w.W[1], 100.0f);
    EXPECT_FLOAT_EQ(w.sW[2], 0.0f);
    EXPECT_TRUE(std::isfinite(w.sW[1]));
    // Phase 1 alone makes up the sum, so sum2 equals its own variance term of 0.0104 and the sigma
    // is about 14.42 %.
    EXPECT_NEAR(w.sW[1], 100.0 * std::sqrt(0.0104 + 0.0104), 1e-3);
  }
}

TEST(WeightFractions, PhaseTwelveBragRecord) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Job_Controls.Nph = 12;
  tables::Job_Controls.Rpa = 1;
  for (int k = 1; k <= 11; ++k) tables::Phase_Pattern_Tables(k, 1).Irf = 4;  // no lines
  results::Weight_Fractions_Type w;
  results::Calc_Weight_Fractions(1, w);
  test::Listing_Files files;
  results::Write_Bragg_Block(1, w);
  // The phase number takes only the digits it needs: BRAG12 is one character longer than BRAG1,
  // and the fields after it keep their widths.
  EXPECT_EQ(files.lines(2), (std::vector<std::string>{"BRAG12    0.000    0.000       0.000       0.000       0.000       1.000"}));
}

TEST(SequentialFile, ReplacedThenAppended) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Job_Controls.Nph = 1;
  const std::string code = std::string(QV_TEST_OUTPUT_DIR) + "/seq_job";
  tables::Run_File_Names.File_Code() = code.c_str();
  tables::Run_File_Names.Data_File_Name[1] = "si_001";
  observed_data::Pattern_Data(1).Sample_Temperature = 10.0f;
  // A file left from an earlier run, to show that the first write replaces it: were it kept, there
  // would be 23 lines below instead of 22.
  std::ofstream(code + ".seq") << "old contents\n";
  parameters(2);
  R.VALX(1) = 0.01f;
  R.SVALX(1) = 0.05f;
  R.VALX(2) = 0.05f;
  R.SVALX(2) = 0.01f;
  tables::Job_Controls.Rpa = -3;
  tables::Job_Controls.Chi2_Current = 1.5f;
  tables::Job_Controls.Sequential_Count = 7;
  results::Phase_Summary_Tables = {};
  results::Weight_Fractions_Type w{{0.0f, 100.0f}, {0.0f, 0.0f}};
  results::Write_Sequential_File(w);
  // The first write turns Rpa from -3 (replace) into -2 (append), which is why the second call
  // adds a block of 11 lines instead of starting over.
  EXPECT_EQ(tables::Job_Controls.Rpa, -2);
  results::Write_Sequential_File(w);
  std::ifstream in(code + ".seq");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u * 11u);
  EXPECT_EQ(lines[0], "NEW_REFINEMENT       si_001");
  EXPECT_EQ(lines[1], "NUMPAR     2");
  // The record carries the sequential count 7 and the sample temperature 10 set above for pattern
  // 1.
  EXPECT_EQ(lines[4], "PARVAL     7     10.0000        1");
  EXPECT_EQ(lines[5], "GLOBAL_CHI_2       1.50000    ");
  EXPECT_EQ(lines[8], "     1    Weight_Fraction:     100.00000         0.0000000    ");
  // 0.01 +/- 0.05 is written as 0 with the value as its error; 0.05 +/- 0.01
  // as it is.
  EXPECT_EQ(lines[9], "     1               Par_1     0.0000000        0.99999998E-02");
  // The value and sigma are floats printed with eight digits, so 0.05 and 0.01 appear as their
  // nearest float values.
  EXPECT_EQ(lines[10], "     2               Par_2    0.50000001E-01    0.99999998E-02");
  EXPECT_EQ(lines[11], "NEW_REFINEMENT       si_001");
}

}  // namespace
