// What the dialogs' tests share: a fresh kit with the dialogs' resources, a
// scratch folder as the working directory, a model reset to an empty job
// and the playing of one dialog by a script.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_pattern_phase_dialogs/editor_pattern_phase_dialogs.h"
#include "editor/editor_settings/shell_state.h"
#include "platform/guikit_session/harness.h"

namespace dialog_test {

namespace fs = std::filesystem;
namespace em = qv::editor_model;
namespace es = qv::editor_settings;
namespace dlg = qv::editor_pattern_phase_dialogs;

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    top = fs::current_path();
    dir = top / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    es::Reset_Editor_Shell_State();
    em::Editor_Reset_Job_Data();
    em::Run_Dimensions.NPATT = 0;
    em::Job_Controls.Nph = 0;
    em::Job_Controls.Single_Pattern_Layout = false;
    h = std::make_unique<qv::guikit_session::test::Harness>(pattern_phase_dialog_resources());
  }
  void TearDown() override {
    h.reset();
    fs::current_path(top);
  }
  // Runs `dialog` played by `script`; the script must pass and be used up.
  void play(const std::function<void()>& dialog, const std::string& script) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    try {
      dialog();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      FAIL() << "the dialog did not close: " << a.report;
    }
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  // A job of n patterns with weights 0.1, 0.2, ... and Job k - 1 (so that
  // the patterns can be told apart after a move).
  static void patterns(int n) {
    em::Run_Dimensions.NPATT = n;
    for (int p = 1; p <= n; ++p) {
      em::Pattern_Tables.W_PAT(p) = 0.1f * static_cast<float>(p);
      em::Pattern_Tables.Nex(p) = p;
      em::Pattern_Tables.Global_Param_Code(1, p) = 10.0f * static_cast<float>(p) + 1.0f;
    }
  }
  void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path top, dir;
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace dialog_test
