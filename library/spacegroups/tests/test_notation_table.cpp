/*
 * Checks the notation table of the 230 space group types: its filling and freeing, its Schoenflies
 * symbols against a reference list, and the text and the mathematics of its four setting
 * transformations. The tests reach the table through one helper that fills it first, so they do
 * not depend on the order in which they run. The transformations are checked as text (blanks,
 * widths, counts) and then as matrices acting on the reference group of the type's IT setting. A
 * last test writes the table to a file and checks only that the writing succeeded.
 */
#include "library/spacegroups/notation_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "library/text/text_basics.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/tests/reference_data.h"

using namespace qv;

namespace {

using sg_tables::Fill_Notation_Table;
using sg_tables::Free_Notation_Table;
using sg_tables::notation_record;
using sg_tables::Spg_Notation_Type;

// Refilling on every call is cheap to rely on: a filled table keeps its address and contents, as
// the first test checks. n must lie in 1 to 230.
const Spg_Notation_Type& record(int n) {
  Fill_Notation_Table();
  const Spg_Notation_Type* r = notation_record(n);
  EXPECT_NE(r, nullptr) << n;
  return *r;
}

// The tests address the columns by position in this list: 0 is ML, 1 KO, 2 BC, 3 ZA. Changing the
// order would break their per-column expectations.
std::vector<std::string_view> transforms(const Spg_Notation_Type& r) {
  return {r.IT_to_ML.view(), r.IT_to_KO.view(), r.IT_to_BC.view(), r.IT_to_ZA.view()};
}

bool is_rhombohedral(int n) {
  for (int t : {146, 148, 155, 160, 161, 166, 167})
    if (n == t) return true;
  return false;
}

TEST(NotationTable, FillRefillFreeAndRefill) {
  Free_Notation_Table();  // another test of this program may have filled it
  EXPECT_FALSE(sg_tables::notation_table_allocated());
  EXPECT_EQ(notation_record(1), nullptr);
  Fill_Notation_Table();
  const Spg_Notation_Type* first = notation_record(1);
  ASSERT_NE(first, nullptr);
  // A copy by value, because the records behind the pointer go away with Free_Notation_Table. The
  // 230 records lie in one block that starts at type 1.
  std::vector<Spg_Notation_Type> once(first, first + 230);
  Fill_Notation_Table();
  EXPECT_EQ(notation_record(1), first);
  EXPECT_EQ(std::memcmp(notation_record(1), once.data(), sizeof(Spg_Notation_Type) * 230), 0);
  Free_Notation_Table();
  // Freeing a table that is already free must do nothing.
  Free_Notation_Table();
  EXPECT_FALSE(sg_tables::notation_table_allocated());
  EXPECT_EQ(notation_record(1), nullptr);
  Fill_Notation_Table();
  EXPECT_EQ(std::memcmp(notation_record(1), once.data(), sizeof(Spg_Notation_Type) * 230), 0);
  // The table is filled here, so these nulls come from the range check and not from a missing
  // table.
  for (int n : {0, -1, 231, INT_MIN, INT_MAX}) EXPECT_EQ(notation_record(n), nullptr) << n;
}

// cctbx writes "C2h^5"; the table writes the same symbol "C5_2h".
TEST(NotationTable, SchoenfliesSymbolsAgreeWithCctbx) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/schoenflies_ref.txt");
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    const int n = std::stoi(line.substr(0, tab));
    const std::string cctbx = line.substr(tab + 1);
    const auto hat = cctbx.find('^');
    ASSERT_NE(hat, std::string::npos) << cctbx;
    const std::string head = cctbx.substr(0, hat);
    const std::string sub = head.substr(1);
    // The number moves in front of the subscript. A symbol without a subscript gets no underscore:
    // "T^1" becomes "T1", while "Oh^3" becomes "O3_h".
    const std::string want = head.substr(0, 1) + cctbx.substr(hat + 1) + (sub.empty() ? "" : "_" + sub);
    EXPECT_EQ(record(n).Schoenflies_Symbol.trimmed(), want) << n;
    ++count;
  }
  // Also catches a reference file that did not open, which would leave the loop unrun and the
  // count at 0.
  EXPECT_EQ(count, 230);
  EXPECT_EQ(record(1).Schoenflies_Symbol, "C1_1");
  EXPECT_EQ(record(2).Schoenflies_Symbol, "C1_i");
}

TEST(NotationTable, LeadingBlanksWidthsAndCounts) {
  int identity_everywhere = 0;
  int differing[4] = {0, 0, 0, 0};
  int longest[4] = {0, 0, 0, 0};
  for (int n = 1; n <= 230; ++n) {
    const auto& r = record(n);
    const auto t = transforms(r);
    bool all_identity = true;
    for (int c = 0; c < 4; ++c) {
      const std::string_view v = t[static_cast<std::size_t>(c)];
      const bool ko_exception = c == 1 && (n == 57 || (n >= 38 && n <= 41));
      const std::size_t lead = v.find_first_not_of(' ');
      ASSERT_NE(lead, std::string_view::npos) << n;
      // Column 0 starts at once. In the others a blank fills the place of the sign, so a text
      // starting with a minus has none; the KO texts of types 38 to 41 and 57 have one blank in
      // either case.
      const std::size_t want_lead = c == 0 ? 0 : ko_exception ? 1 : v[lead] == '-' ? 0 : 1;
      EXPECT_EQ(lead, want_lead) << n << " column " << c << " '" << v << "'";
      const bool identity = text::without_blanks(v) == "x,y,z";
      all_identity = all_identity && identity;
      if (!identity) ++differing[c];
      longest[c] = std::max(longest[c], runtime::Trimmed_Length(v));
    }
    identity_everywhere += all_identity;
  }
  // The other 162 types differ in at least one column. A type can count in several, so the four
  // numbers below add up to 351.
  EXPECT_EQ(identity_everywhere, 68);
  EXPECT_EQ(differing[0], 49);
  EXPECT_EQ(differing[1], 100);
  EXPECT_EQ(differing[2], 155);
  EXPECT_EQ(differing[3], 47);
  EXPECT_EQ(longest[0], 17);
  EXPECT_EQ(longest[1], 18);
  // Leading blanks count towards the width, trailing ones do not: the BC text of type 70, checked
  // below, reaches 32 with its blank.
  EXPECT_EQ(longest[2], 32);
  EXPECT_EQ(longest[3], 18);
  EXPECT_EQ(record(70).IT_to_BC.view(), " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
  EXPECT_EQ(record(48).IT_to_ML.view(), "x-1/4,y-1/4,z-1/4");
}

// The group of each type in its IT setting: the first row of the type, or
// its origin-choice-2 row.
const sg_test::Ref_Row& it_setting_group(int type) {
  sg_tables::Fill_Setting_Table();
  // Setting row n and element n - 1 of the reference list must describe the same setting, since
  // only the index links them.
  for (int n = 1; n <= sg_tables::Num_Settings; ++n) {
    const auto* r = sg_tables::setting_row(n);
    const auto hm = r->Spg_Symbol.trimmed();
    if (r->Spg_Number == type && !(hm.size() > 2 && hm.substr(hm.size() - 2) == ":1"))
      return sg_test::reference_rows()[static_cast<std::size_t>(n - 1)];
  }
  ADD_FAILURE() << "no row of type " << type;
  return sg_test::reference_rows()[0];
}

// The adjugate is the inverse times the determinant, so it stays in whole numbers: diag(1, 1, 2)
// gives diag(2, 2, 1), with determinant 2. Matrices are stored row by row.
std::array<int, 9> adjugate(const std::array<int, 9>& m) {
  return {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
          m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
          m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
}

std::array<int, 9> product(const std::array<int, 9>& a, const std::array<int, 9>& b) {
  std::array<int, 9> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(3 * i + j)] += a[static_cast<std::size_t>(3 * i + k)] * b[static_cast<std::size_t>(3 * k + j)];
  return c;
}

TEST(NotationTable, TransformationsKeepTheGroupsIntegral) {
  for (int n = 1; n <= 230; ++n) {
    const auto& r = record(n);
    const auto& group = it_setting_group(n);
    const auto t = transforms(r);
    for (int c = 0; c < 4; ++c) {
      // Read as the setting conversion reads them: a change of basis may have
      // any determinant, so the check is off.
      const auto m = sg_test::read_text(t[static_cast<std::size_t>(c)]);
      ASSERT_TRUE(m.has_value()) << n << " '" << t[static_cast<std::size_t>(c)] << "': "
                                 << symmetry::Symmetry_Error_State.message.trimmed();
      const int d = sg_test::det(m->r);
      int want = 1;
      // The determinant is the old cell volume over the new one, here the number of lattice
      // points. Type 70 (F, 4 points) has rows (1,1,1), (-1,-1,1), (1,-1,-1), with determinant 4.
      if (c == 2) want = group.n_ltr;
      if ((c == 1 || c == 3) && is_rhombohedral(n)) want = 3;
      // A determinant of -1 means that the change of axes reverses their handedness.
      if (c == 1 && (n == 26 || n == 30 || (n >= 62 && n <= 64))) want = -1;
      EXPECT_EQ(d, want) << n << " column " << c << " '" << t[static_cast<std::size_t>(c)] << "'";
      // Zero has already been reported above, and the remainders below would divide by it.
      if (d == 0) continue;
      const auto adj = adjugate(m->r);
      for (const auto& op : group.ops) {
        // This is d times the rotation in the new axes, so the rotation is integral exactly when d
        // divides each element. The origin shift plays no part.
        const auto conj = product(product(m->r, op.r), adj);
        for (int v : conj) EXPECT_EQ(v % d, 0) << n << " column " << c;
      }
      if (c != 2) continue;
      // The BC cell is primitive: every centring vector becomes a lattice vector.
      for (const auto& op : group.ops) {
        if (op.r != sg_test::identity_op().r) continue;
        for (int i = 0; i < 3; ++i) {
          int v = 0;
          // Translations are in 24ths. For type 70 the centring (0, 12, 12) gives 24, 0 and -24,
          // which are whole cells.
          for (int k = 0; k < 3; ++k) v += m->r[static_cast<std::size_t>(3 * i + k)] * op.t[static_cast<std::size_t>(k)];
          EXPECT_EQ(v % 24, 0) << n << " centring";
        }
      }
    }
  }
}

}  // namespace

namespace {

// Writes the compiled table, each field quoted with its blanks, for
// comparison with an outside transcription: QV_TEST_OUTPUT_DIR/notation_dump.txt.
TEST(NotationTable, DumpForReview) {
  std::ofstream out(std::string(QV_TEST_OUTPUT_DIR) + "/notation_dump.txt");
  for (int n = 1; n <= 230; ++n) {
    const auto& r = record(n);
    out << "| " << n << " | \"" << r.Schoenflies_Symbol.trimmed() << "\"";
    // Only the right side is trimmed, so the leading blank that stands for a sign remains visible
    // between the quotes.
    for (const auto v : transforms(r)) out << " | \"" << runtime::Trim_Right(v) << "\"";
    out << " |\n";
  }
  // Stream errors persist, so one check at the end also catches a file that could not be opened.
  EXPECT_TRUE(out.good());
}

}  // namespace
