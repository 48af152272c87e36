// The Integrated Intensity dialog by script, checked in the model.
#include <string>

#include "editor/editor_profile_dialogs/dialog_support.h"
#include "editor/editor_profile_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

class Intensities : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    for (int i = 1; i <= 6; ++i) em::Phase_Pattern_Tables.Cell_Params(1, i, 1) = i <= 3 ? 5.0f : 90.0f;
    for (int k = 1; k <= 19; ++k) V(k) = 0.5f * static_cast<float>(k);
    V(1) = 0.0234f;
  }
  void edit(const std::string& script, int pattern = 1) {
    play([pattern] { pd::Edit_Integrated_Intensities(1, pattern); }, script);
  }
};

// A small scale factor fits its cell and reads back; a pattern number of
// two digits shows as an asterisk in the title.
TEST_F(Intensities, SmallScaleFactorAndTheTitle) {
  edit("expect-cell 194 1359 1 1 \"0.23400E-01\"\nexpect-cell 194 1359 11 1 \"6.0000\"\npress 194 1\n");
  EXPECT_EQ(V(1), 0.0234f);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("\"Integrate Intensities: Phase  1    Pattern 1 \""));
  // The model holds seven patterns; the title's field takes one digit.
  const std::string t = pd::detail::Dialog_Title("Integrate Intensities: ", 12, 10, "  ");
  EXPECT_EQ(t, "Integrate Intensities: Phase 12    Pattern * ");
  EXPECT_EQ(t.size(), 45u);
  // A pattern outside the model opens nothing.
  play([] { pd::Edit_Integrated_Intensities(1, 8); },
       "expect-box \"Error Message\" \"Phase 1 of pattern 8 is outside the editor's model (16 phases, 7 patterns)\"\n"
       "answer-box ok\n");
}

// An empty extinction cell: the cell and the scale factors are stored, the
// dialog stays open.
TEST_F(Intensities, EmptyExtinctionCell) {
  edit(R"S(
set-cell 194 1267 1 1 "5.5"
set-cell 194 1359 11 1 "2.5"
check-cell 194 1359 12 1 on
set-cell 194 1369 7 1 ""
press 194 1
expect-box "Error Message" "Some fields are undefined"
answer-box ok
expect-shown 194
press 194 2
)S");
  EXPECT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 1, 1), 5.5f);
  EXPECT_EQ(V(12), 2.5f);
  EXPECT_EQ(C(12), 1.0f);
  EXPECT_EQ(V(16), 8.0f);
}

// Fix All restyles the shown cells only; Cancel keeps the codewords. A
// shared codeword keeps its number through Refine All and OK.
TEST_F(Intensities, FixAllThenCancelAndASharedCode) {
  C(2) = 21.0f;
  C(13) = 21.0f;
  edit("press 194 1343\nexpect-cell 194 1359 4 1 \"0\"\npress 194 2\n");
  EXPECT_EQ(C(2), 21.0f);
  edit("press 194 1342\nexpect-cell 194 1359 4 1 \"1\"\npress 194 1\n");
  EXPECT_EQ(C(2), 21.0f);
  EXPECT_EQ(C(13), 21.0f);
  EXPECT_EQ(C(1), 1.0f);
  EXPECT_EQ(C(19), 1.0f);
  EXPECT_EQ(C(6), 0.0f);
}
