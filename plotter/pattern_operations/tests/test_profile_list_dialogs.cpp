// The dialogs on the profile list: deletion with its confirmation and the
// flags that go with the kept profiles, sorting (the disabled choices too),
// the "GRAPH SHOW" switches and the focus limits, played by the headless kit.
#include <string>
#include <vector>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "plotter/pattern_operations/profile_list_dialogs.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::Commands;
using pattern_test::want;
using pattern_test::grid;

// The confirmation box separates its lines with a lone carriage return, so the expected texts are
// built from this constant.
const std::string CR(1, '\r');

// Reads just the slots in use, 1 to nperfiles, so a comparison with it checks the length of the
// list as well as its order.
std::vector<std::string> names() {
  std::vector<std::string> v;
  for (int k = 1; k <= ps::nperfiles; ++k) v.emplace_back(ps::Profile_Info(k).profile_file.trimmed());
  return v;
}

void load(const std::vector<std::string>& files, const std::vector<float>& temps = {}) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int k = add_profile(files[i], "DATA", grid(3), {1, 2, 3});
    // Temperatures may be fewer than files; the remaining profiles keep whatever add_profile gave
    // them.
    if (i < temps.size()) ps::Profile_Pattern(k).t_sample = temps[i];
  }
}

TEST_F(Commands, DeletionKeepsTheOrderAndMovesTheFlagsWithTheProfiles) {
  load({"p1.dat", "p2.dat", "p3.dat", "p4.dat"});
  ps::Profile_Shown(2) = false;  // the former 2 is hidden, the former 4 shown
  ps::Profile_Calc_Shown(4) = true;
  // Column 2 holds the ticks, so rows 1 and 3 are marked. Button 1 asks for confirmation; only
  // answer 1 deletes, and the cell read after answer 2 shows that the refusal lost no tick.
  h.script()
      .expect_shown(138)
      .expect_rows(138, 1220, 4)
      .expect_cell(138, 1220, 1, 3, "p3.dat")
      .check_cell(138, 1220, 2, 1, true)
      .check_cell(138, 1220, 2, 3, true)
      .press(138, 1)
      .expect_box("Warning", "The following profiles will be delete:" + CR + CR + "p1.dat" + CR + "p3.dat" + CR + CR +
                                 "Are you sure?")
      .answer_box(2)  // No: back to the dialog, ticks kept
      .expect_cell(138, 1220, 2, 3, "1")
      .press(138, 1)
      .answer_box(1);
  po::Delete_Profiles();
  EXPECT_EQ(names(), want(std::vector<std::string>{"p2.dat", "p4.dat"}));
  // The former slot 2 is now slot 1 and must still be hidden. Had the flags stayed with their slot
  // numbers, slot 1 would be shown and slot 2 hidden.
  EXPECT_EQ(ps::Profile_Shown(1), want(false));
  EXPECT_TRUE(ps::Profile_Shown(2));
  EXPECT_FALSE(ps::Profile_Calc_Shown(1));
  EXPECT_TRUE(ps::Profile_Calc_Shown(2));
  // The vacated slots go back to an empty name, no points and shown, so a profile loaded there
  // later does not inherit anything from the one that left.
  for (int k : {3, 4}) {
    EXPECT_TRUE(ps::Profile_Info(k).profile_file.trimmed().empty()) << k;
    EXPECT_TRUE(ps::Profile_Pattern(k).x.empty()) << k;
    EXPECT_TRUE(ps::Profile_Shown(k)) << k;
  }

  // Nothing ticked closes without a question; Cancel changes nothing.
  h.script().expect_shown(138).press(138, 1);
  po::Delete_Profiles();
  // Button 1409 ticks every row, yet leaving through button 2 deletes nothing and asks nothing.
  h.script().expect_shown(138).press(138, 1409).press(138, 2);
  po::Delete_Profiles();
  EXPECT_EQ(ps::nperfiles, 2);

  // Everything ticked empties the list.
  h.script().expect_shown(138).press(138, 1410).press(138, 1409).press(138, 1).answer_box(1);
  po::Delete_Profiles();
  EXPECT_EQ(ps::nperfiles, 0);
  // An empty list shows nothing.
  po::Delete_Profiles();
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, DeleteConfirmationIsCutAtFiveHundredCharacters) {
  // Thirty names of 40 letters come to 1200 characters before any separators, well past the limit
  // of 500.
  for (int k = 0; k < 30; ++k) load({std::string(40, static_cast<char>('a' + k % 26))});
  const std::string text = po::Delete_Confirmation(std::vector<int>(30, 1));
  EXPECT_EQ(text.size(), want(std::size_t{500}));
  // The heading has 38 characters and two carriage returns follow, so character 41 is the first
  // letter of the first name. The cut thus falls at the end of the text and leaves the heading
  // whole.
  EXPECT_EQ(text.substr(0, 41), "The following profiles will be delete:" + CR + CR + "a");
}

TEST_F(Commands, SortingByTemperatureOrCustomKeepsEqualKeysInOrder) {
  load({"a.dat", "b.dat", "c.dat", "d.dat"}, {300, 100, 300, 100});
  // The custom column starts as the row numbers and is filled with them again after each sort: d
  // arrives first with key 2, yet its cell then reads 1.000.
  h.script()
      .expect_shown(142)
      .expect_state(142, 1020, "disabled")
      .expect_state(142, 1021, "disabled")
      .expect_cell(142, 1290, 4, 4, "4.000")
      .press(142, 1320)  // Temperature, ascending
      .expect_cell(142, 1290, 1, 1, "b.dat")
      .expect_cell(142, 1290, 4, 4, "4.000")
      .select_radio(142, 1291)
      .select_radio(142, 1023)
      .set_cell(142, 1290, 4, 1, "1")
      .set_cell(142, 1290, 4, 2, "2")
      .set_cell(142, 1290, 4, 3, "2")
      .set_cell(142, 1290, 4, 4, "0")
      .press(142, 1320)  // Custom, descending
      .expect_cell(142, 1290, 4, 1, "1.000")
      .press(142, 1);
  po::Sort_Profiles();
  // Temperature ascending: b d a c; then custom 1 2 2 0 descending: d a b c.
  EXPECT_EQ(names(), want(std::vector<std::string>{"d.dat", "a.dat", "b.dat", "c.dat"}));
  // The temperature travels with its profile: d was loaded with 100.
  EXPECT_EQ(ps::Profile_Pattern(1).t_sample, 100.0f);

  // A malformed key keeps the dialog open and the list as it was.
  h.script()
      .expect_shown(142)
      .set_cell(142, 1290, 3, 2, "x")
      .press(142, 1320)
      .expect_box("Error Message")
      .answer_box(1)
      .press(142, 1);
  po::Sort_Profiles();
  EXPECT_EQ(names(), (std::vector<std::string>{"d.dat", "a.dat", "b.dat", "c.dat"}));

  // Two keys for four profiles: the rows that have no key must show 0.
  std::vector<float> keys{7, 8};
  // Loads the dialog without running it, because Fill_Sort_Grid needs the grid to exist; the
  // unload below ends that use.
  ASSERT_TRUE(qv::guikit::dialog_load(142));
  po::Fill_Sort_Grid(keys);
  double v = 0;
  qv::guikit::grid_get_real(1290, 4, 2, v);
  EXPECT_EQ(v, 8.0);
  qv::guikit::grid_get_real(1290, 4, 3, v);
  // v still held 8 from the previous read, so the 0 really comes from the third row.
  EXPECT_EQ(v, 0.0);
  qv::guikit::dialog_unload();
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(SortChoices, FilenameAndTitleSortByTheTempColumn) {
  // Dialog 142 shows "Filename" and "Title" disabled; with a copy of its
  // resource that enables them, either choice sorts by the "Temp" column as
  // edited (not by the names, nor by the records' temperatures).
  qv::guikit::Resource_Set resources = pattern_operations_resources();
  // The fields are changed in a local copy and before the harness is built from it, so the other
  // tests keep their disabled choices.
  for (auto& d : resources.dialogs)
    if (d.id == 142)
      for (auto& f : d.fields)
        if (f.id == 1020 || f.id == 1021) f.state = qv::guikit::Field_State::Enabled;
  qv::guikit_session::test::Harness h{resources};
  for (const int choice : {1020, 1021}) {
    SCOPED_TRACE(choice);
    // This test does not use the fixture, so it resets the state, opens the window and sets the
    // plot mode itself, once for each choice.
    ps::Reset_Plot_State();
    qv::guikit::open_main_window("Serapont-2006", 800, 600);
    ps::Plot_Mode = "multi";
    load({"c.dat", "a.dat", "b.dat"}, {100, 300, 200});
    h.script()
        .expect_shown(142)
        .select_radio(142, choice)
        .set_cell(142, 1290, 3, 1, "400")
        .press(142, 1320)
        .expect_cell(142, 1290, 1, 3, "c.dat")
        .press(142, 1);
    po::Sort_Profiles();
    // The edit turns c's 100 into 400, so the keys are c 400, a 300, b 200 and the order is b a c.
    // Sorting by name would give a b c, and by the stored temperatures c b a.
    EXPECT_EQ(names(), want(std::vector<std::string>{"b.dat", "a.dat", "c.dat"}));
    EXPECT_EQ(ps::Profile_Pattern(3).t_sample, 100.0f);  // the edited key changes no record
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, ShowDialogSwitchesAndSelection) {
  load({"obs.dat"});
  add_profile("calc.prf", "PRF", grid(3), {1, 2, 3});
  // The caption takes its file name from the slot in ProfilePRFactive, so that number must point
  // at the PRF profile just added.
  ps::PRF_Loaded = true;
  ps::ProfilePRFactive = 2;
  ps::Show_Ycalc = true;
  ps::Show_Background = false;
  ps::Profile_Shown(2) = false;
  // Button 1 applies the two switches and the cleared tick while the dialog stays open. Button
  // 1043 then overrides the ticks, and closing with button 2 takes back none of it.
  h.script()
      .expect_shown(119)
      .expect_text(119, 1032, "File PRF loaded : calc.prf ")
      .expect_state(119, 1040, "enabled")
      .expect_check(119, 1040, true)
      .expect_check(119, 1739, false)
      .expect_cell(119, 1033, 3, 2, "0")
      .check(119, 1040, false)
      .check(119, 1739, true)
      .check_cell(119, 1033, 3, 1, false)
      .press(119, 1)
      .press(119, 1043)  // at once, every profile shown
      .expect_cell(119, 1033, 3, 1, "1")
      .press(119, 2);
  po::ShowProfile_Config();
  EXPECT_EQ(ps::Show_Ycalc, want(false));
  EXPECT_TRUE(ps::Show_Background);
  // Row 1 had been unticked and applied, so this is true only because button 1043 came afterwards.
  EXPECT_TRUE(ps::Profile_Shown(1));
  EXPECT_TRUE(ps::Profile_Shown(2));

  h.script().expect_shown(119).press(119, 1408).press(119, 2);
  po::ShowProfile_Config();
  // Button 1408 hides every profile at once; button 1 was not needed, and closing with 2 does not
  // restore them.
  EXPECT_FALSE(ps::Profile_Shown(1));
  EXPECT_FALSE(ps::Profile_Shown(2));

  // An empty list: the grid is empty and the calculated part disabled.
  ps::nperfiles = 0;
  // The calculated profile's state is kept apart from the count, so a list emptied by hand needs
  // these two cleared as well.
  ps::PRF_Loaded = false;
  ps::ProfilePRFactive = 0;
  h.script()
      .expect_shown(119)
      .expect_rows(119, 1033, 0)
      .expect_text(119, 1032, "File PRF loaded : <<< none >>> ")
      .expect_state(119, 1040, "disabled")
      .expect_state(119, 1739, "disabled")
      .press(119, 1)
      .press(119, 2);
  po::ShowProfile_Config();
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, FocusStoresTheLimitsAsTyped) {
  ps::Plot_Limits.x_min = 10;
  ps::Plot_Limits.x_max = 20;
  // The limits are typed with the minimum, 50, above the maximum, 5. They have to be stored as
  // they stand, neither swapped nor refused.
  h.script()
      .expect_shown(193)
      .set_text(193, 1716, "50")
      .set_text(193, 1717, "5")
      .set_text(193, 1714, "-1")
      .set_text(193, 1715, "1e3")
      .press(193, 1);
  bool error = true;
  std::string message;
  po::Focus_Profile(error, message);
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(ps::Plot_Limits.x_min, want(50.0f));
  EXPECT_EQ(ps::Plot_Limits.x_max, 5.0f);
  EXPECT_EQ(ps::Plot_Limits.y_min, -1.0f);
  // Exponent notation is accepted: 1e3 is stored as 1000.
  EXPECT_EQ(ps::Plot_Limits.y_max, 1000.0f);

  // Infinity is refused with a message and the dialog stays open, which is why the script still
  // needs button 2 to leave it.
  h.script()
      .expect_shown(193)
      .set_text(193, 1716, "inf")
      .press(193, 1)
      .expect_box("Error Message")
      .answer_box(1)
      .press(193, 2);
  po::Focus_Profile(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  // The rejected text did not reach the limits: the 50 of the first run is still there.
  EXPECT_EQ(ps::Plot_Limits.x_min, 50.0f);
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
