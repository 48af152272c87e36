/*
 * Exercises the algebra of symmetry operators, each an integer rotation with a float translation:
 * applying, multiplying, comparing and classifying them. Operators come from texts through the
 * reader, or from reference tables whose translations are whole 24ths, so that expected products
 * can be worked out in integers. Two pieces of state outlive a call: the symmetry error state,
 * which the text routines set, and the centring vectors, which decide what the lattice letter "Z"
 * means. A test that changes the centring therefore affects later comparisons with "Z".
 */
#include "library/spacegroups/symop_algebra.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/tests/symop_reference.h"

using namespace qv;

// Counts the allocations of this test program, to show that the routines
// run per atom and operator allocate nothing.
#include "cmake/heap_request_counter.h"
using qv_test::Heap_Requests;

namespace {

using namespace symmetry;
using math3d::Matrix3;
using math3d::Vector3;
using runtime::Fixed_Text;
using symop_test::from_rows;

// Reads with the operator check off, so the cases may use rotations such as 2x. A failed read is
// recorded as a test failure but does not stop the caller, which still receives the operator.
Symmetry_Operator_Type op_of(std::string_view text) {
  Symmetry_Operator_Type op;
  Read_SymOp_String(text, 1, op.Rotation, &op.Translation, false);
  EXPECT_FALSE(Symmetry_Error_State.flag) << text;
  return op;
}

// Builds the operator straight from the reference integers, so the product test does not depend on
// the text reader.
Symmetry_Operator_Type op_of(const symop_test::Ref_Op& r) {
  return {from_rows(r.r), symop_test::from_24ths(r.t24)};
}

TEST(SymOpAlgebra, AppliesOperatorsToPoints) {
  const struct {
    const char* op;
    Vector3<float> x, want;
  } cases[] = {
      {"x,y,z", {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
      {"-y,x-y,z+1/3", {0.1f, 0.2f, 0.3f}, {-0.2f, -0.1f, 0.3f + 1.0f / 3.0f}},
      {"-x+1/2,-y,z+1/2", {0.9f, 0.75f, 0.75f}, {-0.4f, -0.75f, 1.25f}},  // not reduced
      {"2x,y,x+y+z-15/8", {1, 2, 3}, {2, 2, 6 - 1.875f}},
  };
  for (const auto& c : cases) {
    // Rotation first, then translation. For -x+1/2,-y,z+1/2 at (0.9, 0.75, 0.75) this gives
    // -0.9+0.5 = -0.4, then -0.75, then 0.75+0.5 = 1.25; values outside 0 to 1 stay as they are.
    const Vector3<float> y = Apply_SymOp_To_Point(op_of(c.op), c.x);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(y[k], c.want[k], 2e-7f) << c.op << " component " << k;
  }
}

// In every cctbx setting, the product of two operators is exactly the
// reference product, and reduced it is again an operator of the group.
TEST(SymOpAlgebra, ProductsCloseEveryGroup) {
  for (const auto& s : symop_test::settings()) {
    std::vector<Symmetry_Operator_Type> ops, reduced;
    for (const auto& r : s.ops) {
      ops.push_back(op_of(r));
      Symmetry_Operator_Type m = ops.back();
      // Source and target are the same vector, so the reduction has to work in place.
      math::Reduce_Modulo_Lattice(m.Translation, m.Translation);
      reduced.push_back(m);
    }
    // Every operator is multiplied by at most the first six, which keeps the work linear in the
    // size of the group: 192 operators give 1152 products instead of 36864.
    const std::size_t nb = std::min<std::size_t>(ops.size(), 6);
    for (std::size_t i = 0; i < ops.size(); ++i)
      for (std::size_t j = 0; j < nb; ++j) {
        const auto& a = s.ops[i];
        const auto& b = s.ops[j];
        const Symmetry_Operator_Type c = SymOp_Product(ops[i], ops[j]);
        for (int r = 0; r < 3; ++r) {
          // The product applies b first, so its translation is a's own plus a's rotation times b's
          // translation. With a row -x+1/2 and a b translation of 6/24 the sum is 12 - 6 = 6, that
          // is 0.25.
          int t24 = a.t24[r];
          for (int k = 0; k < 3; ++k) {
            int rk = 0;
            for (int m = 0; m < 3; ++m) rk += a.r[3 * r + m] * b.r[3 * m + k];
            // The operator's matrix is indexed from 1, the flat reference array from 0. Rotations
            // are integers and must agree exactly.
            EXPECT_EQ(c.Rotation(r + 1, k + 1), rk) << s.hall;
            t24 += a.r[3 * r + k] * b.t24[k];
          }
          // Only the translation needs a tolerance: the product adds fractions such as 1/3 that
          // are already rounded, while the reference rounds once, at the final division.
          EXPECT_NEAR(c.Translation[r], static_cast<float>(t24) / 24.0f, 4e-6f) << s.hall;
        }
        const Symmetry_Operator_Type cr = SymOp_Product_Reduced(ops[i], ops[j]);
        // The range is half open: a component of exactly 1 would name the same point as 0 and
        // break comparisons made without reduction.
        for (float t : cr.Translation) EXPECT_TRUE(t >= 0.0f && t < 1.0f) << s.hall;
        bool found = !Is_New_SymOp(cr, static_cast<int>(reduced.size()), reduced);
        // A reduced component just below 1 is the same as 0.
        if (!found)
          for (const auto& m : reduced) found = found || Equal_SymOps_Lattice(cr, m, "P");
        EXPECT_TRUE(found) << s.hall << ": " << a.text << " after " << b.text;
      }
  }
}

TEST(SymOpAlgebra, ProductsReducedOrNot) {
  const Symmetry_Operator_Type a = op_of("x+1/4,y-1,z");
  const Symmetry_Operator_Type b = op_of("x+1,y+1/2,z");
  const Symmetry_Operator_Type r = SymOp_Product_Reduced(a, b);
  const Symmetry_Operator_Type u = SymOp_Product_Reduced(a, b, false);
  // By hand, x+1 followed by x+1/4 gives 1.25, and y+1/2 followed by y-1 gives -0.5; reduction
  // turns these into 0.25 and 0.5. Reduction is the default. These fractions are exact in binary,
  // so exact equality is a fair demand.
  EXPECT_EQ(r.Translation, (Vector3<float>{0.25f, 0.5f, 0.0f}));
  EXPECT_EQ(u.Translation, (Vector3<float>{1.25f, -0.5f, 0.0f}));
  EXPECT_EQ(SymOp_Product(a, b).Translation, u.Translation);

  // The result is written only as long as text a, so the trailing blanks make room for it: 11
  // characters and 29 blanks give 40. In the unpadded case below, the 15 characters of
  // -x+1/2,y+1/2,-z are cut to 11.
  const std::string a_text = "-x,y+1/2,-z" + std::string(29, ' ');
  const struct {
    std::string a;
    const char* b;
    bool reduce;
    const char* want;
  } cases[] = {
      {a_text, "x+1/2,y,z", true, "-x+1/2,y+1/2,-z"},
      {a_text, "x+1/2,y,z", false, "-x-1/2,y+1/2,-z"},
      {"-y,x-y,z+1/3" + std::string(20, ' '), "-y,x-y,z+1/3", true, "-x+y,-x,z+2/3"},
      {"-x,y+1/2,-z", "x+1/2,y,z", true, "-x+1/2,y+1/"},  // written as long as text a
  };
  for (const auto& c : cases) {
    Fixed_Text<40> out("old");
    // Text a is applied after text b: -x on x+1/2 gives -x-1/2, which becomes -x+1/2 when reduced.
    // The threefold case squares to -(x-y) = -x+y, then -y-(x-y) = -x, and adds its thirds to 2/3.
    SymOp_Product_Text(c.a, c.b, out, c.reduce);
    EXPECT_FALSE(Symmetry_Error_State.flag) << c.a;
    EXPECT_EQ(out.trimmed(), c.want) << c.a << " after " << c.b;
  }
  // A text that cannot be read keeps its message, whichever it is.
  const struct {
    const char* a;
    const char* b;
    const char* message;
  } bad[] = {
      {"x,y,q", "x,y,z", " Invalid character... q in operator string"},
      {"x,y,z", "x,1/4,z", " The above operator is wrong: x,1/4,z"},
  };
  // The second pair shows that the texts are read with the operator check on, since x,1/4,z has a
  // row without a coordinate. On failure the output must keep its former content, hence the "old"
  // put there beforehand.
  for (const auto& c : bad) {
    Fixed_Text<40> out("old");
    SymOp_Product_Text(c.a, c.b, out);
    EXPECT_TRUE(Symmetry_Error_State.flag) << c.a;
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(), c.message);
    EXPECT_EQ(out.trimmed(), "old");
  }
}

TEST(SymOpAlgebra, ComparesOperators) {
  auto op = [](std::array<int, 9> r, Vector3<float> t) { return Symmetry_Operator_Type{from_rows(r), t}; };
  const std::array<int, 9> one = {1, 0, 0, 0, 1, 0, 0, 0, 1}, two = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  const struct {
    Symmetry_Operator_Type a, b;
    bool equal;
    const char* lattice;
    bool equal_lattice;
  } cases[] = {
      // The lattice test decides integrality with Math_Tolerance, not 0.0002.
      {op(one, {0, 0, 0}), op(one, {0.0002f, 0, 0}), true, "P", false},
      {op(one, {0, 0, 0}), op(one, {1.000005f, 0, 0}), false, "P", true},
      {op(one, {0, 0, 0}), op(one, {0.00021f, 0, 0}), false, "P", false},
      {op(one, {0, 0, 0}), op(one, {1, 0, 0}), false, "P", true},
      {op(one, {0, 0, 0}), op(one, {0, -2, 1}), false, "P", true},
      {op(two, {0.5f, 0.5f, 0.5f}), op(two, {0, 0, 0}), false, "I", true},
      {op(two, {0.5f, 0.5f, 0.5f}), op(two, {0, 0, 0}), false, "F", false},
      {op(two, {0, 0, 0}), op(one, {0, 0, 0}), false, "P", false},
      {op(two, {0.5f, 0, 0.5f}), op(two, {0, 0.5f, 0}), false, "C", false},
      {op(two, {0.5f, 0, 0.5f}), op(two, {0, 0.5f, 0.5f}), false, "C", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Equal_SymOps(c.a, c.b), c.equal) << c.b.Translation[0];
    EXPECT_EQ(Equal_SymOps_Lattice(c.a, c.b, c.lattice), c.equal_lattice) << c.lattice;
  }
  // "Z" follows the lattice set last; the explicit form the points it is given.
  const std::vector<Vector3<float>> quarters = {{0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f}};
  const std::vector<Vector3<float>> points = {{0, 0, 0}, quarters[0], quarters[1], quarters[2]};
  // The difference (0.25, 1.25, 0.25) is the first quarter point plus a whole step along the
  // second axis, so it tests the centring and the whole-number part together.
  const Symmetry_Operator_Type a = op(two, {0.25f, 1.25f, 0.25f}), b = op(two, {0, 0, 0});
  Make_Centring_Vectors("Z", 3, quarters);
  EXPECT_TRUE(Equal_SymOps_Lattice(a, b, "Z"));
  Make_Centring_Vectors("C");
  EXPECT_FALSE(Equal_SymOps_Lattice(a, b, "Z"));
  EXPECT_TRUE(Equal_SymOps_Lattice(a, b, points));
  EXPECT_FALSE(Equal_SymOps_Lattice(op(one, {0.25f, 1.25f, 0.25f}), b, points));
  // The centring set here outlives the test, so it is put back to a primitive lattice.
  Make_Centring_Vectors("P");

  const std::vector<Symmetry_Operator_Type> list = {op(one, {0, 0, 0}), op(two, {0, 0, 0.5f})};
  // The count says how many leading entries to search. Zero or a negative count searches nothing,
  // so even an operator in the list is new; a count of 1 stops before the matching second entry.
  EXPECT_TRUE(Is_New_SymOp(list[1], 0, list));
  EXPECT_TRUE(Is_New_SymOp(list[1], -3, list));
  EXPECT_TRUE(Is_New_SymOp(list[1], 1, list));
  EXPECT_FALSE(Is_New_SymOp(op(two, {0, 0, 0.5001f}), 2, list));
  EXPECT_FALSE(Is_New_SymOp(list[1], 99, list));  // cut to the list
  EXPECT_TRUE(Is_New_SymOp(op(two, {0, 0, 1.5f}), 2, list));  // no reduction
}

// Fills only the multiplicity and the texts and leaves the other fields at their defaults.
SpaceGroup_Type group_of(std::vector<std::string> texts) {
  SpaceGroup_Type g;
  g.Multiplicity = static_cast<int>(texts.size());
  for (const auto& t : texts) g.Op_Texts.emplace_back(t);
  return g;
}

// Order does not matter, but the texts must match character for character: X,Y,Z is not x,y,z. Two
// default groups, with nothing to compare, count as unequal.
TEST(SymOpAlgebra, ComparesGroupsByTheirTexts) {
  const SpaceGroup_Type p21c = group_of({"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"});
  const struct {
    SpaceGroup_Type a, b;
    bool equal;
  } cases[] = {
      {p21c, p21c, true},
      {p21c, group_of({"-x,-y,-z", "x,-y+1/2,z+1/2", "x,y,z", "-x,y+1/2,-z+1/2"}), true},
      {p21c, group_of({"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y,z+1/2"}), false},
      {p21c, group_of({"x,y,z", "-x,y+1/2,-z+1/2"}), false},
      {p21c, group_of({"X,Y,Z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}), false},
      {SpaceGroup_Type{}, SpaceGroup_Type{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Compare_SpaceGroup_Ops(c.a, c.b), c.equal);
}

TEST(SymOpAlgebra, RotationOrderCodesAgreeWithCctbx) {
  const auto& refs = symop_test::rotations();
  ASSERT_EQ(refs.size(), 64u);
  std::set<int> seen;
  for (const auto& r : refs) {
    EXPECT_EQ(Rotation_Order_Code(from_rows(r.r)), r.type) << r.r[0] << r.r[1] << r.r[2];
    seen.insert(r.type);
  }
  // Makes sure the reference table reaches all ten codes, so that no branch passes merely for want
  // of a case.
  EXPECT_EQ(seen, (std::set<int>{-6, -4, -3, -2, -1, 1, 2, 3, 4, 6}));
  const struct {
    std::array<int, 9> r;
    int code;
  } cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},    {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, -1},
      {{1, 0, 0, 0, 1, 0, 0, 0, -1}, -2},  {{0, -1, 0, 1, -1, 0, 0, 0, 1}, 3},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},    {{2, 0, 0, 0, 1, 0, 0, 0, 1}, 0},   // det 2
      {{1, 5, 0, 0, 1, 0, 0, 0, 1}, 1},    // a shear: trace and determinant alone decide
      {{1, 0, 0, 0, 1, 0, 0, 0, 0}, 0},    {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, 2},
      {{2, 1, 0, 1, 1, 0, 0, 0, 1}, 0},    // trace 4
      {{2147483647, 0, 0, 0, 2147483647, 0, 0, 0, 1}, 0},
  };
  // A threefold matrix has trace 0 and determinant 1, giving 3; pairs that fit no crystallographic
  // rotation give 0. In the last case, arithmetic wrapping at 32 bits would yield determinant 1
  // and trace -1, the signature of a twofold axis, so the sums must not wrap.
  for (const auto& c : cases) EXPECT_EQ(Rotation_Order_Code(from_rows(c.r)), c.code) << c.r[0] << "," << c.r[1];
}

TEST(SymOpAlgebra, HexagonalAxesTest) {
  std::vector<Matrix3<int>> cubic;
  for (const auto& r : symop_test::rotations()) {
    int zeros = 0;
    for (int v : r.r) zeros += v == 0;
    if (zeros == 6) cubic.push_back(from_rows(r.r));  // the 48 signed permutations
  }
  ASSERT_EQ(cubic.size(), 48u);
  EXPECT_FALSE(Test_Hexagonal_Axes(48, cubic));
  const Matrix3<int> three = from_rows({0, -1, 0, 1, -1, 0, 0, 0, 1});
  const Matrix3<int> one = from_rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  std::vector<Matrix3<int>> hex = {one, three};
  // The second column of the threefold matrix, (-1, -1, 0), mixes two axes, which marks hexagonal
  // axes. With a count of 1 only the identity is left, and the answer is false.
  EXPECT_TRUE(Test_Hexagonal_Axes(2, hex));
  EXPECT_FALSE(Test_Hexagonal_Axes(1, hex));
  EXPECT_TRUE(Test_Hexagonal_Axes(9, hex));  // cut to the list
  hex = {three, one};
  EXPECT_FALSE(Test_Hexagonal_Axes(2, hex));  // the first matrix is never examined
  hex = {one, from_rows({1, 0, 0, 0, 1, 0, 1, 1, 1})};
  EXPECT_TRUE(Test_Hexagonal_Axes(2, hex));
  hex = {one, from_rows({1, 0, 1, 0, 1, 1, 0, 0, 1})};  // the third column is never examined
  EXPECT_FALSE(Test_Hexagonal_Axes(2, hex));
  // The smallest int has no positive counterpart in int, so taking its absolute value in that type
  // would overflow. The matrix must still be reported as hexagonal.
  hex = {one, from_rows({-2147483647 - 1, 0, 0, 0, 1, 0, 0, 0, 1})};
  EXPECT_TRUE(Test_Hexagonal_Axes(2, hex));
}

TEST(SymOpAlgebra, CharacterTests) {
  const struct {
    std::string text;
    bool axis, digit, letter;
  } cases[] = {
      {"1", true, true, false},   {"6 ", true, false, false}, {"7", false, true, false},
      {"0", false, true, false},  {"34", false, true, false}, {"35", false, false, false},
      {" ", false, false, false}, {"", false, true, false},   {" 3", false, false, false},
      {"x", false, false, true},  {"Z  ", false, false, true}, {"xy", false, false, false},
      {"w", false, false, false}, {std::string("\0", 1), false, false, false},
  };
  // The digit results match a search for the text within the digits in counting order: "34" occurs
  // there, "35" does not, and an empty text is found at once. The axis and letter tests ignore
  // trailing blanks but not leading ones.
  for (const auto& c : cases) {
    EXPECT_EQ(Is_Axis_Order_Digit(c.text), c.axis) << "'" << c.text << "'";
    EXPECT_EQ(Is_Decimal_Digit(c.text), c.digit) << "'" << c.text << "'";
    EXPECT_EQ(Is_Coordinate_Letter(c.text), c.letter) << "'" << c.text << "'";
  }
}

TEST(SymOpAlgebra, AllocatesCoordinateLists) {
  Coordinate_List_Type list;
  Allocate_Coordinate_List(list, 5);
  EXPECT_EQ(list.Num_Points, 5);
  EXPECT_EQ(list.Second_Count, 0);
  EXPECT_EQ(list.view().rows(), 3);
  EXPECT_EQ(list.view().cols(), 5);
  // This value and the count on the next line must not survive the second allocation, which has to
  // clear the coordinates and reset Second_Count.
  list.view()(2, 4) = 7.0f;
  list.Second_Count = 3;
  Allocate_Coordinate_List(list, 2, true);
  EXPECT_EQ(list.view().rows(), 4);
  EXPECT_EQ(list.view().cols(), 2);
  EXPECT_EQ(list.Second_Count, 0);
  for (float v : list.Coords) EXPECT_EQ(v, 0.0f);
  Allocate_Coordinate_List(list, -1);
  // A negative size is stored as given, but the view has no columns, so loops must take their
  // bounds from the view and not from Num_Points.
  EXPECT_EQ(list.Num_Points, -1);
  EXPECT_EQ(list.view().cols(), 0);
}

TEST(SymOpAlgebra, PerAtomRoutinesAllocateNothing) {
  const Symmetry_Operator_Type a = op_of("-y,x-y,z+1/3"), b = op_of("x+1/2,y+1/2,z");
  const std::vector<Symmetry_Operator_Type> list = {a, b};
  const std::vector<Vector3<float>> points = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  Make_Centring_Vectors("C");
  float sink = 0;
  // Taken after the operators, lists and centring are set up, because building those may allocate.
  const long before = Heap_Requests.load();
  for (int k = 0; k < 100; ++k) {
    const Vector3<float> x{0.1f * k, 0.2f, 0.3f};
    // The results are gathered in a sum that is checked after the loop, so the calls cannot be
    // optimised away and no test macro runs while requests are being counted.
    sink += Apply_SymOp_To_Point(a, x)[0];
    sink += SymOp_Product(a, b).Translation[1];
    sink += SymOp_Product_Reduced(a, b).Translation[2];
    sink += static_cast<float>(Equal_SymOps(a, b) + Equal_SymOps_Lattice(a, b, "C") +
                               Equal_SymOps_Lattice(a, b, "Z") + Equal_SymOps_Lattice(a, b, points) +
                               Is_New_SymOp(a, 2, list) + Test_Lattice_Translation(x, "F") +
                               Test_Lattice_Translation(x, points) + Rotation_Order_Code(a.Rotation));
  }
  EXPECT_EQ(Heap_Requests.load(), before);
  EXPECT_TRUE(std::isfinite(sink));
  // The counter does see allocations.
  Fixed_Text<40> out;
  // The 45-character string exceeds the inline buffer of the common standard libraries and must go
  // to the heap. Without this the equality above would also hold for a counter that never moves.
  SymOp_Product_Text("x,y,z" + std::string(40, ' '), "-x,y,-z", out);
  EXPECT_GT(Heap_Requests.load(), before);
}

}  // namespace
