// Option [9] of the space-group menu: groups from a line of generators in a
// new basis and origin, against cctbx's change_basis of the same group
// (data/gen_setting_changes.py): the "SymmOp" lines as a set of operators
// with the rotation type of their symbols, and the centring lines as a set
// of lattice points. Then the splitting of the generator line, the identity
// setting, the error passes and the columns of the operator lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "calculators/crystal_calculator/nonconv_groups.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

using test::Run_Screen;
using test::Lines_Of;
using test::Session;

Session run(const std::string& answers) { return Run_Screen(Build_NonConv_Space_Group, answers); }

std::vector<std::string> lines_of(const std::string& text) { return Lines_Of(text); }

int in_24ths(const std::string& fraction) {
  const auto slash = fraction.find('/');
  const int num = std::stoi(fraction.substr(0, slash));
  const int den = slash == std::string::npos ? 1 : std::stoi(fraction.substr(slash + 1));
  return ((num * (24 / den)) % 24 + 24) % 24;
}

// The rotation type of a geometric symbol, as cctbx numbers it: "t" and "1"
// are 1, glide and mirror letters -2, "4+" 4, "-3-" -3.
int rotation_type(const std::string& symbol) {
  std::string kind = symbol.substr(0, symbol.find(' '));
  if (kind == "t") return 1;
  if (std::isalpha(static_cast<unsigned char>(kind[0]))) return -2;
  while (kind.size() > 1 && (kind.back() == '+' || kind.back() == '-')) kind.pop_back();
  return std::stoi(kind);
}

// "SymmOp   3:  -x,y+1/2,-z+1/2    ...    Symbol: 2 (0,1/2,0) 0,y,1/4" as
// the reference writes it: 12 integers and the rotation type.
std::string op_key(const std::string& line) {
  const auto at = line.find("Symbol: ");
  const std::string text(runtime::Trim_Right(line.substr(13, at - 13)));
  math3d::Matrix3<int> r;
  math3d::Vector3<float> t{};
  symmetry::Read_SymOp_String(text, 1, r, &t);
  if (symmetry::Symmetry_Error_State.flag) return "unreadable: " + text;
  std::string key;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) key += std::to_string(r(i, j)) + " ";
  for (int i = 0; i < 3; ++i) key += std::to_string(((std::lround(t[i] * 24.0) % 24) + 24) % 24) + " ";
  return key + std::to_string(rotation_type(line.substr(at + 8)));
}

// "   Lattice centring vector #   1   (1/2,1/2,0)" as "L 12 12 0".
std::string point_key(const std::string& line) {
  std::string v = line.substr(line.find('(') + 1);
  v = v.substr(0, v.find(')'));
  std::stringstream s(v);
  std::string key = "L";
  for (std::string x; std::getline(s, x, ',');) key += " " + std::to_string(in_24ths(x));
  return key;
}

struct Case {
  std::string generators, setting;
  std::set<std::string> ops, points;
};

std::vector<Case> read_cases() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/setting_changes.txt");
  std::vector<Case> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("C\t", 0) == 0) {
      std::stringstream s(line.substr(2));
      Case c;
      std::getline(s, c.generators, '\t');
      std::getline(s, c.setting, '\t');
      cases.push_back(c);
    } else if (line[0] == 'L') {
      cases.back().points.insert(line);
    } else {
      cases.back().ops.insert(line);
    }
  }
  return cases;
}

TEST(NonConvSpaceGroup, OperatorsAndCentringInTheNewSettingAgreeWithCctbx) {
  const std::vector<Case> cases = read_cases();
  ASSERT_EQ(cases.size(), 21u);
  for (const Case& c : cases) {
    const Session s = run(c.generators + "\n\n" + c.setting + "\n\n");
    std::set<std::string> ops, points, log_ops;
    for (const std::string& line : lines_of(s.console)) {
      if (line.rfind("SymmOp", 0) == 0) ops.insert(op_key(line));
      if (line.rfind("   Lattice centring vector # ", 0) == 0) points.insert(point_key(line));
    }
    for (const std::string& line : lines_of(s.log))
      if (line.rfind("SymmOp", 0) == 0) log_ops.insert(op_key(line));
    EXPECT_EQ(ops, c.ops) << c.generators << " in " << c.setting;
    EXPECT_EQ(points, c.points) << c.generators << " in " << c.setting;
    EXPECT_EQ(log_ops, c.ops) << c.generators << " in " << c.setting;
  }
}

// The generic symbol of every operator of the 20 transformed groups names
// cctbx's rotation type (the reference's last number); a matrix with a 1/2
// entry and one of determinant 2 give the two messages.
TEST(NonConvSpaceGroup, GenericSymbolsNameCctbxsRotationTypes) {
  const std::map<std::string, int> types = {{"1", 1},     {"-1", -1},       {"2 or 21", 2}, {"m or g", -2},
                                            {"3 or 31/32", 3}, {"-3", -3},  {"4 or 41,42...", 4},
                                            {"-4", -4},   {"6 or 61,62,...", 6}, {"-6", -6}};
  int checked = 0;
  for (const Case& c : read_cases())
    for (const std::string& key : c.ops) {
      std::stringstream s(key);
      int r[9], t[3], type = 0;
      for (int& v : r) s >> v;
      for (int& v : t) s >> v;
      s >> type;
      std::string text;
      for (int i = 0; i < 3; ++i) {
        std::string coord;
        for (int j = 0; j < 3; ++j) {
          const int v = r[3 * i + j];
          if (v == 0) continue;
          if (v < 0) coord += "-";
          else if (!coord.empty()) coord += "+";
          if (std::abs(v) != 1) coord += std::to_string(std::abs(v));
          coord += "xyz"[j];
        }
        text += (i ? "," : "") + coord + "+" + std::to_string(t[i]) + "/24";
      }
      bool ok = false;
      runtime::Fixed_Text<40> symbol;
      symmetry::Get_Generic_SymOp_Symbol(text, ok, symbol.ref());
      EXPECT_TRUE(ok) << text;
      const std::string kind(symbol.view().substr(0, symbol.view().find("  [undet. loc.]")));
      ASSERT_TRUE(types.count(kind)) << text << ": " << symbol.trimmed();
      EXPECT_EQ(types.at(kind), type) << text;
      ++checked;
    }
  EXPECT_GT(checked, 200);
  bool ok = true;
  runtime::Fixed_Text<40> symbol;
  symmetry::Get_Generic_SymOp_Symbol("x/2,y,z", ok, symbol.ref());
  EXPECT_FALSE(ok);
  EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(), "The matrix corresponding to a generator has non-integer values!");
  symmetry::Get_Generic_SymOp_Symbol("2x,y,z", ok, symbol.ref());
  EXPECT_FALSE(ok);
  EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(),
            "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
}

// The Hermann-Mauguin symbol of the listed group, and whether a transformed
// listing followed.
std::string listed_symbol(const Session& s) {
  for (const std::string& line : lines_of(s.console))
    if (line.find("Hermann-Mauguin Symbol: ") != std::string::npos)
      return line.substr(line.find("Symbol: ") + 8);
  return "(none)";
}

TEST(NonConvSpaceGroup, TheGeneratorLineIsCutAtItsSemicolons) {
  // A ";" at the end changes nothing; of eleven generators the first ten
  // count (the eleventh, a 4-fold, would make the group tetragonal).
  EXPECT_EQ(listed_symbol(run("-x,y+1/2,-z+1/2;-x,-y,-z\n\n\n")), "P 1 21/c 1");
  EXPECT_EQ(listed_symbol(run("-x,y+1/2,-z+1/2;-x,-y,-z;\n\n\n")), "P 1 21/c 1");
  std::string eleven;
  for (int i = 0; i < 10; ++i) eleven += "-x,-y,-z;";
  EXPECT_EQ(listed_symbol(run(eleven + "-y,x,z\n\n\n")), "P -1");
}

TEST(NonConvSpaceGroup, TheIdentitySettingEndsAfterTheListing) {
  for (const char* setting : {"", "a,b,c;0,0,0", " a , b , c ; 0 , 0 , 0 "}) {
    const Session s = run(std::string("-x,-y,-z\n\n") + setting + "\n\n");
    EXPECT_EQ(s.console.find(" => Setting: "), std::string::npos) << setting;
    EXPECT_EQ(s.console.find("SymmOp"), std::string::npos) << setting;
    EXPECT_EQ(Calculator.input_ended, false) << setting;  // exactly two pauses were asked
  }
  // A text that only begins like the identity is a change of origin.
  const Session shifted = run("-x,-y,-z\n\na,b,c;0,0,0.25\n\n");
  EXPECT_NE(shifted.console.find("SymmOp   2:  -x,-y,-z+1/2 "), std::string::npos) << shifted.console;
}

TEST(NonConvSpaceGroup, RefusedPassesShowTheirMessageAndTheLogGetsATitleEachPass) {
  // A bad generator, then a setting without separator, then a singular one,
  // then a blank generator line: four passes.
  const Session s = run("x,y,w\n\n-x,-y,-z\n\na,b,c\n\n-x,-y,-z\n\na,a,c;0,0,0\n\n\n");
  EXPECT_NE(s.console.find(" No appropriate separator (;) is present in the input string:a,b,c\n \n => Press"),
            std::string::npos);
  EXPECT_NE(s.console.find("Inversion Matrix Failed on: Setting_Change_NonConv\n \n => Press"), std::string::npos);
  EXPECT_EQ(s.console.find(" => Setting: "), std::string::npos);
  int titles = 0;
  for (const std::string& line : lines_of(s.log))
    if (line == "                Generation of Non-standard Space Groups     ") ++titles;
  EXPECT_EQ(titles, 4);
}

TEST(NonConvSpaceGroup, TheSymbolStandsAtColumn62UnlessTheOperatorTextReachesIt) {
  const std::string short_text = "x,y,z";
  const std::string line = SymmOp_Line(1, short_text, "1");
  EXPECT_EQ(line, "SymmOp   1:  x,y," "z" + std::string(43, ' ') + "Symbol: 1");
  EXPECT_EQ(line.find("Symbol: "), 61u);
  const std::string of48(48, 'x');
  EXPECT_EQ(SymmOp_Line(12, of48, "m").find("Symbol: "), 61u);
  const std::string of50(50, 'y');
  EXPECT_EQ(SymmOp_Line(123, of50, "2"), "SymmOp 123:  " + of50 + " Symbol: 2");
}

}  // namespace
}  // namespace qv::crystal_calculator
