// Options [3] and [4] of the space-group menu: groups and Hall symbols from
// the International Tables generators of the 230 types (against cctbx, see
// data/gen_generator_halls.py) and from typed generators, with the
// console and log lines, the counts and the answers kept between calls.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "calculators/crystal_calculator/groups_from_generators.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

using test::Run_Screen;
using test::Lines_Of;
using test::Session;

Session run(void (*option)(), const std::string& answers, bool fresh = true) {
  return Run_Screen(option, answers, fresh);
}

std::vector<std::string> lines_of(const std::string& text) { return Lines_Of(text); }

// What follows `key` on the first line holding it, trailing blanks dropped.
std::string after(const std::string& text, const std::string& key) {
  for (const std::string& line : lines_of(text)) {
    const auto at = line.find(key);
    if (at != std::string::npos) return std::string(runtime::Trim_Right(line.substr(at + key.size())));
  }
  return "(no line with \"" + key + "\")";
}

std::string generator_line(int i, const std::string& text) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d", i);
  return "  => Generator #" + std::string(number) + ": " + runtime::Fixed_Text<30>(text).str();
}

TEST(HallSymbolFromGenerators, TheTablesGeneratorsOfEveryTypeGiveAHallSymbolOfTheirGroup) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/generator_halls.txt");
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++rows;
    std::stringstream fields(line);
    std::string number, generators, hall;
    std::getline(fields, number, '\t');
    std::getline(fields, generators, '\t');
    std::getline(fields, hall, '\t');
    const Session s = run(Hall_Symbol_From_Generators, "Y\n" + number + "\n\n");
    // The 16-character symbol (with a leading blank when it begins with no
    // "-" and is short enough), whole.
    EXPECT_EQ(runtime::Trim_Right(runtime::Adjust_Left(after(s.console, "   Calculated Hall Symbol : "))), hall) << "type " << number;
    // The generator lines, each piece of the table text with its leading
    // blank, on the console and in the log.
    std::vector<std::string> want;
    std::stringstream pieces(generators);
    int i = 0;
    for (std::string g; std::getline(pieces, g, ';');) {
      if (i == 0) g.insert(0, " ");  // the blank after the colon of the entry
      want.push_back(generator_line(++i, g));
    }
    std::vector<std::string> console, log;
    // The first line follows the prompt of the question.
    for (const std::string& l : lines_of(s.console))
      if (l.find("  => Generator #") != std::string::npos) console.push_back(l.substr(l.find("  => Generator #")));
    for (const std::string& l : lines_of(s.log))
      if (l.rfind("  => Generator #", 0) == 0) log.push_back(l);
    EXPECT_EQ(console, want) << "type " << number;
    EXPECT_EQ(log, want) << "type " << number;
    EXPECT_EQ(runtime::Trim_Right(runtime::Adjust_Left(after(s.log, "  Calculated Hall Symbol : "))), hall) << "type " << number;
  }
  EXPECT_EQ(rows, 230);
}

TEST(HallSymbolFromGenerators, TypedGeneratorsOfP21cGiveTheirLinesInTheLog) {
  const Session s = run(Hall_Symbol_From_Generators, "\n2\n-x,y+1/2,-z+1/2\n-x,-y,-z\n\n");
  EXPECT_EQ(after(s.console, "   Calculated Hall Symbol : "), "-P 2ybc");
  EXPECT_EQ(s.log, " \n Space Group generated from the set of generators:\n" + generator_line(1, "-x,y+1/2,-z+1/2") +
                       "\n" + generator_line(2, "-x,-y,-z") + "\n  Calculated Hall Symbol : -P 2ybc         \n");
}

TEST(HallSymbolFromGenerators, AnswersOfTheTableQuestion) {
  // "y" and "yes" choose the table; a number or a symbol names the group.
  for (const char* answers : {"y\nP 21/c\n\n", "yes\n14\n\n", "Y\n  P 21/c\n\n"}) {
    const Session s = run(Hall_Symbol_From_Generators, answers);
    EXPECT_EQ(after(s.console, "   Calculated Hall Symbol : "), "-P 2ybc") << answers;
  }
  // An unknown group: the table's message after " => ", trailing blanks
  // kept, an empty line and the pause; nothing in the log.
  const Session bad = run(Hall_Symbol_From_Generators, "Y\n231\n\n\n0\n");
  runtime::Fixed_Text<150> message(" Error in the symbol or number of the space group");
  EXPECT_NE(bad.console.find(" => " + message.str() + "\n \n \n => Press <enter> to continue ..."), std::string::npos)
      << bad.console;
  EXPECT_EQ(bad.log, "");
}

TEST(GroupsFromGenerators, CountsOfTypedGenerators) {
  // 0 and a negative count go back to the menu with nothing written; a count
  // of 12 asks for 10 generators.
  for (const char* count : {"0", "-3"}) {
    const Session s = run(Space_Group_From_Generators, std::string("\n") + count + "\n");
    EXPECT_EQ(s.log, "") << count;
    EXPECT_EQ(s.console.find("Information on Space Group"), std::string::npos) << count;
    EXPECT_EQ(s.console.find("Give the generator number"), std::string::npos) << count;
  }
  std::string answers = "\n12\n";
  for (int i = 0; i < 10; ++i) answers += "x,y,z\n";
  const Session ten = run(Space_Group_From_Generators, answers + "\n");
  EXPECT_NE(ten.console.find(" -> Give the generator number 10: "), std::string::npos);
  EXPECT_EQ(ten.console.find(" -> Give the generator number 11: "), std::string::npos);
  EXPECT_NE(ten.log.find(generator_line(10, "x,y,z")), std::string::npos);
  // A count given over blank lines and after an unreadable answer.
  const Session later = run(Space_Group_From_Generators, "\n\n\nten\n1\n-x,-y,-z\n\n");
  EXPECT_EQ(after(later.console, "Hermann-Mauguin Symbol: "), "P -1");
}

TEST(GroupsFromGenerators, ATypedGroupIsNotLabelledWithAnEarlierTableSymbol) {
  const Session table = run(Space_Group_From_Generators, "Y\nP 21/c\n\n");
  EXPECT_EQ(after(table.console, "Hermann-Mauguin Symbol: "), "P 1 21/c 1");
  const Session typed = run(Space_Group_From_Generators, "\n1\n-x,-y,-z\n\n", false);
  EXPECT_EQ(after(typed.console, "Hermann-Mauguin Symbol: "), "P -1");
  EXPECT_EQ(after(typed.log, "Hermann-Mauguin Symbol: "), "P -1");
  // The answers of the option are kept between its calls.
  EXPECT_EQ(Calculator.group_from_generators.symbol, "P 21/c");
  EXPECT_EQ(Calculator.group_from_generators.generators[0], "-x,-y,-z");
}

TEST(GroupsFromGenerators, GeneratorTextsAreCutAt30AndRefusedOnesWriteNothingToTheLog) {
  const Session cut = run(Space_Group_From_Generators, "\n1\n-x,-y,-z                      junk beyond 30\n\n");
  EXPECT_EQ(after(cut.console, "Hermann-Mauguin Symbol: "), "P -1");
  const Session bad = run(Space_Group_From_Generators, "\n1\nx,y,w\n\n\n0\n");
  EXPECT_EQ(bad.log, "");
  EXPECT_EQ(bad.console.find("Information on Space Group"), std::string::npos);
  EXPECT_NE(bad.console.find(" => Press <enter> to continue ..."), std::string::npos);
}

}  // namespace
}  // namespace qv::crystal_calculator
