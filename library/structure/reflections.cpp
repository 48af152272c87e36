#include "library/structure/reflections.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

#include "library/math/sorting.h"
#include "library/text/text_basics.h"
#include "library/core/views.h"
#include "platform/runtime/edit_format.h"

namespace qv::reflections {

void Reset_Reflections_Error() { lib::Clear_Error(Reflections_Error_State); }

namespace {

using symmetry::SpaceGroup_Type;
using symmetry::Symmetry_Operator_Type;
using Mag_Group = magnetic::Magnetic_Space_Group_Type;
using Vec3 = math3d::Vector3<float>;
using Rot = math3d::Matrix3<int>;

// ---- Index arithmetic -------------------------------------------------------------

// Sums and products of indices wrap modulo 2^32, so that absurd indices give
// meaningless numbers rather than undefined behaviour.
inline int wrap(std::uint32_t x) { return static_cast<int>(x); }
inline std::uint32_t u(int x) { return static_cast<std::uint32_t>(x); }

inline Hkl times(const Hkl& h, const Rot& r) {
  Hkl g;
  for (int j = 1; j <= 3; ++j)
    g[j - 1] = wrap(u(h[0]) * u(r(1, j)) + u(h[1]) * u(r(2, j)) + u(h[2]) * u(r(3, j)));
  return g;
}

inline Hkl_R times(const Hkl_R& h, const Rot& r) {
  Hkl_R g;
  for (int j = 1; j <= 3; ++j)
    g[j - 1] = h[0] * static_cast<float>(r(1, j)) + h[1] * static_cast<float>(r(2, j)) +
               h[2] * static_cast<float>(r(3, j));
  return g;
}

inline Hkl minus(const Hkl& h) {
  return {wrap(0u - u(h[0])), wrap(0u - u(h[1])), wrap(0u - u(h[2]))};
}
inline Hkl_R minus(const Hkl_R& h) { return {-h[0], -h[1], -h[2]}; }

inline bool is_zero(const Hkl& h) { return h[0] == 0 && h[1] == 0 && h[2] == 0; }

// h.t in single precision, left to right.
inline float phase_product(const Hkl& h, const Vec3& t) {
  return static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] +
         static_cast<float>(h[2]) * t[2];
}
inline float phase_product(const Hkl_R& h, const Vec3& t) {
  return h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
}

// |p - NINT(p)| > 2.0e-4; std::round takes halves away from zero and never
// converts to an integer type, so any float is safe.
inline bool off_integer(float p) { return std::fabs(p - std::round(p)) > Hkl_Tolerance; }

inline bool near(const Hkl_R& a, const Hkl_R& b) {
  return std::fabs(a[0] - b[0]) <= Hkl_Tolerance && std::fabs(a[1] - b[1]) <= Hkl_Tolerance &&
         std::fabs(a[2] - b[2]) <= Hkl_Tolerance;
}
inline bool near_minus(const Hkl_R& a, const Hkl_R& b) {
  return std::fabs(a[0] + b[0]) <= Hkl_Tolerance && std::fabs(a[1] + b[1]) <= Hkl_Tolerance &&
         std::fabs(a[2] + b[2]) <= Hkl_Tolerance;
}

// ---- Operator counts, never past the stored arrays ----------------------------------

inline int all_ops(const SpaceGroup_Type& g) { return lib::cut_count(g.Multiplicity, g.Ops.size()); }
inline int reduced_ops(const SpaceGroup_Type& g) {
  return lib::cut_count(g.Num_Reduced_Ops, g.Ops.size());
}
// Code 0 (centre off the origin) holds the inversion copies at r+1..2r just
// as code 2 does, so both count as centric; a record without those copies
// (such as a default one, whose code is 0) does not.
inline bool centric(const SpaceGroup_Type& g) {
  if (g.Centrosymmetry == 2) return true;
  const int r = reduced_ops(g);
  return g.Centrosymmetry == 0 && r > 0 && g.Ops.size() >= 2 * static_cast<std::size_t>(r);
}
inline int all_ops(const Mag_Group& g) {
  return lib::cut_count(g.Multiplicity, std::min(g.Operators.size(), g.Magnetic_Operators.size()));
}
inline int all_crystal_ops(const Mag_Group& g) {
  return lib::cut_count(g.Multiplicity, g.Operators.size());
}
inline int reduced_ops(const Mag_Group& g) {
  return lib::cut_count(g.Reduced_Count, g.Operators.size());
}

// ---- Multiplicity lists ----------------------------------------------------------

// The image list of the multiplicity counts lives on the stack. A reduced set
// (no inversion, no centring) has at most 24 operators, the order of 432; a
// record claiming more is read up to this many distinct images.
constexpr int Max_Images = 192;

template <class V, class Eq, class EqMinus>
int count_images(const V& h, const Symmetry_Operator_Type* ops, int r, Eq eq, EqMinus eq_minus) {
  std::array<V, Max_Images> list;
  list[0] = h;
  int count = 1;
  for (int i = 2; i <= r && count < Max_Images; ++i) {
    const V g = times(h, ops[i - 1].Rotation);
    bool seen = false;
    for (int j = 0; j < count && !seen; ++j) seen = eq(g, list[j]) || eq_minus(g, list[j]);
    if (!seen) list[count++] = g;
  }
  return count;
}

inline bool eq_int(const Hkl& a, const Hkl& b) { return a == b; }
inline bool eq_int_minus(const Hkl& a, const Hkl& b) { return a == minus(b); }

// ---- Asymmetric-unit rules ---------------------------------------------------------

enum class Laue {
  none,
  triclinic,
  mono_a,
  mono_b,
  mono_c,
  mmm,
  m4,
  m4mmm,
  m3,
  m3m,
  m31m,
  m6,
  m6mmm,
  mm3,
  mm3m
};

struct Asu_Rule {
  Laue laue = Laue::none;
  bool rhombohedral = false;  // trigonal class on rhombohedral axes
};

// Friedel normalisation: the one of h and -h whose first non-zero index, in
// the order p, q, r of positions, is positive.
inline Hkl normalise(const Hkl& h, int p, int q, int r) {
  const int first = h[p] != 0 ? h[p] : (h[q] != 0 ? h[q] : h[r]);
  return first < 0 ? minus(h) : h;
}

// The class rules, on the normalised indices (h, k, l); int64 where a sum
// could wrap.
bool rule_holds(Laue laue, const Hkl& x) {
  const std::int64_t h = x[0], k = x[1], l = x[2];
  switch (laue) {
    case Laue::triclinic:
      return true;
    case Laue::mono_b:
      return (l > 0 && k >= 0) || (l == 0 && h >= 0);
    case Laue::mono_c:
      return k > 0 || (k == 0 && h >= 0);
    case Laue::mono_a:
      return (l > 0 && h >= 0) || (l == 0 && k >= 0);
    case Laue::mmm:
      return h >= 0 && k >= 0 && l >= 0;
    case Laue::m4:
    case Laue::m6:
      return l >= 0 && ((h > 0 && k > 0) || (h == 0 && k >= 0));
    case Laue::m4mmm:
    case Laue::m6mmm:
      return h >= k && k >= 0 && l >= 0;
    case Laue::m3:
      return (l > 0 && (h + k > 0 || (h == 0 && k == 0))) || (l == 0 && h > 0 && k >= 0);
    case Laue::m3m:
      return (h >= k && k >= 0) || (l > 0 && k > h && h >= 0);
    case Laue::m31m:
      return h >= k && k >= 0 && (l >= 0 || k != 0);
    case Laue::mm3:
      return l >= 0 && h >= l && (k == l || (l < h && l < k));
    case Laue::mm3m:
      return h >= k && k >= l && l >= 0;
    case Laue::none:
      return false;
  }
  return false;
}

Hkl apply_class(Laue laue, const Hkl& h) {
  if (laue == Laue::none) return {0, 0, 0};
  Hkl x;
  switch (laue) {
    case Laue::triclinic:
    case Laue::mono_a:
      x = normalise(h, 2, 0, 1);
      break;  // l, h, k
    case Laue::mono_b:
    case Laue::mono_c:
      x = normalise(h, 2, 1, 0);
      break;  // l, k, h
    default:
      x = normalise(h, 0, 1, 2);
      break;  // h, k, l
  }
  return rule_holds(laue, x) ? x : Hkl{0, 0, 0};
}

// Obverse hexagonal indices of rhombohedral ones: H = h - k, K = k - l,
// L = h + k + l (a linear map, so h -> -h maps H -> -H).
inline Hkl hexagonal_of(const Hkl& h) {
  return {wrap(u(h[0]) - u(h[1])), wrap(u(h[1]) - u(h[2])), wrap(u(h[0]) + u(h[1]) + u(h[2]))};
}

inline bool non_negative(const Hkl& h) { return h[0] >= 0 && h[1] >= 0 && h[2] >= 0; }

// The rule applied to h: h or -h when accepted, else (0,0,0). Class -3m on
// rhombohedral axes takes only the member with non-negative hexagonal
// indices, the one the hexagonal-axes scan (h, k, l >= 0) keeps.
Hkl apply_rule(const Asu_Rule& rule, const Hkl& h) {
  if (!rule.rhombohedral) return apply_class(rule.laue, h);
  const Hkl x = hexagonal_of(h);
  const Hkl a = apply_class(rule.laue, x);
  if (is_zero(a)) return a;
  if (rule.laue == Laue::m3m && !non_negative(a)) return {0, 0, 0};
  return a == x ? h : minus(h);
}

// The monoclinic axis (0 a, 1 b, 2 c) of the group's 2-fold, or -1: the
// proper part det(R) R of the first reduced operator of order 2 that is
// diagonal with a single +1.
int two_fold_axis(const SpaceGroup_Type& g) {
  const int r = reduced_ops(g);
  for (int i = 1; i <= r; ++i) {
    const Rot& m = g.Ops[i - 1].Rotation;
    const int det = math3d::Determinant_3x3_Int(m);
    if (det != 1 && det != -1) continue;
    bool diagonal = true;
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q)
        if (p != q && m(p, q) != 0) diagonal = false;
    if (!diagonal) continue;
    int plus = 0, axis = -1;
    for (int p = 1; p <= 3; ++p) {
      const int d = det * m(p, p);
      if (d == 1) {
        ++plus;
        axis = p - 1;
      } else if (d != -1) {
        plus = -9;
      }
    }
    if (plus == 1) return axis;
  }
  return -1;
}

// True when a reduced operator is a 3-fold rotation about [111] other than
// one about c: the group is given on rhombohedral axes.
bool on_rhombohedral_axes(const SpaceGroup_Type& g) {
  const int r = reduced_ops(g);
  for (int i = 1; i <= r; ++i) {
    Rot m = g.Ops[i - 1].Rotation;
    const int det = math3d::Determinant_3x3_Int(m);
    if (det == -1)
      for (auto& col : m.e)
        for (int& x : col) x = -x;
    else if (det != 1)
      continue;
    if (m(1, 1) + m(2, 2) + m(3, 3) != 0 || m(3, 3) == 1) continue;
    const Hkl w = times(Hkl{1, 1, 1}, m);
    if (w == Hkl{1, 1, 1}) return true;
  }
  return false;
}

// The first character of the setting choice after left adjustment and a
// leading '-', lower-cased; ' ' when there is none.
char setting_axis_letter(const SpaceGroup_Type& g) {
  const std::string_view s = g.Setting_Choice.view().substr(0, 2);
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  if (k < s.size() && s[k] == '-') ++k;
  if (k >= s.size()) return ' ';
  const char c = s[k];
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

Laue monoclinic_from_axis(int axis) {
  return axis == 0 ? Laue::mono_a : (axis == 2 ? Laue::mono_c : Laue::mono_b);
}

Laue class_of_number(int it, const SpaceGroup_Type& g) {
  if (it <= 2) return Laue::triclinic;
  if (it <= 15) {
    switch (setting_axis_letter(g)) {
      case 'a':
        return Laue::mono_a;
      case 'b':
        return Laue::mono_b;
      case 'c':
        return Laue::mono_c;
      default: {
        // No axis letter: the axis of the group's own 2-fold (b without one).
        const int axis = two_fold_axis(g);
        return monoclinic_from_axis(axis < 0 ? 1 : axis);
      }
    }
  }
  if (it <= 74) return Laue::mmm;
  if (it <= 88) return Laue::m4;
  if (it <= 142) return Laue::m4mmm;
  if (it <= 148) return Laue::m3;
  if (it <= 167) {
    switch (it) {
      case 149:
      case 151:
      case 153:
      case 157:
      case 159:
      case 162:
      case 163:
        return Laue::m31m;
      default:
        return Laue::m3m;
    }
  }
  if (it <= 176) return Laue::m6;
  if (it <= 194) return Laue::m6mmm;
  if (it <= 206) return Laue::mm3;
  return Laue::mm3m;
}

// Every Laue-class text the symmetry module stores: its table names (with
// the rhombohedral forms and the old cubic ones) and the trigonal texts of
// the point-group analysis. Compared left-adjusted over 5 characters.
struct Laue_Text {
  std::string_view text;
  Laue laue;
  bool rhombohedral;
};
constexpr Laue_Text laue_texts[] = {
    {"-1", Laue::triclinic, false}, {"2/m", Laue::mono_b, false},  {"mmm", Laue::mmm, false},
    {"4/m", Laue::m4, false},       {"4/mmm", Laue::m4mmm, false}, {"-3 R", Laue::m3, true},
    {"-3m R", Laue::m3m, true},     {"-3", Laue::m3, false},       {"-3m1", Laue::m3m, false},
    {"-3m", Laue::m3m, false},      {"-31m", Laue::m31m, false},   {"6/m", Laue::m6, false},
    {"6/mmm", Laue::m6mmm, false},  {"m-3", Laue::mm3, false},     {"m-3m", Laue::mm3m, false},
    {"m3", Laue::mm3, false},       {"m3m", Laue::mm3m, false},
};

// The rule of the group: by IT number, or by the Laue text for a number
// outside 1..230. False for a text that names no class, or a monoclinic
// group whose 2-fold lies along no cell edge.
bool rule_of(const SpaceGroup_Type& g, Asu_Rule& rule) {
  rule = Asu_Rule{};
  if (g.Number >= 1 && g.Number <= 230) {
    rule.laue = class_of_number(g.Number, g);
  } else {
    std::string_view text = runtime::Trim_Right(g.Laue_Class.view());
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    for (const auto& t : laue_texts)
      if (text == t.text) {
        rule.laue = t.laue;
        rule.rhombohedral = t.rhombohedral;
        break;
      }
    if (rule.laue == Laue::none) return false;
    if (rule.laue == Laue::mono_b) {
      const int axis = two_fold_axis(g);
      if (axis < 0 && reduced_ops(g) > 1) return false;
      rule.laue = monoclinic_from_axis(axis < 0 ? 1 : axis);
    }
  }
  if (rule.laue == Laue::m3 || rule.laue == Laue::m3m || rule.laue == Laue::m31m)
    rule.rhombohedral = rule.rhombohedral || on_rhombohedral_axes(g);
  return true;
}

void set_unknown_class_error(const SpaceGroup_Type& g) {
  lib::Set_Error(
      Reflections_Error_State,
      runtime::Format_Text("(A,I0,A,A,A)", {"Get_Asu_Hkl: space group number ", g.Number,
                                            ": no asymmetric unit for Laue class '",
                                            runtime::Trim_Right(g.Laue_Class.view()), "'"}));
}

bool rule_or_error(const SpaceGroup_Type& g, Asu_Rule& rule) {
  if (rule_of(g, rule)) return true;
  set_unknown_class_error(g);
  return false;
}

// ---- Class texts --------------------------------------------------------------------

// The text left-adjusted, lower-cased and blank-padded or cut to N.
template <std::size_t N>
std::array<char, N> fit_text(std::string_view s) {
  std::array<char, N> f;
  f.fill(' ');
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  const std::string_view rest = s.substr(k, N);
  const std::string low = text::Lower_Case(rest);  // at most 5 characters: no heap
  std::copy(low.begin(), low.end(), f.begin());
  return f;
}

template <std::size_t N>
bool field_is(const std::array<char, N>& f, std::string_view sym) {
  for (std::size_t i = 0; i < N; ++i)
    if (f[i] != (i < sym.size() ? sym[i] : ' ')) return false;
  return true;
}

// ---- Index boxes and scans ----------------------------------------------------------

// No generator scans more index triples than this.
constexpr double Max_Box_Triples = 1.0e9;

struct Box {
  int lo[3] = {0, 0, 0};
  int hi[3] = {0, 0, 0};
};

// h_max = NINT(2 a s_max + 1) and so on. False, with the error state set,
// when the box cannot be scanned.
bool cell_box(const cell::Cell_Type& cell, float s_max, std::string_view who, Box& box) {
  bool ok = std::isfinite(s_max);
  double n_triples = 1.0;
  for (int i = 0; i < 3 && ok; ++i) {
    const float x = 2.0f * cell.Lengths[i] * s_max + 1.0f;
    if (!std::isfinite(x) || std::fabs(x) > 1.0e6f) {
      ok = false;
      break;
    }
    const int m = static_cast<int>(std::round(x));
    box.lo[i] = -m;
    box.hi[i] = m;
    n_triples *= m >= 0 ? 2.0 * m + 1.0 : 0.0;
  }
  if (ok && n_triples <= Max_Box_Triples) return true;
  lib::Set_Error(
      Reflections_Error_State,
      runtime::Format_Text("(A,A,1PE12.4,A,3(1X,1PE11.4))",
                           {who, ": index box too large for s_max =", s_max, ", cell edges",
                            cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]}));
  return false;
}

bool finite_limits(float s_min, float s_max, std::string_view who) {
  if (std::isfinite(s_min) && std::isfinite(s_max)) return true;
  lib::Set_Error(
      Reflections_Error_State,
      runtime::Format_Text("(A,A,2(1X,1PE12.4))",
                           {who, ": sin(theta)/lambda limits not finite:", s_min, s_max}));
  return false;
}

// Lower bounds of the half-space that the asymmetric-unit generators scan:
// it holds the member of every family that the class rule keeps.
void scan_lower_bounds(const SpaceGroup_Type& g, const Asu_Rule& rule, bool sorted, bool friedel,
                       Box& box) {
  const int hm = box.hi[0], km = box.hi[1], lm = box.hi[2];
  int lo[3] = {0, 0, 0};
  if (rule.rhombohedral) {
    lo[0] = -hm;
    lo[1] = -km;
    lo[2] = -lm;
  } else {
    switch (rule.laue) {
      case Laue::none:
      case Laue::triclinic:
        lo[0] = -hm;
        lo[1] = -km;
        if (g.Number == 1 && sorted && !friedel) lo[2] = -lm;
        break;
      case Laue::mono_b:
      case Laue::mono_c:
        lo[0] = -hm;
        break;
      case Laue::mono_a:
        lo[1] = -km;
        break;
      case Laue::m3:
        lo[1] = -km;
        break;
      case Laue::m31m:
        lo[2] = -lm;
        break;
      default:
        break;
    }
  }
  for (int i = 0; i < 3; ++i) box.lo[i] = lo[i];
}

struct Collected {
  std::vector<Hkl> h;
  std::vector<int> mult;
  std::vector<float> s;
  void push(const Hkl& x, int m, float sv) {
    h.push_back(x);
    mult.push_back(m);
    s.push_back(sv);
  }
  int size() const { return static_cast<int>(s.size()); }
};

// Every representative of the shell, in loop order (h outermost).
bool collect_unique(const cell::Cell_Type& cell, const SpaceGroup_Type& g, bool friedel,
                    float s_min, float s_max, bool sorted, std::string_view who, Collected& out) {
  if (!finite_limits(s_min, s_max, who)) return false;
  Box box;
  if (!cell_box(cell, s_max, who, box)) return false;
  Asu_Rule rule;
  if (!rule_or_error(g, rule)) return true;  // nothing is in an unknown asymmetric unit
  scan_lower_bounds(g, rule, sorted, friedel, box);
  for (int h = box.lo[0]; h <= box.hi[0]; ++h)
    for (int k = box.lo[1]; k <= box.hi[1]; ++k)
      for (int l = box.lo[2]; l <= box.hi[2]; ++l) {
        const Hkl x{h, k, l};
        if (is_zero(x)) continue;
        const float s = Calc_SinTh_Lda(x, cell);
        if (s > s_max || s < s_min) continue;
        // The class rule, a few comparisons, turns most candidates away before
        // the absence test runs over every operator of the group.
        const Hkl a = apply_rule(rule, x);
        if (a != x) continue;  // (0,0,0), or -x: only the representative itself is kept
        if (Check_Hkl_Absent(x, g)) continue;
        out.push(a, Count_Hkl_Multiplicity(a, g, friedel), s);
      }
  return true;
}

// 1-based indices of the reflections ordered by s.
std::vector<int> order_by_s(const std::vector<float>& s) {
  const int n = static_cast<int>(s.size());
  std::vector<int> idx(static_cast<std::size_t>(n));
  if (n > 0) math::SORT(lib::Vector_View<const float>(s.data(), n), n, lib::Vector_View<int>(idx));
  return idx;
}

// Which collected reflections fill `cap` places, as 1-based indices: all of
// them in collection order when they fit; otherwise the `cap` of lowest s,
// with the error state set. by_s orders the result by s, else by collection.
std::vector<int> choose(const Collected& c, int cap, bool by_s, std::string_view who) {
  const int n = c.size();
  cap = std::max(cap, 0);
  std::vector<int> idx;
  if (n > cap) {
    lib::Set_Error(
        Reflections_Error_State,
        runtime::Format_Text("(A,A,I0,A,I0,A)", {who, ": room for ", cap, " of ", n,
                                                 " reflections; those of lowest s kept"}));
    idx = order_by_s(c.s);
    idx.resize(static_cast<std::size_t>(cap));
    if (!by_s) std::sort(idx.begin(), idx.end());
    return idx;
  }
  if (by_s) return order_by_s(c.s);
  idx.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = i + 1;
  return idx;
}

// Collected reflection j (1-based, as choose() numbers them) into a record
// with H, Mult and S.
template <class R>
void put_collected(const Collected& c, int j, R& r) {
  const auto k = static_cast<std::size_t>(j - 1);
  r.H = c.h[k];
  r.Mult = c.mult[k];
  r.S = c.s[k];
}

// The caller's entries are blank and its count 0 before any early return.
void clear_entries(int& n, lib::Vector_View<Hkl_Entry_Type> entries) {
  n = 0;
  for (int i = 1; i <= entries.size(); ++i) entries(i) = Hkl_Entry_Type{};
}

void shell_limits(float limit1, float limit2, std::string_view kind, float& s_min, float& s_max) {
  float a = std::min(limit1, limit2), b = std::max(limit1, limit2);
  if (!kind.empty() && (kind[0] == 'r' || kind[0] == 'R')) {
    const float d_min = a, d_max = b;
    a = 1.0f / (2.0f * d_max);
    b = 1.0f / (2.0f * d_min);
  }
  s_min = a;
  s_max = b;
}

bool collect_sorted(const cell::Cell_Type& cell, const SpaceGroup_Type& g, bool friedel,
                    float limit1, float limit2, std::string_view kind, std::string_view who,
                    Collected& c) {
  if (!finite_limits(limit1, limit2, who)) return false;
  float s_min, s_max;
  shell_limits(limit1, limit2, kind, s_min, s_max);
  return collect_unique(cell, g, friedel, s_min, s_max, true, who, c);
}

// Every non-absent reflection of the box in the given loop order.
bool collect_range(const cell::Cell_Type& cell, const SpaceGroup_Type& g, float s_min, float s_max,
                   const std::optional<std::array<int, 3>>& order,
                   const std::optional<std::array<int, 6>>& box_arg, std::string_view who,
                   Collected& out) {
  std::array<int, 3> ord{3, 2, 1};
  if (order) {
    ord = *order;
    std::array<int, 3> seen{0, 0, 0};
    bool ok = true;
    for (int p : ord) {
      if (p < 1 || p > 3 || seen[static_cast<std::size_t>(p - 1)]++) ok = false;
    }
    if (!ok) {
      lib::Set_Error(
          Reflections_Error_State,
          runtime::Format_Text("(A,A,3(1X,I0),A)", {who, ": loop order", ord[0], ord[1], ord[2],
                                                    " is not a permutation of 1 2 3"}));
      return false;
    }
  }
  if (!finite_limits(s_min, s_max, who)) return false;
  Box box;
  if (!cell_box(cell, s_max, who, box)) return false;
  if (box_arg) {
    // Nothing of the shell lies outside the cell's box, so a larger box is
    // cut to it rather than scanned.
    for (int i = 0; i < 3; ++i) {
      box.lo[i] = std::max(box.lo[i], (*box_arg)[static_cast<std::size_t>(i)]);
      box.hi[i] = std::min(box.hi[i], (*box_arg)[static_cast<std::size_t>(i + 3)]);
    }
  }
  const int inner = ord[0] - 1, mid = ord[1] - 1, outer = ord[2] - 1;
  Hkl x;
  for (int a = box.lo[outer]; a <= box.hi[outer]; ++a) {
    x[static_cast<std::size_t>(outer)] = a;
    for (int b = box.lo[mid]; b <= box.hi[mid]; ++b) {
      x[static_cast<std::size_t>(mid)] = b;
      for (int c = box.lo[inner]; c <= box.hi[inner]; ++c) {
        x[static_cast<std::size_t>(inner)] = c;
        if (is_zero(x)) continue;
        const float s = Calc_SinTh_Lda(x, cell);
        if (s > s_max || s < s_min) continue;
        if (Check_Hkl_Absent(x, g)) continue;
        out.push(x, Count_Hkl_Multiplicity(x, g, false), s);
      }
    }
  }
  return true;
}

}  // namespace

// ---- Records and lists ------------------------------------------------------------

void Init_Reflection_List(Hkl_Reflection_List_Type& list, int n) {
  list = Hkl_Reflection_List_Type{};
  list.NRef = n;
  if (n > 0) list.Ref.assign(static_cast<std::size_t>(n), Hkl_Reflection_Type{});
}

bool Hkl_Equal(const Hkl& a, const Hkl& b) { return a == b; }
bool Hkl_Equal_R(const Hkl_R& a, const Hkl_R& b) { return near(a, b); }

namespace {
template <class V>
float sinth_lda(const V& x, const cell::Cell_Type& cell) {
  const float h = static_cast<float>(x[0]), k = static_cast<float>(x[1]),
              l = static_cast<float>(x[2]);
  const auto& gr = cell.GR;
  const float q = h * h * gr(1, 1) + k * k * gr(2, 2) + l * l * gr(3, 3) +
                  2.0f * (h * k * gr(1, 2) + h * l * gr(1, 3) + k * l * gr(2, 3));
  return 0.5f * std::sqrt(std::max(q, 0.0f));
}
}  // namespace

float Calc_SinTh_Lda(const Hkl& h, const cell::Cell_Type& cell) { return sinth_lda(h, cell); }
float Calc_SinTh_Lda_R(const Hkl_R& h, const cell::Cell_Type& cell) { return sinth_lda(h, cell); }

// ---- Absence tests ------------------------------------------------------------------

namespace {
// Absent when one of operators 1..n leaves h in place (eq) with h.t off an
// integer.
template <class V, class Eq>
bool absent_under(const V& h, const Symmetry_Operator_Type* ops, int n, Eq eq) {
  for (int i = 1; i <= n; ++i) {
    const auto& op = ops[i - 1];
    if (eq(times(h, op.Rotation), h) && off_integer(phase_product(h, op.Translation))) return true;
  }
  return false;
}
}  // namespace

bool Check_Hkl_Absent(const Hkl& h, const SpaceGroup_Type& group) {
  return absent_under(h, group.Ops.data(), all_ops(group), eq_int);
}

bool Check_Hkl_Absent_R(const Hkl_R& h, const SpaceGroup_Type& group) {
  return absent_under(h, group.Ops.data(), all_ops(group), near);
}

bool Check_Hkl_Absent_Mag(const Hkl& h, const Mag_Group& group) {
  return absent_under(h, group.Operators.data(), all_crystal_ops(group), eq_int);
}

bool Check_Lattice_Absence(const Hkl& h, const Vec3& t, int n) {
  if (n < 2) return false;
  const float m = std::round(2.0f * phase_product(h, t));
  return std::fmod(m, 2.0f) != 0.0f;  // odd; fmod keeps huge values exact
}

// ---- Equivalence and multiplicity ----------------------------------------------------

namespace {
// h2 is the image of h1 under one of operators 1..n, or (friedel) minus one.
template <class V, class Eq, class EqMinus>
bool equivalent_under(const V& h1, const V& h2, const Symmetry_Operator_Type* ops, int n,
                      bool friedel, Eq eq, EqMinus eq_minus) {
  for (int i = 1; i <= n; ++i) {
    const V g = times(h1, ops[i - 1].Rotation);
    if (eq(g, h2) || (friedel && eq_minus(g, h2))) return true;
  }
  return false;
}

// The reduced operators with their inversion copies when the group is
// centric, never past the stored ones.
int equivalence_ops(const SpaceGroup_Type& g) {
  return std::min(centric(g) ? 2 * reduced_ops(g) : reduced_ops(g), static_cast<int>(g.Ops.size()));
}
}  // namespace

bool Check_Hkl_Equivalent(const Hkl& h1, const Hkl& h2, const SpaceGroup_Type& group,
                          bool friedel) {
  return equivalent_under(h1, h2, group.Ops.data(), equivalence_ops(group), friedel, eq_int,
                          eq_int_minus);
}

bool Check_Hkl_Equivalent_R(const Hkl_R& h1, const Hkl_R& h2, const SpaceGroup_Type& group,
                            bool friedel) {
  return equivalent_under(h1, h2, group.Ops.data(), equivalence_ops(group), friedel, near,
                          near_minus);
}

bool Check_Hkl_Equivalent_Mag(const Hkl& h1, const Hkl& h2, const Mag_Group& group) {
  return equivalent_under(h1, h2, group.Operators.data(), reduced_ops(group), true, eq_int,
                          eq_int_minus);
}

// (0,0,0) is its own image and its own Friedel mate: one reflection, which
// the doubling for Friedel mates would count twice.
int Count_Hkl_Multiplicity(const Hkl& h, const SpaceGroup_Type& group, bool friedel) {
  if (is_zero(h)) return 1;
  const int count = count_images(h, group.Ops.data(), reduced_ops(group), eq_int, eq_int_minus);
  return (friedel || centric(group)) ? 2 * count : count;
}

int Count_Hkl_Multiplicity_R(const Hkl_R& h, const SpaceGroup_Type& group, bool friedel) {
  if (near(h, Hkl_R{0, 0, 0})) return 1;
  const int count = count_images(h, group.Ops.data(), reduced_ops(group), near, near_minus);
  return (friedel || centric(group)) ? 2 * count : count;
}

int Count_Hkl_Multiplicity_Mag(const Hkl& h, const Mag_Group& group) {
  if (is_zero(h)) return 1;
  return 2 * count_images(h, group.Operators.data(), reduced_ops(group), eq_int, eq_int_minus);
}

// ---- Asymmetric units ------------------------------------------------------------------

Hkl Get_Asu_Hkl(const Hkl& h, const SpaceGroup_Type& group) {
  Asu_Rule rule;
  if (!rule_or_error(group, rule)) return {0, 0, 0};
  return apply_rule(rule, h);
}

Hkl Reduce_Hkl_To_Asu(const Hkl& h, const SpaceGroup_Type& group) {
  const int r = reduced_ops(group);
  if (r <= 0) return h;
  Asu_Rule rule;
  if (!rule_or_error(group, rule))
    return times(h, group.Ops[static_cast<std::size_t>(r - 1)].Rotation);
  // In class -3m the rule accepts up to two members of a family; the one with
  // h, k, l >= 0 is the one the generators keep. (On rhombohedral axes
  // apply_rule has already made the choice.)
  const bool quadrant = rule.laue == Laue::m3m && !rule.rhombohedral;
  Hkl g{};
  for (int i = 1; i <= r; ++i) {
    g = times(h, group.Ops[static_cast<std::size_t>(i - 1)].Rotation);
    const Hkl a = apply_rule(rule, g);
    if (!is_zero(a) && (!quadrant || non_negative(a))) return a;
  }
  return g;
}

Hkl Asu_Hkl_Triclinic(const Hkl& h) { return apply_class(Laue::triclinic, h); }

Hkl Asu_Hkl_Monoclinic(const Hkl& h, std::string_view axis) {
  const auto f = fit_text<1>(axis);
  switch (f[0]) {
    case ' ':
    case 'b':
      return apply_class(Laue::mono_b, h);
    case 'c':
      return apply_class(Laue::mono_c, h);
    case 'a':
      return apply_class(Laue::mono_a, h);
    default:
      return {0, 0, 0};
  }
}

Hkl Asu_Hkl_Orthorhombic(const Hkl& h) { return apply_class(Laue::mmm, h); }

Hkl Asu_Hkl_Tetragonal(const Hkl& h, std::string_view laue) {
  const auto f = fit_text<5>(laue);
  if (field_is(f, "4/m")) return apply_class(Laue::m4, h);
  if (field_is(f, "4/mmm")) return apply_class(Laue::m4mmm, h);
  return {0, 0, 0};
}

Hkl Asu_Hkl_Trigonal(const Hkl& h, std::string_view laue) {
  const auto f = fit_text<4>(laue);
  if (field_is(f, "-3")) return apply_class(Laue::m3, h);
  if (field_is(f, "-3m")) return apply_class(Laue::m3m, h);
  if (field_is(f, "-31m")) return apply_class(Laue::m31m, h);
  return {0, 0, 0};
}

Hkl Asu_Hkl_Hexagonal(const Hkl& h, std::string_view laue) {
  const auto f = fit_text<5>(laue);
  if (field_is(f, "6/m")) return apply_class(Laue::m6, h);
  if (field_is(f, "6/mmm")) return apply_class(Laue::m6mmm, h);
  return {0, 0, 0};
}

Hkl Asu_Hkl_Cubic(const Hkl& h, std::string_view laue) {
  const auto f = fit_text<4>(laue);
  if (field_is(f, "m-3")) return apply_class(Laue::mm3, h);
  if (field_is(f, "m-3m")) return apply_class(Laue::mm3m, h);
  return {0, 0, 0};
}

// ---- Reflection lists ------------------------------------------------------------------

void Gen_Unique_Reflections(const cell::Cell_Type& cell, const SpaceGroup_Type& group, bool friedel,
                            float limit1, float limit2, int& n,
                            lib::Vector_View<Hkl_Entry_Type> entries) {
  clear_entries(n, entries);
  Collected c;
  if (!finite_limits(limit1, limit2, "Gen_Unique_Reflections") ||
      !collect_unique(cell, group, friedel, std::min(limit1, limit2), std::max(limit1, limit2),
                      false, "Gen_Unique_Reflections", c))
    return;
  for (int j : choose(c, entries.size(), false, "Gen_Unique_Reflections"))
    put_collected(c, j, entries(++n));
}

void Gen_Reflection_List(const cell::Cell_Type& cell, const SpaceGroup_Type& group, bool friedel,
                         float limit1, float limit2, std::string_view kind, int& n,
                         lib::Vector_View<Hkl_Entry_Type> entries, bool no_sort) {
  clear_entries(n, entries);
  Collected c;
  if (!collect_sorted(cell, group, friedel, limit1, limit2, kind, "Gen_Reflection_List", c)) return;
  for (int j : choose(c, entries.size(), !no_sort, "Gen_Reflection_List"))
    put_collected(c, j, entries(++n));
}

void Gen_Reflection_Array(const cell::Cell_Type& cell, const SpaceGroup_Type& group, bool friedel,
                          float limit1, float limit2, std::string_view kind, int& n,
                          lib::Vector_View<Hkl_Reflection_Type> reflections, bool no_sort) {
  n = 0;
  Collected c;
  if (!collect_sorted(cell, group, friedel, limit1, limit2, kind, "Gen_Reflection_Array", c))
    return;
  for (int j : choose(c, reflections.size(), !no_sort, "Gen_Reflection_Array"))
    put_collected(c, j, reflections(++n));
}

void Gen_Hkl_Reflection_List(const cell::Cell_Type& cell, const SpaceGroup_Type& group,
                             bool friedel, float limit1, float limit2, std::string_view kind,
                             int max_count, Hkl_Reflection_List_Type& list, bool no_sort) {
  list = Hkl_Reflection_List_Type{};
  Collected c;
  if (!collect_sorted(cell, group, friedel, limit1, limit2, kind, "Gen_Hkl_Reflection_List", c))
    return;
  const auto idx = choose(c, max_count, !no_sort, "Gen_Hkl_Reflection_List");
  list.Ref.resize(idx.size());
  for (std::size_t i = 0; i < idx.size(); ++i) put_collected(c, idx[i], list.Ref[i]);
  list.NRef = static_cast<int>(idx.size());
}

void Gen_Entries_In_Range(const cell::Cell_Type& cell, const SpaceGroup_Type& group, float s_min,
                          float s_max, int& n, lib::Vector_View<Hkl_Entry_Type> entries,
                          const std::optional<std::array<int, 3>>& order,
                          const std::optional<std::array<int, 6>>& box) {
  clear_entries(n, entries);
  Collected c;
  if (!collect_range(cell, group, s_min, s_max, order, box, "Gen_Entries_In_Range", c)) return;
  for (int j : choose(c, entries.size(), false, "Gen_Entries_In_Range"))
    put_collected(c, j, entries(++n));
}

void Gen_Reflections_In_Range(const cell::Cell_Type& cell, const SpaceGroup_Type& group,
                              float s_min, float s_max, int& n, Hkl_Reflection_List_Type& list,
                              const std::optional<std::array<int, 3>>& order,
                              const std::optional<std::array<int, 6>>& box) {
  n = 0;
  list = Hkl_Reflection_List_Type{};
  Collected c;
  if (!collect_range(cell, group, s_min, s_max, order, box, "Gen_Reflections_In_Range", c)) return;
  n = c.size();
  list.Ref.resize(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) put_collected(c, j, list.Ref[static_cast<std::size_t>(j - 1)]);
  list.NRef = n;
}

// ---- Magnetic reflections ----------------------------------------------------------------

bool Test_Magnetic_Absence(const Hkl& h, const Mag_Group& group) {
  if (group.Group_Type == 2) return true;
  if (group.Group_Type < 1 || group.Group_Type > 4) return false;
  const int m = all_ops(group);
  if (m <= 0) return true;
  // The magnetic structure factor of a general position vanishes for every
  // moment exactly when the sum over the stabiliser of h of
  // exp(2 pi i h.t) M vanishes; that sum is |G_h| times a projector, so its
  // trace decides.
  std::complex<double> sum = 0.0;
  for (int i = 1; i <= m; ++i) {
    const auto& op = group.Operators[static_cast<std::size_t>(i - 1)];
    if (times(h, op.Rotation) != h) continue;
    const auto& mm = group.Magnetic_Operators[static_cast<std::size_t>(i - 1)].Rotation;
    const double trace = static_cast<double>(mm(1, 1)) + mm(2, 2) + mm(3, 3);
    const double x = 2.0 * std::numbers::pi * static_cast<double>(phase_product(h, op.Translation));
    sum += std::complex<double>(std::cos(x), std::sin(x)) * trace;
  }
  return std::abs(sum) < 1.0e-3;
}

void Gen_Magnetic_Reflections(const cell::Cell_Type& cell, const Mag_Group& group, float s_max,
                              int& n, std::vector<Hkl_Entry_Type>& entries) {
  n = 0;
  entries.clear();
  entries.shrink_to_fit();
  Box box;
  if (!cell_box(cell, s_max, "Gen_Magnetic_Reflections", box)) return;
  const int n_centring = lib::cut_count(group.Centring_Count, group.Centring_Vectors.size());

  // Candidates of the whole box, h outermost; a candidate that some centring
  // translation extinguishes carries neither kind of intensity.
  Collected c;
  for (int h = box.lo[0]; h <= box.hi[0]; ++h)
    for (int k = box.lo[1]; k <= box.hi[1]; ++k)
      for (int l = box.lo[2]; l <= box.hi[2]; ++l) {
        const Hkl x{h, k, l};
        if (is_zero(x)) continue;
        const float s = Calc_SinTh_Lda(x, cell);
        if (s > s_max) continue;
        bool extinct = false;
        for (int j = 2; j <= n_centring && !extinct; ++j)
          extinct = off_integer(
              phase_product(x, group.Centring_Vectors[static_cast<std::size_t>(j - 1)]));
        if (!extinct) c.push(x, 0, s);
      }
  const std::vector<int> order = order_by_s(c.s);
  const int total = c.size();
  std::vector<Hkl> hs(static_cast<std::size_t>(total));
  std::vector<float> ss(static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) {
    hs[static_cast<std::size_t>(i)] =
        c.h[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
    ss[static_cast<std::size_t>(i)] =
        c.s[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
  }

  // Families among the following reflections of equal s (within 1e-6).
  const int r = reduced_ops(group);
  std::vector<int> family(static_cast<std::size_t>(total), -1);
  std::vector<int> best;  // per family: sorted index of its representative so far
  std::vector<int> best_count;
  auto positives = [](const Hkl& x) { return (x[0] > 0) + (x[1] > 0) + (x[2] > 0); };
  for (int a = 0; a < total; ++a) {
    const auto ua = static_cast<std::size_t>(a);
    if (family[ua] < 0) {
      family[ua] = static_cast<int>(best.size());
      best.push_back(a);
      best_count.push_back(positives(hs[ua]));
      for (int b = a + 1;
           b < total && std::fabs(ss[ua] - ss[static_cast<std::size_t>(b)]) <= 1.0e-6f; ++b) {
        const auto ub = static_cast<std::size_t>(b);
        if (family[ub] >= 0) continue;
        const Hkl mb = minus(hs[ub]);
        for (int i = 1; i <= r; ++i) {
          const Hkl g = times(hs[ua], group.Operators[static_cast<std::size_t>(i - 1)].Rotation);
          if (g == hs[ub] || g == mb) {
            family[ub] = family[ua];
            break;
          }
        }
      }
    } else {
      // A later member replaces the representative only with strictly more
      // positive indices: the first member reaching the largest count wins.
      const auto f = static_cast<std::size_t>(family[ua]);
      const int p = positives(hs[ua]);
      if (p > best_count[f]) {
        best[f] = a;
        best_count[f] = p;
      }
    }
  }

  for (std::size_t f = 0; f < best.size(); ++f) {
    const auto b = static_cast<std::size_t>(best[f]);
    Hkl rep = hs[b];
    if (rep[0] < 0) rep = minus(rep);
    const bool nuclear_absent = Check_Hkl_Absent_Mag(rep, group);
    const bool magnetic_absent = Test_Magnetic_Absence(rep, group);
    if (nuclear_absent && magnetic_absent) continue;
    Hkl_Entry_Type e;
    e.H = rep;
    e.S = ss[b];
    e.Kind = nuclear_absent ? 1 : (magnetic_absent ? 0 : 2);
    e.Mult = Count_Hkl_Multiplicity_Mag(rep, group);
    entries.push_back(e);
  }
  entries.shrink_to_fit();
  n = static_cast<int>(entries.size());
}

// ---- Index transformations, equivalents, estimate ---------------------------------------

Hkl Transform_Hkl(const Hkl& h, const Rot& m) { return times(h, m); }
Hkl_R Transform_Hkl_R(const Hkl_R& h, const Rot& m) { return times(h, m); }

namespace {
template <class V>
void apply_op(const V& h, float phase, const Symmetry_Operator_Type& op, V& image,
              float& image_phase) {
  // The phase is taken from h before image is written: the caller may pass
  // the same vector as h and image, or as phase and image_phase.
  const double ht = static_cast<double>(h[0]) * op.Translation[0] +
                    static_cast<double>(h[1]) * op.Translation[1] +
                    static_cast<double>(h[2]) * op.Translation[2];
  const double ph = static_cast<double>(phase);
  image = times(h, op.Rotation);
  image_phase = static_cast<float>(std::fmod(ph - 360.0 * ht + 3600.0, 360.0));
}
}  // namespace

void Apply_SymOp_To_Hkl(const Hkl& h, float phase, const Symmetry_Operator_Type& op, Hkl& image,
                        float& image_phase) {
  apply_op(h, phase, op, image, image_phase);
}

void Apply_SymOp_To_Hkl_R(const Hkl_R& h, float phase, const Symmetry_Operator_Type& op,
                          Hkl_R& image, float& image_phase) {
  apply_op(h, phase, op, image, image_phase);
}

math3d::Vector3<float> Make_Hkl_Unit_Vector(const Hkl_R& h, const cell::Cell_Type& cell) {
  Vec3 v, c;
  for (int i = 1; i <= 3; ++i)
    v[static_cast<std::size_t>(i - 1)] =
        cell.GR(i, 1) * h[0] + cell.GR(i, 2) * h[1] + cell.GR(i, 3) * h[2];
  for (int i = 1; i <= 3; ++i)
    c[static_cast<std::size_t>(i - 1)] = cell.Cr_Orth_cel(i, 1) * v[0] +
                                         cell.Cr_Orth_cel(i, 2) * v[1] +
                                         cell.Cr_Orth_cel(i, 3) * v[2];
  const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (!(len > 0.0f)) return {0.0f, 0.0f, 0.0f};  // (0,0,0) has no direction
  return {c[0] / len, c[1] / len, c[2] / len};
}

math3d::Vector3<float> Make_Hkl_Unit_Vector_Int(const Hkl& h, const cell::Cell_Type& cell) {
  return Make_Hkl_Unit_Vector(
      Hkl_R{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, cell);
}

namespace {
template <class V, class Eq, class EqMinus>
void equivalents(const V& h, const SpaceGroup_Type& group, bool friedel, int& n,
                 std::vector<V>& list, Eq eq, EqMinus eq_minus) {
  const int r = reduced_ops(group);
  list.assign(static_cast<std::size_t>(2 * std::max(r, 1)), V{});
  list[0] = h;
  n = 1;
  const bool merge = friedel || centric(group);
  for (int i = 2; i <= r; ++i) {
    const V g = times(h, group.Ops[static_cast<std::size_t>(i - 1)].Rotation);
    bool seen = false;
    for (int j = 0; j < n && !seen; ++j)
      seen = eq(g, list[static_cast<std::size_t>(j)]) ||
             (merge && eq_minus(g, list[static_cast<std::size_t>(j)]));
    if (!seen) list[static_cast<std::size_t>(n++)] = g;
  }
  if (merge) {
    for (int j = 0; j < n; ++j)
      list[static_cast<std::size_t>(n + j)] = minus(list[static_cast<std::size_t>(j)]);
    n *= 2;
  }
}
}  // namespace

void Get_Equivalent_Hkls(const Hkl& h, const SpaceGroup_Type& group, bool friedel, int& n,
                         std::vector<Hkl>& list) {
  equivalents(h, group, friedel, n, list, eq_int, eq_int_minus);
}

void Get_Equivalent_Hkls_R(const Hkl_R& h, const SpaceGroup_Type& group, bool friedel, int& n,
                           std::vector<Hkl_R>& list) {
  equivalents(h, group, friedel, n, list, near, near_minus);
}

int Estimate_Max_Reflections(float s_max, float volume, std::optional<float> s_min,
                             std::optional<int> multiplicity) {
  // 8 s^3 is the cube of the radius 2s = 1/d of the reciprocal sphere, and
  // V reciprocal-lattice points lie in each unit of reciprocal volume.
  float x = 8.0f * s_max * s_max * s_max * 1.05f;
  if (s_min) x -= 8.0f * *s_min * *s_min * *s_min;
  const double n =
      static_cast<double>(x) * 4.0 * std::numbers::pi * static_cast<double>(volume) / 3.0;
  // Truncated toward zero; a negative difference or a non-number gives 0,
  // an overflow INT_MAX.
  std::int64_t count = 0;
  if (n > 0.0) count = n >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<std::int64_t>(n);
  if (multiplicity) count = (2 * count) / std::max(*multiplicity, 1);
  return static_cast<int>(std::min<std::int64_t>(count, INT_MAX));
}

}  // namespace reflections
