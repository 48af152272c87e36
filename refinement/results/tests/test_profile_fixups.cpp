#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_jobs.h"
#include "job_fixture.h"
#include "refinement/results/profile_results.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

auto& PP = tables::Phase_Parameters;

// Phase 1 in pattern 1; slot j refined as parameter k with multiplier m and
// least-squares shift vx (RJAC 1e-4).
void refine(int j, int k, float value, float m, float vx) {
  PP.Value(1, j, 1) = value;
  PP.Code(1, j, 1) = m;
  PP.Number(1, j, 1) = k;
  test::solution(k, vx, 1.0e-4f);
}

void run_profile() {
  int count = 0;
  results::Update_Profile_Parameters(1, 1, count, false, false, results::Cycle_Results_State.First_Use_Flags.data());
}

struct Fixture {
  test::Job_Fixture job{40};
  test::Listing_Files files;
  Fixture() {
    tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
    tables::Phase_Tables(1).Jbt = 0;
    test::golden_cubic_cell(1, 4.0f);
  }
};

}  // namespace

// One case per row: the value after the cycle, the multiplier, the lines on
// the main listing (written whatever the switches) and the screen.
TEST(ProfileFixups, PowderAndIntegratedIntensityRows) {
  const struct {
    const char* what;
    int slot, irf, nor;
    float value, shift;
    float want_value, want_code;
    std::vector<std::string> listing;
    const char* screen;
  } rows[] = {
      {"PO fraction 1.3", 13, 0, 0, 1.0f, 0.3f, 1.0f, 0.5f,
       {" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2"},
       " => WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2\r\n"},
      {"PO fraction -0.2 (then not above 1)", 13, 0, 0, 0.1f, -0.3f, 0.0f, 0.5f,
       {" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2"},
       " => WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2\r\n"},
      {"negative powder scale", 1, 0, 0, 0.001f, -0.002f, 1.0e-10f, 0.5f,
       {" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"},
       " => WARNING, Negative Scale factor for phase:       1\r\n"
       " => Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts\r\n"},
      {"March-Dollase r < 0 with Nor 1", 12, 0, 1, 0.5f, -1.0f, 1.0f, 0.5f,
       {" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2"},
       " => WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2\r\n"},
      {"integrated intensities, scale in slot 22", 22, 4, 0, 0.5f, -1.0f, 1.0e-10f, 0.5f,
       {" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"},
       " => WARNING, Negative Scale factor number:      22\r\n"
       " => Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts\r\n"},
      {"integrated intensities, scale in slot 12", 12, -4, 0, 0.5f, -1.0f, 1.0e-10f, 0.5f,
       {" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"},
       " => WARNING, Negative Scale factor number:       6\r\n"
       " => Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts\r\n"},
  };
  for (const auto& r : rows) {
    Fixture f;
    tables::Phase_Pattern_Tables(1, 1).Irf = r.irf;
    tables::Pattern_Tables(1).Nor = r.nor;
    // Keep the other scale slots of the reset (V of slot 4 is negative) in range.
    for (int j = 1; j <= 5; ++j) PP.Value(1, j, 1) = 1.0f;
    refine(r.slot, 1, r.value, 1.0f, r.shift);
    run_profile();
    EXPECT_FLOAT_EQ(PP.Value(1, r.slot, 1), r.want_value) << r.what;
    EXPECT_EQ(PP.Code(1, r.slot, 1), r.want_code) << r.what;
    EXPECT_EQ(f.files.lines(7), r.listing) << r.what;
    EXPECT_EQ(f.job.window, r.screen) << r.what;
    // The halved multiplier stays for the next cycle.
    test::solution(1, 0.0f, 1.0e-4f);
    run_profile();
    EXPECT_EQ(PP.Code(1, r.slot, 1), r.want_code) << r.what;
  }
}

// Rows A to F use the value just moved, and only on the plain path: with
// limits lines in the job (Nre not 0) every slot goes through the limits and
// none is tested.
TEST(ProfileFixups, SlotRowsOnlyOnThePlainPath) {
  for (int nre : {0, 1}) {
    Fixture f;
    tables::Phase_Pattern_Tables(1, 1).Npr = 7;
    tables::Job_Controls.Nre = nre;
    PP.Value(1, 1, 1) = 1.0f;
    refine(15, 1, 0.01f, 1.0f, -0.05f);
    run_profile();
    if (nre == 0) {
      EXPECT_FLOAT_EQ(PP.Value(1, 15, 1), 1.0e-4f);
      EXPECT_EQ(PP.Code(1, 15, 1), 0.5f);
      EXPECT_EQ(results::Cycle_Results_State.Profile_Sigma[15], 1.0f);
      EXPECT_EQ(f.files.lines(7),
                std::vector<std::string>{" WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2"});
      // VALX holds the value after the fix-up.
      EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.VALX(1), 1.0e-4f);
    } else {
      EXPECT_FLOAT_EQ(PP.Value(1, 15, 1), -0.04f);
      EXPECT_EQ(PP.Code(1, 15, 1), 1.0f);
      EXPECT_TRUE(f.files.lines(7).empty());
    }
  }
}

TEST(ProfileFixups, MultiAxialMarchDollase) {
  Fixture f;
  tables::Pattern_Tables(1).Nor = 2;
  tables::Phase_Line_Tables(1, 1).naxes = 3;
  PP.Value(1, 1, 1) = 1.0f;
  // Axis a: r in slot 83 + 2a, fraction in 84 + 2a.
  refine(85, 1, 1.0f, 1.0f, 2.5f);     // r 3.5 > 3: restored to 1.0
  refine(86, 2, 0.5f, 1.0f, 0.2f);     // fraction 0.7
  refine(88, 3, 0.5f, 1.0f, 0.1f);     // fraction 0.6
  PP.Value(1, 90, 1) = 0.2f;
  run_profile();
  EXPECT_FLOAT_EQ(PP.Value(1, 85, 1), 1.0f);
  EXPECT_EQ(PP.Code(1, 85, 1), 0.5f);
  const float third = 1.0f / 3.0f;
  EXPECT_EQ(PP.Value(1, 86, 1), third);
  EXPECT_EQ(PP.Value(1, 88, 1), third);
  EXPECT_EQ(PP.Value(1, 90, 1), third);
  const auto& C = results::Multiaxial_Copies;
  EXPECT_EQ(C.naxes, 3);
  EXPECT_FLOAT_EQ(C.r[1], 3.5f);
  EXPECT_FLOAT_EQ(C.fraction[1], 0.7f);
  EXPECT_FLOAT_EQ(C.fraction[2], 0.6f);
  EXPECT_FLOAT_EQ(C.fraction[3], 1.0f - 0.7f - 0.6f);
  EXPECT_EQ(f.files.lines(7),
            (std::vector<std::string>{
                " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2",
                " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"}));
}

// Mode amplitudes sit in pattern 1's vector; a phase absent from pattern 1
// moves them in the call for its first pattern. TLS terms sit in each
// pattern's own vector.
TEST(ProfileFixups, FurtherParametersMoveInThePhasesFirstPattern) {
  Fixture f;
  tables::Run_Dimensions.NPATT = 2;
  tables::Pattern_Tables(2).Pattern_Used = true;
  tables::Phase_Pattern_Tables(1, 1).Contribution = 0;
  tables::Phase_Pattern_Tables(1, 2).Contribution = 1;
  tables::Phase_Tables(1).Furth = 2;
  tables::Phase_Tables(1).Jbt = 6;
  PP.Value(1, 1, 2) = 1.0f;
  test::golden_cubic_cell(1, 4.0f);
  for (int j = 6; j <= 8; ++j) PP.Value(1, j, 2) = 1.0f / 16.0f;
  PP.Value(1, 98, 1) = 0.5f;
  PP.Code(1, 98, 1) = 1.0f;
  PP.Number(1, 98, 1) = 4;
  // Two nuclear modes bounded by 0.8: the second, not refined, lies beyond.
  tables::Reset_Mode_Tables();
  auto& modes = tables::Mode_Tables(1);
  modes.Mode_Count = 2;
  modes.max_amplitude_given = true;
  modes.max_amplitude = 0.8f;
  PP.Value(1, 99, 1) = 0.9f;
  test::solution(4, 0.25f, 1.0e-4f);
  int count = 0;
  results::Update_Profile_Parameters(2, 1, count, false, false, results::Cycle_Results_State.First_Use_Flags.data());
  EXPECT_FLOAT_EQ(PP.Value(1, 98, 1), 0.75f);
  // The amplitudes were bounded in the same call, after the move.
  EXPECT_FLOAT_EQ(PP.Value(1, 99, 1), 0.8f);
  // A TLS phase (|Jbt| 4) moves the slots of the pattern's own vector.
  tables::Phase_Tables(1).Jbt = 4;
  PP.Value(1, 99, 2) = 0.5f;
  PP.Code(1, 99, 2) = 1.0f;
  PP.Number(1, 99, 2) = 4;
  results::Start_Cycle_Results();
  results::Update_Profile_Parameters(2, 1, count, false, false, results::Cycle_Results_State.First_Use_Flags.data());
  EXPECT_FLOAT_EQ(PP.Value(1, 99, 2), 0.75f);
  EXPECT_FLOAT_EQ(PP.Value(1, 98, 1), 0.75f);  // pattern 1's slot left alone
}
