#include "refinement/run/run_refinement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/text/findfmt.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/elapsed.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run/tests/fake_stages.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using run_services_test::Recording_Sink;
using run_test::fakes;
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
    run_test::Reset_Fakes();
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Reset_Job_Controls();
    tables::Run_File_Names.File_Code() = "job";
    text::Reset_FindFMT();
    text::FindFMT_Error_Code = 0;
    std::ofstream("job.pcr") << "COMM job\n";
    runtime::Set_Clock_Source([] { return runtime::Date_Time{2026, 12, 19, 4, 25, 7, 123}; });
    runtime::Set_Elapsed_Source([this] { return mono_; });
    runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
    // The cycles take 75 s.
    fakes().cycles = [this](int&) { mono_ += 75.0; };
  }
  void TearDown() override {
    runtime::Set_Clock_Source({});
    runtime::Set_Elapsed_Source({});
    runtime::Set_Exit_Handler({});
    runtime::Reset_All_Units();
    fs::current_path(home_);
    fs::remove_all(dir_);
    run_test::Reset_Fakes();
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Reset_Job_Controls();
    tables::Reset_Run_Error();
    text::FindFMT_Error_Code = 0;
    text::Reset_FindFMT();
  }
  // The run; the exit status when it ended the program, else -1.
  static int run(std::optional<int> request = 1) {
    try {
      run::Run_Refinement(request);
    } catch (const Exit_Called& e) {
      return e.status;
    }
    return -1;
  }

  double mono_ = 100.0;
  fs::path home_, dir_;
};

}  // namespace

TEST_F(RunRefinement, ListingsAndWindowOfANormalRun) {
  Recording_Sink sink;
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(fakes().calls, (std::vector<std::string>{"Read_Control_File(1)", "Setup_Run", "Run_LSQ_Cycles(0,0)",
                                                     "Write_Final_Output(16)"}));
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  const std::vector<std::string> want = {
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
      "",
      " ",
      "              CPU Time:    75.000 seconds",
      "                            1.250 minutes",
      "",
      " => Run finished at: " + Date_Line,
  };
  EXPECT_EQ(lines_of("job.out"), want);
  EXPECT_EQ(lines_of("job.sum"), want);
  EXPECT_FALSE(runtime::Unit_Is_Open(7));
  EXPECT_FALSE(runtime::Unit_Is_Open(8));
  EXPECT_EQ(sink.window,
            "\r\n => START Date:19/12/2026  Time => 04:25:07.123\r\n"
            " => Reading control file *.PCR ...\r\n"
            "\r\n\r\n => CPU Time:    75.000 seconds\r\n => 1.250 minutes\r\n"
            "\r\n => END   Date:19/12/2026  Time => 04:25:07.123\r\n");
}

TEST_F(RunRefinement, TheEngineFollowsCry) {
  const struct {
    int cry;
    const char* engine;
  } cases[] = {
      {-3, "Anneal_Start_Config(1,7)"}, {3, "Anneal_Start_Config(1,7)"}, {-2, "Search_Start_Config_MC(1)"},
      {2, "Search_Start_Config_MC(1)"}, {0, "Run_LSQ_Cycles(0,12)"},     {1, "Run_LSQ_Cycles(0,12)"},
      {7, "Run_LSQ_Cycles(0,12)"},
  };
  Recording_Sink sink;
  for (const auto& c : cases) {
    fakes().calls.clear();
    tables::Job_Controls.Cry = c.cry;
    tables::Job_Controls.Nre = 7;
    tables::Job_Controls.Number_Of_Refined_Parameters = 12;
    EXPECT_EQ(run(std::nullopt), -1);
    EXPECT_EQ(fakes().calls, (std::vector<std::string>{"Read_Control_File()", "Setup_Run", c.engine,
                                                       "Write_Final_Output(16)"}))
        << "Cry " << c.cry;
  }
}

TEST_F(RunRefinement, FailedCyclesSkipTheFinalOutputButNotTheEnd) {
  Recording_Sink sink;
  fakes().cycles = [](int& error) { error = 1; };
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(fakes().calls.back(), "Run_LSQ_Cycles(0,0)");
  const auto out = lines_of("job.out");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), " => Run finished at: " + Date_Line);
  EXPECT_NE(sink.window.find(" => END   Date:"), std::string::npos);
}

TEST_F(RunRefinement, ReaderAndSetUpFailuresEndTheProgram) {
  // A reader error with two stored lines.
  {
    Recording_Sink sink;
    fakes().read = [] {
      text::FindFMT_Error_Code = 3;
      text::FindFMT_Message_Lines.count = 2;
      text::FindFMT_Message_Lines.line(1) = " => Line 12: bad field";
      text::FindFMT_Message_Lines.line(2) = "    ^";
    };
    EXPECT_EQ(run(), 1);
    EXPECT_NE(sink.window.find(" => Error reading the PCR file:\r\n"
                               " => Line 12: bad field\r\n"
                               " => ^\r\n"),
              std::string::npos)
        << sink.window;
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].title, "Stop/Warning Box");
    EXPECT_EQ(sink.boxes[0].text, " Program interrupted");
    EXPECT_EQ(fakes().calls, (std::vector<std::string>{"Read_Control_File(1)"}));
    // The listings hold the banner, the date line and the code.
    runtime::Reset_All_Units();
    EXPECT_EQ(lines_of("job.out").back(), " => PCR file code: job");
  }
  // The reader's own error text.
  {
    Recording_Sink sink;
    run_test::Reset_Fakes();
    text::FindFMT_Error_Code = 0;
    fakes().read = [] { tables::Set_Run_Error("Error opening Instrumental Resolution File: x.irf"); };
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Error opening Instrumental Resolution File: x.irf");
  }
  // A negative set-up code is not fatal; a positive one is.
  for (int code : {-1, 4}) {
    Recording_Sink sink;
    run_test::Reset_Fakes();
    text::FindFMT_Error_Code = 0;
    fakes().setup = [code] { text::FindFMT_Error_Code = code; };
    EXPECT_EQ(run(), code > 0 ? 1 : -1) << code;
    EXPECT_EQ(sink.window.find(" Error during treating the content of the PCR file:") != std::string::npos, code > 0);
  }
}

// The intensity-contribution file is written now: a job asking for it goes
// past the set-up without a refusal.
TEST_F(RunRefinement, AnIntensityContributionJobIsNotRefused) {
  Recording_Sink sink;
  fakes().setup = [] { tables::Pattern_Tables(1).Ipr = -1; };
  run();
  for (const auto& b : sink.boxes) EXPECT_EQ(b.text.find("Not available in this version"), std::string::npos) << b.text;
  EXPECT_GT(fakes().calls.size(), 2u);
  tables::Pattern_Tables(1).Ipr = 0;
}

TEST_F(RunRefinement, AMissingControlFileEndsTheProgramBeforeAnyListing) {
  fs::remove("job.pcr");
  Recording_Sink sink;
  EXPECT_EQ(run(), 1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, " => Error opening file: job.pcr Unit: 1");
  EXPECT_FALSE(fs::exists("job.out"));
  EXPECT_TRUE(fakes().calls.empty());
}

TEST_F(RunRefinement, PatternSuffixesLastOneRun) {
  Recording_Sink sink;
  std::vector<std::string> profiles;
  fakes().final_output = [&] {
    run_services::Open_Run_File(11, tables::Run_Dimensions.NPATT, 0);
    profiles.push_back(std::string(tables::Run_File_Names.Current_File_Name.trimmed()));
    runtime::Close_Unit(17);
  };
  fakes().read = [] { tables::Run_Dimensions.NPATT = 2; };
  EXPECT_EQ(run(), -1);
  fakes().read = [] { tables::Run_Dimensions.NPATT = 1; };
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(profiles, (std::vector<std::string>{"job_2.prf", "job.prf"}));
}

TEST_F(RunRefinement, ExtinctionWarningOfThisRunOnly) {
  Recording_Sink sink;
  fakes().final_output = [] {
    tables::Extinction_Warning.flag = true;
    tables::Extinction_Warning.text = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:";
  };
  EXPECT_EQ(run(), -1);
  EXPECT_NE(sink.window.find("Extinction correction fixed"), std::string::npos);
  sink.window.clear();
  fakes().final_output = {};
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(sink.window.find("Extinction correction fixed"), std::string::npos);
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
}

// A finish request left in quorvane.tmp ends the next run after its first
// cycle; the run still reaches its final output, and the file stays as it was.
TEST_F(RunRefinement, AFinishRequestEndsTheRunAfterItsFirstCycle) {
  unsetenv("QUORVANE");
  std::ofstream("quorvane.tmp") << "  QUORVANE FINISH REQUIRED\n";
  Recording_Sink sink;
  int cycles_done = 0;
  fakes().cycles = [&](int&) {
    auto& jc = tables::Job_Controls;
    for (int cycle = 1; cycle <= jc.NCY; ++cycle) {
      ++cycles_done;
      int checked = cycle;
      run_services::Check_Stop_Request(checked);
      if (checked > jc.NCY) {
        run_services::Write_Message_Int(" Termination forced by user at cycle", cycle, 0.0f, 1);
        break;
      }
    }
  };
  fakes().read = [] { tables::Job_Controls.NCY = 20; };
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(cycles_done, 1);
  EXPECT_EQ(fakes().calls.back(), "Write_Final_Output(16)");
  EXPECT_NE(sink.window.find(" => Termination forced by user at cycle       1"), std::string::npos);
  std::ifstream in("quorvane.tmp");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "  QUORVANE FINISH REQUIRED");
}
