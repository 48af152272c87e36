/*
 * Runs Read_Hall_Symbol on tabulated, hand-picked, malformed and random Hall symbols and checks
 * the group, the codes and the error text that come out. read_hall makes the call, copies the
 * error state and, after a success, completes the reduced operators to the full group, so that
 * most tests can compare groups and not operator lists. Part of each result lives in
 * Current_Lattice and Symmetry_Error_State, which later calls overwrite, so tests read these
 * before they call again. The last test drives Set_Lattice_Centring directly, and its steps depend
 * on their order.
 */
#include "library/spacegroups/hall_symbol.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "library/spacegroups/hm_symbol.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/tests/interpreter_support.h"

using namespace qv;

namespace {

using namespace symmetry;
using sg_test::Op_Set;

// The integers start at -1 and the centre at 9, values that no successful case expects, so an
// output left unwritten shows up as a mismatch. The arrays are far larger than the 24 operators
// the call insists on.
struct Hall_Result {
  int family = -1, code = -1, lattice = -1, n = -1, n_gen = -1;
  std::vector<math3d::Matrix3<int>> rots = std::vector<math3d::Matrix3<int>>(384);
  std::vector<math3d::Vector3<float>> trans = std::vector<math3d::Vector3<float>>(384);
  runtime::Fixed_Text<2> lattice_symbol;
  math3d::Vector3<float> centre{9.0f, 9.0f, 9.0f};
  bool failed = false;
  std::string message;
  Op_Set group;  // the completed group when the call succeeded
  // Set by sg_test::complete. It stays true after a failed call, so it says something only when
  // failed is false.
  bool exact = true;
};

// The error state is copied before anything else can overwrite it. After a failure group stays
// empty, because the operators are completed only when the flag is clear.
Hall_Result read_hall(std::string_view symbol) {
  Hall_Result r;
  Read_Hall_Symbol(r.family, r.code, r.lattice, r.n, r.rots, r.trans, r.lattice_symbol, r.centre, r.n_gen, symbol);
  r.failed = Symmetry_Error_State.flag;
  r.message = std::string(Symmetry_Error_State.message.trimmed());
  if (!r.failed) r.group = sg_test::complete(r.n, r.rots, r.trans, r.code, r.centre, &r.exact);
  return r;
}

// Every Hall text of cctbx's 530 settings and of the 612 rows gives the
// reference group, with the right order, family, lattice and centre code.
TEST(HallSymbol, EveryTabulatedSymbolGivesItsGroup) {
  struct Case {
    std::string hall, system;
    int order, n_ltr;
    bool centric;
    // Points into the reference tables instead of copying the set, so those tables must outlive
    // the loop over the cases.
    const Op_Set* ops;
  };
  std::vector<Case> cases;
  for (const auto& s : sg_test::reference_settings())
    cases.push_back({s.hall, s.system, s.order, s.n_ltr, s.centric, &s.ops});
  for (const auto& r : sg_test::reference_rows())
    cases.push_back({r.hall, r.system, r.order, r.n_ltr, r.centric, &r.op_set});
  // Without this count, a reference table that loads short would let the loop pass with symbols
  // untested.
  ASSERT_EQ(cases.size(), 530u + 612u);
  for (const Case& c : cases) {
    const Hall_Result r = read_hall(c.hall);
    ASSERT_FALSE(r.failed) << c.hall << ": " << r.message;
    EXPECT_TRUE(r.exact) << c.hall;
    EXPECT_EQ(r.group, *c.ops) << c.hall;
    // raw_count is given n and the centre code, not the completed group, so a wrong operator count
    // shows even when the completed group is right.
    EXPECT_EQ(sg_test::raw_count(r.n, r.code), static_cast<std::size_t>(c.order)) << c.hall;
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, c.n_ltr) << c.hall;
    EXPECT_EQ(r.family, sg_test::system_number(c.system)) << c.hall;
    // Code 1 means no centre of symmetry. Codes 2 and 0 are both centric, with the centre at the
    // origin or away from it: "P 2 2 -1n" has code 0 and its centre at (1/4, 1/4, 1/4).
    EXPECT_EQ(r.code != 1, c.centric) << c.hall;
    const char letter = sg_test::hall_letter(c.hall);
    EXPECT_EQ(Current_Lattice.Lattice_Letter(1), letter) << c.hall;
    EXPECT_EQ(r.lattice_symbol(2), letter) << c.hall;
    EXPECT_EQ(r.lattice, static_cast<int>(std::string_view("PABCIRF").find(letter)) + 1) << c.hall;
    // -1 at the origin: a leading "-", or an explicit centre on a centring
    // vector ("B 2ab 2c -1ac": (1/2, 0, 1/2) is the B centring).
    const bool on_centring = c.hall == "B 2ab 2c -1ac" || c.hall == "C 2bc 2n -1ab";
    EXPECT_EQ(r.code == 2, c.hall[0] == '-' || on_centring) << c.hall;
    if (r.code == 2) {
      EXPECT_EQ(r.centre, (math3d::Vector3<float>{})) << c.hall;
    }
  }
}

TEST(HallSymbol, EdgeCases) {
  const sg_test::Op two_y_screw = sg_test::op_of("-x,y+1/2,-z+1/2");
  const sg_test::Op six_one = sg_test::op_of("x-y,x,z+1/6");
  // A shift counts in twelfths, so (0 0 -1) moves z by -1/12. An operator that turns z into -z
  // takes the move twice: -1/6, which is 5/6 in the cell. The sixfold screw above keeps the sign
  // of z and so keeps its 1/6.
  const sg_test::Op two_prime = sg_test::op_of("-y,-x,-z+5/6");
  struct Case {
    const char* symbol;
    // n counts the reduced list, without inversion partners and centring copies. n_gen leaves out
    // an explicit centre: "F 4d 2 3 -1d" writes four operators and gives 3, while "P" alone gives
    // 0.
    int code, n, n_gen;
    // The centre lies at half the translation of the inversion: "-1n" carries (1/2, 1/2, 1/2) and
    // gives 1/4 on each axis, "-1d" carries quarters and gives 1/8.
    math3d::Vector3<float> centre;
    std::vector<sg_test::Op> among;  // operators the reduced set holds
  } cases[] = {
      {"-P 1", 2, 1, 1, {0, 0, 0}, {}},
      {"P 1", 1, 1, 1, {0, 0, 0}, {}},
      {"P", 1, 1, 0, {0, 0, 0}, {}},
      {"-P", 2, 1, 0, {0, 0, 0}, {}},
      {"-P 2ybc", 2, 2, 1, {0, 0, 0}, {two_y_screw}},
      {"P 2 2 -1n", 0, 4, 2, {0.25f, 0.25f, 0.25f}, {}},
      {"P 61 2 (0 0 -1)", 1, 12, 2, {0, 0, 0}, {six_one, two_prime}},
      {"F 4d 2 3 -1d", 0, 24, 3, {0.125f, 0.125f, 0.125f}, {}},
  };
  for (const Case& c : cases) {
    const Hall_Result r = read_hall(c.symbol);
    ASSERT_FALSE(r.failed) << c.symbol << ": " << r.message;
    EXPECT_EQ(r.code, c.code) << c.symbol;
    EXPECT_EQ(r.n, c.n) << c.symbol;
    EXPECT_EQ(r.n_gen, c.n_gen) << c.symbol;
    EXPECT_EQ(r.centre, c.centre) << c.symbol;
    EXPECT_EQ(r.lattice_symbol(2), sg_test::hall_letter(c.symbol)) << c.symbol;
    std::vector<sg_test::Op> reduced;
    for (int k = 0; k < r.n; ++k) reduced.push_back(sg_test::to_op(r.rots[static_cast<std::size_t>(k)], r.trans[static_cast<std::size_t>(k)]));
    // The identity leads the list even for "P" and "-P", which name no generator.
    EXPECT_EQ(reduced.front(), sg_test::identity_op()) << c.symbol;
    for (const auto& op : c.among)
      EXPECT_NE(std::find(reduced.begin(), reduced.end(), op), reduced.end()) << c.symbol;
  }
}

// Only leading blanks are free. Inside the symbol a second blank is an error, as "P  2" shows in
// the Errors test.
TEST(HallSymbol, CaseAndLeadingBlanksDoNotMatter) {
  for (const char* s : {"-P 2ybc", "F 4d 2 3 -1d", "P 61 2 (0 0 -1)", "-R 3 2\"c", "P 3* -2n"}) {
    const Hall_Result upper = read_hall(s);
    std::string lower = "   ";
    for (char c : std::string_view(s)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Hall_Result low = read_hall(lower);
    ASSERT_FALSE(low.failed) << lower << ": " << low.message;
    EXPECT_EQ(low.group, upper.group) << lower;
  }
}

// The whole symbol is read: a shift beyond the 16th character still moves
// the origin.
TEST(HallSymbol, LongSymbolIsReadWhole) {
  const Hall_Result plain = read_hall("-I 4bd 2c 3");
  // The 3 of the shift is the 18th character, so a reader that stopped at 16 would lose the move
  // along z.
  const Hall_Result moved = read_hall("-I 4bd 2c 3 (1 2 3)");
  ASSERT_FALSE(moved.failed) << moved.message;
  // The symbol counts the shift in twelfths and sg_test::shifted in 24ths, so (1 2 3) becomes {2,
  // 4, 6}.
  EXPECT_EQ(moved.group, sg_test::shifted(plain.group, {2, 4, 6}));
  // Makes sure that the shift changes the operators at all. If it mapped the group onto itself, a
  // reader that dropped it would pass the check above.
  EXPECT_NE(moved.group, plain.group);
  // Characters beyond a third component are ignored.
  EXPECT_EQ(read_hall("-I 4bd 2c 3 (1 2 3 4 5)").group, moved.group);
}

// An origin shift moves a centre of symmetry with the generators, whether
// the centre is a leading "-" or an explicit "-1..." (cctbx's groups).
TEST(HallSymbol, OriginShiftMovesTheCentre) {
  int count = 0;
  sg_test::read_blocks("hall_shift_reference.txt", 'H',
                       [&](const std::vector<std::string>& head, const std::vector<sg_test::Op>& ops) {
                         // Counted before the assertions, because ASSERT_FALSE returns only from
                         // this lambda: the remaining blocks still run, and a failing symbol is
                         // still counted.
                         ++count;
                         const std::string& hall = head.at(1);
                         const Hall_Result r = read_hall(hall);
                         ASSERT_FALSE(r.failed) << hall << ": " << r.message;
                         EXPECT_EQ(r.group, sg_test::canonical(ops)) << hall;
                         EXPECT_EQ(sg_test::raw_count(r.n, r.code), static_cast<std::size_t>(std::stoi(head.at(2)))) << hall;
                         EXPECT_EQ(r.code != 1, head.at(3) == "1") << hall;
                       });
  // If no block were read, none of the checks in the lambda would run and the test would pass
  // empty.
  EXPECT_EQ(count, 11);
}

// Generators that repeat an operator, or that reach the inversion, leave a
// reduced set without repeats or inversion partners.
TEST(HallSymbol, RedundantGeneratorsGiveTheSameGroup) {
  // In "P 2 -2z" the twofold axis and the mirror across it multiply to the inversion, so the group
  // is that of "-P 2". In "C 2y 2yab" the second axis differs from the first only by the C
  // centring vector (1/2, 1/2, 0).
  const struct {
    const char* redundant;
    const char* plain;
  } cases[] = {{"P 1 1", "P 1"}, {"P 2 2z", "P 2"}, {"-P -1", "-P 1"}, {"-P 2 -1", "-P 2"},
               {"P 2 -2z", "-P 2"}, {"C 2y 2yab", "C 2y"}};
  for (const auto& c : cases) {
    const Hall_Result r = read_hall(c.redundant);
    const Hall_Result p = read_hall(c.plain);
    ASSERT_FALSE(r.failed) << c.redundant << ": " << r.message;
    EXPECT_EQ(r.group, p.group) << c.redundant;
    // A repeat or an inversion partner left in the list would still complete to the same group, so
    // the count is compared as well.
    EXPECT_EQ(r.n, p.n) << c.redundant;
    EXPECT_EQ(r.code, p.code) << c.redundant;
  }
}

TEST(HallSymbol, Errors) {
  const struct {
    const char* symbol;
    // The texts are matched exactly. trimmed() keeps the leading blank, which is why each of them
    // begins with one.
    const char* message;
  } cases[] = {
      {"", " IBRAVL is Equal Zero"},
      {"   ", " IBRAVL is Equal Zero"},
      {"Z 2", " IBRAVL is Equal Zero"},
      {"-", " IBRAVL is Equal Zero"},
      {"P  2", " Wrong Hall symbol 'P  2', operator ' 2': starts with a blank (operators are separated by one blank)"},
      {"P 5", " Wrong Hall symbol 'P 5', operator '5': does not start with a rotation order 1, 2, 3, 4 or 6"},
      {"P 2 -", " Wrong Hall symbol 'P 2 -', operator '-': does not start with a rotation order 1, 2, 3, 4 or 6"},
      {"P 4*", " Wrong Hall symbol 'P 4*', operator '4*': its order and axis are not allowed"},
      {"P 2' 2", " Wrong Hall symbol 'P 2' 2', operator '2'': its order and axis are not allowed"},
      {"P 3 3'", " Wrong Hall symbol 'P 3 3'', operator '3'': its order and axis are not allowed"},
      {"P 21", " Wrong Hall symbol 'P 21', operator '21': a screw digit needs a rotation of order 3, 4 or 6"},
      {"P 3*1", " Wrong Hall symbol 'P 3*1', operator '3*1': a screw digit needs the axis x, y or z"},
      {"P 2 2 2 2 2", " Wrong Hall symbol 'P 2 2 2 2 2', operator '2': more than four generators"},
      {"p 4 3", " Dimension of Table exceeded (II)"},
      // Characters of no meaning were passed over: "I 41/a:2" gave a group
      // of 8 operators, "P 4/m" one of 4.
      {"I 41/a:2", " Wrong Hall symbol 'I 41/a:2', operator '41/a:2': '/' is no axis, translation letter or screw digit"},
      {"P 4/m", " Wrong Hall symbol 'P 4/m', operator '4/m': '/' is no axis, translation letter or screw digit"},
      {"P 2yq", " Wrong Hall symbol 'P 2yq', operator '2yq': 'q' is no axis, translation letter or screw digit"},
      {"P21/c", " Wrong Hall symbol 'P21/c': a blank must follow the lattice letter"},
      {"-P1", " Wrong Hall symbol '-P1': a blank must follow the lattice letter"},
  };
  for (const auto& c : cases) {
    const Hall_Result r = read_hall(c.symbol);
    EXPECT_TRUE(r.failed) << c.symbol;
    EXPECT_EQ(r.message, c.message) << c.symbol;
    // A failed call sets n to 0, so a loop over the operators does nothing.
    EXPECT_EQ(r.n, 0) << c.symbol;
  }
  // A long symbol and operator are cut in the message.
  const std::string sym = "P 2 2" + std::string(60, 'x') + " 9abcdefghijklmnopqrstuvwxyz";
  // The x letters pass as axis letters, so the error falls on the operator that starts with 9. The
  // symbol is cut to 37 characters and the operator to 17, which with the three dots makes 40 and
  // 20.
  const Hall_Result r = read_hall(sym);
  EXPECT_EQ(r.message, " Wrong Hall symbol '" + sym.substr(0, 37) + "...', operator '9abcdefghijklmnop...': " +
                           "does not start with a rotation order 1, 2, 3, 4 or 6");
}

// A failed call leaves the lattice of the last good one.
TEST(HallSymbol, FailureKeepsCurrentLattice) {
  ASSERT_FALSE(read_hall("F 2 2").failed);
  // "P 5" has a good lattice letter and fails at its operator, while "Z 1" fails at the letter.
  // Neither may touch the F lattice set above.
  EXPECT_TRUE(read_hall("P 5").failed);
  EXPECT_TRUE(read_hall("Z 1").failed);
  EXPECT_EQ(Current_Lattice.Lattice_Letter(1), 'F');
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 4);
  // And a good call after a failure starts clean.
  const Hall_Result p = read_hall("P 2");
  EXPECT_FALSE(p.failed);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 1);
}

TEST(HallSymbol, AnyTextEndsWithAResultOrAMessage) {
  // The fixed seed and the plain remainder give the same texts on every run, so a failure can be
  // repeated.
  std::mt19937 rng(20261219);
  const std::string alphabet = "PABCIRFZ-123456xyz'\"*abcnuvwd ()0789e:/\t\xff";
  for (int trial = 0; trial < 3000; ++trial) {
    std::string s;
    const int len = static_cast<int>(rng() % 40);
    for (int i = 0; i < len; ++i) s += alphabet[rng() % alphabet.size()];
    const Hall_Result r = read_hall(s);
    if (r.failed) {
      EXPECT_EQ(r.n, 0) << s;
    } else {
      EXPECT_GE(r.n, 1) << s;
      // The largest crystallographic point group has 48 operators, and half of them remain once
      // inversion partners are left out.
      EXPECT_LE(r.n, 24) << s;
    }
  }
  std::string huge(10000, '2');
  huge[0] = 'P';
  huge[1] = ' ';
  EXPECT_TRUE(read_hall(huge).failed);
  // The length has to be given, since a string built from the bare literal would end at the NUL.
  // No result is asserted: the call only has to return.
  const std::string nul("P 2\0y", 5);
  read_hall(nul);
}

TEST(HallSymbol, ArraysTooSmall) {
  int family, code, lattice, n, n_gen;
  // "P 2" needs just two operators, yet 23 places are refused: the size is held against the
  // largest possible list, not against the symbol.
  std::vector<math3d::Matrix3<int>> rots(23);
  std::vector<math3d::Vector3<float>> trans(23);
  runtime::Fixed_Text<2> symbol;
  math3d::Vector3<float> centre;
  Read_Hall_Symbol(family, code, lattice, n, rots, trans, symbol, centre, n_gen, "P 2");
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Hall symbol: the operator arrays hold fewer than 24 operators");
  EXPECT_EQ(n, 0);
}

// The work tables, the current lattice and the error state are per thread.
TEST(HallSymbol, ThreadsKeepTheirOwnState) {
  const Op_Set f = read_hall("F 4d 2 3 -1d").group;
  const Op_Set p = read_hall("P 61 2 (0 0 -1)").group;
  auto run = [](const char* symbol, const Op_Set* want, bool* ok) {
    for (int k = 0; k < 200 && *ok; ++k) {
      const Hall_Result r = read_hall(symbol);
      *ok = !r.failed && r.group == *want;
      int system, code, lattice, n;
      std::vector<math3d::Matrix3<int>> rots(24);
      std::vector<math3d::Vector3<float>> trans(24);
      runtime::Fixed_Text<2> ls;
      // Odd passes leave an error behind and even ones clear it, so the next read_hall has to
      // start clean, and a flag shared by the two threads could disagree with k.
      Decode_HM_Symbol(system, code, lattice, n, rots, trans, ls, k % 2 ? "P 5" : "I a -3 d");
      *ok = *ok && Symmetry_Error_State.flag == (k % 2 == 1);
    }
  };
  bool ok_f = true, ok_p = true;
  std::thread a(run, "F 4d 2 3 -1d", &f, &ok_f);
  std::thread b(run, "P 61 2 (0 0 -1)", &p, &ok_p);
  // The threads write ok_f and ok_p without a lock, so these may be read only after both joins.
  a.join();
  b.join();
  EXPECT_TRUE(ok_f);
  EXPECT_TRUE(ok_p);
}

TEST(SetLatticeCentring, LettersAndFailures) {
  Reset_Symmetry_Error();
  Set_Lattice_Centring("-F");
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(Current_Lattice.Lattice_Code, 7);
  EXPECT_EQ(Current_Lattice.Lattice_Letter(1), 'F');
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 4);

  Set_Lattice_Centring(" r");
  EXPECT_EQ(Current_Lattice.Lattice_Code, 6);
  EXPECT_EQ(Current_Lattice.Lattice_Letter(1), 'R');
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 3);

  Set_Lattice_Centring("Z");
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), "Unconventional Lattice Symbol Z needs centring vectors");
  // The failed call leaves the 6 of the R lattice in place but brings the point count down to 1,
  // so the two no longer describe the same lattice.
  EXPECT_EQ(Current_Lattice.Lattice_Code, 6);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 1);

  // Success clears only the flag: the earlier message stays.
  Set_Lattice_Centring("I");
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), "Unconventional Lattice Symbol Z needs centring vectors");
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 2);

  Set_Lattice_Centring("q");
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), "Wrong Lattice Symbol q");
  // A letter that is not known is stored as typed, whereas " r" was stored as a capital.
  EXPECT_EQ(Current_Lattice.Lattice_Letter(1), 'q');

  // A blank text takes the letter parsed last.
  Set_Lattice_Centring("C");
  // The "C" before it matters: without that call the letter parsed last would be the rejected q.
  Set_Lattice_Centring("   ");
  EXPECT_EQ(Current_Lattice.Lattice_Code, 4);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 2);
}

}  // namespace
