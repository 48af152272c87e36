// Set_SpaceGroup and the routines it calls on junk input: random symbols in
// every mode and random operator lists end in a group or a message, never
// in a crash, a read past an array or a changed Math_Tolerance, and a group
// that reports no error is consistent.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "group_checks.h"
#include "library/math/math_core.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/identify_setting.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;

namespace qv::symmetry {
namespace {

std::string random_text(std::mt19937& rng, std::string_view alphabet, int max_length) {
  std::uniform_int_distribution<int> len(0, max_length);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string s(static_cast<std::size_t>(len(rng)), ' ');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

// A group without an error has Multiplicity operators and texts, and the
// order of its blocks.
void expect_consistent(const SpaceGroup_Type& g, const std::string& what) {
  if (Symmetry_Error_State.flag) {
    EXPECT_FALSE(Symmetry_Error_State.message.is_blank()) << what;
    return;
  }
  EXPECT_EQ(static_cast<int>(g.Ops.size()), g.Multiplicity) << what;
  EXPECT_EQ(g.Op_Texts.size(), g.Ops.size()) << what;
  EXPECT_EQ(static_cast<int>(g.Centring_Vectors.size()), g.Num_Lattice_Points) << what;
}

TEST(SetSpaceGroupJunk, RandomSymbolsInEveryMode) {
  std::mt19937 rng(1234567);
  const std::string_view symbol_chars = "PABCIRFZpc -123456xyz'\"*()/:mnabdXYZ0.,;+";
  const std::optional<std::string_view> modes[] = {std::nullopt, "HAL", "HMS", "ITC", "GEN", "FIX", "xx"};
  math::Set_Math_Tolerance(2.0e-5f);
  SpaceGroup_Type g;
  for (int i = 0; i < 1500; ++i) {
    const std::string symbol = random_text(rng, symbol_chars, 24);
    for (const auto& mode : modes) {
      Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, mode);
      expect_consistent(g, "\"" + symbol + "\"");
    }
  }
  EXPECT_EQ(math::Math_Tolerance, 2.0e-5f);
  math::Reset_Math_Tolerance();
}

TEST(SetSpaceGroupJunk, RandomOperatorLists) {
  std::mt19937 rng(7654321);
  const std::string_view op_chars = "xyz-+-+1/2/34,,  ";
  std::uniform_int_distribution<int> count(0, 6);
  SpaceGroup_Type g;
  for (int i = 0; i < 1500; ++i) {
    std::vector<runtime::Fixed_Text<30>> texts(static_cast<std::size_t>(count(rng)));
    for (auto& t : texts) t = random_text(rng, op_chars, 16);
    const int n = static_cast<int>(texts.size());
    for (const char* mode : {"GEN", "FIX"}) {
      Set_SpaceGroup("", g, text::Const_Text_Array(texts), n, mode);
      expect_consistent(g, mode);
      if (!Symmetry_Error_State.flag && g.Multiplicity > 0) {
        // Whatever was built can be asked about positions.
        const Point x{0.1f, 0.2f, 0.3f};
        EXPECT_GE(Count_Position_Multiplicity(x, g), 1);
        int m = 0;
        std::vector<Point> orbit;
        Build_Orbit(x, g, m, orbit);
        EXPECT_EQ(m, static_cast<int>(orbit.size()));
        Identify_Tabulated_Setting(g);
      }
    }
  }
  // Junk through the symbol routines.
  for (int i = 0; i < 1500; ++i) {
    const std::string t = random_text(rng, op_chars, 20);
    runtime::Fixed_Text<60> s;
    Make_Text_SymOp_Symbol(t, s);
    bool ok = false;
    Validate_Generator_Text(t, ok, s);
  }
}

TEST(SetSpaceGroupJunk, NonFinitePositions) {
  SpaceGroup_Type g;
  Set_SpaceGroup("F m -3 m", g);
  for (const float bad : {NAN, INFINITY, -INFINITY, 3.0e38f}) {
    const Point x{bad, 0.1f, 0.2f};
    EXPECT_GE(Count_Position_Multiplicity(x, g), 0);
    int m = 0, order = 0;
    std::vector<Point> orbit, t;
    std::vector<int> p;
    Build_Orbit(x, g, m, orbit);
    Find_Site_Stabilizer(x, g, order, p, t);
    EXPECT_GE(order, 1);
  }
}

}  // namespace
}  // namespace symmetry
