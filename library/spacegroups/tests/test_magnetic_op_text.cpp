// Magnetic operator texts: the worked results and edge cases of the two
// writers, whole texts past the old working widths, out-of-range numbers,
// and the point-operator lists against cctbx's types, axes and senses.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/magnetic_op_text.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_text.h"

using namespace qv;
using namespace qv::symmetry;

namespace {

math3d::Matrix3<int> rot(std::string_view triplet) {
  math3d::Matrix3<int> r;
  Read_SymOp_String(triplet, 1, r, nullptr, false);
  EXPECT_FALSE(Symmetry_Error_State.flag) << triplet;
  return r;
}

math3d::Matrix3<int> rows(const int (&r)[3][3]) { return math3d::Matrix3<int>::from_rows(r); }

// Sets Symmetry_Hexagonal_Axes for one scope.
struct Axes {
  bool saved = Symmetry_Hexagonal_Axes;
  explicit Axes(bool hexagonal) { Symmetry_Hexagonal_Axes = hexagonal; }
  ~Axes() { Symmetry_Hexagonal_Axes = saved; }
};

}  // namespace

TEST(MagneticOpText, WorkedResultsAndEdgeCases) {
  const struct {
    const char* r;
    math3d::Matrix3<int> m;
    math3d::Vector3<float> t;
    bool form;
    const char* want;
    int sign;
  } cases[] = {
      {"-x,-y,z", rot("-x,-y,z"), {0, 0, 0.5f}, false, "(-x,-y,z+1/2;-u,-v,w)", 1},
      {"-x,-y,z", rot("-x,-y,z"), {0, 0, 0.5f}, true, "-x,-y,z+1/2 -mx,-my,mz +1", 1},
      {"-x,-y,z", rot("x,y,-z"), {0, 0, 0.5f}, true, "-x,-y,z+1/2 mx,my,-mz -1", -1},
      {"-x,-y,-z", rot("x,y,z"), {0, 0, 0}, false, "(-x,-y,-z;u,v,w)", 1},
      {"-x,-y,-z", rot("x,y,z"), {0, 0, 0}, true, "-x,-y,-z mx,my,mz +1", 1},
      // Neither det(R) R nor its negative: still -1.
      {"-y,x,z", rot("x,y,z"), {0, 0, 0}, true, "-y,x,z mx,my,mz -1", -1},
      // A zero row of the moment part, leading and trailing ones.
      {"x,y,z", rows({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}), {0, 0, 0}, false, "(x,y,z;u,0,w)", -1},
      {"x,y,z", rows({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}), {0, 0, 0}, false, "(x,y,z;0,v,0)", -1},
      {"x,y,z", rows({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), {0, 0, 0}, true, "x,y,z 0,0,0 -1", -1},
      // Coefficients other than 1 keep their digit.
      {"x,y,z", rows({{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}), {0, 0, 0}, true, "x,y,z 2mx,my,mz -1", -1},
      // Decimals and long rows come out whole.
      {"x,y,z", rot("x,y,z"), {0.1234f, 0, 0}, true, "x+0.1234,y,z mx,my,mz +1", 1},
      {"x-y+z,-x+y+z,x+y-z", rot("x-y+z,-x+y+z,x+y-z"), {1.0f / 12, 5.0f / 12, 7.0f / 12}, false,
       "(x-y+z+1/12,-x+y+z+5/12,x+y-z+7/12;u-v+w,-u+v+w,u+v-w)", -1},
  };
  for (const auto& c : cases) {
    runtime::Fixed_Text<80> text;
    int sign = 0;
    Write_Magnetic_SymOp_Text(rot(c.r), c.m, c.t, text, c.form, &sign);
    EXPECT_EQ(text.trimmed(), c.want) << c.r;
    EXPECT_EQ(sign, c.sign) << c.r;
  }
  // The caller's length cuts the text, and the sign is optional.
  runtime::Fixed_Text<10> short_text;
  Write_Magnetic_SymOp_Text(rot("-x,-y,z"), rot("-x,-y,z"), {0, 0, 0.5f}, short_text, true);
  EXPECT_EQ(short_text.view(), "-x,-y,z+1/");
}

TEST(MagneticOpText, PointOperatorTexts) {
  const struct {
    bool hexagonal;
    int number, reversal;
    math3d::Vector3<float> t;
    const char* want;
  } cases[] = {
      {false, 2, 1, {0.5f, 0, 0}, "(2x|1/2,0,0)"},
      {true, 16, -1, {0, 0, 0.5f}, "(mz|0,0,1/2)'"},
      {false, 48, 1, {1, -1, 0}, "(-4y|1,-1,0)"},          // whole numbers, no plus signs
      {false, 5, -1, {0.1234f, 2.0f / 3, -0.25f}, "(3xyz-1|0.1234,2/3,-1/4)'"},  // a decimal whole
      {true, 24, 0, {0, 0, 0}, "(m3|0,0,0)"},              // only -1 primes
      {true, 8, 1, {0, 0, 1.0f / 6}, "(21|0,0,1/6)"},
  };
  for (const auto& c : cases) {
    Axes axes(c.hexagonal);
    runtime::Fixed_Text<40> text("junk");
    Write_Point_Op_Text(c.number, c.reversal, c.t, text);
    EXPECT_EQ(text.trimmed(), c.want) << c.number;
    EXPECT_FALSE(Symmetry_Error_State.flag);
  }
}

// A number without a symbol gives a blank text and a message naming it.
TEST(MagneticOpText, NumbersOutsideTheListAreReported) {
  const struct {
    bool hexagonal;
    int number;
    const char* message;
  } cases[] = {
      {false, 0, " Write_Point_Op_Text: point operator 0 is not in 1..48 (cubic-type axes)"},
      {false, 49, " Write_Point_Op_Text: point operator 49 is not in 1..48 (cubic-type axes)"},
      {true, 25, " Write_Point_Op_Text: point operator 25 is not in 1..24 (hexagonal axes)"},
      {true, -3, " Write_Point_Op_Text: point operator -3 is not in 1..24 (hexagonal axes)"},
  };
  for (const auto& c : cases) {
    Axes axes(c.hexagonal);
    runtime::Fixed_Text<40> text("junk");
    Write_Point_Op_Text(c.number, 1, {0, 0, 0}, text);
    EXPECT_TRUE(text.is_blank()) << c.number;
    EXPECT_TRUE(Symmetry_Error_State.flag) << c.number;
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(), c.message);
  }
  Reset_Symmetry_Error();
}

// tests/data/point_op_reference.txt (gen_point_op_reference.py) holds the
// 72 rows as the database tabulates them with cctbx's rotation type, axis
// and sense of each operation. The library's lists hold the same rows, and
// each symbol names that type ("2", "3", "-4", "m", "-1"), that axis (x, y,
// z combinations on cubic-type axes; "1", "2", "3" the hexagonal [210],
// [120] and [1-10]) and, for 3-, 4- and 6-fold operations, the sense: a
// "-1" suffix exactly where the sense along the axis as named is negative.
TEST(MagneticOpText, PointOperatorListsAgreeWithCctbx) {
  struct Ref {
    char list;
    int number;
    std::string symbol, operation;
    int type;
    std::array<int, 3> ev;
    int sense;
  };
  std::vector<Ref> refs;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/point_op_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Ref r;
    s >> r.list >> r.number >> r.symbol >> r.operation >> r.type >> r.ev[0] >> r.ev[1] >> r.ev[2] >> r.sense;
    refs.push_back(r);
  }
  ASSERT_EQ(refs.size(), 72u);
  for (const Ref& r : refs) {
    const auto& row = r.list == 'C' ? Magnetic_Point_Ops.Cubic.at(static_cast<std::size_t>(r.number - 1))
                                    : Magnetic_Point_Ops.Hexagonal.at(static_cast<std::size_t>(r.number - 1));
    const std::string where = std::string(1, r.list) + std::to_string(r.number) + " " + r.symbol;
    EXPECT_EQ(row.Symbol, r.symbol) << where;
    EXPECT_EQ(row.Operation, r.operation) << where;
    // The symbol read as type, axis, sense.
    std::string s(row.Symbol);
    int sense = 1;
    if (s.size() > 2 && s.ends_with("-1") && (s[s.size() - 3] >= 'x' && s[s.size() - 3] <= 'z')) {
      sense = -1;
      s.resize(s.size() - 2);
    }
    int type = 0;
    std::size_t k = 0;
    if (s == "1" || s == "-1") {
      type = s == "1" ? 1 : -1;
      k = s.size();
    } else if (s[0] == 'm') {
      type = -2;
      k = 1;
    } else if (s[0] == '-') {
      type = -(s[1] - '0');
      k = 2;
    } else {
      type = s[0] - '0';
      k = 1;
    }
    EXPECT_EQ(type, r.type) << where;
    std::array<int, 3> axis{};
    int minus = 1;
    for (; k < s.size(); ++k) {
      const char c = s[k];
      if (c == '-') {
        minus = -1;
      } else if (c >= 'x' && c <= 'z') {
        axis[static_cast<std::size_t>(c - 'x')] = minus;
        minus = 1;
      } else if (r.list == 'H' && c >= '1' && c <= '3') {
        static constexpr std::array<std::array<int, 3>, 3> hex = {{{2, 1, 0}, {1, 2, 0}, {1, -1, 0}}};
        axis = hex[static_cast<std::size_t>(c - '1')];
      } else {
        ADD_FAILURE() << where << ": unexpected character " << c;
      }
    }
    // The named axis is the reference axis or its negative.
    int along = 0;
    if (axis == r.ev) along = 1;
    if (axis == std::array<int, 3>{-r.ev[0], -r.ev[1], -r.ev[2]}) along = -1;
    EXPECT_NE(along, 0) << where;
    const int order = std::abs(r.type);
    if (order >= 3)
      EXPECT_EQ(sense, r.sense * along) << where;
    else
      EXPECT_EQ(sense, 1) << where;  // no sense on 1, -1, 2 and m
  }
}
