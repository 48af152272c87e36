/*
 * Checks the compiled table of 612 space-group settings against fixed expectations and against
 * reference data taken from cctbx. The first tests cover the table's life cycle, shared filling,
 * bounds and look-ups. The later ones walk the rows and compare symbols, operator groups, Laue and
 * point-group indices and asymmetric-unit boxes with the reference rows. The table is one shared
 * object that tests fill and free, so a test has to fill it before reading rows, which row_of does
 * on each call. Row numbers count from 1, while the reference vectors are indexed from 0, hence
 * the recurring n - 1.
 */
#include "library/spacegroups/settings_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "library/spacegroups/tests/reference_data.h"
#include "library/spacegroups/vocabulary.h"
#include "platform/runtime/edit_format.h"

using namespace qv;

namespace {

using sg_tables::Fill_Setting_Table;
using sg_tables::Free_Setting_Table;
using sg_tables::Num_Settings;
using sg_tables::setting_row;
using sg_tables::Spg_Setting_Type;
using sg_test::Op;
using sg_test::reference_rows;
using sg_test::reference_settings;

// Fills before reading, so a test works alone or after one that freed the table; a repeated fill
// keeps the existing rows. The reference points into the shared table and must not be used after
// Free_Setting_Table.
const Spg_Setting_Type& row_of(int n) {
  Fill_Setting_Table();
  const Spg_Setting_Type* r = setting_row(n);
  EXPECT_NE(r, nullptr) << n;
  return *r;
}

// Copies the rows by value, so the result outlives a release of the table. The table must be
// filled first, since setting_row gives null without it.
std::vector<Spg_Setting_Type> snapshot() {
  std::vector<Spg_Setting_Type> v;
  for (int n = 1; n <= Num_Settings; ++n) v.push_back(*setting_row(n));
  return v;
}

// The sizes are compared first so that memcmp reads no more than both vectors hold. The raw bytes
// of whole rows are compared, not selected fields.
bool same_bytes(const std::vector<Spg_Setting_Type>& a, const std::vector<Spg_Setting_Type>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Spg_Setting_Type)) == 0;
}

// Number of lattice points per cell, from the lattice letter of a non-empty Hall symbol. A leading
// minus is skipped: "-B 2b 2b" gives B, so 2. "P 3*" gives 1, because on rhombohedral axes the
// cell is primitive.
int lattice_points(std::string_view hall) {
  const char c = hall[hall[0] == '-' ? 1 : 0];
  switch (c) {
    case 'P': return 1;
    case 'A': case 'B': case 'C': case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
  }
  // An unknown letter gives 0, which equals no real lattice count and so fails the comparison in
  // GroupsAgreeWithCctbx.
  return 0;
}

TEST(SettingsTable, FillRefillFreeAndRefillGiveOneIdenticalTable) {
  Free_Setting_Table();  // another test of this program may have filled it
  EXPECT_FALSE(sg_tables::setting_table_allocated());
  EXPECT_EQ(setting_row(1), nullptr);
  EXPECT_EQ(sg_tables::find_setting_by_number(14), 0);  // nothing to read yet

  Fill_Setting_Table();
  ASSERT_TRUE(sg_tables::setting_table_allocated());
  const Spg_Setting_Type* first = setting_row(1);
  // Taken by value before the release below, as the rows themselves go away with the table.
  const auto once = snapshot();
  Fill_Setting_Table();
  EXPECT_EQ(setting_row(1), first) << "a second fill must not reallocate";
  EXPECT_TRUE(same_bytes(snapshot(), once));

  Free_Setting_Table();
  EXPECT_FALSE(sg_tables::setting_table_allocated());
  EXPECT_EQ(setting_row(1), nullptr);
  Free_Setting_Table();  // a second release does nothing
  EXPECT_FALSE(sg_tables::setting_table_allocated());

  Fill_Setting_Table();
  // Only the contents are compared here: after a release the new table may lie at another address.
  EXPECT_TRUE(same_bytes(snapshot(), once));
  Free_Setting_Table();
  Free_Setting_Table();
  EXPECT_FALSE(sg_tables::setting_table_allocated());
}

TEST(SettingsTable, ConcurrentFillsShareOneTable) {
  // Sized before the threads start, so the vector never reallocates while they run. Each thread
  // writes its own element, which needs no lock.
  std::vector<const Spg_Setting_Type*> seen(8);
  std::vector<std::thread> threads;
  for (int k = 0; k < 8; ++k)
    threads.emplace_back([&seen, k] {
      for (int i = 0; i < 200; ++i) Fill_Setting_Table();
      seen[static_cast<std::size_t>(k)] = setting_row(612);
    });
  // The joins must come before the reads of seen; they make every thread's write visible here.
  for (auto& t : threads) t.join();
  for (const auto* p : seen) EXPECT_EQ(p, seen[0]);
  // Row 612 is the last one, so its symbol shows that the fill had reached the end of the table.
  EXPECT_EQ(seen[0]->Spg_Symbol, "I A 3 D");
}

TEST(SettingsTable, RowAccessChecksItsBounds) {
  Fill_Setting_Table();
  // 0 and 613 lie just outside the valid range. INT_MIN would overflow if a row number were
  // reduced by 1 before being checked.
  for (int n : {0, -1, 613, INT_MIN, INT_MAX}) EXPECT_EQ(setting_row(n), nullptr) << n;
  EXPECT_NE(setting_row(1), nullptr);
  EXPECT_NE(setting_row(612), nullptr);
}

TEST(SettingsTable, LookUpsTakeTheFirstMatchingRow) {
  Fill_Setting_Table();
  // The key is looked up by the method named in `how`, and row 0 means no match. The "hm" and
  // "hall" look-ups ignore case, while "stored" demands the exact spelling. Trailing blanks do not
  // matter for "hm", but a leading blank, a missing inner blank or text beyond the twelve
  // characters of the field prevents a match. Type 146 has rows 498 and 499, and its number yields
  // the first, 498.
  const struct {
    const char* how;
    const char* key;
    int row;
  } cases[] = {
      {"number", "48", 283},   {"number", "146", 498},  {"number", "3", 15},     {"number", "230", 611},
      {"number", "1", 1},      {"number", "0", 0},      {"number", "231", 0},
      {"hm", "P 21/C", 126},   {"hm", "p 21/c", 126},   {"hm", "P 1 21/C 1", 125}, {"hm", "P 1 2/C 1", 111},
      {"hm", "P M 3 M", 590},  {"hm", "P M -3 M", 589}, {"hm", "C C C B:1", 384}, {"hm", "R 3:R", 499},
      {"hm", "R 3", 498},      {"hm", "P 42/N B C:1", 478}, {"hm", "P 21/C      ", 126},
      {"hm", "P21/C", 0},      {"hm", " P 21/C", 0},    {"hm", "P 21/C       X", 0}, {"hm", "", 0},
      {"hall", "-P 2ybc", 125}, {"hall", "-p 2YBC", 125}, {"hall", "-P 4 2 3", 589},
      {"hall", "C 2 2 -1bc", 382}, {"hall", "p 3*", 499}, {"hall", "P 32 2C (0 0 -1)", 507},
      {"stored", "P 3*", 499}, {"stored", "P 3 2\"", 504}, {"stored", "-P 2ybc", 125},
      {"stored", "p 3*", 0},   {"stored", "-P 2YBC", 0},
  };
  for (const auto& c : cases) {
    // No case expects -1, so a misspelt `how`, which runs no look-up, fails instead of passing as
    // "not found".
    int got = -1;
    const std::string how = c.how;
    if (how == "number") got = sg_tables::find_setting_by_number(std::stoi(c.key));
    if (how == "hm") got = sg_tables::find_setting_by_hm(c.key);
    if (how == "hall") got = sg_tables::find_setting_by_hall(c.key);
    if (how == "stored") got = sg_tables::find_setting_by_stored_hall(c.key);
    EXPECT_EQ(got, c.row) << c.how << " '" << c.key << "'";
  }
  // No look-up reaches row 113, which repeats row 111.
  EXPECT_EQ(sg_tables::find_setting_by_hm(row_of(113).Spg_Symbol.view()), 111);
  EXPECT_EQ(sg_tables::find_setting_by_hall(row_of(113).Hall_Symbol.view()), 111);
}

// Pins rows that are fetched by number. Inserting or removing a row above one of them shifts its
// number and fails here, even if the row's own contents are unchanged.
TEST(SettingsTable, RowsTheSymmetryRoutinesTakeByNumber) {
  const struct {
    int row, it;
    const char* hm;
    const char* hall;
    const char* code;
  } cases[] = {
      {211, 31, "P N M 21", "P 2bc -2bc", "ba-c"}, {213, 31, "P 21 N M", "P -2 2ac", "-cba"},
      {215, 31, "P M 21 N", "P -2ab -2", "a-cb"},  {375, 66, "B B M B", "-B 2b 2b", "bca"},
      {429, 90, "C 4 2 21", "C 4b 2", ""},          {457, 117, "C -4 B 2", "C -4 2b", ""},
      {463, 122, "F -4 D 2", "F -4 -2cd", ""},      {498, 146, "R 3", "R 3", "H"},
      {499, 146, "R 3:R", "P 3*", "R"},
      {502, 148, "R -3:R", "-P 3*", "R"},           {503, 149, "P 3 1 2", "P 3 2", ""},
  };
  for (const auto& c : cases) {
    const auto& r = row_of(c.row);
    EXPECT_EQ(r.Spg_Number, c.it) << c.row;
    EXPECT_EQ(r.Spg_Symbol, c.hm) << c.row;
    EXPECT_EQ(r.Hall_Symbol, c.hall) << c.row;
    EXPECT_EQ(r.Setting_Code, c.code) << c.row;
  }
  // Block limits: first and last row of each crystal system and sub-block.
  const struct {
    // Both ends are inclusive. The blocks join without gaps in rows and in IT numbers: the first
    // ends at row 14 with type 2, the second starts at row 15 with type 3.
    int first, last, it_first, it_last;
  } blocks[] = {
      {1, 14, 1, 2},       {15, 162, 3, 15},    {163, 409, 16, 74},  {410, 426, 75, 88},
      {427, 494, 89, 142}, {495, 502, 143, 148}, {503, 526, 149, 167}, {527, 553, 168, 194},
      {554, 612, 195, 230},
  };
  // Carried over from block to block, so the IT numbers may not decrease anywhere in the table.
  // With the ends pinned as well, rows 495 to 502 can hold only types 143 to 148.
  int last_it = 0;
  for (const auto& b : blocks) {
    EXPECT_EQ(row_of(b.first).Spg_Number, b.it_first) << b.first;
    EXPECT_EQ(row_of(b.last).Spg_Number, b.it_last) << b.last;
    for (int n = b.first; n <= b.last; ++n) {
      EXPECT_GE(row_of(n).Spg_Number, last_it) << n;
      last_it = row_of(n).Spg_Number;
    }
  }
}

TEST(SettingsTable, FieldsFillTheirWidthsExactly) {
  // The longest symbols leave no trailing blank; every text field is blank
  // padded (no NUL or other filler).
  EXPECT_EQ(row_of(478).Spg_Symbol.view(), "P 42/N B C:1");
  EXPECT_EQ(row_of(493).Spg_Symbol.view(), "I 41/A C D:1");
  EXPECT_EQ(row_of(507).Hall_Symbol.view(), "P 32 2c (0 0 -1)");
  EXPECT_EQ(row_of(540).Hall_Symbol.view(), "P 64 2c (0 0 -1)");
  // The maxima are checked for equality, so a change in the longest symbol is noticed in either
  // direction. "P 42/N B C:1" has 12 characters and "P 32 2c (0 0 -1)" has 16.
  int longest_hm = 0, longest_hall = 0, longest_code = 0;
  for (int n = 1; n <= Num_Settings; ++n) {
    const auto& r = row_of(n);
    longest_hm = std::max(longest_hm, r.Spg_Symbol.trimmed_length());
    longest_hall = std::max(longest_hall, r.Hall_Symbol.trimmed_length());
    longest_code = std::max(longest_code, r.Setting_Code.trimmed_length());
    // view() takes in the padding, so a NUL left behind a short symbol falls outside the range
    // from blank to tilde and is caught.
    for (std::string_view v : {r.Spg_Symbol.view(), r.Hall_Symbol.view(), r.Setting_Code.view()})
      for (char ch : v) EXPECT_TRUE(ch >= ' ' && ch <= '~') << n;
  }
  EXPECT_EQ(longest_hm, 12);
  EXPECT_EQ(longest_hall, 16);
  EXPECT_EQ(longest_code, 5);
}

// Every row's Hall symbol, as cctbx reads it, generates the operator set of
// one cctbx setting with the same IT number, except the 29 rows cctbx does
// not tabulate; the rows of cctbx's settings appear in cctbx's order.
TEST(SettingsTable, GroupsAgreeWithCctbx) {
  const auto& rows = reference_rows();
  const auto& settings = reference_settings();
  // These are assertions because the loops below index both vectors without further bounds checks.
  ASSERT_EQ(rows.size(), 612u);
  ASSERT_EQ(settings.size(), 530u);

  std::set<int> reached;
  std::vector<int> unmatched;
  for (int n = 1; n <= Num_Settings; ++n) {
    const auto& r = row_of(n);
    const auto& ref = rows[static_cast<std::size_t>(n - 1)];
    ASSERT_EQ(ref.row, n);
    // Guards the rest of the loop: the reference operators say something about this row only if
    // they were generated from the same Hall symbol.
    EXPECT_EQ(r.Hall_Symbol, ref.hall) << "reference made from another table, row " << n;
    EXPECT_EQ(ref.number, r.Spg_Number) << "row " << n << " " << r.Hall_Symbol.trimmed();
    EXPECT_EQ(ref.n_ltr, lattice_points(r.Hall_Symbol.view())) << n;
    // The full order is the point-group order times the lattice points. An F-centred row of class
    // m-3m has 48 x 4 = 192 operators.
    EXPECT_EQ(ref.order, sg_test::point_group_order(ref.point_group) * ref.n_ltr) << n;
    EXPECT_EQ(static_cast<int>(ref.op_set.size()), ref.order) << n;
    // Setting numbers count from 1, and 0 marks a row without a cctbx counterpart. It has to be
    // skipped before the index setting - 1 is formed.
    if (ref.setting == 0) {
      unmatched.push_back(n);
      continue;
    }
    const auto& s = settings[static_cast<std::size_t>(ref.setting - 1)];
    EXPECT_EQ(s.ops, ref.op_set) << n;
    EXPECT_EQ(s.number, r.Spg_Number) << n;
    reached.insert(ref.setting);
  }
  // The set drops duplicates, so 530 means that every cctbx setting is reached at least once. The
  // 612 - 29 = 583 matched rows share these, so 53 of them repeat a setting already reached.
  EXPECT_EQ(reached.size(), 530u);
  const std::vector<int> added_cells = {2,   3,   4,   5,   6,   7,   9,   10,  11,  12,  13,  14,  95,  96,  109,
                                        110, 119, 127, 128, 349, 351, 354, 362, 365, 400, 429, 457, 463, 489};
  // The loop collects row numbers in ascending order, so the vectors can be compared directly.
  EXPECT_EQ(unmatched, added_cells);

  // The 530 settings in cctbx's order, with 82 rows added between them.
  std::size_t j = 0;
  int added = 0;
  // A single pass in which j points to the next cctbx setting still awaited. A row that matches it
  // moves j on; any other row counts as added. Reaching 530 therefore proves that the settings
  // occur in cctbx's order.
  for (int n = 1; n <= Num_Settings; ++n) {
    const auto& ref = rows[static_cast<std::size_t>(n - 1)];
    // The bound is tested first: once all settings are used up, the remaining rows count as added
    // instead of reading past the end.
    if (j < settings.size() && settings[j].ops == ref.op_set && settings[j].number == ref.number)
      ++j;
    else
      ++added;
  }
  EXPECT_EQ(j, 530u);
  // The 82 added rows are the 29 without a cctbx setting plus the 53 that repeat one.
  EXPECT_EQ(added, 82);
}

// Rows with a moved origin: the group of the neighbouring row with its
// inversion centre moved to `centre` (x' = x + centre).
TEST(SettingsTable, MovedOriginsShiftTheNeighbouringGroup) {
  // In 24ths, {6, 6, 0} is the point (1/4, 1/4, 0).
  const struct {
    int row, neighbour;
    std::array<int, 3> centre;  // 24ths
  } cases[] = {
      {349, 348, {6, 6, 0}}, {351, 350, {0, 0, 6}}, {354, 353, {6, 0, 0}},
      {362, 361, {6, 0, 6}}, {365, 364, {6, 6, 0}}, {400, 401, {0, 6, 0}},
  };
  const auto& rows = reference_rows();
  for (const auto& c : cases) {
    EXPECT_EQ(row_of(c.row).Spg_Number, row_of(c.neighbour).Spg_Number);
    std::vector<Op> shifted;
    for (const Op& op : rows[static_cast<std::size_t>(c.neighbour - 1)].ops) {
      // The rotation part is kept; moving the origin changes the translation only.
      Op s = op;
      for (int i = 0; i < 3; ++i) {
        // Substituting x = x' - c into Rx + t gives the new translation t + c - Rc, and rp is the
        // Rc term. For an inversion at the origin and c = 6 this is 0 + 6 + 6 = 12, a translation
        // of 1/2, whose centre does lie at 1/4.
        int rp = 0;
        for (int k = 0; k < 3; ++k) rp += op.r[static_cast<std::size_t>(3 * i + k)] * c.centre[static_cast<std::size_t>(k)];
        s.t[static_cast<std::size_t>(i)] = sg_test::mod24(op.t[static_cast<std::size_t>(i)] + c.centre[static_cast<std::size_t>(i)] - rp);
      }
      shifted.push_back(s);
    }
    // canonical brings the shifted list into the form in which op_set is held, which the equality
    // needs.
    EXPECT_EQ(sg_test::canonical(shifted), rows[static_cast<std::size_t>(c.row - 1)].op_set) << c.row;
  }
}

// ---- Laue class and point group ---------------------------------------------

std::array<int, 3> apply(const Op& op, const std::array<int, 3>& d) {
  // Only the rotation part acts, since d is a direction and not a point. The matrix is stored row
  // by row, and the braces zero the sums before they are added to.
  std::array<int, 3> v{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) v[static_cast<std::size_t>(i)] += op.r[static_cast<std::size_t>(3 * i + k)] * d[static_cast<std::size_t>(k)];
  return v;
}

// True if the rotation part squared is the identity. The translations are set to zero so that
// screws and glides count too. The identity and the inversion also pass, so callers must exclude
// them.
bool is_involution(const Op& op) {
  const Op sq = sg_test::multiply(Op{op.r, {0, 0, 0}}, Op{op.r, {0, 0, 0}});
  return sq.r == sg_test::identity_op().r;
}

// A two-fold rotation (or screw) along d.
bool has_twofold_along(const std::vector<Op>& ops, const std::array<int, 3>& d) {
  // An involution with determinant 1 is the identity or a two-fold rotation, and the identity is
  // ruled out by name. The axis is the direction left unchanged: diag(1, -1, -1) keeps (1, 0, 0).
  for (const Op& op : ops)
    if (sg_test::det(op.r) == 1 && op.r != sg_test::identity_op().r && is_involution(op) && apply(op, d) == d)
      return true;
  return false;
}

// A mirror (or glide) whose normal lies along d.
bool has_mirror_normal(const std::vector<Op>& ops, const std::array<int, 3>& d) {
  // A mirror reverses its own normal, so the image of d has to be -d.
  const std::array<int, 3> minus = {-d[0], -d[1], -d[2]};
  for (const Op& op : ops) {
    if (sg_test::det(op.r) != -1 || !is_involution(op)) continue;
    // The inversion also has determinant -1 and reverses every direction, so without this
    // exclusion a centrosymmetric group would seem to have mirrors everywhere. Elements 0, 4 and
    // 8, where i % 4 is 0, form the diagonal.
    bool inversion = true;
    for (int i = 0; i < 9; ++i)
      if (op.r[static_cast<std::size_t>(i)] != (i % 4 == 0 ? -1 : 0)) inversion = false;
    if (!inversion && apply(op, d) == minus) return true;
  }
  return false;
}

bool along_any(const std::vector<Op>& ops, std::initializer_list<std::array<int, 3>> dirs) {
  for (const auto& d : dirs)
    if (has_twofold_along(ops, d) || has_mirror_normal(ops, d)) return true;
  return false;
}

// Names are numbered from 1, so 0 is free to mean "not in the list"; the calling test asserts that
// it does not occur.
template <int N>
int index_of(const symmetry::Name_List<N>& list, std::string_view name) {
  for (int i = 1; i <= N; ++i)
    if (list(i) == name) return i;
  return 0;
}

// The oriented Laue and point-group indices of a row: the class is cctbx's,
// the orientation is read from the operators.
std::pair<int, int> oriented_indices(const sg_test::Ref_Row& ref) {
  std::string laue = ref.laue;
  std::string pg = ref.point_group;
  const auto& ops = ref.ops;
  // The asterisk in a Hall symbol such as "P 3*" puts the three-fold axis along the body diagonal,
  // that is, on rhombohedral axes.
  const bool rhombohedral_axes = ref.hall.find('*') != std::string::npos;
  // The position of the two-fold axis fixes the order of the symbol: along a it is 2mm, along b
  // m2m, and otherwise the name stays mm2.
  if (pg == "mm2") {
    if (has_twofold_along(ops, {1, 0, 0})) pg = "2mm";
    else if (has_twofold_along(ops, {0, 1, 0})) pg = "m2m";
  } else if (pg == "-42m") {
    // Either two-fold axes or mirror normals lie along a, never both. With two-fold axes the name
    // stays -42m, with mirrors it becomes -4m2.
    const bool two = has_twofold_along(ops, {1, 0, 0});
    EXPECT_NE(two, has_mirror_normal(ops, {1, 0, 0})) << ref.row;
    if (!two) pg = "-4m2";
  } else if (pg == "-62m") {
    // The three-fold rotation carries a, b and a+b into one another up to sign, so any of these
    // directions may show the element.
    const bool two = has_twofold_along(ops, {1, 0, 0}) || has_twofold_along(ops, {0, 1, 0}) ||
                     has_twofold_along(ops, {1, 1, 0});
    const bool mirror = has_mirror_normal(ops, {1, 0, 0}) || has_mirror_normal(ops, {0, 1, 0}) ||
                        has_mirror_normal(ops, {1, 1, 0});
    EXPECT_NE(two, mirror) << ref.row;
    if (!two) pg = "-6m2";
  } else if (laue == "-3m" && !rhombohedral_axes) {
    // The secondary directions are the axes a, b and a+b, the tertiary ones the diagonals between
    // them. Exactly one set carries two-fold axes or mirror normals, which separates -3m1 from
    // -31m.
    const bool secondary = along_any(ops, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const bool tertiary = along_any(ops, {{1, -1, 0}, {1, 2, 0}, {2, 1, 0}});
    EXPECT_NE(secondary, tertiary) << ref.row;
    laue = secondary ? "-3m1" : "-31m";
    // Only the tertiary orientation needs a new point-group name. "P 3 1 2" arrives as 32 and
    // leaves as 312.
    if (tertiary) pg = pg == "32" ? "312" : pg == "3m" ? "31m" : "-31m";
  }
  // Comes last because the branches above compare against the plain class names; the suffix would
  // stop them from matching.
  if (rhombohedral_axes) laue = laue == "-3" ? "-3 R" : "-3m R";
  return {index_of(symmetry::Laue_Class_Names, laue), index_of(symmetry::Point_Group_Names, pg)};
}

TEST(SettingsTable, LaueAndPointGroupFollowTheOperators) {
  const auto& rows = reference_rows();
  for (int n = 1; n <= Num_Settings; ++n) {
    const auto& r = row_of(n);
    const auto want = oriented_indices(rows[static_cast<std::size_t>(n - 1)]);
    // An index of 0 means that the name is missing from the list, so the comparison with the table
    // would be meaningless.
    ASSERT_NE(want.first, 0) << n << " " << rows[static_cast<std::size_t>(n - 1)].laue;
    ASSERT_NE(want.second, 0) << n << " " << rows[static_cast<std::size_t>(n - 1)].point_group;
    EXPECT_EQ(r.Laue_Index, want.first) << "row " << n << " " << r.Spg_Symbol.trimmed();
    EXPECT_EQ(r.Point_Group_Index, want.second) << "row " << n << " " << r.Spg_Symbol.trimmed();
  }
  // "C -4 B 2" reads as -4m2, but the group of its Hall symbol "C -4 2b" has
  // its two-fold axes along a and b: the index names that group, -42m.
  EXPECT_EQ(row_of(457).Point_Group_Index, 16);
  // The -2 in the Hall symbol "F -4 -2cd" stands for a glide with its normal along a, so this row
  // is oriented differently from row 457.
  EXPECT_EQ(row_of(463).Point_Group_Index, 17);
}

// ---- asymmetric-unit boxes ---------------------------------------------------

// Exact test in 144ths that the images of the closed box cover the cell.
// Test points: the centres of the 24^3 cells of the 1/24 grid, or on
// hexagonal axes the two points ((i+1/3), (j+2/3), (k+1/2))/24 and
// ((i+2/3), (j+1/3), (k+1/2))/24 of each cell. Every face of every image lies
// on a plane x, y, z (or x-y) = k/24, so coverage is constant on each open
// piece of that arrangement; each piece holds a test point, and passing is a
// proof.
bool box_covers(const std::vector<Op>& ops, const std::array<int, 6>& box) {
  // On hexagonal axes some rotation sends a or b to a sum of two axes, for example b to (-1, -1,
  // 0), so a column has two non-zero entries. On other axes each column has just one.
  bool hexagonal = false;
  for (const Op& op : ops)
    for (int col = 0; col < 2; ++col)
      if (std::abs(op.r[static_cast<std::size_t>(col)]) + std::abs(op.r[static_cast<std::size_t>(3 + col)]) +
              std::abs(op.r[static_cast<std::size_t>(6 + col)]) == 2)
        hexagonal = true;
  // One 24th is 6 units of 1/144, so a cell centre lies at 3, and thirds of a grid cell at 2 and
  // 4.
  const std::vector<std::array<int, 3>> offsets =
      hexagonal ? std::vector<std::array<int, 3>>{{2, 4, 3}, {4, 2, 3}} : std::vector<std::array<int, 3>>{{3, 3, 3}};
  for (const auto& off : offsets)
    for (int i = 0; i < 24; ++i)
      for (int j = 0; j < 24; ++j)
        for (int k = 0; k < 24; ++k) {
          const int p[3] = {6 * i + off[0], 6 * j + off[1], 6 * k + off[2]};
          bool covered = false;
          for (const Op& op : ops) {
            bool inside = true;
            for (int a = 0; a < 3 && inside; ++a) {
              // Translations are held in 24ths, so the factor 6 brings them to the units of p.
              int q = 6 * op.t[static_cast<std::size_t>(a)];
              for (int b = 0; b < 3; ++b) q += op.r[static_cast<std::size_t>(3 * a + b)] * p[b];
              // The lattice shift that brings q to the first value >= min.
              const int lo = 6 * box[static_cast<std::size_t>(a)];
              const int hi = 6 * box[static_cast<std::size_t>(a + 3)];
              // In C++ the remainder of a negative number is negative or zero, hence the added
              // 144. With lo = 0 and q = -3 the steps give -3, 141 and m = 141.
              const int m = ((q - lo) % 144 + 144) % 144;
              // If the first equivalent at or above the minimum already exceeds the maximum, no
              // other lattice shift can fit. Equality counts because the box is closed.
              inside = lo + m <= hi;
            }
            if (inside) {
              covered = true;
              break;
            }
          }
          if (!covered) return false;
        }
  return true;
}

TEST(SettingsTable, EveryBoxCoversTheCell) {
  const auto& rows = reference_rows();
  for (int n = 1; n <= Num_Settings; ++n) {
    const auto& r = row_of(n);
    const auto& ref = rows[static_cast<std::size_t>(n - 1)];
    std::array<int, 6> box;
    for (int a = 0; a < 6; ++a) box[static_cast<std::size_t>(a)] = r.Asu_Limits[static_cast<std::size_t>(a)];
    for (int a = 0; a < 3; ++a) EXPECT_LT(box[static_cast<std::size_t>(a)], box[static_cast<std::size_t>(a + 3)]) << n;
    const long volume = static_cast<long>(box[3] - box[0]) * (box[4] - box[1]) * (box[5] - box[2]);
    // The images need at least the volume of the cell, 13824 cubic 24ths. For order 2 the box must
    // hold at least 6912, half the cell. Overlap is allowed, so this is necessary but not
    // sufficient; box_covers settles the rest.
    EXPECT_GE(volume * ref.order, 24L * 24 * 24) << n;
    EXPECT_TRUE(box_covers(ref.ops, box)) << "row " << n << " " << r.Spg_Symbol.trimmed();
  }
  // Control: the box of row 125 with its z maximum lowered by 1/24.
  std::array<int, 6> box{};
  for (int a = 0; a < 6; ++a) box[static_cast<std::size_t>(a)] = row_of(125).Asu_Limits[static_cast<std::size_t>(a)];
  EXPECT_TRUE(box_covers(rows[124].ops, box));
  // box[5] is the z maximum. The failure expected next shows that box_covers can detect a gap as
  // narrow as one grid step.
  box[5] -= 1;
  EXPECT_FALSE(box_covers(rows[124].ops, box));
}

// ---- the table as a whole ----------------------------------------------------

TEST(SettingsTable, RowsPerTypeAndRepeatedRows) {
  std::map<int, int> per_type;
  for (int n = 1; n <= Num_Settings; ++n) ++per_type[row_of(n).Spg_Number];
  ASSERT_EQ(per_type.size(), 230u);
  // Expected counts for the types that do not follow the general rules below. Types 3 to 15 add up
  // to 4 x 4 + 6 + 3 x 12 + 3 x 14 + 2 x 24 = 148, exactly rows 15 to 162.
  std::map<int, int> want;
  auto set = [&](std::initializer_list<int> types, int count) {
    for (int t : types) want[t] = count;
  };
  set({1, 2}, 7);
  set({3, 4, 6, 10}, 4);
  set({11}, 6);
  set({5, 7, 8}, 12);
  set({12, 13, 14}, 14);
  set({9, 15}, 24);
  set({48, 70}, 2);
  set({50, 59}, 6);
  set({68}, 12);
  set({62}, 9);
  set({63, 64}, 7);
  set({72}, 4);
  set({85, 86, 88, 125, 126, 129, 130, 133, 134, 137, 138, 141, 142, 90, 117, 122, 139}, 2);
  set({146, 148, 155, 160, 161, 166, 167}, 2);
  set({200, 202, 204, 205, 206, 221, 223, 225, 226, 229, 230}, 2);
  set({201, 203, 222, 224, 227, 228}, 3);
  std::map<int, int> cctbx_per_type;
  for (const auto& s : reference_settings()) ++cctbx_per_type[s.number];
  for (const auto& [type, count] : per_type) {
    // Membership is tested with count because want[type] would insert a zero entry for an absent
    // type.
    if (want.count(type)) {
      EXPECT_EQ(count, want[type]) << "type " << type;
    } else if (type >= 16 && type <= 74) {
      // Other orthorhombic types: the distinct symbols among the six axis settings.
      EXPECT_TRUE(count == 1 || count == 2 || count == 3 || count == 6) << type;
      EXPECT_EQ(count, cctbx_per_type[type]) << type;
    } else {
      EXPECT_EQ(count, 1) << "type " << type;
    }
  }

  // A repeated Hall symbol means a short monoclinic symbol, an older cubic
  // symbol or the repeated row 113, always right after the row it repeats;
  // the origin-choice-1 pairs of type 68 are the only other repeats.
  int repeats = 0;
  for (int n = 2; n <= Num_Settings; ++n) {
    const auto& r = row_of(n);
    const auto& prev = row_of(n - 1);
    if (r.Hall_Symbol == prev.Hall_Symbol) {
      ++repeats;
      // Equal Hall symbols describe the same group on the same axes, so everything derived from
      // the operators must agree. Rows 589 and 590, "P M -3 M" and "P M 3 M", differ in their
      // Hermann-Mauguin spelling.
      EXPECT_EQ(r.Laue_Index, prev.Laue_Index) << n;
      EXPECT_EQ(r.Point_Group_Index, prev.Point_Group_Index) << n;
      EXPECT_EQ(r.Asu_Limits, prev.Asu_Limits) << n;
      EXPECT_EQ(r.Setting_Code, prev.Setting_Code) << n;
    } else if (sg_tables::find_setting_by_stored_hall(r.Hall_Symbol.view()) != n) {
      EXPECT_EQ(r.Spg_Number, 68) << n;
    }
  }
  // 38 short monoclinic symbols, 17 older cubic symbols and row 113. The 17 match the counts
  // above: one extra row for each of the 11 cubic types with two rows and the 6 with three.
  EXPECT_EQ(repeats, 38 + 17 + 1);
}

// Writes the compiled table in the layout of a markdown table (row, IT,
// symbols, Laue, point group, box, code) for comparison with an outside
// transcription: QV_TEST_OUTPUT_DIR/settings_table_dump.txt.
TEST(SettingsTable, DumpForReview) {
  // The directory must already exist, as ofstream creates the file but no directories.
  std::ofstream out(std::string(QV_TEST_OUTPUT_DIR) + "/settings_table_dump.txt");
  for (int n = 1; n <= Num_Settings; ++n) {
    const auto& r = row_of(n);
    std::string box;
    for (int v : r.Asu_Limits) box += (box.empty() ? "" : " ") + std::to_string(v);
    out << "| " << n << " | " << r.Spg_Number << " | " << r.Spg_Symbol.trimmed() << " | " << r.Hall_Symbol.trimmed()
        << " | " << r.Laue_Index << " (" << symmetry::Laue_Class_Names(r.Laue_Index) << ") | " << r.Point_Group_Index
        << " (" << symmetry::Point_Group_Names(r.Point_Group_Index) << ") | " << box << " | "
        << r.Setting_Code.trimmed() << " |\n";
  }
  // A failed open or write leaves the stream in an error state, so this one check covers the whole
  // dump.
  EXPECT_TRUE(out.good());
}

}  // namespace
