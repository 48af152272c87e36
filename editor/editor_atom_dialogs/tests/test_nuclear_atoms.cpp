// The nuclear atoms dialog by script: its grids as opened, the layouts of
// the thermal-factor grid, the SASH records of its own phase, the species
// cells, the buttons and what OK stores.
#include "editor/editor_atom_dialogs/tests/atom_fixture.h"

using namespace atoms_test;

namespace {
void open1() { ad::Edit_Atoms_Nuclear(1); }
void open2() { ad::Edit_Atoms_Nuclear(2); }
}  // namespace

TEST_F(Atoms, NuclearWithoutAtoms) {
  phases({0, 1}, 0);
  atom(1, "Ti", "TI", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  watch_grids = {1353};
  play(R"S(
expect-text 174 1356 "0"
expect-state 174 1353 disabled
expect-state 174 1354 disabled
expect-state 174 1355 disabled
press 174 1
)S",
       open1);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views[0].title, "Atoms Information: Phase  1  ");
  EXPECT_EQ(em::Phase_Tables.Nat(1), 0);
  EXPECT_EQ(em::Atom_Tables.Atom_Label(1).trimmed(), "Ti");  // phase 2's atom stays
}

TEST_F(Atoms, NuclearThermalLayoutsAtOpening) {
  // N_t of the two atoms; the headings of value columns 1, 11 and 13 and
  // the column count of grid 1354.
  const struct {
    int nt1, nt2;
    const char *h1, *h11, *h13;
    int columns;
  } cases[] = {
      {2, 0, "B11", "B23", " ", 14},
      {4, 4, "F1 ", "F6 ", "F7", 28},
      {2, 4, "B11/F1", "B23/F6", "F7", 28},
  };
  for (const auto& k : cases) {
    SetUp();
    phases({2}, 0);
    atom(1, "Fe", "FE", {0.1f, 0.2f, 0.3f, 0.7f, 1.0f}, {0, 0, 0, 41.0f, 0}, k.nt1);
    atom(2, "O", "O", {0.5f, 0.5f, 0.5f, 0.6f, 1.0f}, {}, k.nt2);
    value(1, 13) = 0.011f;
    code(1, 13) = 51.0f;
    watch_grids = {1353, 1354};
    watch_cells = {{1354, 1, 1}};
    std::string script;
    if (k.nt1 == 2)
      script = R"S(
expect-cell 174 1353 9 1 "0.00000"
expect-cell 174 1353 10 1 "0"
expect-state 174 1353 9 1 readonly
expect-state 174 1353 10 1 readonly
expect-cell 174 1354 1 1 "0.01100"
expect-cell 174 1354 2 1 "1"
)S";
    if (k.columns == 14) script += "expect-state 174 1354 13 1 readonly\n";
    play(script + "press 174 1\n", open1);
    ASSERT_FALSE(views.empty());
    const Grid_View& g = views[0].grids[1354];
    EXPECT_TRUE(g.enabled);
    EXPECT_EQ(g.columns, k.columns) << k.nt1 << " " << k.nt2;
    ASSERT_GE(g.headers.size(), 13u);
    EXPECT_EQ(g.headers[0], k.h1);
    EXPECT_EQ(g.headers[10], k.h11);
    EXPECT_EQ(g.headers[12], k.h13);
    EXPECT_EQ(g.rows, (k.nt1 != 0) + (k.nt2 != 0));
    EXPECT_EQ(views[0].grids[1353].row_labels[1], "Atom #  2");
    if (k.nt1 == 2) {
      EXPECT_EQ(views[0].texts["colour 1354:1:1"], std::to_string(Blue));
      // The anisotropic atom's Biso is read back as shown: 0, not refined.
      EXPECT_EQ(value(1, 4), 0.0f);
      EXPECT_EQ(code(1, 4), 0.0f);
      EXPECT_FLOAT_EQ(value(1, 13), 0.011f);
      EXPECT_EQ(code(1, 13), 51.0f);
    }
  }
}

TEST_F(Atoms, NuclearSashRecordsOfTheirOwnPhase) {
  // Phase 1 holds a SASH atom (record 1); phase 2 an isotropic atom and two
  // SASH atoms (records 2 "ylmp" with N 3 and 3 "klj " with N 2).
  phases({1, 3}, 0);
  em::Job_Controls.N_Sash = 3;
  auto rec = [](int r, const char* name, int n) {
    auto& e = em::Job_Tables.Sash_Table(r);
    e.Name = name;
    e.N_Terms = n;
    for (int t = 0; t < n; ++t)
      for (int q = 0; q < 3; ++q) e.Terms[t][q] = 10 * r + t + q;
    for (int i = 0; i < 3; ++i) e.Matrix[i][i] = 1.0f;
  };
  rec(1, "ylmp", 2);
  rec(2, "ylmp", 3);
  rec(3, "klj ", 2);
  atom(1, "S1", "SASH", {}, {}, 4);
  em::Atom_Tables.Spc(1) = 1;
  atom(2, "Fe", "FE");
  atom(3, "S2", "SASH", {}, {}, 4);
  em::Atom_Tables.Spc(3) = 2;
  atom(4, "S3", "SASH", {}, {}, 4);
  em::Atom_Tables.Spc(4) = 3;
  watch_grids = {1355};
  play(R"S(
expect-rows 174 1355 6
expect-cell 174 1355 1 1 "Spherical"
expect-cell 174 1355 6 1 "3"
expect-cell 174 1355 7 1 "l"
expect-cell 174 1355 8 1 "20"
expect-cell 174 1355 10 3 "24"
expect-state 174 1355 10 1 enabled
expect-state 174 1355 11 1 readonly
expect-state 174 1355 1 2 readonly
expect-cell 174 1355 7 5 "j"
expect-state 174 1355 7 6 readonly
expect-state 174 1355 8 6 readonly
set-cell 174 1355 8 1 "7"
set-cell 174 1355 6 4 "15"
press 174 1
expect-box "Error Message" "Some cells are undefined (III)"
answer-box ok
)S",
       open2);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views[0].grids[1355].row_labels[0], "Atom #  2");
  EXPECT_EQ(views[0].grids[1355].row_labels[3], "Atom #  3");
  // Record 2 (the phase's first SASH atom) takes the edit; record 1, of
  // phase 1, is untouched.
  EXPECT_EQ(em::Job_Tables.Sash_Table(2).Terms[0][0], 7);
  EXPECT_EQ(em::Job_Tables.Sash_Table(1).Terms[0][0], 10);
  // "N. Coeff." stops at 12: the klj atom's empty index cells past its two
  // are then undefined.
  EXPECT_EQ(em::Job_Tables.Sash_Table(3).N_Terms, 12);
  EXPECT_EQ(em::Atom_Tables.Spc(4), 3);
}

TEST_F(Atoms, NuclearSpeciesOnlyForBondValencePhases) {
  const struct {
    int jdi;
    const char* key;
    const char* state;
  } cases[] = {{3, "BVS", "enabled"}, {4, "BVS", "enabled"}, {0, "BVS", "readonly"}, {3, "   ", "readonly"}};
  for (const auto& k : cases) {
    SetUp();
    phases({1}, 0);
    em::Phase_Tables.Jdi(1) = k.jdi;
    em::Phase_Tables.Bvs_Keyword(1) = k.key;
    atom(1, "Fe", "FE", {0, 0, 0, 0, 1});
    em::Atom_Tables.Spc(1) = 2;
    const bool editable = std::string(k.state) == "enabled";
    play(std::string("expect-state 174 1353 14 1 ") + k.state + "\n" +
             (editable ? "set-cell 174 1353 14 1 \"5\"\n" : "") + "press 174 1\n",
         open1);
    EXPECT_EQ(em::Atom_Tables.Spc(1), editable ? 5 : 2) << k.jdi << k.key;
  }
}

TEST_F(Atoms, NuclearOptionsRebuildTheThermalGridFromTheModel) {
  phases({2, 1}, 0);
  atom(1, "Fe", "FE", {0.1f, 0.1f, 0.1f, 0.5f, 1.0f});
  atom(2, "O", "O", {0.2f, 0.2f, 0.2f, 0.6f, 1.0f}, {0, 0, 0, 31.0f, 0});
  atom(3, "Ti", "TI");
  for (int k = 1; k <= 6; ++k) value(2, 12 + k) = 0.001f * k;
  for (int k = 1; k <= 14; ++k) value(1, 18 + k) = 0.1f * k;
  watch_grids = {1354};
  play(R"S(
choose-cell 174 1353 13 2 2
expect-state 174 1354 enabled
expect-rows 174 1354 1
expect-cell 174 1354 11 1 "0.00600"
expect-cell 174 1353 9 2 "0.00000"
choose-cell 174 1353 13 1 3
expect-rows 174 1354 2
expect-cell 174 1354 27 1 "1.40000"
expect-state 174 1354 15 2 readonly
press 174 1
)S",
       open1);
  ASSERT_GE(views.size(), 3u);
  const Grid_View& mixed = views.back().grids[1354];
  EXPECT_EQ(mixed.columns, 28);
  EXPECT_EQ(mixed.headers[0], "B11/F1");
  EXPECT_EQ(mixed.headers[12], "F 7");
  EXPECT_EQ(mixed.row_labels[1], "Atom #  2");
  EXPECT_EQ(em::Atom_Tables.N_type(1), 4);
  EXPECT_EQ(em::Atom_Tables.N_type(2), 2);
  EXPECT_EQ(value(2, 4), 0.0f);
  EXPECT_EQ(code(2, 4), 0.0f);
  EXPECT_FLOAT_EQ(value(2, 18), 0.006f);
  EXPECT_FLOAT_EQ(value(1, 32), 1.4f);
  EXPECT_EQ(em::Atom_Tables.Atom_Label(3).trimmed(), "Ti");
}

TEST_F(Atoms, NuclearUndefinedCellsAndButtons) {
  phases({2}, 0);
  atom(1, "Fe", "FE", {0.1f, 0.2f, 0.3f, 0.5f, 1.0f}, {21.0f, 0, 0, 0, 0});
  atom(2, "O", "O", {0.4f, 0.4f, 0.4f, 0.6f, 1.0f});
  // Refine Positions ticks x, y, z of every row; OK gives the new ones 1
  // and keeps 21.0.
  play("press 174 1269\nexpect-cell 174 1353 4 2 \"1\"\npress 174 1\n", open1);
  EXPECT_EQ(code(1, 1), 21.0f);
  EXPECT_EQ(code(1, 2), 1.0f);
  EXPECT_EQ(code(2, 3), 1.0f);
  EXPECT_EQ(code(2, 4), 0.0f);
  // Fix All clears every box; an empty cell of row 1 stops the reading
  // with the box, so row 2's edit is not stored.
  SetUp();
  phases({2}, 0);
  atom(1, "Fe", "FE", {0.1f, 0.2f, 0.3f, 0.5f, 1.0f}, {21.0f, 0, 0, 0, 0});
  atom(2, "O", "O", {0.4f, 0.4f, 0.4f, 0.6f, 1.0f});
  play(R"S(
press 174 1343
expect-cell 174 1353 4 1 "0"
set-cell 174 1353 5 1 ""
set-cell 174 1353 3 2 "0.9"
press 174 1
expect-box "Error Message" "Some cells are undefined (II)"
answer-box ok
)S",
       open1);
  EXPECT_EQ(code(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(value(1, 2), 0.2f);  // the empty cell leaves the value
  EXPECT_FLOAT_EQ(value(2, 1), 0.4f);
}

TEST_F(Atoms, NuclearKindChangeWithTheSameRowCount) {
  // One anisotropic atom made a form-factor atom: one thermal row before
  // and after, but the row now needs the fourteen form-factor columns.
  phases({1}, 0);
  atom(1, "Fe", "FE", {0.1f, 0.2f, 0.3f, 0.5f, 1.0f}, {}, 2);
  for (int k = 1; k <= 14; ++k) value(1, 18 + k) = 0.5f * k;
  watch_grids = {1354};
  play(R"S(
choose-cell 174 1353 13 1 3
expect-rows 174 1354 1
expect-cell 174 1354 27 1 "7.00000"
press 174 1
)S",
       open1);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.back().grids[1354].columns, 28);
  EXPECT_EQ(views.back().grids[1354].headers[0], "F 1");
  EXPECT_EQ(em::Atom_Tables.N_type(1), 4);
  EXPECT_FLOAT_EQ(value(1, 32), 7.0f);
}
