// The Constraints Definitions dialog on a small job: the relations listed
// from shared parameter numbers, and New, Modify, Delete and Add by script.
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

class Constraints : public ::testing::Test {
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
    code(4, 1) = 31.0f;
    cc::Note_Codewords_Changed();
    h = std::make_unique<qv::guikit_session::test::Harness>(constraint_dialog_resources());
  }
  void TearDown() override { h.reset(); }
  static float& code(int slot, int atom) { return em::Atom_Tables.Atom_Param_Code(slot, atom); }
  void play(const std::string& script) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    cd::Edit_Constraints();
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

TEST_F(Constraints, SharedNumbersMakeRelations) {
  ASSERT_EQ(cd::Prepare_Constraint_Lists(), 3);
  const cd::Constraint_Page& atoms = cd::Constraint_Page_Of("XL");
  ASSERT_EQ(atoms.Count, 1);
  const cd::Constraint_Relation_Type& r = atoms.Relations[0];
  EXPECT_EQ(r.Number, 1);
  EXPECT_EQ(r.Label.substr(0, 29), std::string("X_Fe1_ph1").append(20, ' '));
  EXPECT_EQ(r.Label.substr(29), "Factor:      1.0000");
  ASSERT_EQ(r.Member_Count, 1);
  EXPECT_EQ(r.Member_Ids[0], 1001);
  EXPECT_EQ(r.Member_Labels[0].substr(0, 27), std::string("Y_O1_ph1").append(19, ' '));
  EXPECT_EQ(r.Member_Labels[0].substr(27), "Factor:      0.5000");
  EXPECT_EQ(cd::Constraint_Page_Of("glb").Count, 0);
  EXPECT_EQ(cd::Constraint_Page_Of("par").Count, 0);
  cd::Release_Constraint_Lists();
}

TEST_F(Constraints, NothingRefined) {
  em::Phase_Pattern_Tables.Phase_Param_Code(1, 1, 1) = 0.0f;
  code(1, 1) = code(2, 2) = code(4, 1) = 0.0f;
  cc::Note_Codewords_Changed();
  play("expect-box \"Error Message\" \"Nor refinable parameters were found!\"\nanswer-box ok\n");
}

TEST_F(Constraints, ModifyKeepsTheNumber) {
  // The member's factor 0.5 becomes -0.5; a factor of 10 is refused. A
  // phase whose -k vectors were added keeps its vector count.
  em::Phase_Tables.Nvk(1) = 2;
  em::Phase_Tables.Nvk_Negative(1) = "Y";
  em::Phase_Tables.Prop_Vector(1, 1, 1) = 0.5f;
  em::Phase_Tables.Prop_Vector(2, 1, 1) = -0.5f;
  play(R"(
expect-shown 129
select-tab 129 1443 285
select-node 285 1448 1001
press 129 1453
expect-shown 246
expect-state 246 1046 disabled
set-real 246 1444 12
press 246 1
expect-box "Error Message" "The factor must be a number smaller than 10 in magnitude"
answer-box ok
set-real 246 1444 -0.5
press 246 1
press 129 1
)");
  EXPECT_EQ(number(code(2, 2)), number(code(1, 1)));
  EXPECT_FLOAT_EQ(factor(code(2, 2)), -0.5f);
  EXPECT_FLOAT_EQ(code(2, 2), -(10.0f * number(code(1, 1)) + 0.5f));
  EXPECT_EQ(em::Phase_Tables.Nvk(1), 2);
}

TEST_F(Constraints, AddThenCancelKeepsTheCodeword) {
  // Biso of Fe1 joins the relation with factor 2; Cancel does not undo it.
  play(R"(
select-tab 129 1443 285
select-node 285 1448 1
press 129 1454
expect-shown 246
choose-option 246 1046 2
set-real 246 1444 2
press 246 1
press 129 2
)");
  EXPECT_EQ(number(code(4, 1)), number(code(1, 1)));
  EXPECT_FLOAT_EQ(factor(code(4, 1)), 2.0f);
}

TEST_F(Constraints, DeleteAndNewAndNotFound) {
  play(R"(
select-tab 129 1443 285
press 129 1455
expect-box "Error Message" "Not found the Parent"
answer-box ok
press 129 1454
expect-box "Error Message" "Not found the Parent"
answer-box ok
select-node 285 1448 1001
press 129 1455
press 129 1449
expect-shown 246
press 246 2
press 129 1
)");
  // The only member deleted: refined alone with a number of its own, also
  // without automatic numbering.
  EXPECT_NE(number(code(2, 2)), number(code(1, 1)));
  EXPECT_FLOAT_EQ(factor(code(2, 2)), 1.0f);
  EXPECT_GT(number(code(2, 2)), 0);
}
