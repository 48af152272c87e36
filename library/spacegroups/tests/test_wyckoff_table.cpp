#include "library/spacegroups/wyckoff_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/tables_error_state.h"
#include "library/spacegroups/tests/reference_data.h"

using namespace qv;

namespace {

using namespace sg_tables;

// The data file the table is generated from (the dump of the filled table
// must reproduce it byte for byte); the separate key/count listing; and the
// cctbx/spglib reference made by tools/gen_wyckoff_reference.py.
const std::string sets_file = std::string(QV_TEST_DATA_DIR) + "/../../tools/wyckoff_sets.tsv";
const std::string keys_file = std::string(QV_TEST_DATA_DIR) + "/wyckoff_keys.tsv";
const std::string reference_file = std::string(QV_TEST_DATA_DIR) + "/wyckoff_reference.tsv";

using sg_test::split;

const Wyckoff_Set_Type& row_of(int k) {
  const Wyckoff_Set_Type* set = wyckoff_set(k);
  if (set == nullptr) {
    ADD_FAILURE() << "no row " << k;
    static const Wyckoff_Set_Type none;
    return none;
  }
  return *set;
}

std::vector<std::string> texts_of(const Wyckoff_Set_Type& set) {
  std::vector<std::string> out;
  for (int k = 1; k <= set.Num_Orbits; ++k) out.emplace_back(orbit_position(set, k)->trimmed());
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& t : v) s += (s.empty() ? "" : " ") + t;
  return s;
}

// Number of distinct free parameters: 0 for a point, 1 a line, 2 a plane.
int dimension(std::string_view text) {
  std::set<char> p;
  for (char c : text)
    if (c == 'x' || c == 'y' || c == 'z') p.insert(c);
  return static_cast<int>(p.size());
}

std::string snapshot() {
  std::string bytes;
  for (int k = 1; k <= Num_Wyckoff_Sets; ++k) {
    const Wyckoff_Set_Type& s = row_of(k);
    bytes += s.Spg_Symbol.view();
    bytes += std::to_string(s.Num_Orbits) + "|";
    for (const auto& t : s.Orbit_Positions) bytes += t.view();
  }
  return bytes;
}

class WyckoffTable : public ::testing::Test {
 protected:
  void SetUp() override { Fill_Wyckoff_Table(); }
};

// The dump is also left in the output folder, for a reviewer to compare with
// another transcription.
TEST_F(WyckoffTable, DumpReproducesTheDataFile) {
  const std::vector<std::string> want = sg_test::data_lines(sets_file);
  ASSERT_EQ(want.size(), static_cast<std::size_t>(Num_Wyckoff_Sets));
  std::ofstream dump(std::string(QV_TEST_OUTPUT_DIR) + "/wyckoff_table_dump.tsv");
  for (int k = 1; k <= Num_Wyckoff_Sets; ++k) {
    const Wyckoff_Set_Type& s = row_of(k);
    std::string line = std::to_string(k) + "\t" + std::string(s.Spg_Symbol.trimmed()) + "\t" +
                       std::to_string(s.Num_Orbits);
    if (s.Num_Orbits > 0) line += "\t" + joined(texts_of(s));
    EXPECT_EQ(line, want[static_cast<std::size_t>(k - 1)]) << "row " << k;
    dump << line << '\n';
  }
}

TEST_F(WyckoffTable, EveryRecordKeepsItsInvariants) {
  const std::string blank(Orbit_Text_Length, ' ');
  int total = 0;
  std::size_t longest = 0;
  for (int k = 1; k <= Num_Wyckoff_Sets; ++k) {
    const Wyckoff_Set_Type& s = row_of(k);
    const std::string_view key = s.Spg_Symbol.trimmed();
    ASSERT_FALSE(key.empty()) << "row " << k;
    EXPECT_EQ(key.find_first_not_of("ABCDFIMNPR0123456789 -/:"), std::string_view::npos) << key;
    EXPECT_NE(key.front(), ' ') << "row " << k;
    EXPECT_EQ(key.find("  "), std::string_view::npos) << key;
    ASSERT_GE(s.Num_Orbits, 0) << key;
    ASSERT_LE(s.Num_Orbits, Max_Orbits) << key;
    for (int slot = 1; slot <= Max_Orbits; ++slot) {
      const std::string_view t = orbit_position(s, slot)->view();
      if (slot <= s.Num_Orbits) {
        // Non-blank, blank-free, then blanks only.
        const std::string_view body = orbit_position(s, slot)->trimmed();
        EXPECT_FALSE(body.empty()) << key << " slot " << slot;
        EXPECT_EQ(body.find(' '), std::string_view::npos) << key << " slot " << slot;
        EXPECT_EQ(body.find_first_not_of("0123456789/,+-xyz"), std::string_view::npos) << body;
        longest = std::max(longest, body.size());
      } else {
        EXPECT_EQ(t, blank) << key << " slot " << slot;
      }
    }
    total += s.Num_Orbits;
  }
  EXPECT_EQ(total, 1783);
  EXPECT_EQ(longest, 12u);
}

// The keys and counts of the separate listings, with the IT number of each
// row: they must agree with the rows themselves, and the rows must break down
// as 230 types + 12 monoclinic cell choices + 24 origin choices 1 + 7
// rhombohedral axes, in settings-table order.
TEST_F(WyckoffTable, KeysAndCountsAgreeWithTheSeparateListing) {
  const std::vector<std::string> lines = sg_test::data_lines(keys_file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(Num_Wyckoff_Sets));
  std::vector<int> it(Num_Wyckoff_Sets + 1);
  for (const std::string& line : lines) {
    const std::vector<std::string> f = split(line, '\t');
    ASSERT_EQ(f.size(), 4u) << line;
    const int k = std::stoi(f[0]);
    ASSERT_TRUE(k >= 1 && k <= Num_Wyckoff_Sets) << line;
    it[static_cast<std::size_t>(k)] = std::stoi(f[1]);
    EXPECT_EQ(row_of(k).Spg_Symbol.trimmed(), f[2]) << "row " << k;
    EXPECT_EQ(row_of(k).Num_Orbits, std::stoi(f[3])) << "row " << k;
  }
  int types = 0, cell_choices = 0, origin_1 = 0, rhombohedral = 0;
  for (int k = 1; k <= Num_Wyckoff_Sets; ++k) {
    const std::string key(row_of(k).Spg_Symbol.trimmed());
    const std::size_t n = key.size();
    if (k == 1 || it[static_cast<std::size_t>(k)] != it[static_cast<std::size_t>(k - 1)]) {
      EXPECT_EQ(it[static_cast<std::size_t>(k)], k == 1 ? 1 : it[static_cast<std::size_t>(k - 1)] + 1)
          << "row " << k << " " << key;
      ++types;
      EXPECT_NE(key.substr(n - 2), ":R") << key;
      continue;
    }
    const std::string prev(row_of(k - 1).Spg_Symbol.trimmed());
    if (key.substr(n - 2) == ":R") {
      ++rhombohedral;
      EXPECT_EQ(prev, key.substr(0, n - 2)) << key;
    } else if (prev.size() > 2 && prev.substr(prev.size() - 2) == ":1") {
      ++origin_1;
      EXPECT_EQ(key, prev.substr(0, prev.size() - 2)) << key;
    } else {
      ++cell_choices;
      const std::set<int> with_cell_choices{5, 8, 12, 13, 14, 15};
      EXPECT_TRUE(with_cell_choices.count(it[static_cast<std::size_t>(k)])) << key;
    }
  }
  EXPECT_EQ(types, 230);
  EXPECT_EQ(cell_choices, 12);
  EXPECT_EQ(origin_1, 24);
  EXPECT_EQ(rhombohedral, 7);
}

// Every key is the symbol of exactly one settings row, the rows run in
// settings order with the same IT numbers, and each settings row and its
// Hall symbol are those whose operators the reference matched with cctbx's
// setting. By the settings rows' codes the 273 rows are the 230 standard
// settings, 12 monoclinic cell choices 2 and 3, 24 origin choices 1 and 7
// settings on rhombohedral axes.
TEST_F(WyckoffTable, KeysNameSettingsRowsInSettingsOrder) {
  Fill_Setting_Table();
  const std::vector<std::string> lines = sg_test::data_lines(reference_file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(Num_Wyckoff_Sets));
  const std::set<std::string_view> standard_codes{"", "b", "b1", "2", "H"};
  int last = 0, standard = 0, cell_choice = 0, origin_1 = 0, rhombohedral = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = split(line, '\t');
    ASSERT_EQ(f.size(), 10u) << line;
    const Wyckoff_Set_Type& s = row_of(std::stoi(f[0]));
    SCOPED_TRACE("row " + f[0] + " " + f[1]);
    std::vector<int> hits;
    for (int n = 1; n <= Num_Settings; ++n)
      if (setting_row(n)->Spg_Symbol.view() == s.Spg_Symbol.view()) hits.push_back(n);
    ASSERT_EQ(hits.size(), 1u);
    const int n = hits[0];
    EXPECT_GT(n, last);
    last = n;
    const Spg_Setting_Type& st = *setting_row(n);
    EXPECT_EQ(n, std::stoi(f[3]));
    EXPECT_EQ(st.Spg_Number, std::stoi(f[2]));
    EXPECT_EQ(st.Hall_Symbol.trimmed(), f[4]);
    const std::string_view code = st.Setting_Code.trimmed();
    if (code == "1")
      ++origin_1;
    else if (code == "R")
      ++rhombohedral;
    else if (code == "b2" || code == "b3")
      ++cell_choice;
    else if (standard_codes.count(code))
      ++standard;
    else
      ADD_FAILURE() << "setting code '" << code << "'";
  }
  EXPECT_EQ(standard, 230);
  EXPECT_EQ(cell_choice, 12);
  EXPECT_EQ(origin_1, 24);
  EXPECT_EQ(rhombohedral, 7);
}

// Per block of rows: the number of texts, points, lines and planes, the
// largest count and the longest text, as each block's own totals state them
// (-1 where no total is stated). A lost, added or mistyped text moves one of
// these numbers.
TEST_F(WyckoffTable, BlockTotalsMatch) {
  const struct {
    int first, last, texts, points, lines, planes, most, longest;
  } blocks[] = {
      {1, 27, 114, -1, -1, -1, 14, 11},       // triclinic, monoclinic
      {28, 91, 420, 156, 204, 60, 26, 11},    // orthorhombic
      {92, 130, 189, 71, 102, 16, 15, 11},    // tetragonal 4 to 4mm
      {131, 172, 414, 182, 189, 43, 20, 12},  // tetragonal -42m and 4/mmm
      {173, 231, 327, 133, 160, 34, 17, 12},  // trigonal, hexagonal
      {232, 273, 319, -1, -1, -1, 13, 12},    // cubic
  };
  for (const auto& b : blocks) {
    int texts = 0, most = 0, by_dim[3] = {0, 0, 0};
    std::size_t longest = 0;
    for (int k = b.first; k <= b.last; ++k) {
      const Wyckoff_Set_Type& s = row_of(k);
      most = std::max(most, s.Num_Orbits);
      for (const std::string& t : texts_of(s)) {
        ++texts;
        const int d = dimension(t);
        ASSERT_TRUE(d >= 0 && d <= 2) << t;
        ++by_dim[d];
        longest = std::max(longest, t.size());
      }
    }
    SCOPED_TRACE("rows " + std::to_string(b.first) + "-" + std::to_string(b.last));
    EXPECT_EQ(texts, b.texts);
    if (b.points >= 0) {
      EXPECT_EQ(by_dim[0], b.points);
      EXPECT_EQ(by_dim[1], b.lines);
      EXPECT_EQ(by_dim[2], b.planes);
    }
    EXPECT_EQ(most, b.most);
    EXPECT_EQ(longest, static_cast<std::size_t>(b.longest));
  }
}

TEST_F(WyckoffTable, SpotValues) {
  const struct {
    const char* key;
    int row, count;
    std::vector<std::pair<int, const char*>> slots;  // (slot, text)
  } cases[] = {
      {"P 1", 1, 0, {}},
      {"P 21", 4, 0, {}},
      {"P C", 9, 0, {}},
      {"C C", 13, 0, {}},
      {"P -1", 2, 8, {{1, "0,0,0"}, {8, "1/2,1/2,1/2"}}},
      {"P 2/M", 14, 14, {{8, "1/2,1/2,1/2"}, {9, "0,y,0"}, {14, "x,1/2,z"}}},
      {"P 21/C", 22, 4, {{1, "0,0,0"}}},
      {"P M M M", 59, 26, {{3, "0,0,1/2"}, {5, "0,1/2,0"}, {26, "x,y,1/2"}}},
      {"P N N N:1", 60, 12, {{1, "0,0,0"}}},
      {"P N N N", 61, 12, {{1, "1/4,1/4,1/4"}, {6, "0,0,0"}}},
      {"P M M N:1", 73, 6, {{1, "0,0,z"}}},
      {"P M M N", 74, 6, {{1, "1/4,1/4,z"}}},
      {"C C C A", 84, 8, {{1, "0,1/4,1/4"}, {2, "0,1/4,3/4"}}},
      {"P 4/N:1", 102, 6, {{1, "0,0,0"}, {3, "0,1/2,z"}}},
      {"P 4/N", 103, 6, {{1, "1/4,3/4,0"}}},
      {"I 41/A", 108, 5, {{1, "0,1/4,1/8"}}},
      {"P -4 N 2", 138, 8, {{6, "x,-x+1/2,1/4"}}},
      {"P 4/N B M", 146, 13, {{1, "1/4,1/4,0"}}},
      {"P 42/N B C:1", 157, 10, {{1, "0,1/2,1/4"}}},
      {"R 3 2", 187, 5, {{1, "0,0,0"}, {2, "0,0,1/2"}, {5, "x,0,1/2"}}},
      {"R 3 2:R", 188, 5, {{3, "x,x,x"}, {5, "1/2,y,-y"}}},
      {"R -3 C:R", 204, 5, {{5, "x,-x+1/2,1/4"}}},
      {"P 6 2 2", 214, 13, {{12, "x,-x,0"}, {13, "x,-x,1/2"}}},
      {"P 6/M M M", 228, 17, {{17, "x,y,1/2"}}},
      {"P 21 3", 235, 1, {{1, "x,x,x"}}},
      {"P N -3:1", 238, 7, {{1, "0,0,0"}, {4, "0,1/2,1/2"}}},
      {"P N -3", 239, 7, {{1, "1/4,1/4,1/4"}, {4, "1/4,3/4,3/4"}}},
      {"P M -3 M", 260, 13, {{13, "x,x,z"}}},
      {"F D -3 M", 269, 8, {{1, "1/8,1/8,1/8"}}},
      {"I A -3 D", 273, 7, {{7, "1/8,y,-y+1/4"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(find_wyckoff_row(c.key), c.row);
    const Wyckoff_Set_Type* s = find_wyckoff_set(c.key);
    ASSERT_EQ(s, wyckoff_set(c.row));
    EXPECT_EQ(s->Num_Orbits, c.count);
    for (const auto& [slot, text] : c.slots) EXPECT_EQ(orbit_position(*s, slot)->trimmed(), text) << slot;
  }
  // The only rows without special positions.
  std::set<int> empty;
  for (int k = 1; k <= Num_Wyckoff_Sets; ++k)
    if (row_of(k).Num_Orbits == 0) empty.insert(k);
  EXPECT_EQ(empty, (std::set<int>{1, 4, 9, 13, 31, 41, 45, 93, 95, 174, 175, 206, 207}));
  // "P 2/M" lists its eight inversion centres before the lines and planes.
  for (int slot = 1; slot <= 14; ++slot)
    EXPECT_EQ(dimension(orbit_position(row_of(14), slot)->view()) == 0, slot <= 8) << slot;
  // A 12-character key has no trailing blank.
  EXPECT_EQ(row_of(157).Spg_Symbol.view(), "P 42/N B C:1");
}

TEST_F(WyckoffTable, LookupFindsOnlyTheExactKey) {
  const struct {
    std::string symbol;
    int row;
  } cases[] = {
      {"P 21/C", 22},
      {"P 2/M      ", 14},               // blank-padded either way
      {"P 42/N B C:1", 157},
      {"P 42/N B C:1 and more", 157},   // only the first 12 characters count
      {"I A -3 D" + std::string(500, 'x'), 0},  // ...so this is "I A -3 Dxxxx"
      {"R 3 2", 187},
      {"R 3 2:R", 188},
      {"C C C A:1", 83},
      {"P M -3 M", 260},
      {"P 21/c", 0},                    // case-sensitive
      {"p 21/c", 0},
      {"P 1 21/C 1", 0},                // full monoclinic symbol
      {"P 1 1 2", 0},                   // unique axis c
      {"P M 3 M", 0},                   // cubic symbol with a bare 3
      {"F D 3 M", 0},
      {"C 4 2 21", 0},                  // other tabulated cells
      {"C -4 B 2", 0},
      {"F -4 D 2", 0},
      {"F 4/M M M", 0},
      {"P M A A", 0},                   // other axis settings
      {"P 21 2 2", 0},
      {"C C C B:1", 0},                 // the second symbol of origin choice 1 of type 68
      {"P N N N:2", 0},                 // no key carries ":2" or ":H"
      {"P 4/N:2", 0},
      {"R 3:H", 0},
      {"R -3 M:H", 0},
      {" P 21/C", 0},                   // a leading blank is a character
      {"", 0},
      {std::string(12, ' '), 0},
      {std::string("P 21/C\0", 7), 0},  // NUL where the key has a blank
      {std::string("\0\0\0", 3), 0},
      {"P 21/C\xC3\xA9", 0},            // non-ASCII
      {"\xFF\xFE\x80", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(find_wyckoff_row(c.symbol), c.row) << "'" << c.symbol << "'";
}

TEST_F(WyckoffTable, AccessorsCatchIndicesOutOfRange) {
  for (int k : {0, -1, Num_Wyckoff_Sets + 1, INT_MIN, INT_MAX}) EXPECT_EQ(wyckoff_set(k), nullptr) << k;
  EXPECT_NE(wyckoff_set(1), nullptr);
  EXPECT_NE(wyckoff_set(Num_Wyckoff_Sets), nullptr);
  const Wyckoff_Set_Type& s = row_of(59);
  for (int slot : {0, -1, Max_Orbits + 1, INT_MIN, INT_MAX}) EXPECT_EQ(orbit_position(s, slot), nullptr) << slot;
  EXPECT_EQ(orbit_position(s, Max_Orbits)->trimmed(), "x,y,1/2");
}

TEST(WyckoffTableLifecycle, FillFreeRefillAndDoubleFreeGiveTheSameContents) {
  // Neither routine touches the tables' error state.
  lib::Set_Error(Tables_Error_State, "left by an earlier look-up");
  Free_Wyckoff_Table();
  Free_Wyckoff_Table();  // releasing an unallocated table does nothing
  EXPECT_FALSE(wyckoff_table_allocated());
  EXPECT_EQ(wyckoff_set(1), nullptr);
  EXPECT_EQ(find_wyckoff_set("P 21/C"), nullptr);  // no table, no row...
  EXPECT_EQ(find_wyckoff_row("P 21/C"), 22);       // ...but the keys are constant

  Fill_Wyckoff_Table();
  ASSERT_TRUE(wyckoff_table_allocated());
  const Wyckoff_Set_Type* first = wyckoff_set(1);
  const std::string want = snapshot();

  Fill_Wyckoff_Table();  // a refill keeps the storage and the bytes
  EXPECT_EQ(wyckoff_set(1), first);
  EXPECT_EQ(snapshot(), want);

  Free_Wyckoff_Table();
  EXPECT_FALSE(wyckoff_table_allocated());
  EXPECT_EQ(wyckoff_set(273), nullptr);
  Free_Wyckoff_Table();
  Fill_Wyckoff_Table();
  ASSERT_TRUE(wyckoff_table_allocated());
  EXPECT_EQ(snapshot(), want);
  EXPECT_TRUE(Tables_Error_State.flag);
  EXPECT_EQ(Tables_Error_State.message.trimmed(), "left by an earlier look-up");
  lib::Clear_Error(Tables_Error_State);
}

// Group construction fills the table each time, so threads building groups
// fill and read it at once: all see one table with the same contents.
TEST(WyckoffTableLifecycle, ConcurrentFillsShareOneTable) {
  Free_Wyckoff_Table();
  std::vector<const Wyckoff_Set_Type*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < 200; ++i) {
        Fill_Wyckoff_Table();
        const Wyckoff_Set_Type* s = find_wyckoff_set("P M M M");
        if (s == nullptr || s->Num_Orbits != 26) return;
        seen[t] = wyckoff_set(1);
      }
    });
  for (auto& th : threads) th.join();
  for (const Wyckoff_Set_Type* p : seen) EXPECT_EQ(p, wyckoff_set(1));
}

// The reference of tools/gen_wyckoff_reference.py: for every row the setting
// of cctbx's Hall-symbol table with the same operators, the multiplicities of
// its special Wyckoff letters, and the letters that cctbx and spglib give
// each text; here the reference must still describe the table as compiled.
// The orbits, site symmetries and origin and axes pairs are checked in
// test_wyckoff_crystallography.cpp.
TEST_F(WyckoffTable, AgreesWithTheCctbxAndSpglibReference) {
  const std::vector<std::string> lines = sg_test::data_lines(reference_file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(Num_Wyckoff_Sets));
  // Rows whose letters differ from the table's order a, b, c, ...: in each
  // the difference is a swap within one multiplicity. Any other difference
  // is a transcription fault.
  const std::set<int> cctbx_differs{17, 18, 20, 23, 24, 26, 27, 159, 163, 165, 169, 238, 264, 265};
  const std::set<int> spglib_differs{17, 18, 23, 24, 26};
  std::set<int> cctbx_seen, spglib_seen;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = split(line, '\t');
    ASSERT_EQ(f.size(), 10u) << line;
    const int k = std::stoi(f[0]);
    const Wyckoff_Set_Type& s = row_of(k);
    SCOPED_TRACE("row " + f[0] + " " + f[1]);
    ASSERT_EQ(s.Spg_Symbol.trimmed(), f[1]);
    ASSERT_EQ(joined(texts_of(s)), f[9]) << "reference is stale: rerun gen_wyckoff_reference.py";
    const std::vector<std::string> mults = f[6].empty() ? std::vector<std::string>{} : split(f[6], ',');
    // One text per special position of the setting.
    EXPECT_EQ(static_cast<std::size_t>(s.Num_Orbits), mults.size());
    for (int which = 0; which < 2; ++which) {
      const std::string& got = f[7 + static_cast<std::size_t>(which)];
      ASSERT_EQ(got.size(), mults.size());
      std::string want;
      for (std::size_t i = 0; i < got.size(); ++i) want += static_cast<char>('a' + i);
      if (got == want) continue;
      (which == 0 ? cctbx_seen : spglib_seen).insert(k);
      std::string sorted = got;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, want) << got;
      for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(mults[static_cast<std::size_t>(got[i] - 'a')], mults[i]) << "slot " << i + 1 << " " << got;
    }
  }
  EXPECT_EQ(cctbx_seen, cctbx_differs);
  EXPECT_EQ(spglib_seen, spglib_differs);
}

}  // namespace
