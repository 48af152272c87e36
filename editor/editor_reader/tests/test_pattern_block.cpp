// The pattern block: the zero line and its bank angle, the thermal lines,
// microabsorption and background profiles with the "Codes" look-ahead, the
// background kinds and back_, the refined-parameter count, and (with the
// phase loop passed over) the limits, calculation lines and linear
// restraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editor/editor_reader/tests/reader_support.h"

namespace em = qv::editor_model;
using editor_reader_test::Reader_Fixture;

namespace {

// Results are checked in these shared tables after each read, not in the returned outcome, which
// carries the code, the messages and the line number.
auto& P = em::Pattern_Tables;
auto& J = em::Job_Controls;

std::string first_line(const editor_reader_test::Outcome& o) { return o.lines.empty() ? "" : o.lines[0]; }

// A layout-B job of one pattern: `job` the job line, then the given
// instrument line, VARY/FIX lines, the cycle line with Nba 0's block.
std::string job_b(const std::string& job, const std::string& inst, const std::string& block,
                  const std::string& out = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0") {
  // The title, `job` and `out` get their newline here, but `inst` and `block` must bring their
  // own. That lets `inst` hold the instrument line together with VARY and FIX lines, or be empty.
  return "Block\n" + job + "\n" + out + "\n" + inst + "  3 0.1 1 1 1 1 10.0 0.02 120.0 0.0 0.0\n" + block;
}
// One row of six values followed by the row of their codes, the unit from which the background
// blocks below are built.
const std::string Pair = " 1 2 3 4 5 6\n 0 0 0 0 0 0\n";

TEST(PatternBlock, BankAngleAndEnergyRules) {
  struct Case {
    const char* what;
    int uni;
    const char* zero;
    float slot9, bank, slot2;
  };
  // The sine form of a 145 degree bank: half the angle is 72.5 degrees, and 2 sin(72.5) is about
  // 1.907.
  const float s725 = 2.0f * std::sin(72.5f * static_cast<float>(M_PI) / 180.0f);
  // The last number of the zero line may be an angle or 2 sin(theta), and both forms must fill
  // slot 9 with the sine form and TwoTheta_Bank with degrees. So 145 gives 1.907 in slot 9, while
  // 1.9 stays there and gives a bank of about 143.6 degrees. In the energy case slot 2 is given as
  // 0 and is computed as 12.398419 / 0.5 = 24.796838.
  const Case cases[] = {
      {"TOF, bank in degrees", 1, "  1.0 0.0  7000.0 0.0  -1.5 0.0  145.0", s725, 145.0f, 7000.0f},
      {"TOF, bank as 2 sin(theta)", 1, "  1.0 0.0  7000.0 0.0  -1.5 0.0  1.9", 1.9f,
       2.0f * static_cast<float>(std::asin(0.95) * 180.0 / M_PI), 7000.0f},
      {"energy, StE1 from hc", 2, "  0.0 0.0 0.0 0.0 0.0 0.0 0.5", 0.5f,
       2.0f * static_cast<float>(std::asin(0.25) * 180.0 / M_PI), 24.796838f},
  };
  for (const auto& c : cases) {
    Reader_Fixture f;
    // Uni is the sixteenth number of the job line.
    const std::string job = "   0   9   1   0   0   0   0   0   0   0   0   0   0   0   0   " + std::to_string(c.uni) +
                            "   0   0   0";
    const auto o = f.read(job_b(job, " 50.0 8.0 0\n", "   0\n" + std::string(c.zero) + "\n" + Pair));
    ASSERT_EQ(o.code, 0) << c.what << ": " << first_line(o);
    // The tolerances are relative, and wider for the bank angle, because the arcsine close to 1
    // magnifies the rounding of single precision.
    EXPECT_NEAR(P.Global_Param_Value(9, 1), c.slot9, 2e-6f * std::fabs(c.slot9)) << c.what;
    EXPECT_NEAR(P.TwoTheta_Bank(1), c.bank, 2e-5f * c.bank) << c.what;
    EXPECT_FLOAT_EQ(P.Global_Param_Value(2, 1), c.slot2) << c.what;
    // The bank angle is not a refined parameter, so its slot keeps code 0.
    EXPECT_FLOAT_EQ(P.Global_Param_Code(9, 1), 0.0f) << c.what;
  }
}

TEST(PatternBlock, KeywordsOnTheZeroAndThermalLines) {
  Reader_Fixture f;
  const std::string job = "   0  10   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0";
  // The zero line holds value and code in turn, so 21.0 is the code of slot 1. The thermal pair
  // fills slots 4 to 8 with 1 to 5, and its last code, 1, frees slot 8 until FIX width clears it
  // again.
  const auto o = f.read(job_b(job, " 50.0 8.0 0\nVARY dtt1t ZERO sysin\nFIX width\n",
                              "   3\n  1.0 21.0  7000.0 0.0  -1.5 0.0  145.0\n 1 2 3 4 5\n 0 0 0 0 1\n" + Pair));
  ASSERT_EQ(o.code, 0) << first_line(o);
  EXPECT_FLOAT_EQ(P.Global_Param_Code(1, 1), 21.0f);  // ZERO in capitals: nothing
  EXPECT_FLOAT_EQ(P.Global_Param_Code(2, 1), 1.0f);   // dtt1t counts as dtt1
  EXPECT_FLOAT_EQ(P.Global_Param_Code(3, 1), 1.0f);
  EXPECT_FLOAT_EQ(P.Global_Param_Code(5, 1), 1.0f);
  EXPECT_FLOAT_EQ(P.Global_Param_Code(8, 1), 0.0f);   // FIX width
  EXPECT_FLOAT_EQ(P.Global_Param_Value(7, 1), 4.0f);
  // The effective value is the 2 read into slot 5.
  EXPECT_FLOAT_EQ(P.Dtt1t_Eff(1), 2.0f);
  EXPECT_EQ(J.N_Refined_Params, 3);
}

// Each case gives the background lines for one Nba and then looks at a single slot, chosen where
// that kind treats its input differently. Coefficients start at slot 14, so back_3 reaches slot
// 16.
TEST(PatternBlock, BackgroundKinds) {
  const std::string cw = " 1.54 1.54 0.5 40 8 0.9 0 0 0 0\n";
  const std::string zero = "   0\n 0 0 0 0 0 0 0 0 0\n";
  struct Case {
    const char* what;
    int nba;
    std::string words, block;
    int slot;
    float value, code;
  };
  // Nba 1 turns a first coefficient of 0 into 1, which is why slot 14 holds 1 although the row
  // starts with 0. For Nba -4 the pair after the first two may be missing: a comment line in its
  // place leaves slot 26 at 0. For Nba -5 the reader can go past such a line and still take the
  // next pair, whose 7 lands in slot 32.
  const Case cases[] = {
      {"Nba 0, back_3", 0, "VARY back_3\n", Pair, 16, 3.0f, 1.0f},
      {"Nba 0, back_3 fixed", 0, "VARY back_3\nFIX back_2\n", Pair, 15, 2.0f, 0.0f},
      {"Nba 1, first coefficient 0", 1, "", " 0 2 3 4\n 0 0 0 0\n", 14, 1.0f, 0.0f},
      {"Nba -1, a Debye-like value -3.0", -1, "", Pair + Pair + " 1 -3.0 3 4 5 6\n 0 0 0 0 0 0\n", 33, 1.0f, 0.0f},
      {"Nba -2", -2, "", " 1.5\n", 0, 0.0f, 0.0f},
      {"Nba -4, optional pair absent", -4, "", Pair + Pair + "! phases\n", 26, 0.0f, 0.0f},
      {"Nba -4, optional pair given", -4, "", Pair + Pair + " 7 8 9 1 2 3\n 0 0 0 0 0 0\n", 26, 7.0f, 0.0f},
      {"Nba -5, second pair only", -5, "", Pair + Pair + "! none\n 7 8 9 1 2 3\n 0 0 0 0 0 0\n", 32, 7.0f, 0.0f},
  };
  for (const auto& c : cases) {
    Reader_Fixture f;
    // Nba is the fourth number of the job line. A negative value is simply one character longer,
    // as the fields are separated by blanks.
    const std::string job = "   0   7   1  " + std::to_string(c.nba) + "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
    const std::string pcr = job_b(job, cw + c.words, zero + c.block);
    const auto o = f.read(pcr);
    ASSERT_EQ(o.code, 0) << c.what << ": " << first_line(o);
    // Nba -2 reads a filter window and no coefficients, so there is no slot to compare, and the
    // case ends before the line count check.
    if (c.nba == -2) {
      EXPECT_FLOAT_EQ(P.Fourier_Filtering_Window(1), 1.5f);
      continue;
    }
    EXPECT_FLOAT_EQ(P.Global_Param_Value(c.slot, 1), c.value) << c.what;
    EXPECT_FLOAT_EQ(P.Global_Param_Code(c.slot, 1), c.code) << c.what;
    // Every line consumed, the look-ahead lines among them.
    EXPECT_EQ(o.line_number, static_cast<int>(std::count(pcr.begin(), pcr.end(), '\n'))) << c.what;
  }
}

// The last number of the zero line, 2 here, announces background profiles. Their scale factors
// follow with a row of codes, and profile n uses slot 290 + n.
TEST(PatternBlock, BackgroundProfilesAndTheirCodesLine) {
  const std::string cw = " 1.54 1.54 0.5 40 8 0.9 0 0 0 0\n";
  const std::string job = "   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  const std::string profiles = "   2 1.0 0.5\n 0.0 1.0\n";
  {
    Reader_Fixture f;
    // The row of codes is 0.0 1.0, so add_back has to change the first profile's code to 1 and
    // leave the second's as it is.
    const auto o = f.read(job_b(job, cw + "VARY add_back\n",
                                "   0\n 0 0 0 0 0 0 0 0 2\n" + profiles + "! Codes of the profiles\nbkA bkB\n" + Pair));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_EQ(P.N_Back_Profiles(1), 2);
    EXPECT_EQ(P.Back_Profile_Codes(2, 1).trimmed(), "bkB");
    EXPECT_FLOAT_EQ(P.Global_Param_Value(292, 1), 0.5f);
    EXPECT_FLOAT_EQ(P.Global_Param_Code(291, 1), 1.0f);  // freed
    EXPECT_FLOAT_EQ(P.Global_Param_Code(292, 1), 1.0f);  // kept
  }
  {
    // No "Codes" line: the look-ahead line is given back and read as the
    // background line.
    Reader_Fixture f;
    const auto o = f.read(job_b(job, cw, "   0\n 0 0 0 0 0 0 0 0 2\n" + profiles + Pair));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_TRUE(P.Back_Profile_Codes(1, 1).is_blank());
    EXPECT_FLOAT_EQ(P.Global_Param_Value(14, 1), 1.0f);
  }
  {
    Reader_Fixture f;
    // The zero line still says 2, so the refusal comes from the 11 that opens the profile line
    // itself.
    const auto o = f.read(job_b(job, cw, "   0\n 0 0 0 0 0 0 0 0 2\n  11 1 1 1 1 1 1 1 1 1 1\n"));
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(o.lines, std::vector<std::string>{" Too many profiles contributing to background of pattern#   1"});
  }
}

TEST(PatternBlock, CountRulesAndRefusals) {
  const std::string cw = " 1.54 1.54 0.5 40 8 0.9 0 0 0 0\n";
  {
    Reader_Fixture f;
    // The count line asks for 12 refined parameters, but with -3 as the first number of the job
    // line the stored count is 0.
    const auto o = f.read(job_b("  -3   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0", cw,
                                "  12\n 0 0 0 0 0 0 0 0 0\n" + Pair));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_EQ(J.N_Refined_Params, 0);
  }
  {
    Reader_Fixture f;
    // The keyword is refused for its number alone: the background lines in the file are ordinary
    // ones for Nba 0.
    const auto o = f.read(job_b("   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                                cw + "VARY back_25\n", "   0\n 0 0 0 0 0 0 0 0 0\n" + Pair));
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(first_line(o), " VARY back_ names      25 background coefficients (at most 24) -> Pattern#  1");
  }
  {
    Reader_Fixture f;
    // The reading stops at the count line, one above the limit of 500, so nothing needs to follow
    // it.
    const auto o = f.read(job_b("   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0", cw,
                                "  501\n"));
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(first_line(o), " Number of refined parameters     501 above MaxPARAM =     500");
  }
}

// The lines after the phases, read with the phase loop passed over.
struct After_Phases {
  // The switch and the services are global, so an object of this type has to exist before the read
  // and stay alive during it. The service installed here does nothing when called.
  After_Phases() {
    qv::editor_reader::Skip_Phase_Loop = true;
    qv::editor_reader::Install_Reader_Services({{}, [](bool) {}});
  }
  // Resetting in the destructor also covers a test left early by a failed ASSERT, which returns
  // from the function. It puts back the default state, not whatever was set before the constructor
  // ran.
  ~After_Phases() {
    qv::editor_reader::Skip_Phase_Loop = false;
    qv::editor_reader::Install_Reader_Services({});
  }
};

TEST(PatternBlock, LimitsCalculationLinesAndRestraints) {
  // Declared outside the inner blocks so that one object covers every read in this test.
  After_Phases skip;
  {
    // Cry 3 with limits on parameters 7, 2 and 12, a negative step.
    Reader_Fixture f;
    const std::string job = "   0   7   1   0   0   0   0   0   0   0   0   0   0   3   3   0   0   0   0";
    // The count line says 5, yet the third limit line names parameter 12, so the stored count has
    // to rise to 12. The calculation lines follow, then the switch line, then two restraints, each
    // a header line and a line of coefficient and parameter number pairs.
    const auto o = f.read(job_b(job, "", "   5\n   7 0.0 1.0 -0.5 0 Scale\n   2 -1 1 0.1 1 Zero\n  12 0 2 0.2 0 B\n"
                                         " 2.0 0.9 -0.1 10 5 0 1234\n 100 1 0 2 3\n 0 0\n"
                                         "R1 1 0.0 0.1\n 1.0 7\nR2 2 1.0 0.1\n 1.0 2 1.0 12\n",
                                "   0   0   1   0   1   0   0   0   2   1   0   0   0   0   0   0   0"),
                          true);
    ASSERT_EQ(o.code, 0) << first_line(o);
    auto& a = em::Refinement_Arrays;
    EXPECT_EQ(J.N_Refined_Params, 12);
    // The limits are stored by row: index 1 belongs to the first limit line, the one for parameter
    // 7. Its step of -0.5 is stored as 0.5.
    EXPECT_FLOAT_EQ(a.DVX(1), 0.5f);
    EXPECT_FLOAT_EQ(a.VX(1), 1.0f);
    EXPECT_FLOAT_EQ(a.VX(2), 0.0f);
    EXPECT_EQ(a.NAMPAR(2).trimmed(), "Zero");
    EXPECT_EQ(a.NUMPAR(12), 1);
    EXPECT_FLOAT_EQ(a.VLIM1(2), -1.0f);
    // The third number, -0.1, is split in two: its sign sets the flag and its size, 0.1, goes to
    // Accept.
    EXPECT_TRUE(J.Accept_Negative);
    EXPECT_FLOAT_EQ(J.Accept, 0.1f);
    // The line gives one seed, and element 8 holds it too, so a single number fills more than the
    // first element.
    EXPECT_EQ(em::Job_Tables.Seed_Random(8), 1234);
    EXPECT_EQ(J.NCyclM, 100);
    EXPECT_EQ(J.NAlgor, 3);
    // NLI 2 restraints follow the calculation lines.
    EXPECT_EQ(J.NLI, 2);
    // Restraints are numbered from 1, but Variable inside them from 0, so index 1 is the second
    // pair of R2.
    EXPECT_EQ(em::Job_Tables.Linear_Restraints(2).Variable[1], 12);
  }
  {
    Reader_Fixture f;
    const std::string job = "   0   7   1   0   0   0   0   0   0   0   0   0   0   1   3   0   0   0   0";
    // The message names the limit line as well as the parameter, because the check is made row by
    // row.
    const auto o = f.read(job_b(job, "", "   5\n 501 0.0 1.0 0.5 0 Scale\n"), true);
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(first_line(o), " Limit line     1: parameter number     501 outside 1 to MaxPARAM =     500");
  }
  {
    // A real/imaginary switch count above 12 is refused even when phase 1
    // does not read the switches, as the refinement program refuses it.
    Reader_Fixture f;
    const std::string job = "   0   7   1   0   0   0   0   0   0   0   0   0   0   1   3   0   0   0   0";
    const auto o = f.read(job_b(job, "", "   1\n   1 0.0 1.0 0.5 0 Scale\n 2.0 0.9 0.1 10 5 0 1234\n 100 1 0 2 3\n 0 13\n"),
                          true);
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(first_line(o), " Number of real/imaginary switches      13 above 12 (phase   1)");
  }
  {
    // Cry 4: the UB matrix; linear restraints with three pairs.
    Reader_Fixture f;
    const std::string job = "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0";
    // The final 1 of the wavelength line announces the matrix, given as three rows with 1, 2 and 3
    // on its diagonal. The restraint says 3 coefficients but its line holds four pairs.
    const auto o = f.read(job_b(job, "", "   0\n 0.84 1 0 0.5 0.5 1\n 1 0 0\n 0 2 0\n 0 0 3\n"
                                         "Occ 3 1.0 0.01\n 1.0 5 -1.0 6 0.5 7 9.0 9\n",
                                "   0   0   1   0   1   0   0   0   1   1   0   0   0   0   0   0   0"),
                          true);
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_TRUE(em::Phase_Tables.UB_Given(1));
    EXPECT_FLOAT_EQ(em::Phase_Tables.UB_matrix(2, 2, 1), 2.0f);
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.SX_Lambda(1, 1), 0.84f);
    const auto& r = em::Job_Tables.Linear_Restraints(1);
    EXPECT_EQ(r.Name.trimmed(), "Occ");
    EXPECT_EQ(r.N_Coeff, 3);
    EXPECT_EQ(r.Variable[2], 7);
    EXPECT_EQ(r.Variable[3], 0);  // the fourth pair is not taken
  }
  {
    Reader_Fixture f;
    const std::string job = "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0";
    // With a final 0 no matrix is read, and the restraints come directly after. The header stops
    // after three entries and the next line is not a number, so the restraint cannot be completed.
    const auto o = f.read(job_b(job, "", "   0\n 0.84 1 0 0.5 0.5 0\nOcc 3 1.0\n x\n",
                                "   0   0   1   0   1   0   0   0   1   1   0   0   0   0   0   0   0"),
                          true);
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(first_line(o), " Error reading the  1 linear restraints#");
  }
}

}  // namespace
