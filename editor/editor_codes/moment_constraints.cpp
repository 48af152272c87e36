/*
 * Finds how the symmetry of a site ties the three components of its magnetic moment, and rewrites
 * the moment and its codewords to match. It gathers the operators that leave the position fixed,
 * sums the images of a test moment under their moment parts, and reads zeros, equalities and
 * whole-number ratios from that sum. The relations are checked against the stabilizer, and further
 * test moments are tried while they do not fit. The marks, factors and sum pattern of the latest
 * call stay in a per-thread record for the accessor.
 */
#include "editor/editor_codes/moment_constraints.h"

#include <algorithm>
#include <cmath>

#include "library/math/array_utilities.h"
#include "library/spacegroups/symop_algebra.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_codes {

namespace {

// Reset at the start of each call, so after an early return it holds a default record and not the
// previous site's relations.
thread_local Moment_Relations last;

// The smallest of the multiplicity and both list lengths, so an operator number from 1 to this
// count can index either list.
int operator_count(const magnetic::Magnetic_Space_Group_Type& g) {
  return std::max(0, std::min({g.Multiplicity, static_cast<int>(g.Operators.size()),
                               static_cast<int>(g.Magnetic_Operators.size())}));
}

// Nearest integer, a half away from zero.
int nearest(double v) { return static_cast<int>(std::lround(v)); }

void write_line(int unit, const std::string& s) { runtime::Write_Record(unit, runtime::Trim_Right(s)); }

}  // namespace

// Refers to the calling thread's own record, which the next call on that thread overwrites.
const Moment_Relations& Last_Moment_Relations() { return last; }

// Changes moment, codes and max_code in place. A codeword's number chooses the parameter, but its
// multiplier only says whether the component is refined; the factor written back comes from the
// site. On a site (a, a, 0), codes (41, 51, 0) become (41, 41, 0) and the second moment component
// takes the value of the first.
void Editor_Get_Moment_Constraints(const std::array<float, 3>& x, std::array<float, 3>& moment,
                                   const magnetic::Magnetic_Space_Group_Type& mgroup, int& max_code,
                                   std::array<float, 3>& codes, const pcr_rules::Site_Stabilizer* stabilizer, int unit) {
  last = Moment_Relations{};
  // Such input is left untouched. The bound on the codes keeps the parameter number below about
  // 2.0e8, within an int.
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
    // A multiplier without a number asks for a new parameter: codes (1, 1, 0) with max_code 12
    // take 13 and 14. max_code is not lowered if the component is later tied or zeroed.
    if (N[i] < 1 && std::fabs(m[i]) > 0.01f) N[i] = ++max_code;
  }
  // Nothing is refined, so the moment keeps its values even where the site would restrict them.
  if (total < 0.01f) return;

  float x1[3];
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(x1, 3));
  const int nops = operator_count(mgroup);
  std::vector<int> ops;
  if (stabilizer && stabilizer->order >= 1) {
    const int n = std::min(stabilizer->order, static_cast<int>(stabilizer->ops.size()));
    for (int j = 0; j < n; ++j) ops.push_back(stabilizer->ops[static_cast<std::size_t>(j)]);
  } else {
    ops.push_back(1);
    const math3d::Vector3<float> p{x1[0], x1[1], x1[2]};
    // An image may differ from the reduced position by a lattice translation, so the neighbouring
    // cells are tried as well. At most one translation can match for each operator, so none is
    // entered twice.
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        for (int k = -1; k <= 1; ++k)
          for (int n = 2; n <= nops; ++n) {
            const auto q = symmetry::Apply_SymOp_To_Point(mgroup.Operators[static_cast<std::size_t>(n - 1)], p);
            if (std::fabs(q[0] + i - p[0]) + std::fabs(q[1] + j - p[1]) + std::fabs(q[2] + k - p[2]) <= 0.001f)
              ops.push_back(n);
          }
  }
  const int order = static_cast<int>(ops.size());

  // The moment parts of the stabilizer's operators (the identity first).
  std::vector<const math3d::Matrix3<int>*> parts;
  std::vector<int> part_entry;
  for (int e = 2; e <= order; ++e) {
    const int n = ops[static_cast<std::size_t>(e - 1)];
    if (n < 1 || n > nops) continue;
    parts.push_back(&mgroup.Magnetic_Operators[static_cast<std::size_t>(n - 1)].Rotation);
    // Keeps the 1-based place in ops, because a skipped entry makes the index in parts differ from
    // it.
    part_entry.push_back(e);
  }
  // The dimension of the moments the site allows: the trace of the average
  // of the moment parts.
  int trace = 3;
  for (const auto* M : parts) trace += (*M)(1, 1) + (*M)(2, 2) + (*M)(3, 3);
  // The average of the moment parts projects onto the allowed moments, so its trace is their
  // dimension. For a fourfold axis with traces 3, 1, -1, 1 the sum is 4, and 4 / 4 leaves one free
  // component.
  const int allowed = trace / (static_cast<int>(parts.size()) + 1);

  // The relations read from the sum of one test moment over the stabilizer.
  // The first test moment decides wherever its sum shows the site's
  // relations; a sum with an accidental equality (the moments (a, -a, c)
  // give (5, -5, 5) for (17, 7, 5)) ties components that the site leaves
  // free, and the next test moment is taken.
  static constexpr std::array<std::array<float, 3>, 4> tests{
      {{17.0f, 7.0f, 5.0f}, {19.0f, 11.0f, 3.0f}, {23.0f, 5.0f, 13.0f}, {29.0f, 13.0f, 7.0f}}};
  const std::array<int, 3> N0 = N;
  const std::array<float, 3> moment0 = moment;
  std::array<std::string, 3> mark;
  std::array<float, 3> q{};
  std::array<float, 3> sum{};
  std::array<int, 3> I{};
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const std::array<float, 3>& u = tests[t];
    // A rejected trial has already overwritten numbers and moments, so each one starts from the
    // saved values.
    N = N0;
    moment = moment0;
    sum = u;
    const bool listing = unit > 0 && t == 0;
    if (listing)
      write_line(unit, runtime::Format_Text("(a,i3)", {" => Magnetic stabilizer without identity, order:", order}));
    for (std::size_t e = 0; e < parts.size(); ++e) {
      const auto& M = *parts[e];
      std::array<float, 3> v{};
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) v[r - 1] += static_cast<float>(M(r, c)) * u[c - 1];
      for (int r = 0; r < 3; ++r) sum[r] += v[r];
      if (listing) {
        const int n = ops[static_cast<std::size_t>(part_entry[e] - 1)];
        std::string line = runtime::Format_Text("(a,i2,a)", {"     Operator ", part_entry[e], ": "});
        line.resize(19, ' ');
        if (static_cast<std::size_t>(n) <= mgroup.Operator_Text.size())
          line += std::string(mgroup.Operator_Text[static_cast<std::size_t>(n - 1)].trimmed());
        if (line.size() < 54) line.resize(54, ' ');
        if (static_cast<std::size_t>(n) <= mgroup.Moment_Operator_Text.size())
          line += std::string(mgroup.Moment_Operator_Text[static_cast<std::size_t>(n - 1)].trimmed());
        write_line(unit, line + runtime::Format_Text("(3f8.1)", {v[0], v[1], v[2]}));
      }
    }
    // Thousandths as integers, so that rounding noise in the sums does not spoil the tests for
    // equality and zero below.
    for (int i = 0; i < 3; ++i) I[i] = nearest(1000.0 * static_cast<double>(sum[i]));
    mark = {"a", "b", "c"};
    q = {1.0f, 1.0f, 1.0f};
    std::array<int, 3> leader{0, 1, 2};
    auto zero = [&](int c) {
      moment[c] = 0.0f;
      N[c] = 0;
      q[c] = 0.0f;
      mark[c] = "0";
    };
    // Component c gives up its own number and value and becomes f times component p.
    auto follow = [&](int c, int p, float f) {
      N[c] = N[p];
      q[c] = f;
      moment[c] = f * moment[p];
      leader[c] = p;
    };
    // Ratio test (p, c), p < c, both sums non-zero.
    auto ratio_test = [&](int p, int c) {
      if (I[p] == 0 || I[c] == 0) return;
      const float r = static_cast<float>(I[p]) / static_cast<float>(I[c]);
      static const char* const letters[3] = {"a", "b", "c"};
      int follower, lead, k;
      float f;
      // The smaller sum leads, so the factor is at least 1 in magnitude. Sums of 34000 and 17000
      // for the first two components give f = 2: the first follows the second and is marked " 2b".
      // A ratio such as 2.43 is no relation.
      if (std::fabs(r) < 1.0f) {
        f = 1.0f / r;
        k = I[c] / I[p];
        follower = c, lead = p;
      } else {
        f = r;
        k = I[p] / I[c];
        follower = p, lead = c;
      }
      if (!(std::fabs(f - static_cast<float>(k)) < 0.01f)) return;
      follow(follower, lead, f);
      for (int i = 0; i < 3; ++i) mark[i] = letters[i];
      mark[follower] = runtime::Format_Text("(i2,a)", {k, letters[lead]});
    };
    const int I1 = I[0], I2 = I[1], I3 = I[2];
    // Equal sums are tied first and tested for zero afterwards; zero() must come last, since it
    // overrides the number, factor and mark that follow() and the pattern have set.
    if (I1 == I2 && I2 == I3) {
      mark = {"a", "a", "a"};
      follow(1, 0, 1.0f);
      follow(2, 0, 1.0f);
      if (I1 == 0) zero(0), zero(1), zero(2);
    } else if (I1 == I2) {
      mark = {"a", "a", "c"};
      follow(1, 0, 1.0f);
      if (I1 == 0) {
        zero(0), zero(1);
      } else if (I3 == 0) {
        zero(2);
      } else if (I3 == -I1) {
        follow(2, 0, -1.0f);
        mark[2] = "-a";
      }
    } else if (I1 == I3) {
      mark = {"a", "b", "a"};
      follow(2, 0, 1.0f);
      if (I1 == 0) {
        zero(0), zero(2);
      } else if (I2 == 0) {
        zero(1);
      } else if (I2 == -I1) {
        follow(1, 0, -1.0f);
        mark[1] = "-a";
      }
    } else if (I2 == I3) {
      mark = {"a", "b", "b"};
      follow(2, 1, 1.0f);
      if (I2 == 0) {
        zero(1), zero(2);
      } else if (I1 == 0) {
        zero(0);
      } else if (I1 == -I2) {
        follow(0, 1, -1.0f);
        mark[0] = "-b";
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
      // On a site without restrictions the first test moment keeps its ratios 17/7, 17/5 and 7/5,
      // none near a whole number, so all three components stay free.
      ratio_test(0, 1);
      ratio_test(0, 2);
      ratio_test(1, 2);
    }
    // The relations hold when their free directions are as many as the site
    // allows and each is left unchanged by every moment part.
    int free = 0;
    bool invariant = true;
    for (int l = 0; l < 3; ++l) {
      // Only a component that leads itself and is not zero counts as a free direction.
      if (leader[l] != l || q[l] == 0.0f) continue;
      ++free;
      std::array<float, 3> v{};
      // A component reaches its parameter through its own factor alone (its
      // codeword), so a component that follows a follower fails the test.
      for (int c = 0; c < 3; ++c) {
        int top = c;
        for (int hops = 0; hops < 3 && leader[top] != top; ++hops) top = leader[top];
        if (top == l && q[c] != 0.0f) v[c] = q[c];
      }
      for (const auto* M : parts)
        for (int r = 1; r <= 3; ++r) {
          float w = 0.0f;
          for (int c = 1; c <= 3; ++c) w += static_cast<float>((*M)(r, c)) * v[c - 1];
          if (std::fabs(w - v[r - 1]) > 1.0e-3f) invariant = false;
        }
    }
    // For the allowed moments (a, -a, c) the first trial finds one free direction where two are
    // allowed. The second sums to (8, -8, 6), which ties only the first two components, and is
    // accepted. If no trial passes, the relations of the fourth stand.
    if (free == allowed && invariant) break;
  }

  for (int i = 0; i < 3; ++i) {
    // The factor is tested besides the mark because a successful ratio test rewrites all three
    // marks, while a zeroed component keeps its factor 0.
    if (std::fabs(m[i]) < 0.01f || mark[i] == "0" || q[i] == 0.0f) {
      codes[i] = 0.0f;
      continue;
    }
    // The sign of the factor becomes the sign of the whole codeword: number 4 with factor -1 gives
    // -41, with factor 2 it gives 42.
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
    // The sum belongs to the last test moment tried, whereas the operator lines above it were
    // written for the first.
    write_line(unit, runtime::Format_Text("(a,3f12.4)", {"     Moment_TOT vector    : ", sum[0], sum[1], sum[2]}));
  }
}

}  // namespace qv::editor_codes
