// Magnetic groups from control-file blocks, and the change of setting.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "database_fixture.h"
#include "library/magnetic/magnetic.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symop_text.h"
#include "reference_groups.h"

namespace {

using namespace qv::magnetic;
using V3 = qv::math3d::Vector3<float>;
using I3 = qv::math3d::Matrix3<int>;

// The error state is global, so this reads the outcome of the latest library call. Only trailing
// blanks are trimmed: the expected texts keep the leading blank of each message, as in " => Error!
// ...".
std::string message() { return std::string(Magnetic_Error_State.message.trimmed()); }

Magnetic_Space_Group_Type load(const std::vector<std::string>& lines, std::string_view kind = "PCR",
                               bool uvw = false) {
  Reset_Magnetic_Error();
  Magnetic_Space_Group_Type g;
  Load_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), g, kind,
                            uvw ? std::optional<std::string_view>("uvw") : std::nullopt);
  return g;
}

// A C-centred orthorhombic group with an anti-centring (0,0,1/2).
std::vector<std::string> block_24(const std::vector<std::string>& ops, const std::string& counts = "4 2 1 1") {
  // The tests edit this block by index, so the layout is fixed: 0 the symbol, 4 the counts header,
  // 5 the counts, 6 and 7 the centring key and its vector, 8 and 9 the anti-centring key and its
  // vector, 10 a remark, 11 onwards the operators. Inserting a line here shifts every `with(k,
  // ...)` case below.
  std::vector<std::string> b{"C_c222 number: 21.43 <--Magnetic Space Group",
                             "Transform to standard: a,b,c;0,0,0 <-- to standard",
                             "Parent Space Group: C222 IT_number: 21 <-- parent",
                             "Transform from Parent: a,b,c;0,0,0 <-- from parent",
                             "  Nsym  Cen  N_Clat  N_Alat",
                             counts,
                             "Centring vectors",
                             "0.5 0.5 0.0",
                             "Anti-Centring vectors",
                             "0.0 0.0 0.5",
                             "! the operators"};
  b.insert(b.end(), ops.begin(), ops.end());
  return b;
}

// The fourth field is the time inversion. All four rotations have determinant +1, so the moment
// matrix is R for +1 and -R for -1: -x,y,-z,-1 turns the moment into u,-v,w.
const std::vector<std::string> xyz_ops{"SYMM x,y,z,+1", "SYMM -x,-y,z,+1", "SYMM -x,y,-z,-1", "SYMM x,-y,-z,-1"};

// Pins the order in which the four operators read are completed, since later checks index into it:
// k is the operator read, k+4 its inversion, k+8 its centring copy and k+16 its anti-centring
// copy.
TEST(Block, ExplicitModeCompletionOrder) {
  const Magnetic_Space_Group_Type g = load(block_24(xyz_ops));
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  EXPECT_EQ(g.BNS_Symbol.trimmed(), "C_c222");
  EXPECT_EQ(g.BNS_Number.trimmed(), "21.43");
  EXPECT_EQ(g.Parent_Symbol.trimmed(), "C222");
  EXPECT_EQ(g.Parent_Number, 21);
  EXPECT_EQ(g.Transform_From_Parent.trimmed(), "a,b,c;0,0,0 <-- from parent");
  // 4 operators x 2 for the inversion x 3 translations (null, centring, anti-centring) = 24.
  EXPECT_EQ(g.Multiplicity, 24);
  EXPECT_EQ(g.Group_Type, 4);
  EXPECT_EQ(g.Centre_Code, 2);
  EXPECT_EQ(g.Reduced_Count, 4);
  // Must stop the test on failure, because the loops below index up to 23 without a check of their
  // own.
  ASSERT_EQ(g.Operators.size(), 24u);
  // 4 read, 4 inversions, 8 centring copies, 8 anti-centring copies
  for (int k = 0; k < 4; ++k) {
    const auto& o = g.Operators[static_cast<std::size_t>(k)];
    const auto& inv = g.Operators[static_cast<std::size_t>(k + 4)];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(inv.Rotation(i, j), -o.Rotation(i, j));
    // The added inversion carries no time reversal, so the phase is that of the operator it was
    // made from; only the anti-centring copies below change its sign.
    EXPECT_EQ(g.Magnetic_Operators[static_cast<std::size_t>(k + 4)].Phase, g.Magnetic_Operators[static_cast<std::size_t>(k)].Phase);
    EXPECT_EQ(g.Operators[static_cast<std::size_t>(k + 8)].Translation, (V3{0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(g.Operators[static_cast<std::size_t>(k + 16)].Translation, (V3{0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(g.Magnetic_Operators[static_cast<std::size_t>(k + 16)].Phase, -g.Magnetic_Operators[static_cast<std::size_t>(k)].Phase);
  }
  EXPECT_EQ(g.Magnetic_Operators[2].Phase, -1.0f);
  EXPECT_EQ(g.Operator_Text[2].trimmed(), "-x,y,-z");
  EXPECT_EQ(g.Moment_Operator_Text[2].trimmed(), "u,-v,w");
  EXPECT_EQ(g.Operator_Text[20].trimmed(), "-x,-y,-z+1/2");  // the copy of the first inversion
  EXPECT_FALSE(g.Mxmymz_Notation);
  for (int i = 0; i < g.Multiplicity; ++i) {
    const auto& r = g.Operators[static_cast<std::size_t>(i)].Rotation;
    const auto& m = g.Magnetic_Operators[static_cast<std::size_t>(i)];
    const int d = qv::math3d::Determinant_3x3_Int(r);
    // A moment is an axial vector, so its matrix is phase x det(R) x R. For the pure inversion R
    // is -1 and det(R) is -1, which leaves the moment unchanged at phase +1.
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) EXPECT_EQ(m.Rotation(a, b), static_cast<int>(m.Phase) * d * r(a, b)) << i;
  }
}

TEST(Block, NotationsAndCounts) {
  // the same group in the three notations gives the same operators
  const std::vector<std::string> uvw{"SYMM x,y,z u,v,w", "SYMM -x,-y,z -u,-v,w", "SYMM -x,y,-z u,-v,w",
                                     "SYMM x,-y,-z -u,v,w"};
  // Neither this list nor the one above gives a time inversion; it has to be derived from the
  // moment part. For -x,y,-z the determinant is +1 and mx,-my,mz is -R, hence phase -1.
  const std::vector<std::string> mx{"SYMM x,y,z mx,my,mz", "SYMM -x,-y,z -mx,-my,mz", "SYMM -x,y,-z mx,-my,mz",
                                    "SYMM x,-y,-z -mx,my,mz"};
  // Here the moment part and the time inversion are both written out, and they agree with each
  // other on each line.
  const std::vector<std::string> four{"SYMM x,y,z u,v,w +1", "SYMM -x,-y,z -u,-v,w +1", "SYMM -x,y,-z u,-v,w -1",
                                      "SYMM x,-y,-z -u,v,w -1"};
  const auto ref = ref_groups::keys_of(load(block_24(xyz_ops)));
  for (const auto* ops : {&uvw, &mx, &four}) {
    const Magnetic_Space_Group_Type g = load(block_24(*ops));
    ASSERT_FALSE(Magnetic_Error_State.flag) << message();
    EXPECT_EQ(ref_groups::keys_of(g), ref);
  }
  // Reloaded outside the loop to look at the texts, which the key comparison does not cover: the
  // notation of the block is kept in the moment symbols.
  const Magnetic_Space_Group_Type m = load(block_24(mx));
  EXPECT_TRUE(m.Mxmymz_Notation);
  EXPECT_EQ(m.Moment_Operator_Text[2].trimmed(), "mx,-my,mz");
  // Operator 6 is the inversion of operator 2. Its rotation is the negative, but so is its
  // determinant, and the two signs cancel in the moment part, so both have the same text.
  EXPECT_EQ(m.Moment_Operator_Text[6].trimmed(), "mx,-my,mz");
  const Magnetic_Space_Group_Type u = load(block_24(mx), "PCR", true);
  EXPECT_FALSE(u.Mxmymz_Notation);
  EXPECT_EQ(u.Moment_Operator_Text[2].trimmed(), "u,-v,w");

  // 4 1 0 1: no centring block needed, multiplicity 8; Cen 0 is 1
  std::vector<std::string> b = block_24(xyz_ops, "4 1 0 1");
  // Removes the centring key and its vector, which N_Clat = 0 no longer announces. The counts stay
  // at index 5 because the erased lines come after them, and the multiplicity is 4 x 1 x 2
  // translations = 8.
  b.erase(b.begin() + 6, b.begin() + 8);
  Magnetic_Space_Group_Type g = load(b);
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  EXPECT_EQ(g.Multiplicity, 8);
  EXPECT_EQ(g.Group_Type, 4);
  EXPECT_EQ(g.Centre_Code, 1);
  b[5] = "4 0 0 1";
  EXPECT_EQ(load(b).Centre_Code, 1);
}

// Each table row damages a block that otherwise loads and expects the exact message, so a failure
// points to one check of the reader. The offending line is quoted in many messages, so a change of
// a test line must be repeated in its expected text.
TEST(Block, ExplicitModeErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string message;
  };
  // A fresh copy of the good block with line k replaced; the damage of one case never reaches the
  // next.
  auto with = [](std::size_t k, const std::string& l) {
    auto b = block_24(xyz_ops);
    b[k] = l;
    return b;
  };
  // Drops the last operator while the counts still announce four.
  auto without_last = [] {
    auto b = block_24(xyz_ops);
    b.pop_back();
    return b;
  }();
  const std::vector<Case> cases{
      {"no symbol line", with(0, "C_c222 number: 21.43"), " The Magnetic Space Group symbol is not provided in the PCR file!"},
      {"no counts header", with(4, "counts"), " The number of symmetry operators is not provided in the PCR file!"},
      {"Nsym 0", with(5, "0 2 1 1"), " The number of symmetry operators is not provided in the PCR file!"},
      {"unreadable counts", with(5, "4 2 x 1"), " Error reading the counts after N_Clat: 4 2 x 1"},
      {"huge counts", with(5, "4 2 100000000 1"), " Error reading the counts after N_Clat: 4 2 100000000 1"},
      {"negative count", with(5, "4 2 -1 1"), " Error reading the counts after N_Clat: 4 2 -1 1"},
      {"Cen 3", with(5, "4 3 1 1"), " Wrong Cen in the Shubnikov block: 4 3 1 1"},
      {"no centring key", [] {
         // Both keys are cut, since "Anti-Centring vectors" contains the words of the centring key
         // as well. N_Alat is 0 here, so the message expected is about the centring vectors alone.
         auto b = block_24(xyz_ops, "4 2 1 0");
         b[6] = "Centring", b[8] = "Anti";
         return b;
       }(), " 'Centring vectors' line is not provided in the PCR file!"},
      {"no anti-centring key", with(8, "Anti"), " 'Anti-Centring vectors' line is not provided in the PCR file!"},
      {"bad vector", with(7, "0.5 half 0"), " Error reading a centring vector: 0.5 half 0"},
      {"five words", with(11, "SYMM x,y,z u,v,w +1 extra"), " Error in Shubnikov operator: SYMM x,y,z u,v,w +1 extra"},
      {"bad time inversion", with(12, "SYMM -x,-y,z,q"), " Error reading the time inversion in line: SYMM -x,-y,z,q"},
      {"fewer operators", without_last, " Fewer operator lines than Nsym: 4 2 1 1"},
      {"bad character", with(12, "SYMM -x,-q,z,+1"),
       " Error in Shubnikov operator: SYMM -x,-q,z,+1  Invalid character... q in operator string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The returned record is dropped on purpose; only the global error state is examined.
    load(c.lines);
    EXPECT_TRUE(Magnetic_Error_State.flag);
    EXPECT_EQ(message(), c.message);
  }
  // a moment part that is neither +det(R)R nor -det(R)R
  auto b = block_24({"SYMM x,y,z u,v,w", "SYMM -x,-y,z u,v,w", "SYMM -x,y,-z u,-v,w", "SYMM x,-y,-z -u,v,w"});
  // For -x,-y,z the determinant is +1, so the moment part may be -u,-v,w (phase +1) or u,v,-w
  // (phase -1). The second line gives u,v,w, which is neither, and no time inversion can be
  // derived.
  load(b);
  EXPECT_EQ(message(), " Error in Shubnikov operator: SYMM -x,-y,z u,v,w (the moment part is neither +det(R)R nor -det(R)R)");
}

// Points the library to the committed installation through the environment for the length of one
// test and leaves the variable unset afterwards. Tests that need the database to be held in memory
// use the `Setting` fixture instead.
class Database_Block : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUORVANE", db_fixture::committed_install().c_str(), 1);
    Reset_Magnetic_Error();
  }
  void TearDown() override { unsetenv("QUORVANE"); }
};

TEST_F(Database_Block, DatabaseModeEqualsTheDirectCall) {
  struct Case {
    std::vector<std::string> lines;
    std::string symbol, setting, parent;
  };
  // A group may be named by symbol or by number, and the arrow after the setting is optional. The
  // identity a,b,c;0,0,0 must give the same record as an empty setting in the direct call. The
  // last case joins the two parent lines into one string of symbol, number and setting.
  const std::vector<Case> cases{
      {{"Pnma     <-- Magnetic Space Group", "Transform from standard: a,b,c;0,0,0 <-- setting"}, "Pnma", "", ""},
      {{"Pnma     <-- Magnetic Space Group", "Transform from standard: a,b,c;0,0,0"}, "Pnma", "", ""},
      {{"500      <-- Magnetic Space Group (number)", "Transform from standard: a,b,c;0,0,0"}, "500", "", ""},
      {{"Pnma     <-- Magnetic Space Group", "Transform from standard: b,a,-c;1/4,0,0 <-- setting"},
       "Pnma", "b,a,-c;1/4,0,0", ""},
      {{"Pnma     <-- Magnetic Space Group", "Transform from standard: a,b,c;0,0,0 <--",
        "Parent space group: Pnma  IT_number:    62 <-- parent", "Transform from Parent: a,b,c;0,0,0 <--"},
       "Pnma", "", "Pnma     62   a,b,c;0,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " / " + c.lines[1]);
    const Magnetic_Space_Group_Type g = load(c.lines);
    ASSERT_FALSE(Magnetic_Error_State.flag) << message();
    Magnetic_Space_Group_Type d;
    // The parent is passed only when the block has one, so the calls without it exercise the
    // default of that argument.
    if (c.parent.empty())
      Set_Magnetic_Group_From_Database(c.symbol, c.setting, d);
    else
      Set_Magnetic_Group_From_Database(c.symbol, c.setting, d, std::string_view(c.parent));
    EXPECT_EQ(ref_groups::keys_of(g), ref_groups::keys_of(d));
    EXPECT_EQ(g.Transform_From_Standard.trimmed(), d.Transform_From_Standard.trimmed());
    EXPECT_EQ(g.Parent_Number, d.Parent_Number);
    EXPECT_EQ(g.Transform_From_Parent.trimmed(), d.Transform_From_Parent.trimmed());
  }
  // the parent line names the number and the setting
  const Magnetic_Space_Group_Type p = load(cases[4].lines);
  EXPECT_EQ(p.Parent_Number, 62);
  EXPECT_EQ(p.Transform_From_Parent.trimmed(), "a,b,c;0,0,0");
  // a lower-case key switches to database mode, which needs the capitalised one
  load({"Pnma     <-- Magnetic Space Group", "transform from standard: a,b,c;0,0,0"});
  EXPECT_EQ(message(), " The transformation from standard is needed even if it is: a,b,c;0,0,0");
  // other kinds leave the record reset
  const Magnetic_Space_Group_Type none = load({"x"}, "cif");
  EXPECT_FALSE(Magnetic_Error_State.flag);
  EXPECT_TRUE(none.Mxmymz_Notation);
  // The result is as long as the input: inner blanks are dropped and the end is filled up again.
  // The 10 characters of "-x, y,z   " become the 9 of "-mx,my,mz" and one blank, while the 6 of
  // "-x,y,z" leave room only for "-mx,my".
  EXPECT_EQ(Convert_Moment_Symbol("-x, y,z   ", true), "-mx,my,mz ");
  EXPECT_EQ(Convert_Moment_Symbol("-x,y,z", true), "-mx,my");  // cut at the length given
  EXPECT_EQ(Convert_Moment_Symbol("-x, y,z   ", false), "-u,v,w    ");
}

// ---- The change of setting -------------------------------------------------------

class Setting : public ::testing::Test {
 protected:
  // The database is loaded once for the whole suite and freed after its last test. `in_setting`
  // and `BNS_Number` work on this loaded copy, so tests that call them have to belong to this
  // fixture.
  static void SetUpTestSuite() { ASSERT_TRUE(db_fixture::load_committed()); }
  static void TearDownTestSuite() { Free_Magnetic_Database(); }
};

// Unlike `load`, this does not clear the error state itself. The caller has to look at
// Magnetic_Error_State before it relies on the record returned.
Magnetic_Space_Group_Type in_setting(std::string_view symbol, std::string_view setting) {
  Magnetic_Space_Group_Type g;
  Set_Magnetic_Group_From_Loaded_Database(symbol, setting, g);
  return g;
}

TEST_F(Setting, CellsAndOrigins) {
  // the identity text: same operators in the same order
  const Magnetic_Space_Group_Type std_g = in_setting("Pnma", "");
  const Magnetic_Space_Group_Type same = in_setting("Pnma", " a,b,c;0,0,0");
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  // Compares the operator vectors element by element, which is stricter than the key sets used
  // elsewhere: the order has to survive as well.
  EXPECT_EQ(same.Operators, std_g.Operators);
  // Any setting text, even the identity, marks the record as not standard; only the empty text
  // gives the standard setting.
  EXPECT_FALSE(same.Standard_Setting);
  EXPECT_EQ(same.Transform_To_Standard.trimmed(), "a,b,c;0,0,0");
  EXPECT_EQ(same.Transform_From_Standard.trimmed(), " a,b,c;0,0,0   -> det:   1.00");

  // a doubled c axis: a second half shifted by (0,0,1/2)
  const Magnetic_Space_Group_Type c2 = in_setting("Pnma", "a,b,2c;0,0,0");
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  // The determinant 2 doubles the 8 operators of Pnma. Divided by 2 centring translations and 2
  // for the inversion, 16 leaves the reduced count of 4 checked below.
  EXPECT_EQ(c2.Multiplicity, 16);
  EXPECT_EQ(c2.Centring_Count, 2);
  EXPECT_EQ(c2.Centring_Vectors[1], (V3{0, 0, 0.5f}));
  EXPECT_EQ(c2.Reduced_Count, 4);
  EXPECT_EQ(c2.Transform_To_Standard.trimmed(), "a,b,c/2;0,0,0");

  // an origin shift moves the inversion off the origin
  const Magnetic_Space_Group_Type shifted = in_setting("Pnma", "a,b,c;1/4,1/4,1/4");
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  // Moving the origin by p adds 2p to the translation of the inversion up to sign. With p = 1/4 on
  // each axis this is 1/2, not a whole cell, so the inversion is no longer at the origin and is
  // not factored out.
  EXPECT_EQ(shifted.Centre_Code, 1);
  EXPECT_EQ(shifted.Multiplicity, 8);
  EXPECT_EQ(shifted.Centre_Text.trimmed(), "Centrosymmetric, -1 not @the origin");

  // a rotated tetragonal setting and a C-centred cell of a primitive one
  const Magnetic_Space_Group_Type t = in_setting("P4_2'/mnm'", "a-b,a+b,c;0,0,0");
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  // The new axes have determinant 1x1 - (-1)x1 = 2, so 16 operators become 32. The setting -b,a,c
  // below has determinant 1 and keeps 16.
  EXPECT_EQ(t.Multiplicity, 32);
  EXPECT_EQ(t.Lattice_Letter.trimmed(), "C");
  const Magnetic_Space_Group_Type r = in_setting("P4_2'/mnm'", "-b,a,c;0,0,0");
  EXPECT_EQ(r.Multiplicity, 16);

  // det 3 on hexagonal axes: thirds that must not leave spurious translations
  const Magnetic_Space_Group_Type h = in_setting("P6_3/mmc", "a-b,a+2b,c;0,0,0");
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  // The determinant is 1x2 - (-1)x1 = 3: 24 operators become 72, and 72 / (3 centrings x 2 for the
  // inversion) = 12.
  EXPECT_EQ(h.Centring_Count, 3);
  EXPECT_EQ(h.Multiplicity, 72);
  EXPECT_EQ(h.Reduced_Count, 12);
  std::set<std::vector<int>> seen;
  // A component just under 1 is a translation of 0 spoilt by float rounding of thirds. It would
  // count as a further centring vector, so values have to be reduced into the cell, with 0.3333
  // and 0.6667 accepted.
  for (const auto& v : h.Centring_Vectors)
    for (float x : v) EXPECT_TRUE(x >= 0.0f && x < 0.9999f) << x;

  // a grey group keeps its 1' copies
  const Magnetic_Space_Group_Type grey = in_setting("Pnma1'", "a,b,2c;0,0,0");
  ASSERT_FALSE(Magnetic_Error_State.flag) << message();
  // 4 reduced operators x 2 centrings x 2 for the inversion x 2 for time reversal = 32. Both
  // centring translations, the null one included, also occur with time reversal, hence the
  // anti-centring count of 2.
  EXPECT_EQ(grey.Multiplicity, 32);
  EXPECT_EQ(grey.Reduced_Count, 4);
  EXPECT_EQ(grey.Anticentring_Count, 2);
}

TEST_F(Setting, Refusals) {
  struct Case {
    const char* setting;
    const char* message;
  };
  // The first three have determinants 1/2, -1 and 0. The next two fail while the text is read.
  // 3c/2 has a positive determinant, but it is not a translation of the lattice; 100a,100b,c would
  // need 8 x 10000 = 80000 operators.
  const Case cases[] = {
      {"a/2,b,c;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"-a,b,c;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"a,b,a;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"a,b;0,0", " => Error in the setting text:  Bad origin setting...: 0,0"},
      {"a,b,c 0,0,0", " => Error in the setting text:  No appropriate separator (;) is present in the input string:a,b,c 0,0,0"},
      {"a,b,3c/2;0,0,0", " => Error! The total multiplicity has not been recovered"},
      {"100a,100b,c;0,0,0", " => Error! The total multiplicity has not been recovered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const Magnetic_Space_Group_Type g = in_setting("Pnma", c.setting);
    EXPECT_TRUE(Magnetic_Error_State.flag);
    EXPECT_EQ(message(), c.message);
    // A refused setting must not leave a partly built operator list behind.
    EXPECT_TRUE(g.Operators.empty());
  }
  const Magnetic_Space_Group_Type std_g = in_setting("Pnma", "");
  Magnetic_Space_Group_Type g;
  // The blank text goes directly to the change of setting, where it is an error; by way of
  // `in_setting` an empty text means the standard setting.
  Set_Magnetic_Space_Group("   ", std_g, g);
  EXPECT_EQ(message(), " => The string containing the setting change is empty!");
  // a 4-fold axis does not survive a doubled a axis alone
  Set_Magnetic_Space_Group("2a,b,c;0,0,0", in_setting("P4_2'/mnm'", ""), g);
  // The determinant 2 is acceptable, but the 4-fold axis takes b to a or -a, which is half of the
  // new a axis, so its matrix would need an entry of 1/2.
  EXPECT_EQ(message(), " => Error! The setting change does not give integer rotation matrices");
}

TEST(From_Space_Group, OperatorsAndInvariant) {
  for (const char* symbol : {"P n m a", "F m -3 m", "P 63/m m c", "I 41/a m d", "R -3 c"}) {
    SCOPED_TRACE(symbol);
    qv::symmetry::SpaceGroup_Type sg;
    qv::symmetry::Set_SpaceGroup(symbol, sg);
    Magnetic_Space_Group_Type g;
    Set_Magnetic_Group_From_SpaceGroup(sg, g);
    // Stops on a mismatch because the loop below reads sg.Ops with the same index.
    ASSERT_EQ(g.Multiplicity, sg.Multiplicity);
    EXPECT_EQ(g.Centring_Count, sg.Num_Lattice_Points);
    EXPECT_EQ(g.Centre_Code, sg.Centrosymmetry);
    // An ordinary space group has no time reversal, so each phase is +1 and the moment matrix
    // reduces to det(R) R.
    EXPECT_EQ(g.Group_Type, 1);
    for (int i = 0; i < g.Multiplicity; ++i) {
      EXPECT_EQ(g.Operators[static_cast<std::size_t>(i)], sg.Ops[static_cast<std::size_t>(i)]);
      const auto& r = g.Operators[static_cast<std::size_t>(i)].Rotation;
      const int d = qv::math3d::Determinant_3x3_Int(r);
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) EXPECT_EQ(g.Magnetic_Operators[static_cast<std::size_t>(i)].Rotation(a, b), d * r(a, b));
      EXPECT_EQ(g.Magnetic_Operators[static_cast<std::size_t>(i)].Phase, 1.0f);
      EXPECT_FALSE(g.Operator_Text[static_cast<std::size_t>(i)].is_blank());
    }
  }
}

}  // namespace

// ---- Against the exact references of gen_builder_references.py --------------------------

namespace {

using ref_groups::Key;
using ref_groups::Key_Set;

// "<R 9> <t 3 in 1440ths> <tr>" lines after a header, `n` of them.
Key_Set read_ops(std::istream& in, int n) {
  // Translations are whole numbers of 1440ths, so thirds, quarters and eighths are exact (480, 360
  // and 180) and the keys compare without a tolerance.
  Key_Set s;
  for (int k = 0; k < n; ++k) {
    std::array<int, 9> r{};
    std::array<int, 3> t{};
    int tr = 0;
    for (int& x : r) in >> x;
    for (int& x : t) in >> x;
    in >> tr;
    s.insert({r, t, tr});
  }
  // Takes the line end left by the last `>>`, so that a caller may go on with either `>>` or
  // getline.
  std::string rest;
  std::getline(in, rest);
  return s;
}

// Skips the heading line, which the callers would otherwise take for their first record. A file
// that cannot be opened is reported here without ending the test; the callers' final counts then
// fail too.
std::ifstream data_file(const char* name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::string head;
  std::getline(in, head);  // the generator's line
  return in;
}

}  // namespace

TEST_F(Setting, CasesAgainstExactFractions) {
  std::ifstream in = data_file("setting_cases.txt");
  std::string word;
  int cases = 0;
  while (in >> word) {
    ASSERT_EQ(word, "case");
    std::string number, setting;
    int mult = 0, cc = 0, ac = 0;
    in >> number >> setting >> mult >> cc >> ac;
    // The operators are read before anything is checked, which leaves the stream at the next
    // "case".
    const Key_Set expected = read_ops(in, mult);
    SCOPED_TRACE(number + " " + setting);
    // The reference names groups by BNS number, while the database is addressed by its running
    // index from 1. The search stops at the first match, and 0 means that none was found.
    int g = 0;
    for (int k = 1; k <= Magnetic_Groups_Count && g == 0; ++k)
      if (BNS_Number(k).trimmed() == number) g = k;
    ASSERT_GT(g, 0);
    const Magnetic_Space_Group_Type m = in_setting(std::to_string(g), setting);
    ASSERT_FALSE(Magnetic_Error_State.flag) << message();
    EXPECT_EQ(m.Multiplicity, mult);
    EXPECT_EQ(m.Centring_Count, cc);
    EXPECT_EQ(m.Anticentring_Count, ac);
    EXPECT_EQ(ref_groups::keys_of(m), expected);
    // Ties the counts to the full list. For a grey group (type 2) the time-reversed copies give
    // the last factor, as in 4 x 2 x 2 x 2 = 32.
    EXPECT_EQ(m.Multiplicity, m.Reduced_Count * m.Centring_Count * (m.Centre_Code == 2 ? 2 : 1) * (m.Group_Type == 2 ? 2 : 1));
    for (int i = 0; i < m.Multiplicity; ++i) {
      const auto& r = m.Operators[static_cast<std::size_t>(i)].Rotation;
      const auto& mo = m.Magnetic_Operators[static_cast<std::size_t>(i)];
      const int d = qv::math3d::Determinant_3x3_Int(r);
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) ASSERT_EQ(mo.Rotation(a, b), static_cast<int>(mo.Phase) * d * r(a, b));
    }
    ++cases;
    // the comparison fails on a perturbed reference
    if (cases == 1) {
      // Flips the time reversal of one operator. Whether or not the flipped key was already
      // present, the original one is gone, so the sets must differ. The key is copied before the
      // erase, which invalidates the iterator.
      Key_Set wrong = expected;
      Key k = *wrong.begin();
      wrong.erase(wrong.begin());
      std::get<2>(k) = 1 - std::get<2>(k);
      wrong.insert(k);
      EXPECT_NE(ref_groups::keys_of(m), wrong);
    }
  }
  // The loop ends silently when a read fails, so the count is what shows a short or misread file.
  EXPECT_EQ(cases, 42);
}

TEST(Block, SpglibGroupsFromExplicitBlocks) {
  std::ifstream in = data_file("explicit_blocks.txt");
  std::string word;
  int blocks = 0;
  std::set<int> types;
  while (in >> word) {
    ASSERT_EQ(word, "block");
    int uni = 0, n = 0;
    std::string bns, rest;
    in >> uni >> bns >> n;
    // Ends the header line; without it the first getline below would return the empty rest of that
    // line and shift the block by one.
    std::getline(in, rest);
    std::vector<std::string> lines(static_cast<std::size_t>(n));
    for (auto& l : lines) std::getline(in, l);
    int n_ops = 0;
    in >> word >> n_ops;
    ASSERT_EQ(word, "ops");
    const Key_Set expected = read_ops(in, n_ops);
    SCOPED_TRACE("group " + std::to_string(uni) + " (BNS " + bns + ")");
    const Magnetic_Space_Group_Type g = load(lines);
    ASSERT_FALSE(Magnetic_Error_State.flag) << message();
    EXPECT_EQ(ref_groups::keys_of(g), expected);
    EXPECT_EQ(g.BNS_Number.trimmed(), bns);
    // The reference list is in the order of the running number, which starts at 1, hence uni - 1.
    types.insert(ref_groups::reference()[static_cast<std::size_t>(uni - 1)].type);
    ++blocks;
  }
  EXPECT_EQ(blocks, 60);
  // The sample has to go on covering all four types of magnetic group, not just keep its size.
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4}));
}

TEST(From_Space_Group, CctbxOperatorLists) {
  std::ifstream in = data_file("spacegroup_ops.txt");
  std::string line;
  struct Entry {
    std::string hall;
    std::vector<std::string> ops;
  };
  std::vector<Entry> entries;
  while (std::getline(in, line)) {
    if (line.rfind("group ", 0) == 0) {
      // Everything after the second word is the Hall symbol, which may itself contain blanks, so
      // it is cut from the line instead of being read with `>>`.
      entries.push_back({line.substr(line.find(' ', 6) + 1), {}});
      continue;
    }
    // Any line that does not start with "group " is an operator of the latest group, so the file
    // has to start with a group line once its heading is skipped.
    entries.back().ops.push_back(line);
  }
  ASSERT_EQ(entries.size(), 30u);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.hall);
    qv::symmetry::SpaceGroup_Type sg;
    qv::symmetry::Set_SpaceGroup(e.hall, sg, std::nullopt, std::nullopt, "HAL");
    ASSERT_GT(sg.Multiplicity, 0);
    Magnetic_Space_Group_Type g;
    Set_Magnetic_Group_From_SpaceGroup(sg, g);
    Magnetic_Space_Group_Type ref;
    ref.Multiplicity = static_cast<int>(e.ops.size());
    for (const std::string& t : e.ops) {
      qv::symmetry::Symmetry_Operator_Type op;
      qv::symmetry::Read_SymOp_String(t, 1, op.Rotation, &op.Translation);
      ref.Operators.push_back(op);
      // The bare rotation stands in the moment matrix. This does not affect the comparison, as a
      // key holds only rotation, translation and time reversal; the moment matrices of `g` are
      // checked in the loop below.
      ref.Magnetic_Operators.push_back({op.Rotation, 1.0f});
    }
    EXPECT_EQ(ref_groups::keys_of(g), ref_groups::keys_of(ref));
    for (int i = 0; i < g.Multiplicity; ++i) {
      const auto& r = g.Operators[static_cast<std::size_t>(i)].Rotation;
      const int d = qv::math3d::Determinant_3x3_Int(r);
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) EXPECT_EQ(g.Magnetic_Operators[static_cast<std::size_t>(i)].Rotation(a, b), d * r(a, b));
    }
  }
}
