// The solution files line by line for the layouts of the phase types: the
// heading with the solution's cost, the phase lines, the atoms of the
// solution with codewords formed from the numbers and multipliers (which
// the tables keep, 15 and -12.5 among them), betas and form factors; the
// three classes of rigid-body labels; the magnetic layouts; the MAGDOM
// lines rewritten from the domain set; Nvk -1 written back as -1.
#include "refinement/searches/solution_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/searches/tests/search_fixture.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace st = search_test;
namespace fs = std::filesystem;

namespace {

// Fills small phases into the run tables, has Write_Config_Phase_Pcr write their solution files
// and compares the lines read back with literal text. The fixture gives each test an empty current
// folder, fresh tables, the file code sol and two solutions, so output lands in sol.so1 and
// sol.so2. A test must fill the phase and atom tables before it calls the writer. Some tests also
// look at the tables afterwards, because the writer moves atom values and rewrites command lines
// there. A file that cannot be opened reads back as no lines, which fails the comparison or the
// size check.
std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Each test writes its files in a folder of its own: CTest runs the tests of
// this program side by side.
class SolutionFiles : public ::testing::Test {
 protected:
  fs::path home_, dir_;
  // The starting folder is kept in home_ before the change of folder, because the tests use
  // relative file names and TearDown has to find its way back. The scratch folder is cleared
  // first, so files left by an interrupted run cannot satisfy a check.
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = home_ / (std::string("scratch_solution_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    st::Fresh();
    tables::Run_File_Names.File_Code() = "sol";
    for (int k = 1; k <= 9; ++k) fs::remove("sol.so" + std::to_string(k));
    auto& J = tables::Job_Controls;
    // Two solutions give two files. Their costs differ so that the heading tells which solution a
    // file belongs to: 3.50 in sol.so1, 7.25 in sol.so2.
    J.Nsolu = 2;
    dimensions::Solution_Costs[1] = 3.5f, dimensions::Solution_Costs[2] = 7.25f;
  }
  // Goes back to the starting folder before deleting the scratch one, as some systems refuse to
  // remove the current folder. With the error_code overload a failed deletion does not throw.
  void TearDown() override {
    st::Release();
    fs::current_path(home_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void name(int p, const char* n, const char* group) {
    auto& ph = tables::Phase_Tables(p);
    ph.Name = n;
    ph.Spg_Symbol = group;
  }
};

TEST_F(SolutionFiles, NuclearAtomsWithBetasFormFactorsAndUntouchedMultipliers) {
  st::Phase(1, 2, 2.0f);
  name(1, "Two atoms", "P 1");
  auto& ph = tables::Phase_Tables(1);
  ph.Atom_Term_Level = 1;
  auto& a1 = tables::Atom_Tables(1);
  a1.N_t = 2;
  // Slots 13 to 18 are the six betas, 0.001 in slot 13 up to 0.006 in slot 18, all different so
  // that swapped columns would show.
  for (int s = 13; s <= 18; ++s) a1.Value[static_cast<std::size_t>(s)] = 0.001f * static_cast<float>(s - 12);
  auto& a2 = tables::Atom_Tables(2);
  a2.N_t = 4;
  // Slots 19 to 32 are the fourteen form-factor values, expected as two rows of seven with a
  // codeword row under each.
  for (int s = 19; s <= 32; ++s) a2.Value[static_cast<std::size_t>(s)] = 0.5f;
  // The arguments are atom, slot, number and multiplier. A codeword is 10 x number + |multiplier|,
  // with the sign of the multiplier: number 3 with -12.5 gives -42.50, number 4 with 15 gives
  // 55.00. Both atoms use number 1 for x, the second with -1, so the two x values move in opposite
  // directions.
  st::Refine_Atom(1, 1, 1);
  st::Refine_Atom(2, 1, 1, -1.0f);
  st::Refine_Atom(1, 2, 3, -12.5f);
  st::Refine_Atom(1, 3, 4, 15.0f);
  st::Limit(1, 1, 0.0f, 1.0f);
  auto& R = dimensions::Refinement_Arrays;
  // The first index is the parameter number, the second the solution: x of the first atom is 0.25
  // in sol.so1 and 0.35 in sol.so2.
  R.SOLUC(1, 1) = 0.25f, R.SOLUC(1, 2) = 0.35f;
  searches::Write_Config_Phase_Pcr(1);
  const auto f = lines("sol.so2");
  // The whole file is compared, trailing blanks included: the title is padded to 164 characters,
  // here 9 + 155.
  const std::vector<std::string> want = {
      "!",
      "!  Data for PHASE number:   1  ==> Current R_Bragg:     7.25",
      "Two atoms" + std::string(155, ' '),
      "!",
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More",
      "   2   0   0 0.0 0.0 0.0   0   0   0   0   0        0.00   0   0   0",
      "!",
      "P 1                      <--Space group symbol",
      "!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes",
      "!      beta11   beta22   beta33   beta12   beta13   beta23  /Codes",
      "A1     X       0.35000  0.20000  0.30000  0.00000  1.00000   0   0   2",
      "                 11.00   -42.50    55.00     0.00     0.00",
      "      0.00100  0.00200  0.00300  0.00400  0.00500  0.00600",
      "         0.00     0.00     0.00     0.00     0.00     0.00",
      "A2     X      -0.05000  0.20000  0.30000  0.00000  1.00000   0   0   4",
      "                -11.00     0.00     0.00     0.00     0.00",
      "! Form-factor refinable parameters",
      "      0.50000  0.50000  0.50000  0.50000  0.50000  0.50000  0.50000",
      "         0.00     0.00     0.00     0.00     0.00     0.00     0.00",
      "      0.50000  0.50000  0.50000  0.50000  0.50000  0.50000  0.50000",
      "         0.00     0.00     0.00     0.00     0.00     0.00     0.00",
  };
  EXPECT_EQ(f, want);
  // Solution 2 moved the tied x by -(0.35 - 0.1); solution 1, written last,
  // by -(0.25 - 0.35). The numbers and multipliers are what they were.
  EXPECT_FLOAT_EQ(a1.Value[1], 0.25f);
  // Traced through, the second x starts at 0.2, falls by 0.25 to the -0.05000 seen in sol.so2,
  // then rises by 0.1 to 0.05. The shifts add up, so this value depends on the order in which the
  // solutions are written.
  EXPECT_NEAR(a2.Value[1], 0.05f, 1e-6f);
  EXPECT_EQ(lines("sol.so1")[1], "!  Data for PHASE number:   1  ==> Current R_Bragg:     3.50");
  EXPECT_FALSE(fs::exists("sol.so3"));
  // The tables are checked apart from the text because 55.00 could equally come from number 5 with
  // multiplier 5; the file alone would not show that number 4 and multiplier 15 were kept.
  EXPECT_EQ(a1.Code[2], -12.5f);
  EXPECT_EQ(a1.Code[3], 15.0f);
  EXPECT_EQ(a1.Number[3], 4);
}

// Small displacement parameters keep five significant figures: a beta of
// a long axis (1.5234e-4) does not become 0.00015, a Biso of 0.012345 not
// 0.01234; values that F9.5 holds whole keep their text.
TEST_F(SolutionFiles, SmallBetasAndBisoKeepFiveFigures) {
  st::Phase(1, 1, 2.0f);
  name(1, "Long axis", "P 1");
  tables::Phase_Tables(1).Atom_Term_Level = 1;
  auto& a = tables::Atom_Tables(1);
  a.N_t = 2;
  a.Value[4] = 0.012345f;
  const float betas[6] = {1.5234e-4f, 2.5e-6f, 3.4567e-3f, -1.2345e-5f, 0.0f, 0.01f};
  for (int s = 13; s <= 18; ++s) a.Value[static_cast<std::size_t>(s)] = betas[s - 13];
  searches::Write_Config_Phase_Pcr(1);
  const auto f = lines("sol.so1");
  // Finds the atom line by its label. The codewords stand on the next line and the betas on the
  // one after, hence k + 2; if the label is missing, k ends at f.size() and the assertion stops
  // the test before any indexing.
  std::size_t k = 0;
  while (k < f.size() && f[k].rfind("A1 ", 0) != 0) ++k;
  ASSERT_LT(k + 2, f.size());
  std::istringstream head(f[k].substr(6));
  std::string typ;
  float x = 0, y = 0, z = 0, biso = 0;
  head >> typ >> x >> y >> z >> biso;
  // The tolerance is half a unit of the fifth figure. A Biso cut to 0.01234 would be off by 5e-6,
  // ten times too much.
  EXPECT_NEAR(biso, 0.012345f, 0.5e-6f) << f[k];
  std::istringstream line(f[k + 2]);
  for (int s = 0; s < 6; ++s) {
    float b = 1.0f;
    ASSERT_TRUE(line >> b) << f[k + 2];
    // The tolerance is relative, so it shrinks with the beta: about 7.6e-9 for 1.5234e-4, where
    // 0.00015 would miss by 2.3e-6. For the zero beta it is 0 and the value must read back
    // exactly. Reading with >> also demands that wider numbers stay separated by blanks.
    EXPECT_NEAR(b, betas[s], 0.5e-4f * std::fabs(betas[s])) << "beta " << s + 1 << ": " << f[k + 2];
  }
  EXPECT_NE(f[k + 2].find("  0.01000"), std::string::npos) << f[k + 2];
}

TEST_F(SolutionFiles, RigidBodyLabelsTakeTheirThreeLayouts) {
  st::Phase(1, 3, 2.0f);
  name(1, "Rigid", "P 1");
  tables::Phase_Tables(1).Jbt = 4;
  // Apart from x, the three atoms differ only in their labels, so the label alone selects the
  // layout: C1 gets the full two-line form, O just the common columns, C2 the integers and three
  // more values.
  const char* labels[] = {"C1", "O", "C2"};
  for (int a = 1; a <= 3; ++a) {
    auto& at = tables::Atom_Tables(a);
    at.Label = labels[a - 1];
    at.Typ = "C";
    at.Vek = 0;
    at.Atom_Comment = "#conn";
    // Slot s holds 0.5 x (s - 5), which lets each printed number be traced to its slot: 0.50000
    // under P6 is slot 6 and 5.50000 is slot 16. For C2 the integers 1 1 2 match slots 6 to 8
    // (0.5, 1.0, 1.5) rounded to the nearest whole number.
    for (int s = 6; s <= 16; ++s) at.Value[static_cast<std::size_t>(s)] = 0.5f * static_cast<float>(s - 5);
  }
  searches::Write_Config_Phase_Pcr(1);
  const auto f = lines("sol.so1");
  const std::vector<std::string> want = {
      "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc",
      "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND",
      "C1     C       0.10000  0.20000  0.30000  0.00000  1.00000  0.50000  1.00000  1.50000  0  #conn",
      "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
      "      2.00000  2.50000  3.00000  3.50000  4.00000  4.50000  5.00000  5.50000     0     0",
      "         0.00     0.00     0.00     0.00     0.00     0.00     0.00",
      "O      C       0.20000  0.20000  0.30000  0.00000  1.00000                      0  0  0  0  #conn",
      "                  0.00     0.00     0.00     0.00     0.00",
      "C2     C       0.30000  0.20000  0.30000  0.00000  1.00000           1   1   2         0  #conn",
      "                  0.00     0.00     0.00     0.00     0.00",
      "      2.00000  2.50000  3.00000",
      "         0.00     0.00     0.00",
  };
  // Without this check a short file would put the start of the tail before f.begin(). Only the
  // tail is compared here, as the phase heading is covered by other tests.
  ASSERT_GE(f.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(f.end() - static_cast<long>(want.size()), f.end()), want);
}

TEST_F(SolutionFiles, MagneticLayoutsDomainLinesAndOppositeVectors) {
  st::Phase(1, 1, 2.0f);
  name(1, "Magnetic", "P -1");
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 1;
  ph.Isy = -2;
  // The table counts both vectors of an opposite pair. With the Y flag the count 2 has to appear
  // as -1 in the Nvk column.
  ph.Nvk = 2;
  ph.Nvk_Opposites = "Y";
  ph.Magnetic_Group_Lines = 1;
  ph.Magnetic_Group_Text = {runtime::Fixed_Text<256>("SYMM x,y,z")};
  ph.Command_Count = 4;
  // The MAXS line between the MAGDOM lines and the lower-case keyword test the pairing: only
  // MAGDOM lines advance the domain, so command 4 takes domain 3. The text before the colon keeps
  // its case and spacing, while the old 0.3 11.0 after it gives way to 0.25000 51.00.
  ph.Command_Lines[1] = "MAGDOM  1 0 0  0 1 0  0 0 1 : 0.3 11.0";
  ph.Command_Lines[2] = "magdom  -1 0 0  0 -1 0  0 0 -1 : 0.3 21.0";
  ph.Command_Lines[3] = "MAXS 2";
  ph.Command_Lines[4] = "MAGDOM  1 0 0  0 1 0  0 0 1 : 0.4 0.0";
  ph.Domain_Set_Index = 1;
  auto& set = tables::Magnetic_Domain_Sets[1];
  set.nd = 3;
  set.Population[1][0] = 0.25f, set.Population[2][0] = 0.35f, set.Population[3][0] = 0.4f;
  // Domain populations form codewords as atoms do: number 5 with 1 gives 51.00, number 6 with -1
  // gives -61.00. Domain 3 is given no number and is expected with 0.00.
  set.Population_Number[1][0] = 5, set.Population_Code[1][0] = 1.0f;
  set.Population_Number[2][0] = 6, set.Population_Code[2][0] = -1.0f;
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.Nsym = 1, sym.Cen = 2, sym.Laue_Class_Number = 1, sym.MagMat = 1;
  auto& at = tables::Atom_Tables(1);
  at.Mag = 1, at.Vek = 1;
  for (int s = 6; s <= 15; ++s) at.Value[static_cast<std::size_t>(s)] = 0.1f * static_cast<float>(s);
  // Slot 12 is the magnetic phase, printed last although it is stored before slots 13 to 15. That
  // is why 1.20000 follows 1.500 and its codeword -71.00 ends the row below.
  st::Refine_Atom(1, 12, 7, -1.0f);
  searches::Write_Config_Phase_Pcr(1);
  const auto f = lines("sol.so1");
  // Command lines are padded to 132 characters, the title to 164.
  const std::vector<std::string> want = {
      "!",
      "!  Data for PHASE number:   1  ==> Current R_Bragg:     3.50",
      "Magnetic" + std::string(156, ' '),
      "!",
      "COMMANDS",
      "MAGDOM  1 0 0  0 1 0  0 0 1 :   0.25000   51.00" + std::string(85, ' '),
      "magdom  -1 0 0  0 -1 0  0 0 -1 :   0.35000  -61.00" + std::string(82, ' '),
      "MAXS 2" + std::string(126, ' '),
      "MAGDOM  1 0 0  0 1 0  0 0 1 :   0.40000    0.00" + std::string(85, ' '),
      "END COMMANDS",
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More",
      "   1   0   0 0.0 0.0 0.0   1   0  -2   0   0        0.00  -1   0   0",
      "!",
      "P -1                     <--Space group symbol",
      "!Nsym Cen Laue MagMat",
      "   1   2   1   1",
      "SYMM x,y,z",
      "!",
      "!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      C1      C2      C3",
      "!       C4     C5     C6      C7      C8      C9     MagPh",
      "A1     X     1  1  0.10000 0.20000 0.30000 0.00000 1.00000   0.600   0.700   0.800",
      "                      0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00",
      "     0.900   1.000   1.100   1.300   1.400   1.500 1.20000",
      "      0.00    0.00    0.00    0.00    0.00    0.00  -71.00",
  };
  EXPECT_EQ(f, want);
  // The rewritten line must also be stored in the command table, not just in the file.
  EXPECT_EQ(std::string(ph.Command_Lines[2].trimmed()), "magdom  -1 0 0  0 -1 0  0 0 -1 :   0.35000  -61.00");
  EXPECT_EQ(at.Code[12], -1.0f);
}

TEST_F(SolutionFiles, Jbt10AtomsAndNoFileWithoutSolutions) {
  st::Phase(1, 1, 2.0f);
  name(1, "Jbt10", "P 1");
  tables::Phase_Tables(1).Jbt = 10;
  auto& at = tables::Atom_Tables(1);
  // With N_t 3 and Mag 1 the atom needs both blocks: slots 6 to 12 fill the seven MagPar columns
  // and slots 13 to 18 the six betas.
  at.N_t = 3, at.Mag = 1, at.Vek = 0;
  for (int s = 6; s <= 18; ++s) at.Value[static_cast<std::size_t>(s)] = 0.1f;
  st::Refine_Atom(1, 6, 2);
  searches::Write_Config_Phase_Pcr(1);
  const auto f = lines("sol.so1");
  const std::vector<std::string> want = {
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type",
      "!Line below:Codes",
      "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh",
      "!Line below:Codes or...",
      "!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes",
      "A1     X         1  0    0.10000   0.20000   0.30000   0.00000   1.00000    3",
      "                            0.00      0.00      0.00      0.00      0.00",
      "   0.10000   0.10000   0.10000   0.10000   0.10000   0.10000   0.10000 <-MagPar",
      "     21.00      0.00      0.00      0.00      0.00      0.00      0.00",
      "   0.10000   0.10000   0.10000   0.10000   0.10000   0.10000 <-Betas",
      "      0.00      0.00      0.00      0.00      0.00      0.00",
  };
  ASSERT_GE(f.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(f.end() - static_cast<long>(want.size()), f.end()), want);
  // The files of the first call are removed, so that sol.so1 can exist at the last check only if
  // the call with no solutions wrote it.
  for (int k = 1; k <= 2; ++k) fs::remove("sol.so" + std::to_string(k));
  tables::Job_Controls.Nsolu = 0;
  searches::Write_Config_Phase_Pcr(1);
  EXPECT_FALSE(fs::exists("sol.so1"));
}

}  // namespace
