// The User Scattering Sets dialog played by script on a job in memory.
#include "editor/editor_pattern_phase_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

namespace {

void pattern(int job) {
  em::Run_Dimensions.NPATT = 1;
  em::Pattern_Tables.Job(1) = job;
}

void set(int k, const char* symbol, int kind, float f1, float f2, std::initializer_list<float> coeff) {
  auto& pt = em::Pattern_Tables;
  pt.Scat_Name(k, 1) = symbol;
  pt.Scat_Type(k, 1) = kind;
  pt.Scat_Df1(k, 1) = f1;
  pt.Scat_Df2(k, 1) = f2;
  int i = 0;
  for (float c : coeff) pt.Scat_Coeff(++i, k, 1) = c;
}

void table(int k, const char* symbol, std::initializer_list<std::pair<float, float>> points) {
  auto& pt = em::Pattern_Tables;
  set(k, symbol, 0, 0.1f, 0.2f, {});
  int m = 0;
  for (const auto& [x, y] : points) {
    ++m;
    pt.Scat_Tab_X(m, k, 1) = x;
    pt.Scat_Coeff(m, k, 1) = y;
  }
  pt.Scat_Tab_X(m + 1, k, 1) = -100.0f;
  pt.Scat_Tab_N(k, 1) = m;
}

}  // namespace

using Scattering = Dialogs;

TEST_F(Scattering, NeutronLengthKeepsKindZero) {
  pattern(1);
  em::Pattern_Tables.Nsc(1) = 1;
  set(1, "v", 0, -0.38f, 0.0f, {});
  play([] { dlg::Edit_User_Scattering(1); }, R"(
expect-text 122 1188 "1"
expect-check 122 1189 on
expect-cell 122 1193 1 1 "v"
expect-cell 122 1193 2 1 "-0.38000"
expect-cell 122 1193 3 1 ""
expect-cell 122 1193 12 1 ""
expect-state 122 1194 disabled
press 122 1
)");
  EXPECT_EQ(em::Pattern_Tables.Scat_Type(1, 1), 0);
  EXPECT_EQ(em::Pattern_Tables.Nsc(1), 1);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Scat_Df1(1, 1), -0.38f);
}

TEST_F(Scattering, RowsByTheirFilledCells) {
  pattern(0);
  auto& pt = em::Pattern_Tables;
  pt.Nsc(1) = 3;
  set(1, "Fe", 0, 0.1f, 0.2f, {11.8f, 4.76f, 7.36f, 0.31f, 3.52f, 15.35f, 2.30f, 76.9f, 1.04f});
  set(2, "Ti", 2, 0.3f, 0.4f, {});
  set(3, "O", 1, 0.0f, 0.0f, {1, 2, 3, 4, 5, 6, 7});
  play([] { dlg::Edit_User_Scattering(1); }, R"(
expect-cell 122 1193 12 1 "1.04000"
expect-cell 122 1193 4 2 ""
expect-cell 122 1193 10 3 "7.00000"
expect-cell 122 1193 11 3 ""
set-cell 122 1193 12 1 ""
set-cell 122 1193 4 2 "9"
set-cell 122 1193 11 3 "8"
set-cell 122 1193 12 3 "9"
press 122 1
expect-box "Error Message" "Format is incompatible"
answer-box ok
expect-box "Error Message" "Format is incompatible"
answer-box ok
)");
  // Rows of 11 and 4 cells keep their records; 12 cells give nine
  // coefficients and kind 0.
  EXPECT_EQ(pt.Scat_Type(1, 1), 0);
  EXPECT_FLOAT_EQ(pt.Scat_Coeff(9, 1, 1), 1.04f);
  EXPECT_EQ(pt.Scat_Type(2, 1), 2);
  EXPECT_EQ(pt.Scat_Type(3, 1), 0);
  EXPECT_FLOAT_EQ(pt.Scat_Coeff(9, 3, 1), 9.0f);
  // Two cells: symbol and Df', kind 0.
  pt.Scat_Type(3, 1) = 1;
  play([] { dlg::Edit_User_Scattering(1); }, "set-cell 122 1193 3 3 \"\"\npress 122 1\n");
  EXPECT_EQ(pt.Scat_Type(3, 1), 0);
  EXPECT_EQ(pt.Scat_Type(2, 1), 2);
  EXPECT_EQ(pt.Nsc(1), 3);
}

TEST_F(Scattering, TabulatedSetsReadBack) {
  pattern(0);
  auto& pt = em::Pattern_Tables;
  pt.Nsc(1) = -2;
  table(1, "Cu", {{0.0f, 29.0f}, {0.1f, 25.0f}, {0.2f, 20.0f}});
  table(2, "Ag", {{0.0f, 47.0f}, {0.3f, 30.0f}});
  play([] { dlg::Edit_User_Scattering(1); }, R"(
expect-check 122 1192 on
expect-state 122 1193 disabled
expect-text 122 1297 "2"
expect-cell 122 1194 1 1 "Cu"
expect-cell 122 1194 5 3 "20.00000"
expect-cell 122 1194 1 4 "Ag"
expect-cell 122 1194 4 5 "0.30000"
expect-cell 122 1194 1 6 ""
press 122 1
)");
  EXPECT_EQ(pt.Nsc(1), -2);
  EXPECT_EQ(pt.Scat_Tab_N(1, 1), 3);
  EXPECT_EQ(pt.Scat_Tab_N(2, 1), 2);
  EXPECT_FLOAT_EQ(pt.Scat_Tab_X(4, 1, 1), -100.0f);
  EXPECT_FLOAT_EQ(pt.Scat_Tab_X(3, 2, 1), -100.0f);
  EXPECT_FLOAT_EQ(pt.Scat_Coeff(2, 2, 1), 30.0f);
  EXPECT_EQ(pt.Scat_Name(2, 1).trimmed(), "Ag");
}

TEST_F(Scattering, ThirdCoefficientZeroIsATable) {
  pattern(0);
  auto& pt = em::Pattern_Tables;
  pt.Nsc(1) = 1;
  set(1, "Cu", 0, 0.1f, 0.2f, {29.0f, 25.0f, 0.0f});
  pt.Scat_Tab_X(1, 1, 1) = 0.0f;
  pt.Scat_Tab_X(2, 1, 1) = 0.1f;
  pt.Scat_Tab_N(1, 1) = 2;
  play([] { dlg::Edit_User_Scattering(1); },
       "expect-cell 122 1194 1 1 \"Cu\"\nexpect-cell 122 1194 5 2 \"25.00000\"\nexpect-text 122 1186 \"0\"\npress 122 1\n");
  EXPECT_EQ(pt.Nsc(1), -1);
}

TEST_F(Scattering, RefusalsStoreNothing) {
  pattern(0);
  auto& pt = em::Pattern_Tables;
  pt.Nsc(1) = -2;
  table(1, "Cu", {{0.0f, 29.0f}, {0.1f, 25.0f}, {0.2f, 20.0f}});
  table(2, "Ag", {{0.0f, 47.0f}, {0.3f, 30.0f}});
  // Three announced, two given; then 17 sets.
  play([] { dlg::Edit_User_Scattering(1); }, R"(
set-cell 122 1194 5 3 "21"
set-int 122 1297 3
press 122 1
expect-box "Error Message" "Input values are incorrect"
answer-box ok
set-int 122 1297 17
press 122 1
expect-box "Error Message" "A pattern holds at most 16 scattering sets: 0 + 17 were given"
answer-box ok
set-int 122 1297 2
set-cell 122 1194 4 2 "x"
press 122 1
expect-box "Error Message" "Input values are incorrect: Tabulated set 1, row 2: Sin_T/L and Value must be numbers"
answer-box ok
press 122 2
)");
  EXPECT_EQ(pt.Nsc(1), -2);
  EXPECT_FLOAT_EQ(pt.Scat_Coeff(3, 1, 1), 20.0f);
}

TEST_F(Scattering, TablesOfMoreThanFiftyNinePoints) {
  pattern(0);
  auto& pt = em::Pattern_Tables;
  pt.Nsc(1) = 0;
  std::string script = "check 122 1192 on\nset-int 122 1297 1\nset-cell 122 1194 1 1 \"Cu\"\n"
                       "set-cell 122 1194 2 1 \"0\"\nset-cell 122 1194 3 1 \"0\"\n";
  for (int r = 1; r <= 60; ++r)
    script += "set-cell 122 1194 4 " + std::to_string(r) + " \"" + std::to_string(0.01 * r) + "\"\nset-cell 122 1194 5 " +
              std::to_string(r) + " \"1\"\n";
  script += "press 122 1\nexpect-box \"Error Message\" \"Tabulated set 1 (Cu) has 60 points: a set holds at most 59\"\n"
            "answer-box ok\nset-cell 122 1194 4 60 \"\"\nset-cell 122 1194 5 60 \"\"\npress 122 1\n";
  play([] { dlg::Edit_User_Scattering(1); }, script);
  EXPECT_EQ(pt.Nsc(1), -1);
  EXPECT_EQ(pt.Scat_Tab_N(1, 1), 59);
  EXPECT_FLOAT_EQ(pt.Scat_Tab_X(60, 1, 1), -100.0f);
}

TEST_F(Scattering, CoefficientsBesideTablesAreRefused) {
  pattern(0);
  auto& pt = em::Pattern_Tables;
  pt.Nsc(1) = 1;
  set(1, "Fe", 1, 0.1f, 0.2f, {1, 2, 3, 4, 5, 6, 7});
  play([] { dlg::Edit_User_Scattering(1); }, R"(
check 122 1192 on
set-int 122 1297 1
set-cell 122 1194 1 1 "Cu"
set-cell 122 1194 2 1 "0"
set-cell 122 1194 3 1 "0"
set-cell 122 1194 4 1 "0"
set-cell 122 1194 5 1 "29"
press 122 1
expect-box "Error Message" "Scattering set 1: coefficients cannot stand beside tabulated sets (the control file reads every set of such a pattern as a table); only Df' and Df'' sets can"
answer-box ok
press 122 2
)");
  EXPECT_EQ(pt.Nsc(1), 1);
}
