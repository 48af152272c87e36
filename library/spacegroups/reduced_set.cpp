#include "library/spacegroups/reduced_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "library/spacegroups/crystal_family.h"
#include "library/spacegroups/fixed_operators.h"
#include "library/spacegroups/interpreter_text.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/seitz_twelfths.h"
#include "library/spacegroups/symmetry_error.h"

namespace qv::symmetry {

namespace {

using interpreter_text::number;
using twelfths::Seitz;

constexpr int Work_List_Capacity = 192;

// Module work storage, overwritten by every call.
thread_local Seitz Reduced_Set_Table[Reduced_Set_Capacity];
thread_local std::array<math3d::Vector3<float>, Work_List_Capacity> Generator_Work_List{};
// The centring vectors of a Z lattice in twelfths, reduced into 0..11,
// without the null vector and without repeats.
thread_local std::array<std::array<int, 3>, Work_List_Capacity> Z_Lattice_Twelfths{};

struct Z_Lattice {
  int n = 0;
  const std::array<int, 3>* points = nullptr;
  bool contains(const std::array<int, 3>& t) const {
    if (t[0] == 0 && t[1] == 0 && t[2] == 0) return true;
    for (int k = 0; k < n; ++k)
      if (points[k] == t) return true;
    return false;
  }
};

bool is_zero(const math3d::Matrix3<int>& r) { return r == math3d::Matrix3<int>{}; }
bool is_identity(const math3d::Matrix3<int>& r) { return r == math3d::Matrix3<int>::identity(); }
bool is_minus(const math3d::Matrix3<int>& a, const math3d::Matrix3<int>& b) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (a(i, j) != -b(i, j)) return false;
  return true;
}
bool is_inversion(const math3d::Matrix3<int>& r) { return is_minus(r, math3d::Matrix3<int>::identity()); }

bool null3(const std::array<int, 3>& t) { return t[0] == 0 && t[1] == 0 && t[2] == 0; }

// Lattice reduction of a translation in twelfths (0..11 each); returns
// whether the reduced translation counts as null for the lattice.
bool reduce(int code, const Z_Lattice& z, std::array<int, 3>& t) {
  int& x = t[0];
  int& y = t[1];
  int& w = t[2];
  switch (code) {
    case 2:  // A
      if (y >= 6 && w >= 6) y %= 6, w %= 6;
      return y == 0 && w == 0;
    case 3:  // B
      if (x >= 6 && w >= 6) x %= 6, w %= 6;
      return x == 0 && w == 0;
    case 4:  // C
      if (x >= 6 && y >= 6) x %= 6, y %= 6;
      return x == 0 && y == 0;
    case 5:  // I
      if (x >= 6 && y >= 6 && w >= 6) x %= 6, y %= 6, w %= 6;
      return null3(t);
    case 6:  // R
      if (x >= 8 && y >= 4 && w >= 4) {
        x %= 8, y %= 4, w %= 4;
      } else if (x >= 4 && y >= 8 && w >= 8) {
        x %= 4, y %= 8, w %= 8;
      }
      return null3(t);
    case 7:  // F
      if (y >= 6 && w >= 6) {
        y %= 6, w %= 6;
      } else if (y >= 6 && x >= 6) {
        x %= 6, y %= 6;
      } else if (x >= 6 && w >= 6) {
        x %= 6, w %= 6;
      }
      return null3(t);
    case 8: {  // Z: the least of the translations the lattice makes equal
      std::array<int, 3> best = t;
      for (int k = 0; k < z.n; ++k) {
        std::array<int, 3> u;
        for (int c = 0; c < 3; ++c)
          u[static_cast<std::size_t>(c)] = twelfths::mod12(t[static_cast<std::size_t>(c)] - z.points[k][static_cast<std::size_t>(c)]);
        if (u < best) best = u;
      }
      t = best;
      return null3(t);
    }
    default:
      return false;
  }
}

// Whether t (twelfths, 0..11 each) is a translation of the lattice: the
// null vector or a centring vector.
bool in_lattice(int code, const Z_Lattice& z, const std::array<int, 3>& t) {
  if (null3(t)) return true;
  switch (code) {
    case 2: return t == std::array<int, 3>{0, 6, 6};
    case 3: return t == std::array<int, 3>{6, 0, 6};
    case 4: return t == std::array<int, 3>{6, 6, 0};
    case 5: return t == std::array<int, 3>{6, 6, 6};
    case 6: return t == std::array<int, 3>{8, 4, 4} || t == std::array<int, 3>{4, 8, 8};
    case 7:
      return t == std::array<int, 3>{6, 6, 0} || t == std::array<int, 3>{6, 0, 6} || t == std::array<int, 3>{0, 6, 6};
    case 8: return z.contains(t);
    default: return false;
  }
}

// The centring vectors of a lattice code, in twelfths (the null vector left
// out).
std::vector<std::array<int, 3>> lattice_points(int code, const Z_Lattice& z) {
  switch (code) {
    case 2: return {{0, 6, 6}};
    case 3: return {{6, 0, 6}};
    case 4: return {{6, 6, 0}};
    case 5: return {{6, 6, 6}};
    case 6: return {{8, 4, 4}, {4, 8, 8}};
    case 7: return {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}};
    case 8: return std::vector<std::array<int, 3>>(z.points, z.points + z.n);
    default: return {};
  }
}

enum class Closure { closed, failed, new_translation };

// One reduction: the caller's arrays and outputs, the generators in
// twelfths, the pure translations collected, the lattice they make, the
// inversions taken out and the table of the closure.
struct Reduction {
  std::span<math3d::Matrix3<int>> rotations;
  std::span<math3d::Vector3<float>> translations;
  int& centring_code;
  int& lattice_code;
  math3d::Vector3<float>& centre;
  runtime::Text_Ref lattice_letter;
  int* n_centring;
  std::vector<math3d::Vector3<float>>* centring_vectors;
  bool want_vectors = false;
  int n_given = 0;
  std::vector<std::array<int, 3>> t12;
  Centring_Flags flags;
  // The translations the lattice is made of, as given; one that the
  // closure finds the lattice lacks joins them.
  std::vector<math3d::Vector3<float>> collected;
  char letter = 'P';
  int n_vectors = 0;
  Z_Lattice z;
  // The translations of the inversions taken out (twelfths, 0..11), and
  // the one the completion uses, (-I, v): v = 2 x the centre.
  std::vector<std::array<int, 3>> inversions;
  std::array<int, 3> v_inv{};
  int m = 0;  // the generators that remain
  Seitz* table = Reduced_Set_Table;
  int entries = 0;
  std::array<int, 3> found{};  // the translation the lattice lacks, in twelfths

  Reduction(std::span<math3d::Matrix3<int>> r, std::span<math3d::Vector3<float>> t, int& cc, int& lc,
            math3d::Vector3<float>& c, runtime::Text_Ref letter_out, int* nc, std::vector<math3d::Vector3<float>>* cv)
      : rotations(r), translations(t), centring_code(cc), lattice_code(lc), centre(c), lattice_letter(letter_out),
        n_centring(nc), centring_vectors(cv), want_vectors(nc != nullptr && cv != nullptr) {}

  math3d::Matrix3<int>& rot(int k) { return rotations[static_cast<std::size_t>(k)]; }
  math3d::Vector3<float>& tra(int k) { return translations[static_cast<std::size_t>(k)]; }
  void set_translation(int k, const std::array<int, 3>& t) {
    t12[static_cast<std::size_t>(k)] = t;
    for (int c = 0; c < 3; ++c) tra(k)[static_cast<std::size_t>(c)] = static_cast<float>(t[static_cast<std::size_t>(c)]) / 12.0f;
  }
  void remove(int k) {
    rot(k) = math3d::Matrix3<int>{};
    set_translation(k, {0, 0, 0});
  }

  bool read_generators();
  void pair_equal_rotations();
  bool collect(const math3d::Vector3<float>& v, const std::array<int, 3>& t);
  bool take_pure_translations();
  bool decide_lattice();
  void take_inversions();
  void compact(int& n_generators);
  bool lacks(const std::array<int, 3>& t);
  bool match(const Seitz& q, bool& same);
  Closure add_powers();
  Closure add_products();
  Closure check_closure();
  Closure close_table();
  void write_result(int& n);
};

// Twelfths of every generator; false (with the error set) for a translation
// out of range or a rotation with an element beyond 2^26.
bool Reduction::read_generators() {
  t12.assign(static_cast<std::size_t>(n_given), {});
  for (int k = 0; k < n_given; ++k) {
    for (int c = 0; c < 3; ++c)
      if (!twelfths::to_twelfths(tra(k)[static_cast<std::size_t>(c)], t12[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)])) {
        lib::Set_Error(Symmetry_Error_State,
                       " Reduced set: translation of generator " + number(k + 1) + " is out of range");
        return false;
      }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        if (rot(k)(i, j) > twelfths::Max_Element || rot(k)(i, j) < -twelfths::Max_Element) {
          lib::Set_Error(Symmetry_Error_State,
                         " Reduced set: rotation of generator " + number(k + 1) + " has an element beyond 2^26");
          return false;
        }
  }
  return true;
}

// Pairs with equal or opposite rotations: the later one becomes the pure
// translation between them (or goes when there is none), or the inversion
// their sum makes.
void Reduction::pair_equal_rotations() {
  auto excluded = [&](int k) { return is_zero(rot(k)) || is_identity(rot(k)) || is_inversion(rot(k)); };
  for (int i = 0; i < n_given; ++i) {
    if (excluded(i)) continue;
    for (int j = i + 1; j < n_given; ++j) {
      if (excluded(j) || excluded(i)) continue;
      const std::array<int, 3>& ti = t12[static_cast<std::size_t>(i)];
      const std::array<int, 3>& tj = t12[static_cast<std::size_t>(j)];
      std::array<int, 3> diff{}, sum{};
      for (int c = 0; c < 3; ++c) {
        diff[static_cast<std::size_t>(c)] = twelfths::mod12(std::int64_t{tj[static_cast<std::size_t>(c)]} - ti[static_cast<std::size_t>(c)]);
        sum[static_cast<std::size_t>(c)] = twelfths::mod12(std::int64_t{ti[static_cast<std::size_t>(c)]} + tj[static_cast<std::size_t>(c)]);
      }
      if (rot(j) == rot(i)) {
        if (null3(diff)) {
          remove(j);
        } else {
          rot(j) = math3d::Matrix3<int>::identity();
          set_translation(j, diff);
        }
      } else if (is_minus(rot(j), rot(i))) {
        rot(j) = math3d::Matrix3<int>::identity();
        for (int a = 1; a <= 3; ++a) rot(j)(a, a) = -1;
        set_translation(j, null3(diff) ? std::array<int, 3>{0, 0, 0} : sum);
      }
    }
  }
}

bool Reduction::collect(const math3d::Vector3<float>& v, const std::array<int, 3>& t) {
  if (collected.size() == Work_List_Capacity) {
    lib::Set_Error(Symmetry_Error_State, " Reduced set: more than 192 pure translations");
    return false;
  }
  collected.push_back(v);
  flags.raise(t);
  return true;
}

// Pure translations: removed, the non-null ones collected and flagged.
bool Reduction::take_pure_translations() {
  for (int k = 0; k < n_given; ++k) {
    if (!is_identity(rot(k))) continue;
    const std::array<int, 3> t = t12[static_cast<std::size_t>(k)];
    const bool whole_cell = twelfths::mod12(t[0]) == 0 && twelfths::mod12(t[1]) == 0 && twelfths::mod12(t[2]) == 0;
    if (!whole_cell && !collect(tra(k), t)) return false;
    remove(k);
  }
  return true;
}

// The lattice, from the flags raised so far (the flags themselves are kept,
// so that the lattice can be made again with one more translation). I with
// A, B or C makes a lattice with a halved edge, which no conventional letter
// names.
bool Reduction::decide_lattice() {
  Centring_Flags f = flags;
  if (f.i && (f.a || f.b || f.c)) f.z = true;
  f.merge_faces();
  if (f.r && (f.f || f.i || f.a || f.b || f.c)) f.z = true;
  letter = 'P';
  lattice_code = 1;
  n_vectors = 0;
  z = Z_Lattice{};
  const int n_collected = static_cast<int>(collected.size());
  std::copy(collected.begin(), collected.end(), Generator_Work_List.begin());
  if (f.z) {
    lattice_code = 8;
    n_vectors = n_collected;
    runtime::Fixed_Text<1> symbol;
    const lib::Module_Error_State before = Symmetry_Error_State;
    lib::Clear_Error(Symmetry_Error_State);
    Find_Lattice_Symbol(n_vectors, std::span<math3d::Vector3<float>>(Generator_Work_List), symbol);
    if (Symmetry_Error_State.flag) return false;
    Symmetry_Error_State = before;
    letter = symbol(1);
    // The completed set is closed modulo whole cells, so in twelfths it
    // names each coset of the lattice exactly. A vector of less than 1/24
    // in every component has no twelfths and is left out.
    z.points = Z_Lattice_Twelfths.data();
    for (int k = 0; k < n_vectors; ++k) {
      std::array<int, 3> v{};
      for (int c = 0; c < 3; ++c) {
        int w = 0;
        if (twelfths::to_twelfths(Generator_Work_List[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)], w))
          v[static_cast<std::size_t>(c)] = twelfths::mod12(w);
      }
      if (!z.contains(v)) Z_Lattice_Twelfths[static_cast<std::size_t>(z.n++)] = v;
    }
  } else {
    struct Applied {
      bool raised;
      char letter;
      int code;
    };
    const Applied order[6] = {{f.a, 'A', 2}, {f.b, 'B', 3}, {f.c, 'C', 4},
                              {f.i, 'I', 5}, {f.r, 'R', 6}, {f.f, 'F', 7}};
    for (const Applied& a : order) {
      if (!a.raised) continue;
      letter = a.letter;
      lattice_code = a.code;
      const Conventional_Centring& c = Conventional_Centrings[static_cast<std::size_t>(a.code - 1)];
      n_vectors = c.Num_Lattice_Points - 1;
      for (int k = 0; k < n_vectors; ++k)
        Generator_Work_List[static_cast<std::size_t>(k)] = c.Vectors[static_cast<std::size_t>(k)];
    }
  }
  lattice_letter.assign(std::string_view(&letter, 1));
  if (want_vectors) {
    *n_centring = n_vectors;
    centring_vectors->assign(Generator_Work_List.begin(), Generator_Work_List.begin() + n_vectors);
  }
  // Make_Centring_Vectors clears the error state; an earlier failure of
  // the caller's must survive it.
  const lib::Module_Error_State before = Symmetry_Error_State;
  Make_Centring_Vectors(std::string_view(&letter, 1), n_vectors,
                        std::span<const math3d::Vector3<float>>(Generator_Work_List.data(),
                                                                static_cast<std::size_t>(n_vectors)));
  if (Symmetry_Error_State.flag) return false;
  if (before.flag) Symmetry_Error_State = before;
  return true;
}

// Inversions: removed, the centre noted. Their translations are kept for
// the check after the closure.
void Reduction::take_inversions() {
  for (int k = 0; k < n_given; ++k) {
    if (!is_inversion(rot(k))) continue;
    std::array<int, 3> u = t12[static_cast<std::size_t>(k)];
    for (int& v : u) v = twelfths::mod12(v);
    inversions.push_back(u);
    if (null3(t12[static_cast<std::size_t>(k)])) {
      centring_code = 2;
    } else if (centring_code != 2) {
      centring_code = 0;
      centre = {0.5f * tra(k)[0], 0.5f * tra(k)[1], 0.5f * tra(k)[2]};
    }
    remove(k);
  }
  if (centring_code == 0)
    for (const std::array<int, 3>& u : inversions)
      if (!null3(u)) v_inv = u;
}

// The remaining generators moved to the front, the rest of the arrays
// cleared.
void Reduction::compact(int& n_generators) {
  m = 0;
  for (int k = 0; k < n_given; ++k) {
    if (is_zero(rot(k))) continue;
    if (m != k) {
      rot(m) = rot(k);
      tra(m) = tra(k);
      t12[static_cast<std::size_t>(m)] = t12[static_cast<std::size_t>(k)];
    }
    ++m;
  }
  for (int k = m; k < n_given; ++k) {
    rot(k) = math3d::Matrix3<int>{};
    tra(k) = {0.0f, 0.0f, 0.0f};
  }
  n_generators = m;
}

bool Reduction::lacks(const std::array<int, 3>& t) {
  if (in_lattice(lattice_code, z, t)) return false;
  found = t;
  return true;
}

// Whether q has the rotation of an entry: sets `same` then, and `found`
// when the two differ by a translation the lattice lacks.
bool Reduction::match(const Seitz& q, bool& same) {
  same = false;
  for (int j = 0; j < entries && !same; ++j) {
    if (!twelfths::same_rotation(q, table[j])) continue;
    same = true;
    std::array<int, 3> d{};
    for (int k = 0; k < 3; ++k)
      d[static_cast<std::size_t>(k)] = twelfths::mod12(q.t[static_cast<std::size_t>(k)] - table[j].t[static_cast<std::size_t>(k)]);
    if (lacks(d)) return true;
  }
  return false;
}

// Powers of the generator entries (the generators may hold powers of one
// another, as a whole reduced set does).
Closure Reduction::add_powers() {
  const int n_generator_entries = entries;
  for (int e = 1; e < n_generator_entries; ++e) {
    const int order = twelfths::power_order(table[e]);
    Seitz q = twelfths::identity();
    for (int p = 1; p < order; ++p) {
      Seitz next;
      if (!twelfths::multiply(q, table[e], next)) {
        lib::Set_Error(Symmetry_Error_State, " Dimension of Table exceeded (I)");
        return Closure::failed;
      }
      q = next;
      bool equal = false;
      for (int j = 0; j < entries && !equal; ++j) equal = q == table[j];
      if (equal) continue;
      Seitz reduced = q;
      if (reduce(lattice_code, z, reduced.t)) continue;
      bool same = false;
      if (match(reduced, same)) return Closure::new_translation;
      if (same) continue;
      q = reduced;
      if (entries == Reduced_Set_Capacity) {
        lib::Set_Error(Symmetry_Error_State, " Dimension of Table exceeded (I)");
        return Closure::failed;
      }
      table[entries++] = q;
    }
  }
  return Closure::closed;
}

// Products until the table is closed.
Closure Reduction::add_products() {
  const std::string overflow = " Dimension of Table exceeded (II): " + number(Reduced_Set_Capacity + 1);
  for (bool added = true; added;) {
    added = false;
    const int passes_from = entries;
    for (int a = 0; a < passes_from; ++a)
      for (int b = a; b < passes_from; ++b) {
        Seitz p;
        if (!twelfths::multiply(table[a], table[b], p)) {
          lib::Set_Error(Symmetry_Error_State, overflow);
          return Closure::failed;
        }
        reduce(lattice_code, z, p.t);
        bool same = false;
        if (match(p, same)) return Closure::new_translation;
        if (same) continue;
        if (entries == Reduced_Set_Capacity) {
          lib::Set_Error(Symmetry_Error_State, overflow);
          return Closure::failed;
        }
        table[entries++] = p;
        added = true;
      }
  }
  return Closure::closed;
}

// Whether the closed table is a group with this lattice and these
// inversions.
Closure Reduction::check_closure() {
  // The lattice is the group's only when every rotation of the table maps
  // each centring vector onto one: an A centring given beside a cubic
  // three-fold implies B and C, the F lattice. A centring vector moved off
  // the lattice is a translation the generators imply.
  for (int e = 1; e < entries; ++e)
    for (const std::array<int, 3>& c : lattice_points(lattice_code, z)) {
      std::array<int, 3> d{};
      for (int i = 0; i < 3; ++i) {
        int w = 0;
        for (int j = 0; j < 3; ++j) w += table[e].r[i][j] * c[static_cast<std::size_t>(j)];
        d[static_cast<std::size_t>(i)] = twelfths::mod12(w);
      }
      if (lacks(d)) return Closure::new_translation;
    }

  // The inversions taken out take no part in the products, but the
  // completion multiplies by (-I, v): that is a group only when every other
  // inversion given or made equals it modulo the lattice, and when it maps
  // every entry (R, t) onto its coset, (R, v - R v - t).
  if (centring_code == 1) return Closure::closed;
  for (const std::array<int, 3>& u : inversions) {
    std::array<int, 3> d{};
    for (int k = 0; k < 3; ++k) d[static_cast<std::size_t>(k)] = twelfths::mod12(v_inv[static_cast<std::size_t>(k)] - u[static_cast<std::size_t>(k)]);
    if (lacks(d)) return Closure::new_translation;
  }
  for (int e = 0; e < entries; ++e) {
    const Seitz& s = table[e];
    const bool inversion = twelfths::is_inversion_rotation(s);
    std::array<int, 3> d{};
    for (int i = 0; i < 3; ++i) {
      const std::int64_t v = v_inv[static_cast<std::size_t>(i)], t = s.t[static_cast<std::size_t>(i)];
      // An inversion made by the products, (-I, t), differs from (-I, v)
      // by the translation v - t.
      std::int64_t w = inversion ? v - t : v - 2 * t;
      if (!inversion)
        for (int j = 0; j < 3; ++j) w -= std::int64_t{s.r[i][j]} * v_inv[static_cast<std::size_t>(j)];
      d[static_cast<std::size_t>(i)] = twelfths::mod12(w);
    }
    if (lacks(d)) return Closure::new_translation;
  }
  return Closure::closed;
}

// The table: identity, then the remaining generators, their powers and the
// products, and the check that the result is a group with this lattice.
Closure Reduction::close_table() {
  entries = 0;
  table[entries++] = twelfths::identity();
  for (int k = 0; k < m; ++k) {
    std::array<int, 3> t = t12[static_cast<std::size_t>(k)];
    for (int& v : t) v = twelfths::mod12(v);
    table[entries++] = twelfths::seitz_of(rot(k), t);
  }
  Closure c = add_powers();
  if (c != Closure::closed) return c;
  c = add_products();
  if (c != Closure::closed) return c;
  return check_closure();
}

// The result: one entry of each pair +-R when -I was reached, the centre,
// and the entries into the caller's arrays.
void Reduction::write_result(int& n) {
  entries = twelfths::keep_one_of_each_pair(table, entries, centring_code, centre);
  // An inversion whose translation is a centring vector is the inversion at
  // the origin moved to another lattice point.
  if (centring_code == 0) {
    std::array<int, 3> t{};
    for (int k = 0; k < 3; ++k)
      t[static_cast<std::size_t>(k)] = twelfths::mod12(static_cast<int>(std::lround(24.0f * centre[static_cast<std::size_t>(k)])));
    if (in_lattice(lattice_code, z, t)) {
      centring_code = 2;
      centre = {0.0f, 0.0f, 0.0f};
    }
  }
  for (int k = 0; k < std::max(entries, m); ++k) {
    if (k < entries) {
      rot(k) = twelfths::to_matrix(table[k]);
      tra(k) = twelfths::to_translation(table[k]);
    } else {
      rot(k) = math3d::Matrix3<int>{};
      tra(k) = {0.0f, 0.0f, 0.0f};
    }
  }
  n = entries;
}

}  // namespace

void Generate_Reduced_Set(int& family, int& centring_code, int& lattice_code, int& n,
                          std::span<math3d::Matrix3<int>> rotations,
                          std::span<math3d::Vector3<float>> translations, runtime::Text_Ref lattice_symbol,
                          math3d::Vector3<float>& centre, int& n_generators, runtime::Text_Ref lattice_letter,
                          int* n_centring, std::vector<math3d::Vector3<float>>* centring_vectors) {
  family = 0;
  centring_code = 1;
  lattice_code = 0;
  centre = {0.0f, 0.0f, 0.0f};
  lattice_symbol.blank();
  lattice_letter.blank();
  Reduction red(rotations, translations, centring_code, lattice_code, centre, lattice_letter, n_centring,
                centring_vectors);
  if (red.want_vectors) centring_vectors->clear();
  Current_Lattice.Num_Lattice_Points = 0;
  for (auto& v : Current_Lattice.Centring_Vectors) v = {0.0f, 0.0f, 0.0f};

  red.n_given = std::max(n, 0);
  const std::size_t size = std::min(rotations.size(), translations.size());
  if (static_cast<std::size_t>(std::max(red.n_given, Reduced_Set_Capacity)) > size) {
    lib::Set_Error(Symmetry_Error_State, " Reduced set: " + number(red.n_given) + " generators given, the arrays hold " +
                                             number(static_cast<int>(std::min<std::size_t>(size, 1u << 30))) +
                                             " (at least 24 needed)");
    return;
  }
  if (!red.read_generators()) return;
  red.pair_equal_rotations();
  if (!red.take_pure_translations()) return;
  if (!red.decide_lattice()) return;
  red.take_inversions();
  red.compact(n_generators);
  if (red.m + 1 > Reduced_Set_Capacity) {
    lib::Set_Error(Symmetry_Error_State, " Dimension of Table exceeded (I)");
    return;
  }
  // The reduced set keeps one entry per coset of the lattice. Two operators of
  // the group with one rotation differ by a pure translation of the group:
  // a lattice translation (the same coset: the later one is not added), or
  // a translation the lattice lacks, which the generators imply without
  // having given it. The whole reduced set of I 41/a holds 4+ as
  // -y+3/4,x+1/4,z+1/4 and 4- as y+1/4,-x+1/4,z+1/4, whose cube is 4+ plus
  // (1/2, 1/2, 1/2): the same coset when the I centring is given, else the
  // centring itself. Such a translation is never an operator: it is taken
  // into the lattice, as if it had been given, and the table is made again.
  // Each translation found makes the lattice larger, and the collected
  // translations are bounded, so this ends.
  for (;;) {
    const Closure closure = red.close_table();
    if (closure == Closure::failed) return;
    if (closure == Closure::closed) break;
    const math3d::Vector3<float> v{static_cast<float>(red.found[0]) / 12.0f, static_cast<float>(red.found[1]) / 12.0f,
                                   static_cast<float>(red.found[2]) / 12.0f};
    if (!red.collect(v, red.found) || !red.decide_lattice()) return;
  }
  red.write_result(n);

  // Crystal family and lattice symbol.
  int code = 0;
  runtime::Fixed_Text<1> family_letter;
  Get_Crystal_Family(n, std::span<const math3d::Matrix3<int>>(rotations.data(), static_cast<std::size_t>(n)), code,
                     family_letter);
  family = code;
  lattice_symbol.assign(std::string{family_letter(1), Lattice_Code_Letters[static_cast<std::size_t>(lattice_code - 1)]});
}

}  // namespace symmetry
