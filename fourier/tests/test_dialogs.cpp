// The input dialog played by script: New with nothing typed, a group that
// is no tabulated symbol, the number field, the grid shown as automatic,
// the title command, the atoms grid, the reflections and peaks pages and
// the list modes; and the menu states that the Edit commands leave.
#include "fourier/tests/fourier_fixture.h"
#include "platform/guikit/windows.h"
#include "library/spacegroups/settings_table.h"

using namespace fourier_test;

// Plays the input dialog without a user. Each test queues its steps with script() and only then
// calls an edit routine, because that call runs the dialog to its end and uses up the steps before
// it returns. The results are then read from the shared fr::Model, the menu states and the edit
// flags. One script may serve several dialog runs, and a second run starts from the model the
// first one left.
class Dialogs : public Fixture {
 protected:
  // The model is filled after the initialisation calls, so these values are the ones a test starts
  // from: a named job, a valid cell and a tabulated group.
  void SetUp() override {
    Fixture::SetUp();
    fr::Init_Program_State();
    fr::Init_Map_Window();
    auto& m = fr::Model;
    m.File_Code = "job";
    m.Reflections_File = "job.fou";
    m.Spg_Symbol = "P 1";
    m.Cell.Lengths = {5, 6, 7};
    m.Cell.Angles = {90, 90, 90};
  }
};

// OK with undefined fields shows the message and leaves the dialog open, hence the second
// expect-shown. Only button 2 ends it, which counts as a cancel and not as an input error.
TEST_F(Dialogs, NewThenOkWithNothingTyped) {
  script(
      "expect-shown 116\n"
      "press 116 1\n"
      "expect-box \"Error Message\" \"Some fields are undefined on Data File Dialog\"\n"
      "answer-box ok\n"
      "expect-shown 116\n"
      "press 116 2\n");
  fr::New_Fourier_Input();
  EXPECT_TRUE(fr::Edit_Cancelled);
  EXPECT_FALSE(fr::Input_Error);
  passed();
}

TEST_F(Dialogs, SpaceGroupPage) {
  // This is a Hall symbol, which the lookup by Hermann-Mauguin symbol does not find. After the
  // message both lists stand at setting 1, so OK stores "P 1".
  fr::Model.Spg_Symbol = "-P 2YBC";
  script(
      "expect-box \"Error Message\" \"Space Group undetermined\"\n"
      "answer-box ok\n"
      "expect-tab 116 1002 104\n"
      "expect-option 104 1017 1\n"
      "expect-option 104 1018 1\n"
      "press 116 1\n");
  fr::Edit_Input_Page(104);
  EXPECT_EQ(fr::Model.Spg_Symbol.trimmed(), "P 1");
  EXPECT_TRUE(fr::Input_Modified);
  EXPECT_TRUE(qv::guikit::menu_enabled(fr::Menu_Fourier_Program));
  EXPECT_FALSE(qv::guikit::menu_enabled(fr::Menu_Plot));
  passed();

  // A number that no setting has clears both lists; the number 14 with the
  // number choice stores the first setting of group 14.
  fr::Model.Spg_Symbol = "P 1 21/C 1";
  // The lists count settings, not groups: group 14 begins at setting 125. Choosing 126 in one list
  // moves the other along, while the number stays 14 because both settings belong to that group.
  script(
      "expect-option 104 1017 125\n"
      "select-radio 104 1021\n"
      "set-int 104 1020 0\n"
      "expect-option 104 1017 0\n"
      "expect-option 104 1018 0\n"
      "set-int 104 1020 14\n"
      "expect-option 104 1018 125\n"
      "select-radio 104 1023\n"
      "choose-option 104 1018 126\n"
      "expect-option 104 1017 126\n"
      "expect-text 104 1020 \"14\"\n"
      "press 116 1\n");
  qv::sg_tables::Fill_Setting_Table();
  const std::string hm126(qv::sg_tables::setting_row(126)->Spg_Symbol.trimmed());
  fr::Edit_Input_Page(104);
  // The Hall choice stores the Hermann-Mauguin symbol of the same setting.
  EXPECT_EQ(fr::Model.Spg_Symbol.trimmed(), hm126);
  passed();
}

TEST_F(Dialogs, FourierPageAndTitle) {
  // A single 0 among the three dimensions makes the whole grid automatic: the box is checked,
  // field 1025 is disabled, and OK turns 64 64 0 into 0 0 0.
  fr::Model.Grid_Dims = {64, 64, 0};
  fr::Model.Title = "the title";
  script(
      "expect-check 106 1019 on\n"
      "expect-state 106 1025 disabled\n"
      "press 116 1\n"
      "expect-text 116 1147 \"the title\"\n"
      "expect-tab 116 1002 102\n"
      "set-text 116 1147 \"a new title\"\n"
      "press 116 1\n");
  fr::Edit_Input_Page(106);
  EXPECT_EQ(fr::Model.Grid_Dims, (std::array<int, 3>{0, 0, 0}));
  // Plot is switched on first, since OK on an ordinary page greys it; otherwise the last check
  // could not tell whether the title command had touched it.
  qv::guikit::set_menu_enabled(fr::Menu_Plot, true);
  fr::Edit_Input_Page(-1);
  EXPECT_EQ(fr::Model.Title.trimmed(), "a new title");
  EXPECT_TRUE(qv::guikit::menu_enabled(fr::Menu_Plot));  // the title command leaves Plot alone
  passed();
}

TEST_F(Dialogs, AtomsReflectionsPeaksAndList) {
  // Cells are addressed by column, then row. OK with an empty reflections name is refused and the
  // dialog stays open, so the script types a name and presses OK again; the entries made on the
  // other pages survive the refusal.
  script(
      "select-radio 118 1005\n"
      "set-int 118 1268 2\n"
      "expect-rows 118 1007 3\n"
      "expect-state 118 1007 1 3 readonly\n"
      "set-cell 118 1007 1 1 \"Ti12\"\n"
      "set-cell 118 1007 2 1 \"0.25\"\n"
      "set-cell 118 1007 3 1 \"0\"\n"
      "set-cell 118 1007 4 1 \"0\"\n"
      "set-cell 118 1007 5 1 \"1\"\n"
      "set-cell 118 1007 6 1 \"0.4\"\n"
      "set-cell 118 1007 1 2 \"O\"\n"
      "set-cell 118 1007 2 2 \"0.3\"\n"
      "set-cell 118 1007 3 2 \"0.3\"\n"
      "set-cell 118 1007 4 2 \"0\"\n"
      "set-cell 118 1007 5 2 \"1\"\n"
      "set-cell 118 1007 6 2 \"0.5\"\n"
      "select-tab 116 1002 109\n"
      "check 109 1031 on\n"
      "expect-text 109 1123 \"codefil.pks\"\n"
      "set-int 109 1030 7\n"
      "select-tab 116 1002 105\n"
      "check 105 1118 on\n"
      "expect-state 105 1119 enabled\n"
      "set-real 105 1119 0.5\n"
      "set-real 105 1122 3\n"
      "set-real 105 1126 2.5\n"
      "select-tab 116 1002 115\n"
      "set-text 115 1050 \"\"\n"
      "press 116 1\n"
      "expect-box \"Error Message\" \"You need select a reflection file\"\n"
      "answer-box ok\n"
      "set-text 115 1050 \"new.fou\"\n"
      "press 116 1\n");
  // The catch puts the script's own report into the failure, and FAIL leaves the test, so nothing
  // below judges a half-edited model.
  try {
    fr::Edit_Input_Page(118);
  } catch (const qv::guikit_session::test::Script_Aborted& a) {
    FAIL() << a.report;
  }
  auto& m = fr::Model;
  ASSERT_EQ(m.Atom_List.N_Atoms, 2);
  EXPECT_EQ(m.Atom_List.Atoms[0].Label.trimmed(), "Ti12");
  EXPECT_EQ(m.Atom_List.Atoms[0].X[0], 0.25f);
  EXPECT_EQ(m.Reflections_File.trimmed(), "new.fou");
  EXPECT_EQ(m.Num_Peaks, 7);
  EXPECT_EQ(m.List_Mode, 2);
  EXPECT_EQ(m.Dist_Max, 3.0f);
  passed();

  // The second run opens on the stored model: mode 2 shows as box 1118 checked, and checking 1064
  // as well gives mode 3.
  script(
      "select-tab 116 1002 109\n"
      "expect-text 109 1123 \"job.pks\"\n"
      "select-tab 116 1002 105\n"
      "expect-check 105 1118 on\n"
      "check 105 1064 on\n"
      "press 116 1\n");
  fr::Edit_Input_Page(105);
  EXPECT_EQ(m.List_Mode, 3);
  passed();
}
