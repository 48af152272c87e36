/*
 * Feeds command texts to the option parser and checks the error flag, the console text and the
 * fields left in the process-wide Options. The helper parse puts the console on memory, runs
 * Read_Retrieval_Options and returns flag and text; the parsed values are read from Options
 * itself. The fixture resets Options once per test, not between commands, so a later parse starts
 * from what the earlier one left, and the carry-over test depends on that. It also moves into a
 * fresh directory, because the commands name data directories and matrix files by relative path.
 */
#include "retrieval/retrieval_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/runtime/units.h"

namespace qv::retrieval {
namespace {

namespace fs = std::filesystem;

// Parses `command` with the console on memory; the error flag and the console.
struct Parsed {
  // Neither 0 nor 1, so a parser that returned without setting the flag would fail the comparison
  // in both kinds of row.
  int error = -1;
  std::string console;
};

Parsed parse(const std::string& command) {
  runtime::Connect_Unit_To_Memory(6);
  Parsed p;
  Read_Retrieval_Options(command, p.error);
  // Read while unit 6 is still connected to memory; the reset has to come after it.
  p.console = runtime::Memory_Unit_Output(6);
  runtime::Reset_All_Units();
  return p;
}

class RetrievalOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Retrieval_Options();
    std::string t = std::string(QV_TEST_OUTPUT_DIR) + "/options_XXXXXX";
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir = t;
    // The rows that give this path need it to exist, since the parser refuses a missing directory.
    // The "-" in its name tests that quotes keep it from being split as an option.
    fs::create_directories(dir / "data" / "y5r-2014");
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    // The directory is left before it is deleted, so the next test starts from a current directory
    // that exists.
    fs::current_path(old);
    fs::remove_all(dir);
  }
  fs::path dir, old;
};

struct Case {
  const char* command;
  int error;
  const char* message;  // a text the console must hold ("" for none)
  // Empty where the table has nullptr. The command has already been parsed when it is called, so
  // it sees the final Options.
  std::function<void(const Retrieval_Options&)> check;
};

TEST_F(RetrievalOptions, CommandsTable) {
  // A reference to the global, so the checks see the result of the latest parse without fetching
  // it again.
  const Retrieval_Options& o = Options;
  // The rows run in order on one Options without a reset between them, so a check should look at
  // fields its own command sets or the parser clears. After -num, two numbers are a range, three a
  // range with step, four two ranges, and five are refused. The limit rows sit just past the edge:
  // numor 1000000, detectors 0 and 129, cell 6401, and a code of 41 characters against one of 40.
  const Case cases[] = {
      {"-INS y5r -NUM 5 3 -DIR .", 0, "",
       [](const Retrieval_Options& o) {
         EXPECT_EQ(o.instrument, "y5r");
         EXPECT_TRUE(o.powder);
         EXPECT_EQ(o.n_blocks, 1);
         // The bounds were given as 5 3 and come out ordered, so later code can rely on first <=
         // last.
         EXPECT_EQ(o.numor_first[0], 3);
         EXPECT_EQ(o.numor_last[0], 5);
         EXPECT_EQ(o.data_dir, "./");
         // Without -cod the code takes the instrument name.
         EXPECT_EQ(o.code, "y5r");
       }},
      {"-ins y5r -num 1 2 -dir .\\", 0, "", [](const Retrieval_Options& o) { EXPECT_EQ(o.data_dir, "./"); }},
      {"-ins y5r -num 100 200 -10 -dir .", 0, "",
       [](const Retrieval_Options& o) {
         EXPECT_TRUE(o.skip_multiples);
         // "-10" after the two bounds is not a step: it sets the period of the multiples to skip,
         // and the step stays 1. The next row, without it, shows that skip_multiples does not
         // carry over.
         EXPECT_EQ(o.skip_period, 10);
         EXPECT_EQ(o.numor_step, 1);
       }},
      {"-ins y5r -num 100 200 -dir .", 0, "", [](const Retrieval_Options& o) { EXPECT_FALSE(o.skip_multiples); }},
      {"-ins y5r -num 1 10 3 -dir .", 0, "", [](const Retrieval_Options& o) { EXPECT_EQ(o.numor_step, 3); }},
      {"-ins y5r -num 1 2 3 4 5 -dir .", 1, "The number of blocks for Numors are wrong!", nullptr},
      {"-ins y5r -num 2 1 4 3 -dir .", 0, "",
       [](const Retrieval_Options& o) {
         // 2 1 4 3 is cut into pairs, each ordered by itself: 1 to 2 and 3 to 4. Index 1 is the
         // second block.
         EXPECT_EQ(o.n_blocks, 2);
         EXPECT_EQ(o.numor_first[1], 3);
         EXPECT_EQ(o.numor_last[1], 4);
       }},
      {"-ins y5r -num 1 2 -dir . -zer -0.05", 1, "", nullptr},
      {"-ins y74 -num 1 -dir \"data/y5r-2014\"", 0, "",
       [](const Retrieval_Options& o) {
         // The quotes are dropped and a closing slash is added, so a file name can be appended
         // directly.
         EXPECT_EQ(o.data_dir, "data/y5r-2014/");
         EXPECT_FALSE(o.powder);
       }},
      // The line the plotter's numor dialog writes into a directives file.
      {"-ins Y5R -dir \"data/y5r-2014\" -num 123456  123460 -nor 10000.00 -fmt 1", 0, "",
       [](const Retrieval_Options& o) {
         // The name keeps the case it was typed in, although option names are accepted in either
         // case.
         EXPECT_EQ(o.instrument, "Y5R");
         EXPECT_EQ(o.data_dir, "data/y5r-2014/");
         EXPECT_EQ(o.numor_first[0], 123456);
         EXPECT_EQ(o.numor_last[0], 123460);
         EXPECT_FLOAT_EQ(o.norm_value, 10000.0f);
         EXPECT_EQ(o.output_format, 1);
       }},
      {"-ins y5r -num 1 -dir . -add T 0.001", 0, "", [](const Retrieval_Options& o) { EXPECT_FLOAT_EQ(o.add_dT, 0.01f); }},
      {"-ins y5r -num 1 -dir . -add N 0", 0, "", [](const Retrieval_Options& o) { EXPECT_EQ(o.add_block, 1); }},
      {"-ins y5r -num 1 -dir . -add Temp 2", 0, "", [](const Retrieval_Options& o) { EXPECT_FLOAT_EQ(o.add_dT, 2.0f); }},
      {"-ins y5r -num 1 -dir . -add X 2", 1, "The correct format for 'add' is: -add T dT  or -add N n", nullptr},
      {"-ins y5r -num 1 -dir . -add N", 1, "The correct format for 'add' is: -add N n", nullptr},
      {"-ins y5r -num 1 -dir . -fmt 7", 0, "",
       [](const Retrieval_Options& o) {
         // The parser stores an unknown format without complaint; such a format shows up later, as
         // an output file left unwritten.
         EXPECT_EQ(o.output_format, 7);
         EXPECT_TRUE(o.format_given);
       }},
      {"-ins y5r -num 1 -dir . -dex 5", 1, "", nullptr},
      {"-ins y5r -num 1 -dir . -lab x", 1, "At the moment the only option is -label T", nullptr},
      {"-ins y5r -num 1 -dir . -lab t", 0, "", [](const Retrieval_Options& o) { EXPECT_TRUE(o.label_temperature); }},
      {"-ins y5r -num 1 -dir . -tor 60", 0, "",
       [](const Retrieval_Options& o) {
         EXPECT_FLOAT_EQ(o.norm_value, 60);
         // One option fills two fields: -tor 60 stores 60 as the value and -60 in the signed copy.
         // Code that reads the sign must use norm_signed.
         EXPECT_FLOAT_EQ(o.norm_signed, -60);
       }},
      {"-ins y5r -num 1 -dir . -xmin 10", 0, " => Minimum Twotheta output:   10.000 degrees", nullptr},
      {"-ins y5r -num 1 -dir . -yc 2014 3", 0, "", [](const Retrieval_Options& o) { EXPECT_TRUE(o.use_database); }},
      {"-ins y5r -num 1 -dir . -cod \"ymn2\"", 0, "", [](const Retrieval_Options& o) { EXPECT_EQ(o.code, "ymn2"); }},
      // The code at its limit of 40 characters is kept whole, quoted or
      // not; a longer one is refused, never cut.
      {"-ins y5r -num 1 -dir . -cod \"lamno3_300K_a_code_of_forty_characters12\"", 0, "",
       [](const Retrieval_Options& o) { EXPECT_EQ(o.code, "lamno3_300K_a_code_of_forty_characters12"); }},
      {"-ins y5r -num 1 -dir . -cod lamno3_300K_a_code_of_forty_characters12", 0, "",
       [](const Retrieval_Options& o) { EXPECT_EQ(o.code, "lamno3_300K_a_code_of_forty_characters12"); }},
      {"-ins y5r -num 1 -dir . -cod \"lamno3_300K_a_code_of_fortyone_characters\"", 1,
       "-cod: the code lamno3_300K_a_code_of_fortyone_characters is longer than 40 characters", nullptr},
      {"-ins y5r -num 1 -dir . -cod lamno3_300K_a_code_of_fortyone_characters", 1,
       "-cod: the code lamno3_300K_a_code_of_fortyone_characters is longer than 40 characters", nullptr},
      {"-ins y5r -num 1 -dir . -fil x", 1, " Command line: -fil x", nullptr},
      {"-ins y5r -num 1 -dir nowhere", 1, "  The Directory nowhere/  doesn't exist!", nullptr},
      {"-ins y5r -num 1 -dir . -cal nothing.cal", 1, "  The calibration file is not found in nothing.cal", nullptr},
      {"-num 1 -dir .", 1, "Instrument name was not provided!", nullptr},
      {"-ins y5r -dir .", 1, "No numors were written!", nullptr},
      {"-ins y5r -num 1", 1, "Directory Data for Numors for Windows System have to be written!", nullptr},
      {"ins y5r", 1, "Not valid arguments on the command line", nullptr},
      {"-ins y5r -num 0 4 -dir .", 1, "Numors numbers are not valid!", nullptr},
      // What the tables and the numor names cannot hold is refused.
      {"-ins y5r -num 1 1000000 -dir .", 1, "-num: numor 1000000 has more than six digits", nullptr},
      {"-ins y5r -num 1 10 0 -dir .", 1, "-num: the numor step 0 must be at least 1", nullptr},
      // A "-" always separates: "-3" after two numbers is the skipped period.
      {"-ins y5r -num 1 10 -3 -dir .", 0, "", [](const Retrieval_Options& o) { EXPECT_EQ(o.skip_period, 3); }},
      {"-ins y5r -num 1 10 -0 -dir .", 1, "-num: the period 0 of the skipped multiples must be at least 1", nullptr},
      {"-ins y5r -num 1 -dir . -dex 5 129", 1, "-dex: detector 129 lies outside 1..128", nullptr},
      {"-ins y5r -num 1 -dir . -dex 0 5", 1, "-dex: detector 0 lies outside 1..128", nullptr},
      {"-ins y5r -num 1 -dir . -cex 6401", 1, "-cex: cell 6401 lies outside 1..6400", nullptr},
      {"-ins y5r -num 1 -dir . -num 99999999999999999999", 1, "has more than six digits", nullptr},
      // A number that does not read wholly as its kind is refused, naming
      // the option ("1e3" was numor 1).
      {"-ins y5r -num 1e3 -dir .", 1, "-num: '1e3' does not read as a whole number", nullptr},
      {"-ins y5r -num 12 14.5 -dir .", 1, "-num: '14.5' does not read as a whole number", nullptr},
      {"-ins y5r -num 100 200 -1e1 -dir .", 1, "-num: '-1e1' does not read as a whole number", nullptr},
      {"-ins y5r -num 1 -dir . -fmt 1.0", 1, "-fmt: '1.0' does not read as a whole number", nullptr},
      {"-ins y5r -num 1 -dir . -det 2x", 1, "-det: '2x' does not read as a whole number", nullptr},
      {"-ins y5r -num 1 -dir . -cex 7 8,9", 1, "-cex: '8,9' does not read as a whole number", nullptr},
      {"-ins y5r -num 1 -dir . -add N 2.5", 1, "-add N: '2.5' does not read as a whole number", nullptr},
      {"-ins y5r -num 1 -dir . -zer 2.5x", 1, "-zer: '2.5x' does not read as a number", nullptr},
      {"-ins y5r -num 1 -dir . -xmin 1.2.3", 1, "-xmin: '1.2.3' does not read as a number", nullptr},
      {"-ins y5r -num 1 -dir . -add T E5", 1, "-add T: 'E5' does not read as a number", nullptr},
      {"-ins y5r -num 1 -dir . -nor 1e4 -per 31.25 -zer .5", 0, "",
       [](const Retrieval_Options& o) {
         // Exponents and a missing leading zero are fine for real options, while -num 1e3 is
         // refused because it needs a whole number.
         EXPECT_FLOAT_EQ(o.norm_value, 1.0e4f);
         EXPECT_FLOAT_EQ(o.vertical_percent, 31.25f);
         EXPECT_FLOAT_EQ(o.zero_shift, 0.5f);
       }},
  };
  for (const Case& c : cases) {
    // Names the command in each failure below; without it a failing row could not be told from the
    // others.
    SCOPED_TRACE(c.command);
    const Parsed p = parse(c.command);
    EXPECT_EQ(p.error, c.error) << p.console;
    if (*c.message) {
      EXPECT_NE(p.console.find(c.message), std::string::npos) << p.console;
    } else if (c.error == 1) {
      // An empty message means two things: with error 1 the console must be silent, as for -zer
      // -0.05 or -dex 5 without a second number; with error 0 the output is not checked.
      EXPECT_EQ(p.console, "");  // a failure without message
    }
    // Calling an empty std::function would throw, so the nullptr rows are skipped here.
    if (c.check) c.check(o);
  }
}

TEST_F(RetrievalOptions, KeptFieldsCarryOverAndResetFieldsDoNot) {
  // Sets both kinds of field to values other than their defaults, so that what survives the second
  // command can be told from what is reset.
  ASSERT_EQ(parse("-ins y5r -num 1 -dir . -xmin 12.5 -dex 5 6 -add N 5 -cod first -fmt 0").error, 0);
  ASSERT_EQ(parse("-ins y83 -num 2 -dir . -add T 2.0").error, 0);
  const Retrieval_Options& o = Options;
  EXPECT_TRUE(o.xmin_given);
  EXPECT_FLOAT_EQ(o.xmin, 12.5f);
  // The array counts from 0 and detectors from 1, so detectors 5 and 6 are entries 4 and 5.
  EXPECT_TRUE(o.excluded_detectors[4]);
  EXPECT_TRUE(o.excluded_detectors[5]);
  EXPECT_EQ(o.add_block, 5);  // takes precedence over -add T
  // Both add settings are now held together, the block size from the first command and the
  // temperature step from the second.
  EXPECT_FLOAT_EQ(o.add_dT, 2.0f);
  // The code goes back to the new instrument's name instead of keeping "first".
  EXPECT_EQ(o.code, "y83");
  // Format 1 is the default; the 0 of the first command must not remain.
  EXPECT_EQ(o.output_format, 1);
  EXPECT_FALSE(o.format_given);
}

TEST_F(RetrievalOptions, UbMatrixFile) {
  {
    std::ofstream f("ubfrom.raf");
    // The numbers are laid out unevenly on purpose: the second row, 0.0 0.2, goes on to the next
    // line for its 0.03, and the surplus 7 after the third row must be skipped, not taken as the
    // wavelength 1.54. The enclosing block closes the file before the parser opens it.
    f << " 0.1 0.01 0.02\n 0.0 0.2\n 0.03\n0 0 0.3 7\n 1.54\n";
  }
  Parsed p = parse("-ins y3k -num 1 -dir . -mat");
  EXPECT_EQ(p.error, 0);
  // -mat without a name falls back to this file in the working directory.
  EXPECT_EQ(Options.ub_file, "ubfrom.raf");
  EXPECT_TRUE(Options.ub_from_file);
  EXPECT_FLOAT_EQ(Options.ub_matrix(1, 2), 0.01f);
  EXPECT_FLOAT_EQ(Options.ub_matrix(2, 2), 0.2f);
  EXPECT_FLOAT_EQ(Options.ub_matrix(2, 3), 0.03f);
  EXPECT_FLOAT_EQ(Options.ub_matrix(3, 3), 0.3f);
  EXPECT_TRUE(Options.ub_wavelength_given);
  EXPECT_FLOAT_EQ(Options.ub_wavelength, 1.54f);
  {
    std::ofstream f("bad.raf");
    f << " 0.1 0.01 0.02\n x 0.2 0.1\n";
  }
  p = parse("-ins y3k -num 1 -dir . -mat bad.raf");
  // An unreadable matrix is a warning, not an error: the run goes on with the matrix of the numor.
  EXPECT_EQ(p.error, 0);
  EXPECT_NE(p.console.find("  Error reading the UB-matrix!, Numor UB-matrix will be used ..."), std::string::npos);
  // The first command left this flag true, so the failed read must clear it, or the old matrix
  // would be used.
  EXPECT_FALSE(Options.ub_from_file);
  p = parse("-ins y3k -num 1 -dir . -mat absent.raf");
  EXPECT_NE(p.console.find("  The UB-matrix file does not exist!, Numor UB-matrix will be used ..."),
            std::string::npos);
  EXPECT_FALSE(Options.ub_from_file);
}

TEST_F(RetrievalOptions, LongAndMalformedCommandsAreRefusedCleanly) {
  // 1024 characters are still within the limit named below, so this is a command of full length
  // made of separators alone.
  EXPECT_EQ(parse(std::string(1024, '-')).error, 1);
  // The quote is never closed.
  EXPECT_EQ(parse("-ins \"y5r -num 1 -dir .").error, 1);
  // The text is over 1100 characters long, past the limit, and has to be refused with a message,
  // not cut.
  const Parsed p = parse("-ins y5r -num 1 -dir . " + std::string(1100, 'x'));
  EXPECT_EQ(p.error, 1);
  EXPECT_NE(p.console.find("a command holds at most 1024"), std::string::npos);
}

TEST_F(RetrievalOptions, HelpTextLines) {
  runtime::Connect_Unit_To_Memory(6);
  Write_Retrieval_Help();
  const std::string out = runtime::Memory_Unit_Output(6);
  runtime::Reset_All_Units();
  // 3 characters for the blank line, 19 each for the title and its underline, and 3 of the next
  // line make 44.
  EXPECT_EQ(out.substr(0, 44), "  \n  PUL_VARO PROGRAM\n  ================\n  T");
  EXPECT_NE(out.find("\n  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. \n"),
            std::string::npos);
  EXPECT_NE(out.find("\n  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of "
                     "using\n"),
            std::string::npos);
  // The help ends with a line of two blanks; trailing blanks are part of the expected text here
  // and in the lines above.
  EXPECT_EQ(out.substr(out.size() - 3), "  \n");
}

}  // namespace
}  // namespace qv::retrieval
