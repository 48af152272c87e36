// Reflection conditions found by trial: all 530 reference settings against
// cctbx's absence test on the same trials (tests/data/reflection_
// conditions.txt), the counts of tests, and byte-exact listings.
#include "library/structure/reflection_conditions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using reflections::Condition_Family;
using symmetry::SpaceGroup_Type;

namespace {

// ASSERT_ macros cannot be used in a function that returns a value, so a failed lookup is reported
// here with its symbol and the caller goes on with whatever group came back. A null mode leaves
// the choice of lookup to Set_SpaceGroup's defaults.
SpaceGroup_Type group_of(std::string_view symbol, const char* mode = nullptr) {
  SpaceGroup_Type g;
  if (mode)
    symmetry::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, mode);
  else
    symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << symbol;
  return g;
}

std::vector<int> numbers(const SpaceGroup_Type& g, Condition_Family f) {
  return reflections::Search_Reflection_Conditions(g, f).numbers;
}

// A lone "-" stands for a family with no conditions. Otherwise the numbers are read until
// extraction fails, so "9 15" gives {9, 15}.
std::vector<int> parse_numbers(const std::string& s) {
  std::vector<int> out;
  if (s == "-") return out;
  std::istringstream in(s);
  for (int n; in >> n;) out.push_back(n);
  return out;
}

// Four lines open each family in a listing: a blank, the title, the rule and another blank. The
// Listings test builds on this count of four.
std::vector<std::string> header(const std::string& title, int rule) {
  return {"", "  " + title, " " + std::string(static_cast<std::size_t>(rule), '-'), ""};
}

}  // namespace

TEST(ReflectionConditions, EverySettingMatchesCctbx) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/reflection_conditions.txt");
  ASSERT_TRUE(in.good());
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream ls(line);
    // getline yields no further field after a tab that ends the line, so an empty last column
    // would leave four fields. The "-" placeholder keeps the count at five.
    for (std::string w; std::getline(ls, w, '\t');) f.push_back(w);
    ASSERT_EQ(f.size(), 5u) << line;
    // The second column is looked up in mode "HAL". The first column is not compared; it only
    // counts towards the five fields and appears in failure messages with the whole line.
    const SpaceGroup_Type g = group_of(f[1], "HAL");
    EXPECT_EQ(numbers(g, Condition_Family::Integral), parse_numbers(f[2])) << line;
    EXPECT_EQ(numbers(g, Condition_Family::Zonal), parse_numbers(f[3])) << line;
    EXPECT_EQ(numbers(g, Condition_Family::Serial), parse_numbers(f[4])) << line;
    ++n;
  }
  // Without the total, a data file cut short or holding only comment lines would pass.
  EXPECT_EQ(n, 530);
}

TEST(ReflectionConditions, NumberOfAbsenceTests) {
  // The integral count is the same 7476 for each of these groups, so only the zonal and serial
  // counts are tabulated. Those two depend on the symmetry: P -1 needs no serial test at all.
  const struct {
    const char* symbol;
    int zonal, serial;
  } cases[] = {
      {"P -1", 234, 0},      {"P 21/c", 954, 18},   {"P n m a", 1332, 18}, {"P 4/m m m", 1358, 28},
      {"R -3 m", 702, 14},   {"P -3", 702, 14},     {"P 6/m", 702, 24},    {"P 63/m m c", 702, 24},
      {"F m -3 m", 2544, 66},
  };
  for (const auto& c : cases) {
    const SpaceGroup_Type g = group_of(c.symbol);
    EXPECT_EQ(reflections::Search_Reflection_Conditions(g, Condition_Family::Integral).num_tests, 7476) << c.symbol;
    EXPECT_EQ(reflections::Search_Reflection_Conditions(g, Condition_Family::Zonal).num_tests, c.zonal) << c.symbol;
    EXPECT_EQ(reflections::Search_Reflection_Conditions(g, Condition_Family::Serial).num_tests, c.serial) << c.symbol;
  }
  // Texts that match no gate only reduce the tests.
  SpaceGroup_Type g = group_of("P n m a");
  // With both texts unknown the zonal tests of P n m a fall from 1332 to 234, the figure P -1 has
  // above, and the serial tests from 18 to 0.
  g.Crystal_System = "Unknown";
  g.Lattice_Symbol = "xP";
  EXPECT_EQ(reflections::Search_Reflection_Conditions(g, Condition_Family::Zonal).num_tests, 234);
  EXPECT_EQ(reflections::Search_Reflection_Conditions(g, Condition_Family::Serial).num_tests, 0);
  // A default-constructed group must give an empty list, not a list of conditions that hold for
  // want of any symmetry to test.
  EXPECT_EQ(reflections::Search_Reflection_Conditions(SpaceGroup_Type{}, Condition_Family::Integral).numbers,
            std::vector<int>{});
}

TEST(ReflectionConditions, TheTextTable) {
  reflections::Init_Condition_Texts();
  ASSERT_TRUE(reflections::Condition_Texts_Ready());
  // Entries are numbered from 1 to 58 and padded with blanks to a fixed 80 characters, which is
  // why most comparisons below trim them first.
  for (int n = 1; n <= 58; ++n) EXPECT_EQ(reflections::Reflection_Condition_Texts(n).size(), 80u) << n;
  // 0 and 59 are the nearest numbers outside the table. A lookup there must return normally and
  // not read past either end.
  EXPECT_EQ(reflections::Reflection_Condition_Texts(0), "");
  EXPECT_EQ(reflections::Reflection_Condition_Texts(59), "");
  for (auto [a, b] : {std::pair{25, 28}, {26, 32}, {27, 36}})
    EXPECT_EQ(reflections::Reflection_Condition_Texts(a), reflections::Reflection_Condition_Texts(b));
  EXPECT_EQ(runtime::Trim_Right(reflections::Reflection_Condition_Texts(1)), "(h k l)    h+k=2n : xy0 centred face (C)");
  // This text fills all 80 characters, so it is compared untrimmed.
  EXPECT_EQ(reflections::Reflection_Condition_Texts(33),
            "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)");
  EXPECT_EQ(runtime::Trim_Right(reflections::Reflection_Condition_Texts(58)),
            "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)");
}

// The listings of the worked examples; the found numbers were checked with
// cctbx, and P 1 and P 1 21/c 1 are compared line by line.
TEST(ReflectionConditions, Listings) {
  int n = 0;
  std::vector<std::string> lines;
  reflections::Find_Reflection_Conditions(group_of("P 1"), n, lines);
  std::vector<std::string> want;
  for (auto [title, rule, none] :
       {std::tuple{">>> Integral reflections conditions for centred lattices:", 58, "no general reflection condition"},
        {">>> Zonal reflections conditions for glide planes:", 51, "no zonal reflection condition"},
        {">>> Serial reflections conditions for screw axes:", 51, "no serial reflection condition"}}) {
    for (const std::string& h : header(title, rule)) want.push_back(h);
    want.push_back(std::string("      =====>>> ") + none);
  }
  // Each of the three families prints four header lines and one "no ... condition" line, so 3 * (4
  // + 1) = 15.
  EXPECT_EQ(n, 15);
  EXPECT_EQ(lines, want);

  // The same n and lines are passed again. The exact comparison below holds only if the call
  // replaces the P 1 listing and does not append to it.
  reflections::Find_Reflection_Conditions(group_of("P 1 21/c 1"), n, lines);
  std::vector<std::string> p21c;
  for (const std::string& h : header(">>> Integral reflections conditions for centred lattices:", 58)) p21c.push_back(h);
  p21c.push_back("      =====>>> no general reflection condition");
  for (const std::string& h : header(">>> Zonal reflections conditions for glide planes:", 51)) p21c.push_back(h);
  p21c.push_back("     #12: (  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)");
  for (const std::string& h : header(">>> Serial reflections conditions for screw axes:", 51)) p21c.push_back(h);
  p21c.push_back("     #44: (0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)");
  p21c.push_back("     #48: (0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)");
  EXPECT_EQ(lines, p21c);

  // The unit listing keeps the 80-character texts whole: 90 characters.
  const std::string out = runtime_test::Unit_Output(
      41, [] { EXPECT_EQ(reflections::Print_Reflection_Conditions(group_of("P 1 21/c 1"), 41), runtime::Io_Ok); });
  EXPECT_NE(out.find("     #12: " + std::string(reflections::Reflection_Condition_Texts(12)) + "\n"), std::string::npos);
  // 12 header lines, one line for the missing integral condition, one zonal and two serial
  // conditions make 16.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 16);

  // One family can yield several numbers for a group, since a strict condition implies weaker
  // ones: indices with l=6n also satisfy l=2n. P 61 therefore lists 52 to 58, while P 63/m m c
  // lists only 52.
  const struct {
    const char* symbol;
    std::vector<int> integral, zonal, serial;
  } cases[] = {
      {"P n m a", {}, {9, 15}, {40, 44, 48}},
      {"I 41/a:1", {4}, {9, 13, 15, 16, 17, 25, 26, 27, 28, 30}, {40, 44, 49, 50, 51}},
      {"I 41/a", {4}, {9, 13, 15, 16, 17, 25, 26, 27, 28, 30}, {40, 44, 49, 50, 51}},
      {"P 63/m m c", {}, {22, 23, 24, 25}, {52}},
      {"P 61", {}, {}, {52, 53, 54, 55, 56, 57, 58}},
      {"P 31", {}, {}, {53, 54}},
  };
  for (const auto& c : cases) {
    const SpaceGroup_Type g = group_of(c.symbol);
    EXPECT_EQ(numbers(g, Condition_Family::Integral), c.integral) << c.symbol;
    EXPECT_EQ(numbers(g, Condition_Family::Zonal), c.zonal) << c.symbol;
    EXPECT_EQ(numbers(g, Condition_Family::Serial), c.serial) << c.symbol;
    reflections::Find_Reflection_Conditions(g, n, lines);
    const std::size_t found = c.integral.size() + c.zonal.size() + c.serial.size();
    // The expected length is 12 header lines, one line per condition found and one line per empty
    // family. For P n m a that is 12 + 5 + 1 = 18.
    EXPECT_EQ(n, static_cast<int>(12 + found + (c.integral.empty() ? 1 : 0) + (c.zonal.empty() ? 1 : 0) +
                                  (c.serial.empty() ? 1 : 0)))
        << c.symbol;
  }
}

// No scratch file: a file of the old scratch name stays as it was.
TEST(ReflectionConditions, LeavesFilesAlone) {
  {
    // The inner scope closes the stream, so the text is on disk before the search runs.
    std::ofstream f("search_extin_xyx.tmp");
    f << "a user's file\n";
  }
  int n = 0;
  // Three old lines go in, and the size must still be 18 afterwards, not 21: the output vector is
  // replaced.
  std::vector<std::string> lines(3, "old");
  reflections::Find_Reflection_Conditions(group_of("P n m a"), n, lines);
  EXPECT_EQ(n, 18);
  EXPECT_EQ(lines.size(), 18u);
  std::ifstream f("search_extin_xyx.tmp");
  std::string s;
  std::getline(f, s);
  EXPECT_EQ(s, "a user's file");
  std::remove("search_extin_xyx.tmp");
}
