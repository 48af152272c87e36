// Option [8] of the space-group menu: the four conversions in their order,
// each with its pause, nothing in the log, and a conversion that fails
// shown by its message rather than by a listing of the unconverted group.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "calculators/crystal_calculator/setting_conversions.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

using test::Run_Screen;
using test::Lines_Of;
using test::Session;

Session run(const std::string& answers) { return Run_Screen(Convert_Group_Settings, answers); }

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

// The conversions of every first setting in one compact record each: the
// group, the code, the applied and inverse texts and the operators listed,
// as option [8] prints them. The committed record was checked by
// check_setting_options.py: each applied text, taken as x' = M x + m and
// applied with numpy to cctbx's operators of the group, gives the listed
// operators, and the inverse text undoes it.
TEST(ConvertGroupSettings, EveryFirstSettingAsTheCommittedCheckedRecord) {
  std::string all;
  for (int n = 1; n <= 230; ++n) {
    const Session s = run(std::to_string(n) + "\n\n\n\n\n\n");
    std::istringstream lines(s.console);
    std::string code, record, hall;
    auto flush = [&] {
      if (!record.empty()) all += std::to_string(n) + " | " + hall + " | " + code + record + "\n";
      record.clear();
    };
    for (std::string line; std::getline(lines, line);) {
      if (hall.empty() && line.rfind(" =>             Hall Symbol: ", 0) == 0) {
        hall = runtime::Trim_Right(line.substr(29));
      } else if (line.rfind(" IT -> ", 0) == 0) {
        flush();
        code = line.substr(7, 2);
      } else if (line.find("           Applied Transformation: ") == 1) {
        record += " | " + std::string(runtime::Trim_Right(line.substr(36)));
      } else if (line.find("Inverse of Applied Transformation: ") == 1) {
        record += " | " + std::string(runtime::Trim_Right(line.substr(36))) + " |";
      } else if (!record.empty()) {
        for (std::size_t at = line.find(" => SYMM("); at != std::string::npos; at = line.find(" => SYMM(", at + 1)) {
          const std::size_t from = line.find("): ", at) + 3, to = line.find(' ', from);
          record += " " + line.substr(from, to == std::string::npos ? std::string::npos : to - from);
        }
      }
    }
    flush();
  }
  if (const char* out = std::getenv("QV_SETTING_OPTIONS_OUT")) std::ofstream(out) << all;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/setting_options.txt");
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(all, kept.str());
}

}  // namespace
}  // namespace qv::crystal_calculator
