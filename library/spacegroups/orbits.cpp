#include "library/spacegroups/orbits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/vocabulary.h"

namespace qv::symmetry {
namespace {

// Multiplicities are counted at this Math_Tolerance: a position within
// 0.001 of a special one counts as special.
constexpr float Multiplicity_Tolerance = 0.001f;

// Sets Math_Tolerance for a scope and gives the caller's value back.
class Tolerance_Guard {
 public:
  explicit Tolerance_Guard(float t) : saved_(math::Math_Tolerance) { math::Set_Math_Tolerance(t); }
  ~Tolerance_Guard() { math::Set_Math_Tolerance(saved_); }
  Tolerance_Guard(const Tolerance_Guard&) = delete;
  Tolerance_Guard& operator=(const Tolerance_Guard&) = delete;

 private:
  float saved_;
};

Point reduced(Point v) {
  math::Reduce_Modulo_Lattice(v, v);
  return v;
}

Point difference(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The whole number nearest d, halves to even, for |d| < 2^51: the value of
// std::nearbyint in the default rounding mode without a call (a zero may
// come out +0.0 where nearbyint gives -0.0).
double nearest_whole(double d) {
  constexpr double shift = 6755399441055744.0;  // 1.5 x 2^52
  return (d + shift) - shift;
}

// Operators read: Multiplicity, as far as Ops holds them.
int n_ops(const SpaceGroup_Type& g) { return std::min(g.Multiplicity, static_cast<int>(g.Ops.size())); }

// A lattice translation of the lattice named by `letter`; for Z, of the
// group's own centring vectors (not those of the lattice built last).
bool is_lattice_translation(const Point& v, std::string_view letter, const SpaceGroup_Type& g) {
  if (runtime::Text_Equal(letter, "Z")) {
    if (Test_Lattice_Translation(v, "P")) return true;
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(g.Num_Lattice_Points, 0)),
                                   g.Centring_Vectors.size());
    return Test_Lattice_Translation(v, std::span<const Point>(g.Centring_Vectors.data(), n));
  }
  return Test_Lattice_Translation(v, letter);
}

// Number of distinct images modulo the lattice named by `letter`, listed in
// `list`: x as given, then the images reduced into the cell.
int count_images(const Point& x, const SpaceGroup_Type& g, std::string_view letter, std::vector<Point>& list) {
  list.assign(1, x);
  for (int k = 2; k <= n_ops(g); ++k) {
    const Point y = reduced(Apply_SymOp_To_Point(g.Ops[static_cast<std::size_t>(k - 1)], x));
    bool known = false;
    for (const Point& p : list)
      if (is_lattice_translation(difference(p, y), letter, g)) {
        known = true;
        break;
      }
    if (!known) list.push_back(y);
  }
  return static_cast<int>(list.size());
}

}  // namespace

int Count_Position_Multiplicity(const Point& x, const SpaceGroup_Type& group) {
  if (group.Multiplicity < 2) return group.Num_Lattice_Points;
  const Tolerance_Guard guard(Multiplicity_Tolerance);
  std::vector<Point> list;
  return count_images(x, group, group.Bravais_Letter.view(), list) * group.Num_Lattice_Points;
}

float Position_Occupancy_Factor(const Point& x, const SpaceGroup_Type& group) {
  if (group.Multiplicity <= 0) {
    lib::Set_Error(Symmetry_Error_State, " The group has no operators");
    return 0.0f;
  }
  return static_cast<float>(Count_Position_Multiplicity(x, group)) / static_cast<float>(group.Multiplicity);
}

void Build_Orbit(const Point& x, const SpaceGroup_Type& group, int& multiplicity, std::vector<Point>& orbit,
                 std::vector<int>* pointers, Orbit_Switches switches) {
  // Duplicates are images that differ by a translation of both the group's
  // lattice and the chosen one: whole cells by default.
  const std::string_view group_letter = group.Bravais_Letter.view();
  const std::string_view chosen = switches.lattice ? group_letter : std::string_view("P");
  orbit.assign(1, x);
  if (pointers) pointers->assign(1, 1);
  for (int k = 2; k <= n_ops(group); ++k) {
    Point y = Apply_SymOp_To_Point(group.Ops[static_cast<std::size_t>(k - 1)], x);
    if (!switches.no_reduction) y = reduced(y);
    bool known = false;
    for (const Point& p : orbit) {
      const Point d = difference(p, y);
      if (is_lattice_translation(d, group_letter, group) && is_lattice_translation(d, chosen, group)) {
        known = true;
        break;
      }
    }
    if (known) continue;
    orbit.push_back(y);
    if (pointers) pointers->push_back(k);
  }
  if (switches.shift)
    for (Point& p : orbit)
      for (float& c : p)
        if (c >= 0.5f) c -= 1.0f;
  multiplicity = static_cast<int>(orbit.size());
}

void Find_Site_Stabilizer(const Point& x, const SpaceGroup_Type& group, int& order, std::vector<int>& pointers,
                          std::vector<Point>& translations) {
  pointers.assign(1, 1);
  translations.assign(1, Point{});
  // The translation that brings an image y back onto x is the whole-cell
  // vector nearest x - y, whatever its size: a site given outside the cell
  // ("1/2,1,0", or x = 2.5 in P -1) keeps every operator that fixes it. An
  // operator fixes x when that vector leaves a summed deviation within
  // 0.0004. The list is grouped by translation, i slowest, operators in
  // order within one: for translations of -1, 0 and 1 the order of a loop
  // over the 27 cells around x.
  struct Hit {
    std::array<long, 3> t;
    int m;
  };
  std::vector<Hit> hits;
  // Operator m fixes x: component by component, each image component summed
  // as Apply_SymOp_To_Point sums it. The summed deviation only grows, so an
  // operator is passed over as soon as it exceeds the bound.
  auto test = [&](int m) {
    const Symmetry_Operator_Type& op = group.Ops[static_cast<std::size_t>(m - 1)];
    Hit h{{}, m};
    float dev = 0.0f;
    for (int c = 0; c < 3; ++c) {
      const std::size_t k = static_cast<std::size_t>(c);
      float y = 0.0f;
      for (int j = 1; j <= 3; ++j) y += static_cast<float>(op.Rotation(c + 1, j)) * x[static_cast<std::size_t>(j - 1)];
      y += op.Translation[k];
      const double d = static_cast<double>(x[k]) - y;
      // A translation beyond any cell a site can be given in has no whole
      // vector in single precision: no operator is found there.
      if (!(std::fabs(d) < 1.0e6)) return;
      const double t = nearest_whole(d);
      h.t[k] = static_cast<long>(t);
      dev += std::fabs(static_cast<float>(d - t));
      if (!(dev <= 0.0004f)) return;
    }
    hits.push_back(h);
  };
  const int nops = n_ops(group);
  for (int m = 2; m <= nops; ++m) test(m);
  // Stable order by translation (few hits: insertion).
  for (std::size_t i = 1; i < hits.size(); ++i) {
    const Hit h = hits[i];
    std::size_t j = i;
    for (; j > 0 && h.t < hits[j - 1].t; --j) hits[j] = hits[j - 1];
    hits[j] = h;
  }
  for (const Hit& h : hits) {
    pointers.push_back(h.m);
    translations.push_back({static_cast<float>(h.t[0]), static_cast<float>(h.t[1]), static_cast<float>(h.t[2])});
  }
  order = static_cast<int>(pointers.size());
}

void Build_Split_Orbit(const Point& x, const SpaceGroup_Type& group, std::span<const int> subgroup_ops,
                       int& multiplicity, std::vector<Point>& orbit, std::vector<int>& marks, bool primitive) {
  const std::string_view letter = primitive ? std::string_view("P") : group.Bravais_Letter.view();
  multiplicity = count_images(x, group, letter, orbit);
  marks.assign(orbit.size(), 0);
  const std::size_t n_list = std::min(subgroup_ops.size(), static_cast<std::size_t>(std::max(group.Multiplicity, 0)));
  int s = 1;
  for (std::size_t i = 0; i < orbit.size(); ++i) {
    if (marks[i] != 0) continue;
    const Point z = orbit[i];
    for (std::size_t e = 0; e < n_list && subgroup_ops[e] != 0; ++e) {
      const int op = subgroup_ops[e];
      if (op < 1 || op > n_ops(group)) {
        lib::Set_Error(Symmetry_Error_State,
                       " Operator " + std::to_string(op) + " of the subgroup list is not an operator of the group");
        return;
      }
      const Point y = reduced(Apply_SymOp_To_Point(group.Ops[static_cast<std::size_t>(op - 1)], z));
      for (std::size_t p = 0; p < orbit.size(); ++p)
        if (marks[p] == 0 && is_lattice_translation(difference(orbit[p], y), letter, group)) {
          marks[p] = s;
          break;
        }
    }
    ++s;
  }
}

void Expand_Symbolic_Orbit(const SpaceGroup_Type& group, std::string_view text, int& count,
                           std::vector<Position_Text>& list) {
  list.clear();
  count = 0;
  if (runtime::Trimmed_Length(text) == 0) return;
  // A special position such as x,1/4,z has determinant 0: the reader's
  // refusal is no error here.
  math3d::Matrix3<int> w;
  Point shift{};
  Read_SymOp_String(text, 1, w, &shift);
  Symmetry_Error_State.flag = false;
  expand_symbolic_position(group, w, shift, text, list, std::max(n_ops(group), 1));
  count = static_cast<int>(list.size());
}

namespace {

template <int N, int First>
int index_in(const Name_List<N, First>& names, std::string_view symbol) {
  const std::string adjusted = runtime::Adjust_Left(symbol);
  const std::string_view five = std::string_view(adjusted).substr(0, Name_Length);
  for (int i = First; i < First + N; ++i)
    if (runtime::Text_Equal(five, names(i))) return i;
  return 0;
}

}  // namespace

int Find_Laue_Class_Number(std::string_view symbol) {
  const int i = index_in(Laue_Class_Names, symbol);
  return i == 15 ? 13 : (i == 16 ? 14 : i);  // m3, m3m
}

int Find_Point_Group_Number(std::string_view symbol) {
  const int i = index_in(Point_Group_Names, symbol);
  return i == 40 ? 36 : (i == 41 ? 39 : i);  // m3, m3m
}

}  // namespace symmetry
