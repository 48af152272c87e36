// The file written here read by the other programs' own readers: the
// plotter's and the Fourier-map program's LastDirectory, and (a stand-in
// until that program lands) the bond-valence front end's VESTA key, read by
// its rules: 150-character lines, the first line whose first five
// characters are "VESTA", the text after its first "=".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fourier/program_state.h"
#include "fourier/settings.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "platform/guikit_session/harness.h"
#include "plotter/plotter_shell/start_up.h"

namespace fs = std::filesystem;
using namespace qv::suite_settings;

namespace {

std::string vesta_by_bond_valence_rules(std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, 150);
    const auto k = line.find_first_not_of(' ');
    if (k == std::string::npos) continue;
    line = line.substr(k);
    if (line[0] == '!' || line.compare(0, 5, "VESTA") != 0) continue;
    const auto eq = line.find('=');
    std::string v = eq == std::string::npos ? line : line.substr(eq + 1);
    const auto b = v.find_first_not_of(' ');
    v = b == std::string::npos ? std::string() : v.substr(b);
    return v.substr(0, v.find_last_not_of(' ') + 1);
  }
  return {};
}

}  // namespace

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
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, (dir / "jobs dir").string());
  }
  {
    std::ifstream in(file);
    EXPECT_EQ(vesta_by_bond_valence_rules(in), "/opt/VESTA dir/VESTA");
  }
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
