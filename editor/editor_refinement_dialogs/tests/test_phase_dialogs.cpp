// The dialogs of a phase page by script: propagation vectors with the -k
// flag, further parameters with names shared by the patterns.
#include "editor/editor_refinement_dialogs/tests/dialog_fixture.h"

using namespace refinement_test;

namespace {
void vectors() { rd::Edit_Propagation_Vectors(1); }
auto& ph() { return em::Phase_Tables; }
auto& pp() { return em::Phase_Pattern_Tables; }
}  // namespace

TEST_F(Dialogs, VectorsWithMinusKOpenHalvedAndStoreDoubled) {
  ph().Nvk(1) = 4;
  ph().Nvk_Negative(1) = "Y";
  ph().Prop_Vector(1, 1, 1) = 0.5f;
  ph().Prop_Vector(2, 3, 1) = 0.25f;
  ph().Prop_Vector_Code(2, 3, 1) = 31.0f;
  cc::Note_Codewords_Changed();
  watch_grids = {1349};
  play(R"S(
expect-text 170 1347 "2"
expect-check 170 1348 on
expect-rows 170 1349 2
expect-cell 170 1349 1 1 "0.50000"
expect-cell 170 1349 6 2 "1"
press 170 1
)S",
       vectors);
  const View* v = first_view(170);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->title, "Propagation vectors: Phase  1");
  EXPECT_EQ(v->labels.at(1349)[1], "Vec #  2");
  EXPECT_EQ(ph().Nvk(1), 4);
  EXPECT_EQ(ph().Nvk_Negative(1).trimmed(), "Y");
  EXPECT_EQ(ph().Prop_Vector_Code(2, 3, 1), 31.0f);
}

TEST_F(Dialogs, VectorsCountedDownToNothingAndAnEmptyCell) {
  ph().Nvk(1) = 2;
  ph().Nvk_Negative(1) = "N";
  // Spinner 0 with the box ticked: grid and box disabled, the flag taken
  // from the box.
  play(R"S(
check 170 1348 on
set-int 170 1347 0
expect-state 170 1349 disabled
expect-state 170 1348 disabled
press 170 1
)S",
       vectors);
  EXPECT_EQ(ph().Nvk(1), 0);
  EXPECT_EQ(ph().Nvk_Negative(1).trimmed(), "Y");
  // A third vector left empty: the message, and a second OK after filling
  // it does not double the count twice.
  SetUp();
  ph().Nvk(1) = 4;
  ph().Nvk_Negative(1) = "Y";
  play(R"S(
set-int 170 1347 3
expect-rows 170 1349 3
press 170 1
expect-box "Error Message" "Some fields are undefined"
answer-box ok
set-cell 170 1349 1 3 "0.1"
set-cell 170 1349 3 3 "0.2"
set-cell 170 1349 5 3 "0.3"
press 170 1
)S",
       vectors);
  EXPECT_EQ(ph().Nvk(1), 6);
  EXPECT_FLOAT_EQ(ph().Prop_Vector(3, 2, 1), 0.2f);
}

TEST_F(Dialogs, FurtherParametersRowsNamesAndFixAll) {
  em::Run_Dimensions.NPATT = 2;
  ph().Furth(1) = 0;
  watch_grids = {1350};
  play(R"S(
expect-state 172 1350 disabled
set-int 172 1274 2
expect-state 172 1350 enabled
expect-rows 172 1350 2
set-cell 172 1350 1 1 "Tx"
set-cell 172 1350 2 1 "0.5"
check-cell 172 1350 3 1 on
set-cell 172 1350 1 2 "Libration_L11_too_long"
set-cell 172 1350 2 2 "1.5"
press 172 1
)S",
       [] { rd::Edit_Further_Params(1, 2); });
  const View* v = first_view(172);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->title, "Futher Parameters: Phase  1  Pattern 2 ");
  ASSERT_GE(views.size(), 3u);
  EXPECT_EQ(views.back().labels.at(1350)[1], "Parameter #2  ");
  EXPECT_EQ(ph().Furth(1), 2);
  EXPECT_EQ(ph().Phase_Param_Label(1, 1).trimmed(), "Tx");
  EXPECT_EQ(ph().Phase_Param_Label(1, 2).trimmed(), "Libration_L11_");
  EXPECT_FLOAT_EQ(pp().Phase_Param_Value(1, 98, 2), 0.5f);
  EXPECT_EQ(pp().Phase_Param_Code(1, 98, 2), 1.0f);
  EXPECT_FLOAT_EQ(pp().Phase_Param_Value(1, 98, 1), 0.0f);  // values are per pattern
  // Pattern 1's dialog shows the shared names; Fix All then OK fixes them.
  pp().Phase_Param_Code(1, 98, 1) = 41.0f;
  pp().Phase_Param_Code(1, 99, 1) = 1.0f;
  cc::Note_Codewords_Changed();
  play(R"S(
expect-cell 172 1350 1 1 "Tx"
set-cell 172 1350 1 1 "Ty"
press 172 1343
press 172 1
)S",
       [] { rd::Edit_Further_Params(1, 1); });
  EXPECT_EQ(pp().Phase_Param_Code(1, 98, 1), 0.0f);
  EXPECT_EQ(pp().Phase_Param_Code(1, 99, 1), 0.0f);
  EXPECT_EQ(ph().Phase_Param_Label(1, 1).trimmed(), "Ty");
  EXPECT_EQ(pp().Phase_Param_Code(1, 98, 2), 1.0f);
}

TEST_F(Dialogs, FurtherParametersMoveTheSpecialReflectionSlots) {
  // One further parameter, the special-reflection block after it at 98.
  ph().Furth(1) = 1;
  ph().Spec_Slot_Base(1) = 98;
  pp().Phase_Param_Value(1, 99, 1) = 7.0f;
  pp().Phase_Param_Code(1, 99, 1) = 51.0f;
  play("set-int 172 1274 3\nset-cell 172 1350 2 2 \"0\"\nset-cell 172 1350 2 3 \"0\"\npress 172 1\n",
       [] { rd::Edit_Further_Params(1, 1); });
  EXPECT_EQ(ph().Furth(1), 3);
  EXPECT_EQ(ph().Spec_Slot_Base(1), 100);
  EXPECT_FLOAT_EQ(pp().Phase_Param_Value(1, 101, 1), 7.0f);
  EXPECT_EQ(pp().Phase_Param_Code(1, 101, 1), 51.0f);
  play("set-int 172 1274 1\npress 172 1\n", [] { rd::Edit_Further_Params(1, 1); });
  EXPECT_EQ(ph().Spec_Slot_Base(1), 98);
  EXPECT_FLOAT_EQ(pp().Phase_Param_Value(1, 99, 1), 7.0f);
}

TEST_F(Dialogs, PhasesBeyondTheGridsAreNotOpened) {
  // 51 vectors, 51 with -k (count 102), 101 further parameters: the message,
  // no dialog, the model as it was.
  const struct {
    int nvk;
    const char* minus_k;
    int furth;
    const char* message;
  } cases[] = {
      {51, "N", 0, "Phase 1 has 51 propagation vectors: this dialog shows at most 50"},
      {102, "Y", 0, "Phase 1 has 51 propagation vectors: this dialog shows at most 50"},
      {0, "N", 101, "Phase 1 has 101 further parameters: this dialog shows at most 100"},
  };
  for (const auto& k : cases) {
    SetUp();
    ph().Nvk(1) = k.nvk;
    ph().Nvk_Negative(1) = k.minus_k;
    ph().Furth(1) = k.furth;
    play("expect-box \"Error Message\" \"" + std::string(k.message) + "\"\nanswer-box ok\n", [&k] {
      if (k.furth != 0) rd::Edit_Further_Params(1, 1);
      else rd::Edit_Propagation_Vectors(1);
    });
    EXPECT_TRUE(views.empty());
    EXPECT_EQ(ph().Nvk(1), k.nvk);
    EXPECT_EQ(ph().Furth(1), k.furth);
  }
  // 50 vectors with -k open.
  SetUp();
  ph().Nvk(1) = 100;
  ph().Nvk_Negative(1) = "Y";
  play("expect-rows 170 1349 50\npress 170 1\n", [] { rd::Edit_Propagation_Vectors(1); });
  EXPECT_EQ(ph().Nvk(1), 100);
}
