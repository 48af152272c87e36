// The anisotropic microstructure dialog by script, checked in the model:
// what each formulation shows, the strain and size models stored, and the
// order of OK where models share slots.
#include <string>

#include "editor/editor_profile_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

class Micro : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    for (int k = 18; k <= 59; ++k) V(k) = 0.01f * static_cast<float>(k);
    em::Phase_Pattern_Tables.Npr(1, 1) = 7;
  }
  void edit(const std::string& script) {
    play([] { pd::Edit_Size_Strain(1, 1); }, script);
  }
  static void set(int str, int sm, int szm) {
    em::Phase_Tables.Str(1) = str;
    em::Phase_Tables.Strain_Model(1) = sm;
    em::Phase_Tables.Size_Model(1) = szm;
  }
};

TEST_F(Micro, HarmonicStrainOpensOnTheFirstFormulation) {
  set(4, 3, 0);
  edit("expect-option 198 1413 1\nexpect-option 210 1310 1\npress 198 1\n");
  EXPECT_EQ(em::Phase_Tables.Str(1), 0);
  EXPECT_EQ(em::Phase_Tables.Strain_Model(1), 0);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("\"Size / Strain Information: Phase  1   Pattern 1 \""));
}

// Str 1 with the class 2/m: Str1 to Str3 shown as fixed zeros, the quartic
// terms read into 18 to 26 win.
TEST_F(Micro, QuarticFormKeepsItsTermsAtEighteen) {
  set(1, 2, 0);
  edit(R"S(
expect-cell 210 1385 1 1 "0.00000"
expect-cell 210 1385 2 1 "0"
expect-tab 210 1410 269
expect-option 269 1392 2
expect-cell 269 1402 17 1 "0.26000"
set-cell 269 1402 1 1 "4"
press 198 1
)S");
  EXPECT_EQ(V(18), 4.0f);
  EXPECT_FLOAT_EQ(V(19), 0.19f);
  EXPECT_EQ(em::Phase_Tables.Strain_Model(1), 2);
}

// Additional parameters: five at 21 with Str 0 (Strain-Model 9), twelve
// general ones headed Str1..Str12 with Str 3 (Strain-Model 0).
TEST_F(Micro, AdditionalAndGeneralStrainParameters) {
  set(0, 0, 0);
  edit(R"S(
choose-option 210 1310 3
expect-tab 210 1410 244
set-cell 244 1398 1 1 "1"
set-cell 244 1398 3 1 "2"
set-cell 244 1398 5 1 "3"
set-cell 244 1398 7 1 "4"
set-cell 244 1398 9 1 "5"
set-cell 210 1385 1 1 "0.5"
press 198 1
)S");
  EXPECT_EQ(em::Phase_Tables.Strain_Model(1), 9);
  EXPECT_EQ(V(25), 5.0f);
  EXPECT_EQ(V(18), 0.5f);
  EXPECT_FLOAT_EQ(V(26), 0.26f);

  set(3, 0, 0);
  edit("expect-cell 244 1398 23 1 \"0.32000\"\nset-cell 244 1398 23 1 \"12\"\npress 198 1\n");
  EXPECT_EQ(em::Phase_Tables.Strain_Model(1), 0);
  EXPECT_EQ(V(32), 12.0f);
  EXPECT_EQ(V(18), 0.5f);
}

// Npr 5 with Str 1: no mixing coefficient shown or read.
TEST_F(Micro, MixingCoefficientNeedsNprSeven) {
  set(1, 0, 0);
  em::Phase_Pattern_Tables.Npr(1, 1) = 5;
  V(33) = 0.7f;
  edit("expect-state 210 1414 disabled\npress 198 1\n");
  EXPECT_EQ(V(33), 0.7f);
  em::Phase_Pattern_Tables.Npr(1, 1) = 7;
  edit("set-cell 210 1414 1 1 \"0.25\"\ncheck-cell 210 1414 2 1 on\npress 198 1\n");
  EXPECT_EQ(V(33), 0.25f);
  EXPECT_EQ(C(33), 1.0f);
}

// The axial vector belongs to the first formulation only: with Str 1 OK
// refuses it and stores nothing of the strain model.
TEST_F(Micro, AxialVectorWithAnotherFormulation) {
  set(1, 3, 0);
  edit(R"S(
choose-option 210 1310 2
set-cell 169 1247 1 1 "0"
set-cell 169 1247 2 1 "0"
set-cell 169 1247 3 1 "1"
press 198 1
expect-box "Error Message" "The axial vector needs the model \"Strain/Size parameters according to selected models\""
answer-box ok
choose-option 198 1413 1
press 198 1
)S");
  EXPECT_EQ(em::Phase_Tables.Str(1), 0);
  EXPECT_EQ(em::Phase_Tables.Strain_Model(1), 7);
  EXPECT_EQ(em::Phase_Tables.Strain_Axis(3, 1), 1.0f);
}

// Rules: three complete rows give -3; a single one is refused and the
// stored size model stays.
TEST_F(Micro, SizeRules) {
  set(0, 0, -2);
  auto& ph = em::Phase_Tables;
  ph.Size_Conditions(1, 1, 1) = 1.6f;  // shown rounded
  edit(R"S(
expect-cell 265 1387 1 1 "2"
select-tab 198 1208 134
set-cell 265 1387 1 3 "1"
set-cell 265 1387 2 3 "1"
set-cell 265 1387 3 3 "0"
set-cell 265 1387 4 3 "2"
set-cell 265 1387 5 3 "0"
set-cell 265 1387 6 3 "0.9"
press 198 1
)S");
  EXPECT_EQ(ph.Size_Model(1), -3);
  EXPECT_EQ(ph.Size_Conditions(1, 1, 1), 2.0f);
  EXPECT_EQ(ph.Size_Conditions(4, 3, 1), 2.0f);
  EXPECT_EQ(V(53), 0.9f);
  edit(R"S(
select-tab 198 1208 134
set-cell 265 1387 6 2 ""
press 198 1
expect-box "Error Message" "Incorrect number of rules"
answer-box ok
press 198 2
)S");
  EXPECT_EQ(ph.Size_Model(1), -3);
}

// "m3m" stores 17; with Str 2 the generalised size parameters are read
// after the harmonics and win at 51 to 56.
TEST_F(Micro, HarmonicsAndGeneralisedSize) {
  set(0, 0, 0);
  edit(R"S(
select-tab 198 1208 134
choose-option 134 1255 4
choose-option 280 1393 5
set-cell 280 1391 1 1 "1"
set-cell 280 1391 3 1 "2"
set-cell 280 1391 5 1 "3"
set-cell 280 1391 7 1 "4"
set-cell 280 1391 9 1 "5"
press 198 1
)S");
  EXPECT_EQ(em::Phase_Tables.Size_Model(1), 17);
  EXPECT_EQ(V(55), 5.0f);
  set(2, 0, 21);
  edit(R"S(
expect-tab 134 1290 280
expect-option 280 1393 10
select-tab 198 1208 134
set-cell 280 1391 1 1 "7"
select-tab 134 1290 286
set-cell 286 1394 1 1 "9"
press 198 1
)S");
  EXPECT_EQ(em::Phase_Tables.Size_Model(1), 21);
  EXPECT_EQ(V(51), 9.0f);
  EXPECT_FLOAT_EQ(V(57), 0.57f);
}

// A strain code without a class shows no terms; OK on the quartic item
// reads the class of the list's item, within 18 to 32.
TEST_F(Micro, StrainCodeWithoutAClass) {
  set(1, 20, 0);
  for (int k = 18; k <= 59; ++k) C(k) = 0.0f;
  edit(R"S(
expect-cell 269 1402 1 1 ""
press 198 1
expect-box "Error Message" "Broadening model was not completly fill"
answer-box ok
press 198 2
)S");
  EXPECT_EQ(em::Phase_Tables.Strain_Model(1), 1);
  EXPECT_FLOAT_EQ(V(33), 0.33f);
  EXPECT_FLOAT_EQ(V(18), 0.18f);
}
