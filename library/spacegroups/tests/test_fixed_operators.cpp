/*
 * Checks how a list of fixed operators is classified: lattice letter and number, crystal family,
 * and whether and where there is a centre of symmetry. Operators come from the cctbx reference
 * settings or from short texts, are turned into parallel arrays of rotations and translations, and
 * pass through a helper that gathers the results in one record. The lattice itself is left in the
 * global Current_Lattice, which the next analysis overwrites, so its checks have to follow
 * directly on the call they belong to. Errors go through the global Symmetry_Error_State.
 */
#include "library/spacegroups/fixed_operators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/tests/interpreter_support.h"
#include "library/spacegroups/tests/symop_reference.h"

using namespace qv;

namespace {

using namespace symmetry;

// The starting values are markers that differ from the expected results, so an output that was
// never written shows up. The letter has three places in order to show how many of them the
// library fills.
struct Fixed {
  int family = -1, code = -1, lattice = -1;
  runtime::Fixed_Text<2> lattice_symbol;
  runtime::Fixed_Text<3> letter{"???"};
  math3d::Vector3<float> centre{9.0f, 9.0f, 9.0f};
  bool failed = false;
  std::string message;
};

// With n left at -1 the count is the number of rotations. The error tests pass their own n, either
// to use part of the arrays or to claim more operators than they hold.
Fixed analyse(const std::vector<math3d::Matrix3<int>>& rots, const std::vector<math3d::Vector3<float>>& trans,
              std::string_view given = {}, int n = -1) {
  Fixed f;
  Reset_Symmetry_Error();
  Analyse_Fixed_Operators(f.family, f.code, f.lattice, n < 0 ? static_cast<int>(rots.size()) : n, rots, trans,
                          f.lattice_symbol, f.centre, f.letter, given);
  // Flag and message are copied at once because the state is global; two results can then be
  // compared after both calls.
  f.failed = Symmetry_Error_State.flag;
  f.message = std::string(Symmetry_Error_State.message.trimmed());
  return f;
}

Fixed analyse_texts(const std::vector<std::string>& texts, std::string_view given = {}) {
  std::vector<math3d::Matrix3<int>> rots(texts.size());
  std::vector<math3d::Vector3<float>> trans(texts.size());
  // The texts have to be readable: nothing is checked here, and analyse() resets the error state
  // before its own call.
  for (std::size_t k = 0; k < texts.size(); ++k) Read_SymOp_String(texts[k], 1, rots[k], &trans[k]);
  return analyse(rots, trans, given);
}

void to_arrays(const sg_test::Op_Set& ops, std::vector<math3d::Matrix3<int>>& rots,
               std::vector<math3d::Vector3<float>>& trans) {
  // The identity first, as a full list has it.
  std::vector<sg_test::Op> list(ops.begin(), ops.end());
  // The sorted set starts with the rotations whose first entries are negative, so the identity is
  // not in front by itself. The partition is stable and leaves the order of the others alone.
  std::stable_partition(list.begin(), list.end(), [](const sg_test::Op& o) { return o == sg_test::identity_op(); });
  for (const sg_test::Op& o : list) {
    rots.push_back(symop_test::from_rows(o.r));
    trans.push_back(symop_test::from_24ths(o.t));
  }
}

// The full operator list of every cctbx setting: the classification gives
// the Hall letter, -1 at the origin exactly when the Hall symbol begins with
// "-", and a named lattice "Z" takes every centring translation.
TEST(FixedOperators, EveryTabulatedSetting) {
  for (const auto& s : sg_test::reference_settings()) {
    std::vector<math3d::Matrix3<int>> rots;
    std::vector<math3d::Vector3<float>> trans;
    to_arrays(s.ops, rots, trans);
    const char hall_letter = sg_test::hall_letter(s.hall);

    const Fixed f = analyse(rots, trans);
    ASSERT_FALSE(f.failed) << s.hall << ": " << f.message;
    EXPECT_EQ(f.letter(1), hall_letter) << s.hall;
    // Positions in these fixed texts count from 1.
    EXPECT_EQ(f.letter(2), '?') << s.hall;  // only the first character is written
    EXPECT_EQ(f.lattice_symbol(2), hall_letter) << s.hall;
    EXPECT_EQ(Current_Lattice.Lattice_Letter(1), hall_letter) << s.hall;
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, s.n_ltr) << s.hall;
    // The code is 1 without a centre, 2 with -1 at the origin and 0 with a centre elsewhere, which
    // the Hall symbol shows by lacking the leading "-".
    EXPECT_EQ(f.code, !s.centric ? 1 : s.hall[0] == '-' ? 2 : 0) << s.hall;
    if (f.code == 0) {
      // The centre is a true centre: -1 through it is in the group.
      sg_test::Op inv;
      inv.r = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
      // An inversion through c maps x to 2c - x, so its translation in 24ths is 2 * 24 * c = 48c.
      // A centre at 0.25 gives 12, that is -x+1/2. Reduction to 0..23 is needed to match the
      // stored form.
      for (int k = 0; k < 3; ++k) inv.t[static_cast<std::size_t>(k)] = sg_test::mod24(static_cast<int>(std::lround(48.0f * f.centre[static_cast<std::size_t>(k)])));
      // Binary search is valid because canonical() sorted the set.
      EXPECT_TRUE(std::binary_search(s.ops.begin(), s.ops.end(), inv)) << s.hall;
    } else {
      EXPECT_EQ(f.centre, (math3d::Vector3<float>{0.0f, 0.0f, 0.0f})) << s.hall;
    }

    // A given name replaces the search for a standard letter: centred settings become "Z" with
    // number 8, while primitive ones stay "P" with number 1.
    const Fixed z = analyse(rots, trans, "Z");
    ASSERT_FALSE(z.failed) << s.hall << ": " << z.message;
    EXPECT_EQ(z.letter(1), s.n_ltr > 1 ? 'Z' : 'P') << s.hall;
    EXPECT_EQ(z.lattice, s.n_ltr > 1 ? 8 : 1) << s.hall;
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, s.n_ltr) << s.hall;
  }
}

// Any name that is not blank leads to "Z", even "P", as soon as there is a centring translation; a
// blank one leaves the choice to the classification. A repeated "x,y,z" counts as a second lattice
// point. The shift 1/2,-1/2,0 is not recognised as C centring and ends as "Z", as does 1/2,0,0,
// which fits no standard letter.
TEST(FixedOperators, EdgeCases) {
  const struct Case {
    std::vector<std::string> ops;
    const char* given;
    char letter;
    int lattice, code, points;
    math3d::Vector3<float> centre;
  } cases[] = {
      {{"x,y,z", "x+1/2,y+1/2,z"}, "Z", 'Z', 8, 1, 2, {0, 0, 0}},
      {{"x,y,z", "x+1/2,y+1/2,z"}, "P", 'Z', 8, 1, 2, {0, 0, 0}},
      {{"x,y,z"}, "Z", 'P', 1, 1, 1, {0, 0, 0}},
      {{"x,y,z", "-x,-y,z"}, "Z", 'P', 1, 1, 1, {0, 0, 0}},
      {{"x,y,z", "x,y,z"}, "Z", 'Z', 8, 1, 2, {0, 0, 0}},
      {{"x,y,z", "x+1/2,y+1/2,z"}, "", 'C', 4, 1, 2, {0, 0, 0}},
      {{"x,y,z", "x+1/2,y+1/2,z"}, " ", 'C', 4, 1, 2, {0, 0, 0}},
      {{"x,y,z", "x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "x,y+1/2,z+1/2"}, "", 'F', 7, 1, 4, {0, 0, 0}},
      {{"x,y,z", "x+2/3,y+1/3,z+1/3", "x+1/3,y+2/3,z+2/3"}, "", 'R', 6, 1, 3, {0, 0, 0}},
      {{"x,y,z", "x+1/2,y,z"}, "", 'Z', 8, 1, 2, {0, 0, 0}},
      {{"x,y,z", "x+1/2,y-1/2,z"}, "", 'Z', 8, 1, 2, {0, 0, 0}},
      {{"x,y,z", "-x,-y,-z"}, "", 'P', 1, 2, 1, {0, 0, 0}},
      {{"x,y,z", "-x+1/2,-y,-z"}, "", 'P', 1, 0, 1, {0.25f, 0, 0}},
      {{"x,y,z", "-x,y,z"}, "", 'P', 1, 1, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Fixed f = analyse_texts(c.ops, c.given);
    const std::string name = c.ops.back() + " given '" + c.given + "'";
    ASSERT_FALSE(f.failed) << name << ": " << f.message;
    EXPECT_EQ(f.letter(1), c.letter) << name;
    EXPECT_EQ(f.lattice, c.lattice) << name;
    EXPECT_EQ(f.lattice_symbol(2), c.letter) << name;
    EXPECT_EQ(f.code, c.code) << name;
    // The centre is half the translation of the inversion: "-x+1/2,-y,-z" puts it at 0.25,0,0. The
    // mirror "-x,y,z" is no inversion and leaves it at zero.
    EXPECT_EQ(f.centre, c.centre) << name;
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, c.points) << name;
  }
  // The centring vector of a named lattice is the translation as written.
  analyse_texts({"x,y,z", "x+1/2,y+1/2,z"}, "Z");
  // Entry 1 is the translation of the second operator. The second call repeats the check for a
  // lattice that got its "Z" from the classification, not from a given name.
  EXPECT_EQ(Current_Lattice.Centring_Vectors[1], (math3d::Vector3<float>{0.5f, 0.5f, 0.0f}));
  analyse_texts({"x,y,z", "x+1/2,y,z"});
  EXPECT_EQ(Current_Lattice.Centring_Vectors[1], (math3d::Vector3<float>{0.5f, 0.0f, 0.0f}));
}

// In a full list the last inversion is a centred copy; -1 at the origin
// wherever it stands decides.
TEST(FixedOperators, InversionAtTheOriginWinsOverCentredCopies) {
  const Fixed f = analyse_texts({"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z",
                                 "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"});
  ASSERT_FALSE(f.failed) << f.message;
  // The third operator decides, although the seventh is also an inversion and would place the
  // centre at 1/4,1/4,0.
  EXPECT_EQ(f.code, 2);
  EXPECT_EQ(f.centre, (math3d::Vector3<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(f.letter(1), 'C');
  // Without it, the last inversion places the centre.
  const Fixed g = analyse_texts({"x,y,z", "-x+1/2,-y,-z", "-x,-y+1/2,-z"});
  EXPECT_EQ(g.code, 0);
  // Of the two inversions the first would give 0.25,0,0; the expected value shows that the later
  // one counts.
  EXPECT_EQ(g.centre, (math3d::Vector3<float>{0.0f, 0.25f, 0.0f}));
}

TEST(FixedOperators, Errors) {
  // More pure translations than the work table holds.
  std::vector<math3d::Matrix3<int>> rots(300, math3d::Matrix3<int>::identity());
  std::vector<math3d::Vector3<float>> trans;
  // The x shifts run from 1/2 + 1/600 up to 1 and are all different. With identity rotations
  // throughout, each entry is a pure translation.
  for (int k = 0; k < 300; ++k) trans.push_back({static_cast<float>(k + 1) / 600.0f + 0.5f, 0.0f, 0.0f});
  EXPECT_EQ(analyse(rots, trans).message, " Fixed operators: more than 192 pure translations");
  EXPECT_EQ(analyse(rots, trans, "Z").message, " Fixed operators: more than 192 pure translations");
  // 192 of them pass the table but make 193 lattice points.
  EXPECT_TRUE(analyse(rots, trans, "Z", 193).failed);

  // The count is held against the size of the arrays, and this message comes out although the list
  // also exceeds the limit on translations.
  EXPECT_EQ(analyse(rots, trans, "", 400).message, " Fixed operators: 400 operators given, the arrays hold 300");
  // Index 5 is operator 6 in the message, which counts from 1. Ten operators stay well below the
  // limit on translations, so the infinite value is what gets reported.
  trans[5][1] = INFINITY;
  EXPECT_EQ(analyse(rots, trans, "", 10).message, " Fixed operators: translation of operator 6 is out of range");

  // A rotation of no crystallographic order: the family step reports it.
  math3d::Matrix3<int> shear = math3d::Matrix3<int>::identity();
  // The determinant is 2, so no power of this matrix is the identity.
  shear(1, 1) = 2;
  EXPECT_EQ(analyse({math3d::Matrix3<int>::identity(), shear}, {{0, 0, 0}, {0, 0, 0}}).message, " Axes rotation wrong");
}

// An earlier failure of the caller's survives the lattice set-up.
TEST(FixedOperators, KeepsAnEarlierFailure) {
  std::vector<math3d::Matrix3<int>> rots(2);
  std::vector<math3d::Vector3<float>> trans(2);
  Read_SymOp_String("x,y,z", 1, rots[0], &trans[0]);
  // The letter w cannot be read, which sets the error that has to survive.
  Read_SymOp_String("-x,-y,w", 1, rots[1], &trans[1]);
  ASSERT_TRUE(Symmetry_Error_State.flag);
  // An own copy, so that the comparison at the end is with the text as it stood before the call.
  const std::string message(Symmetry_Error_State.message.trimmed());
  // A valid rotation takes the place of the unread one, so that the analysis has no rotation of
  // its own to complain about.
  rots[1] = math3d::Matrix3<int>::identity();
  int family, code, lattice;
  runtime::Fixed_Text<2> symbol;
  runtime::Fixed_Text<1> letter;
  math3d::Vector3<float> centre;
  // Called directly because analyse() would reset the error state first. The name "Z" sends the
  // call through the set-up of a named lattice.
  Analyse_Fixed_Operators(family, code, lattice, 2, rots, trans, symbol, centre, letter, "Z");
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), message);
}

}  // namespace
