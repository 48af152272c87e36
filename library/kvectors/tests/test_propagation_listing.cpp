// The propagation-group listing: a golden listing of a general k in
// F m -3 m (48 arms, labels of two digits from arm 10), and the lines that
// depend on the flags, the arm equivalent to -k, and numerals past 48.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/kvectors/tests/kvector_fixtures.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::kvectors;
using kv_test::group_of;

namespace {

constexpr int Unit = 77;

std::string listing(const Propagation_Vector_Group_Type& pg) {
  return runtime_test::Unit_Output(Unit, [&] { EXPECT_EQ(Print_Propagation_Group(pg, Unit), runtime::Io_Ok); });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const auto& l : lines_of(text))
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(PropagationListing, GoldenListingOfAGeneralVectorInFm3m) {
  Propagation_Vector_Group_Type pg;
  Set_Propagation_Group({0.1f, 0.2f, 0.3f}, group_of("F m -3 m"), pg);
  const std::string out = listing(pg);
  const std::string path = std::string(QV_TEST_DATA_DIR) + "/listing_fm3m_general.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(out, want.str());
  EXPECT_TRUE(has_line(out, "           k_9  = (  0.2000  0.3000  0.1000 )    Op: (  9) z,x,y"));
  EXPECT_NE(out.find("           k_10 = ("), std::string::npos);
  EXPECT_NE(out.find("           k_48 = ("), std::string::npos);
  // The inversion sends k to -k: that arm is marked.
  EXPECT_NE(out.find("  Eqv. -K: k_"), std::string::npos);
}

TEST(PropagationListing, FlagLinesAndCosetLines) {
  // Gamma: k equivalent to -k, one arm, G_k the whole point group.
  Propagation_Vector_Group_Type gamma;
  Set_Propagation_Group({0, 0, 0}, group_of("P m -3 m"), gamma);
  const std::string g = listing(gamma);
  EXPECT_TRUE(has_line(g, " =>  K .. IS .. equivalent to -K, the extended little group is G(k) "));
  EXPECT_TRUE(has_line(g, " => The star of K is formed by the following   1 vectors:"));
  EXPECT_NE(g.find("\n     48 SYMM( 48) = "), std::string::npos);
  EXPECT_EQ(g.find("non-centrosymmetric"), std::string::npos);

  // I m -3 m, k = P: G_k is -43m (numerals 1 to 24 here); arm 2 is -k, its
  // column led by the inversion (25).
  Propagation_Vector_Group_Type p;
  Set_Propagation_Group({0.5f, 0.5f, 0.5f}, group_of("I m -3 m"), p);
  const std::string pl = listing(p);
  EXPECT_TRUE(has_line(pl, " =>  K .. IS NOT .. equivalent to -K, the extended little group is G(k,-k) "));
  EXPECT_NE(pl.find("  Eqv. -K: k_2  = ( -0.5000 -0.5000 -0.5000 )    Op: ( 25) -x,-y,-z\n"), std::string::npos) << pl;
  // Coset lines: 49 blanks, the numeral, the text in a field as wide as the
  // group's longest text, and the image of k.
  int w = 0;
  for (const auto& t : p.Parent_Group.Op_Texts) w = std::max(w, t.trimmed_length());
  const std::string text = std::string(p.Parent_Group.Op_Texts[25].trimmed());
  const std::string want = std::string(49, ' ') + "Op: ( 26) " + text + std::string(w - text.size(), ' ') + "  -> ( ";
  EXPECT_NE(pl.find(want), std::string::npos) << want << "\n" << pl;
  EXPECT_GT(w, static_cast<int>(text.size()));
  EXPECT_TRUE(has_line(pl, " => Numerals of the extended little group operators:  {  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,"
                           " 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 }")) << pl;

  // Acentric parent, k not equivalent to -k: the closing note; without the
  // extension request the numerals are those of G_k alone.
  Propagation_Vector_Group_Type a;
  Set_Propagation_Group({0.3f, 0, 0.2f}, group_of("P 1 2 1"), a);
  const std::string al = listing(a);
  EXPECT_TRUE(has_line(al, " => Numerals of the extended little group operators:  {  1}"));
  EXPECT_TRUE(has_line(al, " => The original space group is non-centrosymmetric and K is not equivalent to -K"));
  EXPECT_TRUE(has_line(al, "    to be real values.   "));
  Set_Propagation_Group({0.3f, 0, 0.2f}, group_of("P 1 2 1"), a, true);
  EXPECT_TRUE(has_line(listing(a), " => Numerals of the extended little group operators:  {  1,  2 }"));

  // -k not in the star.
  Propagation_Vector_Group_Type m;
  Set_Propagation_Group({0.1f, 0.2f, 0.3f}, group_of("P 4 m m"), m);
  EXPECT_TRUE(has_line(listing(m), " => -K .. IS NOT .. in the star of k, the extended little group is G(k,-k)=G(k) "));
}

TEST(PropagationListing, NumeralsPastFortyEightContinueOnTheNextLine) {
  Propagation_Vector_Group_Type pg;
  Set_Propagation_Group({0, 0, 0}, group_of("P 1"), pg);
  pg.Ngk = 30;
  pg.K_Equiv_Minus_K = false;
  pg.Minus_K_In_Star = true;
  for (int i = 0; i < 60; ++i) pg.Op_Numerals[i] = i + 1;
  const auto lines = lines_of(listing(pg));
  std::string first = " => Numerals of the extended little group operators:  {";
  for (int i = 1; i <= 48; ++i) first += runtime::Format_Text("(i3,a)", {i, ","});
  std::string second;
  for (int i = 49; i <= 60; ++i) second += runtime::Format_Text("(i3,a)", {i, i < 60 ? "," : " }"});
  bool found = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == first) {
      found = true;
      EXPECT_EQ(lines[i + 1], second);
    }
  EXPECT_TRUE(found);
}
