// The Restraints Information dialog on a small job by script: range limits
// by parameter number, the rotation list, refused rows and the phase pages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_codes/code_state.h"
#include "editor/editor_constraint_dialogs/editor_constraint_dialogs.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_names/param_names.h"
#include "platform/guikit_session/harness.h"

namespace em = qv::editor_model;
namespace cd = qv::editor_constraint_dialogs;
namespace cc = qv::editor_code_cells;
namespace en = qv::editor_names;

namespace {

class Restraints : public ::testing::Test {
 protected:
  void SetUp() override {
    using Name = qv::runtime::Fixed_Text<20>;
    cc::Install_Param_Name_Routines(
        {[](int i, int p) { Name n; en::Editor_Global_Param_Name(i, p, n.ref()); return std::string(n.trimmed()); },
         [](int a, int i, int k) { Name n; en::Editor_Atom_Param_Name(a, i, k, n.ref()); return std::string(n.trimmed()); },
         [](int k, int i, int p) { Name n; en::Editor_Profile_Param_Name(k, i, p, n.ref()); return std::string(n.trimmed()); },
         [](int k, int v, int j) { Name n; en::Editor_Pvk_Param_Name(k, v, j, n.ref()); return std::string(n.trimmed()); }});
    em::Editor_Reset_Job_Data();
    qv::editor_codes::Editor_Code_State = {};
    em::Run_Dimensions.MaxPOINT = 10;
    em::Run_Dimensions.MaxREFLX = 10;
    em::Run_Dimensions.MaxOVERL = 10;
    em::Run_Dimensions.MaxPARAM = 50;
    em::Run_Dimensions.NPATT = 1;
    em::Editor_Free_Refinement_Arrays();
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
    // Parameter 1 the scale, 2 shared by x of Fe1 and y of O1 (factor 0.5),
    // 3 Biso of Fe1 alone.
    em::Phase_Pattern_Tables.Phase_Param_Code(1, 1, 1) = 11.0f;
    code(1, 1) = 21.0f;
    code(2, 2) = 20.5f;
    code(4, 1) = 31.5f;
    em::Job_Controls.Nph = 2;
    em::Phase_Tables.Phase_Name(2) = "Second";
    en::Editor_Build_Param_Names(3);
    cc::Note_Codewords_Changed();
    h = std::make_unique<qv::guikit_session::test::Harness>(constraint_dialog_resources());
  }
  void TearDown() override { h.reset(); }
  static float& code(int slot, int atom) { return em::Atom_Tables.Atom_Param_Code(slot, atom); }
  void play(const std::string& script) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    cd::Edit_Restraints();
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
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace

TEST_F(Restraints, RangeLimitsByParameterNumber) {
  auto& ra = em::Refinement_Arrays;
  em::Job_Controls.Nre = 1;
  ra.ILI(1) = 3;
  ra.VLIM1(3) = 0.1f;
  ra.VLIM2(3) = 2.0f;
  const std::string name(ra.NAMPAR(3).trimmed());
  ASSERT_FALSE(name.empty());
  play("expect-cell 294 1215 1 1 \"" + name + "\"\n"
       "expect-cell 294 1215 3 1 \"2.00000\"\n"
       "set-cell 294 1215 2 1 \"0.5\"\n"
       "press 139 1\n");
  EXPECT_EQ(em::Job_Controls.Nre, 1);
  EXPECT_EQ(ra.ILI(1), 3);
  EXPECT_FLOAT_EQ(ra.VLIM1(3), 0.5f);
  EXPECT_FLOAT_EQ(ra.VLIM2(3), 2.0f);
}

TEST_F(Restraints, CountsAndRefusedRows) {
  em::Job_Controls.Nre = 0;
  play(R"(
expect-state 294 1215 disabled
set-int 294 1214 2
expect-state 294 1215 enabled
expect-rows 294 1215 2
expect-cell 294 1215 1 2 ""
set-cell 294 1215 2 1 "0"
set-cell 294 1215 3 1 "1"
set-cell 294 1215 4 1 "0.1"
set-cell 294 1215 2 2 "0"
set-cell 294 1215 3 2 "1"
set-cell 294 1215 4 2 "0.1"
press 139 1
expect-box "Information Message" "There are some fields undefined: Relation # 1 names no refined parameter"
answer-box ok
press 139 2
)");
  EXPECT_EQ(em::Job_Controls.Nre, 0);
}

TEST_F(Restraints, RotationCodesAndPhasePages) {
  auto& ph = em::Phase_Tables;
  ph.Dis(1) = 1;
  auto& d = ph.Distance_Restraints(1, 1);
  d.Atom1 = "Fe1";
  d.Atom2 = "O1";
  d.Rotation2 = -27;
  d.Translation2[0] = 1.0f;
  d.Distance = 2.1f;
  d.Sigma = 0.01f;
  play(R"S(
expect-text 139 1254 ""
expect-cell 297 1320 3 1 "(-x+y,-x  , z)"
expect-cell 297 1320 4 1 "1"
expect-cell 297 1320 5 1 "   1.0000   0.0000   0.0000"
select-tab 139 1508 297
choose-cell 297 1320 3 1 27
press 139 1
expect-box "Information Message" "Option no valid"
answer-box ok
choose-cell 297 1320 3 1 30
set-int 139 1507 2
expect-text 139 1254 "Second"
expect-state 297 1320 disabled
set-int 297 1256 1
set-cell 297 1320 1 1 "O1"
set-cell 297 1320 2 1 "O1"
choose-cell 297 1320 3 1 3
set-cell 297 1320 6 1 "2.5"
set-cell 297 1320 7 1 "0.02"
press 139 1
)S");
  EXPECT_EQ(ph.Dis(1), 1);
  EXPECT_EQ(ph.Distance_Restraints(1, 1).Rotation2, -27);
  EXPECT_FLOAT_EQ(ph.Distance_Restraints(1, 1).Translation2[0], 1.0f);
  EXPECT_EQ(ph.Dis(2), 1);
  EXPECT_EQ(ph.Distance_Restraints(1, 2).Rotation2, 1);
  EXPECT_FLOAT_EQ(ph.Distance_Restraints(1, 2).Distance, 2.5f);
}
