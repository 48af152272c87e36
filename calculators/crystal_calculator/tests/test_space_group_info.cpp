// The complete listing of option [1] of the space-group menu, read back from
// the console, against cctbx's groups: for the first setting of every IT
// number and for every Hall symbol of the settings table, the listed
// operators equal cctbx's space_group(hall).all_ops() as sets (rotation,
// translation modulo 1 in 24ths), and the multiplicity and centrosymmetry
// agree. The reference is the spacegroups folder's cctbx table
// (library/spacegroups/tests/data/gen_settings_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/space_group_menu.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

struct Reference_Row {
  int row = 0;
  std::string hall;
  int number = 0;
  int order = 0;
  bool centric = false;
  std::set<std::string> ops;
};

std::vector<Reference_Row> read_reference() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/spacegroups/tests/data/settings_reference.txt");
  std::vector<Reference_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("R\t", 0) == 0) {
      std::vector<std::string> f;
      std::stringstream s(line);
      for (std::string x; std::getline(s, x, '\t');) f.push_back(x);
      Reference_Row r;
      r.row = std::stoi(f.at(1));
      r.hall = f.at(2);
      r.number = std::stoi(f.at(3));
      r.order = std::stoi(f.at(4));
      r.centric = f.at(6) == "1";
      rows.push_back(r);
    } else {
      rows.back().ops.insert(line);
    }
  }
  return rows;
}

// An operator text as the reference writes it: the rotation row by row, then
// the translation in 24ths reduced to 0..23.
std::string op_key(const std::string& text) {
  math3d::Matrix3<int> r;
  math3d::Vector3<float> t{};
  symmetry::Read_SymOp_String(text, 1, r, &t);
  if (symmetry::Symmetry_Error_State.flag) return "unreadable: " + text;
  std::string key;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) key += std::to_string(r(i, j)) + " ";
  for (int i = 0; i < 3; ++i) {
    const long k = std::lround(t[i] * 24.0);
    key += std::to_string(((k % 24) + 24) % 24) + (i < 2 ? " " : "");
  }
  return key;
}

struct Listing {
  std::set<std::string> ops;
  int multiplicity = -1;
  std::string centrosymmetry;
  std::string log;
};

// Option [1] run on one answer: the symbol, the Enter of the pause, then a
// blank answer that leaves the option.
Listing run_option(const std::string& symbol) {
  runtime::Connect_Unit_To_Memory(5, symbol + "\n\n\n");
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(Log_Unit);
  Reset_Calculator_State();
  Calculator.log_open = true;
  Show_Space_Group_Info();
  Listing out;
  out.log = runtime::Memory_Unit_Output(Log_Unit);
  std::stringstream s(runtime::Memory_Unit_Output(6));
  for (std::string line; std::getline(s, line);) {
    if (line.rfind(" => SYMM(", 0) == 0) {
      const auto start = line.find("): ") + 3;
      const auto end = line.find("Symbol:");
      out.ops.insert(op_key(std::string(runtime::Trim_Right(line.substr(start, end - start)))));
    } else if (line.find("General multiplicity:") != std::string::npos) {
      out.multiplicity = std::stoi(line.substr(line.find(':') + 1));
    } else if (line.find("Centrosymmetry:") != std::string::npos) {
      out.centrosymmetry = line.substr(line.find(':') + 2);
    }
  }
  runtime::Reset_All_Units();
  return out;
}

void expect_listing_of(const Reference_Row& ref, const std::string& answer) {
  const Listing got = run_option(answer);
  EXPECT_EQ(got.ops, ref.ops) << "answer \"" << answer << "\", row " << ref.row;
  EXPECT_EQ(got.multiplicity, ref.order) << answer;
  EXPECT_EQ(got.centrosymmetry.rfind("Centric", 0) == 0, ref.centric) << answer << ": " << got.centrosymmetry;
  EXPECT_EQ(got.centrosymmetry.rfind("Acentric", 0) == 0, !ref.centric) << answer << ": " << got.centrosymmetry;
  // The log receives the same listing.
  EXPECT_NE(got.log.find(" => List of all Symmetry Operators and Symmetry Symbols"), std::string::npos) << answer;
}

TEST(SpaceGroupInfo, FirstSettingOfEveryNumberAgreesWithCctbx) {
  const std::vector<Reference_Row> rows = read_reference();
  ASSERT_EQ(rows.size(), 612u);
  int last = 0;
  for (const Reference_Row& r : rows) {
    if (r.number == last) continue;
    last = r.number;
    expect_listing_of(r, std::to_string(r.number));
  }
  EXPECT_EQ(last, 230);
}

// Three Hall symbols of c-unique settings are also the short
// Hermann-Mauguin symbols of the b-unique ones, and the question looks up the
// Hermann-Mauguin symbols first: typed at the screen they give the b-unique
// group.
struct Hm_First {
  const char* answer;
  const char* hall_listed;
};
constexpr Hm_First hm_first[] = {{"P 2", "P 2y"}, {"A 2", "A 2y"}, {"I 2", "I 2y"}};

TEST(SpaceGroupInfo, EveryTabulatedHallSymbolAgreesWithCctbx) {
  const std::vector<Reference_Row> rows = read_reference();
  for (const Reference_Row& r : rows) {
    const Reference_Row* expected = &r;
    for (const Hm_First& h : hm_first) {
      if (r.hall != h.answer) continue;
      for (const Reference_Row& other : rows)
        if (other.hall == h.hall_listed) expected = &other;
      ASSERT_NE(expected, &r) << h.hall_listed;
    }
    expect_listing_of(*expected, r.hall);
  }
}

TEST(SpaceGroupInfo, RefusedSymbolsWriteTheirMessageAndNothingToTheLog) {
  for (const char* answer : {"0", "231", "Q 9 z"}) {
    runtime::Connect_Unit_To_Memory(5, std::string(answer) + "\n\n\n");
    runtime::Connect_Unit_To_Memory(6);
    runtime::Connect_Unit_To_Memory(Log_Unit);
    Reset_Calculator_State();
    Calculator.log_open = true;
    Show_Space_Group_Info();
    const std::string console = runtime::Memory_Unit_Output(6);
    EXPECT_EQ(runtime::Memory_Unit_Output(Log_Unit), "") << answer;
    EXPECT_EQ(console.find("Information on Space Group"), std::string::npos) << answer;
    if (std::string(answer) != "Q 9 z")
      EXPECT_NE(console.find(" Space Group (HM/Hall/Num):  Number of Space Group out of limits\n \n => Press <enter> to continue ..."),
                std::string::npos)
          << console;
    runtime::Reset_All_Units();
  }
}

}  // namespace
}  // namespace qv::crystal_calculator
