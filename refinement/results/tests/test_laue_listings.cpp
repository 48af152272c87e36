// The listings of integrated-intensity data: the global parameters of a
// Laue or single-crystal data set by model, and the overall parameters of an
// integrated-intensity phase (scale factors, domain fractions, extinction,
// lambda/2), line for line.
#include "refinement/results/laue_listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/results/shift_rule.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using Lines = std::vector<std::string>;

namespace {

// Feeds the listing writers directly, without running a cycle: the helpers put a value in the
// parameter tables and its shift and sigma in the cycle results. Both are global, so SetUp clears
// them before each test; otherwise slots filled by one test would show up in the listings of the
// next.
class LaueListings : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Reset_Job_Data();
    results::Cycle_Results_State = {};
  }
  // Fills a global slot of pattern 1. The shift and sigma arrays are indexed by slot alone, with
  // no pattern index.
  static void global(int slot, float v, float shift, float sigma) {
    tables::Global_Parameters.Value(slot, 1) = v;
    results::Cycle_Results_State.Cycle_Shift[static_cast<std::size_t>(slot)] = shift;
    results::Cycle_Results_State.Cycle_Sigma[static_cast<std::size_t>(slot)] = sigma;
  }
  // Does the same for a slot of phase 1 in pattern 1, through the separate profile arrays.
  static void profile(int slot, float v, float shift, float sigma) {
    tables::Phase_Parameters.Value(1, slot, 1) = v;
    results::Cycle_Results_State.Profile_Shift[static_cast<std::size_t>(slot)] = shift;
    results::Cycle_Results_State.Profile_Sigma[static_cast<std::size_t>(slot)] = sigma;
  }
};

TEST_F(LaueListings, NoGlobalParametersAndTheSuppressedMainListing) {
  test::Listing_Files files;
  // The second argument turns on the main listing (7) and the third the summary (8).
  results::Write_Laue_Global_Parameters(1, true, true);
  const Lines one{" => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS"};
  EXPECT_EQ(files.lines(7), one);
  EXPECT_EQ(files.lines(8), one);
  // Sho not 0: no main listing, and then nothing at all.
  tables::Pattern_Tables(1).Abs_Model = 2;
  results::Write_Laue_Global_Parameters(1, false, true);
  // The listings accumulate over calls, so finding the same single line again shows that the
  // second call added nothing, although the absorption model now has parameters to list.
  EXPECT_EQ(files.lines(7), one);
  EXPECT_EQ(files.lines(8), one);
}

TEST_F(LaueListings, HistogramSpectrum) {
  auto& P = tables::Pattern_Tables(1);
  // A positive Inc_Spect is the number of points. Point i takes its wavelength from
  // Background_Position(i) and its flux from slot 40 + i, so point 2 is 1.0 with slot 42.
  P.Inc_Spect = 3;
  const float wl[] = {0.8f, 1.0f, 1.5f};
  for (int i = 1; i <= 3; ++i) {
    P.Background_Position[static_cast<std::size_t>(i)] = wl[i - 1];
    global(40 + i, 10.0f * i, 0.1f * i, 1.0f * i);
  }
  test::Listing_Files files;
  results::Write_Laue_Global_Parameters(1, true, true);
  EXPECT_EQ(files.lines(7), (Lines{" => Global parameters of Laue pattern", "",
                                   " =>  Histogram coefficients for interpolating the incident spectrum ",
                                   "    Wavelength       Flux          Shift          Sigma ",
                                   "        0.80000       10.00000        0.10000        1.00000",
                                   "        1.00000       20.00000        0.20000        2.00000",
                                   "        1.50000       30.00000        0.30000        3.00000"}));
  // The summary has no shift column and puts a blank line after each point.
  EXPECT_EQ(files.lines(8), (Lines{" => Global parameters of Laue pattern", "",
                                   " =>  Histogram coefficients for interpolating the incident spectrum ",
                                   "        0.80000       10.00000        1.00000", "",
                                   "        1.00000       20.00000        2.00000", "",
                                   "        1.50000       30.00000        3.00000", ""}));
  // A negative switch: the titles and no point.
  P.Inc_Spect = -4;
  // A new set of listings, so that the lines of the first call don't appear in the comparison.
  test::Listing_Files again;
  results::Write_Laue_Global_Parameters(1, true, false);
  EXPECT_EQ(again.lines(7), (Lines{" => Global parameters of Laue pattern", "",
                                   " =>  Histogram coefficients for interpolating the incident spectrum ",
                                   "    Wavelength       Flux          Shift          Sigma "}));
}

TEST_F(LaueListings, PseudoSphericalAbsorptionWithoutDetectorEfficiency) {
  tables::Pattern_Tables(1).Abs_Model = 2;
  // The six coefficients sit in slots 13 to 18, with values rising from 0.5 to 3.0 so that a wrong
  // order would be visible; the shifts and sigmas are the same for all six.
  for (int k = 13; k <= 18; ++k) global(k, 0.5f * (k - 12), 0.01f, 0.02f);
  test::Listing_Files files;
  results::Write_Laue_Global_Parameters(1, true, false);
  EXPECT_EQ(files.lines(7), (Lines{" => Global parameters of Laue pattern", "", " ",
                                   " -> Absorption Coefficients for pseudo-spherical correction ",
                                   " Values:      0.50000     1.00000     1.50000     2.00000     2.50000     3.00000",
                                   " Shifts:      0.01000     0.01000     0.01000     0.01000     0.01000     0.01000",
                                   " Sigmas:      0.02000     0.02000     0.02000     0.02000     0.02000     0.02000"}));
  // The third argument was false, so the summary stays empty.
  EXPECT_TRUE(files.lines(8).empty());
}

// Scale factors are listed in whole blocks of six: 8 factors give a 1:6 and a 7:12 block, each
// with six rows, so the second also has rows for 9 to 12.
TEST_F(LaueListings, ScaleFactorsBeyondSix) {
  tables::Phase_Line_Tables(1, 1).Num_ScaleFact = 8;
  tables::Pattern_Tables(1).Uni = 10;
  profile(1, 1.5f, 0.1f, 0.01f);
  test::Listing_Files files;
  results::Write_Overall_Main_Listing(1, 1);
  const auto out = files.lines(7);
  // The terms follow the layout: blank and title, six rows, three lines up to and including the
  // second title, six rows, three lines up to the extinction title, its seven rows and a closing
  // blank, 28 in all. It is an assertion because the fixed indices below need those lines.
  ASSERT_EQ(out.size(), 2u + 6 + 1 + 2 + 6 + 1 + 2 + 7 + 1);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " => Scale factors ( 1: 6): ");
  EXPECT_EQ(out[2], "             1.500000        0.100000        0.010000");
  EXPECT_EQ(out[10], " => Scale factors ( 7:12): ");
  EXPECT_EQ(out[19], " => Extinction Parameters: ");
  EXPECT_EQ(out.back(), "");  // no lambda/2 line for a Laue pattern
}

// Only the first N_Domains - 1 fractions are stored, in the slots after the scale factor. The last
// is derived: 1 - 0.5 - 0.3 = 0.2, with sigma sqrt(0.03^2 + 0.04^2) = 0.05.
TEST_F(LaueListings, DomainFractionsCloseToOne) {
  tables::Phase_Tables(1).N_Domains = 3;
  tables::Pattern_Tables(1).Uni = 0;
  profile(1, 2.0f, 0.0f, 0.1f);
  profile(2, 0.5f, 0.0f, 0.03f);
  profile(3, 0.3f, 0.0f, 0.04f);
  // Slot 35 is the lambda/2 parameter, which closes the main listing when Uni is 0.
  profile(35, 0.01f, 0.001f, 0.002f);
  test::Listing_Files files;
  results::Write_Overall_Main_Listing(1, 1);
  results::Write_Overall_Summary_Listing(1, 1);
  const auto out = files.lines(7);
  EXPECT_EQ(out[1], " => Scale factor :         2.000000        0.000000        0.100000");
  EXPECT_EQ(out[4], " => Domain Fractions ( 1: 5): ");
  EXPECT_EQ(out[5], "             0.500000        0.000000        0.030000");
  const Lines last{" => Domain Fraction  (  3):         0.200000        0.050000", ""};
  // The derived fraction comes after the block of stored ones and shows just value and sigma, as
  // it has no shift of its own.
  EXPECT_EQ(Lines(out.begin() + 11, out.begin() + 13), last);
  EXPECT_EQ(out[out.size() - 2], " => Lambda/2 param: ");
  EXPECT_EQ(out.back(), "              0.010000        0.001000        0.002000");  // six blanks
  const auto sum = files.lines(8);
  EXPECT_EQ(Lines(sum.begin(), sum.begin() + 7),
            (Lines{"", " ==> OVERALL PARAMETERS:", "", "", "", " => Scale factor           :         2.000000        0.100000", ""}));
  EXPECT_EQ(sum[7], " => Domain fraction (  1):          0.500000        0.030000");
  // The summary must give the same derived fraction and sigma as the main listing.
  EXPECT_EQ(sum[9], " => Domain fraction (  3):          0.200000        0.050000");
}

}  // namespace
