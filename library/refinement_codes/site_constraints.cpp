#include "library/refinement_codes/site_constraints.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::refinement_codes {

namespace {

thread_local Atompos_Relations last_pos;
// The steps of the last position call when they are kept with its site
// and not yet copied into last_pos.
thread_local const std::vector<Atompos_Step>* pending_steps = nullptr;
thread_local Atombet_Relations last_beta;

using Rot = std::array<std::array<int, 3>, 3>;

Point reduced(const Point& x) {
  Point w{};
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(w.data(), 3));
  return w;
}

const symmetry::Symmetry_Operator_Type* operator_of(const symmetry::SpaceGroup_Type& group, int k) {
  if (k < 1 || k > static_cast<int>(group.Ops.size())) return nullptr;
  return &group.Ops[static_cast<std::size_t>(k - 1)];
}

Rot rotation_of(const symmetry::Symmetry_Operator_Type& op) {
  Rot r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = op.Rotation(i + 1, j + 1);
  return r;
}

// The whole translation of element j of a stabilizer: its operator's, with
// the lattice part the search found added.
Point element_translation(const symmetry::Symmetry_Operator_Type& op, const Site_Stabilizer& st, int j) {
  const Point& lt = st.translations[static_cast<std::size_t>(j - 1)];
  return {op.Translation[0] + lt[0], op.Translation[1] + lt[1], op.Translation[2] + lt[2]};
}

// The stabilizer to work with: the caller's, or the one found at x.
const Site_Stabilizer& stabilizer_to_use(const Point& x, const symmetry::SpaceGroup_Type& group,
                                         const Site_Stabilizer* given, Site_Stabilizer& own) {
  if (given) return *given;
  symmetry::Find_Site_Stabilizer(x, group, own.order, own.ops, own.translations);
  return own;
}

// The rotations of elements 2..m whose operators exist.
std::vector<Rot> rotations_of(const symmetry::SpaceGroup_Type& group, const Site_Stabilizer& st, int m) {
  std::vector<Rot> rots;
  for (int s = 2; s <= m; ++s)
    if (const auto* op = operator_of(group, st.ops[static_cast<std::size_t>(s - 1)])) rots.push_back(rotation_of(*op));
  return rots;
}

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// ---- Coordinates: the symbols ----------------------------------------------

// The first three characters of s, right-adjusted in three.
std::string right_adjusted3(std::string_view s) {
  std::string t(s.substr(0, std::min<std::size_t>(3, s.size())));
  t.resize(3, ' ');
  const std::size_t end = t.find_last_not_of(' ');
  if (end == std::string::npos) return "   ";
  return std::string(2 - end, ' ') + t.substr(0, end + 1);
}

// One location component reduced to its code: every character but x, y, z,
// "-" and "2" blanked (x+1/2 becomes "x   2"), a trailing "2" and then a
// trailing "-" cut, left-adjusted. Empty when the component fixes the
// coordinate (a constant, or nothing).
std::string component_code(std::string c) {
  for (char& ch : c)
    if (ch != ' ' && ch != 'x' && ch != 'y' && ch != 'z' && ch != '-' && ch != '2') ch = ' ';
  if (c.find_first_of("xyz") == std::string::npos) return {};
  auto last = [&] { return c.find_last_not_of(' '); };
  if (c.find('2') == last()) c[last()] = ' ';
  if (c.find('-') == last()) c[last()] = ' ';
  return c.substr(c.find_first_not_of(' '));
}

// The three location components of a geometric symbol: past the
// parenthesised intrinsic translation of a screw axis or glide plane (its
// commas are not separators), after the blank that follows, up to the
// first comma, the second comma and the end.
std::array<std::string, 3> location_components(std::string_view sym) {
  // Positions are 1-based as the symbol's layout counts them; 0 is absent.
  auto position_of = [&](std::size_t from, char ch) -> std::size_t {
    if (from >= sym.size()) return 0;
    const std::size_t k = sym.find(ch, from);
    return k == std::string_view::npos ? 0 : k + 1;
  };
  const std::size_t close = sym.find(')');
  const std::size_t p = close == std::string_view::npos ? 0 : close + 1;
  std::size_t b = position_of(p, ' ');
  std::size_t c1 = position_of(p, ',');
  std::size_t c2 = c1 == 0 ? 0 : position_of(c1, ',');
  if (b == 0) b = p;
  auto part = [&](std::size_t from, std::size_t to) -> std::string {  // 1-based, inclusive
    if (from < 1 || to < from || from > sym.size()) return {};
    return std::string(sym.substr(from - 1, std::min(to, sym.size()) - from + 1));
  };
  if (c1 == 0) return {part(b + 1, sym.size()), {}, {}};
  if (c2 == 0) return {part(b + 1, c1 - 1), part(c1 + 1, sym.size()), {}};
  return {part(b + 1, c1 - 1), part(c1 + 1, c2 - 1), part(c2 + 1, sym.size())};
}

// A string that an element may no longer change: the coordinate is fixed,
// or already follows an earlier one.
bool kept(int k, const std::string& s) {
  static const std::string_view keep1[] = {"  0", "  a"};
  static const std::string_view keep2[] = {"  0", "  a", "  b", " -a", " 2a"};
  static const std::string_view keep3[] = {"  0", "  a", "  b", "  c", " 2a", " 2b", " -a", " -b"};
  auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), s) != std::end(list); };
  return k == 0 ? in(keep1) : k == 1 ? in(keep2) : in(keep3);
}

// The ties and fixes the strings give, applied to codes and multipliers.
void apply_string_relations(const std::array<std::string, 3>& s, std::array<int, 3>& n, std::array<float, 3>& m) {
  for (std::size_t k = 0; k < 3; ++k)
    if (s[k] == "  0") {
      n[k] = 0;
      m[k] = 0.0f;
    }
  if (contains(s[0], "a")) {
    for (std::size_t k = 1; k < 3; ++k) {
      if (contains(s[k], "-a")) {
        n[k] = n[0];
        m[k] = -m[0];
      } else if (contains(s[k], "a")) {
        n[k] = n[0];
        m[k] = m[0];
        if (contains(s[k], "2"))
          m[k] = 2.0f * m[0];
        else if (contains(s[0], "2"))
          m[k] = 0.5f * m[0];
      }
    }
  } else if (contains(s[1], "b") && contains(s[2], "b")) {
    n[2] = n[1];
    if (s[1] == s[2])
      m[2] = m[1];
    else if ((s[1] == "  b" && s[2] == " -b") || (s[1] == " -b" && s[2] == "  b"))
      m[2] = -m[1];
  }
}

// ---- Coordinates: the fixed subspace of the stabilizer ----------------------

// The rows of R - I over the stabilizer in reduced echelon form, the
// columns taken in the order z, y, x, so that a later coordinate follows an
// earlier one (y = x, z = -y, y = x/2 for 2x,x,z).
struct Echelon {
  std::vector<std::array<double, 3>> rows;   // columns z, y, x
  std::array<int, 3> pivot_row{-1, -1, -1};  // by column
  int rank = 0;
};

Echelon echelon_of(const std::vector<Rot>& rots) {
  Echelon e;
  for (const Rot& r : rots)
    for (std::size_t i = 0; i < 3; ++i) {
      std::array<double, 3> row{};
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t j = 2 - c;
        row[c] = static_cast<double>(r[i][j]) - (i == j ? 1.0 : 0.0);
      }
      e.rows.push_back(row);
    }
  std::size_t top = 0;
  for (std::size_t c = 0; c < 3 && top < e.rows.size(); ++c) {
    std::size_t best = top;
    for (std::size_t i = top; i < e.rows.size(); ++i)
      if (std::fabs(e.rows[i][c]) > std::fabs(e.rows[best][c])) best = i;
    if (std::fabs(e.rows[best][c]) < 1e-9) continue;
    std::swap(e.rows[top], e.rows[best]);
    const double p = e.rows[top][c];
    for (double& v : e.rows[top]) v /= p;
    for (std::size_t i = 0; i < e.rows.size(); ++i) {
      if (i == top) continue;
      const double f = e.rows[i][c];
      if (f != 0.0)
        for (std::size_t k = 0; k < 3; ++k) e.rows[i][k] -= f * e.rows[top][k];
    }
    e.pivot_row[c] = static_cast<int>(top);
    ++top;
  }
  e.rank = static_cast<int>(top);
  return e;
}

// True when the strings give one displacement per free parameter of the
// site, each left in place by every rotation of the stabilizer.
bool string_relations_hold(const std::array<std::string, 3>& s, const std::vector<Rot>& rots) {
  std::array<int, 3> n{1, 2, 3};
  std::array<float, 3> m{1, 1, 1};
  apply_string_relations(s, n, m);
  int count = 0;
  for (int p = 1; p <= 3; ++p) {
    std::array<float, 3> v{};
    bool used = false;
    for (std::size_t k = 0; k < 3; ++k)
      if (n[k] == p && m[k] != 0.0f) {
        v[k] = m[k];
        used = true;
      }
    if (!used) continue;
    ++count;
    for (const Rot& r : rots)
      for (std::size_t i = 0; i < 3; ++i) {
        float t = 0.0f;
        for (std::size_t j = 0; j < 3; ++j) t += static_cast<float>(r[i][j]) * v[j];
        if (std::fabs(t - v[i]) > 1e-4f) return false;
      }
  }
  return count == 3 - echelon_of(rots).rank;
}

struct Subspace_Relations {
  std::array<int, 3> follows{0, 1, 2};  // the free coordinate followed, -1 fixed
  std::array<float, 3> factor{1, 1, 1};
};

Subspace_Relations subspace_relations(const std::vector<Rot>& rots) {
  const Echelon e = echelon_of(rots);
  Subspace_Relations r;
  for (std::size_t c = 0; c < 3; ++c) {
    const std::size_t k = 2 - c;  // the coordinate of column c
    if (e.pivot_row[c] < 0) continue;  // free
    const auto& row = e.rows[static_cast<std::size_t>(e.pivot_row[c])];
    r.follows[k] = -1;
    for (std::size_t c2 = c + 1; c2 < 3; ++c2)
      if (std::fabs(row[c2]) > 1e-9) {
        r.follows[k] = static_cast<int>(2 - c2);
        r.factor[k] = static_cast<float>(-row[c2]);
        break;
      }
  }
  return r;
}

// The strings of subspace relations, in the layout of the symbols: "  0",
// the own letter of a free coordinate (" 2a" when another follows it with
// the factor 1/2), or the letter followed: "  a", " -a", " 2a".
std::array<std::string, 3> strings_of(const Subspace_Relations& r) {
  std::array<std::string, 3> s;
  for (std::size_t k = 0; k < 3; ++k) {
    const int f = r.follows[k];
    if (f < 0) {
      s[k] = "  0";
      continue;
    }
    const char l = static_cast<char>('a' + f);
    const float c = r.factor[k];
    s[k] = std::string(c == 2.0f ? " 2" : c < 0.0f ? " -" : "  ") + l;
  }
  for (std::size_t k = 0; k < 3; ++k)
    if (r.follows[k] >= 0 && std::fabs(r.factor[k]) == 0.5f)
      s[static_cast<std::size_t>(r.follows[k])] = std::string(" 2") + static_cast<char>('a' + r.follows[k]);
  return s;
}

void write_operator_line(int unit, const Atompos_Step& step) {
  std::string line = runtime::Format_Text("(a,i2,a)", {"     Operator ", step.element, ": "});
  auto at_column = [&](std::size_t col, std::string_view s) {
    if (line.size() < col - 1) line.resize(col - 1, ' ');
    line += s;
  };
  at_column(20, runtime::Trim_Right(step.op_text));
  at_column(55, runtime::Trim_Right(step.symbol));
  at_column(90, step.at_inversion_point ? "  ssymb:" : "  Ssymb:");
  for (const auto& s : step.strings) line += "  " + s;
  runtime::Write_Record(unit, line);
}

// ---- Anisotropic coefficients -------------------------------------------------

// Half of i in integer arithmetic, truncating toward zero.
long h(long i) { return i / 2; }

struct Beta_Case {
  const char* letters = nullptr;  // nullptr: no constraint
  float s13 = 1.0f, s23 = 1.0f;   // signs on 13 and 23 where they follow another with one
};

// The first case that applies, in the order of the table of cases.
Beta_Case beta_case(const std::array<long, 6>& ib) {
  const long b11 = ib[0], b22 = ib[1], b33 = ib[2], b12 = ib[3], b13 = ib[4], b23 = ib[5];
  if (b11 == b22 && b22 == b33) {
    if (b12 == b13 && b13 == b23) return {b12 == 0 ? "aaa000" : "aaaddd"};
    if (b12 == b13) return b23 == -b12 ? Beta_Case{"aaaddd", 1.0f, -1.0f} : Beta_Case{};
    if (b13 == -b12) {
      if (b23 == -b12) return {"aaaddd", -1.0f, -1.0f};
      if (b23 == b12) return {"aaaddd", -1.0f, 1.0f};
    }
    return {};
  }
  if (b11 == b22) {
    if (b13 == 0 && b23 == 0) {
      if (b12 == 0) return {"aac000"};
      if (b12 == h(b11)) return {"aaca00"};
      return {"aacd00"};
    }
    if (b13 == b23) return {"aacdee"};
    if (b13 == -b23) return {"aacdee", 1.0f, -1.0f};
    return {};
  }
  if (b11 == b33) {
    if (b12 == 0 && b23 == 0) return {b13 == 0 ? "aba000" : "aba0e0"};
    if (b23 == b12) return {"abaded"};
    if (b23 == -b12) return {"abaded", 1.0f, -1.0f};
    return {};
  }
  if (b22 == b33) {
    if (b12 == 0 && b13 == 0) return {b23 == 0 ? "abb000" : "abb00f"};
    if (b13 == b12) return {"abbddf"};
    if (b13 == -b12) return {"abbddf", -1.0f, 1.0f};
    return {};
  }
  if (b12 == 0 && b13 == 0) return {b23 == 0 ? "abc000" : "abc00f"};
  if (b13 == 0 && b23 == 0) {  // b12 is not 0 here, so b13 differs from it
    if (b12 == h(b11)) return {"abca00"};
    if (b12 == h(b22)) return {"abcb00"};
    return {"abcd00"};
  }
  if (b12 == 0 && b23 == 0) return {"abc0e0"};  // b13 is not 0 here
  if (b12 == h(b11) && b13 == 0) return {"abca0f"};
  if (b12 == h(b22) && b23 == 0) return {"abcbe0"};
  if (b12 == h(b22) && b13 == h(b23)) return {"abcbff"};
  if (b12 == h(b11) && h(b13) == b23) return {"abcaee"};
  return {};
}

// The text of an operator (rotation and translation), its geometric symbol
// and, for a rotoinversion, the inversion point read from the symbol, with
// the symmetry error state they leave. They depend on nothing but the
// operator and the math tolerance in force (the first reading clears the
// error state), and the sites of a structure meet the same few operators
// over and over: the text route is most of a position's cost, so each
// thread keeps what it has made.
struct Symbol_Key {
  std::array<int, 9> rotation{};
  std::array<std::uint32_t, 4> bits{};  // the translation, then the tolerance
  friend bool operator==(const Symbol_Key&, const Symbol_Key&) = default;
};
struct Symbol_Key_Hash {
  std::size_t operator()(const Symbol_Key& k) const {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int v : k.rotation) mix(static_cast<std::uint32_t>(v));
    for (std::uint32_t v : k.bits) mix(v);
    return static_cast<std::size_t>(h);
  }
};
struct Operator_Symbol {
  std::string op_text, symbol;  // 40 characters each, as the step holds them
  bool rotoinversion = false;
  Point point{};  // the inversion point of a rotoinversion
  lib::Module_Error_State error;
};

const Operator_Symbol& operator_symbol(const math3d::Matrix3<int>& rotation, const Point& t) {
  constexpr std::size_t Most_Kept = 4096;
  thread_local std::unordered_map<Symbol_Key, Operator_Symbol, Symbol_Key_Hash> made;
  Symbol_Key key;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) key.rotation[static_cast<std::size_t>(3 * (i - 1) + j - 1)] = rotation(i, j);
  for (std::size_t n = 0; n < 3; ++n) key.bits[n] = std::bit_cast<std::uint32_t>(t[n]);
  key.bits[3] = std::bit_cast<std::uint32_t>(math::Math_Tolerance);
  if (const auto it = made.find(key); it != made.end()) {
    symmetry::Symmetry_Error_State = it->second.error;
    return it->second;
  }
  if (made.size() >= Most_Kept) made.clear();
  Operator_Symbol o;
  o.op_text.assign(40, ' ');
  o.symbol.assign(40, ' ');
  symmetry::Write_SymOp_Triplet(rotation, t, runtime::Text_Ref(o.op_text));
  symmetry::Make_Text_SymOp_Symbol(runtime::Trim_Right(o.op_text), runtime::Text_Ref(o.symbol));
  const std::string_view sym = runtime::Trim_Right(o.symbol);
  if (const std::size_t semi = sym.find(';'); semi != std::string_view::npos) {
    math3d::Matrix3<int> rot;
    o.rotoinversion = true;
    symmetry::Read_SymOp_String(sym.substr(semi + 1), 1, rot, &o.point, false);
  }
  o.error = symmetry::Symmetry_Error_State;
  return made.emplace(key, std::move(o)).first->second;
}

// The multiplier of coefficient k (0-based) under a case: 0 fixed, 0.5 for
// 12 following 11 or 22, for 13 following 23 and for 23 following 13 in
// abcaee; the case's signs on 13 and 23 where they follow 12 or 13.
float case_multiplier(const std::string& p, std::size_t k, const Beta_Case& c) {
  const char l = p[k];
  if (l == '0') return 0.0f;
  if (k == 3 && (l == 'a' || l == 'b')) return 0.5f;
  if (k == 4 && l == 'f') return 0.5f;
  if (k == 5 && l == 'e' && p[3] != 'd') return 0.5f;
  if (k == 4 && l != 'e') return c.s13;
  if (k == 5 && l != 'f') return c.s23;
  return 1.0f;
}

}  // namespace

const Atompos_Relations& Last_Atompos_Relations() {
  if (pending_steps) {
    last_pos.steps = *pending_steps;
    pending_steps = nullptr;
  }
  return last_pos;
}
const std::array<std::string, 3>& Last_Atompos_Strings() { return last_pos.strings; }
const Atombet_Relations& Last_Atombet_Relations() { return last_beta; }

namespace {

// What the elements of a stabilizer make of the code strings at one site:
// the steps (texts, symbols, inversion-point marks and the strings after
// each), the final strings, whether the relations of the fixed subspace
// replaced those of the symbols (and these relations), and the symmetry
// error state the operator texts leave when any element was examined.
struct Site_Strings {
  std::vector<Atompos_Step> steps;
  std::array<std::string, 3> strings{"  a", "  b", "  c"};
  bool fixed_subspace = false;
  Subspace_Relations relations;
  bool sets_error = false;
  lib::Module_Error_State error;
};

// The strings of the site at x (reduced into the cell): the symbols of
// elements 2..m read in turn, then the test of the relations against the
// rotations of the stabilizer. With a unit, each element is written on it.
void make_site_strings(const Point& x, const symmetry::SpaceGroup_Type& group, const Site_Stabilizer& st, int m,
                       std::optional<int> unit, Site_Strings& out) {
  auto& s = out.strings;
  // Without an element to read, every coordinate is free; the elements
  // start from the strings of the last findings' reset.
  s = {"  a", "  b", "  c"};
  if (m > 1) {
    s = Atompos_Relations{}.strings;
    if (unit) runtime::Write_Record(*unit, " => List of symmetry element of the stabilizer without identity:");
    for (int j = 2; j <= m; ++j) {
      const auto* op = operator_of(group, st.ops[static_cast<std::size_t>(j - 1)]);
      if (!op) continue;
      const Point t = element_translation(*op, st, j);
      Atompos_Step step;
      step.element = j;
      const Operator_Symbol& made = operator_symbol(op->Rotation, t);
      out.sets_error = true;
      out.error = made.error;
      step.op_text = made.op_text;
      step.symbol = made.symbol;
      std::string_view sym = runtime::Trim_Right(step.symbol);
      if (made.rotoinversion) {
        // A rotoinversion: the text after ";" is its inversion point.
        const Point& p = made.point;
        if (std::fabs(x[0] - p[0]) + std::fabs(x[1] - p[1]) + std::fabs(x[2] - p[2]) < 0.001f) {
          s = {"  0", "  0", "  0"};
          step.at_inversion_point = true;
        }
        sym = sym.substr(0, sym.find(';'));
      }
      if (!step.at_inversion_point) {
        const auto comps = location_components(sym);
        for (std::size_t k = 0; k < 3; ++k) {
          const std::string code = component_code(comps[k]);
          if (code.empty())
            s[k] = "  0";
          else if (!kept(static_cast<int>(k), s[k]))
            s[k] = right_adjusted3(code);
        }
        for (auto& str : s) {
          char& l = str[2];
          if (l == 'x') l = 'a';
          if (l == 'y') l = 'b';
          if (l == 'z') l = 'c';
        }
      }
      step.strings = s;
      if (unit) write_operator_line(*unit, step);
      out.steps.push_back(std::move(step));
    }
  }
  const std::vector<Rot> rots = rotations_of(group, st, m);
  if (!string_relations_hold(s, rots)) {
    // The symbols lost a relation of the site: take those of its fixed subspace.
    out.relations = subspace_relations(rots);
    s = strings_of(out.relations);
    out.fixed_subspace = true;
  }
}

// The ties and fixes of the site applied to codes and multipliers.
void apply_site_relations(const Site_Strings& r, std::array<int, 3>& codes, std::array<float, 3>& multipliers) {
  if (!r.fixed_subspace) {
    apply_string_relations(r.strings, codes, multipliers);
    return;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const int f = r.relations.follows[k];
    if (f < 0) {
      codes[k] = 0;
      multipliers[k] = 0.0f;
    } else if (f != static_cast<int>(k)) {
      codes[k] = codes[static_cast<std::size_t>(f)];
      multipliers[k] = r.relations.factor[k] * multipliers[static_cast<std::size_t>(f)];
    }
  }
}

// The strings of the sites a thread has met. They depend on nothing but
// the number of elements, the math tolerance in force, each element's
// rotation and whole translation (the operator's with the lattice part
// added), and, for each rotoinversion among them, whether the site lies at
// its inversion point. An entry is keyed on the first three, bit for bit
// (a missing operator has a mark of its own); it holds the inversion
// points of its rotoinversions and the strings made for each pattern of
// the last test met so far. The structures of a job put many atoms on the
// same few kinds of site, and a site's strings are most of its cost.
using Site_Key = std::vector<std::uint32_t>;
struct Site_Key_Hash {
  using is_transparent = void;
  std::size_t operator()(std::span<const std::uint32_t> k) const {
    // Four interleaved lanes, so that the multiplications do not wait on
    // one another.
    std::uint64_t h[4] = {1469598103934665603ull, 2 * 1469598103934665603ull + 1, 3 * 1469598103934665603ull,
                          5 * 1469598103934665603ull};
    for (std::size_t i = 0; i < k.size(); ++i) h[i % 4] = (h[i % 4] ^ k[i]) * 1099511628211ull;
    return static_cast<std::size_t>(h[0] ^ (h[1] << 1) ^ (h[2] << 2) ^ (h[3] << 3) ^ k.size());
  }
};
struct Site_Key_Equal {
  using is_transparent = void;
  bool operator()(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) const {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};
struct Site_Entry {
  std::vector<Point> inversion_points;  // of the rotoinversions, in element order
  std::vector<std::pair<std::uint64_t, Site_Strings>> variants;
};

constexpr std::uint32_t Missing_Operator = 0xffffffffu;

const Site_Strings& site_strings(const Point& x, const symmetry::SpaceGroup_Type& group, const Site_Stabilizer& st,
                                 int m) {
  constexpr std::size_t Most_Sites = 1024, Most_Variants = 16;
  thread_local std::unordered_map<Site_Key, Site_Entry, Site_Key_Hash, Site_Key_Equal> met;
  // The key of a stabilizer of m <= 48 elements: two words, then 13 for each
  // element past the first.
  thread_local std::array<std::uint32_t, 2 + 13 * (Max_Stabilizer_Order - 1)> words;
  std::size_t size = 0;
  words[size++] = static_cast<std::uint32_t>(m);
  words[size++] = std::bit_cast<std::uint32_t>(math::Math_Tolerance);
  for (int j = 2; j <= m; ++j) {
    const auto* op = operator_of(group, st.ops[static_cast<std::size_t>(j - 1)]);
    if (!op) {
      words[size++] = Missing_Operator;
      continue;
    }
    const Point t = element_translation(*op, st, j);
    words[size++] = 0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) words[size++] = static_cast<std::uint32_t>(op->Rotation(r, c));
    for (std::size_t k = 0; k < 3; ++k) words[size++] = std::bit_cast<std::uint32_t>(t[k]);
  }
  const std::span<const std::uint32_t> key(words.data(), size);
  auto it = met.find(key);
  if (it == met.end()) {
    if (met.size() >= Most_Sites) met.clear();
    Site_Entry e;
    for (int j = 2; j <= m; ++j) {
      const auto* op = operator_of(group, st.ops[static_cast<std::size_t>(j - 1)]);
      if (!op) continue;
      const Point t = element_translation(*op, st, j);
      const Operator_Symbol& made = operator_symbol(op->Rotation, t);
      if (made.rotoinversion) e.inversion_points.push_back(made.point);
    }
    it = met.emplace(Site_Key(key.begin(), key.end()), std::move(e)).first;
  }
  Site_Entry& e = it->second;
  std::uint64_t at_points = 0;
  for (std::size_t k = 0; k < e.inversion_points.size(); ++k) {
    const Point& p = e.inversion_points[k];
    if (std::fabs(x[0] - p[0]) + std::fabs(x[1] - p[1]) + std::fabs(x[2] - p[2]) < 0.001f)
      at_points |= std::uint64_t{1} << k;
  }
  for (const auto& [bits, made] : e.variants)
    if (bits == at_points) return made;
  if (e.variants.size() >= Most_Variants) e.variants.clear();
  Site_Strings made;
  make_site_strings(x, group, st, m, std::nullopt, made);
  return e.variants.emplace_back(at_points, std::move(made)).second;
}

}  // namespace

void Constrain_Atompos_Codes(const Point& x, const symmetry::SpaceGroup_Type& group, int& n,
                             std::array<int, 3>& codes, std::array<float, 3>& multipliers,
                             const Site_Stabilizer* stabilizer, std::optional<int> unit) {
  Atompos_Relations& rel = last_pos;
  pending_steps = nullptr;
  rel.x = reduced(x);
  rel.order = 0;
  rel.steps.clear();
  rel.strings = {"  x", "  y", "  z"};
  rel.fixed_subspace = false;
  thread_local Site_Stabilizer own;
  const Site_Stabilizer& st = stabilizer_to_use(rel.x, group, stabilizer, own);
  if (st.order > Max_Stabilizer_Order) return;
  const int m = std::min({st.order, static_cast<int>(st.ops.size()), static_cast<int>(st.translations.size())});
  rel.order = m;

  for (std::size_t k = 0; k < 3; ++k)
    if (codes[k] < 1 && std::fabs(multipliers[k]) > 0.001f) codes[k] = ++n;

  if (unit) {
    // The listing makes the strings afresh, element by element.
    runtime::Write_Record(*unit, "");
    runtime::Write_Record(*unit, runtime::Format_Text("(a,3f10.5)", {" => Atom Position:", rel.x[0], rel.x[1], rel.x[2]}));
    Site_Strings made;
    make_site_strings(rel.x, group, st, m, unit, made);
    apply_site_relations(made, codes, multipliers);
    rel.steps = std::move(made.steps);
    rel.strings = made.strings;
    rel.fixed_subspace = made.fixed_subspace;
  } else {
    const Site_Strings& made = site_strings(rel.x, group, st, m);
    if (made.sets_error) symmetry::Symmetry_Error_State = made.error;
    apply_site_relations(made, codes, multipliers);
    rel.strings = made.strings;
    rel.fixed_subspace = made.fixed_subspace;
    pending_steps = &made.steps;  // copied only when asked for
  }
  for (std::size_t k = 0; k < 3; ++k)
    if (std::fabs(multipliers[k]) < 0.001f) codes[k] = 0;

  if (unit) {
    const auto& s = rel.strings;
    runtime::Write_Record(*unit, runtime::Format_Text("(a,3i5)", {"     Codes positions: ", codes[0], codes[1], codes[2]}));
    runtime::Write_Record(*unit, runtime::Format_Text("(a,3f5.1)", {"     Multipliers    : ", multipliers[0],
                                                                     multipliers[1], multipliers[2]}));
    runtime::Write_Record(*unit, "     Codes   string : ( " + s[0] + s[1] + s[2] + " )");
  }
}

void Constrain_Atombet_Codes(const Point& x, std::array<float, 6>& coefficients,
                             const symmetry::SpaceGroup_Type& group, int& n, std::array<int, 6>& codes,
                             std::array<float, 6>& multipliers, const Site_Stabilizer* stabilizer,
                             std::optional<int> unit) {
  Atombet_Relations& rel = last_beta;
  rel = Atombet_Relations{};
  thread_local Site_Stabilizer own;
  const Site_Stabilizer& st = stabilizer_to_use(reduced(x), group, stabilizer, own);
  if (st.order > Max_Stabilizer_Order) return;
  const int m = std::min(st.order, static_cast<int>(st.ops.size()));

  std::array<int, 6> copied = codes;
  for (std::size_t k = 0; k < 6; ++k)
    if (copied[k] < 1 && std::fabs(multipliers[k]) > 0.01f) copied[k] = ++n;

  const double B[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
  double T[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T[i][j] = B[i][j];
  for (const Rot& R : rotations_of(group, st, m))
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double t = 0.0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) t += R[i][k] * B[k][l] * R[j][l];
        T[i][j] += t;
      }
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) rel.total[i][j] = static_cast<float>(T[i][j]);
  const int pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (std::size_t k = 0; k < 6; ++k) rel.ib[k] = std::lround(1000.0 * T[pair[k][0]][pair[k][1]]);

  const Beta_Case c = beta_case(rel.ib);
  if (c.letters) rel.letters = c.letters;
  const std::array<float, 6> values = coefficients;
  for (std::size_t k = 0; k < 6; ++k) {
    const char l = rel.letters[k];
    rel.multipliers[k] = case_multiplier(rel.letters, k, c);
    if (l == '0') {
      coefficients[k] = 0.0f;
      copied[k] = 0;
    } else if (const auto j = static_cast<std::size_t>(l - 'a'); j != k) {
      coefficients[k] = rel.multipliers[k] * values[j];
      copied[k] = copied[j];
    }
  }
  for (std::size_t k = 0; k < 6; ++k) {
    multipliers[k] = rel.multipliers[k];
    codes[k] = rel.letters[k] == '0' || std::fabs(multipliers[k]) < 0.01f ? 0 : copied[k];
  }

  if (unit) {
    runtime::Write_Record(*unit, runtime::Format_Text("(a,6i5)", {"     Codes on Betas       :  ", codes[0], codes[1],
                                                                   codes[2], codes[3], codes[4], codes[5]}));
    std::string letters;
    for (char l : rel.letters) letters += std::string(1, l) + " ";
    const auto& w = rel.multipliers;
    runtime::Write_Record(*unit, runtime::Format_Text("(a,a,6f7.3)", {"     Codes and multipliers:  ", letters, w[0],
                                                                       w[1], w[2], w[3], w[4], w[5]}));
    runtime::Write_Record(*unit, "     Beta_TOT matrix:  ");
    for (const auto& row : rel.total)
      runtime::Write_Record(*unit, runtime::Format_Text("(a,3f12.4)", {std::string(22, ' '), row[0], row[1], row[2]}));
  }
}

}  // namespace qv::refinement_codes
