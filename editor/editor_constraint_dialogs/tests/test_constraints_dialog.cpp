// The Constraints Definitions dialog on a small job: the relations listed
// from shared parameter numbers, and New, Modify, Delete and Add by script.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "editor/editor_constraint_dialogs/tests/small_job.h"
#include "platform/guikit_session/harness.h"

namespace em = qv::editor_model;
namespace cd = qv::editor_constraint_dialogs;
namespace cc = qv::editor_code_cells;
namespace en = qv::editor_names;

namespace {

class Constraints : public small_job::Small_Job {
 protected:
  void SetUp() override {
    set_up_job();
    // Parameter 3 Biso of Fe1 alone.
    code(4, 1) = 31.0f;
    cc::Note_Codewords_Changed();
    h = std::make_unique<qv::guikit_session::test::Harness>(constraint_dialog_resources());
  }
  void play(const std::string& script) { Small_Job::play(script, [] { cd::Edit_Constraints(); }); }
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

TEST_F(Constraints, ModifiedFactorsSurviveARefill) {
  // Biso of Fe1 joins as member 1002; member 1001 gets factor -0.5; deleting
  // member 1002 refills the tree from the stored labels, which must carry
  // the new factor.
  play(R"(
select-tab 129 1443 285
select-node 285 1448 1
press 129 1454
choose-option 246 1046 2
set-real 246 1444 2
press 246 1
select-node 285 1448 1001
press 129 1453
set-real 246 1444 -0.5
press 246 1
select-node 285 1448 1002
press 129 1455
select-node 285 1448 1001
press 129 1
)");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("selects node 1001 \"Y_O1_ph1                   Factor:      -0.5000\"")) << h->report();
  EXPECT_FLOAT_EQ(factor(code(2, 2)), -0.5f);
}

TEST_F(Constraints, AFullRelationTakesNoMember) {
  // X and Y of 26 atoms but the last Y share parameter 2: the head and 50
  // members, as many as a relation holds. Biso of Fe1 cannot join.
  auto& at = em::Atom_Tables;
  em::Phase_Tables.Nat(1) = 26;
  for (int a = 1; a <= 26; ++a) {
    if (a > 2) {
      at.Atom_Label(a) = "C" + std::to_string(a);
      at.Typ(a) = "C";
    }
    code(1, a) = 21.0f;
    code(2, a) = a == 26 ? 0.0f : 21.0f;
  }
  cc::Note_Codewords_Changed();
  play(R"(
select-tab 129 1443 285
select-node 285 1448 1050
select-node 285 1448 1
press 129 1454
expect-box "Error Message" "The relation already holds 50 parameters: no more can be added to it"
answer-box ok
press 129 1
)");
  EXPECT_EQ(number(code(4, 1)), 3);
  EXPECT_FLOAT_EQ(factor(code(4, 1)), 1.0f);
}
