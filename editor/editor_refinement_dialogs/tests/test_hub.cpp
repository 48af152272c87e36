// The Refinement Information dialog by script: the job items, the pattern
// and phase pages as the model decides them, the dialogs its buttons open
// and what OK and Cancel keep.
#include <utility>

#include "editor/editor_refinement_dialogs/tests/dialog_fixture.h"
#include "platform/guikit/tabs_trees.h"

using namespace refinement_test;

namespace {

void hub() { rd::Edit_Refinement(); }
auto& job() { return em::Job_Controls; }
auto& pt() { return em::Pattern_Tables; }
auto& pp() { return em::Phase_Pattern_Tables; }

// Index 0 is pattern 1 or phase 1, in the same order as the dialog's own tables, so the flags in
// Tabs can be compared by number.
constexpr int Pattern_Pages[] = {124, 125, 151, 272, 273, 274, 275};
constexpr int Phase_Pages[] = {263, 262, 264, 290, 298, 306, 314, 322};

// Which tabs of dialog 104 were enabled when it first waited.
struct Tabs {
  std::vector<bool> patterns, phases;
};

}  // namespace

class Hub : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    // Some tests call SetUp again for a second scenario, so the recorded tabs must be emptied or
    // the probe would keep the old ones.
    tabs = {};
    // Takes the place of the probe set by the base class, so it has to record the view itself as
    // well.
    rd::Refinement_Dialog_Probe = [this](int d) {
      views.push_back(look(d));
      // The tab states are taken only at the first wait of dialog 104; a filled list marks that as
      // done.
      if (d != 104 || !tabs.patterns.empty()) return;
      for (int page : Pattern_Pages) {
        bool on = false;
        gk::tab_enabled(1051, page, on);
        tabs.patterns.push_back(on);
      }
      for (int page : Phase_Pages) {
        bool on = false;
        gk::tab_enabled(1093, page, on);
        tabs.phases.push_back(on);
      }
      gk::clear_error();
    };
  }
  // `patterns` patterns and `phases` phases, each phase contributing to
  // every pattern.
  static void job_of(int patterns, int phases) {
    // Sets only the contributions inside the given counts. Tests that need a phase absent from a
    // pattern clear that entry afterwards.
    em::Run_Dimensions.NPATT = patterns;
    job().Nph = phases;
    for (int n = 1; n <= phases; ++n)
      for (int p = 1; p <= patterns; ++p) pp().Contribution(n, p) = 1;
  }
  Tabs tabs;
};

// Dum 1 appears as list entry 2 and Ias 1 as the second radio. Three items are changed, while R_pr
// and Dum are left alone to show that OK writes untouched values back unchanged.
TEST_F(Hub, JobItemsShownAndWrittenBack) {
  job().NCY = 30;
  job().Eps = 0.05f;
  job().R_at = 0.5f;
  job().R_an = 0.6f;
  job().R_pr = 0.7f;
  job().R_gl = 0.8f;
  job().Dum = 1;
  job().Ias = 1;
  play(R"S(
expect-text 104 1046 "Stop Criterion of Convergence"
expect-text 104 1045 "30"
expect-text 104 1049 "0.05"
expect-text 104 1054 "0.60"
expect-text 104 1053 "0.70"
expect-option 104 1041 2
expect-check 104 1213 on
set-int 104 1045 3
set-real 104 1055 0.9
select-radio 104 1212
press 104 1
)S",
       hub);
  EXPECT_EQ(job().NCY, 3);
  EXPECT_FLOAT_EQ(job().R_gl, 0.9f);
  EXPECT_FLOAT_EQ(job().R_pr, 0.7f);
  EXPECT_EQ(job().Ias, 0);
  EXPECT_EQ(job().Dum, 1);
}

// Unticking the box enables the list again, and entry 3 is stored as Dum 2. Opening and closing
// dialog 132 first matters: it turns the change notifications off, and without the dialog turning
// them on again the unticking would go unnoticed.
TEST_F(Hub, DumThreeUntickedAndCodesOutsideTheirRange) {
  job_of(1, 1);
  job().Dum = 3;
  // A dialog opened from a page and closed leaves the box working.
  play(R"S(
expect-check 104 1059 on
expect-state 104 1041 disabled
press 124 1126
press 132 2
check 104 1059 off
expect-state 104 1041 enabled
choose-option 104 1041 3
press 104 1
)S",
       hub);
  EXPECT_EQ(job().Dum, 2);
  // Dum 7 and Ias 5 are kept when neither control is touched; a list
  // choice stores its code.
  job().Dum = 7;
  // 5 matches neither radio, so none is selected and OK finds nothing to store.
  job().Ias = 5;
  play("press 104 1\n", hub);
  EXPECT_EQ(job().Dum, 7);
  EXPECT_EQ(job().Ias, 5);
  play("choose-option 104 1041 1\npress 104 1\n", hub);
  EXPECT_EQ(job().Dum, 0);
}

// Three scenarios, each on a fresh kit and model: no pattern, no phase, and one of each.
TEST_F(Hub, NoPatternNoPhaseOnePatternOnePhase) {
  job_of(0, 1);
  play(R"S(
expect-state 124 1125 disabled
expect-state 124 1127 disabled
expect-state 124 1126 disabled
expect-state 124 1094 disabled
expect-state 124 1210 disabled
press 104 1
)S",
       hub);
  // With no pattern every tab is off, though page 124 is still there with its controls disabled.
  EXPECT_EQ(tabs.patterns, std::vector<bool>(7, false));
  SetUp();
  job_of(1, 0);
  play(R"S(
expect-state 263 1034 disabled
expect-state 263 1273 disabled
expect-state 263 1271 disabled
expect-state 263 1396 disabled
expect-state 263 1190 disabled
press 104 2
)S",
       hub);
  EXPECT_EQ(tabs.phases, std::vector<bool>(8, false));
  EXPECT_EQ(tabs.patterns, (std::vector<bool>{true, false, false, false, false, false, false}));
  SetUp();
  job_of(1, 1);
  // The contribution is cleared on purpose: opening the dialog must set it to 1, and it must
  // remain so after the Cancel in the script.
  pp().Contribution(1, 1) = 0;
  play("expect-check 263 1190 on\npress 104 2\n", hub);
  EXPECT_EQ(pp().Contribution(1, 1), 1);
}

// Returning to a tab reloads the page from the model, so the 99 typed for pattern 2 and the first
// 4 typed for pattern 1 are lost. Only the second 4, typed just before OK, is stored.
TEST_F(Hub, UnvisitedPatternPagesKeepTheirItemsAndTabsRefill) {
  job_of(3, 1);
  for (int p = 1; p <= 3; ++p) {
    pt().Ste(p) = 10 * p;
    pt().Iwg(p) = p - 1;
  }
  play(R"S(
expect-text 124 1094 "10"
set-int 124 1094 4
select-radio 124 1211
select-tab 104 1051 125
expect-text 125 1094 "20"
set-int 125 1094 99
select-tab 104 1051 124
select-tab 104 1051 125
expect-text 125 1094 "20"
select-tab 104 1051 124
expect-text 124 1094 "10"
set-int 124 1094 4
press 104 1
)S",
       hub);
  EXPECT_EQ(pt().Ste(1), 4);
  EXPECT_EQ(pt().Ste(2), 20);
  // Page 3 was never shown by the script, yet OK reads it too; the 30 survives because the page
  // was filled at opening.
  EXPECT_EQ(pt().Ste(3), 30);
  EXPECT_EQ(pt().Iwg(1), 0);  // the radio went with the refill
  EXPECT_EQ(pt().Iwg(2), 1);
  EXPECT_EQ(pt().Iwg(3), 2);
  EXPECT_EQ(tabs.patterns, (std::vector<bool>{true, true, true, false, false, false, false}));
}

TEST_F(Hub, PhaseOfPatternTwoWithIntegratedIntensities) {
  job_of(2, 1);
  // With pattern 1 out, the first contributing pattern is 2, so radio 1191 must be on and 1190
  // disabled.
  pp().Contribution(1, 1) = 0;
  // The negative sign checks that the magnitude of Irf decides the button's text and the routine.
  pp().Irf(1, 2) = -4;
  std::vector<std::pair<int, int>> opened;
  rd::Profile_Dialogs d;
  d.Edit_Integrated_Intensities = [&opened](int n, int p) { opened.emplace_back(n, p); };
  // Only one routine is installed, so the hkl shifts button must answer with the message box
  // instead.
  rd::Install_Profile_Dialogs(d);
  watch_texts = {};
  play(R"S(
expect-check 263 1191 on
expect-state 263 1190 disabled
expect-state 263 1192 disabled
expect-state 263 1346 disabled
expect-text 263 1271 "Intensities"
press 263 1271
press 263 1383
expect-box "Error Message" "Edit_Hkl_Shifts is not built yet"
answer-box ok
press 104 2
)S",
       hub);
  // The phase comes first and the pattern second, and the single entry shows that the routine ran
  // once.
  EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{1, 2}}));
}

// Phase 8 is the last that has a page, so a slip in turning page ids into phase numbers would show
// in the titles.
TEST_F(Hub, PhaseButtonsOpenTheirDialogsForTheirPhase) {
  job_of(1, 8);
  job().Nph = 8;
  // The negative value checks that the atoms button of phase 3 is disabled by magnitude.
  em::Phase_Tables.Jbt(3) = -3;
  em::Phase_Tables.Furth(8) = 1;
  play(R"S(
select-tab 104 1093 264
expect-state 264 1034 disabled
select-tab 104 1093 322
expect-state 322 1034 enabled
press 322 1273
expect-shown 170
press 170 2
press 322 1396
expect-shown 172
press 172 2
press 322 1034
expect-shown 174
press 174 2
press 322 1271
expect-box "Error Message" "Edit_Profile_Params is not built yet"
answer-box ok
press 104 1
)S",
       hub);
  std::vector<std::string> titles;
  // Views of the main dialog are recorded too, so they are filtered out. What remains is in the
  // order of opening: 170, 172, 174.
  for (const View& v : views)
    if (v.dialog == 170 || v.dialog == 172 || v.dialog == 174) titles.push_back(v.title);
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles[0], "Propagation vectors: Phase  8");
  EXPECT_EQ(titles[1], "Futher Parameters: Phase  8  Pattern 1 ");
  EXPECT_EQ(titles[2], "Atoms Information: Phase  8  ");
}

TEST_F(Hub, PatternButtonsByTheModel) {
  // Nba and what Background opens; Cry, Job and Ilo and what is greyed.
  const struct {
    int nba, cry, job, ilo;
    int background;  // dialog opened, 0 the button disabled
    bool instrument, micro;
  } cases[] = {
      {8, 0, 0, 0, 127, true, true},    {-10, 0, 2, 0, 127, true, true}, {-5, 0, 0, 0, 127, true, true},
      {-4, 0, 1, 0, 128, true, false},  {0, 0, 0, 1, 128, true, false},  {1, 0, 0, 0, 128, true, true},
      {-2, 0, 0, 0, 0, true, true},     {8, 1, 0, 0, 0, false, false},
  };
  for (const auto& k : cases) {
    // Each case starts from a fresh kit and model, so no view or setting of the case before can
    // satisfy the checks.
    SetUp();
    job_of(2, 1);
    job().Cry = k.cry;
    // Both patterns get the same values because the script looks at page 124 as well as page 125.
    for (int p = 1; p <= 2; ++p) {
      pt().Nba(p) = std::abs(k.nba);
      // The model keeps magnitude and sign apart: -10 is stored as 10 with sign -1.
      pt().Nba_Sign(p) = k.nba < 0 ? -1 : 1;
      pt().Job(p) = k.job;
      pt().Ilo(p) = k.ilo;
    }
    const auto state = [](bool on) { return std::string(on ? "enabled" : "disabled"); };
    std::string script = "select-tab 104 1051 125\n";
    script += "expect-state 125 1125 " + state(k.background != 0) + "\n";
    script += "expect-state 125 1127 " + state(k.instrument) + "\n";
    script += "expect-state 125 1126 " + state(k.micro) + "\n";
    script += "expect-state 124 1126 " + state(k.micro) + "\n";
    // The opened dialog is closed by its button 2 before the script goes on. For a disabled button
    // nothing is pressed, as with Nba -2.
    if (k.background != 0)
      script += "press 125 1125\nexpect-shown " + std::to_string(k.background) + "\npress " +
                std::to_string(k.background) + " 2\n";
    script += "press 104 2\n";
    play(script, hub);
    if (k.background != 0) {
      const View* v = first_view(k.background);
      ASSERT_NE(v, nullptr) << k.nba;
      // The button was pressed on the second page, so the title must name that pattern and not the
      // first.
      EXPECT_NE(v->title.find("Pattern 2"), std::string::npos) << v->title;
    }
  }
}
