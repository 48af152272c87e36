// Dialog 115 on the bisecting input (the 3-D view): the trackbars and Fine
// boxes by crystal system, a typed group taken over before the controls
// follow it, and the axes of cell 1 rebuilt.
#include "library/spacegroups/set_spacegroup.h"
#include "platform/guikit/dialogs.h"
#include "visualiser/reciprocal_shell/dynamic_cell.h"
#include "visualiser/reciprocal_shell/settings_dialogs.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;

// Drives dialog 115 without a message loop: a control is set through gk, a Field_Changed message
// is put in rs::Current_Message, and rs::Handle_Dialog_Field acts on it. The outcome is read back
// from the dialog's fields and from ri::Cells[0]. The space group decides which parameters are
// free, so most tests set it before they touch a control.
class Dynamic_Cell : public Shell {
 protected:
  // If the input does not load, the fatal assertion here makes GoogleTest skip the test body.
  void SetUp() override {
    Shell::SetUp();
    open("bisecting.cfl");
    ASSERT_EQ(ri::Input_Status, 0);
  }
  // The group is in place before command 40024 opens the dialog, so the trackbars start in the
  // states of its crystal system.
  void with_group(const char* symbol) {
    qv::symmetry::Set_SpaceGroup(symbol, ri::Viewer_Space_Group);
    send(40024);
    ASSERT_TRUE(gk::dialog_shown(rs::Dynamic_Dialog));
  }
  // Both values carry the field, which is how a change in the field with the focus looks; the
  // handler ignores a message where they differ.
  static void changed(int field) {
    rs::Current_Message = {};
    rs::Current_Message.kind = gk::Message_Kind::Field_Changed;
    rs::Current_Message.window = rs::Dynamic_Dialog;
    rs::Current_Message.value1 = rs::Current_Message.value2 = field;
    rs::Handle_Dialog_Field();
  }
  static double real(int field) {
    double v = 0;
    gk::dialog_select(rs::Dynamic_Dialog);
    gk::field_get_real(field, v);
    return v;
  }
  static gk::Field_State state(int field) {
    gk::Field_State s{};
    gk::dialog_select(rs::Dynamic_Dialog);
    gk::field_get_state(field, s);
    return s;
  }
  static std::string text(int field) {
    std::string t;
    gk::dialog_select(rs::Dynamic_Dialog);
    gk::field_get_text(field, t);
    return t;
  }
};

TEST_F(Dynamic_Cell, TetragonalAMovesBToo) {
  with_group("P 4/m m m");
  EXPECT_EQ(state(1058), gk::Field_State::Disabled);
  EXPECT_EQ(state(1052), gk::Field_State::Read_Only);
  EXPECT_EQ(state(1057), gk::Field_State::Enabled);
  gk::field_put_int(1057, 10);
  changed(1057);
  // Position 10 over a divisor of 100 gives the factor 1.1, so a goes from 5 to 5.5 and b follows.
  EXPECT_NEAR(real(1051), 1.1 * 5.0, 1e-4);
  EXPECT_NEAR(real(1052), 1.1 * 5.0, 1e-4);
  int b = 0;
  gk::field_get_int(1058, b);
  EXPECT_EQ(b, 10);
  EXPECT_NEAR(ri::Cells[0].Lengths[1], 5.5f, 1e-4f);
  EXPECT_NEAR(ri::Cells[0].Lengths[2], 7.0f, 1e-4f);
  // A change reported for a field without the focus does nothing.
  gk::field_put_int(1057, 20);
  // value1 still names 1057, so only the focus differs, and a keeps its 5.5 although the trackbar
  // now stands at 20.
  rs::Current_Message.value2 = 1051;
  rs::Handle_Dialog_Field();
  EXPECT_NEAR(real(1051), 5.5, 1e-4);
}

TEST_F(Dynamic_Cell, CubicMovesAllThree) {
  with_group("F m -3 m");
  for (int f : {1058, 1059, 1060}) EXPECT_EQ(state(f), gk::Field_State::Disabled) << f;
  gk::field_put_int(1057, -20);
  changed(1057);
  // c starts at 7, so 4.0 in 1053 shows it is set from a (0.8 * 5) and not scaled by itself (5.6).
  for (int f : {1051, 1052, 1053}) EXPECT_NEAR(real(f), 0.8 * 5.0, 1e-4) << f;
  EXPECT_NEAR(ri::Cells[0].Lengths[2], 4.0f, 1e-4f);
}

TEST_F(Dynamic_Cell, FineBoxOfGamma) {
  with_group("P 1");
  gk::field_put_check(1512, true);
  changed(1512);
  EXPECT_EQ(rs::Dynamic_Divisor[5], 200);
  EXPECT_EQ(text(1517), "-20%");
  EXPECT_EQ(text(1519), "+20%");
  gk::field_put_int(1062, 10);
  changed(1062);
  // With the Fine divisor of 200, position 10 gives 1 + 10/200 = 1.05, so 90 becomes 94.5.
  EXPECT_NEAR(real(1056), 90.0 * 1.05, 1e-3);
  // Fine again without a move: the value stays, the trackbar goes to 0.
  gk::field_put_check(1512, false);
  changed(1512);
  EXPECT_NEAR(real(1056), 94.5, 1e-3);
  // Starts at -1 so that a read which leaves it untouched cannot pass for position 0.
  int pos = -1;
  gk::field_get_int(1062, pos);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(text(1517), "-100%");
}

TEST_F(Dynamic_Cell, UnlistedSystemEnablesNothing) {
  EXPECT_EQ(rs::Free_Parameters("Unknown"), (std::array<bool, 6>{}));
  // Six different values, so a rule that copied one parameter to another would show.
  std::array<float, 6> c{1, 2, 3, 80, 85, 95};
  EXPECT_FALSE(rs::Apply_Crystal_System_Rule("", c));
  EXPECT_EQ(c, (std::array<float, 6>{1, 2, 3, 80, 85, 95}));
  ri::Viewer_Space_Group.Crystal_System = "";
  send(40024);
  for (int f : rs::Dynamic_Trackbar) EXPECT_EQ(state(f), gk::Field_State::Disabled) << f;
}

// A group typed into 1050 is taken over, then the controls follow it.
TEST_F(Dynamic_Cell, TypedGroupIsTakenOver) {
  with_group("P 1");
  gk::field_put_text(1050, "I 4/m m m");
  changed(1050);
  EXPECT_EQ(ri::Viewer_Space_Group.Number, 139);
  // Compares the parameters the system frees, not the spelling of its name.
  EXPECT_EQ(rs::Free_Parameters(std::string(ri::Crystal_System_Text.trimmed())),
            rs::Free_Parameters("Tetragonal"));
  EXPECT_EQ(state(1058), gk::Field_State::Disabled);
  EXPECT_EQ(text(1050).substr(0, 9), "I 4/m m m");
  EXPECT_NEAR(ri::Cells[0].Lengths[1], ri::Cells[0].Lengths[0], 1e-5f) << "b = a";
  // A symbol the module rejects: its message, and the group stays.
  script().expect_box("Error Message").answer_box(1);
  // The box opens inside the handler, so its answer is scripted before the change is sent.
  gk::field_put_text(1050, "P 99 99");
  changed(1050);
  EXPECT_EQ(ri::Viewer_Space_Group.Number, 139);
}

}  // namespace
