/*
 * Finds which components of a symmetric tensor must vanish or follow another one at a given site,
 * and imposes this on the values, refinement codes and multipliers. A fixed test tensor is summed
 * over the rotations of the site's stabilizer; the relations left in the sum, read by classify()
 * as integers, select a pattern that is then applied to the caller's tensor. The counter belongs
 * to the caller and carries the last code number given from one call to the next.
 */
#include "library/atoms/site_tensor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::atoms {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Components 1..6 as (row, column) of the 3x3 tensor, 0-based.
constexpr int Row[6] = {0, 1, 2, 0, 0, 1};
// Read in pairs with Row this gives 11, 22, 33, 12, 13, 23, the order in which classify() unpacks
// its argument; both must agree.
constexpr int Col[6] = {0, 1, 2, 1, 2, 2};

// The case table's result: one letter per component and the multipliers.
struct Constraint {
  // Letter number k of the alphabet names component k as leader, and '0' marks a component forced
  // to zero. In "aaca00" component 4 follows component 1 and components 5 and 6 vanish.
  const char* letters;
  // Factor on the leader's value: 1 for a leader itself, 0 beside a '0' letter.
  std::array<float, 6> mult;
};

int half(int x) { return x / 2; }  // truncated toward zero

// The relations of the symmetrised test tensor, T = nint(1000 Tensor_TOT),
// first match within the row group of the diagonal pattern.
Constraint classify(const std::array<int, 6>& t) {
  // Order matters throughout. Zero patterns precede the equalities, since 0 == 0 would otherwise
  // keep components that must vanish, and the half relations precede the general ones that would
  // also accept them. "abcdef" leaves all six components independent.
  const int t11 = t[0], t22 = t[1], t33 = t[2], t12 = t[3], t13 = t[4], t23 = t[5];
  if (t11 == t22 && t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (t12 != 0 && std::abs(t13) == std::abs(t12) && std::abs(t23) == std::abs(t12))
      return {"aaaddd", {1, 1, 1, 1, t13 == t12 ? 1.0f : -1.0f, t23 == t12 ? 1.0f : -1.0f}};
    return {"abcdef", {1, 1, 1, 1, 1, 1}};
  }
  if (t11 == t22) {
    if (t13 == 0 && t23 == 0 && t12 == 0) return {"aac000", {1, 1, 1, 0, 0, 0}};
    // A threefold axis along z on hexagonal axes sums to 46000, 46000, 33000, 23000, 0, 0. As
    // 23000 is half of 46000, component 4 is tied to component 1 with factor 0.5.
    if (t13 == 0 && t23 == 0 && t12 == half(t11)) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return {"aacd00", {1, 1, 1, 1, 0, 0}};
    if (t23 == t13) return {"aacdee", {1, 1, 1, 1, 1, 1}};
    if (t23 == -t13) return {"aacdee", {1, 1, 1, 1, 1, -1}};
    return {"abcdef", {1, 1, 1, 1, 1, 1}};
  }
  if (t11 == t33) {
    if (t12 == 0 && t23 == 0 && t13 == 0) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t23 == 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (t23 == t12) return {"abaded", {1, 1, 1, 1, 1, 1}};
    if (t23 == -t12) return {"abaded", {1, 1, 1, 1, 1, -1}};
    return {"abcdef", {1, 1, 1, 1, 1, 1}};
  }
  if (t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t13 == 0) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (t13 == t12) return {"abbddf", {1, 1, 1, 1, 1, 1}};
    if (t13 == -t12) return {"abbddf", {1, 1, 1, 1, -1, 1}};
    return {"abcdef", {1, 1, 1, 1, 1, 1}};
  }
  if (t12 == 0 && t13 == 0 && t23 == 0) return {"abc000", {1, 1, 1, 0, 0, 0}};
  if (t12 == 0 && t13 == 0) return {"abc00f", {1, 1, 1, 0, 0, 1}};
  if (t12 == 0 && t23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
  if (t12 == 0) return {"abcdef", {1, 1, 1, 1, 1, 1}};
  if (t13 == 0 && t23 == 0 && t12 == half(t11)) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0 && t12 == half(t22)) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0) return {"abcd00", {1, 1, 1, 1, 0, 0}};
  if (t12 == half(t11) && t13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
  if (t12 == half(t11) && t23 == half(t13)) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  if (t12 == half(t22) && t23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
  if (t12 == half(t22) && t13 == half(t23)) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
  return {"abcdef", {1, 1, 1, 1, 1, 1}};
}

// The refusal message for a given stabilizer, or "" when it can be used.
std::string stabilizer_fault(int n, std::span<const int> ops, const symmetry::SpaceGroup_Type& sg) {
  const std::string head = "Constrain_Site_Tensor: ";
  if (n < 0 || n > Max_Stabilizer_Ops) return head + std::to_string(n) + " stabilizer operators: at most 48";
  if (static_cast<std::size_t>(n) > ops.size())
    return head + std::to_string(n) + " stabilizer operators but " + std::to_string(ops.size()) + " numbers given";
  // Operator numbers must lie within both the multiplicity and the operators held, because they
  // index sg.Ops later. A negative multiplicity counts as 0, so any number is then refused.
  const int n_ops = static_cast<int>(std::min(sg.Ops.size(), static_cast<std::size_t>(std::max(sg.Multiplicity, 0))));
  for (int i = 0; i < n; ++i)
    if (ops[static_cast<std::size_t>(i)] < 1 || ops[static_cast<std::size_t>(i)] > n_ops)
      return head + "stabilizer operator " + std::to_string(ops[static_cast<std::size_t>(i)]) + " is not in 1.." +
             std::to_string(n_ops);
  return {};
}

}  // namespace

void Constrain_Site_Tensor(const Vector3& site, Tensor6& tens_val, const symmetry::SpaceGroup_Type& sg, int& counter,
                           Int6& codes, Tensor6& multipliers, std::optional<int> n_stab,
                           std::optional<std::span<const int>> stab_ops, std::optional<int> unit) {
  // The stabilizer: as given, or that of the site.
  std::vector<int> ops;
  // Both optional arguments are needed; with only one of them the stabilizer is worked out from
  // the site. A refusal returns before the counter, codes, multipliers or values are touched.
  if (n_stab && stab_ops) {
    const std::string fault = stabilizer_fault(*n_stab, *stab_ops, sg);
    if (!fault.empty()) {
      lib::Set_Error(Atoms_Error_State, fault);
      return;
    }
    ops.assign(stab_ops->begin(), stab_ops->begin() + *n_stab);
  } else {
    int order = 0;
    std::vector<symmetry::Point> translations;
    symmetry::Find_Site_Stabilizer(site, sg, order, ops, translations);
    ops.resize(static_cast<std::size_t>(std::clamp(order, 0, Max_Stabilizer_Ops)));
  }

  // Codes, handled as reals: new numbers for refined components without one.
  std::array<float, 6> code{};
  for (int c = 0; c < 6; ++c) {
    code[c] = static_cast<float>(codes[c]);
    // With counter 12, an uncoded component whose multiplier is 1 gets 13. A component with a
    // negligible multiplier keeps its code, so an unrefined leader passes no new number to its
    // followers.
    if (codes[c] < 1 && std::fabs(multipliers[c]) > 0.01f) code[c] = static_cast<float>(++counter);
  }

  // Tensor_TOT = A + sum over operators 2..n of R A R^T.
  const Matrix a = {{{17, 7, 3}, {7, 13, 5}, {3, 5, 11}}};
  // The sum starts with A as the share of the first operator, which the loop skips. A has six
  // different entries: with the identity alone, t is 17000, 13000, 11000, 7000, 3000, 5000 and the
  // pattern is "abcdef".
  Matrix tot = a;
  for (std::size_t s = 1; s < ops.size(); ++s) {
    const auto& r = sg.Ops[static_cast<std::size_t>(ops[s] - 1)].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) v += r(i + 1, k + 1) * a[k][l] * r(j + 1, l + 1);
        // Each term is built from a, not from the growing tot. For a twofold axis along z the
        // second term flips the signs of 13 and 23, giving diagonal 34, 26, 22, then 14, 0, 0:
        // pattern "abcd00".
        tot[i][j] += v;
      }
  }
  std::array<int, 6> t{};
  // Rounded thousandths allow the exact integer comparisons that classify() makes.
  for (int c = 0; c < 6; ++c) t[c] = static_cast<int>(std::lround(1000.0 * tot[Row[c]][Col[c]]));

  const Constraint rule = classify(t);
  const Tensor6 value = tens_val;
  const std::array<float, 6> leader_code = code;
  for (int c = 0; c < 6; ++c) {
    const char letter = rule.letters[c];
    multipliers[c] = rule.mult[c];
    if (letter == '0') {
      tens_val[c] = 0.0f;
      code[c] = 0.0f;
      continue;
    }
    const int leader = letter - 'a';
    if (leader != c) {
      // A follower loses its own value and number. From zero codes, multipliers 1 and counter 0,
      // the pattern "aac000" turns 1..6 into 1, 1, 3, 0, 0, 0, while the counter stays at 6.
      tens_val[c] = rule.mult[c] * value[leader];
      code[c] = leader_code[leader];
    }
  }
  for (int c = 0; c < 6; ++c)
    codes[c] = rule.letters[c] == '0' || std::fabs(multipliers[c]) < 0.01f ? 0 : static_cast<int>(std::lround(code[c]));

  if (unit) {
    runtime::Write_Formatted(*unit, "(a,6i5)", {"     Codes on TensVal       :  ", codes[0], codes[1], codes[2], codes[3],
                                                codes[4], codes[5]});
    const std::string letters(rule.letters, 6);
    runtime::Write_Formatted(*unit, "(a,6(a1,1x),6f7.3)",
                             {"     Codes and multipliers:  ", letters.substr(0, 1), letters.substr(1, 1),
                              letters.substr(2, 1), letters.substr(3, 1), letters.substr(4, 1), letters.substr(5, 1),
                              multipliers[0], multipliers[1], multipliers[2], multipliers[3], multipliers[4],
                              multipliers[5]});
    runtime::Write_Formatted(*unit, "(a)", {"     Tensor_TOT matrix:  "});
    for (int i = 0; i < 3; ++i)
      runtime::Write_Formatted(*unit, "(22x,3f12.4)",
                               {static_cast<float>(tot[i][0]), static_cast<float>(tot[i][1]), static_cast<float>(tot[i][2])});
  }
}

}  // namespace qv::atoms
