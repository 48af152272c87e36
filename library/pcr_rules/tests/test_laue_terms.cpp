// The Laue-class term tables: their counts against the dimension of the
// quadratic and quartic forms in hkl left invariant by each class (cctbx,
// tests/data/laue_invariants.txt), their names, slots and counts against
// the coefficient groups that the control-file lines carry, and the lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "library/pcr_rules/laue_terms.h"
#include "library/pcr_rules/line_rules.h"

namespace {

using qv::pcr_rules::Laue_Term_Tables;
using qv::pcr_rules::Laue_Terms;

struct Invariants {
  std::string symbol;
  int second = 0, fourth = 0;
};

std::map<int, Invariants> read_invariants() {
  std::map<int, Invariants> out;
  std::ifstream in(QV_TEST_DATA_DIR "/laue_invariants.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int cls = 0, order = 0;
    Invariants v;
    s >> cls >> v.symbol >> order >> v.second >> v.fourth;
    out[cls] = v;
  }
  return out;
}

int shift_code(int laue) { return laue == -2 ? -102 : 100 + laue; }
const int Classes[] = {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

int sum(const std::array<int, 4>& n) { return n[0] + n[1] + n[2] + n[3]; }

// The words of a comment header that name a term.
std::vector<std::string> header_words(const qv::pcr_rules::Coefficient_Groups& g) {
  std::vector<std::string> out;
  for (int k = 0; k < 4 && g.n[k] > 0; ++k) {
    std::istringstream s{std::string(g.header[k])};
    std::string w;
    while (s >> w)
      if (w.rfind("D2_", 0) == 0 || w.rfind("D4_", 0) == 0 || w.rfind("S_", 0) == 0 ||
          (w.size() >= 3 && (w[0] == 'Y' || w[0] == 'K') && std::isdigit(static_cast<unsigned char>(w[1]))))
        out.push_back(w);
  }
  return out;
}

}  // namespace

// The number of terms of a class and the number of its invariant forms.
// Where the format keeps fewer fourth-order terms than the class has
// invariants (4/m, -3 on either axes, -3m1, -31m), both are printed.
TEST(LaueTerms, CountsAgainstTheInvariantFormsOfEachClass) {
  const auto inv = read_invariants();
  ASSERT_EQ(inv.size(), 15u) << "tests/data/laue_invariants.txt";
  const std::map<int, int> kept_fewer{{4, 4}, {6, 4}, {8, 3}, {9, 3}, {10, 3}};
  for (int laue : Classes) {
    const Invariants& v = inv.at(laue);
    const Laue_Terms s = Laue_Term_Tables.Shift_Terms(shift_code(laue));
    const Laue_Terms q = Laue_Term_Tables.Strain_Quartic_Terms(laue);
    EXPECT_EQ(s.second, v.second) << v.symbol;
    const int fourth = s.count - s.second;
    EXPECT_EQ(fourth, q.count) << v.symbol;
    const auto fewer = kept_fewer.find(laue);
    if (fewer == kept_fewer.end()) {
      EXPECT_EQ(fourth, v.fourth) << v.symbol;
    } else {
      EXPECT_EQ(fourth, fewer->second) << v.symbol;
      EXPECT_GT(v.fourth, fourth) << v.symbol;
      std::printf("%-6s quartic invariants %d, terms kept %d\n", v.symbol.c_str(), v.fourth, fourth);
    }
  }
}

// Names, slots and counts equal the groups of the control-file lines, for
// every code of every series.
TEST(LaueTerms, SlotsNamesAndCountsFollowTheLineGroups) {
  for (int laue : Classes) {
    const int mods = shift_code(laue);
    const Laue_Terms s = Laue_Term_Tables.Shift_Terms(mods);
    const auto g = qv::pcr_rules::Laue_Shift_Groups(mods);
    EXPECT_EQ(s.second, g.n[0]) << mods;
    EXPECT_EQ(s.count, sum(g.n)) << mods;
    const auto words = header_words(g);
    ASSERT_EQ(static_cast<int>(words.size()), s.count) << mods;
    for (int i = 0; i < s.count; ++i) {
      EXPECT_EQ(words[i], s.name[i]) << mods;
      EXPECT_EQ(s.slot[i], i < s.second ? 64 + i : 70 + i - s.second) << mods << " " << s.name[i];
    }
    for (int str : {1, 4}) {
      const Laue_Terms t = str == 4 ? Laue_Term_Tables.Strain_Harmonic_Terms(laue)
                                    : Laue_Term_Tables.Strain_Quartic_Terms(laue);
      const auto sg = qv::pcr_rules::Strain_Groups(laue, str);
      EXPECT_EQ(t.count, sum(sg.n)) << laue << " Str " << str;
      const auto sw = header_words(sg);
      ASSERT_EQ(static_cast<int>(sw.size()), t.count) << laue << " Str " << str;
      for (int i = 0; i < t.count; ++i) {
        EXPECT_EQ(sw[i], t.name[i]) << laue << " Str " << str;
        EXPECT_EQ(t.slot[i], 18 + i);
      }
    }
  }
  for (int sm = 15; sm <= 22; ++sm) {
    const Laue_Terms t = Laue_Term_Tables.Size_Terms(sm);
    const auto g = qv::pcr_rules::Size_Harmonic_Groups(sm);
    EXPECT_EQ(t.count, sum(g.n)) << sm;
    const auto w = header_words(g);
    ASSERT_EQ(static_cast<int>(w.size()), t.count) << sm;
    // The headers list the harmonics in the order of their lines; the
    // monoclinic terms are stored in an order of their own.
    const std::set<std::string> a(w.begin(), w.end());
    for (int i = 0; i < t.count; ++i) {
      // The 4/m header writes "Y64-+" for Y64-.
      const bool named = a.count(std::string(t.name[i])) || a.count(std::string(t.name[i]) + "+");
      EXPECT_TRUE(named) << sm << " " << t.name[i];
      EXPECT_EQ(t.slot[i], 51 + i);
    }
  }
  // Codes outside the tables have no terms.
  for (int c : {0, 1, -1, 100, 115, -101, -103})
    EXPECT_EQ(Laue_Term_Tables.Shift_Terms(c).count, 0) << c;
  for (int c : {0, -1, 15, -14})
    EXPECT_EQ(Laue_Term_Tables.Strain_Quartic_Terms(c).count, 0) << c;
  for (int c : {0, 14, 23, -15})
    EXPECT_EQ(Laue_Term_Tables.Size_Terms(c).count, 0) << c;
}

TEST(LaueTerms, ExamplesOfTheTables) {
  const Laue_Terms mmm = Laue_Term_Tables.Shift_Terms(103);
  EXPECT_EQ(mmm.name[2], "D2_002");
  EXPECT_EQ(mmm.slot[2], 66);
  EXPECT_EQ(mmm.name[8], "D4_022");
  EXPECT_EQ(mmm.slot[8], 75);
  for (int c : {102, -102}) {
    const Laue_Terms m = Laue_Term_Tables.Shift_Terms(c);
    EXPECT_EQ(m.name[4], "D4_400");
    EXPECT_EQ(m.slot[4], 70);
    EXPECT_EQ(m.slot[3], 67);
  }
  const Laue_Terms tri = Laue_Term_Tables.Shift_Terms(101);
  EXPECT_EQ(tri.name[15], "D4_310");
  EXPECT_EQ(tri.name[16], "D4_301");
  EXPECT_EQ(tri.slot[20], 84);
  EXPECT_EQ(Laue_Term_Tables.Strain_Quartic_Terms(1).name[9], "S_310");
  EXPECT_EQ(Laue_Term_Tables.Size_Terms(16).name[5], "Y63");
}

TEST(LaueTerms, ListsAndTheirCodes) {
  const auto& T = Laue_Term_Tables;
  int code = 0;
  // Every item of the shift and strain lists carries the code of its class,
  // and a code shows its own item.
  for (int item = 1; item <= 15; ++item) {
    ASSERT_TRUE(T.Shift_Code(item, code));
    EXPECT_EQ(T.Shift_Item(code), item);
    EXPECT_EQ(T.Shift_Terms(code).count > 0, true);
    ASSERT_TRUE(T.Strain_Code(item, code));
    EXPECT_EQ(T.Strain_Item(code), item);
  }
  EXPECT_TRUE(T.Shift_Code(3, code));
  EXPECT_EQ(code, -102);
  EXPECT_FALSE(T.Strain_Code(16, code));
  EXPECT_FALSE(T.Size_Code(12, code));
  EXPECT_FALSE(T.Shift_Code(16, code));
  EXPECT_FALSE(T.Shift_Code(0, code));
  // Two size items share a code; the code shows the first.
  const std::pair<int, int> shown[] = {{15, 2}, {16, 3}, {17, 4}, {18, 6}, {19, 7}, {20, 9}, {21, 10}, {22, 1}};
  for (auto [c, item] : shown) EXPECT_EQ(T.Size_Item(c), item) << c;
  for (auto [item, c] : {std::pair{5, 17}, {8, 19}, {11, 21}}) {
    ASSERT_TRUE(T.Size_Code(item, code));
    EXPECT_EQ(code, c);
  }
  EXPECT_EQ(T.Size_Item(14), 0);
  EXPECT_EQ(T.Strain_Item(0), 0);
  EXPECT_EQ(T.Shift_List[2].text, "1 1 2/m");
  EXPECT_EQ(T.Strain_List[8].text, "-3");
  EXPECT_EQ(T.Size_List[2].text, "-3mH");
}
