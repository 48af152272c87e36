// The excluded regions: the labels of the tree, the range added through
// dialog 121 with its refusals, and the deletions of dialog 110 with their
// confirmations, played by the headless kit.
#include <string>
#include <vector>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/tabs_trees.h"
#include "plotter/pattern_operations/excluded_regions.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::Commands;
using pattern_test::want;
using pattern_test::grid;

const std::string CR(1, '\r');

void set_regions(int p, std::vector<std::pair<float, float>> r) {
  auto& info = ps::Profile_Info(p);
  info.n_excl = static_cast<int>(r.size());
  for (std::size_t j = 0; j < r.size(); ++j) {
    info.excl_low[j] = r[j].first;
    info.excl_high[j] = r[j].second;
  }
}

std::vector<std::pair<float, float>> regions(int p) {
  const auto& info = ps::Profile_Info(p);
  std::vector<std::pair<float, float>> r;
  for (int j = 0; j < info.n_excl; ++j)
    r.emplace_back(info.excl_low[static_cast<std::size_t>(j)], info.excl_high[static_cast<std::size_t>(j)]);
  return r;
}

TEST(ExcludedRegionLabel, ThirtyCharactersWithTheBlanksOfTheNumbers) {
  EXPECT_EQ(po::Excluded_Region_Label(1, 5.0f, 10.0f), want("( 1)      5.0000 /     10.0000"));
  EXPECT_EQ(po::Excluded_Region_Label(12, -3.25f, 100.0f), "(12)     -3.2500 /    100.0000");
  EXPECT_EQ(po::Excluded_Region_Label(1, 5.0f, 10.0f).size(), 30u);
  EXPECT_EQ(po::Excluded_Region_Label(100, 0.0f, 1.0f).substr(0, 5), "(100)");
}

TEST_F(Commands, AddOrdersTheLimitsAndAppendsToTheTickedProfiles) {
  add_profile("a.dat", "DATA", grid(3), {1, 2, 3});
  add_profile("b.dat", "DATA", grid(3), {1, 2, 3});
  h.script()
      .expect_shown(121)
      .expect_text(121, 1225, "5.0000")
      .expect_text(121, 1224, "10.0000")
      .expect_rows(121, 1228, 2)
      .expect_cell(121, 1228, 1, 2, "b.dat")
      .expect_cell(121, 1228, 3, 1, "0")
      .check_cell(121, 1228, 3, 2, true)
      .press(121, 1);
  bool failed = true;
  std::string message;
  po::Add_Excluded_Region(10.0f, 5.0f, failed, message);
  ASSERT_FALSE(failed) << message;
  EXPECT_TRUE(regions(1).empty());
  EXPECT_EQ(regions(2), want(std::vector<std::pair<float, float>>{{5.0f, 10.0f}}));

  // A full profile is told once and keeps its hundred; the other one gets
  // the range all the same and the call succeeds.
  set_regions(1, std::vector<std::pair<float, float>>(100, {0.0f, 1.0f}));
  set_regions(2, {{1, 2}, {3, 4}, {5, 6}});
  h.script()
      .expect_shown(121)
      .press(121, 1332)
      .press(121, 1)
      .expect_box("Error Message", "Profile No     1 has too many Excluded Regions")
      .answer_box(1);
  po::Add_Excluded_Region(7.0f, 8.0f, failed, message);
  EXPECT_FALSE(failed);
  EXPECT_EQ(ps::Profile_Info(1).n_excl, 100);
  EXPECT_EQ(regions(2), (std::vector<std::pair<float, float>>{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, AddRefusalsChangeNothing) {
  struct Case {
    const char* what;
    int profiles;
    const char* from;
    bool tick;
    const char* message;
  };
  const Case cases[] = {
      {"equal limits", 1, "5.0", true, "ERROR: minimal X value >= maximal X value"},
      {"inverted limits", 1, "6.0", true, "ERROR: minimal X value >= maximal X value"},
      {"nothing ticked", 1, "1.0", false, "ERROR: No profile selected to add excluded region"},
      {"no profile loaded", 0, "1.0", false, "ERROR: No profile selected to add excluded region"},
  };
  for (const Case& c : cases) {
    ps::nperfiles = 0;
    for (int k = 0; k < c.profiles; ++k) add_profile("a.dat", "DATA", grid(3), {1, 2, 3});
    auto& s = h.script().expect_shown(121).expect_rows(121, 1228, c.profiles).set_text(121, 1225, c.from).set_text(121, 1224, "5.0");
    if (c.tick) s.check_cell(121, 1228, 3, 1, true);
    s.press(121, 1);
    bool failed = false;
    std::string message;
    po::Add_Excluded_Region(0.0f, 0.0f, failed, message);
    EXPECT_TRUE(failed) << c.what;
    EXPECT_EQ(message, want(c.message)) << c.what;
    if (c.profiles > 0) EXPECT_EQ(ps::Profile_Info(1).n_excl, 0) << c.what;
  }
  // A malformed or non-finite limit keeps the dialog open; Cancel then.
  add_profile("a.dat", "DATA", grid(3), {1, 2, 3});
  h.script()
      .expect_shown(121)
      .check_cell(121, 1228, 3, 1, true)
      .set_text(121, 1225, "nan")
      .press(121, 1)
      .expect_box("Error Message")
      .answer_box(1)
      .expect_shown(121)
      .press(121, 2);
  bool failed = false;
  std::string message;
  po::Add_Excluded_Region(0.0f, 0.0f, failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(ps::Profile_Info(1).n_excl, 0);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, AdminTreeAndItsDeletions) {
  add_profile("one.dat", "DATA", grid(3), {1, 2, 3});
  add_profile("two.dat", "DATA", grid(3), {1, 2, 3});
  set_regions(1, {{1, 2}, {3, 4}, {5, 6}});
  std::vector<int> ids;
  std::vector<std::string> texts;
  auto snapshot = [&] {
    qv::guikit::dialog_select(110);
    qv::guikit::tree_get_nodes(1319, ids);
    texts.clear();
    for (int id : ids) {
      std::string t;
      qv::guikit::tree_get_text(1319, id, t);
      texts.push_back(t);
    }
  };
  ASSERT_TRUE(qv::guikit::dialog_load(110));
  po::Build_Excluded_Region_Tree();
  snapshot();
  EXPECT_EQ(texts, (std::vector<std::string>{"one.dat", "( 1)      1.0000 /      2.0000",
                                             "( 2)      3.0000 /      4.0000", "( 3)      5.0000 /      6.0000",
                                             "two.dat", "No excluded regions"}));
  qv::guikit::dialog_unload();

  h.script()
      .expect_shown(110)
      // Nothing selected, then the "No excluded regions" node: nothing asked.
      .press(110, 1322)
      .select_node(110, 1319, 2 * po::Node_Scale + po::No_Region_Node)
      .press(110, 1322)
      // Region 2 of profile 1, answered Yes.
      .select_node(110, 1319, 1 * po::Node_Scale + 2)
      .press(110, 1322)
      .expect_box("Confirmation....",
                  "Do you want to delete the excluded region" + CR + "No   2 of profile: one.dat ?")
      .answer_box(1)
      // "Delete all" answered No.
      .press(110, 1323)
      .expect_box("Confirmation....", "Do you want to delete ALL excluded regions" + CR + "of ALL profiles?")
      .answer_box(2)
      .press(110, 1);
  po::Admin_Excluded_Regions();
  EXPECT_EQ(regions(1), want(std::vector<std::pair<float, float>>{{1, 2}, {5, 6}}));
  // The former last pair stays above the count.
  EXPECT_EQ(ps::Profile_Info(1).excl_low[2], 5.0f);
  EXPECT_EQ(ps::Profile_Info(1).excl_high[2], 6.0f);
  EXPECT_TRUE(regions(2).empty());

  // The profile's node deletes its regions after a Yes; all pairs become 0.
  h.script()
      .expect_shown(110)
      .select_node(110, 1319, 1 * po::Node_Scale)
      .press(110, 1322)
      .expect_box("Confirmation....", "Do you want to delete ALL excluded regions" + CR + "of profile: one.dat ?")
      .answer_box(1)
      .press(110, 1);
  po::Admin_Excluded_Regions();
  EXPECT_EQ(ps::Profile_Info(1).n_excl, 0);
  EXPECT_EQ(ps::Profile_Info(1).excl_high[2], 0.0f);

  // Insert adds through dialog 121 and rebuilds the tree.
  h.script()
      .expect_shown(110)
      .press(110, 1324)
      .expect_shown(121)
      .set_text(121, 1224, "2.5")
      .check_cell(121, 1228, 3, 2, true)
      .press(121, 1)
      .expect_node(110, 1319, -1)
      .press(110, 1324)
      .expect_shown(121)
      .press(121, 1)
      .expect_box("Error Message", "ERROR: minimal X value >= maximal X value")
      .answer_box(1)
      .press(110, 1);
  po::Admin_Excluded_Regions();
  EXPECT_EQ(regions(2), (std::vector<std::pair<float, float>>{{0.0f, 2.5f}}));
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
