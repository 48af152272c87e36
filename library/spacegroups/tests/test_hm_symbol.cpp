/*
 * Checks Decode_HM_Symbol, which turns a Hermann-Mauguin symbol into operators, a lattice and a
 * crystal system, against reference groups and hand-listed operators. decode runs one symbol,
 * copies the error state and completes the group after a success; tests of the operator order read
 * single operators through Decoded::op. The call also leaves results in Current_Lattice,
 * HM_Symbol_Items and HM_Symbol_Work, which describe an earlier symbol until they are overwritten,
 * so they are read right after the call they belong to. The last tests call Check_HM_Symbol and
 * Reduce_Generator_Translations on input made by hand.
 */
#include "library/spacegroups/hm_symbol.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "library/spacegroups/hall_symbol.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/tests/interpreter_support.h"

using namespace qv;

namespace {

using namespace symmetry;
using sg_test::Op_Set;

struct Decoded {
  int system = -1, code = -1, lattice = -1, n = -1;
  std::vector<math3d::Matrix3<int>> rots = std::vector<math3d::Matrix3<int>>(384);
  std::vector<math3d::Vector3<float>> trans = std::vector<math3d::Vector3<float>>(384);
  runtime::Fixed_Text<2> lattice_symbol{"??"};
  bool failed = false;
  std::string message;  // the whole 150 characters
  Op_Set group;
  bool exact = true;
  sg_test::Op op(int k) const {  // operator k, from 1
    return sg_test::to_op(rots[static_cast<std::size_t>(k - 1)], trans[static_cast<std::size_t>(k - 1)]);
  }
};

// Decode_HM_Symbol gives no position for the centre, so a centric group is completed with its
// centre at the origin. After a failure group stays empty and only the error fields and the raw
// outputs count.
Decoded decode(std::string_view symbol) {
  Decoded d;
  Decode_HM_Symbol(d.system, d.code, d.lattice, d.n, d.rots, d.trans, d.lattice_symbol, symbol);
  d.failed = Symmetry_Error_State.flag;
  d.message = std::string(Symmetry_Error_State.message.view());
  if (!d.failed) d.group = sg_test::complete(d.n, d.rots, d.trans, d.code, {0.0f, 0.0f, 0.0f}, &d.exact);
  return d;
}

// The symbols of the settings table without ":" give the group of their
// Hall symbol (cctbx's operators of the row), origin included, except six
// rows whose symbols name another origin or another group. Row 375 is one
// of the seven that Set_SpaceGroup builds from its Hall symbol, but the
// table's symbol there is "B B M B", which decodes to the row's own group;
// "B A M B", the name the row goes by elsewhere, does not.
TEST(HMSymbol, EveryTabulatedSymbolGivesItsGroup) {
  sg_tables::Fill_Setting_Table();
  std::set<int> differ;
  int decoded = 0;
  for (int row = 1; row <= sg_tables::Num_Settings; ++row) {
    const sg_tables::Spg_Setting_Type* s = sg_tables::setting_row(row);
    ASSERT_NE(s, nullptr);
    const std::string symbol(s->Spg_Symbol.trimmed());
    // ":" is not accepted in a symbol, as "R 3:H" shows in the Failures test. The total of 566
    // checked below makes sure that no other rows drop out.
    if (symbol.find(':') != std::string::npos) continue;
    ++decoded;
    const sg_test::Ref_Row* ref = sg_test::reference_row(row);
    ASSERT_NE(ref, nullptr) << row;
    const Decoded d = decode(symbol);
    ASSERT_FALSE(d.failed) << row << " " << symbol << ": " << d.message;
    EXPECT_TRUE(d.exact) << symbol;
    // Needs no reference, so it also holds the rows that differ from their Hall symbol to being
    // proper groups.
    EXPECT_TRUE(sg_test::is_closed(d.group)) << row << " " << symbol;
    // A repeated operator in the reduced list would make this count larger than the completed
    // group.
    EXPECT_EQ(sg_test::raw_count(d.n, d.code), d.group.size()) << row << " " << symbol;
    EXPECT_EQ(d.system, sg_test::system_number(ref->system)) << row << " " << symbol;
    EXPECT_EQ(Current_Lattice.Lattice_Letter(1), symbol[0]) << symbol;
    EXPECT_EQ(d.op(1), sg_test::identity_op()) << symbol;
    // Collected instead of asserted, so the comparison below fails both when a new row differs and
    // when one of the six stops differing.
    if (d.group != ref->op_set) differ.insert(row);
  }
  EXPECT_EQ(decoded, 566);
  EXPECT_EQ(differ, (std::set<int>{211, 213, 215, 429, 457, 463}));
  EXPECT_EQ(sg_tables::setting_row(375)->Spg_Symbol, "B B M B");
  const Decoded bamb = decode("B A M B");
  ASSERT_FALSE(bamb.failed) << bamb.message;
  EXPECT_NE(bamb.group, sg_test::reference_row(375)->op_set);
  EXPECT_EQ(bamb.group.size(), sg_test::reference_row(375)->op_set.size());

  // "P N M 21", "P 21 N M", "P M 21 N": the row's group with the origin a
  // quarter along b, c and a.
  const struct {
    int row;
    // Counted in 24ths of the cell edge, so 6 is a quarter.
    std::array<int, 3> shift;
  } moved[] = {{211, {0, 6, 0}}, {213, {0, 0, 6}}, {215, {6, 0, 0}}};
  for (const auto& m : moved) {
    const Decoded d = decode(sg_tables::setting_row(m.row)->Spg_Symbol.trimmed());
    const Op_Set& ref = sg_test::reference_row(m.row)->op_set;
    EXPECT_EQ(d.group, sg_test::shifted(ref, m.shift)) << m.row;
  }
  // "C 4 2 21", "C -4 B 2", "F -4 D 2": another group of the same order,
  // under no origin shift of the row's group.
  for (int row : {429, 457, 463}) {
    const Decoded d = decode(sg_tables::setting_row(row)->Spg_Symbol.trimmed());
    const Op_Set& ref = sg_test::reference_row(row)->op_set;
    // The orders agree, so the size alone would not reveal that this is another group.
    EXPECT_EQ(d.group.size(), ref.size()) << row;
    bool equal_after_shift = false;
    // Steps of 3/24 try each origin whose coordinates are multiples of 1/8, which makes 8 x 8 x 8
    // = 512 shifts.
    for (int x = 0; x < 24 && !equal_after_shift; x += 3)
      for (int y = 0; y < 24 && !equal_after_shift; y += 3)
        for (int z = 0; z < 24 && !equal_after_shift; z += 3)
          equal_after_shift = d.group == sg_test::shifted(ref, {x, y, z});
    EXPECT_FALSE(equal_after_shift) << row;
  }
}

// The operators in their order, as the systems fix it.
TEST(HMSymbol, OperatorsInOrder) {
  // Blanks decide how digits are read: "P 4 1" is a plain fourfold axis with a 1 in the next
  // direction, not a 41 screw, and "P 6 3" is taken as cubic because of its 3 in second place.
  const struct Case {
    const char* symbol;
    // n leaves out inversion partners and centring copies: "F d d d" lists 4 operators, which with
    // the centre and the four lattice points make 4 x 2 x 4 = 32.
    int system, code, n;
    const char* lattice_symbol;
    int first;  // number of the first operator listed
    // A run of consecutive operators; those outside it are not compared. Translations are brought
    // into the cell: the powers of the 65 axis add 5/6 each time, so the second gives 10/6, listed
    // as 2/3, and the third 15/6, listed as 1/2.
    std::vector<const char*> ops;
  } cases[] = {
      {"P 21/c", 2, 2, 2, "mP", 1, {"x,y,z", "-x,y+1/2,-z+1/2"}},
      {"P21/c", 2, 2, 2, "mP", 2, {"-x,y+1/2,-z+1/2"}},
      {"  p 21/c", 2, 2, 2, "mP", 2, {"-x,y+1/2,-z+1/2"}},
      {"P 1 21/c 1", 2, 2, 2, "mP", 2, {"-x,y+1/2,-z+1/2"}},
      {"C 1 2/c 1", 2, 2, 2, "mC", 2, {"-x,y,-z+1/2"}},
      {"P 1 1 21", 2, 1, 2, "mP", 2, {"-x,-y,z+1/2"}},
      {"P 1 1 1", 1, 1, 1, "aP", 1, {"x,y,z"}},  // one operator, not the identity twice
      {"P -1", 1, 2, 1, "aP", 1, {"x,y,z"}},
      {"P 1", 1, 1, 1, "aP", 1, {"x,y,z"}},
      {"P n m a", 3, 2, 4, "oP", 2, {"x+1/2,-y+1/2,-z+1/2", "-x,y+1/2,-z", "-x+1/2,-y,z+1/2"}},
      {"P n n a", 3, 2, 4, "oP", 2, {"x,-y+1/2,-z+1/2", "-x+1/2,y+1/2,-z+1/2", "-x+1/2,-y,z"}},
      {"C m m a", 3, 2, 4, "oC", 2, {"x+1/2,-y+1/2,-z", "-x+1/2,y,-z", "-x,-y+1/2,z"}},
      {"F d d 2", 3, 1, 4, "oF", 2, {"-x+1/4,y+1/4,z+1/4", "x+1/4,-y+1/4,z+1/4", "-x,-y,z"}},
      {"F d d d", 3, 2, 4, "oF", 2, {"x,-y+1/4,-z+1/4", "-x+1/4,y,-z+1/4", "-x+1/4,-y+1/4,z"}},
      {"P 21 21 21", 3, 1, 4, "oP", 2, {"x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"}},
      {"I 21 21 21", 3, 1, 4, "oI", 2, {"x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"}},
      {"P 21 21 2", 3, 1, 4, "oP", 2, {"x+1/2,-y+1/2,-z", "-x+1/2,y+1/2,-z", "-x,-y,z"}},
      {"P 2 2 21", 3, 1, 4, "oP", 2, {"x,-y,-z", "-x,y,-z+1/2", "-x,-y,z+1/2"}},
      {"P 2 2 2 2", 3, 1, 4, "oP", 2, {"x,-y,-z", "-x,y,-z", "-x,-y,z"}},
      {"P 21 m n", 3, 1, 4, "oP", 2, {"x+1/2,-y+1/2,-z", "x,-y,z", "x+1/2,y+1/2,-z"}},
      {"C 2 c m", 3, 1, 4, "oC", 2, {"x,-y,-z", "x,-y,z+1/2", "x,y,-z+1/2"}},
      {"P 4 1", 4, 1, 4, "tP", 2, {"-y,x,z", "-x,-y,z", "y,-x,z"}},
      {"P 4 1 2", 4, 1, 8, "tP", 5, {"-x,y,z", "y,x,z", "x,-y,z", "-y,-x,z"}},
      {"P 4 2 2", 4, 1, 8, "tP", 5, {"y,x,-z", "x,-y,-z", "-y,-x,-z", "-x,y,-z"}},
      {"P 4/m m m", 4, 2, 8, "tP", 5, {"-x,y,z", "y,x,z", "x,-y,z", "-y,-x,z"}},
      {"P -4 2 m", 4, 1, 8, "tP", 2, {"y,-x,-z", "-x,-y,z", "-y,x,-z", "x,-y,-z", "y,x,z", "-x,y,-z", "-y,-x,z"}},
      {"P -4 m 2", 4, 1, 8, "tP", 5, {"-x,y,z", "-y,-x,-z", "x,-y,z", "y,x,-z"}},
      {"P 4/n", 4, 2, 4, "tP", 2, {"-y+1/2,x,z"}},
      {"P 42/n", 4, 2, 4, "tP", 2, {"-y,x+1/2,z+1/2"}},
      {"P 42/n b c", 4, 2, 8, "tP", 2, {"-y+1/2,x,z+1/2"}},
      {"I 41", 4, 1, 4, "tI", 2, {"-y,x+1/2,z+1/4"}},
      {"I 41/a", 4, 2, 4, "tI", 2, {"-y+3/4,x+1/4,z+1/4"}},
      {"I 41/a m d", 4, 2, 8, "tI", 2, {"-y+1/4,x+3/4,z+1/4"}},
      {"P 4 21 2", 4, 1, 8, "tP", 2, {"-y+1/2,x+1/2,z"}},
      {"P 42 n m", 4, 1, 8, "tP", 2, {"-y+1/2,x+1/2,z+1/2"}},
      {"P 41 2 2", 4, 1, 8, "tP", 5, {"y,x,-z+3/4"}},
      {"P -4 21 c", 4, 1, 8, "tP", 5, {"x+1/2,-y+1/2,-z+1/2"}},
      {"I -4 2 d", 4, 1, 8, "tI", 5, {"x,-y+1/2,-z+1/4"}},
      {"P 4/n b m", 4, 2, 8, "tP", 5, {"-x,y+1/2,z"}},
      {"P 31", 5, 1, 3, "hP", 2, {"-y,x-y,z+1/3", "-x+y,-x,z+2/3"}},
      {"P 3 2 1", 5, 1, 6, "hP", 4, {"y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}},
      {"P 3 1 2", 5, 1, 6, "hP", 4, {"-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}},
      {"P 3 m 1", 5, 1, 6, "hP", 4, {"-y,-x,z", "-x+y,y,z", "x,x-y,z"}},
      {"P 3 1 m", 5, 1, 6, "hP", 4, {"y,x,z", "x-y,-y,z", "-x,-x+y,z"}},
      {"P 31 1 2", 5, 1, 6, "hP", 4, {"-y,-x,-z+2/3"}},
      {"R -3 c", 5, 2, 6, "hR", 4, {"-y,-x,z+1/2"}},
      {"P 65", 6, 1, 6, "hP", 2, {"x-y,x,z+5/6", "-y,x-y,z+2/3", "-x,-y,z+1/2", "-x+y,-x,z+1/3", "y,-x+y,z+1/6"}},
      {"P -6", 6, 1, 6, "hP", 2, {"-y,x-y,z", "-x+y,-x,z", "x,y,-z", "-y,x-y,-z", "-x+y,-x,-z"}},
      {"P -6 c 2", 6, 1, 12, "hP", 4, {"x,y,-z+1/2"}},
      {"P -6 2 c", 6, 1, 12, "hP", 4, {"x,y,-z+1/2"}},
      {"P 6 2 2", 6, 1, 12, "hP", 7, {"y,x,-z", "x,x-y,-z", "x-y,-y,-z", "-y,-x,-z", "-x,-x+y,-z", "-x+y,y,-z"}},
      {"P 6 m m", 6, 1, 12, "hP", 7, {"-y,-x,z", "-x,-x+y,z", "-x+y,y,z", "y,x,z", "x,x-y,z", "x-y,-y,z"}},
      {"P 6/m 2/m 2/m", 6, 2, 12, "hP", 7, {"y,x,-z"}},
      {"P 6/m m m", 6, 2, 12, "hP", 7, {"-y,-x,z"}},
      {"P 6 1 2", 6, 1, 12, "hP", 7, {"-y,-x,-z"}},
      {"P 61 2 2", 6, 1, 12, "hP", 7, {"y,x,-z+1/3"}},
      {"P 63 2 2", 6, 1, 12, "hP", 7, {"y,x,-z"}},
      {"P 63 c m", 6, 1, 12, "hP", 7, {"-y,-x,z+1/2"}},
      {"R 3", 5, 1, 3, "hR", 2, {"-y,x-y,z"}},
      {"P 2 3", 7, 1, 12, "cP", 1, {"x,y,z", "x,-y,-z", "-x,y,-z", "-x,-y,z", "y,z,x", "-y,-z,x", "y,-z,-x", "-y,z,-x",
                                   "z,x,y", "-z,x,-y", "-z,-x,y", "z,-x,-y"}},
      {"F m -3", 7, 2, 12, "cF", 2, {"x,-y,-z"}},
      {"P 4 3 2", 7, 1, 24, "cP", 13, {"y,x,-z"}},
      {"P -4 3 m", 7, 1, 24, "cP", 13, {"y,x,z"}},
      {"P 21 3", 7, 1, 12, "cP", 2, {"x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"}},
      {"P n -3", 7, 2, 12, "cP", 2, {"x,-y+1/2,-z+1/2", "-x+1/2,y,-z+1/2", "-x+1/2,-y+1/2,z", "y,z,x",
                                     "-y+1/2,-z+1/2,x"}},
      {"P 41 3 2", 7, 1, 24, "cP", 13, {"y+3/4,x+1/4,-z+1/4"}},
      {"P 43 3 2", 7, 1, 24, "cP", 13, {"y+1/4,x+3/4,-z+3/4"}},
      {"I 41 3 2", 7, 1, 24, "cI", 13, {"y+1/4,x+3/4,-z+3/4"}},
      {"F 41 3 2", 7, 1, 24, "cF", 13, {"y+1/4,x+1/4,-z+1/4"}},
      {"I a -3 d", 7, 2, 24, "cI", 13, {"y+1/4,x+1/4,z+1/4"}},
      {"P 42 3 2", 7, 1, 24, "cP", 13, {"y+1/2,x+1/2,-z+1/2"}},
      {"P -4 3 n", 7, 1, 24, "cP", 13, {"y+1/2,x+1/2,z+1/2"}},
      {"P n -3 n", 7, 2, 24, "cP", 13, {"y+1/2,x+1/2,z+1/2"}},
      {"F d -3 c", 7, 2, 24, "cF", 13, {"y,x,z+1/2"}},
      // Symbols that pass the checks are read whatever they name.
      {"P 4 2 m", 4, 1, 8, "tP", 5, {"x,-y,-z"}},
      {"P 6 3", 7, 2, 12, "cP", 1, {"x,y,z"}},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.symbol);
    ASSERT_FALSE(d.failed) << c.symbol << ": " << d.message;
    EXPECT_EQ(d.system, c.system) << c.symbol;
    EXPECT_EQ(d.code, c.code) << c.symbol;
    EXPECT_EQ(d.n, c.n) << c.symbol;
    EXPECT_EQ(d.lattice_symbol, c.lattice_symbol) << c.symbol;
    // The list counts from 0 and the operators from 1: with first = 5, ops[0] is compared with
    // operator 5 and ops[3] with operator 8.
    for (std::size_t k = 0; k < c.ops.size(); ++k)
      EXPECT_EQ(d.op(c.first + static_cast<int>(k)), sg_test::op_of(c.ops[k]))
          << c.symbol << " operator " << c.first + static_cast<int>(k) << " should be " << c.ops[k];
  }
  // The items of the last symbol stay readable, after the monoclinic
  // rewriting.
  decode("P 21/c");
  // Each string holds one character place across the three directions, so a direction reads
  // downwards: the middle column is "21/C", and the outer ones hold the ones that the short symbol
  // leaves out.
  const char* const want[4] = {"121", " 1 ", " / ", " C "};  // items s = 1..4 of directions 1..3
  for (int s = 0; s < 4; ++s)
    for (int dir = 0; dir < 3; ++dir) EXPECT_EQ(HM_Symbol_Items[s][dir], want[s][dir]) << s << dir;
  // The work text is in capitals but keeps the short form; only the items show the added
  // directions.
  EXPECT_EQ(HM_Symbol_Work, "P 21/C");
}

TEST(HMSymbol, Failures) {
  // Two of the messages hold a carriage return in the middle, which has to match as well.
  const std::string cr(1, '\r');
  const struct Case {
    std::string symbol;
    std::string message;
    // These columns show how far the call came. "X 2" and a lone "P" stop before the system is
    // set, with lattice 0, while "P 2 e" is already known as orthorhombic, system 3, when its E is
    // refused.
    int system, lattice;
    const char* lattice_symbol;
  } cases[] = {
      {"X 2", " Wrong space-group symbol: X 2", -1, 0, "??"},
      {"  x 2  ", " Wrong space-group symbol:   x 2  ", -1, 0, "??"},
      {"", " Wrong space-group symbol: ", -1, 0, "??"},
      {"    ", " Wrong space-group symbol:     ", -1, 0, "??"},
      {"P", " Wrong space-group symbol: P", -1, 0, "??"},
      {"P 2 e", " The symbol: E is not allowed", 3, 1, "oP"},
      {"R 3:H", " The symbol: : is not allowed", 5, 6, "hR"},
      {"P 5", " The fivefold axis is not allowed", 2, 1, "mP"},
      {"P -5", " The fivefold axis is not allowed", 1, 1, "aP"},
      {"I 22", " The symbol: 2 has been repeated within the same symmetry direction", 2, 5, "mI"},
      {"P 2m", " A rotation axis cannot be immediately followed by a plane" + cr +
                   " within the same symmetry direction", 2, 1, "mP"},
      {"C m2", " A mirror plane cannot be immediately followed by a rotation axis" + cr +
                   " within the same symmetry direction", 2, 4, "mC"},
      {"Pnma", " There is more than one plane within the same symmetry direction", 2, 1, "mP"},
      {"P 12", " Screw axis: 1 2 not allowed", 1, 1, "aP"},
      {"F -42 3 m", " Screw axis: - 4 not allowed", 7, 7, "cF"},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, so the last two checks can tell that the failed call left the
    // current lattice alone.
    Set_Lattice_Centring("F");
    Decoded d;
    Decode_HM_Symbol(d.system, d.code, d.lattice, d.n, d.rots, d.trans, d.lattice_symbol, c.symbol);
    EXPECT_TRUE(Symmetry_Error_State.flag) << c.symbol;
    std::string padded = c.message;
    // The message is a fixed text of 150 characters filled with blanks. Comparing its full width
    // also finds remains of a longer message from an earlier case.
    padded.resize(150, ' ');
    EXPECT_EQ(std::string(Symmetry_Error_State.message.view()), padded) << c.symbol;
    EXPECT_EQ(d.system, c.system) << c.symbol;
    EXPECT_EQ(d.lattice, c.lattice) << c.symbol;
    EXPECT_EQ(d.lattice_symbol, c.lattice_symbol) << c.symbol;
    // A failed decode reports one operator, where a failed Read_Hall_Symbol reports none, so n
    // does not tell success from failure; the error flag does.
    EXPECT_EQ(d.n, 1) << c.symbol;
    EXPECT_EQ(d.code, -1) << c.symbol;
    EXPECT_EQ(Current_Lattice.Lattice_Letter(1), 'F') << c.symbol;
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 4) << c.symbol;
  }
  // The last accepted forms of those checks.
  for (const char* ok : {"P 65", "P 2/m", "P 21 21 21", "P -4 2 m", "P 4/m -3 2/m"}) EXPECT_FALSE(decode(ok).failed) << ok;
}

TEST(HMSymbol, AnyTextEndsWithAResultOrAMessage) {
  std::mt19937 rng(7);
  // The last byte lies outside ASCII and is negative where char is signed, so the reader has to
  // cope with such values too.
  const std::string alphabet = "PABCFIRZpabc123456/-: mndMNDeE\t\xe9";
  for (int trial = 0; trial < 3000; ++trial) {
    std::string s;
    const int len = static_cast<int>(rng() % 30);
    for (int i = 0; i < len; ++i) s += alphabet[rng() % alphabet.size()];
    const Decoded d = decode(s);
    // Stands outside the check of failed because n is 1 after a failure as well.
    EXPECT_GE(d.n, 1) << s;
    EXPECT_LE(d.n, 24) << s;
    if (!d.failed) {
      EXPECT_GE(d.system, 1) << s;
      EXPECT_LE(d.system, 7) << s;
    }
  }
  EXPECT_TRUE(decode(std::string(10000, 'P')).failed);
  // Trailing blanks do not count against the symbol, however many there are, whereas the 10000
  // letters above are refused.
  EXPECT_FALSE(decode("P 21/c" + std::string(10000, ' ')).failed);
}

TEST(HMSymbol, ArraysTooSmall) {
  Decoded d;
  // Twelve places would hold the 12 operators of "P 2 3", but the call asks for 24 whatever the
  // symbol. Only rots is cut, so one short array is enough to be refused.
  d.rots.resize(12);
  Decode_HM_Symbol(d.system, d.code, d.lattice, d.n, d.rots, d.trans, d.lattice_symbol, "P 2 3");
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " HM symbol: the operator arrays hold fewer than 24 operators");
  EXPECT_EQ(d.n, 1);
}

TEST(CheckHMSymbol, ItemsAlone) {
  // Writes the three direction texts into the columns of items, one character per row, and returns
  // the message of the check, which is empty when the items pass.
  auto check = [](const char* d1, const char* d2, const char* d3) {
    char items[4][3];
    const char* dirs[3] = {d1, d2, d3};
    for (int dir = 0; dir < 3; ++dir) {
      // Four blanks are added so that a text as short as "1" still fills its four places.
      const std::string s = std::string(dirs[dir]) + "    ";
      for (int k = 0; k < 4; ++k) items[k][dir] = s[static_cast<std::size_t>(k)];
    }
    // Leaves an old error in place, so the empty message expected for good items shows that the
    // check itself clears the text.
    lib::Set_Error(Symmetry_Error_State, "stale");
    // Rows of items are three characters wide, so the view's first index, the direction, runs
    // fastest in memory and its second is the place within the direction.
    Check_HM_Symbol(lib::Matrix_View<const char>(&items[0][0], 3, 4));
    return std::string(Symmetry_Error_State.message.trimmed());
  };
  EXPECT_EQ(check("1", "21/C", "1"), "");
  EXPECT_EQ(check("M", "-3", "M"), "");
  EXPECT_EQ(check("2", "2M", "1"), " A rotation axis cannot be immediately followed by a plane\r within the same symmetry direction");
  EXPECT_EQ(check("63/M", "M", "CC"), " The symbol: C has been repeated within the same symmetry direction");
  EXPECT_EQ(check("N", "M", "Q"), " The symbol: Q is not allowed");
  // Two places per direction in place of four: the shape alone is enough for an error.
  char small[2][3] = {};
  Check_HM_Symbol(lib::Matrix_View<const char>(&small[0][0], 3, 2));
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " HM symbol: the items must form a 3 x 4 array");
}

TEST(ReduceGeneratorTranslations, IntoTheCell) {
  // All these values are exact in binary, so the results can be compared without a tolerance.
  std::vector<math3d::Vector3<float>> t = {{1.0f, -0.25f, 2.5f}, {-0.5f, 0.75f, 0.0f}, {3.0f, 3.0f, 3.0f}};
  int code = -1;
  // The first argument limits the work to two vectors, so the third keeps its 3s. The second
  // argument selects the code: 0 gives 2 here, and 1 gives 1 further down.
  Reduce_Generator_Translations(2, 0, t, &code);
  EXPECT_EQ(code, 2);
  // Whole cells are taken off until each value lies in [0, 1): 1 becomes 0, -0.25 becomes 0.75 and
  // 2.5 becomes 0.5.
  EXPECT_EQ(t[0], (math3d::Vector3<float>{0.0f, 0.75f, 0.5f}));
  EXPECT_EQ(t[1], (math3d::Vector3<float>{0.5f, 0.75f, 0.0f}));
  EXPECT_EQ(t[2], (math3d::Vector3<float>{3.0f, 3.0f, 3.0f}));
  Reduce_Generator_Translations(99, 1, t, &code);  // cut to the array
  EXPECT_EQ(code, 1);
  // The count of 99 now takes in the third vector, which the first call had left alone.
  EXPECT_EQ(t[2], (math3d::Vector3<float>{0.0f, 0.0f, 0.0f}));
  Reduce_Generator_Translations(1, 0, t);  // no code asked for
}

}  // namespace
