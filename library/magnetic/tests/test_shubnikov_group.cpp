// Shubnikov groups from their symbols: the cases of the symbol rules, the symbols of the
// type-1 and type-3 groups of the BNS standard against the time inversions
// of spglib's groups, and the listing.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/shubnikov_group.h"
#include "library/magnetic/tests/database_fixture.h"
#include "library/magnetic/tests/spglib_groups.h"
#include "library/spacegroups/geometric_symbols.h"
#include "platform/runtime/tests/unit_output.h"

using namespace qv;
using magnetic::Shubnikov_Group_Type;

namespace {

// Gives one-based operator numbers in ascending order, hence the i - 1 on Time_Inversion. The scan
// stops at Multiplicity, so slots beyond the group's operators never count.
std::vector<int> primed_operators(const Shubnikov_Group_Type& g) {
  std::vector<int> v;
  for (int i = 1; i <= g.Space_Group.Multiplicity; ++i)
    if (g.Time_Inversion[static_cast<std::size_t>(i - 1)] == -1) v.push_back(i);
  return v;
}

// Takes the one-based number that primed_operators returns and derives the geometric symbol from
// the operator's text; trimming removes the fixed-length padding, so that plain string comparison
// works.
std::string symbol_of(const Shubnikov_Group_Type& g, int i) {
  runtime::Fixed_Text<40> s;
  symmetry::Make_Text_SymOp_Symbol(g.Space_Group.Op_Texts[static_cast<std::size_t>(i - 1)].view(), s);
  return std::string(s.trimmed());
}

}  // namespace

// One g and one model serve all the symbols in turn, so marks left over from an earlier symbol
// would show up in the checks of the next.
TEST(ShubnikovGroup, TheCasesOfTheSymbolRules) {
  Shubnikov_Group_Type g;
  magnetic::Magnetic_Model_Type model;
  // A nonzero count set beforehand, so that the zero expected after the call proves a reset and
  // not just a default value.
  model.Reduced_Count = 7;
  magnetic::Set_Shubnikov_Group_From_Symbol("  P 21/m' 21/m' 2/m", g, model);
  EXPECT_EQ(g.Shubnikov_Symbol.trimmed(), "P 21/m' 21/m' 2/m");
  EXPECT_EQ(model.Reduced_Count, 0);  // the model is reset
  EXPECT_EQ(model.Model_Name.trimmed(), "Unnamed Model");
  ASSERT_EQ(g.Space_Group.Multiplicity, 8);
  auto primed = primed_operators(g);
  // Two primes give two marks among eight operators. The marks are not closed under
  // multiplication: the primed mirror perpendicular to x times the unprimed one perpendicular to z
  // is a time-reversed two-fold operation too, yet it is not marked.
  ASSERT_EQ(primed.size(), 2u);
  EXPECT_EQ(symbol_of(g, primed[0]), "m 0,y,z");  // the mirror perpendicular to x
  EXPECT_EQ(symbol_of(g, primed[1]), "m x,0,z");

  magnetic::Set_Shubnikov_Group_From_Symbol("P -1'", g, model);
  primed = primed_operators(g);
  ASSERT_EQ(primed.size(), 1u);
  // The inversion is expected directly behind the reduced operators, so its number follows from
  // Num_Reduced_Ops.
  EXPECT_EQ(primed[0], g.Space_Group.Num_Reduced_Ops + 1);

  // The symbol is stored with lower-case letters after the lattice part, and the lattice subscript
  // alone marks no operator: without an apostrophe the list stays empty.
  magnetic::Set_Shubnikov_Group_From_Symbol("P_c 4/N C C", g, model);
  EXPECT_EQ(g.Shubnikov_Symbol.trimmed(), "P_c 4/n c c");
  EXPECT_EQ(g.Space_Group.Number, 130);
  EXPECT_TRUE(primed_operators(g).empty());

  magnetic::Set_Shubnikov_Group_From_Symbol("P 2' 2' 2", g, model);
  primed = primed_operators(g);
  ASSERT_EQ(primed.size(), 2u);
  // Only the first seven characters, the length of "2 x,0,0", are compared, so text that follows
  // the axis does not matter.
  EXPECT_EQ(symbol_of(g, primed[0]).substr(0, 7), "2 x,0,0");
  EXPECT_EQ(symbol_of(g, primed[1]).substr(0, 7), "2 0,y,0");

  magnetic::Set_Shubnikov_Group_From_Symbol("P m m m", g, model);
  EXPECT_TRUE(primed_operators(g).empty());
  EXPECT_EQ(g.Space_Group.Number, 47);
  // Checks the slots behind the last operator, which must hold 1 and not marks from the groups g
  // held before.
  for (int i = g.Space_Group.Multiplicity; i < magnetic::Max_Shubnikov_Operators; ++i)
    EXPECT_EQ(g.Time_Inversion[static_cast<std::size_t>(i)], 1);
}

// The cubic symbols whose primes the rules as first written dropped: a -4
// lies on a cube axis, not a body diagonal, and the a glides of P a -3,
// I a -3 and I a -3 d lie at z = 1/4, not at z = 0.
TEST(ShubnikovGroup, CubicRotoinversionsAndGlidesOffTheOrigin) {
  struct Case {
    const char* symbol;
    // In order of operator number, not of the primes in the symbol: for P -4' 3 m' the mirror
    // comes first although the prime on -4 is written first.
    std::vector<std::string> primed;  // the symbols of the marked operators, in order
  };
  const Case cases[] = {
      {"P -4' 3 m'", {"m x,x,z", "-4+ 0,0,z; 0,0,0"}},
      {"P a' -3'", {"a x,y,1/4", "-3+ x,x,x; 0,0,0"}},
      {"I -4' 3 d'", {"d (1/4,1/4,1/4) x,x,z", "-4+ 1/2,-1/4,z; 1/2,-1/4,3/8"}},
  };
  for (const Case& c : cases) {
    Shubnikov_Group_Type g;
    magnetic::Magnetic_Model_Type model;
    magnetic::Set_Shubnikov_Group_From_Symbol(c.symbol, g, model);
    std::vector<std::string> got;
    for (int i : primed_operators(g)) got.push_back(symbol_of(g, i));
    // Comparing whole vectors makes an extra mark fail as well as a missing or misplaced one.
    EXPECT_EQ(got, c.primed) << c.symbol;
  }
}

// Every operator the rules mark is time-reversed in the database's group of
// that number, and each prime goes to one operator; the symbols whose primes the
// rules leave unassigned are those of shubnikov_unserved.txt.
TEST(ShubnikovGroup, SymbolsOfTheDatabaseGroups) {
  ASSERT_TRUE(db_fixture::load_committed());
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/shubnikov_symbols.txt");
  ASSERT_TRUE(in);
  std::string line;
  int served = 0;
  std::vector<std::string> unserved;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Fields are number|BNS number|symbol, and the symbol runs to the end of the line. For
    // "12|ab|P 2'" a is 2 and b is 5, which gives 12, "ab" and "P 2'".
    const std::size_t a = line.find('|'), b = line.find('|', a + 1);
    const int uni = std::stoi(line.substr(0, a));
    const std::string bns = line.substr(a + 1, b - a - 1), symbol = line.substr(b + 1);
    Shubnikov_Group_Type g;
    magnetic::Magnetic_Model_Type model;
    magnetic::Set_Shubnikov_Group_From_Symbol(symbol, g, model);
    ASSERT_GT(g.Space_Group.Multiplicity, 0) << symbol;
    magnetic::Magnetic_Space_Group_Type ref;
    magnetic::Set_Magnetic_Group_From_Loaded_Database(std::to_string(uni), "", ref);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << bns;
    const auto primes = static_cast<std::size_t>(std::count(symbol.begin(), symbol.end(), '\''));
    const auto primed = primed_operators(g);
    for (int i : primed) {
      // Wraps the marked operator in a group of one, so that op_of brings it to the same form as
      // the reference operators. The magnetic part is a default entry, since only r and t of the
      // result are used.
      magnetic::Magnetic_Space_Group_Type one;
      one.Multiplicity = 1;
      one.Operators = {g.Space_Group.Ops[static_cast<std::size_t>(i - 1)]};
      one.Magnetic_Operators = {{}};
      const auto op = spglib_groups::op_of(one, 0);
      // Kept apart because an operator absent from the reference leaves both false, and it fails
      // just like one that is present but not reversed.
      bool reversed = false, found = false;
      for (std::size_t k = 0; k < ref.Operators.size(); ++k) {
        const auto r = spglib_groups::op_of(ref, k);
        if (r.r == op.r && r.t == op.t) {
          found = true;
          reversed = r.theta == -1;
        }
      }
      EXPECT_TRUE(found && reversed) << symbol << ": operator " << i << " " << symbol_of(g, i);
    }
    // More marks than primes is an error at once; fewer only puts the symbol on the unserved list,
    // which is judged after the loop.
    EXPECT_LE(primed.size(), primes) << symbol;
    if (primed.size() == primes)
      ++served;
    else
      unserved.push_back(bns + " " + symbol);
  }
  // The list is rewritten before it is read back below, so a run with this variable set compares
  // against its own result.
  if (std::getenv("QV_WRITE_GOLDEN")) {
    std::ofstream out(std::string(QV_TEST_DATA_DIR) + "/shubnikov_unserved.txt");
    out << "# The symbols of shubnikov_symbols.txt with a prime that the symbol rules assign to no operator.\n";
    for (const auto& u : unserved) out << u << "\n";
  }
  // Sets make the order of lines irrelevant, while a symbol that becomes served fails the
  // comparison just as one that stops being served.
  std::set<std::string> expected;
  std::ifstream ex(std::string(QV_TEST_DATA_DIR) + "/shubnikov_unserved.txt");
  while (std::getline(ex, line))
    if (!line.empty() && line[0] != '#') expected.insert(line);
  EXPECT_EQ(std::set<std::string>(unserved.begin(), unserved.end()), expected);
  // Guards against a short or empty symbol file, for which the two lists could agree without
  // testing much.
  EXPECT_GT(served, 700);
  std::cout << served << " symbols served, " << unserved.size() << " not\n";
}

TEST(ShubnikovGroup, Listing) {
  struct Case {
    const char* symbol;
    const char* file;
  };
  for (const Case& c : {Case{"P m' m' m", "shubnikov_Pmmm.txt"}, Case{"F m' -3' m", "shubnikov_Fm-3m.txt"},
                        Case{"R -3' m'", "shubnikov_R-3m.txt"}, Case{"P 4/n' b' m:1", "shubnikov_P4nbm_1.txt"}}) {
    Shubnikov_Group_Type g;
    magnetic::Magnetic_Model_Type model;
    magnetic::Set_Shubnikov_Group_From_Symbol(c.symbol, g, model);
    // Captures what is written on unit 71, the same number that is passed to the listing.
    const auto out = runtime_test::Unit_Outputs({71}, [&] { magnetic::Print_Shubnikov_Group(g, 71); });
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + c.file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream want;
    want << in.rdbuf();
    // The old text is already in want, so a run that rewrites a changed listing still fails here,
    // and the next one compares with the new file.
    if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << out[0];
    EXPECT_EQ(out[0], want.str()) << c.symbol;
  }
}
