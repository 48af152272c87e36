// The cost commands and the two summaries of the cost terms.
#include <gtest/gtest.h>

#include <string>

#include "optimiser_fixture.h"

namespace qv::structure_optimiser {
namespace {

using namespace testing;

// Every job in these tests starts from this text and appends its own command lines, so it has to
// end with a line break. The atom order matters: "coordination 4 4 2" is read as 4 for Zn1, 4 for
// S1 and 2 for O1, and the tests index the atom arrays in the same order.
const std::string charged =
    "Cell   5.6000   7.3000   8.9000  90.000  90.000  90.000\n"
    "Spgr   P 21 21 21\n"
    "Atom  Zn1  Zn    0.1200   0.3100   0.0700  0.78957  1.0 0.0  2.0\n"
    "Atom  S1   S     0.4100   0.1800   0.3300  0.78957  1.0 0.0  6.0\n"
    "Atom  O1   O     0.2700   0.6200   0.2100  0.78957  1.0 0.0 -2.0\n";

// The weights on an opti line are divided by their sum: "fobs-fcal 2 dis-restr" counts the omitted
// weight as 1 and gives 2/3 and 1/3. The row "bvs_coulomb 3 1 fobs-fcal 4" divides by 8, giving
// 0.375, 0.125 and 0.5. A lone number after bvs_coulomb is not used as a weight: both halves fall
// back to 1 and end at 0.5.
TEST(CostCommands, TableOfCases) {
  const struct {
    const char* what;
    const char* lines;
    // The position in the array is the term number, for example 1 for fobs-fcal, 2 for dis-restr,
    // 3 for ang-restr, 5 and 6 for the pair set by bvs_coulomb, 8 for coordination, 10 and 11 for
    // the powder profiles.
    std::array<float, N_Cost_Terms> weights;
  } cases[] = {
      {"two opti lines: the second only", "opti fobs-fcal 1 dis-restr 1\nopti ang-restr 3\n",
       {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"weights 2 and 1", "opti fobs-fcal 2 dis-restr\n", {0, 2.0f / 3, 1.0f / 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"coor after opti: no coordination", "opti coordination 1 fobs-fcal 1\ncoordination 4 4 2\n",
       {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"coor before opti", "coordination 4 4 2\nopti coordination 1 fobs-fcal 3\n",
       {0, 0.75f, 0, 0, 0, 0, 0, 0, 0.25f, 0, 0, 0}},
      {"bvs_coulomb with one number: 1 and 1", "opti bvs_coulomb 3\n", {0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0}},
      {"bvs_coulomb with two numbers", "opti bvs_coulomb 3 1 fobs-fcal 4\n",
       {0, 0.5f, 0, 0, 0, 0.375f, 0.125f, 0, 0, 0, 0, 0}},
      {"a comment ends the line", "opti fobs-fcal 1 ! dis-restr 1\n", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"any case, leading blanks", "   OPTI Powder_Profile 1 powder_wprofile 1\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    Captured_Output out;
    load_job(charged + c.lines);
    for (int k = 0; k < N_Cost_Terms; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      EXPECT_NEAR(Cost_Setup.term_weight[kk], c.weights[kk], 1e-6f) << c.what << ", term " << k;
      // Term 5 carries the first weight of term 6 without being on itself.
      if (k != 5 || c.weights[6] == 0) {
        // A term is on exactly when its weight is above zero. In the bvs_coulomb rows term 5 has a
        // positive weight but its flag is left unchecked, while term 6 must be on.
        EXPECT_EQ(Cost_Setup.term_active[kk], c.weights[kk] > 0 ? 1 : 0) << c.what << k;
      }
    }
  }
}

// The first row fixes the defaults: NUC, dmax 3.2, no wavelength, tolerance 20. An unreadable
// number such as "dmax abc" leaves the default in place. When a radi line names two kinds, as in
// "X-rays or electrons", the electrons win.
TEST(CostCommands, ValuesAndRadiation) {
  const struct {
    const char* lines;
    const char* radiation;
    float dmax, wave, tol;
  } cases[] = {
      {"opti fobs-fcal\n", "NUC", 3.2f, 0.0f, 20.0f},
      {"opti fobs-fcal\nradi xray\ndmax 2.5\nwave 1.5406\n", "XRA", 2.5f, 1.5406f, 20.0f},
      {"opti fobs-fcal\nradi X-rays or electrons\n", "ELE", 3.2f, 0.0f, 20.0f},
      {"opti fobs-fcal\nRADI x-ray\ndmax abc\n", "XRA", 3.2f, 0.0f, 20.0f},
      // The tolerance has its own field: a bvs_coulomb weight never sets it.
      {"opti bvs_coulomb 1 0.3\n", "NUC", 3.2f, 0.0f, 20.0f},
      {"tol 25\nopti bvs_coulomb 1 0.3\n", "NUC", 3.2f, 0.0f, 25.0f},
  };
  for (const auto& c : cases) {
    Captured_Output out;
    load_job(charged + c.lines);
    EXPECT_EQ(Optimiser_Run.radiation.trimmed(), c.radiation) << c.lines;
    EXPECT_FLOAT_EQ(Cost_Setup.dmax, c.dmax) << c.lines;
    EXPECT_FLOAT_EQ(Cost_Setup.cost_wavelength, c.wave) << c.lines;
    EXPECT_FLOAT_EQ(Cost_Setup.bv_tolerance, c.tol) << c.lines;
    // The tolerance is also held in the bond-valence configuration, and that value is compared
    // only when the Coulomb term is on, which the two bvs_coulomb rows ask for.
    if (Cost_Setup.term_active[6] == 1) {
      EXPECT_FLOAT_EQ(Cost_Setup.bv_config.Tolerance, c.tol) << c.lines;
    }
  }
}

// The three damin lines have the same form except that the middle one is indented. It is not
// stored and raises the warning, so the O-O line becomes the second relation, at index 1.
TEST(CostCommands, AntiBumpLinesAndTheirWarning) {
  Captured_Output out;
  load_job(charged + "damin Zn O 1.9 6\n  damin S O 1.4 8\ndamin O O 2.2 12\nopti anti_bump\n");
  // This has to be an ASSERT, because the checks below read index 1 and must not run if fewer
  // relations were stored.
  ASSERT_EQ(Cost_Setup.anti_bump_count, 2);
  EXPECT_EQ(Cost_Setup.anti_bump[1].species1.view(), "O ");
  EXPECT_FLOAT_EQ(Cost_Setup.anti_bump[1].dmin, 2.2f);
  EXPECT_EQ(Cost_Setup.anti_bump[1].power, 12);
  EXPECT_NE(out.console().find(" => Warning: some anti-bump relations are badly written!"), std::string::npos);
}

TEST(CostCommands, CoordinationNormAndItsUndefinedCase) {
  {
    Captured_Output out;
    load_job(charged + "coordination  4 4 2\nopti coordination bond-valence\n");
    // The norm is the sum of the expected coordinations, 4 + 4 + 2 = 10.
    EXPECT_FLOAT_EQ(Cost_Setup.coord_norm, 10.0f);
    EXPECT_EQ(Cost_Setup.term_active[8], 1);
  }
  {
    // Every expected coordination 0: the term has nothing to compare and is switched off.
    Captured_Output out;
    load_job(charged + "coordination  0 0 0\nopti coordination 1 fobs-fcal 1\n");
    EXPECT_EQ(Cost_Setup.term_active[8], 0);
    // With coordination switched off its share is not lost: fobs-fcal ends with the full weight 1
    // instead of 0.5.
    EXPECT_FLOAT_EQ(Cost_Setup.term_weight[1], 1.0f);
    EXPECT_NE(out.console().find("coordination term switched off"), std::string::npos);
  }
  {
    // Too few numbers: the line counts as not read and clears every expectation.
    Captured_Output out;
    load_job(charged + "coordination  4 4\nopti coordination fobs-fcal\n");
    EXPECT_EQ(Cost_Setup.term_active[8], 0);
    // Free_Var[3] holds the expected coordination of an atom. Zn1 has 0 here although the line
    // gives it a 4, because two numbers for three atoms void the whole line.
    EXPECT_EQ(Optimiser_Run.atoms.Atoms[0].Free_Var[3], 0.0f);
  }
}

// Setting up a bond-valence term needs atoms. The failure is reported through the flag and message
// of Cost_Error_State and does not end the program, so a caller has to look at the flag after each
// call.
TEST(CostCommands, BondValenceSetUpFailures) {
  Captured_Output out;
  load_job("Cell 5 5 5 90 90 90\nSpgr P 1\n");  // no atom at all, no bond-valence term: fine
  EXPECT_FALSE(Cost_Error_State.flag);
  // The second half calls the reader directly on a freshly reset run, so that it meets an empty
  // atom list together with a bond-valence term.
  Reset_Optimiser_Run();
  Optimiser_Run.input_lines = lines_of("opti bond-valence\n");
  Readn_Set_CostFunctPars(Optimiser_Run.input_lines);
  EXPECT_TRUE(Cost_Error_State.flag);
  EXPECT_EQ(Cost_Error_State.message.trimmed(),
            " Fatal Error: 0 atoms! => Atom-list must be allocated before calling Readn_Set_CostFunctPars");
}

// Six weights of 1 are shared out as 1/6, printed as 0.1667. The single bvs_coulomb command yields
// two lines, one for bond valence and one for Coulomb. The text is compared character by
// character, so any change of wording or spacing shows up here.
TEST(CostSummaries, SetUpListing) {
  Captured_Output out;
  load_job(charged + "coordination  4 4 2\nopti f2obs-f2cal 1 fobs-fcal 1 bvs_coulomb 1 1 coordination 1 "
                     "powder_wprofile 1\n");
  Write_Cost_Setup(Listing_Unit);
  EXPECT_EQ(out.listing(),
            "\n"
            "==================================\n"
            "= Cost functions to be minimized =\n"
            "==================================\n"
            "\n"
            "  => Cost(F2obs-F2cal): Optimization of C0=Sum|F2obs-F2cal|/Sum|F2obs|, with weight:   0.1667\n"
            "  => Cost(Fobs-Fcal): Optimization of C1=Sum|Fobs-Fcal|/Sum|Fobs|, with weight:   0.1667\n"
            "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}}, with weight:   0.1667\n"
            "  => Cost(Coulomb): Optimization of C6=Sum{qi qj/dij},          with weight:   0.1667\n"
            "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with weight:   0.1667\n"
            "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}=Chi2, with weight:   "
            "0.1667\n");
}

// The weights 1, 1, 2 and 1 add up to 5 and are printed as 0.2, 0.2, 0.4 and 0.2.
TEST(CostSummaries, FinalListingWithCoordinationLines) {
  Captured_Output out;
  load_job(charged + "coordination  4 4 2\nopti f2obs-f2cal 1 bond-valence 1 coordination 2 powder_wprofile 1\n");
  // The costs are put in by hand, so no optimisation is needed. Term 10 also gets 7.125 but is not
  // on, and the expected text has no line for it: the flag decides what is printed, not the cost.
  Cost_Setup.term_cost = {12.5f, 0, 0, 0, 0, 3.25f, 0, 0, 40.0f, 0, 7.125f, 7.125f};
  // Free_Var[2] of the bond-valence atoms supplies the calculated coordination in the second
  // column. S1 is not set here and is expected to print 0.0000 beside its 4.0000.
  Cost_Setup.bv_config.Atoms[0].Free_Var[2] = 3.5f;
  Cost_Setup.bv_config.Atoms[2].Free_Var[2] = 1.0f;
  Write_Final_Costs(Listing_Unit);
  EXPECT_EQ(out.listing(),
            "\n"
            "=====================================\n"
            "= Final Cost of minimized functions =\n"
            "=====================================\n"
            "\n"
            "  => Cost(F2obs-F2cal): Optimization of C1=Sum|F2obs-F2cal|/Sum|F2obs|, with weight:   0.2000"
            "  Final Cost:      12.5000\n"
            "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}, with weight:   0.2000"
            "  Final Cost:       3.2500\n"
            "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with weight:   0.4000"
            "  Final Cost:      40.0000\n"
            "\n"
            "  Obs-Calc Coordination for Atom Zn1                   4.0000  3.5000\n"
            "  Obs-Calc Coordination for Atom S1                    4.0000  0.0000\n"
            "  Obs-Calc Coordination for Atom O1                    2.0000  1.0000\n"
            "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}, with weight:   0.2000"
            "  Final Cost:       7.1250\n"
            "\n");
}

}  // namespace
}  // namespace qv::structure_optimiser
