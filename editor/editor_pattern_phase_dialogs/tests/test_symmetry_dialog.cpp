// The Symmetry Information dialog: mode 0 against cctbx's sgtbx for 40
// space groups (tests/data/sgtbx_reference.txt, from
// make_sgtbx_reference.py), and the user-defined and basis-function modes
// played by script.
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

#include "editor/editor_pattern_phase_dialogs/tests/dialog_fixture.h"
#include "library/spacegroups/symop_text.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"

using namespace dialog_test;
namespace gk = qv::guikit;

namespace {

using Op = std::array<int, 12>;  // rotation row by row, translation in twelfths

struct Reference {
  std::string symbol;
  int laue = 0, centre = 0, multiplicity = 0;
  std::vector<Op> ops;
  std::vector<std::array<int, 3>> centring;
};

std::vector<Reference> references() {
  std::ifstream in(QV_SGTBX_REFERENCE);
  std::vector<Reference> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Reference r;
    int n_ops = 0, n_ltr = 0;
    s >> r.symbol >> r.laue >> r.centre >> r.multiplicity >> n_ops >> n_ltr;
    for (char& c : r.symbol)
      if (c == '_') c = ' ';
    for (int i = 0; i < n_ops; ++i) {
      Op op{};
      for (int& v : op) s >> v;
      r.ops.push_back(op);
    }
    for (int i = 0; i < n_ltr; ++i) {
      std::array<int, 3> t{};
      for (int& v : t) s >> v;
      r.centring.push_back(t);
    }
    out.push_back(r);
  }
  return out;
}

// An operator as the smallest of its coset: its translates by the centring
// vectors and whole cells and, in a group with the inversion at the origin,
// those of its product with the inversion. (Both programs keep one
// operator of each coset; which one is their own choice.)
Op reduced(Op op, const std::vector<std::array<int, 3>>& centring, bool centric) {
  Op best{};
  bool first = true;
  for (int sign : {1, -1}) {
    if (sign == -1 && !centric) break;
    for (const auto& c : centring) {
      Op o{};
      for (int i = 0; i < 9; ++i) o[i] = sign * op[i];
      for (int i = 0; i < 3; ++i) o[9 + i] = ((sign * op[9 + i] + c[i]) % 12 + 24) % 12;
      if (first || o < best) best = o;
      first = false;
    }
  }
  return best;
}

Op parse(const std::string& text) {
  qv::math3d::Matrix3<int> r;
  qv::math3d::Vector3<float> t{};
  qv::symmetry::Read_SymOp_String(text, 1, r, &t);
  Op op{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) op[(i - 1) * 3 + j - 1] = r(i, j);
  for (int i = 0; i < 3; ++i) op[9 + i] = static_cast<int>(std::lround(12.0 * t[i]));
  return op;
}

}  // namespace

using Symmetry = Dialogs;

TEST_F(Symmetry, ModeZeroAgreesWithSgtbx) {
  const auto refs = references();
  ASSERT_EQ(refs.size(), 40u);
  em::Job_Controls.Nph = 1;
  for (const Reference& r : refs) {
    gk::dialog_load(148);
    dlg::Put_Operators_Page(1, 0, 0, r.symbol, 0);
    gk::dialog_select(145);
    int laue = 0, rows = 0, mult = 0;
    bool centre = false;
    gk::field_get_option(1235, laue);
    gk::field_get_check(1238, centre);
    gk::field_get_int(1234, mult);
    gk::grid_rows(1237, rows);
    EXPECT_EQ(laue, r.laue) << r.symbol;
    EXPECT_EQ(centre, r.centre == 1) << r.symbol;
    EXPECT_EQ(mult, r.multiplicity) << r.symbol;
    EXPECT_EQ(rows, (static_cast<int>(r.ops.size()) + 1) / 2) << r.symbol;
    std::set<Op> want, got;
    for (const Op& op : r.ops) want.insert(reduced(op, r.centring, r.centre == 1));
    for (int j = 1; j <= static_cast<int>(r.ops.size()); ++j) {
      std::string text;
      gk::grid_get_text(1237, j % 2 == 1 ? 2 : 5, (j + 1) / 2, text);
      got.insert(reduced(parse(text), r.centring, r.centre == 1));
      gk::Field_State st = gk::Field_State::Enabled;
      gk::grid_cell_state(1237, j % 2 == 1 ? 2 : 5, (j + 1) / 2, st);
      EXPECT_EQ(st, gk::Field_State::Read_Only) << r.symbol;
    }
    EXPECT_EQ(got, want) << r.symbol;
    gk::dialog_unload();
  }
}

TEST_F(Symmetry, ModeZeroStoresTheReducedCount) {
  em::Job_Controls.Nph = 1;
  auto& ph = em::Phase_Tables;
  ph.Spg_Symbol(1) = "P b n m";
  ph.Isy(1) = 0;
  play([] { dlg::Edit_Symmetry(1, 0); }, R"(
expect-option 145 1235 3
expect-check 145 1238 on
expect-text 145 1234 "8"
expect-rows 145 1237 2
expect-state 145 1234 disabled
press 148 1
)");
  EXPECT_EQ(ph.Nsym(1), 4);
  EXPECT_EQ(ph.Cen(1), 2);
  // A symbol that builds no group: the module's message, no operators, and
  // OK stores the symbol with Nsym 0.
  play([] { dlg::Edit_Symmetry(1, 0); }, R"(
set-text 148 1233 "Q 9"
focus 148 1236
expect-box "Error Message"
answer-box ok
expect-rows 145 1237 0
press 148 1
)");
  EXPECT_EQ(ph.Spg_Symbol(1).trimmed(), "Q 9");
  EXPECT_EQ(ph.Nsym(1), 0);
}

namespace {

void user_phase() {
  em::Job_Controls.Nph = 1;
  auto& ph = em::Phase_Tables;
  ph.Spg_Symbol(1) = "P -1";
  ph.Isy(1) = -1;
  ph.Nsym(1) = 0;
  ph.Laue(1) = 1;
  ph.Cen(1) = 1;
}

std::vector<std::string> stored_lines() {
  std::vector<std::string> v;
  for (int i = 1; i <= em::Phase_Tables.N_Symmetry_Text_Lines(1); ++i)
    v.emplace_back(em::Symmetry_Text_Lines.get(i, 1).trimmed());
  return v;
}

}  // namespace

TEST_F(Symmetry, UserOperatorsWithMagneticMatrices) {
  user_phase();
  play([] { dlg::Edit_Symmetry(1, 1); }, R"(
expect-option 148 1236 2
expect-state 148 1246 disabled
set-int 145 1234 2
expect-rows 145 1237 1
set-cell 145 1237 2 1 "x,y,z"
set-cell 145 1237 5 1 "-x,y+1/2,-z"
select-tab 148 1216 149
set-int 149 1240 1
expect-rows 149 1241 2
set-cell 149 1241 2 1 "u,v,w"
set-cell 149 1241 3 1 "0"
set-cell 149 1241 2 2 "-u,v,-w"
press 148 1
expect-box "Information Message" "Symmetry Operators undefined"
answer-box ok
set-cell 149 1241 3 2 "0.5"
press 148 1
)");
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(ph.Isy(1), -1);
  EXPECT_EQ(ph.Nsym(1), 2);
  EXPECT_EQ(ph.MagMat(1), 1);
  EXPECT_EQ(stored_lines(), (std::vector<std::string>{"SYMM x,y,z", "MSYM u,v,w, 0.000", "SYMM -x,y+1/2,-z",
                                                       "MSYM -u,v,-w, 0.500"}));
  // The lines are shown again on opening.
  play([] { dlg::Edit_Symmetry(1, 1); }, R"(
expect-cell 145 1237 5 1 "-x,y+1/2,-z"
expect-cell 145 1237 4 1 "2"
select-tab 148 1216 149
expect-cell 149 1241 2 2 "-u,v,-w"
expect-cell 149 1241 3 2 "0.500"
expect-cell 149 1241 1 2 "2"
press 148 2
)");
}

// The spinners stop at what the model holds (384 operators, 8 matrices an
// operator) and the grids take the rows the counts need; a stored count
// beyond them is shown cut to the limit.
TEST_F(Symmetry, CountsStopAtTheModelsLimits) {
  user_phase();
  std::string script = "set-int 145 1234 500\nexpect-text 145 1234 \"384\"\nexpect-rows 145 1237 192\n";
  for (int j = 1; j <= 384; ++j)
    script += "set-cell 145 1237 " + std::to_string(j % 2 == 1 ? 2 : 5) + " " + std::to_string((j + 1) / 2) +
              (j % 2 == 1 ? " \"x,y,z\"\n" : " \"-x,-y,z\"\n");
  script += R"(
select-tab 148 1216 149
set-int 149 1240 12
expect-text 149 1240 "8"
expect-rows 149 1241 3072
set-int 149 1240 0
press 148 1
)";
  play([] { dlg::Edit_Symmetry(1, 1); }, script);
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(ph.Nsym(1), 384);
  EXPECT_EQ(ph.MagMat(1), 0);
  const auto lines = stored_lines();
  ASSERT_EQ(lines.size(), 384u);
  EXPECT_EQ(lines.front(), "SYMM x,y,z");
  EXPECT_EQ(lines.back(), "SYMM -x,-y,z");
  // Twelve matrices an operator in memory: eight shown, 8 x 2 rows.
  user_phase();
  em::Phase_Tables.Nsym(1) = 2;
  em::Phase_Tables.MagMat(1) = 12;
  play([] { dlg::Edit_Symmetry(1, 1); }, R"(
expect-rows 145 1237 1
select-tab 148 1216 149
expect-text 149 1240 "8"
expect-rows 149 1241 16
press 148 2
)");
}

TEST_F(Symmetry, AFailedCellLeavesTheModelAsItWas) {
  user_phase();
  auto& ph = em::Phase_Tables;
  ph.Nsym(1) = 1;
  ph.N_Symmetry_Text_Lines(1) = 1;
  em::Symmetry_Text_Lines(1, 1) = "SYMM x,y,z";
  play([] { dlg::Edit_Symmetry(1, 1); }, R"(
set-text 148 1233 "P 2"
set-int 145 1234 3
set-cell 145 1237 5 1 "-x,y,-z"
check 145 1238 on
press 148 1
expect-box "Information Message" "Symmetry Operators undefined"
answer-box ok
press 148 2
)");
  EXPECT_EQ(ph.Spg_Symbol(1).trimmed(), "P -1");
  EXPECT_EQ(ph.Nsym(1), 1);
  EXPECT_EQ(ph.Cen(1), 1);
  EXPECT_EQ(stored_lines(), std::vector<std::string>{"SYMM x,y,z"});
}

TEST_F(Symmetry, DisplacementLinesOfKindFifteen) {
  user_phase();
  auto& ph = em::Phase_Tables;
  ph.Jbt(1) = 15;
  ph.Nsym(1) = 1;
  ph.MagMat(1) = 1;
  ph.DepMat(1) = 1;
  ph.N_Symmetry_Text_Lines(1) = 3;
  em::Symmetry_Text_Lines(1, 1) = "SYMM x,y,z";
  em::Symmetry_Text_Lines(2, 1) = "MSYM u,v,w, 0.000";
  em::Symmetry_Text_Lines(3, 1) = "DSYM -u,-v,-w, 0.250";
  play([] { dlg::Edit_Symmetry(1, 15); }, R"(
select-tab 148 1216 149
expect-state 149 1249 enabled
expect-rows 149 1242 1
expect-cell 149 1242 2 1 "-u,-v,-w"
expect-cell 149 1242 3 1 "0.250"
set-cell 149 1242 3 1 "0.75"
press 148 1
)");
  EXPECT_EQ(stored_lines(), (std::vector<std::string>{"SYMM x,y,z", "MSYM u,v,w, 0.000", "DSYM -u,-v,-w, 0.750"}));
  EXPECT_EQ(ph.DepMat(1), 1);
}

TEST_F(Symmetry, BasisFunctionsOfTwoRepresentations) {
  user_phase();
  auto& ph = em::Phase_Tables;
  ph.Isy(1) = -2;
  ph.N_Bas(1) = 2;
  ph.Coefficient_Kind(1, 1) = 0;
  ph.Coefficient_Kind(2, 1) = 1;
  play([] { dlg::Edit_Symmetry(1, 1); }, R"(
set-int 145 1234 2
set-cell 145 1237 2 1 "x,y,z"
set-cell 145 1237 5 1 "-x,-y,z"
select-tab 148 1216 150
expect-cell 150 1244 2 1 "Real"
expect-cell 150 1244 2 2 "Imaginary"
choose-cell 150 1244 2 1 2
set-int 150 1250 2
expect-rows 150 1243 8
set-cell 150 1243 2 1 "1 0 0"
set-cell 150 1243 2 3 "0 1 0"
set-cell 150 1243 2 5 "-1 0 0"
set-cell 150 1243 2 7 "0 -1 0"
press 148 1
)");
  EXPECT_EQ(ph.Nsym(1), 2);
  EXPECT_EQ(ph.MagMat(1), 2);
  EXPECT_EQ(ph.Coefficient_Kind(1, 1), 1);
  EXPECT_EQ(ph.Coefficient_Kind(2, 1), 1);
  EXPECT_EQ(stored_lines(), (std::vector<std::string>{"SYMM x,y,z", "BASR 1 0 0", "BASR 0 1 0", "SYMM -x,-y,z",
                                                       "BASR -1 0 0", "BASR 0 -1 0"}));
}

TEST_F(Symmetry, KindTenStoresTheCountsButNoLines) {
  user_phase();
  auto& ph = em::Phase_Tables;
  ph.Isy(1) = -2;
  ph.Mag_Symmetry_Below(1) = 1;
  ph.Nsym(1) = 2;
  ph.Cen(1) = 2;
  ph.N_Symmetry_Text_Lines(1) = 1;
  em::Symmetry_Text_Lines(1, 1) = "SYMM x,y,z";
  ph.Time_Reversal(2, 1) = -1;
  ph.Time_Reversal(3, 1) = -1;
  play([] { dlg::Edit_Symmetry(1, 10); }, R"(
expect-check 145 1248 on
expect-cell 145 1237 6 1 "1"
check-cell 145 1237 3 1 on
check-cell 145 1237 6 1 off
check 145 1248 off
set-int 145 1234 3
select-tab 148 1216 150
set-int 150 1251 1
choose-cell 150 1244 2 1 1
press 148 1
)");
  EXPECT_EQ(ph.Nsym(1), 3);
  EXPECT_EQ(ph.N_Bas(1), 1);
  EXPECT_EQ(ph.Coefficient_Kind(1, 1), 0);
  EXPECT_EQ(stored_lines(), std::vector<std::string>{"SYMM x,y,z"});
  EXPECT_EQ(ph.Time_Reversal(1, 1), -1);
  EXPECT_EQ(ph.Time_Reversal(2, 1), 1);
  EXPECT_EQ(ph.Time_Reversal(3, 1), 1);
  EXPECT_EQ(ph.Time_Reversal(4, 1), 1);  // the inversion's
}
