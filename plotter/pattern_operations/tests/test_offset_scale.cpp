// Offsets, scalings, the staggered shift and the normalisation to one
// monitor: the changes against numpy's float32 values, every refusal, and
// dialogs 105, 154, 152, 143 and 146 played by the headless kit, their
// grids with a row for each profile of a full list.
//
// The expected values, from the formulas in float32:
//   python3 -c "import numpy as np; r,p,q=map(np.float32,(10,20,30)); a=(q-r)/(p-r); b=r*(p-q)/(p-r);
//               print(a, b, a*np.float32([10,20,0,2.5])+b)"          # 2.0 -10.0 [10 30 -10 -5]
//   python3 -c "import numpy as np; y=np.float32([1,2,3]); print(y*np.float32(2000)/np.float32(1000),
//               y*np.float32(2000)/np.float32(3000))"                  # [2 4 6] [0.6666667 1.3333334 2]
#include <string>
#include <vector>

#include "plotter/pattern_operations/offset_scale.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"
#include "plotter/plot_state/shared_flags.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::Commands;
using pattern_test::want;

// Gives profile k, counted from 1, a single excluded region, replacing what slot 0 held. The
// limits are set from the first and last x, not from the smallest and largest, so for x = {10, 20,
// 0, 2.5} they are 10 and 2.5.
int with_region(int k, float lo, float hi) {
  auto& info = ps::Profile_Info(k);
  info.n_excl = 1;
  info.excl_low[0] = lo;
  info.excl_high[0] = hi;
  auto& p = ps::Profile_Pattern(k);
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  return k;
}

// The script is queued first and played when Scale_X_Profiles opens dialog 154. Unticking the
// manual box 1417 is what enables the value fields, so it must come before the typing. The three
// fields are the reference, the present and the new value, and the cell ticked is column 3 of row
// 1.
TEST_F(Commands, ScalingXMapsReferencePresentAndZeroAsNumpy) {
  with_region(add_profile("a.dat", "DATA", {10, 20, 0, 2.5f}, {1, 2, 3, 4}), 0.0f, 20.0f);
  add_profile("b.dat", "DATA", {10, 20}, {1, 2});
  h.script()
      .expect_shown(154)
      .expect_check(154, 1417, true)
      .expect_state(154, 1418, "disabled")
      .check(154, 1417, false)
      .expect_state(154, 1418, "enabled")
      .set_text(154, 1418, "10")
      .set_text(154, 1419, "20")
      .set_text(154, 1420, "30")
      .check_cell(154, 1416, 3, 1, true)
      .press(154, 1);
  // Both flags start at the opposite of the expected result, so the checks show that the call sets
  // them.
  bool manual = true, error = true;
  std::vector<int> sel;
  std::string message;
  po::Scale_X_Profiles(manual, sel, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_FALSE(manual);
  // The selection has one 0 or 1 for each profile, in list order.
  EXPECT_EQ(sel, (std::vector<int>{1, 0}));
  const auto& p = ps::Profile_Pattern(1);
  EXPECT_EQ(p.x, want(std::vector<float>{10, 30, -10, -5}));
  EXPECT_EQ(p.y, (std::vector<float>{1, 2, 3, 4}));
  // The limits are mapped through the same line as the points and not searched for again: xmin
  // stays 10 although the smallest x is now -10.
  EXPECT_EQ(p.xmin, 10.0f);  // 10 -> 10
  EXPECT_EQ(p.xmax, -5.0f);  // 2.5 -> -5
  // The excluded region moves with the data: 0 maps to 2 * 0 - 10 = -10 and 20 maps to 2 * 20 - 10
  // = 30.
  EXPECT_EQ(ps::Profile_Info(1).excl_low[0], -10.0f);
  EXPECT_EQ(ps::Profile_Info(1).excl_high[0], 30.0f);
  EXPECT_EQ(ps::Profile_Pattern(2).x, (std::vector<float>{10, 20}));

  // The present value equal to the reference is refused and changes nothing.
  std::string m;
  // The arguments after the flags are reference, present and new value. Present minus reference is
  // the divisor of the scale, so equal values have no answer.
  EXPECT_FALSE(po::Scale_Selected('y', {1, 1}, 5, 5, 7, m));
  EXPECT_EQ(m, po::Same_Reference_Message);
  // The three inputs are finite, but the factor 3e38 / 1e-30 is far beyond the float range, so the
  // refusal has to look at the results as well.
  EXPECT_FALSE(po::Scale_Selected('y', {1, 1}, 0, 1e-30f, 3e38f, m));
  EXPECT_EQ(m, po::Not_Finite_Message);
  EXPECT_EQ(ps::Profile_Pattern(1).y, (std::vector<float>{1, 2, 3, 4}));
  // With a = 2 and b = -10, y = 1 becomes -8 and 2 becomes -6. The flag 0 leaves profile 1 out.
  ASSERT_TRUE(po::Scale_Selected('y', {0, 1}, 10, 20, 30, m));
  EXPECT_EQ(ps::Profile_Pattern(2).y, (std::vector<float>{-8, -6}));
  EXPECT_TRUE(h.passed()) << h.report();
}

// The PRF and MONO profiles sit in rows 2 and 3, between two data profiles, so that button 1332
// has to skip rows in the middle and still tick the last one.
TEST_F(Commands, SelectionDialogsSkipCalculatedRowsAndKeepManualSteps) {
  add_profile("a.dat", "DATA", {1, 2}, {1, 2});
  add_profile("c.prf", "PRF", {1, 2}, {1, 2});
  add_profile("m.int", "MONO", {1, 2}, {1, 2});
  add_profile("b.dat", "DATA", {1, 2}, {1, 2});
  // Manual box ticked: the selection is handed back and nothing moves.
  h.script()
      .expect_shown(105)
      .expect_rows(105, 1340, 4)
      .expect_cell_state(105, 1340, 3, 2, "readonly")
      .expect_cell_state(105, 1340, 3, 3, "readonly")
      .press(105, 1332)
      .expect_cell(105, 1340, 3, 1, "1")
      .expect_cell(105, 1340, 3, 2, "0")
      .expect_cell(105, 1340, 3, 3, "0")
      .expect_cell(105, 1340, 3, 4, "1")
      .press(105, 1);
  bool manual = false, error = true;
  std::vector<int> sel;
  std::string message;
  po::Offset_Align_Profiles(manual, sel, error, message);
  EXPECT_FALSE(error);
  EXPECT_TRUE(manual);
  // Skipped rows keep a 0 in the selection, so position i still stands for profile i + 1.
  EXPECT_EQ(sel, want(std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(ps::Profile_Pattern(1).x, (std::vector<float>{1, 2}));

  // Values typed: the offset of x, y, the limits and the regions.
  with_region(1, 1.5f, 1.75f);
  h.script()
      .expect_shown(105)
      .check(105, 1343, false)
      .set_text(105, 1341, "0.5")
      .set_text(105, 1342, "-1")
      .check_cell(105, 1340, 3, 1, true)
      .press(105, 1);
  po::Offset_Align_Profiles(manual, sel, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern(1).x, (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(ps::Profile_Pattern(1).y, (std::vector<float>{0, 1}));
  EXPECT_EQ(ps::Profile_Pattern(1).xmax, 2.5f);
  // The region follows the x offset of 0.5, from 1.5 to 2 and from 1.75 to 2.25; the y offset of
  // -1 does not touch it.
  EXPECT_EQ(ps::Profile_Info(1).excl_low[0], 2.0f);
  EXPECT_EQ(ps::Profile_Info(1).excl_high[0], 2.25f);

  struct Case {
    int dialog;
    std::string message;
  };
  // Accepting a dialog with no row ticked is an error. Dialog 105 was last accepted with profile 1
  // ticked, so its case also shows that ticks are not carried to the next opening.
  for (const Case& c : {Case{105, "No files have been selected for offset/align. Operation cancelled"},
                        Case{154, "No files have been selected for scaling X. Operation cancelled"},
                        Case{152, "No files have been selected for scaling Y. Operation cancelled"}}) {
    h.script().expect_shown(c.dialog).press(c.dialog, 1);
    if (c.dialog == 105) po::Offset_Align_Profiles(manual, sel, error, message);
    if (c.dialog == 154) po::Scale_X_Profiles(manual, sel, error, message);
    if (c.dialog == 152) po::Scale_Y_Profiles(manual, sel, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
  }
  // The same reference and present value through dialog 152.
  h.script()
      .expect_shown(152)
      .check(152, 1411, false)
      .set_text(152, 1413, "3")
      .set_text(152, 1414, "3")
      .check_cell(152, 1412, 3, 4, true)
      .press(152, 1);
  // Equal reference and present values typed in the dialog must end in the same message as a
  // direct call of Scale_Selected.
  po::Scale_Y_Profiles(manual, sel, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, po::Same_Reference_Message);
  // Button 2 cancels; the outcome is told through the message.
  h.script().expect_shown(154).press(154, 2);
  po::Scale_X_Profiles(manual, sel, error, message);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, SelectionGridsHoldOneRowPerProfileOfAFullList) {
  // The list's 2000 profiles, beyond the 300 rows the grids once held.
  for (int k = 1; k <= 2000; ++k) add_profile("p" + std::to_string(k) + ".dat", "DATA", {1, 2}, {1, 2});
  bool manual = false, error = false;
  std::vector<int> sel;
  std::string message;
  struct Case {
    int dialog, grid;
  };
  // Each dialog is paired with the number of its own grid. Cell arguments are column, then row, so
  // column 1 of row 2000 holds the name of the last profile. Cancelling keeps the data unchanged
  // for the offset that follows.
  for (const Case c : {Case{105, 1340}, Case{154, 1416}, Case{152, 1412}}) {
    h.script()
        .expect_shown(c.dialog)
        .expect_rows(c.dialog, c.grid, want(2000))
        .expect_cell(c.dialog, c.grid, 1, 2000, "p2000.dat")
        .press(c.dialog, 2);
    if (c.dialog == 105) po::Offset_Align_Profiles(manual, sel, error, message);
    if (c.dialog == 154) po::Scale_X_Profiles(manual, sel, error, message);
    if (c.dialog == 152) po::Scale_Y_Profiles(manual, sel, error, message);
    EXPECT_EQ(message, "Cancelled") << c.dialog;
  }
  // The last row reaches the last profile.
  h.script()
      .expect_shown(105)
      .check(105, 1343, false)
      .set_text(105, 1341, "0.5")
      .set_text(105, 1342, "0")
      .check_cell(105, 1340, 3, 2000, true)
      .press(105, 1);
  po::Offset_Align_Profiles(manual, sel, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern(2000).x, want(std::vector<float>{1.5f, 2.5f}));
  // The neighbour must stay put, which rules out a selection that is off by one at the end of the
  // list.
  EXPECT_EQ(ps::Profile_Pattern(1999).x, (std::vector<float>{1, 2}));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, ShiftStaggersTheProfilesAndComesBack) {
  for (int k = 0; k < 3; ++k) add_profile("p.dat", "DATA", {1, 2}, {10, 20});
  // Queues one playing of dialog 143 with the two steps typed in, then runs the command. The
  // script has to be in place before the call, because the dialog is played inside it.
  const auto shift = [&](const char* sx, const char* sy) {
    h.script().expect_shown(143).set_text(143, 1334, sx).set_text(143, 1335, sy).press(143, 1);
    bool error = true;
    std::string message;
    po::Shift_Profiles(error, message);
    EXPECT_FALSE(error) << message;
  };
  shift("1", "100");
  EXPECT_EQ(ps::Profile_Pattern(1).x, (std::vector<float>{1, 2}));
  EXPECT_EQ(ps::Profile_Pattern(3).x, (std::vector<float>{3, 4}));
  // Profile k moves by k - 1 steps: the third by 2 * 100, from 10 to 210, while the first stays in
  // place.
  EXPECT_EQ(ps::Profile_Pattern(3).y, want(std::vector<float>{210, 220}));
  EXPECT_EQ(ps::Profile_Pattern(3).ymin, 210.0f);
  EXPECT_EQ(ps::Profile_Pattern(2).xmax, 3.0f);
  // The dialog shows the steps in force. Accepting them again must not add a second shift on top
  // of the first.
  h.script().expect_shown(143).expect_text(143, 1336, "1.0000").expect_text(143, 1337, "100.0000").press(143, 1);
  bool error = true;
  std::string message;
  po::Shift_Profiles(error, message);  // the same values again: nothing moves
  EXPECT_EQ(ps::Profile_Pattern(3).x, (std::vector<float>{3, 4}));
  // Steps are measured from the unshifted positions, not from the current ones, so zero brings the
  // third profile from 3 and 4 back to 1 and 2.
  shift("0", "0");
  EXPECT_EQ(ps::Profile_Pattern(3).x, (std::vector<float>{1, 2}));
  EXPECT_EQ(ps::Profile_Pattern(3).y, (std::vector<float>{10, 20}));
  ps::PRF_Loaded = true;
  // No script is queued here, since the refusal is expected in place of the dialog.
  po::Shift_Profiles(error, message);
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, NormalisationProposesTheAverageMonitor) {
  add_profile("a.dat", "DATA", {1, 2, 3}, {1, 2, 3});
  add_profile("b.dat", "DATA", {1, 2, 3}, {1, 2, 3});
  // The average of 1000 and 3000 is 2000, so the factors are 2000 / 1000 = 2 and 2000 / 3000 =
  // 2/3.
  ps::Profile_Pattern(1).monitor = 1000;
  ps::Profile_Pattern(2).monitor = 3000;
  // Without this flag the command refuses to run, as the second row of the cases further down
  // shows.
  ps::Uniform_Profiles = true;
  h.script().expect_shown(146).expect_text(146, 1345, "2000.00").expect_text(146, 1346, "2000.00").press(146, 1);
  bool error = true;
  std::string message;
  po::Normalize_Profiles_Monitor(error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern(1).y, want(std::vector<float>{2, 4, 6}));
  EXPECT_EQ(ps::Profile_Pattern(2).y, (std::vector<float>{0.6666667f, 1.3333334f, 2.0f}));
  // The stored maximum has to follow the scaled values, 3 * 2 = 6.
  EXPECT_EQ(ps::Profile_Pattern(1).ymax, 6.0f);
  // 0.5 typed: the average is used; the monitors stay, so it scales again.
  h.script().expect_shown(146).set_text(146, 1346, "0.5").press(146, 1);
  po::Normalize_Profiles_Monitor(error, message);
  ASSERT_FALSE(error) << message;
  // The factor 2 acts on the values already scaled, so 2, 4, 6 become 4, 8, 12.
  EXPECT_EQ(ps::Profile_Pattern(1).y, (std::vector<float>{4, 8, 12}));

  struct Case {
    bool prf, uniform;
    float monitor;
    const char* message;
  };
  // Each row breaks a single condition and keeps the others valid, so the message can be traced to
  // it. A monitor of 0.9 is refused although it is positive.
  const Case cases[] = {{true, true, 1000, "Profile PRF in memory. Operation not permitted"},
                        {false, false, 1000, "Normalization impossible: non-uniform profiles"},
                        {false, true, 0.9f, "Normalization impossible: some profile has no valid monitor"}};
  for (const Case& c : cases) {
    // These are shared globals, so every row sets all three values again and nothing is left over
    // from the row before.
    ps::PRF_Loaded = c.prf;
    ps::Uniform_Profiles = c.uniform;
    ps::Profile_Pattern(2).monitor = c.monitor;
    po::Normalize_Profiles_Monitor(error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
    // A refused normalisation must leave the data alone, so the values of the last successful run
    // are expected each time.
    EXPECT_EQ(ps::Profile_Pattern(1).y, (std::vector<float>{4, 8, 12}));
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
