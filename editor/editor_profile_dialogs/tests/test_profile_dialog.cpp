// The Profile Parameters dialog by script, checked in the model: the
// layouts by pattern kind and profile function, the blocks of OK, and
// values that no click rounds.
#include <cstring>
#include <string>

#include "editor/editor_profile_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

namespace {

std::uint32_t bits(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

class Profile : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    auto& pp = em::Phase_Pattern_Tables;
    V(1) = 1.5f;
    V(2) = 0.25f;
    const float cell[] = {4.59f, 4.59f, 2.96f, 90.0f, 90.0f, 90.0f};
    for (int i = 1; i <= 6; ++i) pp.Cell_Params(1, i, 1) = cell[i - 1];
    for (int k = 3; k <= 63; ++k) V(k) = 0.01f * static_cast<float>(k);
    pp.Npr(1, 1) = 5;
  }
  void edit(const std::string& script) {
    play([] { pd::Edit_Profile_Params(1, 1); }, script);
  }
  static void set(int uni, int npr, int nor = 0) {
    em::Pattern_Tables.Uni(1) = uni;
    em::Phase_Pattern_Tables.Npr(1, 1) = npr;
    em::Pattern_Tables.Nor(1) = nor;
  }
};

TEST_F(Profile, TitleAndThePseudoVoigtShapeGrid) {
  V(17) = 0.5f;
  V(15) = 0.05f;
  edit(R"S(
expect-cell 143 1380 1 1 "0.500000"
expect-cell 143 1380 3 1 "0.050000"
expect-state 143 1380 5 1 readonly
expect-state 143 1380 8 1 readonly
expect-cell 143 1380 5 1 ""
set-cell 143 1380 3 1 "0.125"
press 200 1
)S");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("\"Profile Parameters: Phase  1   Pattern 1 \""));
  EXPECT_EQ(V(15), 0.125f);
  EXPECT_EQ(V(16), 0.16f);
}

// Npr 11: nine width columns (3, 4, 5, 34, 46, 47, 48, 41, 42) and the
// split shape (17, 15, 49, 50).
TEST_F(Profile, SplitPseudoVoigt) {
  set(0, 11);
  edit(R"S(
expect-cell 143 1381 9 1 "0.460000"
expect-cell 143 1381 17 1 "0.420000"
expect-cell 143 1380 7 1 "0.500000"
set-cell 143 1381 15 1 "1.5"
set-cell 143 1380 5 1 "2.5"
press 200 1
)S");
  EXPECT_EQ(V(41), 1.5f);
  EXPECT_EQ(V(49), 2.5f);
}

// Time of flight: Sig and Gam widths, the second-wavelength box disabled but
// written; Npr 10 fills the second decay grid from 60.
TEST_F(Profile, TimeOfFlight) {
  set(1, 10);
  em::Pattern_Tables.Lambda2_UVW(1) = 1;
  edit(R"S(
expect-state 143 1104 disabled
expect-state 143 1222 disabled
expect-check 143 1104 on
expect-cell 143 1381 17 1 "0.500000"
expect-cell 143 1380 3 1 "0.410000"
expect-state 143 1380 7 1 readonly
expect-state 266 1384 enabled
expect-cell 266 1384 7 1 "0.630000"
select-tab 200 1441 266
set-cell 266 1384 1 1 "6.0"
select-tab 200 1441 143
set-cell 143 1381 11 1 "4.7"
press 200 1
)S");
  EXPECT_EQ(em::Pattern_Tables.Lambda2_UVW(1), 1);
  EXPECT_EQ(V(60), 6.0f);
  EXPECT_EQ(V(47), 4.7f);
  EXPECT_FLOAT_EQ(V(43), 0.43f);
}

// Time of flight with Npr 12: 41 and 42 on both pages, page 266 read last.
TEST_F(Profile, PageTwoDecidesTheSharedSlots) {
  set(1, 12);
  edit(R"S(
expect-cell 143 1380 3 1 "0.410000"
expect-cell 266 1383 1 1 "0.410000"
set-cell 143 1380 3 1 "1"
select-tab 200 1441 266
set-cell 266 1383 1 1 "2"
press 200 1
)S");
  EXPECT_EQ(V(41), 2.0f);
}

// Energy: the constant-wavelength widths, the decay captions, grid 1384
// enabled with Npr 10 but left empty and not read.
TEST_F(Profile, EnergyDispersive) {
  set(2, 10);
  edit(R"S(
expect-state 143 1222 disabled
expect-state 266 1384 enabled
expect-cell 266 1384 1 1 ""
expect-cell 143 1380 1 1 "0.410000"
press 200 1
)S");
  EXPECT_FLOAT_EQ(V(60), 0.60f);
}

// Nor 3 with two axes raised to four; Nor 2 leaves N_Int_steps alone.
TEST_F(Profile, PreferredOrientationAxes) {
  set(0, 5, 3);
  auto& pp = em::Phase_Pattern_Tables;
  pp.naxes(1, 1) = 2;
  pp.N_Int_steps(1, 1) = 7;
  pp.Pref_Axes(1, 3, 2, 1) = 1.0f;
  V(85) = 0.9f;
  V(88) = 0.4f;
  edit(R"S(
expect-state 287 1069 7 2 readonly
expect-state 287 1069 6 2 enabled
expect-state 287 1069 1 3 readonly
expect-cell 287 1069 3 2 "1.000000"
expect-cell 287 1069 6 2 "0.400000"
select-tab 200 1441 287
spin 287 1511 2
expect-state 287 1069 7 4 readonly
expect-state 287 1069 7 2 enabled
expect-state 287 1069 1 4 enabled
expect-state 287 1069 1 5 readonly
press 200 1
expect-box "Error Message" "Some fields are undefined (3)"
answer-box ok
set-cell 287 1069 1 3 "1"
set-cell 287 1069 2 3 "0"
set-cell 287 1069 3 3 "0"
set-cell 287 1069 4 3 "0.8"
set-cell 287 1069 6 3 "0.3"
set-cell 287 1069 1 4 "0"
set-cell 287 1069 2 4 "1"
set-cell 287 1069 3 4 "0"
set-cell 287 1069 4 4 "0.7"
set-cell 287 1069 6 4 "0.1"
set-int 287 1512 9
press 200 1
)S");
  EXPECT_EQ(pp.naxes(1, 1), 4);
  EXPECT_EQ(pp.N_Int_steps(1, 1), 9);
  EXPECT_EQ(V(89), 0.8f);
  EXPECT_EQ(V(92), 0.1f);
  EXPECT_EQ(pp.Pref_Axes(1, 2, 4, 1), 1.0f);

  set(0, 5, 2);
  edit("expect-state 287 1512 disabled\nselect-tab 200 1441 287\nset-cell 287 1069 4 1 \"0.5\"\npress 200 1\n");
  EXPECT_EQ(pp.N_Int_steps(1, 1), 9);
  EXPECT_EQ(V(85), 0.5f);
}

// A count above the five rows shows five and is kept unless the spinner
// moves.
TEST_F(Profile, StoredAxisCountAboveFive) {
  set(0, 5, 2);
  auto& pp = em::Phase_Pattern_Tables;
  pp.naxes(1, 1) = 7;
  for (int a = 1; a <= 5; ++a) pp.Pref_Axes(1, 3, a, 1) = 1.0f;
  edit("expect-state 287 1069 1 5 enabled\npress 200 1\n");
  EXPECT_EQ(pp.naxes(1, 1), 7);
}

// An empty cell of page 266 after the Factors, cell and page-143 blocks
// were stored; Cancel then keeps them.
TEST_F(Profile, BlocksBeforeAFailureAreStored) {
  set(0, 7);
  edit(R"S(
set-cell 200 1266 1 1 "3.5"
set-cell 200 1378 1 1 "4.6"
set-cell 143 1381 5 1 "0.07"
select-tab 200 1441 266
set-cell 266 1382 3 1 ""
press 200 1
expect-box "Error Message" "Some fields are undefined (2)"
answer-box ok
press 200 2
)S");
  EXPECT_EQ(V(1), 3.5f);
  EXPECT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 1, 1), 4.6f);
  EXPECT_EQ(V(5), 0.07f);
  EXPECT_FLOAT_EQ(V(35), 0.35f);
}

TEST_F(Profile, CancelAfterRefineAllKeepsTheCodes) {
  C(3) = 31.0f;
  edit(R"S(
press 200 1342
expect-cell 200 1266 2 1 "1"
press 200 2
)S");
  for (int k = 1; k <= 17; ++k) EXPECT_EQ(C(k), k == 3 ? 31.0f : 0.0f) << k;
}

// Ticking every box, Refine All, Fix All and OK leave the numbers as they
// were, bit for bit (the cells show them rounded).
TEST_F(Profile, NoClickRoundsAValue) {
  set(0, 7);
  V(3) = 0.004567f;
  V(4) = -0.001234f;
  em::Phase_Pattern_Tables.Cell_Params(1, 4, 1) = 90.123456f;
  em::Phase_Pattern_Tables.Cell_Params(1, 1, 1) = 4.5933217f;
  float before[100];
  for (int k = 1; k < 100; ++k) before[k] = V(k);
  float cell[7];
  for (int i = 1; i <= 6; ++i) cell[i] = em::Phase_Pattern_Tables.Cell_Params(1, i, 1);
  std::string s = "expect-cell 200 1378 7 1 \"90.123\"\n";
  for (int c = 2; c <= 12; c += 2) s += "check-cell 200 1378 " + std::to_string(c) + " 1 on\n";
  for (int c = 2; c <= 8; c += 2) s += "check-cell 143 1381 " + std::to_string(c) + " 1 on\n";
  s += "check-cell 200 1266 2 1 on\npress 200 1342\npress 200 1343\ncheck-cell 143 1381 2 1 on\n";
  s += "select-tab 200 1441 266\npress 200 1342\nselect-tab 200 1441 287\npress 200 1343\npress 200 1\n";
  edit(s);
  for (int k = 1; k < 100; ++k) EXPECT_EQ(bits(V(k)), bits(before[k])) << k;
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(bits(em::Phase_Pattern_Tables.Cell_Params(1, i, 1)), bits(cell[i])) << i;
  EXPECT_EQ(C(3), 1.0f);
  EXPECT_EQ(C(4), 0.0f);
}

// Button 9 of each dialog opens that dialog's help page (the profile
// dialog's own page for time of flight); the help directory holds none
// here, so the kit says which page it missed, and the dialog stays open.
TEST_F(Profile, HelpButtonOpensTheDialogsPage) {
  const struct {
    int dialog, uni;
    void (*open)();
    const char* page;
  } cases[] = {
      {200, 0, [] { pd::Edit_Profile_Params(1, 1); }, "dialog_refphapatprofile.htm"},
      {200, 1, [] { pd::Edit_Profile_Params(1, 1); }, "dialog_refphapatprofiletof.htm"},
      {194, 0, [] { pd::Edit_Integrated_Intensities(1, 1); }, "dialog_refphapatintensities.htm"},
      {199, 0, [] { pd::Edit_Hkl_Shifts(1, 1); }, "dialog_refphapatshifts.htm"},
      {198, 0, [] { pd::Edit_Size_Strain(1, 1); }, "dialog_refphapatmicrostruct.htm"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.page);
    set(k.uni, k.uni == 1 ? 9 : 5);
    const std::string d = std::to_string(k.dialog);
    play(k.open, "press " + d + " 9\nexpect-box \"Help\" \"The help file " + k.page +
                     " was not found.\"\nanswer-box ok\nexpect-shown " + d + "\npress " + d + " 2\n");
  }
}
