// The run driver on small real jobs: the rutile example (a few cycles), the
// same job broken in its control file, its resolution file or its data, a
// job whose cycles fail, a two-pattern job and a single-crystal job whose
// extinction correction is given up for some reflections. What each stage
// leaves (the listings, the window, the rewritten control file, the profile
// file) shows that it ran, and in which order. A code error of the set-up
// inside the driver is checked by the set-up's own driver test.
#include "refinement/run/run_refinement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/text/findfmt.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/elapsed.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using run_services_test::Recording_Sink;
namespace fs = std::filesystem;

namespace {

struct Exit_Called {
  int status;
};

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const fs::path Examples = fs::path(QV_SOURCE_DIR) / "examples";

// The rutile example with NCY `ncy`; `edit` then changes its lines.
std::string rutile(int ncy, const std::function<void(std::vector<std::string>&)>& edit = {}) {
  auto l = lines_of((Examples / "rutile" / "rutile.pcr").string());
  l[8].replace(0, 3, runtime::Format_Text("(i3)", {ncy}));
  if (edit) edit(l);
  std::string t;
  for (const auto& x : l) t += x + "\n";
  return t;
}

// Sets field `field` (0-based, blank-separated) of line `n` to `value`.
void set_field(std::vector<std::string>& lines, std::size_t n, std::size_t field, const std::string& value) {
  std::istringstream is(lines[n]);
  std::vector<std::string> w;
  for (std::string x; is >> x;) w.push_back(x);
  w[field] = value;
  std::string out;
  for (const auto& x : w) out += "  " + x;
  lines[n] = out;
}

// The index of the line after the first that begins with `head`.
std::size_t line_after(const std::vector<std::string>& lines, const std::string& head) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(head, 0) == 0) return i + 1;
  ADD_FAILURE() << "no line " << head;
  return 0;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string Date_Line = "    Date: 19/12/2026  Time: 04:25:07.123" + std::string(30, ' ');

class RunRefinement : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) /
           ("run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    run::Install_Engine_Stages();
    tables::Platform_Tag = "UNIX";
    tables::OS_Tag = "LIN";
    tables::Directory_Separator = "/";
    run_services::Stop_Request_Check_On = false;
    run::Job_Directory = dir_.string() + "/";
    fs::copy_file(Examples / "rutile" / "rutile.dat", "job.dat");
    std::ofstream("job.pcr") << rutile(3);
    runtime::Set_Clock_Source([] { return runtime::Date_Time{2026, 12, 19, 4, 25, 7, 123}; });
    // The run takes 75 s: the clock reads 100 s when it starts, 175 s after.
    runtime::Set_Elapsed_Source([this] { return elapsed_calls_++ == 0 ? 100.0 : 175.0; });
    runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  }
  void TearDown() override {
    runtime::Set_Clock_Source({});
    runtime::Set_Elapsed_Source({});
    runtime::Set_Exit_Handler({});
    runtime::Reset_All_Units();
    fs::current_path(home_);
    if (!HasFailure()) fs::remove_all(dir_);
    tables::Reset_Run_Error();
    text::FindFMT_Error_Code = 0;
    text::Reset_FindFMT();
  }
  // The run of `code` with its data file `data`; the exit status when it
  // ended the program, else -1.
  int run(std::optional<int> request = 1, const std::string& code = "job",
          std::optional<std::string> data = std::string("job.dat")) {
    elapsed_calls_ = 0;
    try {
      if (run::Job_From_Arguments(code, data) == run::Job_Outcome::Refused) return -2;
      run::Run_Refinement(request);
    } catch (const Exit_Called& e) {
      return e.status;
    }
    return -1;
  }

  // The driver alone, on the job code already set.
  int run_driver(std::optional<int> request = 1) {
    elapsed_calls_ = 0;
    try {
      run::Run_Refinement(request);
    } catch (const Exit_Called& e) {
      return e.status;
    }
    return -1;
  }

  int elapsed_calls_ = 0;
  fs::path home_, dir_;
};

}  // namespace



TEST_F(RunRefinement, ListingsAndWindowOfANormalRun) {
  Recording_Sink sink;
  const std::string pcr = text_of("job.pcr");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(run::Last_LSQ_Error, 0);
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  const std::vector<std::string> head = {
      "",
      "",
      stars,
      "        ",
      stars,
      "                       M U L T I -- P A T T E R N                 ",
      "            Rietveld, Profile Matching & Integrated Intensity     ",
      "                 Refinement of X-ray and/or Neutron Data",
      "",
      "",
      Date_Line,
      "",
      " => PCR file code: job",
  };
  const std::vector<std::string> tail = {
      "",
      " ",
      "              CPU Time:    75.000 seconds",
      "                            1.250 minutes",
      "",
      " => Run finished at: " + Date_Line,
  };
  for (const char* listing : {"job.out", "job.sum"}) {
    const auto l = lines_of(listing);
    ASSERT_GT(l.size(), head.size() + tail.size()) << listing;
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + static_cast<long>(head.size())), head) << listing;
    EXPECT_EQ(std::vector<std::string>(l.end() - static_cast<long>(tail.size()), l.end()), tail) << listing;
  }
  EXPECT_FALSE(runtime::Unit_Is_Open(7));
  EXPECT_FALSE(runtime::Unit_Is_Open(8));
  // The stages in their order: the set-up's conditions of the run, the
  // cycles, the final output's table of dimensions, then the run time.
  const std::string out = text_of("job.out");
  const std::size_t conditions = out.find(" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1");
  const std::size_t cycle = out.find(" => CYCLE No.:    3");
  const std::size_t dims = out.find(" => Dimensions of dynamic allocated arrays in this run of Quorvane:");
  ASSERT_NE(conditions, std::string::npos);
  ASSERT_NE(cycle, std::string::npos);
  ASSERT_NE(dims, std::string::npos);
  EXPECT_LT(conditions, cycle);
  EXPECT_LT(cycle, dims);
  EXPECT_LT(dims, out.find("CPU Time:"));
  EXPECT_FALSE(has(out, " => CYCLE No.:    4"));
  // The cycles refined the job's 14 parameters: chi2 151 at the first
  // cycle, below 20 at the third.
  EXPECT_TRUE(has(out, "      ->  Parameter number   14 :"));
  EXPECT_LT(tables::Job_Controls.Chi2_Current, 20.0f);
  // The final output's files: the profile file and the control file
  // rewritten with the refined values.
  EXPECT_TRUE(fs::exists("job.prf"));
  EXPECT_NE(text_of("job.pcr"), pcr);
  // The window: start stamp, the reader's line, the set-up, the cycles and
  // the end.
  const std::string& w = sink.window;
  EXPECT_EQ(w.rfind("\r\n => START Date:19/12/2026  Time => 04:25:07.123\r\n"
                    " => Reading control file *.PCR ...\r\n",
                    0),
            0u)
      << w;
  const std::size_t setup = w.find(" => End of preliminary calculations !\r\n");
  const std::size_t first_cycle = w.find("===================>>> CYCLE:       1");
  const std::size_t normal_end = w.find(" => Normal end, final calculations and writing...\r\n");
  ASSERT_NE(setup, std::string::npos) << w;
  EXPECT_LT(setup, first_cycle);
  EXPECT_LT(first_cycle, normal_end);
  const std::string end =
      " => Normal end, final calculations and writing...\r\n"
      "\r\n\r\n => CPU Time:    75.000 seconds\r\n => 1.250 minutes\r\n"
      "\r\n => END   Date:19/12/2026  Time => 04:25:07.123\r\n";
  ASSERT_GE(w.size(), end.size());
  EXPECT_EQ(w.substr(w.size() - end.size()), end);
  EXPECT_TRUE(sink.boxes.empty());
}

// The live-plot request of the main program reaches the reader: a job
// whose pattern has no live plot (Ls2 -4, the stop check alone) is plotted
// at each cycle (Ls2 4); a run without the request keeps Ls2 -4.
TEST_F(RunRefinement, ThePlotRequestReachesTheReader) {
  Recording_Sink sink;
  for (const std::optional<int> request : {std::optional<int>(1), std::optional<int>()}) {
    std::ofstream("job.pcr") << rutile(1, [](std::vector<std::string>& l) { set_field(l, 4, 6, "-4"); });
    EXPECT_EQ(run(request), -1);
    EXPECT_EQ(tables::Pattern_Tables(1).Ls2, request ? 4 : -4);
  }
}

// A singular matrix in the first cycle: no final output (no profile file,
// the control file left as it was), but the run time and the end stamps.
TEST_F(RunRefinement, FailedCyclesSkipTheFinalOutputButNotTheEnd) {
  // z of O, fixed at 0 by the mirror of its site, refined as parameter 15:
  // its derivative is zero.
  std::ofstream("job.pcr") << rutile(3, [](std::vector<std::string>& l) {
    set_field(l, line_after(l, "O      O"), 2, "151.00");
    l[10] = "      15    !Number of refined parameters";
  });
  const std::string pcr = text_of("job.pcr");
  Recording_Sink sink;
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(run::Last_LSQ_Error, 1);
  EXPECT_TRUE(has(sink.window, "==> Singular matrix!!, problem with Z_O_ph1")) << sink.window;
  EXPECT_FALSE(fs::exists("job.prf"));
  EXPECT_EQ(text_of("job.pcr"), pcr);
  const std::string out = text_of("job.out");
  EXPECT_FALSE(has(out, " => Dimensions of dynamic allocated arrays"));
  const auto l = lines_of("job.out");
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), " => Run finished at: " + Date_Line);
  EXPECT_TRUE(has(sink.window, " => END   Date:"));
}

TEST_F(RunRefinement, ReaderAndSetUpFailuresEndTheProgram) {
  // A field the reader cannot read: its stored lines under the driver's
  // head line, then the stop box; the listings end with the job code.
  {
    std::ofstream("job.pcr") << rutile(3, [](std::vector<std::string>& l) { l[8].replace(0, 3, " 3x"); });
    Recording_Sink sink;
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(has(sink.window,
                    " => Error reading the PCR file:\r\n"
                    " => FindFMT: invalid character in a numeric field !\r\n"
                    " => '3x  0.05  1.00  1.00  1.00  1.00    10.0000   0.050000   150.0000   0.000   0.000'\r\n"
                    " => --^\r\n"
                    " => Please check your input file at line:      9 !\r\n"))
        << sink.window;
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].title, "Stop/Warning Box");
    EXPECT_EQ(sink.boxes[0].text, " Program interrupted");
    EXPECT_FALSE(has(sink.window, "Reading intensity file"));
    runtime::Reset_All_Units();
    EXPECT_EQ(lines_of("job.out").back(), " => PCR file code: job");
  }
  // The reader's own error text: a resolution file that does not read.
  {
    std::ofstream("x.irf") << "bad resolution file\nXXXX\n";
    std::ofstream("job.pcr") << rutile(3, [](std::vector<std::string>& l) {
      set_field(l, 2, 11, "1");  // Res
      l.insert(l.begin() + 3, "x.irf");
    });
    Recording_Sink sink;
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text,
              " Error in the resolution file x.irf at line     2: the six resolution numbers U V W X Y Z do not read "
              "-> Pattern#  1");
    EXPECT_FALSE(has(sink.window, "Reading intensity file"));
    runtime::Reset_All_Units();
  }
  // A data file that is not there: the set-up stops the run itself.
  {
    std::ofstream("job.pcr") << rutile(3);
    fs::rename("job.dat", "kept.dat");
    Recording_Sink sink;
    tables::Run_File_Names.File_Code() = "job";
    tables::Run_File_Names.Data_File_Name[1] = "job.dat";
    EXPECT_EQ(run_driver(), 1);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_TRUE(has(sink.boxes[0].text, " ==> Error opening file CODEFIL.DAT")) << sink.boxes[0].text;
    EXPECT_FALSE(has(sink.window, "CYCLE:"));
    fs::rename("kept.dat", "job.dat");
  }
}

// The set-up of the rutile job leaves the end-of-file code (-1) of its data
// file's reading: not an error, the run goes on to its cycles.
TEST_F(RunRefinement, TheEndOfFileCodeOfTheSetUpIsNotFatal) {
  Recording_Sink sink;
  ASSERT_EQ(run::Job_From_Arguments("job", std::string("job.dat")), run::Job_Outcome::Data_Settled);
  run_services::Open_Run_File(1, 0, 0);
  run_services::Open_Run_File(2, 0, 0);
  control_file::Read_Control_File(1);
  ASSERT_EQ(text::FindFMT_Error_Code, 0);
  setup::Setup_Run();
  EXPECT_EQ(text::FindFMT_Error_Code, -1);
  runtime::Reset_All_Units();
  EXPECT_EQ(run(), -1);
  EXPECT_FALSE(has(sink.window, "Error during treating the content"));
  EXPECT_TRUE(has(sink.window, "CYCLE:       3"));
  EXPECT_TRUE(sink.boxes.empty());
}

// The intensity-contribution file is written now: a job asking for it goes
// past the set-up without a refusal and writes it.
TEST_F(RunRefinement, AnIntensityContributionJobIsNotRefused) {
  std::ofstream("job.pcr") << rutile(1, [](std::vector<std::string>& l) { set_field(l, 4, 0, "-1"); });
  Recording_Sink sink;
  EXPECT_EQ(run(), -1);
  for (const auto& b : sink.boxes) EXPECT_FALSE(has(b.text, "Not available in this version")) << b.text;
  EXPECT_TRUE(fs::exists("job.spr"));
  EXPECT_TRUE(fs::exists("job.prf"));
}

TEST_F(RunRefinement, AMissingControlFileEndsTheProgramBeforeAnyListing) {
  fs::remove("job.pcr");
  tables::Run_File_Names.File_Code() = "job";
  Recording_Sink sink;
  EXPECT_EQ(run_driver(), 1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, " => Error opening file: job.pcr Unit: 1");
  EXPECT_FALSE(fs::exists("job.out"));
  EXPECT_FALSE(has(sink.window, "Reading control file"));
}

// The single-crystal example with the anisotropic extinction model and a
// first coefficient so negative that the correction cannot be formed for
// some reflections: the warning closes the run. The rutile run after it
// repeats no warning.
TEST_F(RunRefinement, ExtinctionWarningOfThisRunOnly) {
  fs::copy_file(Examples / "single_crystal" / "single_crystal.int", "sx.int");
  auto l = lines_of((Examples / "single_crystal" / "single_crystal.pcr").string());
  l[6].replace(0, 3, "  1");  // NCY
  l[line_after(l, "! Ext1")] = "-100000.0     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   4";
  {
    std::ofstream out("sx.pcr");
    for (const auto& x : l) out << x << "\n";
  }
  Recording_Sink sink;
  EXPECT_EQ(run(1, "sx", std::string("sx.int")), -1);
  EXPECT_TRUE(has(sink.window,
                  " => ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    7.000   2.000   0.000"
                  "  Check cell parameters !!!\r\n\r\n\r\n => CPU Time:"))
      << sink.window;
  sink.window.clear();
  EXPECT_EQ(run(), -1);
  EXPECT_FALSE(has(sink.window, "Extinction correction fixed")) << sink.window;
}

TEST_F(RunRefinement, WindowBannerNamesThePlatform) {
  const struct {
    const char* platform;
    const char* os;
    const char* line;
  } cases[] = {
      {"UNIX", "LIN", " => (Multi_Pattern:  Linux-version)\r\n"},
      {"UNIX", "MAC", " => (Multi_Pattern:  MAC OS-version)\r\n"},
      {"WIND", "WIN", " => (Multi_Pattern: Windows-version)\r\n"},
  };
  for (const auto& c : cases) {
    Recording_Sink sink;
    tables::Platform_Tag = c.platform;
    tables::OS_Tag = c.os;
    run::Write_Window_Banner();
    const std::string stars = " => " + std::string(58, '*') + "\r\n";
    EXPECT_EQ(sink.window, "\r\n" + stars + "\r\n" + stars +
                               " => M U L T I -- P A T T E R N\r\n"
                               " => Rietveld, Profile Matching & Integrated Intensity\r\n"
                               " => Refinement of X-ray and/or Neutron Data\r\n" +
                               c.line + "\r\n");
  }
  tables::Platform_Tag = "UNIX";
  tables::OS_Tag = "LIN";
}

// A finish request left in quorvane.tmp ends the next run after its first
// cycle (the job asks for the stop check, Ls2 -4); the run still reaches its
// final output, and the file stays as it was.
TEST_F(RunRefinement, AFinishRequestEndsTheRunAfterItsFirstCycle) {
  unsetenv("QUORVANE");
  run_services::Stop_Request_Check_On = true;
  std::ofstream("quorvane.tmp") << "  QUORVANE FINISH REQUIRED\n";
  std::ofstream("job.pcr") << rutile(20, [](std::vector<std::string>& l) { set_field(l, 4, 6, "-4"); });
  Recording_Sink sink;
  EXPECT_EQ(run(std::nullopt), -1);
  run_services::Stop_Request_Check_On = false;
  EXPECT_TRUE(has(sink.window, " => Termination forced by user at cycle       1")) << sink.window;
  EXPECT_FALSE(has(sink.window, "CYCLE:       2"));
  EXPECT_TRUE(has(text_of("job.out"), " => Dimensions of dynamic allocated arrays"));
  EXPECT_TRUE(fs::exists("job.prf"));
  std::ifstream in("quorvane.tmp");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "  QUORVANE FINISH REQUIRED");
}

// A two-pattern job (the rutile data twice, tests/data/two_patterns.pcr)
// writes a profile file per pattern, with the pattern's suffix; the
// one-pattern job run after it in the same process writes job.prf again.
TEST_F(RunRefinement, PatternSuffixesLastOneRun) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "refinement/run/tests/data/two_patterns.pcr", "two_patterns.pcr");
  for (const char* data : {"two_patterns_1.dat", "two_patterns_2.dat"}) fs::copy_file("job.dat", data);
  Recording_Sink sink;
  EXPECT_EQ(run(1, "two_patterns", std::nullopt), -1) << sink.window;
  EXPECT_EQ(run::Last_LSQ_Error, 0);
  EXPECT_TRUE(sink.boxes.empty());
  // Both patterns were read: the refined rutile values of the file fit them.
  EXPECT_LT(tables::Job_Controls.Chi2_Current, 2.5f);
  EXPECT_TRUE(fs::exists("two_patterns_1.prf"));
  EXPECT_TRUE(fs::exists("two_patterns_2.prf"));
  EXPECT_FALSE(fs::exists("two_patterns.prf"));
  std::ofstream("job.pcr") << rutile(1);
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(fs::exists("job.prf"));
  EXPECT_FALSE(fs::exists("job_1.prf"));
}

// The engine follows |Cry|, on the annealing example (three atoms, X-ray F2):
// the annealing for 3 and -3, the Monte Carlo search for 2 and -2, the
// least-squares cycles for 1 (and for the powder job, Cry 0). The negative
// forms read no search block and take a powder pattern (the rutile data, read
// as the X,Y,sigma file it is) with the reflections of the phase from
// job.int. Each run ends with the final output's table of dimensions.
TEST_F(RunRefinement, TheEngineFollowsCry) {
  const std::string anneal_head = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
  const std::string mc_tail = "=> BEST STARTING CONFIGURATIONS FOR PHASE:";
  const std::string cycle = "===================>>> CYCLE:       1";
  const struct {
    int cry;
    const std::string& marker;
  } cases[] = {{3, anneal_head}, {-3, anneal_head}, {2, mc_tail}, {-2, mc_tail}, {1, cycle}, {0, cycle}};
  fs::copy_file(Examples / "anneal" / "anneal.int", "job.int");
  for (const auto& c : cases) {
    auto l = lines_of((Examples / "anneal" / "anneal.pcr").string());
    set_field(l, 2, 14, std::to_string(c.cry));
    // The rutile data are X,Y,sigma lines (Ins 10).
    if (c.cry < 0) set_field(l, 4, 10, "10");
    std::vector<std::string> job;
    for (const auto& x : l) {
      if (c.cry != 3 && x.rfind("!  T_ini", 0) == 0) break;
      job.push_back(x);
    }
    if (c.cry == 3) job[line_after(job, "!  T_ini")] = "  10.0  0.9  0.002  2  0  0  11";  // two temperatures
    if (c.cry == 2) job.insert(job.end(), {"! Nconfg   Nsolu  Num_Ref  Nscalef", "      20       3       0       1"});
    {
      std::ofstream out("job.pcr");
      if (c.cry == 0)
        out << rutile(1);
      else
        for (const auto& x : job) out << x << "\n";
    }
    const bool powder = c.cry <= 0;
    Recording_Sink sink;
    EXPECT_EQ(run(1, "job", std::string(powder ? "job.dat" : "job.int")), -1) << c.cry << "\n" << sink.window;
    EXPECT_TRUE(sink.boxes.empty()) << c.cry << " " << (sink.boxes.empty() ? "" : sink.boxes[0].text);
    for (const std::string* m : {&anneal_head, &mc_tail, &cycle})
      EXPECT_EQ(has(sink.window, *m), m == &c.marker) << "Cry " << c.cry << ": " << *m;
    EXPECT_TRUE(has(text_of("job.out"), " => Dimensions of dynamic allocated arrays")) << c.cry;
    runtime::Reset_All_Units();
  }
}
