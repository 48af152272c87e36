// What the dialogs' tests share: a fresh kit with the dialogs' resources, a
// model of one phase in one pattern, and a dialog played by a script.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "editor/editor_settings/shell_state.h"
#include "platform/guikit_session/harness.h"

namespace dialog_test {

namespace em = qv::editor_model;
namespace pd = qv::editor_profile_dialogs;

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::editor_settings::Reset_Editor_Shell_State();
    em::Editor_Reset_Job_Data();
    em::Run_Dimensions.NPATT = 1;
    em::Job_Controls.Nph = 1;
    qv::editor_code_cells::Note_Codewords_Changed();
    h = std::make_unique<qv::guikit_session::test::Harness>(pd::Profile_Dialog_Resources());
  }
  void TearDown() override { h.reset(); }
  // The dialog played by `script`; the script must pass whole.
  void play(const std::function<void()>& dialog, const std::string& script) {
    qv::editor_code_cells::Note_Codewords_Changed();
    ASSERT_TRUE(h->load_script(script)) << h->report();
    dialog();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  static float& V(int k, int phase = 1, int pattern = 1) {
    return em::Phase_Pattern_Tables.Phase_Param_Value(phase, k, pattern);
  }
  static float& C(int k, int phase = 1, int pattern = 1) {
    return em::Phase_Pattern_Tables.Phase_Param_Code(phase, k, pattern);
  }
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace dialog_test
