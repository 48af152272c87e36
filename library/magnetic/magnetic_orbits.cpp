/*
 * Generates the images of a site under a magnetic group, finds the operators that leave the site
 * in place, and adapts a moment and its refinement codes to what the site symmetry allows. Both
 * orbit functions share one walk, which keeps a single image per position modulo whole cells. The
 * constraint function takes the caller's stabilizer or finds one, sums a test moment over it and
 * reads the relations between components from that sum. Operator numbers count from 1, and number
 * 1 is taken to be the identity.
 */
#include "library/magnetic/magnetic_orbits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "library/math/array_utilities.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symop_algebra.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic {

namespace {

using V3 = math3d::Vector3<float>;

V3 reduced(const V3& v) {
  V3 w{};
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(v.data(), 3), lib::Vector_View<float>(w.data(), 3));
  return w;
}

V3 difference(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Matrix indices start at 1 and vector indices at 0; r must start at zero because the products are
// added into it.
V3 times(const math3d::Matrix3<int>& m, const V3& v) {
  V3 r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[static_cast<std::size_t>(i - 1)] += static_cast<float>(m(i, j)) * v[static_cast<std::size_t>(j - 1)];
  return r;
}

int operator_count(const Magnetic_Space_Group_Type& g) {
  // Never past the arrays the record holds.
  const int n = std::min({g.Multiplicity, static_cast<int>(g.Operators.size()),
                          static_cast<int>(g.Magnetic_Operators.size())});
  return std::max(n, 0);
}

// The shared orbit walk; `moment` null for positions alone.
void orbit(const V3& x, const V3* moment, const Magnetic_Space_Group_Type& g, int& count, std::vector<V3>& points,
           std::vector<V3>* moments, std::vector<int>* ops) {
  // When `moments` is given, `moment` must be too, as it is dereferenced without a test.
  const int n = operator_count(g);
  // The first point is the position exactly as given, not reduced into the cell, so an orbit has
  // at least one point even if the group holds no operators.
  points.assign(1, x);
  if (moments) moments->assign(1, *moment);
  if (ops) ops->assign(1, 1);
  for (int j = 2; j <= n; ++j) {
    const auto& op = g.Operators[static_cast<std::size_t>(j - 1)];
    const V3 image = reduced(symmetry::Apply_SymOp_To_Point(op, x));
    bool repeated = false;
    for (const V3& p : points) {
      // With "P" just whole-cell shifts count as the same point, so copies made by a lattice
      // centring, such as x and x + (1/2,1/2,1/2), are listed separately.
      if (symmetry::Test_Lattice_Translation(difference(p, image), "P")) {
        repeated = true;
        break;
      }
    }
    if (repeated) continue;
    points.push_back(image);
    // The first operator to reach a position fixes its moment; later ones landing there are
    // skipped without comparing theirs. The input moment should therefore already obey the site
    // symmetry.
    if (moments) moments->push_back(times(g.Magnetic_Operators[static_cast<std::size_t>(j - 1)].Rotation, *moment));
    if (ops) ops->push_back(j);
  }
  count = static_cast<int>(points.size());
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

}  // namespace

void Calc_Magnetic_Position_Orbit(const V3& position, const Magnetic_Space_Group_Type& group, int& count,
                                  std::vector<V3>& positions, std::vector<int>* operators) {
  orbit(position, nullptr, group, count, positions, nullptr, operators);
}

void Calc_Magnetic_Orbit(const V3& position, const V3& moment, const Magnetic_Space_Group_Type& group, int& count,
                         std::vector<V3>& positions, std::vector<V3>& moments, std::vector<int>* operators) {
  orbit(position, &moment, group, count, positions, &moments, operators);
}

void Find_Magnetic_Site_Stabilizer(const V3& position, const Magnetic_Space_Group_Type& group, int& order,
                                   std::vector<int>& operators, std::vector<V3>& translations) {
  const int n = operator_count(group);
  // The identity is entered without a test, so the order is at least 1 and the first translation
  // is null.
  operators.assign(1, 1);
  translations.assign(1, V3{0.0f, 0.0f, 0.0f});
  // The whole-cell translation that brings the image back is the nearest
  // integer vector, whatever its size: in a setting with larger matrix
  // elements (a,a+b,c; -b,a-b,c) an image can lie two or more cells away.
  struct Found {
    std::array<int, 3> t;
    int j;
  };
  std::vector<Found> found;
  for (int j = 2; j <= n; ++j) {
    // The image is left unreduced because the translation sought is the one that carries it back
    // to the position as given.
    const V3 image = symmetry::Apply_SymOp_To_Point(group.Operators[static_cast<std::size_t>(j - 1)], position);
    std::array<int, 3> t{};
    float e = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
      const float d = image[i] - position[i];
      // Keeps infinite, undefined or huge differences away from the conversion to int; e = 1 then
      // makes the test below reject the operator.
      if (!std::isfinite(d) || std::fabs(d) > 1.0e6f) {
        e = 1.0f;
        break;
      }
      // An image at -0.25 for a position at 0.75 gives d = -1 and t = 1, which leaves no
      // remainder.
      t[i] = -static_cast<int>(std::lround(d));
      e += std::fabs(d + static_cast<float>(t[i]));
    }
    // The limit applies to the sum over the three axes: remainders of 0.0004 on each add up to
    // 0.0012 and the operator is refused.
    if (e > 0.001f) continue;
    found.push_back({t, j});
  }
  // Orders by translation, first component first, so operator numbers after the identity need not
  // ascend. The stable sort keeps them ascending among equal translations.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.t < b.t; });
  for (const Found& f : found) {
    operators.push_back(f.j);
    translations.push_back({static_cast<float>(f.t[0]), static_cast<float>(f.t[1]), static_cast<float>(f.t[2])});
  }
  order = static_cast<int>(operators.size());
}

void Get_Moment_Constraints(const V3& position, V3& moment, const Magnetic_Space_Group_Type& group, int& counter,
                            V3& codes, const int* order, std::span<const int> operators,
                            std::span<const V3> translations, std::optional<int> unit) {
  std::array<int, 3> p{};
  std::array<float, 3> m{};
  float total = 0.0f;
  for (std::size_t i = 0; i < 3; ++i) {
    const float c = codes[i];
    // A code holds a parameter number times ten plus a multiplier, with one sign for both: -121.0
    // gives number 12 and multiplier -1.
    p[i] = static_cast<int>(std::fabs(c) / 10.0f);
    m[i] = std::fmod(c, 10.0f);
    total += std::fabs(c);
    // A multiplier without a parameter number asks for a new one. Numbers are handed out before
    // the symmetry is applied, so codes (1,1,1) raise the counter by 3 even if the site ties the
    // components together.
    if (p[i] < 1 && std::fabs(m[i]) > 0.01f) p[i] = ++counter;
  }
  // With no codes set there is nothing to constrain: the moment and the codes stay as they are and
  // nothing is printed.
  if (total < 0.01f) return;

  const V3 x = reduced(position);
  std::vector<int> stab_ops;
  // The caller's stabilizer is used when both lists are at least `order` long; otherwise it is
  // worked out here. The translations serve for this length test alone. The first entry must be
  // the identity, since the loops below start at the second.
  if (order && *order >= 1 && operators.size() >= static_cast<std::size_t>(*order) &&
      translations.size() >= static_cast<std::size_t>(*order)) {
    stab_ops.assign(operators.begin(), operators.begin() + *order);
  } else {
    int k = 0;
    std::vector<V3> t;
    Find_Magnetic_Site_Stabilizer(x, group, k, stab_ops, t);
  }
  const int n_stab = static_cast<int>(stab_ops.size());

  runtime::Record_Writer out{unit.value_or(6)};
  // The dimension of the moments the site allows: the trace of the average
  // of the moment parts of its stabilizer.
  int trace = 3, parts = 1;
  for (int k = 2; k <= n_stab; ++k) {
    const int j = stab_ops[static_cast<std::size_t>(k - 1)];
    if (j < 1 || j > operator_count(group)) continue;
    const auto& R = group.Magnetic_Operators[static_cast<std::size_t>(j - 1)].Rotation;
    trace += R(1, 1) + R(2, 2) + R(3, 3);
    ++parts;
  }
  // For a group of operators the average is a projection, and its trace is the dimension of the
  // allowed space. The identity with diag(-1,1,-1) gives (3 - 1) / 2 = 1, a moment along the
  // second axis.
  const int allowed = trace / parts;
  // The derivation can run several times and overwrites p and moment, so each run starts again
  // from these copies.
  const std::array<int, 3> p0 = p;
  const V3 moment0 = moment;
  std::array<std::string, 3> label;
  std::array<float, 3> f{};
  V3 sum{};
  // The relations read from the sum of a test moment over the stabilizer.
  const auto derive = [&](const V3& s, bool listing) {
    p = p0;
    moment = moment0;
    label = {"a", "b", "c"};
    f = {1.0f, 1.0f, 1.0f};
    // Starting from the test moment itself counts the identity, which the loop skips.
    sum = s;
    if (unit && listing) out.formatted("(a,i3)", {" => Magnetic stabilizer without identity, order:", n_stab});
    for (int k = 2; k <= n_stab; ++k) {
      const int j = stab_ops[static_cast<std::size_t>(k - 1)];
      if (j < 1 || j > operator_count(group)) continue;  // an index the group does not hold adds nothing
      const V3 v = times(group.Magnetic_Operators[static_cast<std::size_t>(j - 1)].Rotation, s);
      for (std::size_t i = 0; i < 3; ++i) sum[i] += v[i];
      if (unit && listing) {
        std::string line = runtime::Format_Text("(a,i2,a)", {"     Operator ", k, ": "});
        line.resize(19, ' ');
        if (static_cast<std::size_t>(j) <= group.Operator_Text.size())
          line += trimmed(group.Operator_Text[static_cast<std::size_t>(j - 1)].view());
        if (line.size() < 54) line.resize(54, ' ');
        if (static_cast<std::size_t>(j) <= group.Moment_Operator_Text.size())
          line += trimmed(group.Moment_Operator_Text[static_cast<std::size_t>(j - 1)].view());
        out.formatted("(a,3f8.1)", {line, v[0], v[1], v[2]});
      }
    }

    std::array<int, 3> N{};
    // Rounding to thousandths as integers lets the comparisons below test equality and zero
    // exactly.
    for (std::size_t i = 0; i < 3; ++i) N[i] = static_cast<int>(std::lround(1000.0 * static_cast<double>(sum[i])));
    auto zero = [&](std::size_t i) {
      p[i] = 0;
      f[i] = 0.0f;
      moment[i] = 0.0f;
      label[i] = "0";
    };
    const int N1 = N[0], N2 = N[1], N3 = N[2];
    // A threefold axis that cycles the components turns (17,7,5) into (5,17,7) and (7,5,17); the
    // sum (29,29,29) leaves one free component. A zero sum means that the site allows no moment.
    if (N1 == N2 && N2 == N3) {
      label = {"a", "a", "a"};
      p[1] = p[2] = p[0];
      if (N1 == 0) {
        zero(0), zero(1), zero(2);
      } else {
        moment[1] = moment[2] = moment[0];
      }
    } else if (N1 == N2) {
      // An operator taking (a,b,c) to (b,a,-c) gives (17,7,5) + (7,17,-5) = (24,24,0): the first
      // two share a parameter and the third is fixed at zero.
      label = {"a", "a", "c"};
      p[1] = p[0];
      if (N1 == 0) {
        zero(0), zero(1);
      } else {
        moment[1] = moment[0];
        if (N3 == 0) {
          zero(2);
        } else if (N3 == -N1) {
          p[2] = p[0], f[2] = -1.0f, moment[2] = -moment[0], label = {"a", "a", "-a"};
        }
      }
    } else if (N1 == N3) {
      label = {"a", "b", "a"};
      p[2] = p[0];
      if (N1 == 0) {
        zero(0), zero(2);
      } else {
        moment[2] = moment[0];
        if (N2 == 0) {
          zero(1);
        } else if (N2 == -N1) {
          p[1] = p[0], f[1] = -1.0f, moment[1] = -moment[0], label = {"a", "-a", "a"};
        }
      }
    } else if (N2 == N3) {
      label = {"a", "b", "b"};
      p[2] = p[1];
      if (N2 == 0) {
        zero(1), zero(2);
      } else {
        moment[2] = moment[1];
        if (N1 == 0) {
          zero(0);
        } else if (N1 == -N2) {
          p[0] = p[1], f[0] = -1.0f, moment[0] = -moment[1], label = {"-b", "b", "b"};
        }
      }
    } else {
      // No two sums are equal here, so at most one of them is zero.
      for (std::size_t i = 0; i < 3; ++i)
        if (N[i] == 0) zero(i);
      static constexpr std::array<std::array<std::size_t, 2>, 3> pairs{{{0, 1}, {0, 2}, {1, 2}}};
      static constexpr std::array<const char*, 3> letters{"a", "b", "c"};
      for (const auto& pr : pairs) {
        const std::size_t i = pr[0], j = pr[1];
        if (N[i] == 0 || N[j] == 0) continue;
        const float r = static_cast<float>(N[i]) / static_cast<float>(N[j]);
        // the follower, the leader, the ratio and its integer
        std::size_t fol = i, lead = j;
        float ratio = r;
        int q = N[i] / N[j];
        // The component with the larger sum follows the smaller, which keeps the ratio at 1 or
        // more in size. Sums of 17 and 34 give r = 0.5, so the second follows the first with ratio
        // 2.
        if (std::fabs(r) < 1.0f) {
          fol = j, lead = i, ratio = 1.0f / r, q = N[j] / N[i];
        }
        // Components are tied when the ratio is close to a whole number; sums such as 24 and 17
        // leave both free.
        if (std::fabs(ratio - static_cast<float>(q)) >= 0.01f) continue;
        p[fol] = p[lead];
        f[fol] = ratio;
        moment[fol] = ratio * moment[lead];
        // all three labels back to the defaults (a zero component keeps p 0
        // and f 0, so its code stays 0)
        for (std::size_t k = 0; k < 3; ++k) label[k] = letters[k];
        label[fol] = runtime::Format_Text("(i2)", {q}) + letters[lead];
      }
    }
  };
  // A sum with an accidental equality (the moments (a, -a, c) give
  // (5, -5, 5) for (17, 7, 5)) ties components the site leaves free: when
  // the relations leave fewer free components than the site allows, the
  // next test moment is taken.
  static constexpr std::array<V3, 4> tests{
      {{17.0f, 7.0f, 5.0f}, {19.0f, 11.0f, 3.0f}, {23.0f, 5.0f, 13.0f}, {29.0f, 13.0f, 7.0f}}};
  // Operator lines are printed for the first test moment alone, so later attempts do not repeat
  // the listing.
  for (std::size_t t = 0; t < tests.size(); ++t) {
    derive(tests[t], t == 0);
    // The free components keep their own letter.
    static constexpr std::array<const char*, 3> own{"a", "b", "c"};
    int free = 0;
    for (std::size_t i = 0; i < 3; ++i) free += label[i] == own[i] ? 1 : 0;
    if (free >= allowed) break;
    // If no test moment leaves enough free components, the relations of the first one stand.
    if (t + 1 == tests.size()) derive(tests[0], false);
  }

  for (std::size_t i = 0; i < 3; ++i) {
    // A component whose incoming multiplier was zero stays fixed, even when its relation gave it a
    // parameter number.
    if (std::fabs(m[i]) < 0.01f || label[i] == "0") {
      codes[i] = 0.0f;
      continue;
    }
    // The sign is negative if either the incoming multiplier or the relation is negative, not
    // their product. A code of -121.0 with relation -1 thus comes back as -121.0 when the function
    // runs again on its own result.
    const float g = m[i] < 0.0f ? -1.0f : (f[i] < 0.0f ? -1.0f : 1.0f);
    // Parameter 12 with ratio 2 gives 122.0. The relation supplies the size of the multiplier; the
    // size that came in is not carried over.
    codes[i] = g * (10.0f * static_cast<float>(std::abs(p[i])) + std::fabs(f[i]));
    if (codes[i] == 0.0f) codes[i] = 0.0f;  // no negative zero
  }

  // The sum and multipliers shown belong to the last derivation, while the operator lines above
  // come from the first test moment, so the two need not add up.
  if (unit) {
    out.formatted("(a,3f10.4)", {"     Codes on Moments     : ", codes[0], codes[1], codes[2]});
    std::string labels;
    for (const auto& l : label) labels += l + " ";
    out.formatted("(a,a,3f7.3)", {"     Codes and multipliers: ", labels, f[0], f[1], f[2]});
    out.formatted("(a,3f12.4)", {"     Moment_TOT vector    : ", sum[0], sum[1], sum[2]});
  }
}

}  // namespace qv::magnetic
