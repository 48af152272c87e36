// The change of setting of a magnetic space group.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/magnetic/magnetic_builders.h"
#include "library/magnetic/magnetic_group_common.h"
#include "library/magnetic/setting_change.h"
#include "library/math/math_core.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/text/fraction_text.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic {

namespace {

using detail::I3;
using detail::V3;
using R3 = math3d::Matrix3<float>;

constexpr float Epsilon = 0.0002f;  // lattice translations: zero and repeats
constexpr int Max_Cell_Points = symmetry::Max_Lattice_Points;

const char* const Empty_Setting = " => The string containing the setting change is empty!";
const char* const Bad_Determinant = " => The transformation matrix should have a positive determinant!";
const char* const Lost_Multiplicity = " => Error! The total multiplicity has not been recovered";
const char* const Not_Integral = " => Error! The setting change does not give integer rotation matrices";

R3 as_real(const I3& m) {
  R3 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = static_cast<float>(m(i, j));
  return r;
}

V3 mat_vec(const R3& a, const V3& v) {
  V3 r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      r[static_cast<std::size_t>(i - 1)] += a(i, j) * v[static_cast<std::size_t>(j - 1)];
  return r;
}

// Every component into [0,1), as the lattice reduction of math gives it for
// the translations met here (|v| < 10), without its views.
V3 reduced(const V3& v) {
  V3 w{};
  for (std::size_t i = 0; i < 3; ++i) {
    const float t = v[i] + 10.0f;
    w[i] = t - std::trunc(t);
    if (w[i] >= 1.0f) w[i] = 0.0f;
  }
  return w;
}

bool near_matrices(const R3& a, const R3& b, float tol) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (std::fabs(a.e[j][i] - b.e[j][i]) > tol) return false;
  return true;
}

using I9 = std::array<int, 9>;

I9 rounded(const R3& r) {
  I9 k{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) k[static_cast<std::size_t>(3 * j + i)] = static_cast<int>(std::floor(r.e[j][i] + 0.5f));
  return k;
}

// Distance of x from the nearest integer.
float off_integer(float x) { return std::fabs(x - std::round(x)); }

// A reduced lattice candidate is zero when every component lies within the
// threshold of 0 or of 1 (a third times three comes out as 0.9999999).
bool is_zero_translation(const V3& v) {
  return off_integer(v[0]) < Epsilon && off_integer(v[1]) < Epsilon && off_integer(v[2]) < Epsilon;
}

bool same_modulo_one(const V3& a, const V3& b, float tol) {
  for (std::size_t i = 0; i < 3; ++i)
    if (off_integer(a[i] - b[i]) > tol) return false;
  return true;
}

// Lattice vectors modulo whole cells with a hash on a grid of 1/4096 of
// the cell (a component near the middle of a grid step is probed on both
// sides), so that the search of the lattice stays linear in its points.
class Vector_Set {
 public:
  bool contains(const V3& v) const {
    std::array<std::array<int, 2>, 3> q{};
    std::array<int, 3> nq{};
    for (std::size_t i = 0; i < 3; ++i) {
      const float x = v[i] * 4096.0f, f = std::floor(x), frac = x - f;
      q[i][0] = wrap(static_cast<long>(std::floor(x + 0.5f)));
      nq[i] = 1;
      if (std::fabs(frac - 0.5f) < 0.1f) q[i][1] = wrap(static_cast<long>(frac < 0.5f ? f + 1 : f)), nq[i] = 2;
    }
    for (int a = 0; a < nq[0]; ++a)
      for (int b = 0; b < nq[1]; ++b)
        for (int c = 0; c < nq[2]; ++c) {
          const auto it = index_.find(key({q[0][static_cast<std::size_t>(a)], q[1][static_cast<std::size_t>(b)],
                                           q[2][static_cast<std::size_t>(c)]}));
          if (it == index_.end()) continue;
          for (const V3& u : it->second)
            if (same_modulo_one(u, v, Epsilon)) return true;
        }
    return false;
  }
  void insert(const V3& v) {
    std::array<int, 3> q{};
    for (std::size_t i = 0; i < 3; ++i) q[i] = wrap(static_cast<long>(std::floor(v[i] * 4096.0f + 0.5f)));
    index_[key(q)].push_back(v);
  }

 private:
  static int wrap(long q) { return static_cast<int>(((q % 4096) + 4096) % 4096); }
  static std::uint64_t key(const std::array<int, 3>& q) {
    return (static_cast<std::uint64_t>(q[0]) << 24) | (static_cast<std::uint64_t>(q[1]) << 12) | static_cast<std::uint64_t>(q[2]);
  }
  std::unordered_map<std::uint64_t, std::vector<V3>> index_;
};

// The operators of the new setting with a hash on (rotation, translation on
// a grid of 1/4096, time inversion), so that the duplicate test stays
// linear in the number of operators. A translation close to the middle of a
// grid step is filed under both neighbours' keys when probed.
class Operator_List {
 public:
  explicit Operator_List(std::size_t capacity) { R.reserve(capacity), t.reserve(capacity), p.reserve(capacity); }

  bool contains(const R3& r, const V3& tr, int phase) const {
    const I9 ri = rounded(r);
    std::array<std::array<int, 2>, 3> q{};
    std::array<int, 3> nq{};
    for (std::size_t i = 0; i < 3; ++i) {
      const float x = tr[i] * Grid;
      const float f = std::floor(x);
      const float frac = x - f;
      q[i][0] = wrap(static_cast<long>(std::floor(x + 0.5f)));
      nq[i] = 1;
      if (std::fabs(frac - 0.5f) < Margin) q[i][1] = wrap(static_cast<long>(frac < 0.5f ? f + 1 : f)), nq[i] = 2;
    }
    const float tol = math::Math_Tolerance;
    for (int a = 0; a < nq[0]; ++a)
      for (int b = 0; b < nq[1]; ++b)
        for (int c = 0; c < nq[2]; ++c) {
          const auto it = index_.find(key(ri, {q[0][static_cast<std::size_t>(a)], q[1][static_cast<std::size_t>(b)],
                                               q[2][static_cast<std::size_t>(c)]}, phase));
          if (it == index_.end()) continue;
          for (const int k : it->second) {
            const auto ku = static_cast<std::size_t>(k);
            if (p[ku] != phase) continue;
            if (!near_matrices(r, R[ku], tol)) continue;
            if (same_modulo_one(tr, t[ku], tol)) return true;
          }
        }
    return false;
  }

  void append(const R3& r, const V3& tr, int phase) {
    const int k = static_cast<int>(R.size());
    R.push_back(r), t.push_back(tr), p.push_back(phase);
    std::array<int, 3> q{};
    for (std::size_t i = 0; i < 3; ++i) q[i] = wrap(static_cast<long>(std::floor(tr[i] * Grid + 0.5f)));
    index_[key(rounded(r), q, phase)].push_back(k);
  }

  std::size_t size() const { return R.size(); }

  std::vector<R3> R;
  std::vector<V3> t;
  std::vector<int> p;

 private:
  static constexpr float Grid = 4096.0f;
  static constexpr float Margin = 0.1f;  // of a grid step: 2.4e-5 of the cell, above the tolerance
  static int wrap(long q) { return static_cast<int>(((q % 4096) + 4096) % 4096); }
  static std::uint64_t key(const I9& r, const std::array<int, 3>& q, int phase) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::int64_t v) {
      h ^= static_cast<std::uint64_t>(v);
      h *= 1099511628211ull;
    };
    for (int v : r) mix(v);
    for (int v : q) mix(v);
    mix(phase);
    return h;
  }
  std::unordered_map<std::uint64_t, std::vector<int>> index_;
};

}  // namespace

void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& standard_group,
                              Magnetic_Space_Group_Type& group) {
  group = Magnetic_Space_Group_Type{};
  Reset_Magnetic_Error();
  auto fail = [&](std::string_view message) { lib::Set_Error(Magnetic_Error_State, message); };

  if (runtime::Trim_Right(setting).empty()) return fail(Empty_Setting);
  R3 M;
  text::Row3 o{};
  text::Get_Transformation_From_Text(setting, M, o, "abc;");
  if (text::Text_Error_State.flag)
    return fail(" => Error in the setting text: " + std::string(text::Text_Error_State.message.trimmed()));
  const float det = math3d::Determinant_3x3_Real(M);
  // Below 1 is refused, a smaller cell too; the margin keeps a unimodular
  // setting written with thirds from failing on its rounding.
  if (!(det >= 1.0f - 1.0e-4f) || !std::isfinite(det)) return fail(Bad_Determinant);
  detail::Setting_Change change;
  if (!detail::setting_from_rows(M, V3{o[0], o[1], o[2]}, change)) return fail(Bad_Determinant);
  const R3& P_inv = change.P_inv;

  // Both setting texts.
  {
    const detail::Setting_Change back = detail::inverse(change);
    runtime::Fixed_Text<132> m_text;
    text::Get_Text_From_Matrix(detail::rows_of(back), m_text, "abc");
    runtime::Fixed_Text<80> v_text;
    text::Compact_Fraction_Vector_Text(back.origin, v_text);
    std::string v(v_text.trimmed());
    if (v.size() >= 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
    group.Transform_To_Standard = std::string(m_text.trimmed()) + ";" + v;
    const std::string d = runtime::Format_Text("(f6.2)", {det});
    group.Transform_From_Standard = std::string(runtime::Trim_Right(setting)) + "   -> det: " + d;
  }

  const int n_std = std::clamp(standard_group.Multiplicity, 0,
                               static_cast<int>(std::min(standard_group.Operators.size(),
                                                         standard_group.Magnetic_Operators.size())));
  const int cc_std = std::max(1, std::min(standard_group.Centring_Count,
                                          static_cast<int>(standard_group.Centring_Vectors.size())));
  const long n_det = std::lround(det);
  // The lattice of the new cell must fit the lattice tables.
  if (static_cast<double>(det) * cc_std > Max_Cell_Points + 0.5) return fail(Lost_Multiplicity);
  const int expected = static_cast<int>(std::lround(static_cast<double>(det) * standard_group.Multiplicity));

  // The lattice translations of the new cell, each once: the transformed
  // centrings, the old basis vectors, then, for a larger cell, the images of the old
  // lattice points c + (i, j, k), 0 <= i, j, k < det, until every lattice
  // point of the new cell (det times the standard centrings, less the
  // origin) is listed, so that the set is closed without a completion.
  std::vector<V3> T;
  T.reserve(Max_Cell_Points);
  Vector_Set listed;
  for (int c = 2; c <= cc_std; ++c) {
    const V3 v = reduced(mat_vec(P_inv, standard_group.Centring_Vectors[static_cast<std::size_t>(c - 1)]));
    if (!is_zero_translation(v) && !listed.contains(v)) T.push_back(v), listed.insert(v);
  }
  for (int i = 1; i <= 3; ++i) {
    const V3 v = reduced(V3{P_inv(1, i), P_inv(2, i), P_inv(3, i)});
    if (!is_zero_translation(v) && !listed.contains(v)) T.push_back(v), listed.insert(v);
  }
  if (det > 1.0f) {
    const std::size_t full = static_cast<std::size_t>(n_det * cc_std - 1);
    bool done = T.size() >= full;
    for (int c = 1; c <= cc_std && !done; ++c) {
      const V3& cv = standard_group.Centring_Vectors[static_cast<std::size_t>(c - 1)];
      for (long i = 0; i < n_det && !done; ++i)
        for (long j = 0; j < n_det && !done; ++j)
          for (long k = 0; k < n_det && !done; ++k) {
            if (c == 1 && i == 0 && j == 0 && k == 0) continue;
            const V3 v = reduced(mat_vec(
                P_inv, V3{cv[0] + static_cast<float>(i), cv[1] + static_cast<float>(j), cv[2] + static_cast<float>(k)}));
            if (is_zero_translation(v) || listed.contains(v)) continue;
            T.push_back(v), listed.insert(v);
            done = T.size() >= full;
          }
    }
  }
  if (T.size() >= static_cast<std::size_t>(Max_Cell_Points)) return fail(Lost_Multiplicity);

  // The lattice letter, and the set completed to a closed one. A set that
  // holds every lattice point of the new cell is closed already; beyond
  // three vectors it is no conventional centring.
  runtime::Fixed_Text<1> letter("P");
  if (T.size() > 3 && T.size() == static_cast<std::size_t>(n_det * cc_std - 1)) {
    letter = "Z";
    symmetry::Make_Centring_Vectors("Z", static_cast<int>(T.size()), T);
  } else {
    std::vector<std::array<float, 3>> work(static_cast<std::size_t>(Max_Cell_Points - 1));
    int n = static_cast<int>(T.size());
    std::copy(T.begin(), T.end(), work.begin());
    const lib::Module_Error_State saved = symmetry::Symmetry_Error_State;
    lib::Clear_Error(symmetry::Symmetry_Error_State);
    symmetry::Find_Lattice_Symbol(n, work, letter);
    const bool overflow = symmetry::Symmetry_Error_State.flag;
    symmetry::Symmetry_Error_State = saved;
    if (overflow) return fail(Lost_Multiplicity);
    T.assign(work.begin(), work.begin() + n);
    symmetry::Make_Centring_Vectors(letter.view(), n, work);
  }
  group.Lattice_Letter = letter.view();
  group.Lattice_Symbol = letter.view();
  group.Centring_Count = static_cast<int>(T.size()) + 1;
  group.Centring_Vectors.assign(1, V3{0.0f, 0.0f, 0.0f});
  group.Centring_Vectors.insert(group.Centring_Vectors.end(), T.begin(), T.end());
  group.Multiplicity = expected;

  // The operators in the new setting.
  const std::size_t capacity = static_cast<std::size_t>(std::max(expected, 1));
  Operator_List ops(capacity);
  bool overflow = false;
  auto add = [&](const R3& r, const V3& t, int phase) {
    if (ops.contains(r, t, phase)) return;
    if (ops.size() >= capacity) {
      overflow = true;
      return;
    }
    ops.append(r, t, phase);
  };
  if (n_std >= 1) {
    const auto& op1 = standard_group.Operators[0];
    ops.append(as_real(op1.Rotation), op1.Translation,
               static_cast<int>(std::lround(standard_group.Magnetic_Operators[0].Phase)));
  }
  for (int i = 2; i <= n_std && !overflow; ++i) {
    const auto& op = standard_group.Operators[static_cast<std::size_t>(i - 1)];
    const R3 W = as_real(op.Rotation);
    const R3 Rn = detail::carried_matrix(change, W);
    const V3 tn = reduced(detail::carried_translation(change, W, op.Translation));
    add(Rn, tn, static_cast<int>(std::lround(standard_group.Magnetic_Operators[static_cast<std::size_t>(i - 1)].Phase)));
  }
  // Expansion by every lattice translation of the new cell; the transformed
  // centrings of the standard cell come out as repeats.
  const std::size_t n_base = ops.size();
  for (std::size_t L = 0; L < T.size() && !overflow; ++L)
    for (std::size_t j = 0; j < n_base && !overflow; ++j) {
      V3 t = ops.t[j];
      for (std::size_t a = 0; a < 3; ++a) t[a] += T[L][a];
      add(ops.R[j], reduced(t), ops.p[j]);
    }
  if (overflow || static_cast<int>(ops.size()) != expected) return fail(Lost_Multiplicity);
  for (const R3& r : ops.R)
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b)
        if (off_integer(r(a, b)) > 0.001f) {
          group.Multiplicity = 0;
          group.Centring_Vectors.clear();
          group.Centring_Count = 0;
          return fail(Not_Integral);
        }

  detail::allocate_operators(group, expected);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    I3 r;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) r(a, b) = static_cast<int>(std::lround(ops.R[i](a, b)));
    group.Operators[i].Rotation = r;
    group.Operators[i].Translation = ops.t[i];
    const int d = math3d::Determinant_3x3_Int(r);
    group.Magnetic_Operators[i].Rotation = detail::scaled(r, d * ops.p[i]);
    group.Magnetic_Operators[i].Phase = static_cast<float>(ops.p[i]);
    if (r == I3::identity() && ops.p[i] == -1) group.Anticentring_Vectors.push_back(ops.t[i]);
  }
  group.Anticentring_Count = static_cast<int>(group.Anticentring_Vectors.size());

  group.Shubnikov_Number = standard_group.Shubnikov_Number;
  group.BNS_Number = standard_group.BNS_Number;
  group.OG_Number = standard_group.OG_Number;
  group.BNS_Symbol = standard_group.BNS_Symbol;
  group.OG_Symbol = standard_group.OG_Symbol;
  group.Group_Type = standard_group.Group_Type;
  group.Mxmymz_Notation = standard_group.Mxmymz_Notation;
  group.Parent_Number = standard_group.Parent_Number;
  group.Parent_Symbol = standard_group.Parent_Symbol;
  group.Crystal_System = standard_group.Crystal_System;
  group.Standard_Setting = false;

  // Centrosymmetry over all operators.
  group.Centre_Code = 0;
  int last_inversion = -1;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (!(group.Operators[i].Rotation == detail::minus_identity()) || !(group.Magnetic_Operators[i].Phase > 0.0f))
      continue;
    if (group.Centre_Code < 2) group.Centre_Code = 1;
    last_inversion = static_cast<int>(i);
    const V3& t = group.Operators[i].Translation;
    if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 0.001f) {
      group.Centre_Code = 2;
      break;
    }
  }
  group.Reduced_Count = group.Multiplicity / group.Centring_Count;
  // A grey group carries every operator with and without time inversion.
  if (group.Group_Type == 2) group.Reduced_Count /= 2;
  group.Centre_Text = "Non-Centrosymmetric";
  if (group.Centre_Code == 1) {
    group.Centre_Text = "Centrosymmetric, -1 not @the origin ";
    const V3& t = group.Operators[static_cast<std::size_t>(last_inversion)].Translation;
    group.Centre_Point = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
  } else if (group.Centre_Code == 2) {
    group.Centre_Text = "Centrosymmetric, -1@the origin ";
    group.Reduced_Count /= 2;
  }

  for (std::size_t i = 0; i < ops.size(); ++i) detail::set_operator_texts(group, i, group.Mxmymz_Notation);
}

}  // namespace qv::magnetic
