// Codewords split and rebuilt, their status and sharers on small models,
// the count table against the scan on random models, the grid cells and the
// lists of refined parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_settings/shell_state.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/controls.h"
#include "platform/guikit_session/harness.h"

// The resources the harness is built on; the tests below expect dialog 900 with grid 1001 in them.
const qv::guikit::Resource_Set& code_grid_resources();

namespace cc = qv::editor_code_cells;
namespace em = qv::editor_model;

namespace {

// An empty model of `patterns` patterns and `nph` phases of `nat` atoms each.
void empty_model(int patterns, int nph, int nat) {
  em::Editor_Reset_Job_Data();
  em::Run_Dimensions.NPATT = patterns;
  em::Job_Controls.Nph = nph;
  // Goes over all phases the tables have room for, so none beyond nph keeps atoms or vectors of
  // its own.
  for (int p = 1; p <= em::Max_Phases; ++p) {
    em::Phase_Tables.Nat(p) = p <= nph ? nat : 0;
    em::Phase_Tables.Nvk(p) = 0;
  }
  // The counts decide which codewords are looked at, so changing them makes the count table stale
  // just as a new codeword does.
  cc::Note_Codewords_Changed();
}

}  // namespace

TEST(Codewords, SplitAndRebuild) {
  // The number is trunc(|c|/10) everywhere, as the refinement program takes
  // it: 19.5 is parameter 1 with multiplier 9.5.
  const struct {
    float c;
    int n;
    float m;
  } cases[] = {{21.0f, 2, 1.0f},      {-31.5f, 3, -1.5f}, {19.5f, 1, 9.5f}, {30.0f, 3, 0.0f},
               {0.0005f, 0, 0.0005f}, {0.9995f, 0, 0.9995f}, {5.0f, 0, 5.0f}, {9.4f, 0, 9.4f}};
  for (const auto& k : cases) {
    int n = -1;
    float m = 0;
    cc::Split_Code_Value(k.c, n, m);
    EXPECT_EQ(n, k.n) << k.c;
    EXPECT_NEAR(m, k.m, 2e-6f) << k.c;
    // The parts must give the codeword back: -31.5 splits into 3 and -1.5 and is rebuilt as -(30 +
    // 1.5).
    EXPECT_NEAR(cc::Make_Code_Value(n, m), k.c, 2e-6f) << k.c;
  }
  // The sign of the multiplier becomes the sign of the whole: -(10 x 3 + 0.5).
  EXPECT_FLOAT_EQ(cc::Make_Code_Value(3, -0.5f), -30.5f);
  EXPECT_FLOAT_EQ(cc::Make_Code_Value(3, 0.0f), 30.0f);
}

TEST(Codewords, StatusAndSharers) {
  empty_model(1, 1, 2);
  // The limit itself still counts as fixed, with either sign.
  for (float c : {0.0f, 0.0005f, -0.001f}) EXPECT_EQ(cc::Code_Status(c), "fixed") << c;
  // The first three lie within 0.001 of size 1, and 5 has number 0, so none of them depends on the
  // model.
  for (float c : {1.0f, -1.0005f, 0.9995f, 5.0f}) EXPECT_EQ(cc::Code_Status(c), "refin") << c;
  em::Atom_Tables.Atom_Param_Code(1, 1) = 21.0f;
  em::Atom_Tables.Atom_Param_Code(2, 1) = 19.5f;  // number 1
  cc::Note_Codewords_Changed();
  EXPECT_EQ(cc::Code_Status(21.0f), "refin");
  // One codeword has number 2, and taking off itself leaves 0. Nothing has number 3, which gives 0
  // - 1 = -1, and 5 gives -1 because its number is 0.
  EXPECT_EQ(cc::Count_Code_Sharers(21.0f), 0);
  EXPECT_EQ(cc::Count_Code_Sharers(31.0f), -1);
  EXPECT_EQ(cc::Count_Code_Sharers(5.0f), -1);
  EXPECT_EQ(cc::Code_Status(19.5f), "refin");
  // Both have number 2 like 21, though one differs in multiplier and the other in sign. They go
  // into the same slot in turn, so the count stays at two.
  for (float other : {20.5f, -21.0f}) {
    em::Pattern_Tables.Global_Param_Code(7, 1) = other;
    cc::Note_Codewords_Changed();
    EXPECT_EQ(cc::Code_Status(21.0f), "refco") << other;
    EXPECT_EQ(cc::Count_Code_Sharers(21.0f), 1) << other;
  }
  // 19.5 and a 10.0 elsewhere share number 1.
  em::Phase_Pattern_Tables.Phase_Param_Code(1, 1800, 1) = 10.0f;
  // Without this note the table would answer from the model before the change, and 19.5 would
  // still be "refin".
  cc::Note_Codewords_Changed();
  EXPECT_EQ(cc::Code_Status(19.5f), "refco");
  // A phase or pattern beyond the counts is not looked at.
  em::Phase_Pattern_Tables.Phase_Param_Code(2, 5, 1) = 41.0f;
  em::Pattern_Tables.Global_Param_Code(1, 2) = 41.0f;
  cc::Note_Codewords_Changed();
  // Both 41s have number 4, but the model has one phase and one pattern, so the scan finds none.
  EXPECT_EQ(cc::Scan_Code_Count(4), 0);
}

TEST(Codewords, CountTableEqualsTheScanOnRandomModels) {
  // The fixed seed gives the same models on each run, so a failure can be repeated from the model
  // number it prints.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> small(0, 3), numbers(0, 40);
  std::uniform_real_distribution<float> mult(-9.99f, 9.99f);
  for (int model = 0; model < 200; ++model) {
    // Up to 4 patterns, 4 phases and 9 atoms a phase, at most 36 atoms. The writes below reach
    // atom 60 and phase and pattern 5, so some always can fall outside.
    const int npatt = 1 + small(rng), nph = 1 + small(rng), nat = small(rng) * 3;
    empty_model(npatt, nph, nat);
    for (int p = 1; p <= nph; ++p) em::Phase_Tables.Nvk(p) = small(rng);
    // Multipliers stay below 10 in size and so cannot spill into the number. Number 0 is drawn
    // too, which gives codewords that must not be counted.
    auto code = [&] { return cc::Make_Code_Value(numbers(rng), mult(rng)); };
    for (int i = 0; i < 60; ++i) {
      // Anywhere in the tables, inside or outside the counts.
      switch (small(rng)) {
        case 0: em::Atom_Tables.Atom_Param_Code(1 + rng() % 64, 1 + rng() % 60) = code(); break;
        case 1: em::Phase_Pattern_Tables.Phase_Param_Code(1 + rng() % 5, 1 + rng() % 1800, 1 + rng() % 5) = code(); break;
        case 2: em::Pattern_Tables.Global_Param_Code(1 + rng() % 300, 1 + rng() % 5) = code(); break;
        default: em::Phase_Tables.Prop_Vector_Code(1 + rng() % 4, 1 + rng() % 3, 1 + rng() % 5) = code(); break;
      }
    }
    // One note after all the writes is enough, since nothing is looked up between them.
    cc::Note_Codewords_Changed();
    // Number 0 is asked for as well: both ways must answer 0 however many unnumbered codewords
    // there are.
    for (int n = 0; n <= 40; ++n) ASSERT_EQ(cc::Table_Code_Count(n), cc::Scan_Code_Count(n)) << model << " " << n;
  }
}

// Each test gets a new harness with the dialog loaded and a small model. The harness has to exist
// before the dialog is loaded and is held as a member, so it lasts for the whole test.
class Cells : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<qv::guikit_session::test::Harness>(code_grid_resources());
    ASSERT_TRUE(qv::guikit::dialog_load(900));
    empty_model(1, 1, 1);
  }
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

TEST_F(Cells, PutColoursWritesAndTicks) {
  namespace gk = qv::guikit;
  const struct {
    const char* status;
    int colour;
    bool ticked;
  } cases[] = {{"refco", 255, true}, {"refin", 255 * 65536, true}, {"fixed", 0, false}};
  int row = 0;
  for (const auto& c : cases) {
    cc::Put_Grid_Param_Cell(1001, 1, ++row, 1.25f, c.status, "(f10.5)");
    // -2 is none of the expected colours, so a call that wrote nothing would fail the checks.
    int text = -2, back = -2;
    gk::grid_get_cell_colours(1001, 1, row, text, back);
    EXPECT_EQ(text, c.colour) << c.status;
    EXPECT_EQ(back, -1) << c.status;
    std::string shown;
    gk::grid_get_text(1001, 1, row, shown);
    EXPECT_EQ(shown, "1.25000");  // the kit shows the edit format's digits, left-adjusted
    // Starts as the opposite of what is expected, for the same reason.
    bool ticked = !c.ticked;
    gk::grid_get_check(1001, 2, row, ticked);
    EXPECT_EQ(ticked, c.ticked) << c.status;
  }
}

TEST_F(Cells, RefineFlagKeepsNumberAndMultiplier) {
  namespace gk = qv::guikit;
  const struct {
    bool ticked;
    // A ticked box keeps -21 with its sign, but 0.0005 is too small to count as a codeword and
    // becomes 1. Unticking gives 0 whatever was there.
    float before, after;
  } cases[] = {{true, -21.0f, -21.0f}, {true, 0.0005f, 1.0f}, {true, 0.0f, 1.0f}, {false, -21.0f, 0.0f}, {false, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    gk::grid_put_check(1001, 2, 1, c.ticked);
    float code = c.before;
    cc::Get_Grid_Refine_Flag(1001, 2, 1, code);
    EXPECT_EQ(code, c.after) << c.before;
  }
}

TEST_F(Cells, ClickInABoxRecolours) {
  namespace gk = qv::guikit;
  // A reference to the shell's own message: the test writes the event there directly, and the
  // update reads it from there.
  auto& msg = qv::editor_settings::Editor_Shell_State.Last_Message;
  cc::Put_Grid_Param_Cell(1001, 3, 2, 0.5f, "fixed", "(f10.5)");
  // Ticks the box alone, as a click would, so the value is still black when the update is called.
  gk::grid_put_check(1001, 4, 2, true);
  auto event = [&](int c1, int r1, int c2, int r2) {
    msg = gk::Message{};
    msg.kind = gk::Message_Kind::Field_Changed;
    // The same grid left and entered, which the update requires before it looks at the cells.
    msg.value1 = msg.value2 = 1001;
    msg.fields = {c1, r1, c2, r2};
  };
  int text = 0, back = 0;
  // A move to another cell, and a click in a value column, change nothing.
  event(4, 2, 4, 3);
  cc::Update_Grid_Code_Cell(2, "(f10.5)");
  gk::grid_get_cell_colours(1001, 3, 2, text, back);
  EXPECT_EQ(text, 0);
  // Column 3 is not a multiple of 2, so this click is taken as one in a value cell.
  event(3, 2, 3, 2);
  cc::Update_Grid_Code_Cell(2, "(f10.5)");
  gk::grid_get_cell_colours(1001, 3, 2, text, back);
  EXPECT_EQ(text, 0);
  // The box itself: the value turns blue.
  event(4, 2, 4, 2);
  cc::Update_Grid_Code_Cell(2, "(f10.5)");
  gk::grid_get_cell_colours(1001, 3, 2, text, back);
  EXPECT_EQ(text, 255 * 65536);
  EXPECT_EQ(cc::Work_Status, "refin");
  // A value cell that holds no number stays as it is.
  gk::grid_put_text(1001, 3, 2, "abc");
  gk::grid_put_check(1001, 4, 2, false);
  // The message is still the click in the box. With a readable value the unticked box would turn
  // the cell black; "abc" stops the update before it recolours.
  cc::Update_Grid_Code_Cell(2, "(f10.5)");
  gk::grid_get_cell_colours(1001, 3, 2, text, back);
  EXPECT_EQ(text, 255 * 65536);
}

TEST(ParamLists, ModesAndNames) {
  empty_model(1, 1, 1);
  // The lists are shared by the whole program, so anything an earlier test left in them is dropped
  // first.
  cc::Free_Param_Lists();
  // Only the global and atom routines are given; the last part of the test relies on the empty one
  // for propagation vectors.
  cc::Install_Param_Name_Routines({[](int i, int p) { return "G" + std::to_string(i) + "_pat" + std::to_string(p); },
                                   [](int a, int i, int) { return "X" + std::to_string(a) + "_" + std::to_string(i); },
                                   {}, {}});
  em::Pattern_Tables.Global_Param_Code(2, 1) = 31.0f;
  em::Pattern_Tables.Global_Param_Code(5, 1) = 9.4f;  // number 0: not listed
  // Number 4 with a negative multiplier; the sign does not keep a codeword off the list.
  em::Pattern_Tables.Global_Param_Code(9, 1) = -41.5f;
  for (const char* mode : {"GL", "glb"}) {
    cc::Build_Param_List(mode);
    ASSERT_EQ(cc::Global_Param_List.Count, 2) << mode;
    EXPECT_EQ(cc::Global_Param_List.Names, (std::vector<std::string>{"G2_pat1", "G9_pat1"}));
  }
  cc::Build_Param_List("g");  // one letter: nothing
  cc::Build_Param_List("xl");  // no refined atom codeword: count 0, no list
  EXPECT_EQ(cc::Atom_Param_List.Count, 0);
  EXPECT_FALSE(cc::Atom_Param_List.Allocated);
  em::Pattern_Tables.Global_Param_Code(2, 1) = 0.0f;
  em::Pattern_Tables.Global_Param_Code(9, 1) = 0.0f;
  cc::Build_Param_List("gl");  // count 0: the old list stays
  EXPECT_EQ(cc::Global_Param_List.Count, 0);
  EXPECT_EQ(cc::Global_Param_List.Names.size(), 2u);
  cc::Free_Param_Lists();
  EXPECT_FALSE(cc::Global_Param_List.Allocated);
  // Without a naming routine each name says that it is not built.
  em::Phase_Tables.Nvk(1) = 1;
  // Number 1, on component 3 of the only vector, so exactly one name is expected.
  em::Phase_Tables.Prop_Vector_Code(1, 3, 1) = 11.0f;
  // Only "nv" of the mode counts.
  cc::Build_Param_List("nvk");
  ASSERT_EQ(cc::Pvk_Param_List.Count, 1);
  // The refusal is longer than a name may be and arrives cut to 20 characters.
  EXPECT_EQ(cc::Pvk_Param_List.Names[0].size(), 20u);
}
