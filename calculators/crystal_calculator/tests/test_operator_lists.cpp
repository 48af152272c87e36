// Options [2], [7] and [10] of the space-group menu: the full list of
// operators two to a line (screen, "symoper.dat", standard error), the
// derivation symbols of generators, and a group in a new basis and origin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "calculators/crystal_calculator/operator_lists.h"
#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

using test::Run_Screen;
using test::Lines_Of;
using test::Session;

Session run(void (*screen)(), const std::string& answers) { return Run_Screen(screen, answers); }

std::vector<std::string> lines_of(const std::string& text) { return Lines_Of(text); }

// Each test in a folder of its own: the tests run at once, and two of them
// put a file and a folder under the one name symoper.dat.
class OperatorList : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::path(QV_TEST_OUTPUT_DIR) /
           ("operators_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
};

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(OperatorList, TwoOperatorsToALine) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P 1", g);
  EXPECT_EQ(Operator_List_Lines(g), std::vector<std::string>{" => SYMM(  1): x,y,z" + std::string(60, ' ')});
  symmetry::Set_SpaceGroup("P 21/c", g);
  const std::vector<std::string> four = Operator_List_Lines(g);
  ASSERT_EQ(four.size(), 2u);
  EXPECT_EQ(four[0], " => SYMM(  1): x,y,z                    => SYMM(  2): -x,y+1/2,-z+1/2           ");
  EXPECT_EQ(four[1].substr(0, 15), " => SYMM(  3): ");
  EXPECT_EQ(four[1].substr(39, 15), " => SYMM(  4): ");
  symmetry::Set_SpaceGroup("F m -3 m", g);
  const std::vector<std::string> all = Operator_List_Lines(g);
  ASSERT_EQ(all.size(), 96u);
  EXPECT_EQ(all.back().substr(0, 15), " => SYMM(191): ");
  EXPECT_EQ(all.back().substr(39, 15), " => SYMM(192): ");
  for (const std::string& line : all) EXPECT_EQ(line.size(), 80u);
}

TEST_F(OperatorList, ATextTooWideForItsHalfTakesALineOfItsOwn) {
  symmetry::SpaceGroup_Type g;
  g.Multiplicity = 3;
  g.Ops.resize(3);
  for (auto& op : g.Ops) op.Rotation = math3d::Matrix3<int>::identity();
  // x-y+z+5/6,x+y-z+5/6,-x+y+z+5/6: 30 characters.
  const int rows[3][3] = {{1, -1, 1}, {1, 1, -1}, {-1, 1, 1}};
  g.Ops[1].Rotation = math3d::Matrix3<int>::from_rows(rows);
  g.Ops[1].Translation = {5.0f / 6, 5.0f / 6, 5.0f / 6};
  const std::vector<std::string> lines = Operator_List_Lines(g);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " => SYMM(  1): x,y,z" + std::string(60, ' '));
  EXPECT_EQ(lines[1], " => SYMM(  2): x-y+z+5/6,x+y-z+5/6,-x+y+z+5/6" + std::string(35, ' '));
  EXPECT_EQ(lines[2], " => SYMM(  3): x,y,z" + std::string(60, ' '));
}

TEST_F(OperatorList, ScreenFileOrStandardError) {
  const std::string head =
      " Full list of Symmetry Operators for space group: P 21/c\n"
      " ============================================================\n"
      " General Multiplicity:    4\n\n"
      " => SYMM(  1): x,y,z                    => SYMM(  2): -x,y+1/2,-z+1/2           \n";
  // The file: an earlier one is replaced, no part file is left, no pause.
  { std::ofstream("symoper.dat") << "an earlier list\n"; }
  const Session file = run(List_Symmetry_Operators, "P 21/c\nF\n");
  EXPECT_EQ(read_file("symoper.dat").substr(0, head.size()), head);
  EXPECT_FALSE(runtime::File_Exists("symoper.dat.part"));
  EXPECT_EQ(file.console.find("Press <enter>"), std::string::npos);
  // The screen for a blank answer and for "s", with the pause.
  for (const char* choice : {"", "s"}) {
    const Session screen = run(List_Symmetry_Operators, std::string("P 21/c\n") + choice + "\n\n");
    EXPECT_NE(screen.console.find(head), std::string::npos) << choice;
    EXPECT_NE(screen.console.find(" => Press <enter> to continue ..."), std::string::npos) << choice;
  }
  const Session error = run(List_Symmetry_Operators, "P 21/c\nX\n\n");
  EXPECT_EQ(error.error.substr(0, head.size()), head);
  EXPECT_EQ(error.console.find(head), std::string::npos);
  // A refused group writes nothing.
  const Session refused = run(List_Symmetry_Operators, "231\n\n\n");
  EXPECT_EQ(refused.console.find("Full list"), std::string::npos);
}

// A folder in the file's place: the screen names the file with the
// system's reason and pauses, the folder stays and nothing is left beside it.
TEST_F(OperatorList, AFolderInTheFilesPlaceIsNamedAndStays) {
  namespace fs = std::filesystem;
  fs::remove_all("symoper.dat");
  fs::create_directories("symoper.dat/inside");
  const Session s = run(List_Symmetry_Operators, "P 21/c\nF\n\n");
  EXPECT_NE(s.console.find(" => The file symoper.dat cannot be written: Is a directory"), std::string::npos) << s.console;
  EXPECT_NE(s.console.find("Press <enter>"), std::string::npos);
  EXPECT_TRUE(fs::is_directory("symoper.dat/inside"));
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind("symoper.dat.", 0), 0u) << e.path();
  fs::remove_all("symoper.dat");
}

// The "    Symbol: " lines of option [7] on the console, in order.
std::vector<std::string> symbol_lines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : lines_of(text))
    if (line.rfind("    Symbol: ", 0) == 0) out.push_back(line);
  return out;
}

TEST(DerivationSymbols, TypedAndTabulatedGenerators) {
  const Session table = run(Show_Derivation_Symbols, "Y\nP 21/c\n\n\n0\n");
  const std::vector<std::string> p21c = {"    Symbol:       -x,y+1/2,-z+1/2   2 (0,1/2,0) 0,y,1/4",
                                         "    Symbol:       -x,-y,-z   -1 0,0,0"};
  EXPECT_EQ(symbol_lines(table.console), p21c);
  EXPECT_EQ(symbol_lines(table.log), p21c);
  // Ten typed generators, checked by hand against the tables of symmetry
  // operations.
  const std::vector<std::pair<std::string, std::string>> typed = {
      {"x,y,z", "1"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x,y+1/2,-z", "2 (0,1/2,0) 0,y,0"},
      {"x+1/2,y,-z+1/2", "a x,y,1/4"},
      {"-y,x,z+1/4", "4+ (0,0,1/4) 0,0,z"},
      {"z,x,y", "3+ x,x,x"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
      {"x-y,x,-z", "-3- 0,0,z; 0,0,0"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
  };
  std::string answers = "\n10\n";
  for (const auto& t : typed) answers += t.first + "\n";
  const Session ten = run(Show_Derivation_Symbols, answers + "\n\n0\n");
  std::vector<std::string> want;
  for (const auto& t : typed) want.push_back("    Symbol:       " + t.first + "   " + t.second);
  EXPECT_EQ(symbol_lines(ten.console), want);
  EXPECT_EQ(symbol_lines(ten.log), want);
  EXPECT_NE(ten.console.find("\n Generator: 10     : x+1/2,y+1/2,z"), std::string::npos);
}

TEST(DerivationSymbols, CountsAndUnreadableGenerators) {
  // A negative count asks nothing, writes an empty line and pauses; the log
  // has the banner of each pass.
  const Session negative = run(Show_Derivation_Symbols, "\n-2\n\n\n0\n");
  EXPECT_EQ(negative.console.find("Give the generator number"), std::string::npos);
  EXPECT_NE(negative.console.find(" \n \n => Press <enter> to continue ..."), std::string::npos);
  int banners = 0;
  for (const std::string& line : lines_of(negative.log))
    if (line == "     Derivation symbols for symmetry operations") ++banners;
  EXPECT_EQ(banners, 2);
  // A generator that does not read: its message, and no symbol.
  const Session bad = run(Show_Derivation_Symbols, "\n2\nx,y,z\nx,q,z\n\n\n0\n");
  EXPECT_TRUE(symbol_lines(bad.console).empty());
  EXPECT_TRUE(symbol_lines(bad.log).empty());
  EXPECT_NE(bad.console.find(" in operator string"), std::string::npos) << bad.console;
}

TEST(TransformSpaceGroup, RowsWithoutPromptAndFailuresReported) {
  // "0 1" is the row (0,1,0); a fourth number is ignored.
  const Session swap = run(Transform_Space_Group, "P 21/c\n0 1\n1 0 0 9\n0 0 1\n0 0 0\n\n\n");
  EXPECT_NE(swap.console.find(" Write the P Matrix (3x3)\n"), std::string::npos);
  EXPECT_NE(swap.console.find("a'=b, b'=a, c'=c"), std::string::npos) << swap.console;
  EXPECT_NE(swap.console.find("Information on Space Group"), std::string::npos);
  EXPECT_EQ(swap.log, "");
  // A line that does not read is read again.
  const Session again = run(Transform_Space_Group, "P 21/c\n1 0 0\n0 1 x\n0 1 0\n0 0 1\n0 0 0.5\n\n\n");
  EXPECT_NE(again.console.find("The variable cannot be computed as a number in GETNUM"), std::string::npos);
  EXPECT_NE(again.console.find("Origin: (0,0,1/2)"), std::string::npos) << again.console;
  // A singular P: the message, no listing.
  const Session singular = run(Transform_Space_Group, "P 21/c\n1 1 0\n1 1 0\n0 0 1\n0 0 0\n\n\n");
  EXPECT_NE(singular.console.find("Inversion Matrix Failed on: Setting_Change_NonConv\n \n => Press"),
            std::string::npos);
  EXPECT_EQ(singular.console.find("Information on Space Group"), std::string::npos);
  // A setting whose rotations are not integral cannot be copied.
  const Session half = run(Transform_Space_Group, "P 4\n1 0 0\n0 0.5 0\n0 0 1\n0 0 0\n\n\n");
  EXPECT_NE(half.console.find("No copy was possible"), std::string::npos) << half.console;
  EXPECT_EQ(half.console.find("Information on Space Group"), std::string::npos);
}

}  // namespace
}  // namespace qv::crystal_calculator
