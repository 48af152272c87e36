// Whole runs of the program in a fresh working directory: the command line
// or a directives file, the store of numors written by tests/data/gen_store.py,
// the archiver replaced by tests/fake_7z on PATH, and the adder replaced by a
// double that records its arguments and returns a known pattern.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_options.h"
#include "retrieval/retrieval_run.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "library/instruments/calibration_file.h"
#include "library/instruments/numor_files.h"

namespace qv::retrieval {
namespace {

namespace fs = std::filesystem;
namespace dp = diffraction_patterns;

const std::string Store = std::string(QV_TEST_DATA_DIR) + "/store";

// Thrown by the exit handler that run() installs, so an exit request unwinds the program's call
// stack back into the test instead of ending the test process.
struct Stopped {
  int status;
};

// What the adder double saw, call by call.
struct Adder_Call {
  std::vector<int> numors;  // the active ones
  bool has_norm = false;
  // Stays 0 when the adder got no normalisation, so has_norm has to be checked to tell an absent
  // value from a zero one. The sign matters: -nor 1000 arrives as 1000, -tor 60 as -60.
  float norm = 0;
  bool has_detector = false;
  bool has_calibration = false;
  bool angles = false;
  bool permute = false;
};
// Shared by the double and the tests. SetUp() clears it but run() does not, so in a test with
// several runs the indices go on counting: the second run's first call follows the last call of
// the first.
std::vector<Adder_Call> adder_calls;
// Makes the double refuse every call until SetUp() of the next test sets it back.
bool adder_fails = false;

// Five points at 5, 7.5, ..., 15 degrees with counts 100, 200, ...
void adder_double(lib::Vector_View<const instruments::Numor_Powder_Type> numors, int n,
                  lib::Vector_View<const bool> active, dp::Diffraction_Pattern_Type& pattern,
                  std::optional<float> norm, std::optional<int> detector,
                  const instruments::Detector_Calibration_Type* calibration, std::optional<bool> angles,
                  std::optional<bool> permute) {
  // The call is recorded before the failure branch, so a refused call is counted too. Both views
  // are indexed from 1, hence the loop from 1 to n.
  Adder_Call c;
  for (int i = 1; i <= n; ++i)
    if (active(i)) c.numors.push_back(numors(i).numor);
  c.has_norm = norm.has_value();
  c.norm = norm.value_or(0);
  c.has_detector = detector.has_value();
  c.has_calibration = calibration != nullptr;
  // An omitted flag and a flag passed as false are both recorded as false; a test cannot tell them
  // apart through this record.
  c.angles = angles.value_or(false);
  c.permute = permute.value_or(false);
  adder_calls.push_back(c);
  // Emptied before the failure return, so a refused call hands back a pattern without points
  // rather than what the caller had in it.
  pattern = dp::Diffraction_Pattern_Type{};
  if (adder_fails) {
    lib::Set_Error(instruments::Numor_Error_State,
                   "Impossible to add the numors selected. Not all Numors have the same Wavelength!");
    return;
  }
  // The error state is global and outlives the call; without this a refusal reported earlier would
  // still be standing after a successful add.
  lib::Clear_Error(instruments::Numor_Error_State);
  // The limits and the step set below must agree with these points: 5 + 2.5 * 4 = 15 is the last
  // x. The sigma values equal the counts, that is, they are variances and not deviations.
  dp::Allocate_Pattern_Arrays(pattern, 5);
  pattern.title.assign("double");
  for (int i = 0; i < 5; ++i) {
    pattern.x[static_cast<std::size_t>(i)] = 5.0f + 2.5f * static_cast<float>(i);
    pattern.y[static_cast<std::size_t>(i)] = 100.0f * static_cast<float>(i + 1);
    pattern.sigma[static_cast<std::size_t>(i)] = 100.0f * static_cast<float>(i + 1);
  }
  pattern.xmin = 5;
  pattern.xmax = 15;
  pattern.step = 2.5f;
}

// A file that cannot be opened gives an empty string and no failure of its own, so a missing
// output shows up in the check that follows. Binary mode keeps the bytes as they are on disk.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every file of a tree with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Keys are paths relative to the root, so comparing two maps finds files added, removed or
  // changed. Empty directories and file times do not take part.
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) m[fs::relative(e.path(), root).string()] = slurp(e.path());
  return m;
}

// A newline at the end of the text adds no empty last entry, but empty lines within it are kept:
// "a\n\nb\n" gives three entries.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

// Compares whole lines, leading blanks included. Where only part of a line is known the tests
// search the text with find() instead.
bool has_line(const std::string& text, const std::string& line) {
  const auto v = lines_of(text);
  return std::find(v.begin(), v.end(), line) != v.end();
}

// Gives each test its own tree: work is the current directory, where the program's files land, tmp
// is TMPDIR, and bin holds the fake archiver. The process-wide state changed here (directory,
// PATH, adder) is put back in TearDown(), since the tests share one process when they are run
// together.
class RetrievalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the six X in place, so it needs the writable buffer of t, and t holds the
    // real name only after the call.
    std::string t = std::string(QV_TEST_OUTPUT_DIR) + "/run_XXXXXX";
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir = t;
    work = dir / "work";
    fs::create_directories(work);
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "bin");
    // copy_file() carries over the permission bits, so the copy can be executed as 7z if the
    // source can.
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "retrieval/tests/fake_7z", dir / "bin/7z");
    // Kept for TearDown() and for the test that looks for the real archiver. The fake's directory
    // goes in front of it, so that 7z is found there first while other commands stay reachable.
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    ::setenv("TMPDIR", (dir / "tmp").string().c_str(), 1);
    ::setenv("FAKE_7Z_LOG", (dir / "7z.log").string().c_str(), 1);
    old = fs::current_path();
    fs::current_path(work);
    // Done once per test and not by run(), as the options are state that outlives a run.
    Reset_Retrieval_Options();
    // The program calls its adder through this replaceable pointer. Tests that need the library's
    // own adder assign it again after SetUp().
    Retrieval_Adder = &adder_double;
    adder_calls.clear();
    adder_fails = false;
  }
  void TearDown() override {
    // The process has to leave the tree before it is removed, otherwise its current directory
    // would no longer exist.
    fs::current_path(old);
    ::setenv("PATH", old_path.c_str(), 1);
    Retrieval_Adder = &instruments::Add_Numors_To_Pattern;
    fs::remove_all(dir);
  }

  // Runs the program with these arguments; the exit status and the console.
  int run(std::vector<std::string> args, const std::string& input = "") {
    // Takes the place of the program name, argv[0]. It is inserted before the c_str() pointers are
    // collected, because inserting moves the strings and would leave such pointers dangling.
    args.insert(args.begin(), "Pul_Varo");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    // Unit 6 is the console and unit 5 the keyboard. With both in memory the output can be
    // examined and the closing prompt does not wait for a person.
    runtime::Connect_Unit_To_Memory(6);
    runtime::Connect_Unit_To_Memory(5, input);
    // Throwing keeps the handler from returning into the code that asked to stop. The catch below
    // picks up the status.
    runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
    // Remains -1 if the program returns without asking for an exit. No test expects that value, so
    // such a return fails the status check.
    int status = -1;
    try {
      Numor_Retrieval_Main();
    } catch (const Stopped& s) {
      status = s.status;
    }
    // Fetched before the units are reset, and replaced at each run: console holds the text of the
    // latest run only.
    console = runtime::Memory_Unit_Output(6);
    runtime::Reset_All_Units();
    // Removes the throwing handler, so that a later exit outside run() does not raise an exception
    // nobody catches.
    runtime::Set_Exit_Handler({});
    return status;
  }
  std::string log() const { return slurp(work / "pul_varo.log"); }
  std::vector<std::string> work_files() const {
    // Directory order is unspecified, so the names are sorted to allow comparison with a fixed
    // list.
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(work)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  fs::path dir, work, old;
  std::string old_path, console;
};

// A bare call counts as a request for help, not as an error: the status is 0, while a faulty
// command ends with 1.
TEST_F(RetrievalRun, WithoutArgumentsTheHelpAndNoLog) {
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(has_line(console, "  PUL_VARO PROGRAM"));
  EXPECT_TRUE(has_line(console, " => Press <enter> to finish "));
  EXPECT_FALSE(fs::exists(work / "pul_varo.log"));
}

TEST_F(RetrievalRun, InformationFileThroughTheArchiverLeavesStoreAndWorkingDirectoryAlone) {
  const auto before = snapshot(Store);
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "12387", "-dir", Store + "/y5r", "-inf", "-yc", "2014", "3"}), 0);
  const std::string info = slurp(work / "info_data_y5r.inf");
  const auto lines = lines_of(info);
  // Guards the fixed indices below; a shorter file stops the test here instead of reading past the
  // vector.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "  INFORMATION ABOUT NUMORS 012341 TO 012387 OF CYCLE000003 AND YEAR 002014 FROM Y5R");
  EXPECT_EQ(lines[1], "  " + std::string(67, '='));
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3].size(), 132u);
  EXPECT_EQ(lines[4],
            "   12341  ymn2 at room temperature 12341    Y5R         userA       lcB        60.00    123456.0  "
            "299.54  299.79  300.04     1.59380");
  // 012343 is missing; 012345 comes from 012345.Z through the archiver.
  EXPECT_TRUE(has_line(console, " => Message Error: The Numor " + Store + "/y5r/012343 doesn't exist"));
  EXPECT_NE(info.find("   12345  ymn2 at room temperature 12345"), std::string::npos);
  // Four heading lines, then one line for each numor found. The store holds 12341 to 12350 without
  // 12343, which makes nine; the rest of the range up to 12387 adds no line.
  EXPECT_EQ(lines.size(), 4u + 9u);
  // The archiver's vector and its private directory, removed afterwards.
  const auto calls = lines_of(slurp(dir / "7z.log"));
  // The fake logs its working directory and then each argument in brackets on a line of its own.
  // Four lines therefore mean one call with three arguments: the other numors were read without
  // the archiver.
  ASSERT_EQ(calls.size(), 4u);
  // rfind() with position 0 tests for a prefix. The end of the private directory's name differs
  // from run to run and is left out of the comparison.
  EXPECT_EQ(calls[0].rfind("cwd " + (dir / "tmp/pul_varo_").string(), 0), 0u) << calls[0];
  EXPECT_EQ(calls[1], "[e]");
  EXPECT_EQ(calls[2], "[-y]");
  EXPECT_EQ(calls[3], "[" + Store + "/y5r/012345.Z]");
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  EXPECT_EQ(snapshot(Store), before);  // 012345.dat and 012345.Z among them
  EXPECT_EQ(work_files(), (std::vector<std::string>{"info_data_y5r.inf", "pul_varo.log"}));
  EXPECT_FALSE(has_line(console, "7-Zip (fake) extracted 012345"));  // its output is not shown
}

// The real archiver (7z of p7zip), found on the PATH the tests started
// with; skipped where it is not installed.
std::string real_archiver(const std::string& path) {
  // Splits at the colons and returns the first directory with an executable 7z, not the path of 7z
  // itself. Empty entries are passed over; an empty result means none was found.
  std::istringstream dirs(path);
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((fs::path(d) / "7z").c_str(), X_OK) == 0) return d;
  return {};
}

TEST_F(RetrievalRun, TheRealArchiverUnpacksACompressedNumorAndLeavesEverythingElse) {
  // The saved PATH is searched because the current one starts with the fake. The test then sets
  // PATH back to the saved value, which takes the fake out of reach.
  const std::string bin = real_archiver(old_path);
  if (bin.empty()) GTEST_SKIP() << "7z is not installed";
  ::setenv("PATH", old_path.c_str(), 1);
  const fs::path lzw = fs::path(Store) / "lzw";
  const auto before = snapshot(lzw);
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12345", "-dir", lzw.string(), "-inf"}), 0) << console;
  // The header fields come out of the LZW stream: the numor was read whole.
  EXPECT_NE(slurp(work / "info_data_y5r.inf")
                .find("   12345  ymn2 at room temperature 12345    Y5R         userA       lcB        60.00"),
            std::string::npos)
      << console;
  EXPECT_FALSE(has_line(console, " => Message Error: The Numor " + (lzw / "012345").string() + " doesn't exist"));
  EXPECT_EQ(snapshot(lzw), before);  // 012345.Z and the user's 012345.dat untouched
  EXPECT_EQ(work_files(), (std::vector<std::string>{"info_data_y5r.inf", "pul_varo.log"}));
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));  // the private directory is gone
  EXPECT_EQ(console.find("7-Zip"), std::string::npos);  // the archiver's own output is not shown
  // A numor the store does not hold, compressed or not.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12346", "-dir", lzw.string(), "-inf"}), 0);
  EXPECT_TRUE(has_line(console, " => Message Error: The Numor " + (lzw / "012346").string() + " doesn't exist"));
}

TEST_F(RetrievalRun, NamesWithBlanksAndShellCharactersArePlainBytes) {
  // The name holds a blank, a semicolon, a command substitution and a single quote. If a shell
  // ever interpreted it, touch would leave a file x, which the end of the test looks for.
  const fs::path odd = dir / "a b;$(touch x)'q";
  fs::create_directories(odd);
  fs::copy_file(Store + "/y5r/012345.Z", odd / "012345.Z");
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12345", "-dir", odd.string(), "-inf"}), 0);
  EXPECT_NE(slurp(work / "info_data_y5r.inf").find("   12345  ymn2"), std::string::npos) << console;
  const auto calls = lines_of(slurp(dir / "7z.log"));
  ASSERT_EQ(calls.size(), 4u);
  // The whole path sits inside one pair of brackets, so it reached the archiver as a single
  // argument, blank included.
  EXPECT_EQ(calls[3], "[" + (odd / "012345.Z").string() + "]");
  EXPECT_FALSE(fs::exists(work / "x"));
  EXPECT_FALSE(fs::exists(odd / "x"));
}

// A quote inside an argument cannot travel in the command text, where it
// would open a quoted value and take the options after it: refused naming
// the argument, before any file is made. A quote pair around the whole
// argument is the text's own and is read as ever.
TEST_F(RetrievalRun, AQuoteInAnArgumentIsRefusedByName) {
  const std::string y5r = Store + "/y5r";
  // A quote in the middle, at the end, as a third one inside a pair, and a pair around a value
  // with a blank. The pair around r-1 further down, which has no blank, is accepted.
  for (const std::string bad : {"a b\"c", "q\"", "\"a\"b\"", "\"a b\""}) {
    EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", y5r, "-cod", bad, "-nor", "1000"}), 1) << bad;
    EXPECT_TRUE(has_line(console, " => Message Error: The argument " + bad +
                                      " holds a double quote, which the options cannot carry: no file is written"))
        << console;
    // This refusal prints its message without the help text, unlike a command whose options are
    // wrong.
    EXPECT_EQ(console.find("PUL_VARO PROGRAM"), std::string::npos);
    EXPECT_TRUE(adder_calls.empty());
    // Empty means that not even pul_varo.log was made, so the refusal comes before the log is
    // opened.
    EXPECT_TRUE(work_files().empty()) << bad;
  }
  // The enclosing quotes are dropped from the code: the file is named r-1_012341.xys.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", y5r, "-cod", "\"r-1\"", "-nor", "1000"}), 0) << console;
  EXPECT_TRUE(fs::exists(work / "r-1_012341.xys"));
  // Exactly one call, since the four refused runs above never reached the adder.
  ASSERT_EQ(adder_calls.size(), 1u);
  EXPECT_TRUE(adder_calls[0].has_norm);  // the option after the code is read
}

TEST_F(RetrievalRun, AbsentArchiverReportsTheNumorMissing) {
  ::setenv("PATH", (dir / "tmp").string().c_str(), 1);
  // PATH now names an empty directory, so no 7z can be found, and numor 12345 cannot be unpacked
  // from 012345.Z. The run reports both the archiver and the numor, and an information run still
  // ends with 0.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12345", "-dir", Store + "/y5r", "-inf"}), 0);
  EXPECT_TRUE(has_line(console, " => Message Error:  The archiver could not be started: 7z"));
  EXPECT_TRUE(has_line(console, " => Message Error: The Numor " + Store + "/y5r/012345 doesn't exist"));
  // The private directory is cleared away even though the archiver never started.
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(RetrievalRun, NumorStepAndSkippedMultiples) {
  // A third positive number is a step: 12341, 12344, 12347, 12350.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "12350", "3", "-dir", Store + "/y5r", "-inf"}), 0);
  std::vector<std::string> numors;
  // In a numor's line the number begins at index 3, after three blanks. The test for '1' there
  // passes over the title, which has an 'N' at that index, and the rule of '=' signs.
  for (const auto& l : lines_of(slurp(work / "info_data_y5r.inf")))
    if (l.size() > 8 && l[3] == '1') numors.push_back(l.substr(3, 5));
  EXPECT_EQ(numors, (std::vector<std::string>{"12341", "12344", "12347", "12350"}));
  // Removed so that the list read next can only come from the second run.
  fs::remove(work / "info_data_y5r.inf");
  // A negative third number leaves numors out instead of stepping: with -2 the even ones go. Of
  // 12341, 12343, 12345, 12347 and 12349 the store lacks 12343, so four remain.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "12350", "-2", "-dir", Store + "/y5r", "-inf"}), 0);
  numors.clear();
  for (const auto& l : lines_of(slurp(work / "info_data_y5r.inf")))
    if (l.size() > 8 && l[3] == '1') numors.push_back(l.substr(3, 5));
  EXPECT_EQ(numors, (std::vector<std::string>{"12341", "12345", "12347", "12349"}));
}

TEST_F(RetrievalRun, BlocksOfFiveNameTheNumorsLeftOut) {
  // Twelve numors in blocks of five give two full blocks; the remaining two, 111 and 112, are
  // named in the log and on the console but not added. The status is still 0.
  EXPECT_EQ(run({"-ins", "y83", "-num", "101", "112", "-dir", Store + "/y83", "-add", "N", "5", "-tor", "60"}), 0);
  ASSERT_EQ(adder_calls.size(), 2u);
  EXPECT_EQ(adder_calls[0].numors, (std::vector<int>{101, 102, 103, 104, 105}));
  EXPECT_EQ(adder_calls[1].numors, (std::vector<int>{106, 107, 108, 109, 110}));
  EXPECT_TRUE(adder_calls[0].has_norm);
  // -tor 60 arrives as -60: the negative sign marks a time, a positive value a monitor count.
  EXPECT_FLOAT_EQ(adder_calls[0].norm, -60.0f);  // time normalisation for Y83
  const std::string l = log();
  EXPECT_TRUE(has_line(l, " => Number of files to be created by adding:      5 numors at a time:     2"));
  EXPECT_TRUE(has_line(l, "    Numor: 000111"));
  EXPECT_TRUE(has_line(l, "    Numor: 000112"));
  EXPECT_TRUE(has_line(console, "    Numor: 000111"));
  EXPECT_TRUE(fs::exists(work / "y83_0001.xys"));
  EXPECT_TRUE(fs::exists(work / "y83_0002.xys"));
  EXPECT_FALSE(fs::exists(work / "y83_0003.xys"));
}

TEST_F(RetrievalRun, TemperatureRanges) {
  EXPECT_EQ(run({"-ins", "y83", "-num", "101", "104", "-dir", Store + "/y83", "-add", "T", "1.0"}), 0);
  // One call for each range. Numor 103, at 11.5 K, is outside the range that takes 101 and 102 and
  // opens the second.
  ASSERT_EQ(adder_calls.size(), 3u);
  EXPECT_EQ(adder_calls[0].numors, (std::vector<int>{101, 102}));
  EXPECT_EQ(adder_calls[1].numors, (std::vector<int>{103}));
  EXPECT_EQ(adder_calls[2].numors, (std::vector<int>{104}));
  EXPECT_TRUE(has_line(log(), "      Numor: 000103  Interval:     2 Temperature(K):   11.500"));
  // Cleared so that the emptiness check below speaks of the second run alone.
  adder_calls.clear();
  // 11.0 K lies exactly dT from the centre 10 K: no range takes it.
  EXPECT_EQ(run({"-ins", "y83", "-num", "201", "202", "-dir", Store + "/y83", "-add", "T", "1.0"}), 1);
  // One numor without a range stops the whole command before anything is added; numor 201 is not
  // written either.
  EXPECT_TRUE(adder_calls.empty());
  EXPECT_TRUE(has_line(console, " => Message Error: Some Numors weren't selected to be added in a particular range"));
  // Interval 0 marks a numor that no range took, as the ranges are counted from 1.
  EXPECT_TRUE(has_line(console, "    Numor: 000202  Interval:     0"));
  EXPECT_NE(log().find(" => WARNING! Some Numors weren't selected"), std::string::npos);
}

TEST_F(RetrievalRun, NamesAndTheBufferFile) {
  // The name is built from code, numor and label. In the temperature label the decimal point
  // becomes a p, so 300.0 K reads 300p0K.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", Store + "/y5r", "-cod", "ymn2", "-lab", "T"}), 0);
  EXPECT_TRUE(fs::exists(work / "ymn2_012341_300p0K.xys"));
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", Store + "/y5r", "-cod", "ymn2", "-det", "5", "-fmt", "0"}),
            0);
  // The detector number goes into the file name even for an instrument whose adder call is given
  // no detector.
  EXPECT_TRUE(fs::exists(work / "ymn2_012341_Det_005.dat"));
  EXPECT_FALSE(adder_calls.back().has_detector);  // only Y1K takes a detector
  // Five files (012343 is missing, so the runs end with 2): no buffer
  // file; nine: one.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "12346", "-dir", Store + "/y5r"}), 2);
  // Has to be checked before the next run, which creates this file.
  EXPECT_FALSE(fs::exists(work / "y5r.buf"));
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "12350", "-dir", Store + "/y5r"}), 2);
  const auto buf = lines_of(slurp(work / "y5r.buf"));
  // 12341 to 12350 is ten numors, less the missing 12343. The buffer lists the nine files in numor
  // order, names only.
  ASSERT_EQ(buf.size(), 9u);
  EXPECT_EQ(buf[0], "y5r_012341.xys");
  EXPECT_EQ(buf[8], "y5r_012350.xys");
  EXPECT_TRUE(has_line(log(), " => The buffer file: y5r.buf  has been created"));
}

TEST_F(RetrievalRun, ZeroShiftLimitsAndFormats) {
  // The limit acts on the shifted angles. The double's 5 becomes 7.53 and is dropped, 7.5 becomes
  // 10.03 and stays, which leaves four points. Cutting before the shift would have dropped 7.5 as
  // well and left three.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", Store + "/y5r", "-zer", "2.53", "-xmin", "10"}), 0);
  std::vector<float> x;
  // A line counts as a point only if it starts with a blank and reads as three numbers, which
  // keeps text lines out of the list.
  for (const auto& l : lines_of(slurp(work / "y5r_012341.xys"))) {
    std::istringstream s(l);
    float a, b, c;
    if (!l.empty() && l[0] == ' ' && (s >> a >> b >> c)) x.push_back(a);
  }
  ASSERT_EQ(x.size(), 4u);  // 7.53 lies below 10
  EXPECT_NEAR(x[0], 10.03f, 1e-4);
  EXPECT_NEAR(x[3], 17.53f, 1e-4);
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12342", "-dir", Store + "/y5r", "-fmt", "2"}), 0);
  EXPECT_NE(slurp(work / "y5r_012342.dat").find("! Npoints TSample  TSetting"), std::string::npos);
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12344", "-dir", Store + "/y5r", "-fmt", "7"}), 3);
  // The name is checked without an extension, in the form the message gives it: no file may appear
  // under the bare name either.
  EXPECT_FALSE(fs::exists(work / "y5r_012344"));
  EXPECT_TRUE(has_line(console, " => Message Error:  Output format 7 is none of 0, 1 and 2: no file written for y5r_012344"));
}

TEST_F(RetrievalRun, CalibrationFlagsReachTheAdder) {
  const std::string cal = std::string(QV_TEST_DATA_DIR) + "/y5r.cal";
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", Store + "/y5r", "-cal", cal, "-ang", "-prm", "-nor", "1000"}),
            0);
  ASSERT_EQ(adder_calls.size(), 1u);
  EXPECT_TRUE(adder_calls[0].has_calibration);
  EXPECT_TRUE(adder_calls[0].angles);
  // -prm is not passed on as true here even with a calibration given; the double would record an
  // omitted flag in the same way.
  EXPECT_FALSE(adder_calls[0].permute);
  EXPECT_FLOAT_EQ(adder_calls[0].norm, 1000.0f);
  EXPECT_TRUE(has_line(console, " => Calibration file: " + cal));
  // No clearing between the three runs of this test, so this one is adder_calls[1] and the next
  // adder_calls[2].
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", Store + "/y5r", "-prm"}), 0);
  EXPECT_FALSE(adder_calls[1].has_calibration);
  EXPECT_FALSE(adder_calls[1].permute);  // without a calibration both flags are ignored
  EXPECT_FALSE(adder_calls[1].has_norm);
  // -tor asks for a time for every instrument: the bank instruments too get
  // the negative value.
  EXPECT_EQ(run({"-ins", "y1k", "-num", "12341", "-dir", Store + "/y5r", "-tor", "60", "-det", "2"}), 0);
  EXPECT_FLOAT_EQ(adder_calls[2].norm, -60.0f);
  EXPECT_TRUE(adder_calls[2].has_detector);
}

// The double refuses after emptying the pattern. Its message must reach the console, and the empty
// pattern must not be written; with nothing written the status is 3.
TEST_F(RetrievalRun, AFailedAddWritesNoFile) {
  adder_fails = true;
  EXPECT_EQ(run({"-ins", "y5r", "-num", "12341", "-dir", Store + "/y5r"}), 3);
  EXPECT_TRUE(has_line(console, " => Message Error: Impossible to add the numors selected. Not all Numors have the "
                                "same Wavelength!"));
  EXPECT_FALSE(fs::exists(work / "y5r_012341.xys"));
}

TEST_F(RetrievalRun, Y8RWritesTheCalibrationBinaryAndNoPatternFromABadNumor) {
  const std::string cal = std::string(QV_TEST_DATA_DIR) + "/y8r.cal";
  // The numor is refused, yet the calibration binary is there afterwards: writing it does not
  // depend on a usable numor.
  EXPECT_EQ(run({"-ins", "y8r", "-num", "401", "-dir", Store + "/y8r", "-cal", cal}), 3);
  const std::string bin = slurp(work / "calib_y8r.bin");
  // Two leading integers, 128 and 128, then 128 * 128 = 16384 cells, each a 4-byte integer.
  ASSERT_EQ(bin.size(), 4u * 16386u);
  // Reads the k-th integer with its lowest byte first, whatever the byte order of the host. It is
  // put together unsigned, so that the shifts stay defined, and made signed at the end.
  auto value = [&](std::size_t k) {
    std::uint32_t u = 0;
    for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(bin[4 * k + static_cast<std::size_t>(b)]);
    return static_cast<std::int32_t>(u);
  };
  EXPECT_EQ(value(0), 128);
  EXPECT_EQ(value(1), 128);
  // The index is 2 + (detector - 1) * 128 + offset. Rounding halves to even would give 1062 here,
  // so this value pins down the rounding rule.
  EXPECT_EQ(value(2), 1063);                 // detector 1, cell 1: 1062.5 rounded away from zero
  EXPECT_EQ(value(2 + 1), 1000);             // detector 1, cell 2: no value in the file
  // Even detectors are stored from the far end: cell 5 goes to offset 128 - 5 = 123. The next
  // check shows that offset 4, its place without the reversal, holds an ordinary value. Odd
  // detectors such as 3 keep their order.
  EXPECT_EQ(value(2 + 128 + 123), 0);        // detector 2, file cell 5, stored reversed: inactive
  EXPECT_EQ(value(2 + 128 + 4), 1000);
  EXPECT_EQ(value(2 + 2 * 128 + 127), 1250);  // detector 3, cell 128
  EXPECT_TRUE(has_line(console, " => Message Error:  Numor 000401 holds 8 counts per frame; a Y8R frame holds 16384"));
  EXPECT_FALSE(fs::exists(work / "y8r_000401.xys"));
}

TEST_F(RetrievalRun, DirectivesFile) {
  const std::string y5r = Store + "/y5r";
  {
    std::ofstream f(work / "run.inp");
    // The & joins the next line to this command, and the text after it is dropped. The six numors
    // asked for include the missing 12343, so five are left, exactly one block.
    f << "  -ins y5r -num 12341 12346 &  ignored text\n"
      << "   -dir \"" << y5r << "\" -add N 5\n"
      << "-ins y5r -num 12341 12346 -dir \"" << y5r << "\" -add T 2.0 -cod second\n"
      << "! a comment ends the file\n"
      << "-ins y5r -num 12344 -dir \"" << y5r << "\"\n";
  }
  // With -fil the commands come from the file; the -ins that follows on the command line has no
  // effect.
  EXPECT_EQ(run({"-fil", "run.inp", "-ins", "ignored"}), 0);
  EXPECT_TRUE(fs::exists(work / "y5r_0001.xys"));
  EXPECT_TRUE(fs::exists(work / "second_0001.xys"));  // blocks of 5 kept: -add N over -add T
  EXPECT_FALSE(fs::exists(work / "y5r_012344.xys"));
  // Counts commands, not lines of text: the first command spans two lines. The one after the
  // comment line is not reached.
  EXPECT_TRUE(has_line(console, " => Number of processed lines:  2"));
  EXPECT_TRUE(has_line(console, " => No more lines in run.inp to process"));
  EXPECT_TRUE(has_line(log(), " => Program Pul_Varo finished normally"));

  { std::ofstream f(work / "empty.inp"); }
  EXPECT_EQ(run({"-fil", "empty.inp"}), 1);
  EXPECT_TRUE(has_line(console, " => Message Error:  Problems reading the instructions to run the program!"));
  {
    std::ofstream f(work / "blank.inp");
    f << "\n-ins y5r -num 12341 -dir .\n";
  }
  // The working directory holds no numor 12341, yet the run ends with 0 and counts one line.
  EXPECT_EQ(run({"-fil", "blank.inp"}), 0);
  EXPECT_TRUE(has_line(console, " => Number of processed lines:  1"));
  EXPECT_EQ(run({"-fil"}), 1);
  EXPECT_TRUE(has_line(console, " => Message Error:  Need the name of the file for Instructions!!"));
  EXPECT_EQ(run({"-fil", "absent.inp"}), 1);
  EXPECT_TRUE(has_line(console, " => Message Error:  File with instructions to run the program not found!"));
}

TEST_F(RetrievalRun, ABadCommandEndsWithTheHelpAndItsEcho) {
  // Five numbers after -num are too many. The > and out.txt are plain arguments here, as no shell
  // is involved, and the echoed command line stops before them.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "1", "2", "3", "4", "5", "-dir", ".", ">", "out.txt"}), 1);
  EXPECT_TRUE(has_line(console, " => Message Error: The number of blocks for Numors are wrong!"));
  EXPECT_TRUE(has_line(console, " => The input cmdline was: -ins y5r -num 1 2 3 4 5 -dir ."));
  EXPECT_TRUE(has_line(console, "  PUL_VARO PROGRAM"));
}

// The console's last line before the closing prompt.
std::string last_line(const std::string& console) {
  // Works on a copy, from which the blank lines and the prompt are taken off the end. A console
  // with nothing else on it gives an empty string.
  auto v = lines_of(console);
  while (!v.empty() && (v.back() == " " || v.back() == " => Press <enter> to finish ")) v.pop_back();
  return v.empty() ? std::string() : v.back();
}

TEST_F(RetrievalRun, ExitStatusesSayWhatWasWritten) {
  // One case below expects the refusal text of the library's adder, which the double cannot
  // produce.
  Retrieval_Adder = &instruments::Add_Numors_To_Pattern;
  const std::string y5r = Store + "/y5r", cal = std::string(QV_TEST_DATA_DIR) + "/y5r.cal";
  // The echo carries in quotes a word with a blank or an inner "-" (which a
  // checkout's path may hold or not).
  const std::string y5r_echo = y5r.find_first_of(" \t-", 1) != std::string::npos ? "\"" + y5r + "\"" : y5r;
  // The statuses form a scale: 0 when every file asked for was written, 2 when some were, 3 when
  // none was, and 1 when the command itself was refused.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string last;     // the console's last line
    std::string message;  // a line the console holds ("" for none)
  } cases[] = {
      {"all written", {"-ins", "y5r", "-num", "12341", "12342", "-dir", y5r}, 0, " => Files written: 2 of 2", ""},
      {"some missing", {"-ins", "y5r", "-num", "12341", "12344", "-dir", y5r}, 2, " => Files written: 3 of 4",
       " => Message Error: The Numor " + y5r + "/012343 doesn't exist"},
      {"every numor missing", {"-ins", "y5r", "-num", "12343", "-dir", y5r}, 3, " => Files written: 0 of 1", ""},
      {"the adder refuses", {"-ins", "y5r", "-num", "12341", "12342", "-dir", y5r, "-add", "-cal", cal}, 3,
       " => Files written: 0 of 1",
       " => Message Error: Add_Numors_To_Pattern: the calibration holds 4 cells (4 detectors of 1); numor 12341 has 8 "
       "cells a frame"},
      {"unknown instrument", {"-ins", "y9x", "-num", "12341", "-dir", y5r}, 3, " => Files written: 0 of 1",
       " => Message Error:  Not Implemented for the Powder Instrument name: Y9X"},
      {"refused numeric option", {"-ins", "y5r", "-num", "1e3", "-dir", y5r}, 1,
       " => The input cmdline was: -ins y5r -num 1e3 -dir " + y5r_echo,
       " => Message Error: -num: '1e3' does not read as a whole number"},
  };
  for (const auto& c : cases) {
    // Outputs of the previous case are removed so that they cannot stand in for files of this one.
    // work_files() returns a finished list, so removing files during the loop does not disturb it.
    for (const auto& f : work_files())
      if (f != "pul_varo.log") fs::remove(work / f);
    EXPECT_EQ(run(c.args), c.status) << c.name << "\n" << console;
    EXPECT_EQ(last_line(console), c.last) << c.name;
    if (!c.message.empty()) {
      EXPECT_TRUE(has_line(console, c.message)) << c.name << "\n" << console;
    }
    // A refused command stops before any file is counted. Its last console line is the echo of the
    // command, which does not go to the log.
    const bool counted = c.status != 1;
    EXPECT_EQ(has_line(log(), c.last), counted) << c.name;
    EXPECT_EQ(has_line(console, " => Program Pul_Varo finished normally, look at the file: pul_varo.log for details"),
              c.status == 0)
        << c.name;
  }

  // Over a directives file the counts run across its commands.
  {
    std::ofstream f(work / "run.inp");
    f << "-ins y5r -num 12341 -dir \"" << y5r << "\"\n-ins y5r -num 12343 -dir \"" << y5r << "\"\n";
  }
  // Alone, the second command would end with 3. Counted together, one file of two was written,
  // hence 2.
  EXPECT_EQ(run({"-fil", "run.inp"}), 2);
  EXPECT_EQ(last_line(console), " => Files written: 1 of 2");
  EXPECT_TRUE(fs::exists(work / "y5r_012341.xys"));
  EXPECT_TRUE(has_line(console, " => Program Pul_Varo finished, but not every file asked for was written: look at "
                                "the file: pul_varo.log for details"));
}

// The synthetic numors of the instrument module's tests under their
// numbers, with their calibrations.
fs::path powder_store(const fs::path& dir) {
  const fs::path from = fs::path(QV_SOURCE_DIR) / "library/instruments/tests/data/powder";
  const fs::path to = dir / "powder";
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    // Drops a three-character prefix and its underscore from ten-character names, leaving the six
    // digits the program looks for. The length test is needed: cal_y5r_synth.dat also has an
    // underscore at index 3 and must keep its name.
    const std::string name = e.path().filename().string();
    fs::copy_file(e.path(), to / (name.size() == 10 && name[3] == '_' ? name.substr(4) : name));
  }
  return to;
}

dp::Diffraction_Pattern_Type read_pattern(const fs::path& file, const char* mode) {
  dp::Diffraction_Pattern_Type p;
  dp::Read_Pattern_File(file.string(), p, mode);
  // ASSERT_* cannot be used in a function that returns a value, so a failed read is only noted
  // here. Callers check npts before they index the arrays.
  EXPECT_FALSE(dp::Pattern_Error_State.flag) << dp::Pattern_Error_State.message.trimmed();
  return p;
}

TEST_F(RetrievalRun, PowderNumorsAddedIntoPatternFiles) {
  Retrieval_Adder = &instruments::Add_Numors_To_Pattern;
  const fs::path store = powder_store(dir);
  const std::string cal = (store / "cal_y5r_synth.dat").string();
  EXPECT_EQ(run({"-ins", "y5r", "-num", "1001", "1003", "-dir", store.string(), "-cal", cal, "-nor", "10000", "-add",
                 "-cod", "syn"}),
            0)
      << console;
  EXPECT_EQ(last_line(console), " => Files written: 1 of 1");
  // The adder's pattern, as the library gives it for the same numors.
  std::vector<instruments::Numor_Powder_Type> numors(3);
  // The same three numors, calibration and monitor value go straight to the library, so any
  // difference from the file comes from the program's handling of options or from writing and
  // reading the pattern.
  for (int k = 0; k < 3; ++k)
    instruments::Read_Powder_Numor((store / ("00100" + std::to_string(k + 1))).string(), "Y5R", numors[static_cast<std::size_t>(k)]);
  instruments::Detector_Calibration_Type c;
  instruments::Read_Calibration_File(cal, "Y5R", c);
  const bool all[] = {true, true, true};
  dp::Diffraction_Pattern_Type want;
  instruments::Add_Numors_To_Pattern(numors, 3, all, want, 10000.0f, std::nullopt, &c);
  // The grid has 400 points, and four of them belong to dead cells.
  ASSERT_EQ(want.npts, 396);
  const auto xys = read_pattern(work / "syn_0001.xys", "XYSIGMA");
  ASSERT_EQ(xys.npts, 396);
  for (int i = 0; i < want.npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(xys.x[k], want.x[k], 1e-4);
    // The relative part allows for the digits lost in the text file, the small absolute part for
    // values near zero. The sigmas are compared as square roots, that is, as deviations.
    EXPECT_NEAR(xys.y[k], want.y[k], 1e-4 * want.y[k] + 1e-5);
    EXPECT_NEAR(std::sqrt(xys.sigma[k]), std::sqrt(want.sigma[k]), 1e-4 * std::sqrt(want.sigma[k]) + 1e-5);
  }

  // A file of start, step and end: the four points of the dead cells take
  // the mean of their neighbours.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "1001", "1003", "-dir", store.string(), "-cal", cal, "-nor", "10000", "-add",
                 "-cod", "syn", "-fmt", "0"}),
            0);
  EXPECT_TRUE(has_line(console, " => 4 points that no cell counted take the mean of their neighbours in syn_0001.dat"));
  const auto dat = read_pattern(work / "syn_0001.dat", "FREE");
  // A file that states only start, step and end cannot leave a point out, so all 400 are present:
  // 20 + 399 * 0.05 = 39.95.
  ASSERT_EQ(dat.npts, 400);
  EXPECT_NEAR(dat.x[0], 20.0f, 1e-4);
  EXPECT_NEAR(dat.x[399], 39.95f, 1e-4);
  const std::size_t gap = 112;  // 25.6 degrees, cell 57 in the first position
  EXPECT_NEAR(dat.y[gap], std::round(0.5 * (want.y[111] + want.y[114])), 1.0);

  // The excluded cells of a banana are its dead cells, wherever they lie.
  EXPECT_EQ(run({"-ins", "y5r", "-num", "1001", "-dir", store.string(), "-cex", "57", "120", "-cod", "raw"}), 0);
  const auto raw = read_pattern(work / "raw_001001.xys", "XYSIGMA");
  ASSERT_EQ(raw.npts, 396);
  for (int i = 0; i < raw.npts; ++i) EXPECT_NEAR(raw.x[static_cast<std::size_t>(i)], want.x[static_cast<std::size_t>(i)], 1e-4);
}

}  // namespace
}  // namespace qv::retrieval
