// The set-up inside the run driver: a code error of the second code
// assignment (stage 13) ends the run with the driver's lines and " Program
// interrupted". The control-file reader is replaced by one that puts a small
// job into the tables; the set-up and the driver are the real ones. The
// reader and the stages after the set-up are replaced through the run's stage
// table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "library/text/findfmt.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/run_stages.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/tests/setup_support.h"

using namespace obs_test;

namespace {

// What the replaced reader and the later stages do.
std::function<void()> read_job;
std::vector<std::string> later_stages;

// The reader and the stages after the set-up, put into the run's stage table
// by the fixture; the set-up and the driver are the real ones.
void read_control_file(std::optional<int>) {
  runtime::Close_Unit(1);  // the reader closes the control file at its end
  if (read_job) read_job();
}
void run_lsq_cycles(int&, int) { later_stages.emplace_back("Run_LSQ_Cycles"); }
void write_final_output(int) { later_stages.emplace_back("Write_Final_Output"); }
void anneal_start_config(int, int) { later_stages.emplace_back("Anneal_Start_Config"); }
void search_start_config_mc(int) { later_stages.emplace_back("Search_Start_Config_MC"); }

class SetupDriver : public setup_test::Setup_Fixture {
 protected:
  void SetUp() override {
    Setup_Fixture::SetUp();
    saved_stages = run::Stages;
    run::Stages.Read_Control_File = read_control_file;
    run::Stages.Run_LSQ_Cycles = run_lsq_cycles;
    run::Stages.Write_Final_Output = write_final_output;
    run::Stages.Anneal_Start_Config = anneal_start_config;
    run::Stages.Search_Start_Config_MC = search_start_config_mc;
    tables::Global_Parameters = tables::Global_Parameters_Type{};
    text::Reset_FindFMT();
    later_stages.clear();
    tables::Run_File_Names.File_Code() = "job";
    write_file("job.pcr", "COMM job\n");
    // Two patterns with their data files, both used, and no phase (the
    // phase stage is skipped; the second code assignment runs all the same).
    read_job = [this] {
      two_patterns();
      tables::Job_Controls.Nph = 0;
      for (int n = 1; n <= 2; ++n) tables::Control_File_Head.Pattern_Use_Flags[static_cast<std::size_t>(n)] = 1;
    };
  }
  void TearDown() override {
    run::Stages = saved_stages;
    setup::Set_Stage_Trace({});
    read_job = nullptr;
    text::FindFMT_Error_Code = 0;
    text::Reset_FindFMT();
    runtime::Reset_All_Units();
    Setup_Fixture::TearDown();
  }
  run::Run_Stages saved_stages;
  // The exit status when the run ended the program, else -1.
  static int run() {
    try {
      run::Run_Refinement(1);
    } catch (const Stopped& s) {
      return s.status;
    }
    return -1;
  }
};

TEST_F(SetupDriver, ACodeErrorAtStage13EndsTheRun) {
  // Before the second code assignment a global parameter is given a number
  // above MaxPARAM (20): the assignment stores its two lines, the set-up
  // warns and returns, the driver lists them and stops.
  std::vector<std::string> stages;
  setup::Set_Stage_Trace([&](std::string_view s) {
    if (s.rfind("stage ", 0) == 0) stages.emplace_back(s.substr(6));
    if (s == "stage 13") tables::Global_Parameters.Code(1, 1) = 211.0f;
  });
  messages.clear();
  boxes.clear();
  EXPECT_EQ(run(), 1);
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.back(), "13");
  EXPECT_TRUE(later_stages.empty());
  // The window's last lines: the warning, the driver's head line and the
  // two lines the code assignment stored.
  std::string window;
  for (const auto& m : messages) window += m;
  EXPECT_NE(window.find(" => W A R N I N G : error after modifying codes!\r\n"
                        " => Error during treating the content of the PCR file:\r\n"
                        " => Error in a code:       211.00\r\n"
                        " => The maximum number of parameters is:   20\r\n"),
            std::string::npos)
      << window;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], " Program interrupted");
  // The listing holds the set-up's warning.
  runtime::Reset_All_Units();
  EXPECT_NE(slurp("job.out").find(" => W A R N I N G : error after modifying codes! "), std::string::npos);
}

TEST_F(SetupDriver, AJobWithoutErrorsReachesTheCycles) {
  messages.clear();
  boxes.clear();
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(later_stages, (std::vector<std::string>{"Run_LSQ_Cycles", "Write_Final_Output"}));
  std::string window;
  for (const auto& m : messages) window += m;
  EXPECT_NE(window.find(" => End of preliminary calculations !"), std::string::npos) << window;
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
