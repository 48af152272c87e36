// The magnetic space groups of the database through the builder, the
// record's small routines, and the database route's edge cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "library/magnetic/magnetic.h"
#include "reference_groups.h"

namespace {

using namespace qv::magnetic;
using ref_groups::I3;
using V3 = qv::math3d::Vector3<float>;

// Builds magnetic space groups from the loaded database and compares them with reference data from
// spglib, then pins down the header texts, the error messages and the loading and freeing of the
// database. The fixture loads the committed database once for its suite and frees it afterwards,
// so its tests can call the builder that needs a loaded one; the plain tests at the end manage
// loading themselves. Records come from built, which reports a builder error, and go to problem,
// which names the first mismatch. The error state is global and is therefore reset before each
// fixture test.
class Groups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(db_fixture::load_committed()); }
  static void TearDownTestSuite() { Free_Magnetic_Database(); }
  void SetUp() override { Reset_Magnetic_Error(); }
};

// The symbol may also be a group number written as text. The check does not stop the test, so on
// an error the caller still gets the record as the builder left it.
Magnetic_Space_Group_Type built(std::string_view symbol, std::string_view setting = "") {
  Magnetic_Space_Group_Type g;
  Set_Magnetic_Group_From_Loaded_Database(symbol, setting, g);
  EXPECT_FALSE(Magnetic_Error_State.flag) << symbol << ": " << Magnetic_Error_State.message.trimmed();
  return g;
}

std::string message() { return std::string(Magnetic_Error_State.message.trimmed()); }

// Each entry holds the last group number of its system, and the first entry not below g wins, so
// the table must stay in ascending order: 98 gives Monoclinic, 99 gives Orthorhombic, and 1652
// falls through to Unknown.
const char* system_of(int g) {
  static const std::vector<std::pair<int, const char*>> table{{7, "Triclinic"},     {98, "Monoclinic"},
                                                              {660, "Orthorhombic"}, {1230, "Tetragonal"},
                                                              {1338, "Trigonal"},    {1502, "Hexagonal"},
                                                              {1651, "Cubic"}};
  for (const auto& [last, name] : table)
    if (g <= last) return name;
  return "Unknown";
}

// What is wrong with group g of the database as built, empty when nothing.
std::string problem(int g, const Magnetic_Space_Group_Type& m) {
  // The reference is indexed from 0 and groups are numbered from 1, so g must lie in 1 to 1651.
  const auto& ref = ref_groups::reference()[static_cast<std::size_t>(g - 1)];
  if (m.Shubnikov_Number != g) return "serial number";
  // This must come before the loop, which indexes Operators up to Multiplicity.
  if (static_cast<int>(m.Operators.size()) != m.Multiplicity) return "array sizes";
  for (int i = 0; i < m.Multiplicity; ++i) {
    const auto& r = m.Operators[static_cast<std::size_t>(i)].Rotation;
    const auto& mop = m.Magnetic_Operators[static_cast<std::size_t>(i)];
    // A moment is an axial vector, so a rotation acts on it with the factor det(R), and time
    // reversal adds the sign Phase. The mirror diag(1,-1,1) with Phase 1 has determinant -1 and
    // must give diag(-1,1,-1).
    const int d = qv::math3d::Determinant_3x3_Int(r);
    I3 expect;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) expect(a, b) = static_cast<int>(mop.Phase) * d * r(a, b);
    // The cast to int above would turn a Phase of 1.5 into 1, so its magnitude is tested
    // separately.
    if (!(mop.Rotation == expect) || std::abs(mop.Phase) != 1.0f) return "Rotation is not Phase det(R) R";
  }
  // Type 2 holds time reversal on its own and type 4 holds it combined with a translation; both
  // must list anti-centring vectors, and the other types none.
  const bool anti = m.Group_Type == 2 || m.Group_Type == 4;
  if ((m.Anticentring_Count > 0) != anti) return "anti-centring count";
  // The inversion counts as a factor only when it sits at the origin (code 2), and time reversal
  // only for type 2. Pnma gives 4*1*2*1 = 8 and its grey group 4*1*2*2 = 16.
  const int expected = m.Reduced_Count * m.Centring_Count * (m.Centre_Code == 2 ? 2 : 1) * (m.Group_Type == 2 ? 2 : 1);
  if (m.Multiplicity != expected) return "multiplicity " + std::to_string(m.Multiplicity) + " vs " + std::to_string(expected);
  if (m.Crystal_System.trimmed() != system_of(g)) return "crystal system";
  const std::string_view bns = m.BNS_Symbol.trimmed();
  // Type 4 symbols start with a letter, an underscore and a subscript, so three characters are
  // taken: P_anma gives P_a, while Pnma gives P.
  if (m.Lattice_Letter.trimmed() != (m.Group_Type == 4 ? bns.substr(0, 3) : bns.substr(0, 1))) return "lattice letter";
  if (m.Lattice_Symbol.trimmed() != m.Lattice_Letter.trimmed()) return "lattice symbol";
  const auto& change = ref_groups::changes()[static_cast<std::size_t>(g - 1)];
  // The operators can be compared only after the change has carried them into spglib's setting.
  // Without a change this step is skipped, and an empty result then rests on the checks above.
  if (change && ref_groups::keys_of(m, change) != ref.ops) return "operators differ from spglib's";
  return "";
}

TEST_F(Groups, EveryGroupByNumberAndSymbolsIsSpglibs) {
  ASSERT_EQ(ref_groups::reference().size(), 1651u);
  // The first group of each symbol: the lower number wins.
  std::map<std::string, int> first_of;
  // Counting down lets a smaller number overwrite a larger one. BNS and OG symbols share the map,
  // so a symbol used by one group in BNS and by a lower one in OG must lead to the lower group.
  for (int g = Magnetic_Groups_Count; g >= 1; --g) {
    first_of[std::string(BNS_Symbol(g).trimmed())] = g;
    first_of[std::string(OG_Symbol(g).trimmed())] = g;
  }
  // Collects the groups whose operator comparison was skipped, so that the exact list at the end
  // fails if another group drops out of the comparison.
  std::vector<std::string> no_change;
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    SCOPED_TRACE("group " + std::to_string(g) + " (BNS " + std::string(BNS_Number(g).trimmed()) + ")");
    const Magnetic_Space_Group_Type by_number = built(std::to_string(g));
    EXPECT_EQ(problem(g, by_number), "");
    if (!ref_groups::changes()[static_cast<std::size_t>(g - 1)]) no_change.emplace_back(BNS_Number(g).trimmed());
    for (const auto& sym : {BNS_Symbol(g).trimmed(), OG_Symbol(g).trimmed()}) {
      const Magnetic_Space_Group_Type by_symbol = built(sym);
      EXPECT_EQ(by_symbol.Shubnikov_Number, first_of[std::string(sym)]) << sym;
      // A shared symbol may have built a lower-numbered group, whose operators need not match
      // those of g.
      if (by_symbol.Shubnikov_Number == g) {
        EXPECT_EQ(ref_groups::keys_of(by_symbol), ref_groups::keys_of(by_number));
      }
    }
  }
  // The two groups no axis permutation and origin shift carry into
  // spglib's setting are checked by the other invariants only.
  EXPECT_EQ(no_change, (std::vector<std::string>{"37.184", "37.186"}));
}

// Guards the comparison itself: if the keys ignored time reversal, wrong primes would go unnoticed
// in the test of all groups. The unchanged record must match first, so that the flipped sign alone
// explains the difference.
TEST_F(Groups, ComparisonFailsOnAPerturbedReference) {
  const Magnetic_Space_Group_Type g = built("Pnma");
  ASSERT_EQ(problem(g.Shubnikov_Number, g), "");
  Magnetic_Space_Group_Type flipped = g;
  flipped.Magnetic_Operators[1].Phase = -flipped.Magnetic_Operators[1].Phase;
  EXPECT_NE(ref_groups::keys_of(flipped, ref_groups::changes()[static_cast<std::size_t>(g.Shubnikov_Number - 1)]),
            ref_groups::reference()[static_cast<std::size_t>(g.Shubnikov_Number - 1)].ops);
}

// BNS 10.44: position 2 of the general site is 2y with moment matrix -R,
// while operator 2 of the operator list is an unprimed mirror. The time
// inversion comes from the position.
TEST_F(Groups, TimeInversionComesFromThePosition) {
  int g = 0;
  for (int k = 1; k <= Magnetic_Groups_Count; ++k)
    if (BNS_Number(k).trimmed() == "10.44") g = k;
  // Zero means the BNS number was not found, and the test stops before building from it.
  ASSERT_GT(g, 0);
  const Magnetic_Space_Group_Type m = built(std::to_string(g));
  EXPECT_EQ(problem(g, m), "");
  // The twofold axis along y has determinant +1, so with Phase -1 its moment matrix is -R, or
  // diag(1,-1,1).
  EXPECT_EQ(m.Operators[1].Rotation, I3::from_rows({{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}));
  EXPECT_EQ(m.Magnetic_Operators[1].Phase, -1.0f);
}

TEST_F(Groups, GreyGroupCarriesTimeReversal) {
  const Magnetic_Space_Group_Type m = built("Pnma1'");
  ASSERT_EQ(m.Group_Type, 2);
  EXPECT_EQ(m.Multiplicity, 16);
  EXPECT_EQ(m.Reduced_Count, 4);
  EXPECT_EQ(m.Centre_Code, 2);
  ASSERT_EQ(m.Anticentring_Count, 1);
  // The zero vector stands for time reversal without any shift.
  EXPECT_EQ(m.Anticentring_Vectors[0], (V3{0, 0, 0}));
  // the first eight as the general position gives them, then their 1' copies
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.Magnetic_Operators[static_cast<std::size_t>(i)].Phase, 1.0f);
    EXPECT_EQ(m.Magnetic_Operators[static_cast<std::size_t>(i + 8)].Phase, -1.0f);
    EXPECT_EQ(m.Operators[static_cast<std::size_t>(i + 8)], m.Operators[static_cast<std::size_t>(i)]);
  }
}

TEST_F(Groups, HeaderFieldsOfTheDatabaseRoute) {
  const Magnetic_Space_Group_Type m = built("Pnma");
  EXPECT_EQ(m.BNS_Number.trimmed(), "62.441");
  EXPECT_EQ(m.OG_Number.trimmed(), "62.1.502");
  EXPECT_TRUE(m.Standard_Setting);
  EXPECT_TRUE(m.Magnetic_Cell);
  EXPECT_FALSE(m.Mxmymz_Notation);
  EXPECT_EQ(m.Transform_To_Standard.trimmed(), "a,b,c;0,0,0");
  EXPECT_EQ(m.Transform_From_Standard.trimmed(), "a,b,c;0,0,0");
  EXPECT_EQ(m.Parent_Number, 62);
  EXPECT_EQ(m.Parent_Symbol.trimmed(), "Pnma");
  EXPECT_TRUE(m.Transform_From_Parent.is_blank());
  EXPECT_EQ(m.Centre_Text.trimmed(), "Centrosymmetric, -1@the origin");
  EXPECT_EQ(m.Operator_Text[1].trimmed(), "x+1/2,-y+1/2,-z+1/2");
  // This operator has rotation diag(1,-1,-1) with determinant +1 and no time reversal, so the
  // moment signs follow the coordinate signs.
  EXPECT_EQ(m.Moment_Operator_Text[1].trimmed(), "u,-v,-w");

  // the mx,my,mz notation and the parent texts
  Magnetic_Space_Group_Type n;
  // The parent text holds symbol, number and transformation, separated by blanks; the last
  // argument selects the mx,my,mz notation.
  Set_Magnetic_Group_From_Loaded_Database("Pnma", "", n, std::string_view("Pnma 62 a,b,c;0,0,0"), true);
  EXPECT_TRUE(n.Mxmymz_Notation);
  EXPECT_EQ(n.Moment_Operator_Text[1].trimmed(), "mx,-my,-mz");
  EXPECT_EQ(n.Parent_Number, 62);
  EXPECT_EQ(n.Transform_From_Parent.trimmed(), "a,b,c;0,0,0");
  // The number is left out here, and the 62 held by n from the call before must not survive.
  Set_Magnetic_Group_From_Loaded_Database("Pnma", "", n, std::string_view("Pnma b,a,-c;0,0,0"));
  EXPECT_EQ(n.Parent_Number, 0);
  EXPECT_EQ(n.Transform_From_Parent.trimmed(), "b,a,-c;0,0,0");
  Set_Magnetic_Group_From_Loaded_Database("Pnma", "", n, std::string_view("Pnma"));
  EXPECT_EQ(n.Parent_Symbol.trimmed(), "Pnma");
  EXPECT_TRUE(n.Transform_From_Parent.is_blank());

  // a type-4 group: parent from the OG symbol, three lattice letters
  const Magnetic_Space_Group_Type t4 = built("P_anma");
  EXPECT_EQ(t4.Group_Type, 4);
  EXPECT_EQ(t4.Lattice_Letter.trimmed(), "P_a");
  // a primitive lattice: one zero centring
  EXPECT_EQ(m.Centring_Count, 1);
  EXPECT_EQ(m.Centring_Vectors, (std::vector<V3>{{0, 0, 0}}));
}

TEST_F(Groups, SymbolAndNumberErrors) {
  struct Case {
    const char* symbol;
    const char* message;
  };
  // Whole numbers take the number path and are printed four characters wide, so 12345 becomes
  // stars. Other texts, 62.441 and the empty one included, are looked up as symbols, where case
  // and a leading blank matter.
  const Case cases[] = {
      {"0", " => The number of the Shubnikov group:    0 is illegal!"},
      {"1652", " => The number of the Shubnikov group: 1652 is illegal!"},
      {"12345", " => The number of the Shubnikov group: **** is illegal!"},
      {"62.441", " => The BNS symbol: 62.441 is illegal!"},
      {"", " => The BNS symbol:  is illegal!"},
      {" Pnma", " => The BNS symbol:  Pnma is illegal!"},
      {"pnma", " => The BNS symbol: pnma is illegal!"},
  };
  for (const Case& c : cases) {
    // The record starts filled, so the zeros below show that a refusal clears it. From the second
    // case on, this call also shows that the builder drops the error left by the case before.
    Magnetic_Space_Group_Type g = built("Pnma");
    Set_Magnetic_Group_From_Loaded_Database(c.symbol, "", g);
    EXPECT_TRUE(Magnetic_Error_State.flag) << c.symbol;
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(g.Multiplicity, 0);
    EXPECT_TRUE(g.Operators.empty());
    EXPECT_EQ(g.Shubnikov_Number, 0);
  }
  EXPECT_EQ(built("1").Shubnikov_Number, 1);
  // A leading blank is accepted before a number, though not before a symbol.
  EXPECT_EQ(built(" 12").Shubnikov_Number, 12);
  EXPECT_EQ(built("12").Shubnikov_Number, 12);
}

TEST(Database_Route, AMissingDatabaseIsAnError) {
  const std::string dir = db_fixture::install_dir("damaged_for_groups", "1\n2\n");
  setenv("QUORVANE", dir.c_str(), 1);
  Magnetic_Space_Group_Type g;
  Set_Magnetic_Group_From_Database("Pnma", "", g);
  unsetenv("QUORVANE");
  EXPECT_TRUE(Magnetic_Error_State.flag);
  EXPECT_NE(message().find("magnetic_data.txt"), std::string::npos) << message();
  EXPECT_EQ(g.Multiplicity, 0);
  EXPECT_TRUE(g.Operators.empty());
  EXPECT_FALSE(Magnetic_Database_Allocated);

  // the committed file, kept and then freed
  setenv("QUORVANE", db_fixture::committed_install().c_str(), 1);
  // The last argument keeps the database in memory after the build.
  Set_Magnetic_Group_From_Database("Pnma", "", g, std::nullopt, std::nullopt, true);
  EXPECT_FALSE(Magnetic_Error_State.flag) << message();
  EXPECT_EQ(g.Multiplicity, 8);
  EXPECT_TRUE(Magnetic_Database_Allocated);
  // Without the keep argument the database is freed after use. The setting doubles c, so the cell
  // holds twice the operators, 2*8 = 16.
  Set_Magnetic_Group_From_Database("Pnma", "a,b,2c;0,0,0", g);
  unsetenv("QUORVANE");
  EXPECT_EQ(g.Multiplicity, 16);
  EXPECT_FALSE(Magnetic_Database_Allocated);
}

TEST(Record, ResetAndDefaults) {
  Magnetic_Space_Group_Type g;
  EXPECT_TRUE(g.Magnetic_Cell);
  EXPECT_FALSE(g.Mxmymz_Notation);
  g.Multiplicity = 4;
  g.Centring_Count = 2;
  g.Operators.resize(4);
  g.BNS_Symbol = "Pnma";
  // A reset record differs from a new one: counts such as Multiplicity and the texts are cleared,
  // the operator array and the centring count stay, and both flags end up opposite to their
  // defaults.
  Reset_Magnetic_Space_Group(g);
  EXPECT_EQ(g.Multiplicity, 0);
  EXPECT_EQ(g.Centring_Count, 2);
  EXPECT_EQ(g.Operators.size(), 4u);
  EXPECT_TRUE(g.BNS_Symbol.is_blank());
  EXPECT_FALSE(g.Magnetic_Cell);
  EXPECT_TRUE(g.Mxmymz_Notation);

  Magnetic_Operator_Type op;
  op.Rotation = I3::from_rows({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}});
  const qv::math3d::Vector3<std::complex<float>> sk{{{1, 0}, {0, 0}, {2, 1}}};
  op.Phase = 1.0f;
  auto r = Apply_Magnetic_Operator(op, sk);
  EXPECT_NEAR(std::abs(r[1] - std::complex<float>(1, 0)), 0, 1e-6);
  EXPECT_NEAR(std::abs(r[2] - std::complex<float>(2, 1)), 0, 1e-6);
  // Phase is a fraction of a full turn here, applied as exp(2 pi i Phase). A quarter turn
  // multiplies by i, so 1 becomes i and 2+i becomes -1+2i, while the Phase of 1 above changes
  // nothing.
  op.Phase = 0.25f;
  r = Apply_Magnetic_Operator(op, sk);
  EXPECT_NEAR(std::abs(r[1] - std::complex<float>(0, 1)), 0, 1e-6);
  EXPECT_NEAR(std::abs(r[2] - std::complex<float>(-1, 2)), 0, 1e-6);
}

}  // namespace
