// The split of codewords into numbers and multipliers, the automatic
// numbering and the rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "editor/editor_codes/codeword_parts.h"
#include "editor/editor_codes/tests/code_fixture.h"
#include "library/pcr_rules/codewords.h"

using namespace editor_codes_test;

namespace {

TEST(Split, CodewordsGiveNumberAndMultiplier) {
  struct Case {
    float code;
    int number;
    float multiplier;
  };
  const Case cases[] = {{11.0f, 1, 1.0f}, {-21.5f, 2, -1.5f}, {5.0f, 0, 5.0f}, {10.0f, 1, 0.0f}, {5009.9f, 500, 9.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    make_model(1, {1});
    atom_code(1, 1) = c.code;
    ec::Editor_Assign_Refinement_Codes();
    ASSERT_EQ(qv::text::FindFMT_Error_Code, 0);
    EXPECT_EQ(atom_number(1, 1), c.number);
    EXPECT_NEAR(atom_code(1, 1), c.multiplier, 2e-4f);
    EXPECT_TRUE(ec::Editor_Code_State.Codes_Split);
    EXPECT_EQ(ec::Editor_Code_State.Maximum_Lcode, c.number);
  }
}

// A number above MaxPARAM: the two lines, code 100, and the model exactly
// as it was (the cells visited before the error put back, the flag clear).
TEST(Split, ANumberAboveMaxParamLeavesTheModelAsItWas) {
  make_model(1, {2});
  atom_code(1, 1) = 21.0f;
  atom_value(1, 1) = 0.25f;
  atom_code(2, 2) = 5010.0f;
  phase_code(1, 1) = 31.0f;
  global_code(1) = 41.0f;
  atom_number(1, 1) = 7;  // a stale number from an earlier run
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
  ASSERT_EQ(qv::text::FindFMT_Message_Lines.count, 2);
  EXPECT_EQ(message_line(1), "                        Error in a code:      5010.00");
  EXPECT_EQ(message_line(2), "    The maximum number of parameters is:  500");
  EXPECT_FALSE(ec::Editor_Code_State.Codes_Split);
  EXPECT_EQ(atom_code(1, 1), 21.0f);
  EXPECT_EQ(atom_number(1, 1), 7);
  EXPECT_EQ(atom_code(2, 2), 5010.0f);
  EXPECT_EQ(phase_code(1, 1), 31.0f);
  EXPECT_EQ(global_code(1), 41.0f);
  EXPECT_EQ(em::Refinement_Arrays.VALX(2), 0.0f);
  // A rebuild after the error changes nothing.
  ec::Editor_Make_Atom_Codewords();
  EXPECT_EQ(atom_code(1, 1), 21.0f);
}

// A codeword whose number does not fit an integer is the same error.
TEST(Split, AHugeCodewordIsACodewordError) {
  make_model(1, {1});
  global_code(3) = 3.0e12f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
  EXPECT_EQ(global_code(3), 3.0e12f);
  EXPECT_EQ(global_number(3), 0);
}

TEST(Split, ValxIsClearedAndSeededByTheFirstPositiveMultiplier) {
  make_model(1, {2});
  em::Refinement_Arrays.VALX(3) = 99.0f;  // left over from an earlier file
  em::Refinement_Arrays.VALX(4) = 77.0f;
  atom_code(1, 1) = -21.0f;
  atom_value(1, 1) = 0.1f;
  atom_code(2, 1) = 21.0f;
  atom_value(2, 1) = 0.2f;
  atom_code(2, 2) = 31.0f;
  atom_value(2, 2) = 0.3f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_FLOAT_EQ(em::Refinement_Arrays.VALX(2), 0.2f);
  EXPECT_FLOAT_EQ(em::Refinement_Arrays.VALX(3), 0.3f);
  EXPECT_EQ(em::Refinement_Arrays.VALX(4), 0.0f);
}

// With Aut: 1.0, 5.0 and -0.5 take the first gaps (multipliers 1, 4,
// -0.5), 0.0005 stays unnumbered; the numbers then run 1 .. count.
TEST(Automatic, FlaggedCellsTakeTheGapsThenCompaction) {
  make_model(1, {1});
  em::Job_Controls.Aut = true;
  global_code(1) = 11.0f;
  global_code(2) = 21.0f;
  global_code(3) = 41.0f;
  global_code(4) = 71.0f;
  global_code(5) = 71.0f;
  atom_code(1, 1) = 1.0f;
  atom_code(1, 2) = 5.0f;
  atom_code(1, 3) = -0.5f;
  atom_code(1, 4) = 0.0005f;
  atom_value(1, 1) = 0.125f;
  ec::Editor_Assign_Refinement_Codes();
  ASSERT_EQ(qv::text::FindFMT_Error_Code, 0);
  EXPECT_EQ(atom_number(1, 1), 3);
  EXPECT_FLOAT_EQ(atom_code(1, 1), 1.0f);
  EXPECT_EQ(atom_number(1, 2), 5);
  EXPECT_FLOAT_EQ(atom_code(1, 2), 4.0f);
  EXPECT_EQ(atom_number(1, 3), 6);
  EXPECT_FLOAT_EQ(atom_code(1, 3), -0.5f);
  EXPECT_EQ(atom_number(1, 4), 0);
  EXPECT_FLOAT_EQ(em::Refinement_Arrays.VALX(3), 0.125f);
  EXPECT_EQ(em::Job_Controls.N_Refined_Params, 7);
  EXPECT_EQ(global_number(4), 7);
  EXPECT_EQ(ec::Editor_Code_State.Maximum_Lcode, 7);
}

TEST(Automatic, NumbersInUseAreCompactedFromTheTop) {
  make_model(1, {1});
  em::Job_Controls.Aut = true;
  global_code(1) = 11.0f;
  global_code(2) = 21.0f;
  global_code(3) = 41.0f;
  atom_code(1, 1) = 71.0f;
  atom_code(1, 2) = -70.5f;
  atom_value(1, 1) = 0.5f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(global_number(3), 4);  // 4 stays
  EXPECT_EQ(atom_number(1, 1), 3);  // 7 becomes 3
  EXPECT_EQ(atom_number(1, 2), 3);
  EXPECT_FLOAT_EQ(atom_code(1, 2), -0.5f);
  EXPECT_FLOAT_EQ(em::Refinement_Arrays.VALX(3), 0.5f);
  EXPECT_EQ(em::Job_Controls.N_Refined_Params, 4);
}

// A save numbers the job whatever Aut says. 1, 4 and 6 in use, 6 shared by
// two cells, one cell newly flagged (codeword 1.0, no number), which takes
// the first gap, 2. With Aut off (numbers given by hand) the numbers close up
// in their own order: 4 becomes 3 and 6 becomes 4. With Aut on the automatic
// compaction moves the highest number into the first gap left: 6 becomes 3
// and 4 stays. The count is 4 and Aut keeps its value; a job with Aut off
// and 0 refined parameters keeps 0.
TEST(SaveNumbering, HandNumbersCloseUpInTheirOrder) {
  struct Case {
    bool aut;
    int refined;
    int four, six, count;
  };
  const Case cases[] = {{false, 14, 3, 4, 4}, {true, 14, 4, 3, 4}, {false, 0, 3, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Aut " << c.aut << ", refined " << c.refined);
    make_model(1, {1});
    em::Job_Controls.Aut = c.aut;
    em::Job_Controls.N_Refined_Params = c.refined;
    global_code(1) = 11.0f;
    global_code(2) = 41.0f;
    global_value(2) = 0.25f;
    global_code(3) = 61.0f;
    atom_code(1, 1) = 61.0f;
    atom_code(1, 2) = -60.5f;
    atom_value(1, 1) = 0.5f;
    atom_code(1, 4) = 1.0f;
    atom_value(1, 4) = 0.75f;
    ec::Editor_Number_Codes_For_Save();
    ASSERT_EQ(qv::text::FindFMT_Error_Code, 0);
    EXPECT_EQ(global_number(1), 1);
    EXPECT_EQ(atom_number(1, 4), 2);
    EXPECT_EQ(global_number(2), c.four);
    EXPECT_EQ(global_number(3), c.six);
    EXPECT_EQ(atom_number(1, 1), c.six);
    EXPECT_EQ(atom_number(1, 2), c.six);
    EXPECT_FLOAT_EQ(atom_code(1, 2), -0.5f);
    EXPECT_FLOAT_EQ(em::Refinement_Arrays.VALX(2), 0.75f);
    EXPECT_FLOAT_EQ(em::Refinement_Arrays.VALX(c.four), 0.25f);
    EXPECT_EQ(em::Job_Controls.Aut, c.aut);
    EXPECT_EQ(em::Job_Controls.N_Refined_Params, c.count);
    // Rebuilt, the codewords carry the new numbers.
    ec::Editor_Make_Atom_Codewords();
    EXPECT_FLOAT_EQ(atom_code(1, 4), 21.0f);
    EXPECT_FLOAT_EQ(global_code(2), 10.0f * static_cast<float>(c.four) + 1.0f);
    EXPECT_FLOAT_EQ(atom_code(1, 2), -(10.0f * static_cast<float>(c.six) + 0.5f));
  }
}

// The limit entries follow their parameters: 1, 4 and 6 in use close up to
// 1, 2 and 3, the limits of 4 and 6 with them (held by number, entries by
// position, steps and bounds by entry); an entry whose parameter no value
// carries (5) is left out, and the numbering says so. Without Aut and with
// it alike.
TEST(SaveNumbering, LimitsFollowTheirParameters) {
  for (const bool aut : {false, true}) {
    SCOPED_TRACE(aut ? "Aut" : "by hand");
    make_model(1, {1});
    em::Job_Controls.Aut = aut;
    em::Job_Controls.N_Refined_Params = 3;
    global_code(1) = 11.0f;
    global_code(2) = 41.0f;
    global_code(3) = 61.0f;
    auto& a = em::Refinement_Arrays;
    em::Job_Controls.Nre = 3;
    const int numbers[] = {6, 5, 4};
    for (int l = 1; l <= 3; ++l) {
      const int k = numbers[l - 1];
      a.ILI(l) = k;
      a.VLIM1(k) = 0.1f * static_cast<float>(k);
      a.VLIM2(k) = static_cast<float>(k);
      a.DVX(l) = 0.01f * static_cast<float>(l);
      a.JPOUT(l) = l;
      a.NAMPAR(k) = "p" + std::to_string(k);
    }
    ec::Editor_Number_Codes_For_Save();
    ASSERT_EQ(qv::text::FindFMT_Error_Code, 0);
    // By hand the order is kept (4 -> 2, 6 -> 3); the automatic way moves 6
    // into the first gap and 4 into the next (6 -> 2, 4 -> 3).
    EXPECT_EQ(global_number(2), aut ? 3 : 2);
    EXPECT_EQ(global_number(3), aut ? 2 : 3);
    const int four = global_number(2), six = global_number(3);
    ASSERT_EQ(em::Job_Controls.Nre, 2);
    EXPECT_EQ(a.ILI(1), six);
    EXPECT_EQ(a.ILI(2), four);
    EXPECT_FLOAT_EQ(a.VLIM1(six), 0.6f);
    EXPECT_FLOAT_EQ(a.VLIM2(six), 6.0f);
    EXPECT_FLOAT_EQ(a.VLIM1(four), 0.4f);
    EXPECT_FLOAT_EQ(a.DVX(1), 0.01f);
    EXPECT_FLOAT_EQ(a.DVX(2), 0.03f);
    EXPECT_EQ(a.JPOUT(2), 3);
    EXPECT_EQ(a.NAMPAR(four).trimmed(), "p4");
    ASSERT_EQ(ec::Editor_Code_State.Notes.size(), 1u);
    EXPECT_NE(ec::Editor_Code_State.Notes[0].find("parameter   5 (p5)"), std::string::npos)
        << ec::Editor_Code_State.Notes[0];
  }
}

// New numbers past MaxPARAM: the error, no number stored above it, the
// model as it was.
TEST(Automatic, NumberingStopsAtMaxParam) {
  make_model(1, {1}, 3);
  em::Job_Controls.Aut = true;
  global_code(1) = 31.0f;
  atom_code(1, 1) = 1.0f;
  atom_code(1, 2) = 1.0f;
  atom_code(1, 3) = 1.0f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
  EXPECT_EQ(message_line(2), "    The maximum number of parameters is:    3");
  EXPECT_FALSE(ec::Editor_Code_State.Codes_Split);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(atom_number(1, k), 0);
    EXPECT_EQ(atom_code(1, k), 1.0f);
  }
  EXPECT_EQ(global_code(1), 31.0f);
}

// Excluding one of two patterns switches Aut on and zeroes that pattern's
// codes; with Aut off and no refined parameters on entry, Aut is off again.
TEST(Patterns, AnExcludedPatternZeroesItsCodesUnderATemporaryAut) {
  make_model(2, {1});
  em::Pattern_Tables.Pattern_Flags(2) = 0;
  global_code(1, 1) = 31.0f;
  global_code(1, 2) = 41.0f;
  phase_code(1, 1, 2) = 51.0f;
  phase_code(1, 2, 1) = 11.0f;
  ec::Editor_Assign_Refinement_Codes();
  ASSERT_EQ(qv::text::FindFMT_Error_Code, 0);
  EXPECT_EQ(global_number(1, 2), 0);
  EXPECT_EQ(global_code(1, 2), 0.0f);
  EXPECT_EQ(phase_number(1, 1, 2), 0);
  EXPECT_EQ(global_number(1, 1), 2);  // compacted: 3 -> 2
  EXPECT_EQ(phase_number(1, 2, 1), 1);
  EXPECT_FALSE(em::Job_Controls.Aut);
  EXPECT_EQ(em::Job_Controls.N_Refined_Params, 0);
  EXPECT_FALSE(ec::Editor_Code_State.Phase_Excluded[1]);
}

// Without patterns every phase is excluded: atom and vector codes become 0,
// domain codes keep their numbers.
TEST(Patterns, NoPatternsExcludeEveryPhase) {
  make_model(0, {1});
  em::Phase_Tables.Nvk(1) = 1;
  em::Phase_Tables.Prop_Vector_Code(1, 1, 1) = 21.0f;
  em::Phase_Tables.Domain_Set_Index(1) = 1;
  auto& set = em::Job_Tables.Magnetic_Domain_Sets(1);
  set.N_Domains = 2;
  set.Chirality = 0;
  set.Population_Code[0][0] = 31.0f;
  atom_code(1, 1) = 11.0f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_TRUE(ec::Editor_Code_State.Phase_Excluded[1]);
  EXPECT_EQ(atom_number(1, 1), 0);
  EXPECT_EQ(em::Phase_Tables.Prop_Vector_Number(1, 1, 1), 0);
  EXPECT_EQ(set.Population_Extra[0][0], 3.0f);
}

// Three domains: chirality on keeps 5 refinable populations, off 2.
TEST(Domains, ChiralityDecidesTheRefinablePopulations) {
  for (int chirality : {1, 0}) {
    SCOPED_TRACE(chirality);
    make_model(1, {1});
    em::Phase_Tables.Domain_Set_Index(1) = 2;
    auto& set = em::Job_Tables.Magnetic_Domain_Sets(2);
    set.N_Domains = 3;
    set.Chirality = chirality;
    for (int d = 0; d < 3; ++d)
      for (int p = 0; p < 2; ++p) set.Population_Code[d][p] = 10.0f * static_cast<float>(1 + 2 * d + p) + 1.0f;
    ec::Editor_Assign_Refinement_Codes();
    int refined = 0;
    for (int d = 0; d < 3; ++d)
      for (int p = 0; p < 2; ++p) refined += set.Population_Extra[d][p] != 0.0f;
    EXPECT_EQ(refined, chirality ? 5 : 2);
    ec::Editor_Make_Atom_Codewords();
    EXPECT_EQ(set.Population_Code[2][1], 0.0f);
    if (!chirality) {
      EXPECT_EQ(set.Population_Code[0][1], 0.0f);
    }
    EXPECT_EQ(set.Population_Code[0][0], 11.0f);
  }
}

TEST(Helix, JbtMinusOneTiesTheImaginaryPhase) {
  make_model(1, {1});
  em::Phase_Tables.Jbt(1) = -1;
  em::Phase_Tables.Hel(1) = 1;
  atom_code(1, 7) = 21.0f;  // Rphi refined
  atom_value(1, 7) = 30.0f;
  atom_value(1, 8) = 90.0f;  // Rtheta
  atom_value(1, 11) = 90.0f; // Itheta
  atom_code(1, 10) = 31.0f;  // Iphi
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_NEAR(atom_value(1, 10), 120.0f, 1e-3f);
  EXPECT_EQ(atom_number(1, 10), 0);
  EXPECT_EQ(atom_code(1, 10), 0.0f);
  // |Rtheta - Itheta| > 90: Itheta = Rtheta + 90, Iphi = Rphi.
  make_model(1, {1});
  em::Phase_Tables.Jbt(1) = -1;
  em::Phase_Tables.Hel(1) = 1;
  atom_code(1, 7) = 21.0f;
  atom_value(1, 7) = 30.0f;
  atom_value(1, 8) = 10.0f;
  atom_value(1, 11) = 150.0f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_FLOAT_EQ(atom_value(1, 11), 100.0f);
  EXPECT_FLOAT_EQ(atom_value(1, 10), 30.0f);
}

// Jbt 1: the imaginary part perpendicular to the real one in the cell
// metric (unit axes); a vanishing denominator or an arccos argument outside
// [-1, 1] leaves values and codes and says so.
TEST(Helix, MomentRuleIsPerpendicularOrRefused) {
  make_model(1, {1});
  em::Phase_Tables.Jbt(1) = 1;
  em::Phase_Tables.Hel(1) = 1;
  em::Phase_Pattern_Tables.Cell_Params(1, 6, 1) = 120.0f;  // gamma
  const float R[3] = {1.0f, 2.0f, 0.5f};
  const float Iv[2] = {0.3f, -0.7f};
  for (int k = 0; k < 3; ++k) atom_value(1, 6 + k) = R[k];
  atom_value(1, 9) = Iv[0];
  atom_value(1, 10) = Iv[1];
  atom_code(1, 8) = 21.0f;
  atom_code(1, 11) = 31.0f;
  ec::Editor_Assign_Refinement_Codes();
  const double cg = -0.5;
  const double G[3][3] = {{1, cg, 0}, {cg, 1, 0}, {0, 0, 1}};
  const double I[3] = {Iv[0], Iv[1], atom_value(1, 11)};
  double dot = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dot += R[i] * G[i][j] * I[j];
  EXPECT_NEAR(dot, 0.0, 1e-5);
  EXPECT_EQ(atom_code(1, 11), 0.0f);

  std::vector<std::string> said;
  em::Set_Editor_Message_Recorder([&](std::string_view s) { said.emplace_back(s); });
  make_model(1, {1});
  em::Phase_Tables.Jbt(1) = 1;
  em::Phase_Tables.Hel(1) = 1;
  em::Atom_Tables.Atom_Label(1) = "Fe1";
  atom_code(1, 8) = 21.0f;  // Rz refined, but R = 0: no denominator
  atom_code(1, 11) = 31.0f;
  atom_value(1, 11) = 0.4f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(atom_value(1, 11), 0.4f);
  EXPECT_EQ(atom_number(1, 11), 3);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("Fe1"), std::string::npos);
  said.clear();
  make_model(1, {1});
  em::Phase_Tables.Jbt(1) = -1;
  em::Phase_Tables.Hel(1) = 1;
  em::Atom_Tables.Atom_Label(1) = "Mn2";
  atom_code(1, 7) = 21.0f;
  atom_value(1, 8) = 10.0f;   // cot 10 cot 20 > 1
  atom_value(1, 11) = 20.0f;
  atom_value(1, 10) = 5.0f;
  atom_code(1, 10) = 31.0f;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(atom_value(1, 10), 5.0f);
  EXPECT_EQ(atom_number(1, 10), 3);
  EXPECT_EQ(said.size(), 1u);
  em::Set_Editor_Message_Recorder({});
}

// The atom-line level: N_t 2 gives 1, a moment-like value in slots 9..11
// gives 2, N_t 4 gives 3; |Jbt| 2 atoms are neither split nor rebuilt.
TEST(Atoms, LevelsAndUnsplitPhases) {
  make_model(1, {2, 1});
  em::Atom_Tables.N_type(1) = 2;
  atom_value(2, 10) = 0.5f;
  em::Phase_Tables.Jbt(2) = 2;
  atom_code(3, 1) = 21.5f;
  atom_number(3, 1) = 9;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(em::Phase_Tables.Extra_Atom_Lines(1), 2);
  EXPECT_EQ(atom_code(3, 1), 21.5f);
  EXPECT_EQ(atom_number(3, 1), 9);
  ec::Editor_Make_Atom_Codewords();
  EXPECT_EQ(atom_code(3, 1), 21.5f);
  make_model(1, {1});
  em::Atom_Tables.N_type(1) = 4;
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(em::Phase_Tables.Extra_Atom_Lines(1), 3);
}

TEST(Rebuild, NumbersAndMultipliersGiveCodewords) {
  struct Case {
    int number;
    float multiplier;
    bool aut;
    float code;
  };
  const Case cases[] = {{3, -1.5f, false, -31.5f}, {12, 0.0f, false, 120.0f}, {0, 0.5f, true, 0.5f},
                        {0, 0.5f, false, 0.0f}};
  for (const Case& c : cases) {
    make_model(1, {1});
    ec::Editor_Code_State.Codes_Split = true;
    em::Job_Controls.Aut = c.aut;
    atom_number(1, 1) = c.number;
    atom_code(1, 1) = c.multiplier;
    ec::Editor_Make_Atom_Codewords();
    EXPECT_FLOAT_EQ(atom_code(1, 1), c.code);
    EXPECT_FALSE(ec::Editor_Code_State.Codes_Split);
  }
}

TEST(Rebuild, SplitThenRebuildGivesTheCodewordsBack) {
  make_model(2, {2});
  const float codes[] = {11.0f, -21.5f, 31.25f, 120.0f, 0.0f};
  for (int k = 0; k < 5; ++k) {
    atom_code(1, k + 1) = codes[k];
    phase_code(1, 10 + k, 2) = codes[k];
    global_code(20 + k, 1) = codes[k];
  }
  phase_number(1, 50, 1) = 9;  // a stale number beside a codeword 0
  ec::Editor_Assign_Refinement_Codes();
  EXPECT_EQ(phase_number(1, 50, 1), 0);
  EXPECT_EQ(phase_number(1, 11, 2), 2);
  EXPECT_FLOAT_EQ(phase_code(1, 11, 2), -1.5f);
  ec::Editor_Make_Atom_Codewords();
  for (int k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(atom_code(1, k + 1), codes[k]);
    EXPECT_FLOAT_EQ(phase_code(1, 10 + k, 2), codes[k]);
    EXPECT_FLOAT_EQ(global_code(20 + k, 1), codes[k]);
  }
}

TEST(Fixed, StructuresWithoutRefinedAtomsAreFlagged) {
  make_model(1, {1, 1, 0});
  atom_code(1, 2) = 21.0f;
  em::Phase_Tables.Jbt(3) = 4;
  em::Phase_Tables.Furth(3) = 2;
  phase_code(3, 99) = 31.0f;
  ec::Editor_Assign_Refinement_Codes();
  ec::Editor_Flag_Fixed_Structures();
  EXPECT_FALSE(ec::Editor_Code_State.Fixed_Structure[1]);
  EXPECT_TRUE(ec::Editor_Code_State.Fixed_Structure[2]);
  EXPECT_FALSE(ec::Editor_Code_State.Fixed_Structure[3]);
}

TEST(Limits, CellParametersTakeThePhaseLimits) {
  make_model(1, {1});
  em::Job_Controls.Nre = 2;
  phase_code(1, 7) = 21.0f;  // b
  em::Refinement_Arrays.ILI(1) = 5;
  em::Refinement_Arrays.ILI(2) = 2;
  em::Phase_Tables.Cell_Limits(1, 2, 1) = 4.0f;
  em::Phase_Tables.Cell_Limits(2, 2, 1) = 6.0f;
  ec::Editor_Assign_Refinement_Codes();
  ec::Editor_Apply_Cell_Limits();
  EXPECT_EQ(em::Refinement_Arrays.VLIM1(2), 4.0f);
  EXPECT_EQ(em::Refinement_Arrays.VLIM2(2), 6.0f);
  EXPECT_EQ(em::Refinement_Arrays.VLIM2(5), 0.0f);
}

}  // namespace

// The passes skip the atom blocks whose cells are all inert (codeword +0.0
// and number 0) or hold codeword +0.0 alone. A codeword -0.0 splits as +0.0
// does but makes its block coded, so that every cell goes the cell-by-cell
// way: sparse random atom tables (cells at block edges, phases without
// atoms or not numbered) with -0.0 in place of every +0.0 give the same
// numbers, codewords, values, VALX, count and highest number, with Aut on
// and off, and the same codewords after the rebuild; with a codeword past
// MaxPARAM in the last atom and numbers left by an earlier numbering, each
// model is given back bit for bit.
TEST(Automatic, SkippedBlocksAgreeWithTheCellByCellWay) {
  struct Snapshot {
    std::vector<std::uint32_t> codes, values;
    std::vector<int> numbers;
    std::vector<float> valx;
    int count = 0, highest = 0, error = 0;
    bool operator==(const Snapshot&) const = default;
  };
  const int atoms = 37 + 50 + 12;
  auto bits = [](float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
  };
  auto snapshot = [&] {
    Snapshot s;
    for (int j = 1; j <= atoms; ++j)
      for (int k = 1; k <= em::N_Atom_Slots; ++k) {
        s.codes.push_back(bits(atom_code(j, k)));
        s.values.push_back(bits(atom_value(j, k)));
        s.numbers.push_back(atom_number(j, k));
      }
    for (int n = 0; n <= 400; ++n) s.valx.push_back(em::Refinement_Arrays.VALX(n));
    s.count = em::Job_Controls.N_Refined_Params;
    s.highest = ec::Editor_Code_State.Maximum_Lcode;
    s.error = qv::text::FindFMT_Error_Code;
    return s;
  };
  const float kinds[] = {1.0f, 0.5f, -0.5f, 21.0f, -31.5f, 10.0f, 0.0005f, 3.0f, 1281.0f, -0.0f, 2.0f};
  auto build = [&](unsigned seed, bool negative_zero, bool aut, bool past_max) {
    make_model(2, {37, 0, 50, 12}, 400);
    em::Phase_Tables.Jbt(4) = 2;  // its atoms are not numbered
    em::Job_Controls.Aut = aut;
    std::mt19937 rng(seed);
    for (int j = 1; j <= atoms; ++j)
      for (int k = 1; k <= em::N_Atom_Slots; ++k) {
        atom_value(j, k) = static_cast<float>(rng() % 1000) / 997.0f;
        const bool edge = k == 1 || k == 16 || k == 17 || k == 32 || k == 33 || k == 64;
        if (rng() % 100 < (edge ? 30u : 4u)) atom_code(j, k) = kinds[rng() % std::size(kinds)];
        // Numbers an earlier numbering left, which the split clears.
        if (past_max && rng() % 100 < 3) atom_number(j, k) = 1 + static_cast<int>(rng() % 30);
        // (The atoms of the last phase are neither split nor rebuilt.)
        if (negative_zero && j <= 87 && bits(atom_code(j, k)) == 0) atom_code(j, k) = -0.0f;
      }
    for (int k = 1; k <= 6; ++k) global_code(k, 1 + k % 2) = 10.0f * static_cast<float>(k * 7) + 1.0f;
    if (past_max) atom_code(87, 40) = 4011.0f;
  };
  for (unsigned seed : {1u, 2u, 3u})
    for (bool aut : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (aut ? " Aut" : ""));
      Snapshot after[2], rebuilt[2];
      for (int z = 0; z < 2; ++z) {
        build(seed, z == 1, aut, false);
        ec::Editor_Assign_Refinement_Codes();
        after[z] = snapshot();
        ec::Editor_Make_Atom_Codewords();
        rebuilt[z] = snapshot();
      }
      EXPECT_EQ(after[0].error, 0);
      EXPECT_GT(after[0].count + after[0].highest, 0);
      EXPECT_TRUE(after[0] == after[1]);
      EXPECT_TRUE(rebuilt[0] == rebuilt[1]);
      for (int z = 0; z < 2; ++z) {
        build(seed, z == 1, aut, true);
        const Snapshot before = snapshot();
        ec::Editor_Assign_Refinement_Codes();
        EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
        Snapshot restored = snapshot();
        restored.error = before.error;
        EXPECT_TRUE(restored == before) << z;
      }
    }
}

// The inline split and rebuild give the library's bits for every codeword,
// around the edge of the numberless case (|c| < 10), on both signed zeros,
// around the largest number an int holds and for the largest numbers.
TEST(CodewordParts, SameBitsAsTheLibrary) {
  auto bits = [](float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
  };
  const float below_ten = std::nextafter(10.0f, 0.0f);
  const float values[] = {0.0f,  -0.0f,  1.0f,   -1.0f,   0.5f,   -9.5f,   below_ten, -below_ten,
                          10.0f, -10.0f, 11.0f,  -21.5f,  1.0e-30f, 4411.0f, 3.0e9f,  -1.0e20f,
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          2.14748352e10f, std::nextafter(2.14748352e10f, 0.0f), -2.14748352e10f, -123456.7f,
                          99.99f, 5009.9f, -std::numeric_limits<float>::infinity()};
  for (float c : values) {
    const auto ours = qv::editor_codes::Split_Code(c);
    const auto lib = qv::pcr_rules::Split_Codeword(c);
    EXPECT_EQ(ours.n, lib.n) << c;
    EXPECT_EQ(bits(ours.m), bits(lib.m)) << c;
    for (int n : {0, 1, 37, 500, 2147483647}) {
      EXPECT_EQ(bits(qv::editor_codes::Make_Code(n, c)), bits(qv::pcr_rules::Make_Codeword(n, c))) << n << " " << c;
    }
  }
}
