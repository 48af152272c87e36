// The refinable vector into the model: the cell constraints of the crystal
// systems, fixed cells, the fraction of the last phase, |Qdamp|, refused
// cells, and value mode right after the set-up.
#include <gtest/gtest.h>

#include "pdf/pdf_engine/tests/lsq_job.h"

namespace qv::pdf_engine::testing {
namespace {

void job(const std::vector<Phase_In>& phases) {
  Pattern_In p;
  p.npts = 50;
  p.rmin = 1.0f;
  p.step = 0.1f;
  setup_job(p, phases);
  start_codes();
}

Phase_In of(const char* group, std::array<float, 6> cell) {
  Phase_In ph;
  ph.group = group;
  ph.cell = cell;
  ph.atoms = {{"Fe1", "Fe", 0.1f, 0.2f, 0.3f, 1, 0.5f}};
  return ph;
}

rc::Global_Param_Type& entry(int i) { return Pdf_Global_Params.Params[static_cast<std::size_t>(i - 1)]; }
float& value_of(int code) { return rc::Refinable_Vector.Vector_Values[static_cast<std::size_t>(code - 1)]; }

TEST(PdfModelVector, CellConstraintsOfTheCrystalSystems) {
  auto& run = prd::Pdf_Run_Data;
  {  // Cubic with only a: b = c = a and right angles whatever the list held.
    job({of("F m -3 m", {4, 4, 4, 90, 90, 90})});
    const int a = free_global(Phase_Param_Index(1, Ph_A));
    entry(Phase_Param_Index(1, Ph_B)).Value = 3;
    entry(Phase_Param_Index(1, Ph_Gamma)).Value = 80;
    value_of(a) = 4.2f;
    Vector_To_Pdf_Model("v");
    EXPECT_EQ(run.cells[0].Lengths, (cell::Vector3{4.2f, 4.2f, 4.2f}));
    EXPECT_EQ(run.cells[0].Angles, (cell::Vector3{90, 90, 90}));
    EXPECT_EQ(entry(Phase_Param_Index(1, Ph_B)).Value, 4.2f);
  }
  {  // Hexagonal with a and c: b = a, gamma 120 even from another input.
    job({of("P 63/m m c", {3, 3, 5, 90, 90, 119})});
    const int a = free_global(Phase_Param_Index(1, Ph_A));
    free_global(Phase_Param_Index(1, Ph_C));
    value_of(a) = 3.1f;
    Vector_To_Pdf_Model("v");
    EXPECT_EQ(run.cells[0].Lengths, (cell::Vector3{3.1f, 3.1f, 5}));
    EXPECT_EQ(run.cells[0].Angles, (cell::Vector3{90, 90, 120}));
    EXPECT_NEAR(Cell_Angle_Cos[0][2], -0.5f, 1e-6f);
    EXPECT_NEAR(Cell_Angle_Sin[0][2], 0.8660254f, 1e-6f);
  }
  {  // Monoclinic with a blank setting: the angles as they are.
    job({of("P 1 21/c 1", {5, 6, 7, 91, 100, 92})});
    run.groups[0].Setting_Choice = "";
    const int b = free_global(Phase_Param_Index(1, Ph_Beta));
    value_of(b) = 101;
    Vector_To_Pdf_Model("v");
    EXPECT_EQ(run.cells[0].Angles, (cell::Vector3{91, 101, 92}));
    // With its setting letter b: alpha = gamma = 90.
    run.groups[0].Setting_Choice = "b1";
    Vector_To_Pdf_Model("v");
    EXPECT_EQ(run.cells[0].Angles, (cell::Vector3{90, 101, 90}));
  }
  {  // Every cell entry fixed: the cell and the tables stay as they were.
    job({of("P 1", {5, 6, 7, 80, 85, 95})});
    free_global(Pattern_Param_Index(1, Pt_Scale));
    entry(Phase_Param_Index(1, Ph_A)).Value = 9;
    Cell_Angle_Cos[0] = {7, 7, 7};
    Vector_To_Pdf_Model("v");
    EXPECT_EQ(run.cells[0].Lengths, (cell::Vector3{5, 6, 7}));
    EXPECT_EQ(Cell_Angle_Cos[0], (std::array<float, 3>{7, 7, 7}));
  }
}

TEST(PdfModelVector, FractionsQdampAndRefusedCells) {
  auto& run = prd::Pdf_Run_Data;
  job({of("P 1", {5, 5, 5, 90, 90, 90})});
  run.phases[0].xfract = 0.4f;
  Vector_To_Pdf_Model("v");
  EXPECT_EQ(run.phases[0].xfract, 1.0f);  // one phase: 1 at every call
  Phase_In a = of("P 1", {5, 5, 5, 90, 90, 90}), b = a;
  a.fraction = 0.5f;
  job({a, b});
  const int f = free_global(Phase_Param_Index(1, Ph_Fraction));
  const int d = free_global(Pattern_Param_Index(1, Pt_Qdamp));
  value_of(f) = 0.3f;
  value_of(d) = -0.05f;
  Vector_To_Pdf_Model("v");
  EXPECT_FLOAT_EQ(run.phases[1].xfract, 0.7f);
  EXPECT_EQ(run.patterns[0].qdamp, 0.05f);
  // A negative length, and one so short that the translations would not
  // end: the phase keeps its cell and the model says so.
  const int l = free_global(Phase_Param_Index(2, Ph_A));
  for (float bad : {-1.0f, 1.0e-5f}) {
    value_of(l) = bad;
    Vector_To_Pdf_Model("v");
    EXPECT_TRUE(Pdf_Model_Refused) << bad;
    EXPECT_EQ(run.cells[1].Lengths, (cell::Vector3{5, 5, 5})) << bad;
  }
  value_of(l) = 5.5f;
  Vector_To_Pdf_Model("v");
  EXPECT_FALSE(Pdf_Model_Refused);
  EXPECT_EQ(run.cells[1].Lengths[0], 5.5f);
}

TEST(PdfModelVector, ValueModeAfterTheSetUpKeepsTheModel) {
  auto& run = prd::Pdf_Run_Data;
  Phase_In ph;
  ph.group = "P 42/m n m";
  ph.cell = {4.594f, 4.594f, 2.959f, 90, 90, 90};
  ph.atoms = {{"Ti1", "Ti", 0, 0, 0, 1, 0.4f, true, {0.0066f, 0.0066f, 0.0042f, 0.0003f, 0, 0}},
              {"O1", "O", 0.3048f, 0.3048f, 0, 1, 0.5f}};
  Pattern_In p;
  p.npts = 10;
  setup_job(p, {ph});
  run.cfl_lines.N_Lines = 3;
  run.cfl_lines.Lines = {runtime::Fixed_Text<256>("GVARY scalef cell"), runtime::Fixed_Text<256>("VARY xyz O1"),
                         runtime::Fixed_Text<256>("VARY all Ti1")};
  run.restr_given = {false};
  run.restr_lines = {{}};
  bool ok = false;
  std::string out;
  ASSERT_EQ(run_caught([&] { Read_Lsq_Setup(ok, std::nullopt, nullptr, nullptr); }, out), -1) << out;
  ASSERT_GT(rc::Refinable_Vector.Vector_Count, 5);
  const auto asym = run.asym_atoms[0].Atoms;
  const auto cellat = run.cell_atoms[0].Atoms;
  const cell::Cell_Type cl = run.cells[0];
  Vector_To_Pdf_Model("v");
  ASSERT_EQ(run.asym_atoms[0].Atoms.size(), asym.size());
  for (std::size_t i = 0; i < asym.size(); ++i) {
    EXPECT_EQ(run.asym_atoms[0].Atoms[i].X, asym[i].X);
    EXPECT_EQ(run.asym_atoms[0].Atoms[i].Occ, asym[i].Occ);
    EXPECT_EQ(run.asym_atoms[0].Atoms[i].Biso, asym[i].Biso);
    EXPECT_EQ(run.asym_atoms[0].Atoms[i].U, asym[i].U);
  }
  ASSERT_EQ(run.cell_atoms[0].Atoms.size(), cellat.size());
  for (std::size_t j = 0; j < cellat.size(); ++j) EXPECT_EQ(run.cell_atoms[0].Atoms[j].X, cellat[j].X);
  EXPECT_EQ(run.cells[0].Lengths, cl.Lengths);
  EXPECT_EQ(run.cells[0].GD, cl.GD);
  // A moved asymmetric unit gives the cell atoms of the super-cell builder.
  const int x = run.asym_atoms[0].Atoms[1].X_Code[0];
  ASSERT_GT(x, 0);
  value_of(x) = 0.31f;
  Vector_To_Pdf_Model("v");
  EXPECT_EQ(run.asym_atoms[0].Atoms[1].X[1], 0.31f);
  atoms::Atom_Site_List_Type expect;
  prd::Generate_Supercell_Atoms(1, run.asym_atoms[0], run.groups[0], run.phases[0], expect);
  ASSERT_EQ(expect.Atoms.size(), run.cell_atoms[0].Atoms.size());
  for (std::size_t j = 0; j < expect.Atoms.size(); ++j) {
    EXPECT_EQ(run.cell_atoms[0].Atoms[j].X, expect.Atoms[j].X);
    EXPECT_EQ(run.cell_atoms[0].Atoms[j].U, expect.Atoms[j].U);
  }
}

}  // namespace
}  // namespace qv::pdf_engine::testing
