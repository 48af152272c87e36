// What the checker's tests share: a fresh headless kit with the checker's
// resources, the settings at their start-up values, and file routines.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/spacegroup_check/spacegroup_check.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"

namespace check_test {

namespace sc = qv::spacegroup_check;

inline std::string data_path(const std::string& name) { return std::string(QV_CHECK_DATA) + "/" + name; }

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class Checker : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<qv::guikit_session::test::Harness>(sc::Check_Resources());
    sc::Check_Settings = {};
    sc::Accepted_Group_List.clear();
    sc::System_Name = "            ";
    qv::messages::Close_Info_Window();
    // Every test works in a scratch folder of its own (the process id keeps
    // the runs of a test with a perturbed reference apart).
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::current_path() / ("scratch_check_" + std::string(info->test_suite_name()) + "_" +
                                             std::string(info->name()) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    qv::messages::Close_Info_Window();
    std::filesystem::current_path(old);
    EXPECT_TRUE(h->passed()) << h->report();
    h.reset();
    std::filesystem::remove_all(dir);
  }
  // The text of the info window ("" when closed).
  static std::string info_text() {
    if (!qv::messages::Info_Window_Open) return {};
    std::string t;
    qv::guikit::editor_text(qv::messages::Info_Window_Handle, 0, t);
    return t;
  }
  qv::guikit_session::Script& script() { return h->script(); }
  // A box that the code must show, answered with its first button. The stop
  // box has a blank title.
  void box(std::string_view title, std::string_view text) {
    script().expect_box(title.empty() ? std::string(80, ' ') : std::string(title), text).answer_box(1);
  }
  std::unique_ptr<qv::guikit_session::test::Harness> h;
  std::filesystem::path dir, old;
};

}  // namespace check_test
