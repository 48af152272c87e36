// Special positions: the symbolic-position writer, and every Wyckoff setting
// built by its key against the cctbx orbit counts and multiplicities, each
// listed position checked to be an image of its representative; synonyms of
// tabulated settings and groups without a key.
#include "library/spacegroups/special_positions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "group_checks.h"
#include "library/math/math_core.h"
#include "symbol_reference.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;

namespace qv::symmetry {
namespace {

// Builds a matrix from three written rows. The matrix counts rows and columns from 1 and each
// std::array counts from 0, hence the j - 1. Exactly three rows are expected, as a fourth would
// ask for m(4, j).
math3d::Matrix3<float> rows(std::initializer_list<std::array<float, 3>> r) {
  math3d::Matrix3<float> m;
  int i = 1;
  for (const auto& row : r) {
    for (int j = 1; j <= 3; ++j) m(i, j) = row[static_cast<std::size_t>(j - 1)];
    ++i;
  }
  return m;
}

TEST(SpecialPositions, SymbolicPositionTexts) {
  const float third = 1.0f / 3.0f;
  const struct {
    math3d::Matrix3<float> m;
    math3d::Vector3<float> shift;
    const char* want;
  } cases[] = {
      {rows({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}), {0, 0.25f, 0}, "x,1/4,z"},
      {rows({{0, 0, 0}, {0, 1, 0}, {0, -1, 0}}), {0, 0, 0}, "0,y,-y"},
      {rows({{-1, 0, 0}, {1, 0, 0}, {0, 0, 1}}), {0.5f, 0, 0}, "-x+1/2,x,z"},
      {rows({{-1, 1, 0}, {1, -1, 0}, {0, 0, -1}}), {0, 0, 0.75f}, "-x+y,x-y,-z+3/4"},
      {rows({{0.5f, 0, 0}, {0, 2 * third, 0}, {0, 0, 2}}), {0, 0, 0}, "x/2,2y/3,2z"},
      {rows({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), {-0.25f, 0, 0.1234f}, "-1/4,0,0.1234"},
      {rows({{0, -2, 0}, {1, 1, 1}, {0, 0, 0}}), {0, 1, 0.0001f}, "-2y,x+y+z+1,0.0001"},
  };
  for (const auto& c : cases) {
    runtime::Fixed_Text<40> t;
    Write_Symbolic_Position(c.m, c.shift, t);
    EXPECT_EQ(t.trimmed(), c.want);
  }
}

struct Wyckoff_Ref {
  int row = 0;
  std::string key;
  std::vector<int> multiplicities;  // letters a, b, ...
};

// Reads tab-separated rows: field 0 is the row number, field 1 the key, field 6 the
// comma-separated multiplicities. A row without field 6 keeps an empty list, so the test then
// expects no orbits for it. A file that can't be opened gives an empty vector, which the caller's
// size check catches.
std::vector<Wyckoff_Ref> wyckoff_reference() {
  std::vector<Wyckoff_Ref> v;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/wyckoff_reference.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = sg_test::split_tabs(line);
    Wyckoff_Ref r;
    r.row = std::stoi(f.at(0));
    r.key = f.at(1);
    std::stringstream ms(f.size() > 6 ? f[6] : "");
    std::string m;
    // Empty pieces are skipped because std::stoi throws on an empty string.
    while (std::getline(ms, m, ','))
      if (!m.empty()) r.multiplicities.push_back(std::stoi(m));
    v.push_back(r);
  }
  return v;
}

// True when `position` is an image of `representative` under an operator
// of `g` (W M0 = M, and W c0 + t - c a lattice translation of g).
bool is_image(const SpaceGroup_Type& g, const std::string& representative, const std::string& position) {
  const auto a = sg_test::read_affine(representative);
  const auto b = sg_test::read_affine(position);
  // A text that can't be read counts as no image, so it is reported as a fault by the caller.
  if (!a || !b) return false;
  for (const auto& op : g.Ops) {
    bool same = true;
    for (int i = 0; i < 3 && same; ++i)
      for (int j = 0; j < 3 && same; ++j) {
        // Entry (i, j) of the product W M0. The operator's rotation is indexed from 1, the parsed
        // matrix is a flat row-major array indexed from 0. Both hold integers, so the comparison
        // is exact.
        int wm = 0;
        for (int k = 0; k < 3; ++k) wm += op.Rotation(i + 1, k + 1) * a->m[static_cast<std::size_t>(3 * k + j)];
        same = wm == b->m[static_cast<std::size_t>(3 * i + j)];
      }
    if (!same) continue;
    // Constants compared in 72nds: every value here is a multiple of 1/24
    // or of 1/8, 1/6.
    bool integral = true;
    for (int i = 0; i < 3 && integral; ++i) {
      // The translation is a float, so a value such as 1/3 is inexact and the difference is
      // accepted within 1e-4 of a whole number. For -x,y+1/2,-z+1/2 taking 0,0,0 to 0,1/2,1/2, the
      // second component gives 0.5 - 0.5 + 0 = 0. Only whole-number differences pass, so a
      // centring shift has to come from an operator in g.Ops that carries it.
      double v = op.Translation[static_cast<std::size_t>(i)] - static_cast<double>(b->num[static_cast<std::size_t>(i)]) / b->den[static_cast<std::size_t>(i)];
      for (int k = 0; k < 3; ++k)
        v += op.Rotation(i + 1, k + 1) * static_cast<double>(a->num[static_cast<std::size_t>(k)]) / a->den[static_cast<std::size_t>(k)];
      integral = std::fabs(v - std::round(v)) < 1e-4;
    }
    if (integral) return true;
  }
  return false;
}

TEST(SpecialPositions, EveryWyckoffSettingByItsKey) {
  const auto refs = wyckoff_reference();
  // Without this count a missing or shortened data file would let the loop below pass with little
  // or nothing checked.
  ASSERT_EQ(refs.size(), 273u);
  // One record is reused for all settings, so data left over from a larger group would show up in
  // the blank checks on the unused position slots.
  SpaceGroup_Type g;
  int n_faults = 0;
  for (const auto& r : refs) {
    Set_SpaceGroup(r.key, g);
    SCOPED_TRACE(std::to_string(r.row) + " " + r.key);
    ASSERT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
    const Wyckoff_Info_Type& w = g.Wyckoff;
    // Has to stop the test on a mismatch, because the loop uses k to index both the orbits and the
    // reference multiplicities.
    ASSERT_EQ(w.Num_Orbits, static_cast<int>(r.multiplicities.size()));
    for (int k = 0; k < w.Num_Orbits; ++k) {
      const Wyckoff_Orbit_Type& o = w.Orbits[static_cast<std::size_t>(k)];
      EXPECT_EQ(o.Multiplicity, r.multiplicities[static_cast<std::size_t>(k)]) << "letter " << static_cast<char>('a' + k);
      // Positions are listed without their centring translates, so the multiplicity is the listed
      // count times the lattice points.
      EXPECT_EQ(o.Multiplicity, g.Num_Lattice_Points * o.Num_Positions);
      const std::string representative(o.Positions[0].trimmed());
      for (int p = 0; p < o.Num_Positions; ++p) {
        const std::string pos(o.Positions[static_cast<std::size_t>(p)].trimmed());
        // Counts every bad position but prints only the first nine, which keeps a systematic error
        // readable.
        if (!is_image(g, representative, pos) && ++n_faults < 10)
          ADD_FAILURE() << pos << " is not an image of " << representative;
      }
      for (int p = o.Num_Positions; p < Max_Orbit_Positions; ++p)
        EXPECT_TRUE(o.Positions[static_cast<std::size_t>(p)].is_blank());
    }
  }
  // The origin, and the other orbit of one position, of I m -3 m.
  Set_SpaceGroup("I M -3 M", g);
  // Body centring has two lattice points, so the single listed position has multiplicity 1 * 2 =
  // 2.
  EXPECT_EQ(g.Wyckoff.Orbits[0].Num_Positions, 1);
  EXPECT_EQ(g.Wyckoff.Orbits[0].Multiplicity, 2);
  EXPECT_EQ(g.Wyckoff.Orbits[0].Positions[0].trimmed(), "0,0,0");
  EXPECT_EQ(g.Wyckoff.Orbits[1].Positions[0].trimmed(), "0,1/2,1/2");
  // Representative is still 40 NUL characters after the group is set; the representative used
  // above is Positions[0].
  EXPECT_TRUE(g.Wyckoff.Orbits[0].Representative.view() == std::string(40, '\0'));
}

// The same setting is reached by number, by Hall symbol in "HAL" mode and by full symbol, and must
// give the same orbits each time. "P m 3 m" keeps its own spelling in HM_Symbol and still gets the
// 13 orbits of "P M -3 M".
TEST(SpecialPositions, SynonymsTakeTheKeyOfTheirSetting) {
  SpaceGroup_Type reference;
  Set_SpaceGroup("P 21/C", reference);
  ASSERT_EQ(reference.Wyckoff.Num_Orbits, 4);
  SpaceGroup_Type cubic;
  Set_SpaceGroup("P M -3 M", cubic);
  ASSERT_EQ(cubic.Wyckoff.Num_Orbits, 13);
  const struct {
    const char* symbol;
    std::optional<std::string_view> mode;
    const char* hm;
    const SpaceGroup_Type* same_as;
  } cases[] = {
      {"14", {}, "P 1 21/c 1", &reference},
      {"-P 2ybc", "HAL", "P 1 21/c 1", &reference},
      {"P 1 21/C 1", {}, "P 1 21/c 1", &reference},
      {"P m 3 m", {}, "P m 3 m", &cubic},
  };
  for (const auto& c : cases) {
    SpaceGroup_Type g;
    Set_SpaceGroup(c.symbol, g, std::nullopt, std::nullopt, c.mode);
    SCOPED_TRACE(c.symbol);
    EXPECT_FALSE(Symmetry_Error_State.flag);
    EXPECT_EQ(g.HM_Symbol.trimmed(), c.hm);
    // Equal counts are needed before the loop compares the two records orbit by orbit.
    ASSERT_EQ(g.Wyckoff.Num_Orbits, c.same_as->Wyckoff.Num_Orbits);
    for (int k = 0; k < g.Wyckoff.Num_Orbits; ++k) {
      const auto& a = g.Wyckoff.Orbits[static_cast<std::size_t>(k)];
      const auto& b = c.same_as->Wyckoff.Orbits[static_cast<std::size_t>(k)];
      EXPECT_EQ(a.Multiplicity, b.Multiplicity);
      EXPECT_EQ(a.Num_Positions, b.Num_Positions);
      for (int p = 0; p < a.Num_Positions; ++p) EXPECT_EQ(a.Positions[static_cast<std::size_t>(p)], b.Positions[static_cast<std::size_t>(p)]);
    }
  }
  // Settings with no Wyckoff data: unique axes a and c, fixed lists, groups
  // that no tabulated setting names.
  for (const char* symbol : {"P 1 1 21/B", "P 21/B 1 1", "P 1 1 2/M"}) {
    SpaceGroup_Type g;
    Set_SpaceGroup(symbol, g);
    EXPECT_FALSE(Symmetry_Error_State.flag) << symbol;
    // Having no Wyckoff data is a normal result: the orbit count is 0 and the error flag stays
    // clear.
    EXPECT_EQ(g.Wyckoff.Num_Orbits, 0) << symbol;
  }
  const std::vector<runtime::Fixed_Text<20>> ops = {"x,y,z", "-x,-y,-z"};
  SpaceGroup_Type fixed;
  Set_SpaceGroup("P", fixed, text::Const_Text_Array(ops), 2, "FIX");
  EXPECT_EQ(fixed.Wyckoff.Num_Orbits, 0);
}

// x,y,z is a general position, so the 48 operators of P m -3 m give 48 different images. A
// capacity of 48 is just enough and returns true; 20 returns false but keeps the first 20 texts.
// The second size also shows that the list is started afresh, not appended to.
TEST(SpecialPositions, ExpansionStopsAtItsCapacity) {
  SpaceGroup_Type g;
  Set_SpaceGroup("P m -3 m", g);
  math3d::Matrix3<int> w;
  math3d::Vector3<float> shift{};
  Read_SymOp_String("x,y,z", 1, w, &shift);
  std::vector<Position_Text> list;
  EXPECT_TRUE(expand_symbolic_position(g, w, shift, "x,y,z", list, 48));
  EXPECT_EQ(list.size(), 48u);
  EXPECT_FALSE(expand_symbolic_position(g, w, shift, "x,y,z", list, 20));
  EXPECT_EQ(list.size(), 20u);
}

// The images' texts follow the tolerance they are written under, not the
// one an earlier listing of the same position was written under.
TEST(SpecialPositions, ImagesFollowTheTolerance) {
  SpaceGroup_Type g;
  Set_SpaceGroup("P -1", g);
  math3d::Matrix3<int> w;
  math3d::Vector3<float> shift{};
  Read_SymOp_String("x,y,z", 1, w, &shift);
  // The shift is set by hand after parsing, so it has to agree with the "x+0.3334,y,z" passed
  // along with it.
  shift[0] = 0.3334f;
  std::vector<Position_Text> list;
  ASSERT_TRUE(expand_symbolic_position(g, w, shift, "x+0.3334,y,z", list, 48));
  ASSERT_EQ(list.size(), 2u);
  // Inversion turns +0.3334 into -0.3334, which is written as 1 - 0.3334 = 0.6666. That is about
  // 0.00007 from 2/3: too far for the tolerance in force here, but well within the 1.0e-3 set
  // next, where the same image reads 2/3.
  EXPECT_EQ(list[1].trimmed(), "-x+0.6666,-y,-z");
  math::Set_Math_Tolerance(1.0e-3f);
  ASSERT_TRUE(expand_symbolic_position(g, w, shift, "x+0.3334,y,z", list, 48));
  // The tolerance is put back before the results are checked, so a failed check below can't leave
  // the wider one in force for later tests.
  math::Reset_Math_Tolerance();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].trimmed(), "-x+2/3,-y,-z");
}

}  // namespace
}  // namespace symmetry
