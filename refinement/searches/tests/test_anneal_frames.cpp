// The annealing's scene and frames line by line: the scene's atom lines at
// fixed columns with the comment cut before BOND (a CONN part kept, the two
// later lines overlapping) and DARKGREEN found before GREEN; a colour name
// with text after it within nine columns not recognised; the crystal frame
// labelled in the first frame only; a magnetic frame with a coordinate of
// 1.0 folded into the cell and its phase, the header once per phase, and a
// cone phase (Jbt 5) with the identity alone.
#include "refinement/searches/anneal_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/searches/tests/search_fixture.h"

using namespace qv;
namespace st = search_test;

namespace {

std::vector<std::string> unit_lines(int unit) {
  std::vector<std::string> v;
  std::string all = runtime::Memory_Unit_Output(unit), l;
  for (char c : all) {
    if (c == '\n') {
      v.push_back(l);
      l.clear();
    } else {
      l += c;
    }
  }
  if (!l.empty()) v.push_back(l);
  return v;
}

class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    st::Fresh();
    searches::Reset_Frame_File();
  }
  void TearDown() override { st::Release(); }
};

TEST_F(Frames, SceneCutsCommentsAndTurnsColoursIntoComponents) {
  st::Phase(1, 2, 2.0f);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 6;
  auto& cell = tables::Phase_Cell[1];
  cell.Lengths = {5.0f, 6.0f, 7.0f};
  cell.Angles = {90.0f, 90.0f, 120.0f};
  auto& a1 = tables::Atom_Tables(1);
  a1.Label = "Fe1", a1.Typ = "FE";
  a1.Value[1] = 0.25f, a1.Value[2] = -0.5f, a1.Value[3] = 12.125f;
  a1.Atom_Comment = "#Fe CONN Fe O 0 2.5 COLOR DARKGREEN BOND Fe O 1.0 2.2";
  auto& a2 = tables::Atom_Tables(2);
  a2.Label = "O1", a2.Typ = "O";
  a2.Atom_Comment = "# oxygen COLOR RED 0.5";
  runtime::Connect_Unit_To_Memory(30);
  searches::Write_Anneal_Scene(1);
  const auto f = unit_lines(30);
  const std::vector<std::string> want = {
      "!Title: Current Structure output by Simulated Annealing",
      "SPACEG P 1" + std::string(70, ' '),
      "CELL      5.00000     6.00000     7.00000      90.000      90.000     120.000" + std::string(3, ' '),
      "box -0.29 1.29  -0.31 1.31 -0.25 1.25",
      "Atom Fe1    FE   0.25000    -0.5000      12.1250  Fe CONN Fe O 0 2.5 COLOR  0.00 0.39 0.00 1.00",
      "Atom O1     O    0.20000     0.20000     0.30000   oxygen COLOR RED 0.5",
      "BOND Fe O 1.0 2.2" + std::string(80 - 53, ' '),
      "CONN Fe O 0 2.5 COLOR DARKGREEN BOND Fe O 1.0 2.2" + std::string(80 - 53, ' '),
  };
  EXPECT_EQ(f, want);
  runtime::Close_Unit(30);
  // No atoms, no scene.
  ph.Nat = 0;
  runtime::Connect_Unit_To_Memory(30);
  searches::Write_Anneal_Scene(1);
  EXPECT_EQ(runtime::Memory_Unit_Output(30), "");
  runtime::Close_Unit(30);
}

TEST_F(Frames, CrystalFramesCarryLabelsInTheFirstFrameOnly) {
  st::Phase(1, 1, 2.0f, 0, "P -1");
  auto& a = tables::Atom_Tables(1);
  a.Label = "C1", a.Typ = "C";
  a.Value[1] = 0.125f, a.Value[2] = 0.25f, a.Value[3] = 1.375f;
  runtime::Connect_Unit_To_Memory(97);
  searches::Write_Snl_Frame(1, 0, 97);
  searches::Write_Snl_Frame(1, 0, 97);
  const auto f = unit_lines(97);
  const std::vector<std::string> want = {
      "   ",
      "    0.12500000    0.25000000    0.37500000          C     C1        ",
      "    0.87500000    0.75000000    0.62500000          C     C1        ",
      "   ",
      "    0.12500000    0.25000000    0.37500000                          ",
      "    0.87500000    0.75000000    0.62500000                          ",
  };
  EXPECT_EQ(f, want);
  runtime::Close_Unit(97);
}

TEST_F(Frames, MagneticFrameFoldsACoordinateOfOneIntoThePhase) {
  st::Phase(1, 1, 2.0f);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 1;
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.5f, 0.0f, 0.0f};
  auto& a = tables::Atom_Tables(1);
  a.Label = "Mn1", a.Typ = "MN";
  a.N_t = 1, a.Vek = 1;
  a.Value[1] = 1.0f, a.Value[2] = 0.25f, a.Value[3] = 0.5f;
  a.Value[6] = 2.0f, a.Value[12] = 0.1f;
  runtime::Connect_Unit_To_Memory(97);
  searches::Write_Snl_Magnetic_Frame(1, 0, 97);
  searches::Write_Snl_Magnetic_Frame(1, 0, 97);
  const auto f = unit_lines(97);
  const std::vector<std::string> want = {
      "MULT   1  1",
      "SYMM " + std::string(ph.Space_Group.Op_Texts[0].view()),
      "     1",
      "ATOM Mn1         0.00000     0.25000     0.50000     MN  ",
      "Sk_j           2.00000     0.00000     0.00000     0.00000     0.00000     0.00000 -0.40000",
      "     1",
      "ATOM Mn1         0.00000     0.25000     0.50000     MN  ",
      "Sk_j           2.00000     0.00000     0.00000     0.00000     0.00000     0.00000 -0.40000",
  };
  EXPECT_EQ(f, want);
  runtime::Close_Unit(97);
  // A cone phase: the identity alone, one ATOM line per atom.
  searches::Reset_Frame_File();
  st::Phase(1, 1, 2.0f, 0, "P -1");
  ph.Jbt = 5;
  tables::Atom_Tables(1).N_t = 1;
  tables::Phase_Symmetry_Tables(1).Cen = 2;
  tables::Phase_Cell[1].Angles = {90.0f, 90.0f, 90.0f};
  runtime::Connect_Unit_To_Memory(97);
  searches::Write_Snl_Magnetic_Frame(1, 0, 97);
  const auto g = unit_lines(97);
  ASSERT_GE(g.size(), 3u);
  EXPECT_EQ(g[0], "MULT   1  2");
  int atoms = 0;
  for (const auto& l : g) atoms += l.rfind("ATOM ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(atoms, 1);
  runtime::Close_Unit(97);
}

}  // namespace
