// The file written here read by the other programs' own readers: the
// plotter's and the Fourier-map program's LastDirectory, and the
// bond-valence front end's VESTA key.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "calculators/bond_valence_job/bond_valence_shell.h"
#include "fourier/program_state.h"
#include "fourier/settings.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "platform/guikit_session/harness.h"
#include "plotter/plotter_shell/start_up.h"

namespace fs = std::filesystem;
using namespace qv::suite_settings;

// Points HOME at a scratch folder, saves the launcher's settings there, and lets each reader parse
// the same file. Both the VESTA path and the working directory contain a space, so a reader that
// stopped at the first blank would fail. The order matters: the working directory at the time of
// the write is the value later expected as the last directory.
TEST(SettingsReaders, OtherProgramsReadTheWrittenFile) {
  const fs::path top = fs::current_path();
  const fs::path dir = top / "scratch_settings_readers";
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "jobs dir");
  const std::string old_home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", (dir / "home").c_str(), 1);
  unsetenv("QUORVANE");
  fs::current_path(dir / "jobs dir");
  {
    qv::guikit_session::test::Harness h;
    Init_Launcher_Defaults();
    Launcher_Settings.VESTA = "/opt/VESTA dir/VESTA";
    ASSERT_TRUE(Write_Suite_Settings(" "));
  }
  const fs::path file = dir / "home" / ".zqs" / "ziv.set";
  {
    std::ifstream in(file);
    const auto last = qv::plotter_shell::Last_Directory_From_Settings(in);
    // Stops the test here when no directory was found, since the next line dereferences the
    // optional.
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, (dir / "jobs dir").string());
  }
  {
    std::ifstream in(file);
    EXPECT_EQ(qv::bond_valence_job::Vesta_Program_From_Settings(in), "/opt/VESTA dir/VESTA");
  }
  // Leaves the jobs folder first, so the check on the current path can pass only if
  // Read_Last_Directory itself changes directory.
  fs::current_path(top);
  {
    qv::guikit_session::test::Harness h;
    qv::fourier::Read_Last_Directory();
    EXPECT_EQ(fs::current_path(), dir / "jobs dir");
    EXPECT_EQ(qv::fourier::Model.Work_Dir.trimmed(), (dir / "jobs dir").string());
  }
  fs::current_path(top);
  setenv("HOME", old_home.c_str(), 1);
}
