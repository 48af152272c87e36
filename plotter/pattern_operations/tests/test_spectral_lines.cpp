// The spectral-line wavelengths of dialog 191: the anode found from
// profile 1's K-alpha1, the lines of the library's table, the read-only
// tungsten line, and values stored only when all three are sound.
#include <string>

#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/spectral_lines.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::Commands;
using pattern_test::want;

TEST(AnodePosition, FirstAnodeWithinOneHundredthAboveTheLowLimit) {
  struct Case {
    float lambda;
    int position;
  };
  for (const Case& c : {Case{1.5406f, 4}, Case{2.29f, 2}, Case{0.71f, 5}, Case{1.5600f, 1}, Case{0.05f, 1},
                        Case{0.0f, 1}, Case{1.79f, 7}, Case{1.66f, 8}})
    EXPECT_EQ(po::Anode_Position(c.lambda), want(c.position)) << c.lambda;
}

TEST_F(Commands, OpensOnTheAnodeAndStoresOnlySoundValues) {
  add_profile("a.xy", "DATA", {1, 2}, {1, 2});
  auto& p = ps::Profile_Pattern(1);
  p.wave[0] = 1.5406f;
  p.wave[1] = 1.5444f;
  p.wave[3] = 1.39f;
  h.script()
      .expect_shown(191)
      .expect_option(191, 1712, {4})
      .expect_cell(191, 1713, 1, 1, "1.54059")
      .expect_cell(191, 1713, 1, 2, "1.54431")
      .expect_cell(191, 1713, 1, 3, "1.39220")
      .expect_cell(191, 1713, 1, 4, "1.47630")
      .expect_cell_state(191, 1713, 1, 4, "readonly")
      // A zero K-beta: the message, the dialog stays, profile 1 unchanged.
      .set_cell(191, 1713, 1, 3, "0")
      .press(191, 1)
      .expect_box("Error Message", "One or more values were zeros!")
      .answer_box(1)
      // "User define" clears rows 1 to 3 and keeps row 4; empty rows are undefined.
      .choose_option(191, 1712, 1)
      .expect_cell(191, 1713, 1, 1, "")
      .expect_cell(191, 1713, 1, 4, "1.47630")
      .press(191, 1)
      .expect_box("Error Message", "Some values were undefined")
      .answer_box(1)
      .press(191, 2);
  po::Set_Spectral_Wavelengths();
  EXPECT_EQ(p.wave[0], want(1.5406f));
  EXPECT_EQ(p.wave[1], 1.5444f);
  EXPECT_EQ(p.wave[3], 1.39f);

  // Mo chosen and OK: the table's three lines are stored.
  h.script().expect_shown(191).choose_option(191, 1712, 5).press(191, 1);
  po::Set_Spectral_Wavelengths();
  EXPECT_EQ(p.wave[0], 0.70932f);
  EXPECT_EQ(p.wave[1], 0.7136f);
  EXPECT_EQ(p.wave[3], 0.63225f);

  // Typed values, after opening on "User define".
  p.wave[0] = 1.5600f;
  h.script()
      .expect_shown(191)
      .expect_option(191, 1712, {1})
      .expect_cell(191, 1713, 1, 1, "")
      .set_cell(191, 1713, 1, 1, "1.56")
      .set_cell(191, 1713, 1, 2, "1.57")
      .set_cell(191, 1713, 1, 3, "nan")
      .press(191, 1)
      .expect_box("Error Message", "Some values were undefined")
      .answer_box(1)
      .set_cell(191, 1713, 1, 3, "1.4")
      .press(191, 1);
  po::Set_Spectral_Wavelengths();
  EXPECT_EQ(p.wave[0], 1.56f);
  EXPECT_EQ(p.wave[1], 1.57f);
  EXPECT_EQ(p.wave[3], 1.4f);
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
