#include "editor/editor_codes/moment_constraints.h"

#include <algorithm>
#include <cmath>

#include "library/math/array_utilities.h"
#include "library/spacegroups/symop_algebra.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_codes {

namespace {

thread_local Moment_Relations last;

int operator_count(const magnetic::Magnetic_Space_Group_Type& g) {
  return std::max(0, std::min({g.Multiplicity, static_cast<int>(g.Operators.size()),
                               static_cast<int>(g.Magnetic_Operators.size())}));
}

// Nearest integer, a half away from zero.
int nearest(double v) { return static_cast<int>(std::lround(v)); }

void write_line(int unit, const std::string& s) { runtime::Write_Record(unit, runtime::Trim_Right(s)); }

}  // namespace

const Moment_Relations& Last_Moment_Relations() { return last; }

void Editor_Get_Moment_Constraints(const std::array<float, 3>& x, std::array<float, 3>& moment,
                                   const magnetic::Magnetic_Space_Group_Type& mgroup, int& max_code,
                                   std::array<float, 3>& codes, const pcr_rules::Site_Stabilizer* stabilizer, int unit) {
  last = Moment_Relations{};
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(moment[i]) || !std::isfinite(codes[i]) ||
        std::fabs(codes[i]) >= 2.0e9f)
      return;
  std::array<int, 3> N{};
  std::array<float, 3> m{};
  float total = 0.0f;
  for (int i = 0; i < 3; ++i) {
    N[i] = static_cast<int>(std::fabs(codes[i]) / 10.0f);
    m[i] = std::fmod(codes[i], 10.0f);
    total += std::fabs(codes[i]);
    if (N[i] < 1 && std::fabs(m[i]) > 0.01f) N[i] = ++max_code;
  }
  if (total < 0.01f) return;

  float x1[3];
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(x1, 3));
  const int nops = operator_count(mgroup);
  std::vector<int> ops;
  if (stabilizer && stabilizer->order >= 1) {
    const int n = std::min({stabilizer->order, 48, static_cast<int>(stabilizer->ops.size())});
    for (int j = 0; j < n; ++j) ops.push_back(stabilizer->ops[static_cast<std::size_t>(j)]);
  } else {
    ops.push_back(1);
    const math3d::Vector3<float> p{x1[0], x1[1], x1[2]};
    for (int i = -1; i <= 1 && ops.size() < 48; ++i)
      for (int j = -1; j <= 1 && ops.size() < 48; ++j)
        for (int k = -1; k <= 1 && ops.size() < 48; ++k)
          for (int n = 2; n <= nops && ops.size() < 48; ++n) {
            const auto q = symmetry::Apply_SymOp_To_Point(mgroup.Operators[static_cast<std::size_t>(n - 1)], p);
            if (std::fabs(q[0] + i - p[0]) + std::fabs(q[1] + j - p[1]) + std::fabs(q[2] + k - p[2]) <= 0.001f)
              ops.push_back(n);
          }
  }
  const int order = static_cast<int>(ops.size());

  const std::array<float, 3> u{17.0f, 7.0f, 5.0f};
  std::array<float, 3> sum = u;
  if (unit > 0) write_line(unit, runtime::Format_Text("(a,i3)", {" => Magnetic stabilizer without identity, order:", order}));
  for (int e = 2; e <= order; ++e) {
    const int n = ops[static_cast<std::size_t>(e - 1)];
    if (n < 1 || n > nops) continue;
    const auto& M = mgroup.Magnetic_Operators[static_cast<std::size_t>(n - 1)].Rotation;
    std::array<float, 3> v{};
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) v[r - 1] += static_cast<float>(M(r, c)) * u[c - 1];
    for (int r = 0; r < 3; ++r) sum[r] += v[r];
    if (unit > 0) {
      std::string line = runtime::Format_Text("(a,i2,a)", {"     Operator ", e, ": "});
      line.resize(19, ' ');
      if (static_cast<std::size_t>(n) <= mgroup.Operator_Text.size())
        line += std::string(mgroup.Operator_Text[static_cast<std::size_t>(n - 1)].trimmed());
      if (line.size() < 54) line.resize(54, ' ');
      if (static_cast<std::size_t>(n) <= mgroup.Moment_Operator_Text.size())
        line += std::string(mgroup.Moment_Operator_Text[static_cast<std::size_t>(n - 1)].trimmed());
      write_line(unit, line + runtime::Format_Text("(3f8.1)", {v[0], v[1], v[2]}));
    }
  }

  std::array<int, 3> I{};
  for (int i = 0; i < 3; ++i) I[i] = nearest(1000.0 * static_cast<double>(sum[i]));
  std::array<std::string, 3> mark{"a", "b", "c"};
  std::array<float, 3> q{1.0f, 1.0f, 1.0f};
  auto zero = [&](int s) {
    moment[s] = 0.0f;
    N[s] = 0;
    q[s] = 0.0f;
    mark[s] = "0";
  };
  auto follow = [&](int s, int p, float f) {
    N[s] = N[p];
    q[s] = f;
    moment[s] = f * moment[p];
  };
  // Ratio test (p, s), p < s, both sums non-zero.
  auto ratio_test = [&](int p, int s) {
    if (I[p] == 0 || I[s] == 0) return;
    const float r = static_cast<float>(I[p]) / static_cast<float>(I[s]);
    static const char* const letters[3] = {"a", "b", "c"};
    int follower, leader, k;
    float f;
    if (std::fabs(r) < 1.0f) {
      f = 1.0f / r;
      k = I[s] / I[p];
      follower = s, leader = p;
    } else {
      f = r;
      k = I[p] / I[s];
      follower = p, leader = s;
    }
    if (!(std::fabs(f - static_cast<float>(k)) < 0.01f)) return;
    follow(follower, leader, f);
    for (int i = 0; i < 3; ++i) mark[i] = letters[i];
    mark[follower] = runtime::Format_Text("(i2,a)", {k, letters[leader]});
  };
  const int I1 = I[0], I2 = I[1], I3 = I[2];
  if (I1 == I2 && I2 == I3) {
    mark = {"a", "a", "a"};
    N[1] = N[2] = N[0];
    if (I1 != 0) {
      moment[1] = moment[2] = moment[0];
    } else {
      zero(0), zero(1), zero(2);
    }
  } else if (I1 == I2) {
    mark = {"a", "a", "c"};
    N[1] = N[0];
    if (I1 == 0) {
      zero(0), zero(1);
    } else {
      moment[1] = moment[0];
      if (I3 == 0) {
        zero(2);
      } else if (I3 == -I1) {
        follow(2, 0, -1.0f);
        mark[2] = "-a";
      }
    }
  } else if (I1 == I3) {
    mark = {"a", "b", "a"};
    N[2] = N[0];
    if (I1 == 0) {
      zero(0), zero(2);
    } else {
      moment[2] = moment[0];
      if (I2 == 0) {
        zero(1);
      } else if (I2 == -I1) {
        follow(1, 0, -1.0f);
        mark[1] = "-a";
      }
    }
  } else if (I2 == I3) {
    mark = {"a", "b", "b"};
    N[2] = N[1];
    if (I2 == 0) {
      zero(1), zero(2);
    } else {
      moment[2] = moment[1];
      if (I1 == 0) {
        zero(0);
      } else if (I1 == -I2) {
        follow(0, 1, -1.0f);
        mark[0] = "-b";
      }
    }
  } else if (I1 == 0) {
    zero(0);
    ratio_test(1, 2);
  } else if (I2 == 0) {
    zero(1);
    ratio_test(0, 2);
  } else if (I3 == 0) {
    zero(2);
    ratio_test(0, 1);
  } else {
    ratio_test(0, 1);
    ratio_test(0, 2);
    ratio_test(1, 2);
  }

  for (int i = 0; i < 3; ++i) {
    if (std::fabs(m[i]) < 0.01f || mark[i] == "0" || q[i] == 0.0f) {
      codes[i] = 0.0f;
      continue;
    }
    codes[i] = (q[i] < 0.0f ? -1.0f : 1.0f) * (10.0f * static_cast<float>(std::abs(N[i])) + std::fabs(q[i]));
  }
  last.marks = mark;
  last.factors = q;
  last.pattern = I;

  if (unit > 0) {
    write_line(unit, runtime::Format_Text("(a,3f10.4)", {"     Codes on Moments     : ", codes[0], codes[1], codes[2]}));
    std::string marks;
    for (const auto& s : mark) {
      std::string w = s;
      w.resize(4, ' ');
      marks += w + " ";
    }
    write_line(unit, runtime::Format_Text("(a,a,3f7.3)", {"     Codes and multipliers: ", marks, q[0], q[1], q[2]}));
    write_line(unit, runtime::Format_Text("(a,3f12.4)", {"     Moment_TOT vector    : ", sum[0], sum[1], sum[2]}));
  }
}

}  // namespace qv::editor_codes
