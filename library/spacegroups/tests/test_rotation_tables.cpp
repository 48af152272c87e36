// Rotation tables: every row against the geometry of its element, the
// look-ups and their messages, Seitz symbols and listing lines byte for byte.
#include "library/spacegroups/rotation_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/units.h"

using namespace qv;

namespace qv::symmetry {
namespace {

using M3 = math3d::Matrix3<int>;
using V3 = std::array<int, 3>;

// Returns the rotation part read from a triplet. A reader error is a non-fatal expectation, so the
// caller still gets a matrix and the test goes on. As an argument this runs before the outer call,
// so the flag checked afterwards is the one the outer call left.
M3 read_rotation(std::string_view triplet) {
  M3 r;
  Read_SymOp_String(triplet, 1, r);
  EXPECT_FALSE(Symmetry_Error_State.flag) << triplet;
  return r;
}

// The matrix product a·b. The sums accumulate into c, so this relies on a default-constructed M3
// being all zeros.
M3 product(const M3& a, const M3& b) {
  M3 c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) c(i, j) += a(i, k) * b(k, j);
  return c;
}

M3 negated(const M3& a) {
  M3 c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j) = -a(i, j);
  return c;
}

// Applies the matrix to a column vector. M3 counts its indices from 1 and V3 from 0, hence the i -
// 1 and j - 1.
V3 apply(const M3& a, const V3& v) {
  V3 w{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w[i - 1] += a(i, j) * v[j - 1];
  return w;
}

// The triple product a · (b × c). Its value is the determinant, and its sign tells whether the
// three vectors are right-handed.
int det3(const V3& a, const V3& b, const V3& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The smallest n with W^n = I.
int order_of(const M3& w) {
  M3 p = w;
  // On entry to each pass p holds W^n. For "-x,-y,z" the pass n = 1 fails and n = 2 finds the
  // identity. If no power up to 12 is the identity the result is 0, which matches no expected
  // order.
  for (int n = 1; n <= 12; ++n) {
    if (p == M3::identity()) return n;
    p = product(p, w);
  }
  return 0;
}

// The directions spanned by a location "( x,-x, 0)" or "( x, y, 0)": one
// vector per parameter letter, the coefficients of that letter.
std::vector<V3> spanning_vectors(std::string_view location) {
  std::vector<V3> out;
  // The first and last characters are dropped unseen, so the location must come with its
  // parentheses and no padding around them.
  const std::string inner(location.substr(1, location.size() - 2));
  std::vector<std::string> fields;
  std::string f;
  for (char c : inner) {
    if (c == ',') {
      fields.push_back(f);
      f.clear();
    } else if (c != ' ') {
      f += c;
    }
  }
  // No comma follows the last field, so it is stored after the loop.
  fields.push_back(f);
  // "(2x, x, z)" gives (2,1,0) for x, nothing for y and (0,0,1) for z. The vectors come in letter
  // order, so a line has its direction in the first one.
  for (char letter : {'x', 'y', 'z'}) {
    V3 v{};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
      const std::string& s = fields[static_cast<std::size_t>(i)];
      const auto p = s.find(letter);
      if (p == std::string::npos) continue;
      int c = 1;
      // The one character before the letter decides the coefficient: 1, -1 or 2.
      if (p > 0 && s[p - 1] == '-') c = -1;
      if (p > 0 && s[p - 1] == '2') c = 2;
      v[static_cast<std::size_t>(i)] = c;
      any = true;
    }
    // A letter that does not occur adds no vector, which makes the size of the result the
    // dimension of the location.
    if (any) out.push_back(v);
  }
  return out;
}

// What an element symbol promises about its matrix; the row test compares these values with what
// it computes from the operation.
struct Element_Kind {
  int order;        // of the operation
  int dimension;    // of the fixed (or, for rotoinversions, reversed) space
  bool proper;
};

// Leading blanks are skipped, and a sense sign after the digit, as in "3+", is ignored here. The
// symbol must not be entirely blank. The exact matches have to come first: "-1" would otherwise
// pass as a rotoinversion with an axis.
Element_Kind kind_of(std::string_view element) {
  const std::string e(element.substr(element.find_first_not_of(' ')));
  if (e == "1") return {1, 3, true};
  if (e == "-1") return {2, 0, false};
  if (e == "2") return {2, 1, true};
  if (e == "m") return {2, 2, false};
  // -3 has order 6, because its cube is the inversion and not the identity; for -4 and -6 the
  // order is the digit itself.
  if (e[0] == '-') return {e[1] == '3' ? 6 : e[1] - '0', 1, false};
  return {e[0] - '0', 1, true};
}

TEST(RotationTables, EveryRowMatchesTheGeometryOfItsElement) {
  for (const bool hexagonal : {false, true}) {
    const int n = hexagonal ? 24 : 48;
    std::set<std::string> labels;
    for (int row = 1; row <= n; ++row) {
      const Rotation_Text_Row& r = hexagonal ? Rotation_Text_Table.Hexagonal[static_cast<std::size_t>(row - 1)]
                                             : Rotation_Text_Table.Cubic[static_cast<std::size_t>(row - 1)];
      SCOPED_TRACE((hexagonal ? "hexagonal row " : "cubic row ") + std::to_string(row));
      ASSERT_EQ(r.Element_Symbol.size(), 14u);
      ASSERT_EQ(r.Label.size(), 3u);
      ASSERT_EQ(r.Seitz_Text.size(), hexagonal ? 14u : 10u);
      ASSERT_EQ(r.Moment_Text.size(), 19u);
      // The padding before the "h" is cut off. A label used twice leaves the set one short, which
      // the comparison after the loop shows.
      labels.insert(std::string(r.Label.substr(r.Label.find('h'))));

      // The matrix: the Seitz text is the operation, and it is the entry of
      // the row, negated in the second half of the section.
      const std::string seitz(r.Seitz_Text.substr(1, r.Seitz_Text.size() - 2));
      const M3 w = read_rotation(seitz);
      const int half = n / 2;
      // The hexagonal matrices follow the 24 cubic ones. Hexagonal row 15 has half = 12, so its
      // entry is 24 + 3 = 27 and its signed index -27; cubic row 30 is entry 6, negated.
      const int entry = (hexagonal ? 24 : 0) + (row <= half ? row : row - half);
      const M3& tabulated = Rotation_Matrix_Table[static_cast<std::size_t>(entry - 1)];
      EXPECT_EQ(w, row <= half ? tabulated : negated(tabulated));
      EXPECT_EQ(rotation_text_row(row <= half ? entry : -entry), row);

      // The moment text is the Seitz text with M before each letter and
      // every term one wider.
      std::string moment;
      for (char c : r.Seitz_Text) {
        if (c == 'x' || c == 'y' || c == 'z') moment += std::string("M") + c;
        else moment += c;
      }
      // Blanks are removed from both texts, since the padding differs: "(-x,-y, z)" and its moment
      // text both come to "(-Mx,-My,Mz)".
      std::string squeezed, want;
      for (char c : r.Moment_Text)
        if (c != ' ') squeezed += c;
      for (char c : moment)
        if (c != ' ') want += c;
      EXPECT_EQ(squeezed, want);

      // The element: its order, and its location fixed (proper rotations,
      // mirrors) or reversed (rotoinversions) by the operation.
      const Element_Kind k = kind_of(r.Element_Symbol.substr(0, 3));
      EXPECT_EQ(order_of(w), k.order);
      // The columns of W go in as the three vectors; +1 marks a proper rotation, -1 an improper
      // operation.
      const int d = det3({w(1, 1), w(2, 1), w(3, 1)}, {w(1, 2), w(2, 2), w(3, 2)}, {w(1, 3), w(2, 3), w(3, 3)});
      EXPECT_EQ(d, k.proper ? 1 : -1);
      // The identity and the inversion have no axis or plane to name, so the remaining 11 of the
      // 14 columns must be blank and there is no location to parse.
      if (k.order == 1 || k.dimension == 0) {
        EXPECT_EQ(r.Element_Symbol.substr(3), std::string(11, ' '));
        continue;
      }
      const std::vector<V3> span = spanning_vectors(r.Element_Symbol.substr(4));
      // Fatal, because the sense check below reads span[0].
      ASSERT_EQ(static_cast<int>(span.size()), k.dimension) << r.Element_Symbol;
      for (const V3& v : span) {
        const V3 image = apply(w, v);
        // Dimension 2 means a mirror, which is improper yet fixes its plane. For "x,x-y,z" with
        // the location (2x, x, z), the vector (2,1,0) goes to (2, 2-1, 0), itself.
        if (k.proper || k.dimension == 2) {
          EXPECT_EQ(image, v) << r.Element_Symbol;
        } else {
          EXPECT_EQ(image, (V3{-v[0], -v[1], -v[2]})) << r.Element_Symbol;
        }
      }
      // The sense: + when the rotation (of -W for a rotoinversion) turns
      // positively about the direction of the location's parameter.
      const std::string_view element = runtime::Trim_Right(r.Element_Symbol.substr(0, 3));
      if (element.back() == '+' || element.back() == '-') {
        // Negating a rotoinversion gives its proper rotation, whose sense the sign in the symbol
        // describes.
        const M3 rot = k.proper ? w : negated(w);
        const V3 axis = span[0];
        int sense = 0;
        // A basis vector along the axis gives 0 and says nothing, so the next one is tried. For
        // "-y,x,z" about (0,0,1), the vector (1,0,0) turns to (0,1,0) and the determinant is +1, a
        // positive sense.
        for (const V3& v : {V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}}) {
          const int s = det3(axis, v, apply(rot, v));
          if (s != 0) {
            sense = s;
            break;
          }
        }
        EXPECT_EQ(sense > 0 ? '+' : '-', element.back()) << r.Element_Symbol;
      }
    }
    std::set<std::string> want;
    for (int k = 1; k <= n; ++k) want.insert("h" + std::to_string(k));
    EXPECT_EQ(labels, want);
  }
}

TEST(RotationTables, LookUpsFindSignedEntriesAndNameTheRangeOnFailure) {
  const std::string head = " Try to re-write your S.O. using a rotational part";
  const std::string cubic = head + " identical to a S.O. of the space group P m -3 m";
  const std::string hexagonal = head + " identical to a S.O. of the space group P 6/m m m";
  const std::string either = head + " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  // The expected index is signed: positive for a tabulated matrix, negative for the negative of
  // one, 0 for neither. "x-y,x,-z" gives -27 because its negative is entry 27. The range decides
  // the message: 1..24 names the cubic group, 25..36 the hexagonal one, and the other failing
  // ranges name both.
  const struct {
    const char* triplet;
    int first, last, index;
    std::string message;
  } cases[] = {
      {"-x,-y,-z", 1, 24, -1, ""},          {"-x,-y,-z", 25, 36, -25, ""},
      {"x,y,z", 25, 36, 25, ""},            {"x,y,z", 1, 36, 1, ""},
      {"-y,-x,-z", 1, 36, 14, ""},          {"y,x,z", 25, 36, -34, ""},
      {"-z,-y,-x", 1, 24, 24, ""},          {"-z,-y,-x", 25, 36, 0, hexagonal},
      {"x-y,x,z", 1, 24, 0, cubic},         {"x-y,x,-z", 1, 36, -27, ""},
      {"2x,y,z", 1, 36, 0, either},         {"-y,x,z", 10, 20, 16, ""},
      {"-y,x,z", 0, 99, 16, ""},            {"y,x,z", 1, 12, 0, either},
  };
  for (const auto& c : cases) {
    // No case expects 99, so an index left unwritten fails the comparison.
    int index = 99;
    Find_Rotation_Index(read_rotation(c.triplet), c.first, c.last, index);
    EXPECT_EQ(index, c.index) << c.triplet << " in " << c.first << ".." << c.last;
    EXPECT_EQ(Symmetry_Error_State.flag, !c.message.empty()) << c.triplet;
    if (!c.message.empty()) {
      EXPECT_EQ(Symmetry_Error_State.message.trimmed(), c.message) << c.triplet;
    }
  }
}

TEST(RotationTables, SymbolTextsFollowTheSwitch) {
  // The switch is global and shared with other tests. The checks below are all non-fatal, so the
  // restoring line at the end is reached.
  const bool saved = Symmetry_Hexagonal_Axes;
  runtime::Fixed_Text<21> sym;
  runtime::Fixed_Text<19> moment;

  Symmetry_Hexagonal_Axes = false;
  Write_Symm_Element_Symbol(read_rotation("-x,-y,z"), sym);
  EXPECT_EQ(sym.view(), "  2 ( 0, 0, z) ->  h4");
  // The Get form leaves the columns of the arrow and label blank, where the Write form fills them.
  Get_Symm_Element_Symbol(read_rotation("-x,-y,-z"), sym);
  EXPECT_EQ(sym.view(), " -1                  ");
  Write_Symm_Element_Symbol(read_rotation("-x,-y,-z"), sym);
  EXPECT_EQ(sym.view(), " -1            -> h25");
  // A hexagonal rotation has no cubic row; the moment text is still found.
  Get_Symm_Element_Symbol(read_rotation("-y,x-y,z"), sym);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_TRUE(sym.is_blank());
  // Unlike the element symbol, the moment text does not depend on the switch: a hexagonal rotation
  // is found while cubic axes are set.
  Write_Rotation_Triplet(read_rotation("-y,x-y,z"), moment);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(moment.view(), "(   -My, Mx-My, Mz)");

  Symmetry_Hexagonal_Axes = true;
  Write_Symm_Element_Symbol(read_rotation("-x,-y,-z"), sym);
  // The same matrix was h25 under cubic axes: the inversion opens the second half of either
  // section, after 24 or 12 rows.
  EXPECT_EQ(sym.view(), " -1            -> h13");
  Write_Symm_Element_Symbol(read_rotation("x,x-y,z"), sym);
  EXPECT_EQ(sym.view(), "  m (2x, x, z) -> h19");
  // The identity and the 2-folds shared with the cubic entries keep their
  // cubic moment texts.
  Write_Rotation_Triplet(read_rotation("x,y,z"), moment);
  EXPECT_EQ(moment.view(), "( Mx, My, Mz)      ");
  Get_Symm_Element_Symbol(read_rotation("-z,-y,-x"), sym);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(),
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P 6/m m m");
  Write_Rotation_Triplet(read_rotation("-z,-y,-x"), moment);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(moment.view(), "(-Mz,-My,-Mx)      ");
  // This matrix is in neither section, so even the moment look-up fails and blanks its text.
  Write_Rotation_Triplet(read_rotation("2x,y,z"), moment);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_TRUE(moment.is_blank());
  Symmetry_Hexagonal_Axes = saved;
}

TEST(RotationTables, SeitzSymbols) {
  const bool saved = Symmetry_Hexagonal_Axes;
  // Each translation component takes four columns, the first for a minus sign. A value without a
  // fraction text, such as 0.1 or 5, adds no columns, so the symbol closes early: {0.1, 0, 0}
  // shows two zeros.
  const struct {
    bool hexagonal;
    int row;
    math3d::Vector3<float> t;
    const char* want;
  } cases[] = {
      {false, 1, {0, 0, 0}, "{ x, y, z|  0   0   0 }"},
      {false, 2, {0, 0, 0.5f}, "{-x,-y, z|  0   0  1/2}"},
      {false, 25, {0.25f, -0.25f, 0.75f}, "{-x,-y,-z| 1/4-1/4 3/4}"},
      {true, 2, {0, 0, 1.0f / 3.0f}, "{  -y, x-y, z|  0   0  1/3}"},
      {false, 1, {0.1f, 0, 0}, "{ x, y, z|  0   0 }"},
      {false, 1, {-0.0f, -0.0001f, 5.0f}, "{ x, y, z|  0 - 0 }"},
      {true, 24, {5.0f / 6.0f, 0.125f, 4.0f}, "{-x  ,-x+y, z| 5/6 1/8 4  }"},
  };
  for (const auto& c : cases) {
    Symmetry_Hexagonal_Axes = c.hexagonal;
    // The filler shows that the call writes exactly the length of the symbol and does not pad the
    // rest.
    std::string buf(32, '#');
    Make_Seitz_Symbol(c.row, c.t, runtime::Text_Ref(buf));
    const std::string want = c.want;
    EXPECT_EQ(buf.substr(0, want.size()), want) << c.row;
    EXPECT_EQ(buf.substr(want.size()), std::string(32 - want.size(), '#')) << c.row;
  }
  // Too short a text receives what fits; a row outside the section is an error.
  Symmetry_Hexagonal_Axes = false;
  runtime::Fixed_Text<5> shortest("#####");
  Make_Seitz_Symbol(2, {0, 0, 0.5f}, shortest);
  EXPECT_EQ(shortest.view(), "{-x,-");
  // Cleared so that the flag seen below can come from nothing but the call with row 25.
  Reset_Symmetry_Error();
  runtime::Fixed_Text<30> keep("unchanged");
  Symmetry_Hexagonal_Axes = true;
  // Row 25 exists under cubic axes but lies past the 24 hexagonal rows; the target text must stay
  // as it was.
  Make_Seitz_Symbol(25, {0, 0, 0}, keep);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(keep.trimmed(), "unchanged");
  Symmetry_Hexagonal_Axes = saved;
}

// Returns the records of a file in order. Reading stops at the first status other than Io_Ok, so
// an error ends the list just as the end of the file does.
std::vector<std::string> read_back(const std::string& path) {
  std::vector<std::string> lines;
  const int unit = 71;
  EXPECT_EQ(runtime::Open_Unit(unit, path, {.status = runtime::File_Status::Old}), runtime::Io_Ok);
  std::string rec;
  while (runtime::Read_Record(unit, rec) == runtime::Io_Ok) lines.push_back(rec);
  runtime::Close_Unit(unit);
  return lines;
}

TEST(RotationTables, ListingLinesAreByteExact) {
  const bool saved = Symmetry_Hexagonal_Axes;
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/symop_lines.txt";
  const int unit = 70;
  // Fatal, but placed before the switch is changed, so an early return leaves the global as it
  // was.
  ASSERT_EQ(runtime::Open_Unit(unit, path, {.status = runtime::File_Status::Replace}), runtime::Io_Ok);
  Symmetry_Hexagonal_Axes = false;
  // The last argument asks for the second line with the moment text and phase; the calls with
  // false add one line each.
  EXPECT_EQ(Print_SymOp_Line(unit, 2, read_rotation("-x,-y,z"), {0, 0, 0.5f}, 0.25f, true), 0);
  Symmetry_Hexagonal_Axes = true;
  EXPECT_EQ(Print_SymOp_Line(unit, 12, read_rotation("-y,x-y,z"), {0, 0, 1.0f / 3.0f}, -1.0f, true), 0);
  EXPECT_EQ(Print_SymOp_Line(unit, 3, read_rotation("-x,-y,-z"), {0, 0, 0}, 0.0f, false), 0);
  // Not in the section: reported, and the line is still written.
  EXPECT_EQ(Print_SymOp_Line(unit, 4, read_rotation("z,x,y"), {0, 0, 0}, 0.0f, false), 0);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  // The file must be closed before read_back opens it on another unit, so that all records are
  // written out.
  runtime::Close_Unit(unit);
  Symmetry_Hexagonal_Axes = saved;

  // In the last line the element, label and Seitz fields are empty, because the rotation has no
  // hexagonal row; the number and the triplet do not need one.
  const std::vector<std::string> want = {
      "   2 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {-x,-y, z|  0   0  1/2}",
      "      ( 2): (-Mx,-My, Mz) MPhas:       0.2500",
      "  12 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}",
      "      (12): (   -My, Mx-My, Mz) MPhas:      -1.0000",
      "   3 ::  -1 :: h13 :: -x,-y,-z :: {-x  ,  -y,-z|  0   0   0 }",
      "   4 ::  ::  :: z,x,y :: ",
  };
  EXPECT_EQ(read_back(path), want);
}

}  // namespace
}  // namespace symmetry
