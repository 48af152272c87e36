// What the file tests share: a fresh kit with the dialogs of the files and
// of the x-space, the plotter's tables reset, and a scratch folder holding
// copies of the committed test files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/guikit_session/harness.h"
#include "plotter/datafiles/resources.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"
#include "plotter/scattering_variables/resources.h"

namespace files_test {

namespace fs = std::filesystem;
namespace ps = qv::plot_state;

inline const qv::guikit::Resource_Set& resources() {
  // Built once, on first use, and shared by all tests. The x-space dialogs are appended to a copy
  // because the openers under test run the x-space check as well.
  static const qv::guikit::Resource_Set set = [] {
    qv::guikit::Resource_Set s = datafiles_resources();
    const auto& x = scattering_variables_resources();
    s.dialogs.insert(s.dialogs.end(), x.dialogs.begin(), x.dialogs.end());
    return s;
  }();
  return set;
}

// Binary mode keeps line ends as they are, so tests can compare exact bytes. A file that cannot be
// opened reads as an empty string.
inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// googletest builds a new object for each test, so every test has its own harness and script.
struct Files_Test : ::testing::Test {
  qv::guikit_session::test::Harness h{resources()};
  fs::path dir;
  void SetUp() override {
    ps::Reset_Plot_State();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Absolute, because a test may change the current folder; named after suite and test, so that
    // tests do not share files.
    dir = fs::absolute(fs::path("scratch_datafiles") / (std::string(info->test_suite_name()) + "_" + info->name()));
    // Leftovers of an earlier run must go first, as copy_file fails on an existing target.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(QV_DATA_DIR))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    // Keeps the recent-files memory inside the scratch folder.
    ps::Plotter_Configuration.Settings_Dir = dir.string();
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  std::string file(int k) const { return std::string(ps::Profile_Info(k).profile_file.trimmed()); }
};

}  // namespace files_test
