/*
 * Composes, compares and classifies symmetry operators made of an integer rotation and a float
 * translation. The product functions build on one another: the text form reads both operands,
 * calls the reduced product, and that calls the plain one, whose translation comes from applying
 * the first operator to a point. Rotations are compared exactly and translations within a
 * tolerance, while whole groups are compared by their operator texts. Only the text product
 * touches the error state directly.
 */
#include "library/spacegroups/symop_algebra.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "library/math/array_utilities.h"
#include "library/text/text_basics.h"
#include "library/core/views.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"

namespace qv::symmetry {

namespace {

using Vec3 = math3d::Vector3<float>;


// a b with every sum and product modulo 2^32.
math3d::Matrix3<int> product(const math3d::Matrix3<int>& a, const math3d::Matrix3<int>& b) {
  math3d::Matrix3<int> c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Unsigned arithmetic is used because signed overflow would be undefined. Negative entries
      // survive it: -1 times 1 gives 4294967295, which converts back to -1.
      std::uint32_t s = 0;
      for (int k = 1; k <= 3; ++k) s += static_cast<std::uint32_t>(a(i, k)) * static_cast<std::uint32_t>(b(k, j));
      c(i, j) = static_cast<int>(s);
    }
  return c;
}

// The tolerance absorbs rounding, so 0.3333 equals 1/3, but 0 and 1 stay different although they
// are a lattice step apart.
bool translations_equal(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]) > 0.0002f) return false;
  return true;
}

Vec3 difference(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

}  // namespace

Vec3 Apply_SymOp_To_Point(const Symmetry_Operator_Type& op, const Vec3& x) {
  Vec3 y{0.0f, 0.0f, 0.0f};
  // The column loop is outermost because float sums depend on the order of addition; swapping the
  // loops could change the last bits of a result.
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r)
      y[static_cast<std::size_t>(r - 1)] += static_cast<float>(op.Rotation(r, c)) * x[static_cast<std::size_t>(c - 1)];
  for (int r = 0; r < 3; ++r) y[static_cast<std::size_t>(r)] += op.Translation[static_cast<std::size_t>(r)];
  return y;
}

Symmetry_Operator_Type SymOp_Product(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b) {
  // Applying a to b's translation gives the whole new translation, a's own included: -x+1/2 after
  // x+1/4 gives -1/4 + 1/2 = 1/4.
  return {product(a.Rotation, b.Rotation), Apply_SymOp_To_Point(a, b.Translation)};
}

Symmetry_Operator_Type SymOp_Product_Reduced(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b,
                                             bool reduce) {
  Symmetry_Operator_Type c = SymOp_Product(a, b);
  if (reduce) math::Reduce_Modulo_Lattice(c.Translation, c.Translation);
  return c;
}

void SymOp_Product_Text(std::string_view a, std::string_view b, runtime::Text_Ref result, bool reduce) {
  Symmetry_Operator_Type op_a, op_b;
  // Each read clears the state first: stop at the first failure so that its
  // message is the one left.
  Read_SymOp_String(a, 1, op_a.Rotation, &op_a.Translation);
  if (Symmetry_Error_State.flag) return;
  Read_SymOp_String(b, 1, op_b.Rotation, &op_b.Translation);
  if (Symmetry_Error_State.flag) return;
  const Symmetry_Operator_Type c = SymOp_Product_Reduced(op_a, op_b, reduce);
  // The result is assigned last, after both operands have been read, so it may share storage with
  // a or b.
  std::string text(a.size(), ' ');
  Write_SymOp_Triplet(c.Rotation, c.Translation, runtime::Text_Ref(text));
  result.assign(text);
}

bool Equal_SymOps(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b) {
  return translations_equal(a.Translation, b.Translation) && a.Rotation == b.Rotation;
}

bool Equal_SymOps_Lattice(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b,
                          std::string_view lattice) {
  return Test_Lattice_Translation(difference(a.Translation, b.Translation), lattice) && a.Rotation == b.Rotation;
}

bool Equal_SymOps_Lattice(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b,
                          std::span<const Vec3> lattice_points) {
  return Test_Lattice_Translation(difference(a.Translation, b.Translation), lattice_points) &&
         a.Rotation == b.Rotation;
}

bool Is_New_SymOp(const Symmetry_Operator_Type& op, int n, std::span<const Symmetry_Operator_Type> list) {
  n = lib::cut_count(n, list.size());
  for (int k = 0; k < n; ++k)
    if (Equal_SymOps(op, list[static_cast<std::size_t>(k)])) return false;
  return true;
}

bool Compare_SpaceGroup_Ops(const SpaceGroup_Type& a, const SpaceGroup_Type& b) {
  // A group without operators equals nothing, not even another empty group.
  if (a.Multiplicity == 0 || b.Multiplicity == 0 || a.Multiplicity != b.Multiplicity) return false;
  return text::Equal_Text_Sets(a.Op_Texts, a.Multiplicity, b.Op_Texts, b.Multiplicity);
}

int Rotation_Order_Code(const math3d::Matrix3<int>& rotation) {
  // A diagonal this far from 0..1 belongs to no rotation of finite order, and
  // its trace could leave the int range.
  for (int i = 1; i <= 3; ++i)
    if (rotation(i, i) > (1 << 28) || rotation(i, i) < -(1 << 28)) return 0;
  const int d = math3d::Determinant_3x3_Int(rotation);
  const int t = math::Trace_Int(rotation.view());
  // Keeps the index t + 3 within the seven entries of the tables below.
  if (t < -3 || t > 3) return 0;
  static constexpr int proper[7] = {0, 0, 2, 3, 4, 6, 1};       // trace -3..3, det +1
  // Negating a matrix flips the signs of both trace and determinant, so this is the proper table
  // reversed and negated. The mirror x,y,-z has trace 1 and determinant -1, which selects entry 4,
  // the code -2.
  static constexpr int improper[7] = {-1, -6, -4, -3, -2, 0, 0};  // trace -3..3, det -1
  if (d == 1) return proper[t + 3];
  if (d == -1) return improper[t + 3];
  return 0;
}

bool Test_Hexagonal_Axes(int n, std::span<const math3d::Matrix3<int>> rotations) {
  n = lib::cut_count(n, rotations.size());
  for (int k = 1; k < n; ++k) {
    const math3d::Matrix3<int>& r = rotations[static_cast<std::size_t>(k)];
    for (int col = 1; col <= 2; ++col) {
      // The sum has 64 bits because the absolute value of the smallest int does not fit an int.
      std::int64_t s = 0;
      for (int row = 1; row <= 3; ++row) s += std::llabs(static_cast<std::int64_t>(r(row, col)));
      // The threefold -y,x-y,z has second column (-1, -1, 0) with sum 2 and is hexagonal; the
      // cubic threefold z,x,y has a single 1 in each column and passes on.
      if (s > 1) return true;
    }
  }
  return false;
}

bool Is_Axis_Order_Digit(std::string_view text) {
  const std::string_view t = runtime::Trim_Right(text);
  // The size test must come first: an all-blank text trims to nothing and has no t[0].
  return t.size() == 1 && t[0] >= '1' && t[0] <= '6';
}

bool Is_Decimal_Digit(std::string_view text) {
  return std::string_view("0123456789").find(text) != std::string_view::npos;
}

bool Is_Coordinate_Letter(std::string_view text) {
  const std::string_view t = runtime::Trim_Right(text);
  return t.size() == 1 && std::string_view("xXyYzZ").find(t[0]) != std::string_view::npos;
}

void Allocate_Coordinate_List(Coordinate_List_Type& list, int n, bool four_rows) {
  list.Coords.clear();
  // clear() alone would keep the old capacity; asking for its release before assign avoids holding
  // the old and new blocks together.
  list.Coords.shrink_to_fit();
  list.Num_Rows = four_rows ? 4 : 3;
  // Num_Rows must already be set here. For n = -2 the list has no columns although Num_Points
  // stays -2, so the column count comes from the size of Coords.
  list.Coords.assign(static_cast<std::size_t>(list.Num_Rows) * static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  list.Num_Points = n;
  list.Second_Count = 0;
}

}  // namespace symmetry
