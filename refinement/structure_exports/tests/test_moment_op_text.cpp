// The moment-operator texts: every rotation of the tabulated settings
// (tests/data/gen_moment_op_rotations.py) with both time reversals, read
// back into a matrix, is t det(R) R; the named cases give their texts; a
// short text is cut.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/structure_exports/moment_op_text.h"

using namespace qv;

namespace {

math3d::Matrix3<int> matrix(std::initializer_list<int> rows) {
  math3d::Matrix3<int> m;
  auto it = rows.begin();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = *it++;
  return m;
}

std::string text_of(const math3d::Matrix3<int>& r, int t, int length = 20) {
  std::string s(static_cast<std::size_t>(length), ' ');
  structure_exports::Get_Moment_Op_Text(r, t, runtime::Text_Ref(s));
  return s;
}

// "u-v,-w,v" back into a matrix; false on anything but signed letters.
bool parse(const std::string& s, math3d::Matrix3<int>& m) {
  std::string t(runtime::Trim_Right(s));
  std::vector<std::string> comps;
  std::stringstream in(t);
  for (std::string c; std::getline(in, c, ',');) comps.push_back(c);
  if (comps.size() != 3) return false;
  m = matrix({0, 0, 0, 0, 0, 0, 0, 0, 0});
  for (int i = 1; i <= 3; ++i) {
    int sign = 1;
    for (char ch : comps[static_cast<std::size_t>(i - 1)]) {
      if (ch == '+' || ch == '-') {
        sign = ch == '-' ? -1 : 1;
      } else if (ch == 'u' || ch == 'v' || ch == 'w') {
        m(i, ch - 'u' + 1) += sign;
        sign = 1;
      } else {
        return false;
      }
    }
  }
  return true;
}

TEST(MomentOpText, EveryTabulatedRotationReadsBackAsTheAxialMatrix) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/moment_op_rotations.txt");
  ASSERT_TRUE(in) << "moment_op_rotations.txt";
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    math3d::Matrix3<int> r;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) row >> r(i, j);
    const int det = math3d::Determinant_3x3_Int(r);
    for (int t : {1, -1}) {
      math3d::Matrix3<int> got;
      const std::string s = text_of(r, t);
      ASSERT_TRUE(parse(s, got)) << line << " -> " << s;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(got(i, j), t * det * r(i, j)) << line << " t " << t << " " << s;
    }
    ++n;
  }
  EXPECT_EQ(n, 64);  // the 48 cubic and the further hexagonal rotations
}

TEST(MomentOpText, NamedCasesAndACutText) {
  const auto id = matrix({1, 0, 0, 0, 1, 0, 0, 0, 1});
  const auto inv = matrix({-1, 0, 0, 0, -1, 0, 0, 0, -1});
  const auto mz = matrix({1, 0, 0, 0, 1, 0, 0, 0, -1});
  const auto hex = matrix({1, -1, 0, 1, 0, 0, 0, 0, 1});
  const struct {
    math3d::Matrix3<int> r;
    int t;
    const char* want;
  } cases[] = {
      {id, 1, "u,v,w"},   {id, -1, "-u,-v,-w"}, {inv, 1, "u,v,w"}, {mz, 1, "-u,-v,w"},
      {mz, -1, "u,v,-w"}, {hex, 1, "u-v,u,w"},
  };
  for (const auto& c : cases) {
    std::string w(c.want);
    w.resize(20, ' ');
    EXPECT_EQ(text_of(c.r, c.t), w) << c.want;
  }
  EXPECT_EQ(text_of(hex, -1, 6), "-u+v,-");
  // A zero determinant counts as positive.
  EXPECT_EQ(text_of(matrix({1, 0, 0, 0, 0, 0, 0, 0, 1}), 1, 8), "u,,w    ");
}

}  // namespace
