/*
 * Runs one refinement cycle at a time on pattern 1 and checks what the update of the global
 * parameters leaves in the tables and writes to the listings. A test fills parameter slots and a
 * least-squares solution, calls Update_Global_Parameters, then compares the slots, the pattern
 * values derived from them and the captured listing lines. The parameter and pattern tables are
 * shared global state, so the job fixture has to exist before a test sets anything in them. The
 * numbers passed to files.lines select the listing: 7 main, 8 summary, 2 archive.
 */
#include "refinement/results/global_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_fixture.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/wavelength_rule.h"

using namespace qv;

namespace {

auto& G = tables::Global_Parameters;

// Makes one slot refinable: start value, multiplier m and parameter number k, plus the solution
// for k. The update then gives value + m * vx, so 0.9 with a shift of 0.3 becomes 1.2. The listed
// sigma is the square root of rjac when m is 1: the default 1.0e-4 is listed as 0.01.
void refine(int slot, int k, float value, float m, float vx, float rjac = 1.0e-4f) {
  G.Value(slot, 1) = value;
  G.Code(slot, 1) = m;
  G.Number(slot, 1) = k;
  test::solution(k, vx, rjac);
}

}  // namespace

TEST(GlobalResults, MicroabsorptionFixups) {
  const struct {
    const char* what;
    float p0, cp, tau, dp0, dcp, dtau;
    float want_p0, want_cp, want_tau;
    float code_p0, code_cp, code_tau;
  } rows[] = {
      // P0 1.2 is restored and halved; the negative test then reads the restored P0.
      {"P0 above 1", 0.9f, 0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.9f, 0.1f, 0.2f, 0.5f, 1.0f, 1.0f},
      // Both Cp and Tau negative: only Cp is restored in this cycle.
      {"Cp and Tau negative", 0.5f, 0.1f, 0.1f, 0.0f, -0.3f, -0.3f, 0.5f, 0.1f, -0.2f, 1.0f, 0.5f, 1.0f},
      {"P0 above 1 and Cp negative", 0.9f, 0.1f, 0.2f, 0.3f, -0.3f, 0.0f, 0.9f, 0.1f, 0.2f, 0.5f, 0.5f, 1.0f},
  };
  // Slots 10, 11 and 12 are P0, Cp and Tau. In the second row Cp goes 0.1 - 0.3 = -0.2 and is put
  // back to 0.1 with its multiplier halved, while Tau keeps its -0.2 and its full multiplier.
  for (const auto& r : rows) {
    test::Job_Fixture job;
    test::Listing_Files files;
    tables::Pattern_Tables(1).MORE = 1;
    refine(10, 1, r.p0, 1.0f, r.dp0);
    refine(11, 2, r.cp, 1.0f, r.dcp);
    refine(12, 3, r.tau, 1.0f, r.dtau);
    results::Update_Global_Parameters(1);
    // Values are compared with a tolerance because 0.1f - 0.3f need not round to exactly -0.2f.
    // The multipliers 0.5 and 1 are exact in binary, so they are compared for equality.
    EXPECT_FLOAT_EQ(G.Value(10, 1), r.want_p0) << r.what;
    EXPECT_FLOAT_EQ(G.Value(11, 1), r.want_cp) << r.what;
    EXPECT_FLOAT_EQ(G.Value(12, 1), r.want_tau) << r.what;
    EXPECT_EQ(G.Code(10, 1), r.code_p0) << r.what;
    EXPECT_EQ(G.Code(11, 1), r.code_cp) << r.what;
    EXPECT_EQ(G.Code(12, 1), r.code_tau) << r.what;
    // The halved multipliers stay halved in the next cycle.
    for (int k = 1; k <= 3; ++k) test::solution(k, 0.0f, 1.0e-4f);
    results::Update_Global_Parameters(1);
    // Tau is not checked here: in the second row it enters this cycle still negative.
    EXPECT_EQ(G.Code(10, 1), r.code_p0) << r.what;
    EXPECT_EQ(G.Code(11, 1), r.code_cp) << r.what;
  }
  {
    // Repeats the numbers of the third row with new fixtures, so the listing and the window hold
    // the messages of a single cycle.
    test::Job_Fixture job;
    test::Listing_Files files;
    tables::Pattern_Tables(1).MORE = 1;
    refine(10, 1, 0.9f, 1.0f, 0.3f);
    refine(11, 2, 0.1f, 1.0f, -0.3f);
    refine(12, 3, 0.2f, 1.0f, 0.0f);
    results::Update_Global_Parameters(1);
    EXPECT_EQ(files.lines(7),
              (std::vector<std::string>{"", " ----> Warning! Microabsorption parameter P0 >1 !",
                                        "       Program is fixing P0 to previous value (s.d. unreliable)", "",
                                        " ----> Warning! Some microabsorption parameter is negative!",
                                        "    Program is fixing such parameters to previous values (s.d. unreliables)"}));
    EXPECT_EQ(job.window,
              " => Warning! Microabsorption parameter P0 > 1, fixed to previous value !\r\n"
              " => Warning! Some microabsorption parameter < 0\r\n"
              " => Program is fixing such parameters to previous values!\r\n");
    // Written back: the codewords 11 and 21 of P0 and Cp become 10.5 and 20.5.
    tables::Job_Controls.Codes_Split = true;
    // A joined codeword is ten times the parameter number plus the multiplier: 10 * 2 + 0.5 = 20.5
    // for Cp, and 10 * 3 + 1 = 31 for the untouched Tau.
    control_file::Make_Atom_Codewords();
    EXPECT_EQ(G.Code(10, 1), 10.5f);
    EXPECT_EQ(G.Code(11, 1), 20.5f);
    EXPECT_EQ(G.Code(12, 1), 31.0f);
  }
}

TEST(GlobalResults, TransformingBackgroundFixupAndSummary) {
  test::Job_Fixture job;
  test::Listing_Files files;
  auto& P = tables::Pattern_Tables(1);
  P.Nba = 1;
  P.Background_Sign = 1;
  refine(14, 1, 1.0f, 1.0f, 0.0f);
  refine(16, 2, 0.45f, 1.0f, 0.05f);  // refined c of 0.5: set to 0, listed sigma 0.9999
  G.Value(17, 1) = 3.5f;               // d not refined: kept
  results::Cycle_Results_State.Summary_Switch = true;
  results::Update_Global_Parameters(1);
  EXPECT_EQ(G.Value(16, 1), 0.0f);
  EXPECT_EQ(G.Value(17, 1), 3.5f);
  const auto sum = files.lines(8);
  // Keeps the seven lines of the background block, leaving out the three lines that follow it at
  // the end of the summary.
  const std::vector<std::string> tail(sum.end() - 10, sum.end() - 3);
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "",
                      " => Background transforming coefficients  ==>",
                      "",
                      "         a/Sa          b/Sb          c/Sc          d/Sd ",
                      "",
                      "       1.00000       0.00000       0.00000       3.50000",
                      "       0.01000       0.00000       0.99990       0.00000",
                  }));
}

// The second wavelength is scaled by refined / old first wavelength, so 1.5444 becomes about
// 1.5438. Equal wavelengths stay equal, and a negative refined value leaves both as they were. The
// comparisons are exact, so the expected product must keep this order of operations; multiplying
// before dividing could round differently.
TEST(GlobalResults, RefinedWavelengthKeepsTheDoublet) {
  const struct {
    float l1, l2, refined, want1, want2;
  } rows[] = {
      {1.5406f, 1.5444f, 1.5400f, 1.5400f, 1.5444f * (1.5400f / 1.5406f)},
      {1.5406f, 1.5406f, 1.5400f, 1.5400f, 1.5400f},
      {1.5406f, 1.5444f, -0.1f, 1.5406f, 1.5444f},
  };
  for (const auto& r : rows) {
    tables::Pattern_Entry p;
    p.Lambda1 = r.l1;
    p.Lambda2 = r.l2;
    tables::Set_Refined_Wavelength(p, r.refined);
    EXPECT_EQ(p.Lambda1, r.want1);
    EXPECT_EQ(p.Lambda2, r.want2);
  }
  // Through the cycle: slot 9 refined to 1.5400.
  test::Job_Fixture job;
  test::Listing_Files files;
  auto& P = tables::Pattern_Tables(1);
  P.Lambda1 = 1.5406f;
  P.Lambda2 = 1.5444f;
  refine(9, 1, 1.5406f, 1.0f, -0.0006f);
  results::Update_Global_Parameters(1);
  EXPECT_EQ(P.Lambda1, G.Value(9, 1));
  // The expectation uses the slot's own value, since 1.5406f - 0.0006f need not be the same float
  // as 1.5400f.
  EXPECT_EQ(P.Lambda2, 1.5444f * (G.Value(9, 1) / 1.5406f));
}

TEST(GlobalResults, TimeOfFlightConstantsFollowTheirSlots) {
  test::Job_Fixture job;
  test::Listing_Files files;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 1;
  P.Npr = 10;
  auto& irf = tables::IRF_Tables(1);
  irf.Dtt1_i = 7000.0f;
  irf.Dtt2_i = -2.0f;
  irf.Dtt1t_i = 6900.0f;
  irf.Dtt2t_i = 1.5f;
  // The slots are offsets added to the instrument's constants: 10 + 0.5 + 7000 gives a Dtt1eff of
  // 7010.5. Slot 6 is not refined, yet its 0.5 still counts in Total_Dtt2t.
  refine(2, 1, 10.0f, 1.0f, 0.5f);
  refine(3, 2, 0.25f, 1.0f, 0.0f);
  refine(5, 3, 5.0f, 1.0f, -1.0f);
  G.Value(6, 1) = 0.5f;
  results::Update_Global_Parameters(1);
  EXPECT_EQ(P.Dtt1eff, 10.5f + 7000.0f);
  EXPECT_EQ(P.Total_Dtt1, P.Dtt1eff);
  EXPECT_EQ(P.Dtt2eff, 0.25f - 2.0f);
  EXPECT_EQ(P.Total_Dtt1t, 4.0f + 6900.0f);
  EXPECT_EQ(P.Total_Dtt2t, 0.5f + 1.5f);
}

TEST(GlobalResults, ArchiveRecordsOfTheDebyeBackground) {
  for (int rpa : {1, 0}) {
    test::Job_Fixture job;
    test::Listing_Files files;
    auto& P = tables::Pattern_Tables(1);
    P.Nba = 1;
    P.Background_Sign = -1;
    tables::Job_Controls.Rpa = rpa;
    // Each slot holds its own number, so a listed value tells which slot it came from. The refine
    // call must come after this loop, or slot 26 would lose its 2.5.
    for (int s = 14; s <= 37; ++s) G.Value(s, 1) = static_cast<float>(s);
    refine(26, 1, 2.5f, 1.0f, 0.0f, 0.0625f);
    results::Cycle_Results_State.Summary_Switch = true;
    results::Update_Global_Parameters(1);
    const auto rpa_lines = files.lines(2);
    if (rpa == 0) {
      EXPECT_TRUE(rpa_lines.empty());
      continue;
    }
    std::vector<std::string> keys;
    for (const auto& l : rpa_lines) keys.push_back(l.substr(0, 5));
    EXPECT_EQ(keys, (std::vector<std::string>{"ZERO ", "BACK ", "SIGM ", "BACQ ", "SIGM ", "BACD ", "SIGM "}));
    // The BACQ record holds slots 26 to 31. In the SIGM record after it only the refined slot has
    // a sigma, sqrt(0.0625) = 0.25.
    EXPECT_EQ(rpa_lines[3], "BACQ    2.500       27.00       28.00       29.00       30.00       31.00    ");
    EXPECT_EQ(rpa_lines[4], "SIGM   0.2500       0.000       0.000       0.000       0.000       0.000    ");
  }
}
