// The atom stage of the magnetic CIF reader.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "library/magnetic/magnetic_model.h"
#include "library/magnetic_structures/magnetic_cif.h"
#include "library/magnetic_structures/magnetic_cif_rows.h"
#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/structure/chem_tables.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic_structures::detail {

namespace {

using magnetic::Magnetic_Error_State;
using V3 = math3d::Vector3<float>;

constexpr float Eight_Pi2 = 78.95683f;
// Coordinates within this of a special position count as on it when a
// multiplicity the file gives is checked.
constexpr float Loose_Site_Tolerance = 2.0e-3f;

bool fail(std::string_view message) {
  lib::Set_Error(Magnetic_Error_State, message);
  return false;
}

std::string_view left_adjusted(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return runtime::Trim_Right(s.substr(k));
}

bool read_sigma(std::string_view text, float& value, float& sigma) { return read_value_sigma(text, value, sigma); }

bool unknown(std::string_view w) { return w == "?" || w == "."; }

std::string error_text(std::string_view what, std::string_view label, const Row& r) {
  return std::string(" Error reading the ") + std::string(what) + " of atom " + std::string(runtime::Trim_Right(label)) +
         " in line " + std::to_string(r.line) + ": " + std::string(r.text);
}

// The operators of the group as reals, for the orbits.
struct Real_Operator {
  float r[3][3];
  float t[3];
};

struct Real_Operators {
  std::vector<Real_Operator> ops;
  // The largest row sum of |R| over the operators: no two images of a point
  // lie closer, coordinate by coordinate and modulo the lattice, than the
  // point's distance to the image of their quotient divided by this.
  float stretch = 1.0f;
  // Whether the product of any two operators is one of them modulo the
  // lattice: only then is that quotient among the operators.
  bool closed = false;
  // The operators after the first by columns: the nine entries of R (row
  // by row), then the three of t; the test of a general position runs over
  // them in one sweep.
  std::array<std::vector<float>, 12> columns;
  bool small_translations = false;  // every |t| at most 10^6
};

// An integer rotation as one number: each entry plus 16 in five bits, so
// that every product of two rotations with entries -2 to 2 (entries at most
// 12 in size) has a key of its own.
inline std::uint64_t rotation_key(const int r[9]) {
  std::uint64_t k = 0;
  for (int e = 0; e < 9; ++e) k |= static_cast<std::uint64_t>(r[e] + 16) << (5 * e);
  return k;
}

bool closed_set(const std::vector<Real_Operator>& ops) {
  // Whole rotations, and the operators by rotation, so that each product
  // looks at the few that share its own.
  const std::size_t n = ops.size();
  std::vector<std::array<int, 9>> whole_r(n);
  std::vector<std::pair<std::uint64_t, std::size_t>> by_rotation(n);
  for (std::size_t k = 0; k < n; ++k) {
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        const float e = ops[k].r[a][b];
        if (!(std::fabs(e) <= 2.0f) || e != std::nearbyint(e)) return false;
        whole_r[k][static_cast<std::size_t>(3 * a + b)] = static_cast<int>(e);
      }
    by_rotation[k] = {rotation_key(whole_r[k].data()), k};
  }
  std::sort(by_rotation.begin(), by_rotation.end());
  // Where each rotation's run starts in by_rotation, by key: an
  // open-addressed table.
  constexpr std::uint64_t empty = ~std::uint64_t{0};
  std::size_t size = 64;
  while (size < 4 * n) size *= 2;
  const std::size_t mask = size - 1;
  std::vector<std::pair<std::uint64_t, std::size_t>> start(size, {empty, 0});
  auto slot_of = [&](std::uint64_t key) {
    std::size_t k = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    while (start[k].first != empty && start[k].first != key) k = (k + 1) & mask;
    return k;
  };
  for (std::size_t k = n; k-- > 0;) start[slot_of(by_rotation[k].first)] = {by_rotation[k].first, k};
  auto whole = [](float d) { return std::fabs(d - std::floor(d + 0.5f)) <= 1.0e-4f; };
  for (std::size_t i = 0; i < n; ++i) {
    const int* xr = whole_r[i].data();
    const Real_Operator& x = ops[i];
    for (std::size_t j = 0; j < n; ++j) {
      const int* yr = whole_r[j].data();
      const Real_Operator& y = ops[j];
      int zr[9];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          zr[3 * a + b] = xr[3 * a] * yr[b] + xr[3 * a + 1] * yr[3 + b] + xr[3 * a + 2] * yr[6 + b];
      const std::uint64_t key = rotation_key(zr);
      const auto& s = start[slot_of(key)];
      if (s.first == empty) return false;
      float zt[3];
      for (int a = 0; a < 3; ++a) zt[a] = x.r[a][0] * y.t[0] + x.r[a][1] * y.t[1] + x.r[a][2] * y.t[2] + x.t[a];
      bool found = false;
      for (std::size_t m = s.second; m < n && by_rotation[m].first == key && !found; ++m) {
        const Real_Operator& o = ops[by_rotation[m].second];
        found = whole(zt[0] - o.t[0]) && whole(zt[1] - o.t[1]) && whole(zt[2] - o.t[2]);
      }
      if (!found) return false;
    }
  }
  return true;
}

Real_Operators real_operators(const magnetic::Magnetic_Space_Group_Type& g) {
  const int mult = std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size()));
  Real_Operators out;
  auto& ops = out.ops;
  ops.resize(static_cast<std::size_t>(std::max(mult, 0)));
  for (std::size_t j = 0; j < ops.size(); ++j)
    for (int a = 0; a < 3; ++a) {
      float row = 0.0f;
      for (int b = 0; b < 3; ++b) {
        ops[j].r[a][b] = static_cast<float>(g.Operators[j].Rotation(a + 1, b + 1));
        row += std::fabs(ops[j].r[a][b]);
      }
      ops[j].t[a] = g.Operators[j].Translation[static_cast<std::size_t>(a)];
      out.stretch = std::max(out.stretch, row);
    }
  out.closed = closed_set(ops);
  for (auto& c : out.columns) c.resize(ops.size() > 1 ? ops.size() - 1 : 0);
  out.small_translations = true;
  for (const Real_Operator& o : ops)
    for (float t : o.t) out.small_translations = out.small_translations && std::fabs(t) <= 1.0e6f;
  for (std::size_t j = 1; j < ops.size(); ++j)
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) out.columns[static_cast<std::size_t>(3 * a + b)][j - 1] = ops[j].r[a][b];
      out.columns[static_cast<std::size_t>(9 + a)][j - 1] = ops[j].t[a];
    }
  return out;
}

// x reduced into [0,1) as Reduce_Modulo_Lattice does it.
inline float reduced(float x) {
  const float y = x + 10.0f;
  return y - std::trunc(y);
}

// a - b is a whole number within the tolerance.
inline bool same_modulo_lattice(float a, float b, float tol) {
  const float d = std::fabs(a - b);
  if (d <= tol) return true;
  if (d < 1.0f - tol) return false;
  return std::fabs(d - std::nearbyint(d)) <= tol;
}

// The orbit size of p under the operators: the images (reduced into the
// cell) that differ from every point kept by more than a lattice vector.
int orbit_size(const Real_Operators& group, const V3& p, std::vector<V3>& orbit, float tol = math::Math_Tolerance) {
  const auto& ops = group.ops;
  if (ops.size() < 2) return 1;
  // A point that every operator but the first moves far enough has as many
  // images as there are operators, all kept below: q_i - q_j is R_i applied to
  // p - g(p) for the operator g = (i)^-1 (j), so no two of them fall within the
  // tolerance when every g(p) lies farther than that tolerance times the
  // stretch (with a margin for the rounding of the reals).
  const float far = 2.0f * group.stretch * tol + 1.0e-5f;
  auto distance = [](float a, float b) {
    const float d = std::fabs(a - b);
    const float f = d - std::floor(d);
    return std::min(f, 1.0f - f);
  };
  bool general = group.closed;
  if (general && group.small_translations && std::fabs(p[0]) <= 1.0e6f && std::fabs(p[1]) <= 1.0e6f && std::fabs(p[2]) <= 1.0e6f) {
    // The same test in one sweep: how many operators keep every coordinate
    // of p within `far` of its image (a count, which vectorises where a
    // least value would not). For such coordinates every difference is
    // below 2^31, so its truncation is its floor.
    const float* c[12];
    for (std::size_t k = 0; k < 12; ++k) c[k] = group.columns[k].data();
    const std::size_t m = group.columns[0].size();
    const float p0 = p[0], p1 = p[1], p2 = p[2];
    int near = 0;
    for (std::size_t j = 0; j < m; ++j) {
      float d = 0.0f;
      for (int a = 0; a < 3; ++a) {
        const float q = c[3 * a][j] * p0 + c[3 * a + 1][j] * p1 + c[3 * a + 2][j] * p2 + c[9 + a][j];
        const float e = std::fabs(q - p[static_cast<std::size_t>(a)]);
        const float f = e - static_cast<float>(static_cast<std::int32_t>(e));
        d = std::max(d, std::min(f, 1.0f - f));
      }
      near += d > far ? 0 : 1;
    }
    general = near == 0;
  } else {
    for (std::size_t j = 1; j < ops.size() && general; ++j) {
      const auto& o = ops[j];
      float d = 0.0f;
      for (int a = 0; a < 3; ++a)
        d = std::max(d, distance(o.r[a][0] * p[0] + o.r[a][1] * p[1] + o.r[a][2] * p[2] + o.t[a],
                                 p[static_cast<std::size_t>(a)]));
      general = d > far;
    }
  }
  if (general) return static_cast<int>(ops.size());
  orbit.assign(1, V3{reduced(p[0]), reduced(p[1]), reduced(p[2])});
  for (std::size_t j = 1; j < ops.size(); ++j) {
    const auto& o = ops[j];
    V3 q;
    for (int a = 0; a < 3; ++a)
      q[static_cast<std::size_t>(a)] = reduced(o.r[a][0] * p[0] + o.r[a][1] * p[1] + o.r[a][2] * p[2] + o.t[a]);
    bool found = false;
    for (const V3& k : orbit)
      if (same_modulo_lattice(k[0], q[0], tol) && same_modulo_lattice(k[1], q[1], tol) &&
          same_modulo_lattice(k[2], q[2], tol)) {
        found = true;
        break;
      }
    if (!found) orbit.push_back(q);
  }
  return static_cast<int>(orbit.size());
}

// The atoms by label: an open-addressed table of the first atom of each
// label, and from each atom the next one of the same label. The labels are
// viewed in the records, which do not move.
class Label_Table {
 public:
  explicit Label_Table(const atoms::Magnetic_Atom_List_Type& list) : atoms_(list.Atoms), next_(list.Atoms.size(), npos) {
    std::size_t size = 16;
    while (size < 2 * atoms_.size()) size *= 2;
    slots_.assign(size, npos);
    // From the last atom back, each one put in front of its chain: the
    // chains end up in file order.
    for (std::size_t i = atoms_.size(); i-- > 0;) {
      std::size_t& head = slot(atoms_[i].Label.trimmed());
      next_[i] = head;
      head = i;
    }
  }

  struct Iterator {
    const std::vector<std::size_t>* next;
    std::size_t at;
    std::size_t operator*() const { return at; }
    Iterator& operator++() {
      at = (*next)[at];
      return *this;
    }
    bool operator!=(const Iterator& o) const { return at != o.at; }
  };
  struct Chain {
    Iterator first;
    Iterator begin() const { return first; }
    Iterator end() const { return {first.next, npos}; }
  };

  Chain find(std::string_view label) const {
    return {{&next_, head(label)}};
  }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  static std::size_t hash(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  // The first atom of `label`, npos when there is none.
  std::size_t head(std::string_view label) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash(label) & mask;; k = (k + 1) & mask)
      if (slots_[k] == npos || atoms_[slots_[k]].Label.trimmed() == label) return slots_[k];
  }
  // The slot of `label`, an empty one when absent.
  std::size_t& slot(std::string_view label) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash(label) & mask;; k = (k + 1) & mask)
      if (slots_[k] == npos || atoms_[slots_[k]].Label.trimmed() == label) return slots_[k];
  }

  const std::vector<atoms::Magnetic_Atom_Type>& atoms_;
  std::vector<std::size_t> next_;
  std::vector<std::size_t> slots_;
};

}  // namespace

bool read_value_sigma(std::string_view word, float& value, float& sigma) {
  // The plain forms, in one pass: "v" or "v(s)", v an optional '-' and
  // digits with at most one '.', s digits alone. The value is formed as the
  // text module forms it: its significant digits (at most seven) as a whole
  // float, times or over an exact power of ten (at most 10^10): one correctly
  // rounded operation, so both agree bit for bit. The uncertainty is s over
  // 10^(decimals of v). Any other form goes to the text module.
  static constexpr float pow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const char* c = word.data();
  const char* const end = c + word.size();
  const bool negative = c < end && *c == '-';
  if (negative) ++c;
  std::int32_t m = 0;
  int int_digits = 0, leading = 0, digits = 0, decimals = 0;
  bool dot = false, significant = false, any = false, fast = true;
  for (; c < end; ++c) {
    const char ch = *c;
    if (ch >= '0' && ch <= '9') {
      any = true;
      if (dot) ++decimals;
      else ++int_digits;
      if (!significant && ch == '0') {
        ++leading;
      } else {
        significant = true;
        if (++digits > 7) {
          fast = false;
          break;
        }
        m = m * 10 + (ch - '0');
      }
    } else if (ch == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  fast = fast && any && (c == end || *c == '(');
  float s = 0.0f;
  if (fast && c < end) {
    // "(digits)" closing the word.
    ++c;
    std::int32_t sm = 0;
    int sd = 0;
    for (; c < end && *c >= '0' && *c <= '9'; ++c) {
      if (sm == 0 && *c == '0') continue;
      sm = sm * 10 + (*c - '0');
      if (++sd > 7) break;
    }
    fast = sd <= 7 && c + 1 == end && *c == ')' && word[word.size() - 2] != '(' && decimals <= 10;
    s = static_cast<float>(sm);
    if (fast && decimals > 0) s /= pow10[decimals];
  }
  if (fast) {
    float mag = 0.0f;
    if (significant) {
      const int k = int_digits - leading - digits;
      if (k < -10 || k > 10) fast = false;
      const float fm = static_cast<float>(m);
      if (fast) mag = k >= 0 ? fm * pow10[k] : fm / pow10[-k];
    }
    if (fast) {
      value = negative ? -mag : mag;
      sigma = s;
      return true;
    }
  }
  float vv[1] = {}, ss[1] = {};
  int n = 0;
  text::Parse_Values_Sigmas(word, lib::Vector_View<float>(vv), lib::Vector_View<float>(ss), n);
  value = vv[0];
  sigma = ss[0];
  return n == 1 && !text::Text_Error_State.flag && std::isfinite(vv[0]) && std::isfinite(ss[0]);
}

bool split_words(std::string_view row, std::vector<std::string_view>& w) {
  w.clear();
  const std::size_t n = row.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && row[i] == ' ') ++i;
    if (i >= n) break;
    std::size_t e = i + 1;
    if (row[i] == '\'') {
      // CIF's rule: the quote closes where a blank or the end follows it
      // ('O'Brien' is one word); without such a close the word is bare.
      std::size_t q = i + 1;
      while (q < n && !(row[q] == '\'' && (q + 1 == n || row[q + 1] == ' '))) ++q;
      if (q < n) {
        w.push_back(row.substr(i + 1, q - i - 1));
        i = q + 1;
        continue;
      }
    }
    if (row[i] == '"') {
      while (e < n && row[e] != '"') ++e;
      if (e >= n) {
        w.clear();
        return false;
      }
      w.push_back(row.substr(i + 1, e - i - 1));
      i = e + 1;
    } else {
      while (e < n && row[e] != ' ') ++e;
      w.push_back(row.substr(i, e - i));
      i = e;
    }
  }
  return true;
}

void allocate(magnetic::Magnetic_Space_Group_Type& g, std::size_t n) {
  g.Multiplicity = static_cast<int>(n);
  g.Operators.assign(n, {});
  g.Magnetic_Operators.assign(n, {});
  g.Operator_Text.assign(n, {});
  g.Moment_Operator_Text.assign(n, {});
}

void Read_Magnetic_CIF_Atoms(const Atom_Rows& rows, const magnetic::Magnetic_Space_Group_Type& g,
                             atoms::Magnetic_Atom_List_Type& list) {
  const int n = static_cast<int>(rows.sites.size());
  atoms::Allocate_MagAtom_List(n, list);
  const int* col = rows.columns.column;
  const Real_Operators ops = real_operators(g);
  std::vector<V3> orbit;  // room for the orbits, kept from atom to atom
  auto word = [](const std::vector<std::string_view>& w, int c) -> std::string_view {
    return c >= 1 && static_cast<std::size_t>(c) <= w.size() ? w[static_cast<std::size_t>(c - 1)] : std::string_view{};
  };
  std::vector<std::string_view> w;
  for (int k = 0; k < n; ++k) {
    const Row& r = rows.sites[static_cast<std::size_t>(k)];
    auto& a = list.Atoms[static_cast<std::size_t>(k)];
    if (!split_words(r.text, w) || w.empty()) {
      fail(" Error reading the atom in line " + std::to_string(r.line) + ": " + std::string(r.text));
      return;
    }
    if (word(w, rows.columns.label).empty()) {
      fail(" Error reading the label of the atom in line " + std::to_string(r.line) + ": " + std::string(r.text));
      return;
    }
    a.Label = word(w, rows.columns.label);
    const std::string_view source = col[0] > 0 ? word(w, col[0]) : word(w, rows.columns.label);
    std::string symbol;
    if (!source.empty()) {
      symbol.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(source[0]))));
      if (source.size() >= 2 && std::string_view("1234567890+-").find(source[1]) == std::string_view::npos)
        symbol.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(source[1]))));
    }
    a.Chem_Symbol = symbol;
    a.Species = col[0] > 0 ? source.substr(0, std::min<std::size_t>(4, source.size())) : std::string_view(symbol);
    static constexpr std::string_view axes[3] = {"x coordinate", "y coordinate", "z coordinate"};
    for (int c = 0; c < 3; ++c) {
      const auto uc = static_cast<std::size_t>(c);
      if (!read_sigma(word(w, col[1 + c]), a.X[uc], a.X_Sigma[uc])) {
        fail(error_text(axes[c], a.Label.view(), r));
        return;
      }
    }
    float v = 0.0f, s = 0.0f;
    a.Biso = a.Biso_Sigma = a.U_Equiv = 0.0f;
    if (col[4] > 0 && !unknown(word(w, col[4]))) {
      if (!read_sigma(word(w, col[4]), v, s)) {
        fail(error_text("U", a.Label.view(), r));
        return;
      }
      a.U_Equiv = v;
      a.Biso = v * Eight_Pi2;
      a.Biso_Sigma = s * Eight_Pi2;
    } else if (col[5] > 0 && !unknown(word(w, col[5]))) {
      if (!read_sigma(word(w, col[5]), v, s)) {
        fail(error_text("B", a.Label.view(), r));
        return;
      }
      a.Biso = v;
      a.Biso_Sigma = s;
      a.U_Equiv = v / Eight_Pi2;
    }
    a.U_Type = "u_ij";
    a.Occ = 1.0f;
    a.Occ_Sigma = 0.0f;
    if (col[6] > 0 && !unknown(word(w, col[6])) && !read_sigma(word(w, col[6]), a.Occ, a.Occ_Sigma)) {
      fail(error_text("occupancy", a.Label.view(), r));
      return;
    }
    if (col[7] > 0 && !unknown(word(w, col[7]))) {
      int m = 0;
      if (runtime::List_Read_Text(word(w, col[7]), {m}) != runtime::Io_Ok || m < 1) {
        fail(error_text("multiplicity", a.Label.view(), r));
        return;
      }
      // The multiplicity scales the occupancy: it must be the one the group
      // gives the site (its positions written with four decimals or so
      // may lie a little off a special position).
      const int strict = orbit_size(ops, a.X, orbit);
      if (m != strict && m != orbit_size(ops, a.X, orbit, Loose_Site_Tolerance)) {
        fail(error_text("multiplicity", a.Label.view(), r) + ": the group gives the site " + std::to_string(strict) +
             (strict == 1 ? " position" : " positions"));
        return;
      }
      a.Mult = m;
    } else {
      a.Mult = orbit_size(ops, a.X, orbit);
    }
    if (g.Multiplicity > 0) a.Occ = a.Occ * static_cast<float>(a.Mult) / static_cast<float>(g.Multiplicity);
    if (col[8] > 0) {
      const std::string_view wy = left_adjusted(word(w, col[8]));
      if (!wy.empty()) a.Wyckoff = wy.substr(0, 1);
    }
  }

  // The atoms of each label in file order, for the rows that name atoms.
  const Label_Table by_label(list);
  auto atoms_named = [&](const runtime::Fixed_Text<10>& label) { return by_label.find(label.trimmed()); };

  // Moments along the crystal axes, Fourier coefficient 1. The row that
  // gave each atom its moment, for the rows the atoms do not take as
  // written (a label that names no atom, a second row for an atom).
  constexpr std::size_t no_row = static_cast<std::size_t>(-1);
  std::vector<std::size_t> moment_row(list.Atoms.size(), no_row);
  std::vector<std::string_view> earlier;
  for (std::size_t r = 0; r < rows.moments.size(); ++r) {
    const Row& row = rows.moments[r];
    split_words(row.text, w);
    const Moment_Columns& mc = rows.moment_columns;
    if (w.size() != static_cast<std::size_t>(mc.count)) {
      const std::string items = mc.count == 4 || mc.count == 5 ? "4-5" : std::to_string(mc.count);
      fail(runtime::Format_Text("(a,i4,a)", {" Error reading magnetic moment #", static_cast<int>(r + 1),
                                             " -> " + items + " items expected in this line: 'Label mx my mz', read: "}) +
           std::string(row.text));
      return;
    }
    const std::string_view label_word = w[static_cast<std::size_t>(mc.label - 1)];
    const runtime::Fixed_Text<10> label(label_word);
    bool named = false, repeated = false;
    for (const std::size_t ia : atoms_named(label)) {
      auto& a = list.Atoms[ia];
      named = true;
      if (moment_row[ia] != no_row && !repeated) {
        // The components of the earlier row against this one's, as written.
        const Row& first = rows.moments[moment_row[ia]];
        split_words(first.text, earlier);
        bool same = true;
        for (int c = 0; same && c < 3; ++c) {
          const auto at = static_cast<std::size_t>(mc.axis[c] - 1);
          same = at < earlier.size() && earlier[at] == w[at];
        }
        Magnetic_CIF_Moment_Notes.push_back({row.line, std::string(label_word), first.line, same});
        repeated = true;
      }
      moment_row[ia] = r;
      static constexpr std::string_view names[3] = {"mx component of the moment", "my component of the moment",
                                                    "mz component of the moment"};
      for (int c = 0; c < 3; ++c) {
        const auto uc = static_cast<std::size_t>(c);
        if (!read_sigma(w[static_cast<std::size_t>(mc.axis[c] - 1)], a.Rk[0][uc], a.Rk_Std[0][uc])) {
          fail(error_text(names[c], a.Label.view(), row));
          return;
        }
        // The imaginary part is zero; a field never written already reads so.
        if (a.Ik.held()) a.Ik[0][uc] = 0.0f;
        if (a.Ik_Std.held()) a.Ik_Std[0][uc] = 0.0f;
      }
      a.Moment = 99.0f;
    }
    if (!named) Magnetic_CIF_Moment_Notes.push_back({row.line, std::string(label_word), 0, false});
  }

  // Moment constraints, applied to every Fourier coefficient.
  for (const Row& row : rows.constraints) {
    const std::string_view r = left_adjusted(row.text);
    const std::size_t b = r.find(' ');
    const runtime::Fixed_Text<10> label(r.substr(0, b));
    std::string c(b == std::string_view::npos ? std::string_view{} : left_adjusted(r.substr(b)));
    if (c.find(',') == std::string::npos) {
      split_words(c, w);
      if (w.size() >= 2) {
        const std::size_t p1 = c.find(w[1], w[0].size());
        const std::string rest(left_adjusted(std::string_view(c).substr(p1 + w[1].size())));
        c = std::string(w[0]) + "," + std::string(w[1]) + "," + rest;
      }
    }
    std::replace(c.begin(), c.end(), 'm', ' ');
    c = text::without_blanks(c);
    if (c.empty()) c = ",";
    math3d::Matrix3<float> m;
    text::Get_Matrix_From_Text(c, m, "xyz");
    // Three non-empty components of x, y, z, numbers and signs only.
    bool bad = text::Text_Error_State.flag || std::count(c.begin(), c.end(), ',') != 2 || c.front() == ',' ||
               c.back() == ',' || c.find(",,") != std::string::npos;
    for (char ch : c) bad = bad || std::string_view("xyz0123456789+-./,").find(ch) == std::string_view::npos;
    for (const std::size_t ia : atoms_named(label)) {
      auto& a = list.Atoms[ia];
      if (bad) {
        fail(error_text("moment constraint", a.Label.view(), row));
        return;
      }
      for (auto& rk : a.Rk) {
        const V3 old = rk;
        for (int i = 1; i <= 3; ++i)
          rk[static_cast<std::size_t>(i - 1)] = m(i, 1) * old[0] + m(i, 2) * old[1] + m(i, 3) * old[2];
      }
      a.Info = row.text.substr(0, std::min<std::size_t>(40, row.text.size()));
      a.Moment = 99.0f;
    }
  }

  // Atom types: the species of every atom of a chemical symbol.
  for (const Row& row : rows.atom_types) {
    split_words(row.text, w);
    if (w.size() < 2) continue;
    for (auto& a : list.Atoms) {
      if (!(a.Chem_Symbol.trimmed() == runtime::Trim_Right(w[0]))) continue;
      a.Species = w[1].substr(0, std::min<std::size_t>(4, w[1].size()));
      if (w[1] != ".") a.Moment = 99.0f;
    }
  }

  // The row of each atom's form factor in the <j0> table.
  // The label depends on the species alone: each species is looked up once.
  chem_tables::Set_MagFF_Tables();
  struct Known {
    runtime::Fixed_Text<4> species;
    int row;  // 0: not in the table
  };
  std::vector<Known> known;
  for (auto& a : list.Atoms) {
    const Known* hit = nullptr;
    for (const Known& e : known)
      if (e.species.view() == a.Species.view()) {
        hit = &e;
        break;
      }
    if (!hit) {
      const std::string code = magnetic::Get_Magnetic_Form_Label(a.Species.trimmed());
      const std::string_view c4 = std::string_view(code).substr(0, std::min<std::size_t>(4, code.size()));
      std::string key(c4);
      key.resize(4, ' ');
      int row = 1, found = 0;
      for (const auto& rec : chem_tables::MagFF_J0_Table) {
        if (rec.Symbol.view() == key) {
          found = row;
          break;
        }
        ++row;
      }
      known.push_back({a.Species, found});
      hit = &known.back();
    }
    if (hit->row > 0) a.Index[0] = hit->row;
  }
}

}  // namespace qv::magnetic_structures::detail
