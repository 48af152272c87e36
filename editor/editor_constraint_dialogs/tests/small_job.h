// The small job both dialogs' tests open: one P 1 phase of Fe1 and O1 on one
// pattern; parameter 1 the scale, 2 shared by x of Fe1 and y of O1 (factor
// 0.5). The name routines of the shell are installed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_codes/code_state.h"
#include "editor/editor_constraint_dialogs/editor_constraint_dialogs.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_names/param_names.h"
#include "platform/guikit_session/harness.h"

namespace small_job {

namespace em = qv::editor_model;
namespace cc = qv::editor_code_cells;
namespace en = qv::editor_names;

// Test fixture that builds a minimal refinement job in the editor's global model and plays
// scripted input against a dialog. A test calls set_up_job, puts a harness in h, then calls play
// with a script and the dialog to open. The static helpers read and split refinement codes so that
// a test can check what the dialog stored.
class Small_Job : public ::testing::Test {
 protected:
  void set_up_job() {
    using Name = qv::runtime::Fixed_Text<20>;
    cc::Install_Param_Name_Routines(
        {[](int i, int p) { Name n; en::Editor_Global_Param_Name(i, p, n.ref()); return std::string(n.trimmed()); },
         [](int a, int i, int k) { Name n; en::Editor_Atom_Param_Name(a, i, k, n.ref()); return std::string(n.trimmed()); },
         [](int k, int i, int p) { Name n; en::Editor_Profile_Param_Name(k, i, p, n.ref()); return std::string(n.trimmed()); },
         [](int k, int v, int j) { Name n; en::Editor_Pvk_Param_Name(k, v, j, n.ref()); return std::string(n.trimmed()); }});
    // Clears what an earlier test left in the global model, so it must come before the assignments
    // below.
    em::Editor_Reset_Job_Data();
    qv::editor_codes::Editor_Code_State = {};
    em::Run_Dimensions.MaxPOINT = 10;
    em::Run_Dimensions.MaxREFLX = 10;
    em::Run_Dimensions.MaxOVERL = 10;
    em::Run_Dimensions.MaxPARAM = 50;
    // The dimensions are set before the arrays are allocated.
    em::Run_Dimensions.NPATT = 1;
    em::Editor_Free_Refinement_Arrays();
    // A failure here returns from set_up_job only, leaving the job half filled.
    ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
    em::Job_Controls.Nph = 1;
    em::Pattern_Tables.Pattern_Flags(1) = 1;
    em::Phase_Pattern_Tables.Contribution(1, 1) = 1;
    em::Phase_Tables.Nvk_Negative(1) = "N";
    for (int k = 1; k <= 6; ++k) em::Phase_Pattern_Tables.Cell_Params(1, k, 1) = k <= 3 ? 5.0f : 90.0f;
    em::Phase_Tables.Nat(1) = 2;
    em::Phase_Tables.Spg_Symbol(1) = "P 1";
    em::Atom_Tables.Atom_Label(1) = "Fe1";
    em::Atom_Tables.Atom_Label(2) = "O1";
    em::Atom_Tables.Typ(1) = "Fe";
    em::Atom_Tables.Typ(2) = "O";
    em::Phase_Pattern_Tables.Phase_Param_Code(1, 1, 1) = 11.0f;
    // 21.0 is parameter 2 with factor 1, and 20.5 is parameter 2 with factor 0.5.
    code(1, 1) = 21.0f;
    code(2, 2) = 20.5f;
  }
  void TearDown() override { h.reset(); }
  // Returns a reference, so tests can set a code as well as read it; slot comes first, then atom.
  static float& code(int slot, int atom) { return em::Atom_Tables.Atom_Param_Code(slot, atom); }
  // Plays `script` against `dialog`, which must use it up.
  void play(const std::string& script, const std::function<void()>& dialog) {
    // A script that does not load ends play before the dialog opens.
    ASSERT_TRUE(h->load_script(script)) << h->report();
    dialog();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  static int number(float c) {
    int n = 0;
    float m = 0;
    cc::Split_Code_Value(c, n, m);
    return n;
  }
  static float factor(float c) {
    int n = 0;
    float m = 0;
    cc::Split_Code_Value(c, n, m);
    return m;
  }
  // Empty until a test creates it; play dereferences it without checking.
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace small_job
