// The completion of a group given operator by operator: every group of
// spglib's database, its operators in random order, completes to the same
// set in the library's order; an incomplete coset is refused; the edge cases
// of the identity, the inversions and the grey groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_cif_group.h"
#include "library/magnetic/tests/spglib_groups.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"

using namespace qv;
using magnetic::Magnetic_Space_Group_Type;
using V3 = math3d::Vector3<float>;
using I3 = math3d::Matrix3<int>;

namespace {

const std::vector<spglib_groups::Group>& groups() {
  return spglib_groups::all(std::string(QV_TEST_DATA_DIR) + "/database_reference.txt");
}

// The nine elements of `o.r` lie flat, row by row, while the matrix counts from 1: `r[5]`, with a
// = 1 and b = 2, goes to element (2,3).
I3 rotation_of(const spglib_groups::Op& o) {
  I3 r;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) r(a + 1, b + 1) = o.r[static_cast<std::size_t>(3 * a + b)];
  return r;
}

// The record as the magnetic CIF reader leaves it: the operators of `ops`
// in that order, moment matrices theta det(R) R.
Magnetic_Space_Group_Type record_of(const std::vector<spglib_groups::Op>& ops) {
  Magnetic_Space_Group_Type g;
  g.Multiplicity = static_cast<int>(ops.size());
  for (const auto& o : ops) {
    symmetry::Symmetry_Operator_Type s;
    s.Rotation = rotation_of(o);
    // Translations are whole 24ths of a cell, so halves, thirds, quarters and eighths are exact in
    // the reference: 12 becomes 0.5 and 8 becomes 1/3 in float.
    s.Translation = {o.t[0] / 24.0f, o.t[1] / 24.0f, o.t[2] / 24.0f};
    magnetic::Magnetic_Operator_Type m;
    // A moment is an axial vector, so its matrix takes the determinant as well as the time
    // inversion. For the inversion with theta 1, d is -1 and 1 * -1 * -1 gives the identity: a
    // plain inversion leaves moments alone.
    const int d = math3d::Determinant_3x3_Int(s.Rotation);
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) m.Rotation(a, b) = o.theta * d * s.Rotation(a, b);
    m.Phase = static_cast<float>(o.theta);
    g.Operators.push_back(s);
    g.Magnetic_Operators.push_back(m);
    // A placeholder that no generated text can equal. It shows afterwards whether the completion
    // rewrote the texts or stopped before that step.
    g.Operator_Text.emplace_back("as read");
    g.Moment_Operator_Text.emplace_back("as read");
  }
  return g;
}

I3 neg(const I3& m) {
  I3 r;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) r(a, b) = -m(a, b);
  return r;
}

// Translations count as equal when they differ by whole cells. 0.99999 against 0 gives d =
// 0.99999, which rounds to 1 and leaves 1e-5, below the tolerance; the smallest real step, 1/24 or
// about 0.042, is far above it.
bool same_translation(const V3& a, const V3& b) {
  for (int k = 0; k < 3; ++k) {
    const float d = a[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k)];
    if (std::fabs(d - std::round(d)) > 1e-4f) return false;
  }
  return true;
}

// The sum is not brought back into the cell, so compare it through `same_translation` and not with
// ==.
V3 add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// The order of the rebuilt list: reduced set, inverses (centric at the
// origin), anti-centring copies, centring copies.
::testing::AssertionResult library_order(const Magnetic_Space_Group_Type& g) {
  // `q` is the length of one block: the reduced set, doubled when the inversion sits at the
  // origin. Operator k of block b is at index b * q + k, so with n = 4, a centric group and one
  // anti-centring the copies fill 8 to 15.
  const int n = g.Reduced_Count;
  const int q = g.Centre_Code == 2 ? 2 * n : n;
  auto fail = [&](int i) { return ::testing::AssertionFailure() << "operator " << i + 1 << " out of order"; };
  if (!(g.Operators[0].Rotation == I3::identity()) || g.Magnetic_Operators[0].Phase != 1.0f) return fail(0);
  if (g.Centre_Code == 2)
    for (int k = 0; k < n; ++k) {
      // The second half must pair with the first index by index. Both halves share one moment
      // matrix because det(-R)(-R) equals det(R) R.
      const auto& a = g.Operators[static_cast<std::size_t>(k)];
      const auto& b = g.Operators[static_cast<std::size_t>(n + k)];
      const V3 minus{-a.Translation[0], -a.Translation[1], -a.Translation[2]};
      if (!(b.Rotation == neg(a.Rotation)) || !same_translation(b.Translation, minus) ||
          !(g.Magnetic_Operators[static_cast<std::size_t>(n + k)].Rotation ==
            g.Magnetic_Operators[static_cast<std::size_t>(k)].Rotation))
        return fail(n + k);
    }
  // `block` runs on through both loops, since the centring copies follow directly after the
  // anti-centring ones. It starts at 1 because block 0 is the base set.
  int block = 1;
  for (int s = 0; s < g.Anticentring_Count; ++s, ++block)
    for (int k = 0; k < q; ++k) {
      const auto i = static_cast<std::size_t>(block * q + k);
      const auto& base = g.Operators[static_cast<std::size_t>(k)];
      if (!(g.Operators[i].Rotation == base.Rotation) ||
          !same_translation(g.Operators[i].Translation, add(base.Translation, g.Anticentring_Vectors[static_cast<std::size_t>(s)])) ||
          g.Magnetic_Operators[i].Phase != -g.Magnetic_Operators[static_cast<std::size_t>(k)].Phase)
        return fail(static_cast<int>(i));
    }
  // Starts at 1 because entry 0 of the centring list stands for the base block, already checked.
  // The anti-centring list has no such entry and is walked from 0.
  for (int s = 1; s < g.Centring_Count; ++s, ++block)
    for (int k = 0; k < q; ++k) {
      const auto i = static_cast<std::size_t>(block * q + k);
      const auto& base = g.Operators[static_cast<std::size_t>(k)];
      if (!(g.Operators[i].Rotation == base.Rotation) ||
          !same_translation(g.Operators[i].Translation, add(base.Translation, g.Centring_Vectors[static_cast<std::size_t>(s)])) ||
          g.Magnetic_Operators[i].Phase != g.Magnetic_Operators[static_cast<std::size_t>(k)].Phase)
        return fail(static_cast<int>(i));
    }
  // By now `block` is 1 + anti-centrings + (centrings - 1). This catches operators left over
  // behind the last block, which the loops do not visit.
  if (block * q != g.Multiplicity) return ::testing::AssertionFailure() << "the blocks hold " << block * q;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CompleteMagneticCifGroup, EveryDatabaseGroupInRandomOrder) {
  // Without this a short or empty reference would let the loop below pass with little or nothing
  // checked.
  ASSERT_EQ(groups().size(), 1651u);
  for (const auto& ref : groups()) {
    std::vector<spglib_groups::Op> ops = ref.ops;
    // Seeding with the group's own number gives each group a shuffle that repeats from run to run,
    // so a failure can be reproduced.
    std::mt19937 rnd(static_cast<unsigned>(ref.uni));
    std::shuffle(ops.begin(), ops.end(), rnd);
    Magnetic_Space_Group_Type g = record_of(ops);
    magnetic::Complete_Magnetic_CIF_Group(g);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << ref.bns << magnetic::Magnetic_Error_State.message.trimmed();
    EXPECT_TRUE(spglib_groups::Same_Operators(g, ref));
    EXPECT_EQ(g.Group_Type, ref.type) << ref.bns;
    const int f = g.Centre_Code == 2 ? 2 : 1;
    // Each centring and each anti-centring carries one full block. Grey P-1 gives 2 * 1 * 1 + 2 *
    // 1 * 1 = 4. The factor 2 applies only to centre code 2; an inversion off the origin is
    // counted in the reduced set itself.
    EXPECT_EQ(f * g.Centring_Count * g.Reduced_Count + f * g.Anticentring_Count * g.Reduced_Count, g.Multiplicity)
        << ref.bns;
    EXPECT_TRUE(library_order(g)) << ref.bns;
    // The texts read back to their operators.
    for (std::size_t i = 0; i < g.Operators.size(); ++i) {
      I3 r, m;
      V3 t{};
      symmetry::Read_SymOp_String(g.Operator_Text[i].view(), 1, r, &t);
      EXPECT_TRUE(r == g.Operators[i].Rotation && same_translation(t, g.Operators[i].Translation))
          << ref.bns << " " << g.Operator_Text[i].trimmed();
      std::string mt(g.Moment_Operator_Text[i].trimmed());
      // With the letter m removed, "mx,-my,mz" becomes "x,-y,z", which the ordinary operator
      // reader accepts. No translation is asked for, as a moment matrix has none.
      std::erase(mt, 'm');
      symmetry::Read_SymOp_String(mt, 1, m, nullptr);
      EXPECT_TRUE(m == g.Magnetic_Operators[i].Rotation) << ref.bns << " " << g.Moment_Operator_Text[i].trimmed();
    }
  }
}

TEST(CompleteMagneticCifGroup, ComparisonFailsOnAPerturbedReference) {
  // A copy, because the test alters it and the list behind `groups()` serves the other tests too.
  auto ref = groups()[1000];
  Magnetic_Space_Group_Type g = record_of(ref.ops);
  magnetic::Complete_Magnetic_CIF_Group(g);
  ASSERT_TRUE(spglib_groups::Same_Operators(g, ref));
  // Moves the last operator by half a cell along z and stays within 0 to 23: 0 becomes 12, 18
  // becomes 6.
  ref.ops.back().t[2] = (ref.ops.back().t[2] + 12) % 24;
  EXPECT_FALSE(spglib_groups::Same_Operators(g, ref));
  // Starts again from the unaltered group, so that the flipped time inversion is the only
  // difference the second comparison can find.
  ref = groups()[1000];
  ref.ops.back().theta = -ref.ops.back().theta;
  EXPECT_FALSE(spglib_groups::Same_Operators(g, ref));
}

// One operator missing from a coset of the translations or the inversion:
// the expected multiplicity no longer matches.
TEST(CompleteMagneticCifGroup, AnIncompleteCosetIsRefused) {
  int tested = 0;
  for (const auto& ref : groups()) {
    const I3 one = I3::identity();
    // The size serves as the mark for "nothing to drop". Otherwise the loop leaves the last
    // operator whose rotation is neither the identity nor the inversion.
    std::size_t drop = ref.ops.size();
    for (std::size_t i = 0; i < ref.ops.size(); ++i) {
      const I3 r = rotation_of(ref.ops[i]);
      if (!(r == one) && !(r == neg(one))) drop = i;
    }
    int same_rotation = 0;
    bool has_inversion = false;
    for (const auto& o : ref.ops) {
      // The count includes the dropped operator itself and ignores theta, so a partner through an
      // anti-centring counts as well. A value of 1 means it has no partner.
      if (drop < ref.ops.size() && o.r == ref.ops[drop].r) ++same_rotation;
      has_inversion = has_inversion || (rotation_of(o) == neg(one) && o.theta == 1 && o.t == std::array<int, 3>{});
    }
    // Without a partner or an inversion the remainder can be a complete group: taking the twofold
    // axis from {identity, twofold} leaves just the identity, which is valid. Such groups are
    // skipped.
    if (drop == ref.ops.size() || (same_rotation < 2 && !has_inversion)) continue;
    std::vector<spglib_groups::Op> ops = ref.ops;
    ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(drop));
    Magnetic_Space_Group_Type g = record_of(ops);
    magnetic::Complete_Magnetic_CIF_Group(g);
    ASSERT_TRUE(magnetic::Magnetic_Error_State.flag) << ref.bns;
    // The number printed is that of the operators handed in, right-aligned in four places. Only
    // this beginning of the message is compared.
    const std::string expected = runtime::Format_Text("(a,i4)", {" Warning! Multip=", static_cast<int>(ops.size())});
    EXPECT_EQ(std::string(magnetic::Magnetic_Error_State.message.trimmed()).substr(0, expected.size()), expected)
        << ref.bns;
    ++tested;
  }
  // Keeps the skipping above from hollowing out the test: if the conditions excluded nearly every
  // group, this would fail.
  EXPECT_GT(tested, 1100);
}

namespace {

spglib_groups::Op op(std::array<int, 9> r, std::array<int, 3> t24, int theta) { return {r, t24, theta}; }
constexpr std::array<int, 9> E{1, 0, 0, 0, 1, 0, 0, 0, 1}, Inv{-1, 0, 0, 0, -1, 0, 0, 0, -1},
    C2z{-1, 0, 0, 0, -1, 0, 0, 0, 1}, C2y{-1, 0, 0, 0, 1, 0, 0, 0, -1}, C2x{1, 0, 0, 0, -1, 0, 0, 0, -1};

}  // namespace

TEST(CompleteMagneticCifGroup, EdgeCases) {
  struct Case {
    const char* what;
    std::vector<spglib_groups::Op> ops;
    int type, centre_code, reduced, centrings, anticentrings;
    // Stays zero for the rows that give no centre.
    V3 centre{};
  };
  // Worked rows: the inversion with translation (12,0,0)/24 maps x to 1/2 - x, which fixes x =
  // 1/4, so the centre is (0.25,0,0), the code 0 and the inversion stays in the reduced set of 2.
  // In the anti-centring row 4 operators are 2 reduced times one centring and one anti-centring.
  const std::vector<Case> cases = {
      {"identity last", {op(C2z, {}, 1), op(C2y, {}, -1), op(C2x, {}, -1), op(E, {}, 1)}, 3, 1, 4, 1, 0},
      {"grey P1", {op(E, {}, -1), op(E, {}, 1)}, 2, 1, 1, 1, 1},
      {"grey P-1, time reversal first",
       {op(E, {}, -1), op(Inv, {}, -1), op(Inv, {}, 1), op(E, {}, 1)}, 2, 2, 1, 1, 1},
      {"time-reversed inversion only", {op(Inv, {}, -1), op(E, {}, 1)}, 3, 1, 2, 1, 0},
      {"inversion off the origin", {op(E, {}, 1), op(Inv, {12, 0, 0}, 1)}, 1, 0, 2, 1, 0, V3{0.25f, 0, 0}},
      {"anti-centring", {op(E, {12, 12, 0}, -1), op(C2z, {}, 1), op(E, {}, 1), op(C2z, {12, 12, 0}, -1)}, 4, 1, 2, 1, 1},
      {"centric at the origin with 8 operators",
       {op(E, {}, 1), op(C2z, {}, 1), op(C2y, {}, -1), op(C2x, {}, -1), op(Inv, {}, 1),
        op({1, 0, 0, 0, 1, 0, 0, 0, -1}, {}, 1), op({1, 0, 0, 0, -1, 0, 0, 0, 1}, {}, -1),
        op({-1, 0, 0, 0, 1, 0, 0, 0, 1}, {}, -1)},
       3, 2, 4, 1, 0},
  };
  for (const Case& c : cases) {
    Magnetic_Space_Group_Type g = record_of(c.ops);
    magnetic::Complete_Magnetic_CIF_Group(g);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << c.what << magnetic::Magnetic_Error_State.message.trimmed();
    EXPECT_EQ(g.Group_Type, c.type) << c.what;
    EXPECT_EQ(g.Centre_Code, c.centre_code) << c.what;
    EXPECT_EQ(g.Reduced_Count, c.reduced) << c.what;
    EXPECT_EQ(g.Centring_Count, c.centrings) << c.what;
    EXPECT_EQ(g.Anticentring_Count, c.anticentrings) << c.what;
    // Exact comparison of floats works here because 0.25 and 0 have exact binary forms.
    EXPECT_EQ(g.Centre_Point, c.centre) << c.what;
    EXPECT_EQ(g.Operator_Text[0].trimmed(), "x,y,z") << c.what;
    EXPECT_EQ(g.Moment_Operator_Text[0].trimmed(), "mx,my,mz") << c.what;
    EXPECT_TRUE(library_order(g)) << c.what;
  }
  // The time-reversed inversion at the origin moves to position 2.
  Magnetic_Space_Group_Type g = record_of({op(E, {}, 1), op(C2z, {}, 1), op(Inv, {}, -1), op({1, 0, 0, 0, 1, 0, 0, 0, -1}, {}, -1)});
  magnetic::Complete_Magnetic_CIF_Group(g);
  EXPECT_EQ(g.Operator_Text[1].trimmed(), "-x,-y,-z");
  // With theta -1 and determinant -1 the moment matrix is (-1)(-1)(-I) = -I, hence three minus
  // signs. The group still counts as acentric because its inversion occurs only with time
  // reversal.
  EXPECT_EQ(g.Moment_Operator_Text[1].trimmed(), "-mx,-my,-mz");
  EXPECT_EQ(g.Centre_Text.trimmed(), "Acentric");
}

TEST(CompleteMagneticCifGroup, WithoutIdentityStopsAfterSorting) {
  Magnetic_Space_Group_Type g = record_of({op(C2z, {0, 0, 12}, 1), op(C2y, {}, 1)});
  magnetic::Complete_Magnetic_CIF_Group(g);
  ASSERT_TRUE(magnetic::Magnetic_Error_State.flag);
  EXPECT_EQ(magnetic::Magnetic_Error_State.message.trimmed(), "The identity operator is not provided in the mCIF file");
  // The input has the other axis first, so finding C2y at index 0 proves that the sort had run
  // before the error was raised.
  EXPECT_EQ(spglib_groups::op_of(g, 0).r, C2y);  // sorted, nothing else changed
  EXPECT_EQ(g.Operator_Text[0].trimmed(), "as read");
  // Time reversal alone is no identity.
  g = record_of({op(E, {}, -1), op(C2z, {}, 1)});
  magnetic::Complete_Magnetic_CIF_Group(g);
  EXPECT_TRUE(magnetic::Magnetic_Error_State.flag);
}

TEST(CompleteMagneticCifGroup, TestCentringTranslation) {
  // Positions in this list are reported from 1, and `count` limits how many entries are looked at.
  // (1.5,-0.5,0) differs from the first entry by (1,-1,0), hence position 1; (0,0.5,1.5) matches
  // the second entry and is found with count 2 but not with count 1.
  const std::vector<V3> list{{0.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.5f}};
  struct Case {
    V3 v;
    int count;
    bool result;
    int position;
  };
  for (const Case& c : std::vector<Case>{{{1, 0, -2}, 0, true, 0},
                                         {{0.5f, 0.5f, 0}, 0, false, 0},
                                         {{1.5f, -0.5f, 0}, 2, true, 1},
                                         {{0, 0.5f, 1.5f}, 2, true, 2},
                                         {{0, 0.5f, 1.5f}, 1, false, 0},
                                         {{0.25f, 0, 0}, 2, false, 0}}) {
    // Starting from -1 shows that the call writes the position in every row, including the 0 for a
    // miss or for a whole-cell vector.
    int pos = -1;
    EXPECT_EQ(magnetic::Test_Centring_Translation(c.v, list, c.count, pos), c.result);
    EXPECT_EQ(pos, c.position);
  }
}
