// Reading and listing the SIM_ANN conditions.
#include <string>
#include <vector>

#include "anneal_fixture.h"

namespace qv::annealing {
namespace {

using testing::Captured_Output;

// Feeds short texts to Set_Anneal_Conditions and checks the record it fills and the message it
// leaves in Anneal_Error_State, then compares the printed form of two records with the exact text.
// This helper turns a list of strings into the line record the reader takes, with N_Lines kept
// equal to the number of lines. Reading sets the error state but does not clear it, so tests that
// look at the flag put it in a known state first.
structure_files::File_Lines_Type text_of(const std::vector<std::string>& lines) {
  structure_files::File_Lines_Type f;
  for (const auto& l : lines) f.Lines.emplace_back(l);
  f.N_Lines = static_cast<int>(f.Lines.size());
  return f;
}

// The leading blank is part of the message; trailing blanks are trimmed on both sides before the
// comparison.
const std::string no_conditions = " => No Simulated Annealing conditions in input file";
const std::string bad_temparm =
    " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm)";
const std::string bad_algor =
    " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   num_therm)";

// SIM_ANN has to stand in capitals from column 1, whereas the keywords after it may be in any
// case. With neither TEMPARM nor ALGOR_T present, the message names TEMPARM. ALGOR_T needs five
// values, although its message lists four names.
TEST(AnnealConditions, FailuresNameTheMissingLine) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {"empty text", {}, no_conditions},
      {"lower-case header", {"sim_ann", "TEMPARM 5 0.9 10", "ALGOR_T 0 1 20 0 0.01"}, no_conditions},
      {"header indented", {" SIM_ANN", "TEMPARM 5 0.9 10", "ALGOR_T 0 1 20 0 0.01"}, no_conditions},
      {"header last", {"TITLE x", "SIM_ANN"}, bad_temparm},
      {"ALGOR_T with four values", {"SIM_ANN", "TEMPARM 5 0.9 10", "ALGOR_T 0 1 20 0"}, bad_algor},
      {"TEMPARM unreadable", {"SIM_ANN", "TEMPARM 5 x 10", "ALGOR_T 0 1 20 0 0.01"}, bad_temparm},
      {"TEMPARM not a number", {"SIM_ANN", "TEMPARM NaN 0.9 10", "ALGOR_T 0 1 20 0 0.01"}, bad_temparm},
      {"a real for an integer", {"SIM_ANN", "TEMPARM 5 0.9 10", "ALGOR_T 0 1 20.5 0 0.01"}, bad_algor},
      // The scan ends at the bad line: the good ALGOR_T after it is never seen.
      {"bad line ends the scan", {"SIM_ANN", "TEMPARM 5 0.9 10", "ALGOR_T 0 1", "ALGOR_T 0 1 20 0 0.01"}, bad_algor},
      {"ALGOR_T before a bad TEMPARM", {"SIM_ANN", "ALGOR_T 0 1 20 0 0.01", "TEMPARM 5"}, bad_temparm},
  };
  for (const auto& c : cases) {
    // Without this, the flag raised by one case would still be up in the next, which could then
    // pass without raising anything itself.
    lib::Clear_Error(Anneal_Error_State);
    Anneal_Conditions_Type cond;
    cond.T_ini = -1;
    Set_Anneal_Conditions(text_of(c.lines), cond);
    EXPECT_TRUE(Anneal_Error_State.flag) << c.what;
    EXPECT_EQ(Anneal_Error_State.message.trimmed(), runtime::Trim_Right(c.message)) << c.what;
  }
}

// Lines before the header are passed over, and so are unknown keywords after it. The name and the
// single values are read from column 10 on, which is why the seven-letter keywords are followed by
// two blanks.
TEST(AnnealConditions, ReadsKeywordsFromTheirColumns) {
  lib::Clear_Error(Anneal_Error_State);
  Anneal_Conditions_Type c;
  Set_Anneal_Conditions(text_of({"TITLE before the block", "SIM_ANN",
                                 "COSTNAM  General Cost  ! the comment goes",
                                 "THRESHO 2.5",  // its value in columns 9-11: columns 10 on read ".5"
                                 "temparm  3.5 0.85 40 99",  // a fourth value is ignored; keywords in any case
                                 "ALGOR_T  2, 4, 30, 5, 0.5",
                                 "SEEDVAL  123", "INITCON  given values", "OTHER line ignored"}),
                        c);
  EXPECT_FALSE(Anneal_Error_State.flag) << Anneal_Error_State.message.trimmed();
  EXPECT_EQ(c.cost_function_name.trimmed(), "General Cost");
  EXPECT_FLOAT_EQ(c.threshold, 0.5f);
  EXPECT_FLOAT_EQ(c.T_ini, 3.5f);
  EXPECT_FLOAT_EQ(c.anneal, 0.85f);
  EXPECT_EQ(c.num_temps, 40);
  // The values of ALGOR_T are taken in the order nalgor, num_conf, nm_cycl, num_therm, accept, and
  // commas separate them as well as blanks do.
  EXPECT_EQ(c.nalgor, 2);
  EXPECT_EQ(c.num_conf, 4);
  EXPECT_EQ(c.nm_cycl, 30);
  EXPECT_EQ(c.num_therm, 5);
  EXPECT_FLOAT_EQ(c.accept, 0.5f);
  EXPECT_EQ(c.seed, 123);
  EXPECT_EQ(c.initconfig, 1);
}

TEST(AnnealConditions, SingleFieldRules) {
  const std::vector<std::string> needed = {"TEMPARM 5 0.9 10", "ALGOR_T 0 1 20 0 0.01"};
  // Puts the line under test between the header and the two required lines, so that the read
  // completes and the returned record differs from the defaults only by that line and the required
  // values.
  auto read = [&](const std::string& line) {
    std::vector<std::string> lines = {"SIM_ANN", line};
    lines.insert(lines.end(), needed.begin(), needed.end());
    Anneal_Conditions_Type c;
    Set_Anneal_Conditions(text_of(lines), c);
    return c;
  };
  EXPECT_FLOAT_EQ(read("THRESHOLD 2.5").threshold, 2.5f);  // nine letters and a blank: the whole value
  // An unreadable threshold gives 25, not the 0 that stands when the keyword is absent.
  EXPECT_FLOAT_EQ(read("THRESHO   bad").threshold, 25.0f);
  // An unreadable seed gives 0, the value that asks for a seed from the system clock.
  EXPECT_EQ(read("SEEDVAL  x").seed, 0);
  EXPECT_EQ(read("INITCON  ran").initconfig, 0);
  EXPECT_EQ(read("INITCON  Random start").initconfig, 0);
  EXPECT_EQ(read("INITCON  given").initconfig, 1);
  // Without "!" the name runs to the last non-blank column, case as written.
  EXPECT_EQ(read("COSTNAM  Fobs-Fcal + Bond_Valence").cost_function_name.trimmed(), "Fobs-Fcal + Bond_Valence");
  // The name holds 60 characters: of the 72 written here the first 60 are kept, so the closing
  // "yz" is lost.
  EXPECT_EQ(read("COSTNAM  " + std::string(70, 'x') + "yz").cost_function_name.trimmed(), std::string(60, 'x'));
  // The defaults stand where no keyword sets them.
  const Anneal_Conditions_Type d = read("NOTHING");
  // This default begins with a blank and is spelt differently from "Unnamed Cost_function", which
  // Check_Anneal_Input puts in place of a blank name.
  EXPECT_EQ(d.cost_function_name.trimmed(), " Unnamed Cost Function");
  EXPECT_FLOAT_EQ(d.threshold, 0.0f);
  EXPECT_EQ(d.seed, 0);
  EXPECT_EQ(d.initconfig, 0);
}

// A caller that wants to know whether this read succeeded must clear the state beforehand, because
// a flag left by an earlier call survives a good read. Check_Anneal_Input differs: it clears the
// state when it accepts its input.
TEST(AnnealConditions, SuccessDoesNotClearAnEarlierError) {
  lib::Set_Error(Anneal_Error_State, "earlier");
  Anneal_Conditions_Type c;
  Set_Anneal_Conditions(text_of({"SIM_ANN", "TEMPARM 5 0.9 10", "ALGOR_T 0 1 20 0 0.01"}), c);
  EXPECT_TRUE(Anneal_Error_State.flag);
  EXPECT_EQ(Anneal_Error_State.message.trimmed(), "earlier");
}

TEST(AnnealConditions, ListingByteForByte) {
  Anneal_Conditions_Type corana = testing::make_conditions(5.0f, 0.9f, 60, 20, 0, 0.5f, 0);
  corana.cost_function_name = "Branin";
  // Copied before the changes, so both records share name, temperature, factor and number of
  // temperatures, and one `head` serves for both listings.
  Anneal_Conditions_Type constant = corana;
  constant.nalgor = 2;
  // More than one configuration brings the lines for their number and for the cost threshold. The
  // first record also has a threshold of 0.5, but with a single configuration it is not printed.
  constant.num_conf = 10;
  // A seed other than 0 is printed with its value; 0 prints the system clock line instead.
  constant.seed = 7;
  constant.initconfig = 1;
  constant.num_therm = 3;
  Captured_Output out;
  Write_Anneal_Conditions(testing::listing_unit, corana);
  Write_Anneal_Conditions(testing::listing_unit, constant);
  const std::string head =
      "\n"
      "     ====================================\n"
      "     =  SIMULATED ANNEALING CONDITIONS  =\n"
      "     ====================================\n"
      "\n"
      " =>               Cost Function name: Branin\n"
      " =>              Initial Temperature:    5.000\n"
      " =>                 Annealing Factor:    0.900\n"
      " =>   Maximum number of Temperatures:   60\n";
  const std::string want = head +
                           " => Corana's variable step algorithm  \n"
                           " =>  Number of Montecarlo cycles/Temp:   20\n"
                           " =>   Number of thermalization cycles:    0\n"
                           " => Conventional SAnn single configuration \n"
                           " => Random Seed selected from system clock \n"
                           " =>    Initial random configuration \n" +
                           head +
                           " => Const. step conventional algorithm \n"
                           " =>  Number of Montecarlo cycles/Temp:   20\n"
                           " =>   Number of thermalization cycles:    3\n"
                           " => Number of paralell configurations:       10\n"
                           " =>   Cost threshold for good configs:    0.500\n"
                           " =>     Initial Seed selected by user:        7\n"
                           " =>    Initial configuration as given  \n";
  // Nothing is trimmed here, so the blanks before the line ends in `want` count too.
  EXPECT_EQ(out.listing(), want);
}

}  // namespace
}  // namespace qv::annealing
