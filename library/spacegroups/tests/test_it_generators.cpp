#include "library/spacegroups/it_generators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/tests/reference_data.h"

using namespace qv;

namespace {

using sg_tables::Get_IT_Generators;
using sg_tables::Tables_Error_State;

constexpr std::string_view Message = " Error in the symbol or number of the space group";
constexpr std::string_view P1 = " x,y,z";
constexpr std::string_view P21c = " -x,y+1/2,-z+1/2; -x,-y,-z";

std::string pad(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

// The generator part of an entry split at each ";" with the blanks removed.
std::vector<std::string> triplets(std::string_view part) {
  std::vector<std::string> out(1);
  for (char c : runtime::Trim_Right(part)) {
    if (c == ';')
      out.emplace_back();
    else if (c != ' ')
      out.back() += c;
  }
  return out;
}

TEST(ITGenerators, FilledOnFirstUse) {
  // Unfilled in a process that has not used it yet: a fresh one (another
  // test of this program may have filled it in this one).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(!sg_tables::IT_Table_Filled() && sg_tables::it_generator_entry(1) == nullptr ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
  std::string gen(120, '#');
  Get_IT_Generators("1", runtime::Text_Ref(gen));
  EXPECT_TRUE(sg_tables::IT_Table_Filled());
  ASSERT_NE(sg_tables::it_generator_entry(1), nullptr);
  sg_tables::Fill_IT_Generators();  // a second fill changes nothing
  EXPECT_EQ(sg_tables::it_generator_entry(230)->trimmed(),
            "I a -3 d  : x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; z,x,y; "
            "y+3/4,x+1/4,-z+1/4; -x,-y,-z");
  for (int n : {0, -1, 231, INT_MIN, INT_MAX}) EXPECT_EQ(sg_tables::it_generator_entry(n), nullptr) << n;
}

TEST(ITGenerators, LookUpByNumberOrSymbol) {
  const std::string untouched = "caller's text";
  const std::string overlong(10000, '7');
  const std::string long_symbol = "P 21/c" + std::string(9994, ' ');
  const struct {
    std::string spg;
    std::string_view want;  // the generator part; "" means Gen unchanged
    bool error;
  } cases[] = {
      {"14", P21c, false},
      {" 14 ", P21c, false},
      {"14 P 21/c", P21c, false},
      {"14,3", P21c, false},
      {"14/", P21c, false},
      {"+14", P21c, false},
      {"0", P1, true},
      {"231", P1, true},
      {"-3", P1, true},
      {"-0", P1, true},
      {overlong, P1, true},  // a number beyond int32 is still a number
      {"p 21/c", P21c, false},
      {"P 21/C", P21c, false},
      {long_symbol, P21c, false},  // trailing blanks of a long field
      {"P21/c", "", true},
      {"P 1 21/c 1", "", true},
      {" P 21/c", "", true},
      {"P 21/c x", "", true},
      {"P 2", " -x,y,-z", false},
      {"P 21 21 21", " -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2", false},
      {"I m", "", true},  // no abbreviation of "I m m 2"
      {"P n", "", true},
      {"I m m 2", " x+1/2,y+1/2,z+1/2; -x,-y,z; x,-y,z", false},
      {"", "", true},
      {"      ", "", true},
      {"14P", "", true},
      {"3*5", "", true},
      {",14", "", true},
      {"+", "", true},
      {std::string("P 2\0", 4), "", true},
      {std::string("\0" "14", 3), "", true},
      {"P 2\xC3\xA9", "", true},
      {"\xFF\xFE", "", true},
      {std::string(10000, 'P'), "", true},
  };
  for (const auto& c : cases) {
    std::string gen = untouched;
    gen.resize(130, ' ');
    Tables_Error_State.flag = !c.error;  // the call must clear or set it
    Get_IT_Generators(c.spg, runtime::Text_Ref(gen));
    const std::string shown = c.spg.substr(0, 20);
    EXPECT_EQ(Tables_Error_State.flag, c.error) << "'" << shown << "'";
    if (c.error) {
      EXPECT_EQ(Tables_Error_State.message.view(), pad(Message, 150)) << "'" << shown << "'";
    }
    if (c.want.empty())
      EXPECT_EQ(gen, pad(untouched, 130)) << "'" << shown << "'";
    else
      EXPECT_EQ(gen, pad(c.want, 130)) << "'" << shown << "'";
  }
}

TEST(ITGenerators, ResultIsCutOrPaddedToTheCapacity) {
  for (int cap : {0, 1, 6, 20, 108, 109, 110, 140}) {
    std::string gen(static_cast<std::size_t>(cap), '#');
    Get_IT_Generators("227", runtime::Text_Ref(gen));
    const std::string_view full = sg_tables::it_generator_entry(227)->view().substr(11);
    ASSERT_EQ(full.size(), 109u);
    EXPECT_EQ(gen, pad(full, static_cast<std::size_t>(cap))) << cap;
  }
}

TEST(ITGenerators, FlagDescribesTheLastCallAndTheMessageStays) {
  std::string gen(120, ' ');
  Get_IT_Generators("P 2/q", runtime::Text_Ref(gen));
  EXPECT_TRUE(Tables_Error_State.flag);
  Get_IT_Generators("P 2/m", runtime::Text_Ref(gen));
  EXPECT_FALSE(Tables_Error_State.flag);
  EXPECT_EQ(Tables_Error_State.message.trimmed(), Message);
  // The state is per thread.
  bool other = true;
  std::thread([&] {
    std::string g(120, ' ');
    Get_IT_Generators("10", runtime::Text_Ref(g));
    other = Tables_Error_State.flag || !Tables_Error_State.message.is_blank();
  }).join();
  EXPECT_FALSE(other);
  std::thread([&] {
    std::string g(120, ' ');
    Get_IT_Generators("999", runtime::Text_Ref(g));
    other = Tables_Error_State.flag;
  }).join();
  EXPECT_TRUE(other);
  EXPECT_FALSE(Tables_Error_State.flag);
}

TEST(ITGenerators, EveryEntryHasItsLayout) {
  sg_tables::Fill_IT_Generators();
  int longest = 0, longest_entry = 0;
  for (int n = 1; n <= 230; ++n) {
    const auto& e = *sg_tables::it_generator_entry(n);
    const std::string_view v = e.view();
    EXPECT_EQ(v[10], ':') << n;
    EXPECT_EQ(v[11], ' ') << n;
    EXPECT_NE(v[0], ' ') << n;
    EXPECT_NE(v[12], ' ') << n;
    if (e.trimmed_length() > longest) {
      longest = e.trimmed_length();
      longest_entry = n;
    }
    // Separators: "; " throughout, except 227 and 228 ("; " after the
    // first generator, then a bare ";").
    const std::string_view part = runtime::Trim_Right(v.substr(12));
    int k = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] != ';') continue;
      const bool blank_follows = i + 1 < part.size() && part[i + 1] == ' ';
      EXPECT_EQ(blank_follows, !(n == 227 || n == 228) || k == 0) << n;
      ++k;
    }
    for (const auto& t : triplets(part)) EXPECT_TRUE(sg_test::read_op(t).has_value()) << n << " '" << t << "'";
    // The identity stands in entry 1 alone.
    EXPECT_EQ(triplets(part)[0] == "x,y,z", n == 1) << n;
  }
  EXPECT_EQ(longest_entry, 227);
  EXPECT_EQ(longest, 114);
}

// The closure of the generators of each type, translations mod 1, is the
// group of the type's IT-setting row, as cctbx builds it from the row's Hall
// symbol; its order is the point-group order times the lattice points.
TEST(ITGenerators, GeneratorsGenerateTheGroupOfTheStandardRow) {
  sg_tables::Fill_Setting_Table();
  const auto& rows = sg_test::reference_rows();
  for (int n = 1; n <= 230; ++n) {
    int standard = 0;
    for (int k = 1; k <= sg_tables::Num_Settings && standard == 0; ++k) {
      const auto* r = sg_tables::setting_row(k);
      const auto hm = r->Spg_Symbol.trimmed();
      if (r->Spg_Number == n && !(hm.size() > 2 && hm.substr(hm.size() - 2) == ":1")) standard = k;
    }
    ASSERT_NE(standard, 0) << n;
    std::string gen(120, ' ');
    Get_IT_Generators(std::to_string(n), runtime::Text_Ref(gen));
    std::vector<sg_test::Op> ops;
    for (const auto& t : triplets(gen)) {
      const auto op = sg_test::read_op(t);
      ASSERT_TRUE(op.has_value()) << n << " '" << t << "': " << symmetry::Symmetry_Error_State.message.trimmed();
      ops.push_back(*op);
    }
    const auto& ref = rows[static_cast<std::size_t>(standard - 1)];
    const auto group = sg_test::closure(ops);
    EXPECT_EQ(group, ref.op_set) << "type " << n << " against row " << standard;
    EXPECT_EQ(static_cast<int>(group.size()), sg_test::point_group_order(ref.point_group) * ref.n_ltr) << n;
    // Entry n is found again by its own symbol.
    const std::string symbol(sg_tables::it_generator_entry(n)->view().substr(0, 10));
    std::string again(120, ' ');
    Get_IT_Generators(symbol, runtime::Text_Ref(again));
    EXPECT_EQ(again, gen) << n;
  }
}

}  // namespace

namespace {

// Writes the compiled table as "| n | "symbol" | "generators" |" lines for
// comparison with an outside transcription: QV_TEST_OUTPUT_DIR/it_generator_dump.txt.
TEST(ITGenerators, DumpForReview) {
  sg_tables::Fill_IT_Generators();
  std::ofstream out(std::string(QV_TEST_OUTPUT_DIR) + "/it_generator_dump.txt");
  for (int n = 1; n <= 230; ++n) {
    const std::string_view v = sg_tables::it_generator_entry(n)->view();
    out << "| " << n << " | \"" << runtime::Trim_Right(v.substr(0, 10)) << "\" | \""
        << runtime::Trim_Right(v.substr(12)) << "\" |\n";
  }
  EXPECT_TRUE(out.good());
}

}  // namespace
