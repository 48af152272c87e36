// Options [5] and [6] of the space-group menu: the Laue class and point group
// computed from the operators of the first setting of every IT number
// against cctbx's laue_group_type() and point_group_type() (the spacegroups
// folder's cctbx table), through the pairs of notations that name one class
// in two ways; the result line and its log copy; the comparison of two
// groups in both modes, with its failures.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "calculators/crystal_calculator/group_comparison.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

using test::Run_Screen;
using test::Lines_Of;
using test::Session;

Session run(void (*screen)(), const std::string& answers) { return Run_Screen(screen, answers); }

std::vector<std::string> lines_of(const std::string& text) { return Lines_Of(text); }

// Our names of an oriented class and cctbx's name of the class.
const std::map<std::string, std::string> cctbx_name = {
    {"m2m", "mm2"}, {"2mm", "mm2"}, {"-4m2", "-42m"}, {"-6m2", "-62m"}, {"312", "32"},  {"321", "32"},
    {"3m1", "3m"},  {"31m", "3m"},  {"-31m", "-3m"},  {"-3m1", "-3m"},
};

std::string as_cctbx(const std::string& name) {
  const auto it = cctbx_name.find(name);
  return it == cctbx_name.end() ? name : it->second;
}

TEST(LauePointGroup, ComputedClassesOfEveryTypeAgreeWithCctbx) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/spacegroups/tests/data/settings_reference.txt");
  int last = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("R\t", 0) != 0) continue;
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string x; std::getline(s, x, '\t');) f.push_back(x);
    const int number = std::stoi(f[3]);
    if (number == last) continue;
    last = number;
    const Session r = run(Show_Laue_Point_Group, f[3] + "\n\n\n");
    const std::vector<std::string> lines = lines_of(r.console);
    std::string result;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "   =========================================================") result = lines[i + 1];
    ASSERT_EQ(result.size(), 59u) << number << ": \"" << result << "\"";
    // 6 blanks, Laue class, 10 blanks, point group, 13 blanks, Laue class,
    // 10 blanks, point group.
    EXPECT_EQ(result.substr(0, 6) + result.substr(11, 10) + result.substr(26, 13) + result.substr(44, 10),
              std::string(39, ' '))
        << result;
    const std::string laue(runtime::Trim_Right(result.substr(39, 5)));
    const std::string point(runtime::Trim_Right(result.substr(54, 5)));
    EXPECT_EQ(as_cctbx(laue), f[8]) << "type " << number;
    EXPECT_EQ(as_cctbx(point), f[9]) << "type " << number;
    // The same header and result in the log.
    EXPECT_NE(r.log.find("    Laue Group   Point Group       Laue Group   Point Group\n"
                         "   =========================================================\n" +
                         result + "\n \n"),
              std::string::npos)
        << number;
  }
  EXPECT_EQ(last, 230);
}

TEST(LauePointGroup, ARefusedSymbolLogsOnlyTheTitle) {
  const Session r = run(Show_Laue_Point_Group, "231\n\n\n");
  EXPECT_EQ(r.log, " \n     Determination of the Laue class and Point Group \n"
                   " =======================================================\n"
                   " \n     Determination of the Laue class and Point Group \n"
                   " =======================================================\n");
}

// The result lines of the comparison, in order.
std::vector<std::string> results(const Session& s) {
  std::vector<std::string> out;
  for (const std::string& line : lines_of(s.console))
    if (line.find("These Space Groups are") != std::string::npos) out.push_back(line);
  return out;
}

const std::string p21c_typed = "\n2\n-x,y+1/2,-z+1/2\n-x,-y,-z\n";
const std::string pnma_table = "Y\nP n m a\n";

TEST(CompareTwoSpaceGroups, EqualAndNotEqual) {
  struct Case {
    std::string answers;
    const char* result;
  };
  const Case cases[] = {
      // Mode [1]: typed and tabulated generators of one group; two groups
      // of one Laue class.
      {"1\n" + p21c_typed + "y\nP 21/c\n\n", "  These Space Groups are EQUAL"},
      {"1\n" + p21c_typed + "Y\nP 21/m\n\n", "  These Space Groups are NOT EQUAL"},
      // Mode [2]: the second group by number, symbol in any case or Hall symbol.
      {"2\n" + pnma_table + "62\n\n", "  These Space Groups are EQUAL"},
      {"2\n" + pnma_table + "p n m a\n\n", "  These Space Groups are EQUAL"},
      {"2\n" + pnma_table + "-P 2ac 2n\n\n", "  These Space Groups are EQUAL"},
      {"2\n" + pnma_table + "P b n m\n\n", "  These Space Groups are NOT EQUAL"},
  };
  for (const Case& c : cases) {
    const Session s = run(Compare_Two_Space_Groups, c.answers + "\n");
    EXPECT_EQ(results(s), std::vector<std::string>{c.result}) << c.answers;
    EXPECT_EQ(s.log, "");
  }
}

TEST(CompareTwoSpaceGroups, FailuresStartANewPassWithoutAResult) {
  const char* failures[] = {
      "7\n\n",                                      // a wrong option
      "1\nY\nP 99/q\n\n\n",                         // an unknown symbol for the table
      "1\n\n1\nx,y,q\n\n\n",                        // a first group that does not build
      "1\n\n1\n-x,-y,-z\n\n1\nx,q,z\n\n\n",         // a second group that does not build
      "2\n\n1\n-x,-y,-z\nQ 17 z\n\n",               // a symbol found in no setting
  };
  for (const char* answers : failures) {
    const Session s = run(Compare_Two_Space_Groups, answers);
    EXPECT_TRUE(results(s).empty()) << answers << s.console;
  }
  const Session wrong = run(Compare_Two_Space_Groups, "7\n\n");
  EXPECT_NE(wrong.console.find(" OPTION:  Wrong Option\n"), std::string::npos);
  // Counts: 0 and a negative one leave the option; 12 asks for 10.
  for (const char* count : {"0", "-1"}) {
    const Session s = run(Compare_Two_Space_Groups, std::string("1\n\n") + count + "\n");
    EXPECT_EQ(s.console.find("Give the generator number"), std::string::npos);
  }
  std::string twelve = "1\n\n12\n";
  for (int i = 0; i < 10; ++i) twelve += "-x,-y,-z\n";
  const Session ten = run(Compare_Two_Space_Groups, twelve + "\n1\n-x,-y,-z\n\n\n");
  EXPECT_NE(ten.console.find(" -> Give the generator number 10: "), std::string::npos);
  EXPECT_EQ(ten.console.find(" -> Give the generator number 11: "), std::string::npos);
  EXPECT_EQ(results(ten), std::vector<std::string>{"  These Space Groups are EQUAL"});
}

}  // namespace
}  // namespace qv::crystal_calculator
