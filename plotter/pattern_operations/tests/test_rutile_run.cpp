// The refinement run with the real zq2k on a copy of the rutile example,
// started for real by the kit's runner: the profile that the run loads
// equals, point for point, the .prf that zq2k writes when it is run by hand
// on another copy of the same files.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/process.h"
#include "plotter/datafiles/prf_reader.h"
#include "plotter/pattern_operations/refinement_run.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
namespace fs = std::filesystem;

using Rutile = pattern_test::Commands;

TEST_F(Rutile, RunLoadsWhatZq2kWrites) {
  const fs::path job = QV_RUTILE_DIR;
  for (const char* d : {"plotter", "by_hand"}) {
    fs::create_directories(scratch / d);
    for (const char* f : {"rutile.pcr", "rutile.dat"}) fs::copy_file(job / f, scratch / d / f);
  }
  qv::os::Run_Options by_hand;
  by_hand.flags = qv::os::Run_Wait;
  by_hand.working_directory = (scratch / "by_hand").string();
  by_hand.discard_output = true;
  const std::string zq2k = std::string(QV_ZQ2K_DIR) + "/zq2k";
  const auto r = qv::os::run({zq2k, "rutile", "rutile", "lprompt"}, by_hand);
  ASSERT_EQ(r.outcome, qv::os::Run_Outcome::Exited);
  ASSERT_EQ(r.exit_status, 0);

  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(QV_ZQ2K_DIR) + ":" + old_path).c_str(), 1);
  h.set_runner(qv::guikit::Runner_Mode::Spawn);
  ps::Plot_Preferences.environment.refinement_program = "zq2k";
  ps::Plot_Preferences.environment.console_prefix = "";
  h.script().answer_file((scratch / "plotter" / "rutile.pcr").string());
  bool failed = true;
  po::Run_Refinement_Program(failed);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_FALSE(failed) << h.report();
  ASSERT_EQ(ps::nperfiles, 1);

  ps::Diffraction_Pattern_Type want;
  ps::Profile_Info_Type info;
  int flag = -1;
  std::string message;
  qv::datafiles::Read_PRF_File((scratch / "by_hand" / "rutile.prf").string(), want, info, flag, message);
  ASSERT_EQ(flag, 0) << message;
  const auto& got = ps::Profile_Pattern(1);
  ASSERT_GT(want.npts, 100);
  ASSERT_EQ(got.npts, want.npts);
  for (int i = 0; i < want.npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ASSERT_EQ(got.x[k], want.x[k]) << i;
    ASSERT_EQ(got.y[k], want.y[k]) << i;
    ASSERT_EQ(got.y_calc[k], want.y_calc[k]) << i;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
