// The set-up inside the run driver, on the rutile example (one cycle) with
// the real reader, set-up, cycles and final output: a code error of the
// second code assignment (the final codes) ends the run with the driver's lines and
// " Program interrupted", before any cycle; without it the job goes on to
// its cycles and its final output.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/text/findfmt.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/tests/setup_support.h"

using namespace obs_test;
namespace fs = std::filesystem;

namespace {

class SetupDriver : public setup_test::Setup_Fixture {
 protected:
  void SetUp() override {
    Setup_Fixture::SetUp();
    run::Install_Engine_Stages();
    tables::Platform_Tag = "UNIX";
    tables::OS_Tag = "LIN";
    tables::Directory_Separator = "/";
    run_services::Stop_Request_Check_On = false;
    run::Job_Directory = fs::current_path().string() + "/";
    text::Reset_FindFMT();
    const fs::path rutile = fs::path(QV_SOURCE_DIR) / "examples" / "rutile";
    fs::copy_file(rutile / "rutile.dat", "job.dat");
    std::string pcr = slurp((rutile / "rutile.pcr").string());
    const std::string ncy = "\n 30  0.05";
    ASSERT_NE(pcr.find(ncy), std::string::npos);
    pcr.replace(pcr.find(ncy), ncy.size(), "\n  1  0.05");
    write_file("job.pcr", pcr);
  }
  void TearDown() override {
    setup::Set_Stage_Trace({});
    text::FindFMT_Error_Code = 0;
    text::Reset_FindFMT();
    runtime::Reset_All_Units();
    Setup_Fixture::TearDown();
  }
  // The exit status when the run ended the program, else -1.
  static int run() {
    try {
      if (run::Job_From_Arguments("job", std::string("job.dat")) != run::Job_Outcome::Data_Settled) return -2;
      run::Run_Refinement(1);
    } catch (const Stopped& s) {
      return s.status;
    }
    return -1;
  }
  std::string window() const {
    std::string w;
    for (const auto& m : messages) w += m;
    return w;
  }
};

TEST_F(SetupDriver, ACodeErrorAtStage13EndsTheRun) {
  // Before the second code assignment the zero point of the pattern is given
  // a number above MaxPARAM: the assignment stores its two lines, the set-up
  // warns and returns, the driver lists them and stops.
  std::vector<std::string> stages;
  setup::Set_Stage_Trace([&](std::string_view s) {
    if (s.rfind("stage ", 0) == 0) stages.emplace_back(s.substr(6));
    if (s == "stage final codes") tables::Global_Parameters.Code(1, 1) = 50011.0f;
  });
  messages.clear();
  boxes.clear();
  EXPECT_EQ(run(), 1);
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.back(), "final codes");
  // The window's last lines: the warning, the driver's head line and the
  // two lines the code assignment stored; no cycle ran.
  const std::string w = window();
  EXPECT_NE(w.find(" => W A R N I N G : error after modifying codes!\r\n"
                   " => Error during treating the content of the PCR file:\r\n"
                   " => Error in a code:     50011.00\r\n"
                   " => The maximum number of parameters is:  500\r\n"),
            std::string::npos)
      << w;
  EXPECT_EQ(w.find("CYCLE:"), std::string::npos);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], " Program interrupted");
  // The listing holds the set-up's warning; the final output wrote nothing.
  runtime::Reset_All_Units();
  EXPECT_NE(slurp("job.out").find(" => W A R N I N G : error after modifying codes! "), std::string::npos);
  EXPECT_FALSE(fs::exists("job.prf"));
}

TEST_F(SetupDriver, AJobWithoutErrorsReachesTheCycles) {
  messages.clear();
  boxes.clear();
  EXPECT_EQ(run(), -1);
  const std::string w = window();
  const std::size_t setup = w.find(" => End of preliminary calculations !");
  ASSERT_NE(setup, std::string::npos) << w;
  EXPECT_LT(setup, w.find("CYCLE:       1"));
  EXPECT_TRUE(boxes.empty());
  // The cycle and the final output: the listing's cycle and the profile file.
  runtime::Reset_All_Units();
  EXPECT_NE(slurp("job.out").find(" => CYCLE No.:    1"), std::string::npos);
  EXPECT_TRUE(fs::exists("job.prf"));
}

}  // namespace
