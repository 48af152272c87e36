// The binary form of a space group: sizes and round trips over every
// tabulated setting, the bytes of two groups against a struct-packed
// reference, truncated and corrupt streams, and the writer's status.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "library/spacegroups/lattice.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/spacegroup_binary.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::symmetry;

namespace {

// The helpers all use this one unit, so a read or write must be finished before the next begins.
constexpr int Unit = 77;

// Returns the bytes that the writer sends to the unit; the writer's status is checked while the
// output is being captured.
std::string written(const SpaceGroup_Type& g) {
  return runtime_test::Unit_Output(Unit, [&] { EXPECT_EQ(Write_SpaceGroup_Binary(g, Unit), runtime::Io_Ok); });
}

// Reads a group from memory and closes the unit again for the next caller. If `rest` is given, it
// receives the four bytes after the group, which shows where the reader stopped; it is left empty
// if they cannot be read.
SpaceGroup_Type read_back(const std::string& bytes, bool& ok, std::string* rest = nullptr) {
  runtime::Connect_Unit_To_Memory(Unit, bytes);
  SpaceGroup_Type g;
  Read_SpaceGroup_Binary(g, Unit, ok);
  if (rest != nullptr) {
    rest->assign(4, '\0');
    if (runtime::Read_Bytes(Unit, rest->data(), 4) != runtime::Io_Ok) rest->clear();
  }
  runtime::Close_Unit(Unit);
  return g;
}

// Builds a group from its symbol and reports an error raised on the way, so that a failure shows
// up here and not later as a puzzling byte difference.
SpaceGroup_Type group_of(std::string_view symbol, std::optional<std::string_view> mode = std::nullopt) {
  SpaceGroup_Type g;
  Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, mode);
  EXPECT_FALSE(Symmetry_Error_State.flag) << symbol << ": " << Symmetry_Error_State.message.trimmed();
  return g;
}

// The fixed part takes 327 bytes, each centring vector 12 and each operator 98. The last 28 are 24
// bytes and the four-byte orbit count. Each orbit adds 44 bytes plus 40 per position, so one with
// two positions takes 124.
std::size_t expected_size(const SpaceGroup_Type& g) {
  std::size_t n = 327 + 12 * static_cast<std::size_t>(g.Num_Lattice_Points) + 98 * static_cast<std::size_t>(g.Multiplicity) + 28;
  for (int k = 0; k < g.Wyckoff.Num_Orbits; ++k)
    n += 44 + 40 * static_cast<std::size_t>(g.Wyckoff.Orbits[static_cast<std::size_t>(k)].Num_Positions);
  return n;
}

// The first field in which two records differ, or "".
std::string difference(const SpaceGroup_Type& a, const SpaceGroup_Type& b) {
// The macro returns the field's own name as text, so the first mismatch ends the comparison and
// tells which field it was.
#define QV_SAME(f) \
  if (!(a.f == b.f)) return #f;
  QV_SAME(Number) QV_SAME(HM_Symbol) QV_SAME(Hall_Symbol) QV_SAME(Generalized_Hall) QV_SAME(Crystal_System)
  QV_SAME(Laue_Class) QV_SAME(Point_Group) QV_SAME(Setting_Choice) QV_SAME(Setting_Type) QV_SAME(Hexagonal_Axes)
  QV_SAME(Bravais_Letter) QV_SAME(Lattice_Symbol) QV_SAME(Num_Lattice_Points) QV_SAME(Centring_Vectors)
  QV_SAME(Bravais_Text) QV_SAME(Centre_Text) QV_SAME(Centrosymmetry) QV_SAME(Centre_Coord) QV_SAME(Num_Reduced_Ops)
  QV_SAME(Multiplicity) QV_SAME(Num_Generators) QV_SAME(Ops) QV_SAME(Wyckoff.Num_Orbits)
#undef QV_SAME
  for (std::size_t i = 0; i < a.Op_Texts.size() || i < b.Op_Texts.size(); ++i)
    if (i >= a.Op_Texts.size() || i >= b.Op_Texts.size() || a.Op_Texts[i].view() != b.Op_Texts[i].view())
      return "Op_Texts(" + std::to_string(i + 1) + ")";
  // Runs over all orbit slots and not just the first Num_Orbits, so leftovers in unused slots
  // count as a difference too.
  for (std::size_t k = 0; k < Max_Wyckoff_Orbits; ++k) {
    const auto &p = a.Wyckoff.Orbits[k], &q = b.Wyckoff.Orbits[k];
    if (p.Multiplicity != q.Multiplicity || p.Num_Positions != q.Num_Positions) return "orbit " + std::to_string(k + 1);
    if (p.Representative.view() != q.Representative.view()) return "Representative of orbit " + std::to_string(k + 1);
    for (std::size_t i = 0; i < Max_Orbit_Positions; ++i)
      if (p.Positions[i].view() != q.Positions[i].view()) return "Positions of orbit " + std::to_string(k + 1);
  }
  if (std::memcmp(a.Asym_Unit, b.Asym_Unit, sizeof a.Asym_Unit) != 0) return "Asym_Unit";
  return "";
}

// Exactly four bytes are replaced, so the length and every later offset stay as they were.
void put_int32(std::string& bytes, std::size_t at, std::int32_t v) {
  std::string le;
  runtime::Put_Int32_LE(le, v);
  bytes.replace(at, 4, le);
}

// Binary mode keeps line-end bytes untouched on platforms that translate them. A file that cannot
// be opened fails the expectation and yields no bytes.
std::string file_bytes(const char* name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(SpaceGroupBinary, EveryTabulatedRowHasItsSizeAndReadsBackEqual) {
  // Needed before the loop, which dereferences setting_row without a null check.
  sg_tables::Fill_Setting_Table();
  int faults = 0;
  for (int n = 1; n <= sg_tables::Num_Settings; ++n) {
    const SpaceGroup_Type g = group_of(sg_tables::setting_row(n)->Hall_Symbol.view(), "HAL");
    const std::string bytes = written(g);
    ASSERT_EQ(bytes.size(), expected_size(g)) << "row " << n;
    bool ok = false;
    std::string rest;
    // The four marker bytes must come back in `rest`. A reader that takes one byte too many or too
    // few would return something else, even if the group itself looked right.
    const SpaceGroup_Type back = read_back(bytes + "END!", ok, &rest);
    ASSERT_TRUE(ok) << "row " << n;
    EXPECT_EQ(rest, "END!") << "row " << n << ": the position after the group";
    const std::string d = difference(g, back);
    // All differing rows are counted, but only the first ten are printed. The counter moves only
    // when d is not empty, because && stops before it otherwise.
    if (!d.empty() && ++faults <= 10) ADD_FAILURE() << "row " << n << ": " << d;
  }
  EXPECT_EQ(faults, 0);
}

// The orbit multiplicities are not stored: the reader gives them back as
// Num_Lattice_Points x Num_Positions, so a group read from a file lists its
// special positions with their multiplicities (I m -3 m: 2 x 3 for 6b).
TEST(SpaceGroupBinary, OrbitMultiplicitiesAreRecomputed) {
  const SpaceGroup_Type g = group_of("I m -3 m");
  // Without any orbits the loop below would check nothing and still pass.
  ASSERT_GT(g.Wyckoff.Num_Orbits, 0);
  bool ok = false;
  const SpaceGroup_Type back = read_back(written(g), ok);
  ASSERT_TRUE(ok);
  for (int k = 0; k < g.Wyckoff.Num_Orbits; ++k) {
    const auto& o = back.Wyckoff.Orbits[static_cast<std::size_t>(k)];
    EXPECT_EQ(o.Multiplicity, 2 * o.Num_Positions) << k;
    EXPECT_EQ(o.Multiplicity, g.Wyckoff.Orbits[static_cast<std::size_t>(k)].Multiplicity) << k;
  }
  EXPECT_TRUE(back.Generalized_Hall.is_blank());
}

// The bytes of tests/data/binary_*.bin are packed by gen_binary_reference.py
// with Python's struct from the field dumps beside them, one item of the
// layout after the other.
TEST(SpaceGroupBinary, BytesMatchTheStructPackedReference) {
  const SpaceGroup_Type p212121 = group_of("P 21 21 21");
  const std::string bytes = written(p212121);
  EXPECT_EQ(bytes.size(), 759u);  // 327 + 12 + 4 x 98 + 24 + 4: no special positions
  // Comparing inside EXPECT_TRUE keeps raw binary out of the failure message.
  EXPECT_TRUE(bytes == file_bytes("binary_P212121.bin"));
  EXPECT_TRUE(written(group_of("I m -3 m")) == file_bytes("binary_Im-3m.bin"));
}

TEST(SpaceGroupBinary, LogicalIsWrittenAllBitsSetAndReadByItsLowestBit) {
  SpaceGroup_Type g = group_of("P 63/m m c");
  ASSERT_TRUE(g.Hexagonal_Axes);
  std::string bytes = written(g);
  // The logical occupies the four bytes from offset 157, and all bits set is -1 as a signed word.
  EXPECT_EQ(bytes.substr(157, 4), std::string(4, '\xff'));
  const struct {
    std::int32_t word;
    bool value;
  } cases[] = {{-1, true}, {1, true}, {0, false}, {2, false}, {3, true}};
  // Only the lowest bit decides: 2 is binary 10 and reads as false, 3 is binary 11 and reads as
  // true. The same string is reused, since each case overwrites the whole word.
  for (const auto& c : cases) {
    put_int32(bytes, 157, c.word);
    bool ok = false;
    EXPECT_EQ(read_back(bytes, ok).Hexagonal_Axes, c.value) << c.word;
    EXPECT_TRUE(ok);
  }
}

TEST(SpaceGroupBinary, EveryCutGivesNotOk) {
  for (const char* symbol : {"P 21 21 21", "P 1 2/m 1", "R -3 c"}) {
    const SpaceGroup_Type g = group_of(symbol);
    const std::string bytes = written(g);
    // Each proper prefix is tried, from no bytes at all to one byte short of the full stream.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      // Starts as true, so the reader has to clear it itself.
      bool ok = true;
      const SpaceGroup_Type back = read_back(bytes.substr(0, cut), ok);
      ASSERT_FALSE(ok) << symbol << " cut at " << cut;
      // A cut inside the operators leaves them allocated to Multiplicity.
      const std::size_t ops_at = 327 + 12 * static_cast<std::size_t>(g.Num_Lattice_Points);
      if (cut >= ops_at && cut < ops_at + 98 * static_cast<std::size_t>(g.Multiplicity)) {
        ASSERT_EQ(back.Ops.size(), static_cast<std::size_t>(g.Multiplicity)) << symbol << " cut at " << cut;
        // Operators that lie wholly before the cut must have been read correctly. For "P 21 21 21"
        // they start at 339, so a cut at 500 leaves (500 - 339) / 98 = 1 complete operator.
        const std::size_t filled = (cut - ops_at) / 98;
        for (std::size_t i = 0; i < filled; ++i) ASSERT_EQ(back.Ops[i], g.Ops[i]) << symbol << " cut at " << cut;
      }
    }
  }
}

// Counts outside their bounds are refused before anything is allocated
// (under the sanitizers a request for 2^31 - 1 operators would fail loudly).
TEST(SpaceGroupBinary, CountsOutOfBoundsGiveNotOk) {
  const SpaceGroup_Type g = group_of("P 1 2/m 1");  // N 1, M 4, K 14 orbits
  const std::string bytes = written(g);
  // N sits at 164 and its vectors start at 168. With one vector of 12 bytes M follows at 331, the
  // orbit count K at 755 and the position count P of the first orbit at 759.
  const std::size_t n_at = 164, m_at = 168 + 12 + 151, k_at = 327 + 12 + 4 * 98 + 24, p_at = k_at + 4;
  // Each count is tried with a negative value, a value just out of range and the largest int. For
  // M and K, 385 and 27 are one above the accepted 384 operators and 26 orbits.
  const struct {
    const char* what;
    std::size_t at;
    std::int32_t value;
  } cases[] = {
      {"N", n_at, -1},       {"N", n_at, 193},       {"N", n_at, INT_MAX}, {"M", m_at, -1},
      {"M", m_at, 385},      {"M", m_at, INT_MAX},   {"K", k_at, -1},      {"K", k_at, 27},
      {"K", k_at, INT_MAX},  {"P", p_at, -1},        {"P", p_at, 49},      {"P", p_at, INT_MAX},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so only one count is wrong at a time.
    std::string bad = bytes;
    put_int32(bad, c.at, c.value);
    bool ok = true;
    const SpaceGroup_Type back = read_back(bad, ok);
    EXPECT_FALSE(ok) << c.what << " = " << c.value;
    // 4 is the group's true multiplicity, so a larger list would mean that a refused count had
    // still been used to allocate.
    EXPECT_LE(back.Ops.size(), 4u) << c.what << " = " << c.value;
    EXPECT_LE(back.Wyckoff.Num_Orbits, 26) << c.what << " = " << c.value;
  }
}

// A FIX-mode group holds up to 384 given operators; all of them read back.
TEST(SpaceGroupBinary, AFixedListOf384OperatorsReadsBack) {
  SpaceGroup_Type g;
  g.Num_Lattice_Points = 1;
  g.Centring_Vectors.assign(1, {0, 0, 0});
  g.Multiplicity = g.Num_Reduced_Ops = 384;
  for (int i = 0; i < 384; ++i) {
    Symmetry_Operator_Type op;
    op.Rotation = math3d::Matrix3<int>::identity();
    // Gives each operator its own translation, for example 96/384 = 0.25, so a lost or swapped
    // operator shows up in the comparison.
    op.Translation = {static_cast<float>(i) / 384.0f, 0, 0};
    g.Ops.push_back(op);
    g.Op_Texts.emplace_back("x+" + std::to_string(i) + "/384,y,z");
  }
  bool ok = false;
  const SpaceGroup_Type back = read_back(written(g), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(difference(g, back), "");
}

TEST(SpaceGroupBinary, ClosedUnitsAreReported) {
  const SpaceGroup_Type g = group_of("P 21 21 21");
  // Closes the unit explicitly, so the test does not depend on what ran before it.
  runtime::Close_Unit(Unit);
  EXPECT_NE(Write_SpaceGroup_Binary(g, Unit), runtime::Io_Ok);
  // Starts from a complete group and a true flag, so the false result has to come from the reader.
  SpaceGroup_Type back = g;
  bool ok = true;
  Read_SpaceGroup_Binary(back, Unit, ok);
  EXPECT_FALSE(ok);
}

// The reader leaves the module state alone: the error state, the current
// lattice and the hexagonal-axes switch keep what they held.
TEST(SpaceGroupBinary, ReadingTouchesNoModuleState) {
  // Has to be written first: group_of calls Set_SpaceGroup, which would overwrite the module state
  // prepared below.
  const std::string bytes = written(group_of("F m -3 m"));
  SpaceGroup_Type hexagonal;
  Set_SpaceGroup("P 63/m m c", hexagonal);  // sets the switch and the current lattice
  lib::Set_Error(Symmetry_Error_State, "kept");
  // A copy, since the comparison needs the values from before the read. The stored group is
  // F-centred and not hexagonal, so a reader that updated the module state would change both the
  // lattice and the switch.
  const auto lattice = Current_Lattice;
  ASSERT_TRUE(Symmetry_Hexagonal_Axes);
  bool ok = false;
  read_back(bytes, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), "kept");
  EXPECT_TRUE(Symmetry_Hexagonal_Axes);
  EXPECT_EQ(Current_Lattice.Lattice_Code, lattice.Lattice_Code);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, lattice.Num_Lattice_Points);
  // Clears the error set on purpose above, so it does not leak into later tests.
  Reset_Symmetry_Error();
}
