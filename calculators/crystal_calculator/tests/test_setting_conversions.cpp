// Option [8] of the space-group menu: the four conversions in their order,
// each with its pause, nothing in the log, and a conversion that fails
// shown by its message rather than by a listing of the unconverted group.
#include <gtest/gtest.h>

#include <string>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/setting_conversions.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

struct Session {
  std::string console, log;
};

Session run(const std::string& answers) {
  Reset_Calculator_State();
  runtime::Connect_Unit_To_Memory(5, answers);
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(Log_Unit);
  Calculator.log_open = true;
  Convert_Group_Settings();
  Session s{runtime::Memory_Unit_Output(6), runtime::Memory_Unit_Output(Log_Unit)};
  runtime::Reset_All_Units();
  return s;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ConvertGroupSettings, FourConversionsInOrderWithFivePauses) {
  const Session s = run("F m -3 m\n\n\n\n\n\n");
  EXPECT_EQ(count(s.console, " => Press <enter> to continue ..."), 5);
  const auto ml = s.console.find("\n IT -> ML\n"), ko = s.console.find("\n IT -> KO\n"),
             za = s.console.find("\n IT -> ZA\n"), bc = s.console.find("\n IT -> BC\n");
  ASSERT_NE(bc, std::string::npos);
  EXPECT_LT(ml, ko);
  EXPECT_LT(ko, za);
  EXPECT_LT(za, bc);
  // Bradley & Cracknell take the primitive cell of F; the line holds the
  // full 35 characters of the text.
  EXPECT_NE(s.console.find("\n            Applied Transformation: -x+y+z,x-y+z,x+y-z                 \n"),
            std::string::npos);
  EXPECT_NE(s.console.find("\n Inverse of Applied Transformation: y/2+z/2,x/2+z/2,x/2+y/2            \n"),
            std::string::npos);
  // Each conversion lists its own copy of the group in the IT setting: five
  // listings, and ML of F m -3 m keeps the IT operators.
  EXPECT_EQ(count(s.console, "Information on Space Group: "), 5);
  EXPECT_EQ(s.log, "");
}

TEST(ConvertGroupSettings, BlankRefusedAndFailedConversions) {
  EXPECT_EQ(count(run("\n").console, "IT -> "), 0);
  const Session refused = run("231\n\n\n");
  EXPECT_NE(refused.console.find("Number of Space Group out of limits"), std::string::npos);
  EXPECT_EQ(count(refused.console, "IT -> "), 0);
  // A group not in the IT setting of its type: the conversions that cannot
  // be made show their message and no listing.
  const Session failed = run("I 1 2/a 1\n\n\n\n\n\n");
  EXPECT_EQ(count(failed.console, " => Press <enter> to continue ..."), 5);
  const int messages = count(failed.console, "Select_Setting_Option: ");
  EXPECT_GT(messages, 0);
  EXPECT_EQ(count(failed.console, "Information on Space Group: "), 5 - messages);
}

}  // namespace
}  // namespace qv::crystal_calculator
