#include "library/spacegroups/hall_symbol.h"

#include <array>
#include <cmath>
#include <string>

#include "library/text/text_basics.h"
#include "library/spacegroups/crystal_family.h"
#include "library/spacegroups/hall_basis_change.h"
#include "library/spacegroups/interpreter_text.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/seitz_twelfths.h"
#include "library/spacegroups/symmetry_error.h"

namespace qv::symmetry {

namespace {

using interpreter_text::shortened;
using twelfths::Seitz;

constexpr std::string_view Lattice_Letters = "PABCIRF";
constexpr std::string_view Order_Digits = "12346";  // order index 1..5
constexpr std::string_view Axis_Letters = "XYZ'\"*";  // axis codes 1..6
constexpr std::string_view Letters_And_Screws = "ABCNUVWD12345";
constexpr int Orders[5] = {1, 2, 3, 4, 6};

enum Axis : int { Axis_None = 0, Axis_X, Axis_Y, Axis_Z, Axis_Prime, Axis_Second, Axis_Body };

constexpr int Max_Generators = 4;
constexpr int Max_Table = 24;  // the largest point group without the inversion

struct Axis_Table {
  math3d::Matrix3<int> m[5][6];
  bool ok[5][6] = {};
  math3d::Matrix3<int> face[4][2];
  bool face_ok[4][2] = {};
};

consteval Axis_Table build_axis_table() {
  Axis_Table t;
  for (int k = 0; k < 5; ++k)
    for (int a = 0; a < 6; ++a) {
      const std::string_view s = Hall_Axis_Rotations[k][a];
      if (s.empty()) continue;
      t.m[k][a] = twelfths::rotation_of(s);
      if (twelfths::determinant(t.m[k][a]) != 1) throw "Hall_Axis_Rotations: not a proper rotation";
      t.ok[k][a] = true;
    }
  for (int f = 0; f < 4; ++f)
    for (int a = 0; a < 2; ++a) {
      const std::string_view s = Hall_Face_Diagonal_Rotations[f][a];
      if (s.empty()) continue;
      t.face[f][a] = twelfths::rotation_of(s);
      if (twelfths::determinant(t.face[f][a]) != 1) throw "Hall_Face_Diagonal_Rotations: not proper";
      t.face_ok[f][a] = true;
    }
  return t;
}

constexpr Axis_Table axis_table = build_axis_table();

// The rotation of order index k (1..5) about `axis`, the first generator
// being about `first_axis`; false for a rejected combination.
bool hall_rotation(int k, int axis, int first_axis, math3d::Matrix3<int>& m) {
  if (axis == Axis_Prime || axis == Axis_Second) {
    if (k != 2) return false;
    int row = -1;
    if (first_axis >= Axis_X && first_axis <= Axis_Z) row = first_axis - 1;
    if (first_axis == Axis_Body) row = 3;
    const int col = axis - Axis_Prime;
    if (row < 0 || !axis_table.face_ok[row][col]) return false;
    m = axis_table.face[row][col];
    return true;
  }
  if (axis < Axis_X || axis > Axis_Body || !axis_table.ok[k - 1][axis - 1]) return false;
  m = axis_table.m[k - 1][axis - 1];
  return true;
}

void operator_error(std::string_view symbol, std::string_view op, std::string_view reason) {
  lib::Set_Error(Symmetry_Error_State, " Wrong Hall symbol '" + shortened(symbol, 40) + "', operator '" +
                                           shortened(op, 20) + "': " + std::string(reason));
}

// Lattice rule of the powers: the new translation of t, or false when the
// power falls on a lattice translation and is dropped.
bool reduce_power(int lattice, std::array<int, 3>& t) {
  int& x = t[0];
  int& y = t[1];
  int& z = t[2];
  switch (Lattice_Letters[static_cast<std::size_t>(lattice - 1)]) {
    case 'A':
      if (y >= 6 && z >= 6) {
        y -= 6;
        z -= 6;
        return !(y == 0 && z == 0);
      }
      return true;
    case 'B':
      if (x >= 6 && z >= 6) {
        x -= 6;
        z -= 6;
        return !(x == 0 && z == 0);
      }
      return true;
    case 'C':
      if (x >= 6 && y >= 6) {
        x -= 6;
        y -= 6;
        return !(x == 0 && y == 0);
      }
      return true;
    case 'I':
      if (x >= 6 && y >= 6 && z >= 6) {
        x -= 6;
        y -= 6;
        z -= 6;
        return !(x == 0 && y == 0 && z == 0);
      }
      return true;
    case 'R':
      if (x >= 4 && x < 8 && y >= 8 && z >= 8) {
        x -= 4;
        y -= 8;
        z -= 8;
        return !(x == 0 && y == 0 && z == 0);
      }
      if (x >= 8 && y >= 4 && z >= 4) {
        x -= 8;
        y %= 4;
        z %= 4;
        return !(x == 0 && y == 0 && z == 0);
      }
      return true;
    case 'F':
      if (y < 6 && x >= 6 && z >= 6) {
        x -= 6;
        z -= 6;
      } else if (y >= 6 && z >= 6) {
        y -= 6;
        z -= 6;
      } else if (y >= 6 && z < 6 && x >= 6) {
        x -= 6;
        y -= 6;
      } else {
        return true;
      }
      return !(x == 0 && y == 0 && z == 0);
    default:
      return true;
  }
}

// Whether t (twelfths, 0..11) is the null vector or a centring vector of
// the lattice `letter`.
bool is_lattice_translation(char letter, const std::array<int, 3>& t) {
  if (t[0] == 0 && t[1] == 0 && t[2] == 0) return true;
  for (const Conventional_Centring& c : Conventional_Centrings) {
    if (c.Letter != letter) continue;
    for (int j = 0; j + 1 < c.Num_Lattice_Points; ++j) {
      bool same = true;
      for (int k = 0; k < 3; ++k)
        same = same && twelfths::mod12(static_cast<int>(std::lround(12.0f * c.Vectors[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)]))) ==
                           t[static_cast<std::size_t>(k)];
      if (same) return true;
    }
  }
  return false;
}

// The lattice patterns of the products, for the sum or the difference of two
// translations with the same rotation.
bool lattice_pattern(int lattice, const std::array<int, 3>& v) {
  const int x = v[0], y = v[1], z = v[2];
  switch (Lattice_Letters[static_cast<std::size_t>(lattice - 1)]) {
    case 'A':
      return (y == 0 && z == 0) || (y == 6 && z == 6);
    case 'B':
      return (x == 0 && z == 0) || (x == 6 && z == 6);
    case 'C':
      return (x == 0 && y == 0) || (x == 6 && y == 6);
    case 'I':
      return (x == 0 && y == 0 && z == 0) || (x == 6 && y == 6 && z == 6);
    case 'R':
      return (x == 0 && y == 0 && z == 0) || (x == 8 && y == 4 && z == 4) || (x == 4 && y == 8 && z == 8);
    case 'F': {
      const int sixes = (x == 6) + (y == 6) + (z == 6);
      const int zeros = (x == 0) + (y == 0) + (z == 0);
      return sixes >= 2 || zeros >= 2;
    }
    default:
      return false;
  }
}

// True when p is already in the table: equal in all elements, or with the
// rotation of an entry and a sum or difference of translations that is a
// lattice pattern.
bool in_table(const Seitz* table, int n, const Seitz& p, int lattice) {
  for (int e = 0; e < n; ++e) {
    if (p == table[e]) return true;
    if (!twelfths::same_rotation(p, table[e])) continue;
    std::array<int, 3> s, d;
    for (int k = 0; k < 3; ++k) {
      s[k] = twelfths::mod12(p.t[k] + table[e].t[k]);
      d[k] = twelfths::mod12(p.t[k] - table[e].t[k]);
    }
    if (lattice_pattern(lattice, s) || lattice_pattern(lattice, d)) return true;
  }
  return false;
}

// A generator as read: its Seitz form, the index of its order and its axis.
struct Generator {
  Seitz g;
  int order_index = 0;
  int axis = Axis_None;
};

// The reading of one symbol: the symbol without its outer blanks (`shown`,
// as written, for the messages) and in upper case (`text`), positions
// counting from 1; the centre and the generators read so far.
struct Hall_Reading {
  std::string_view shown;
  std::string text;
  int length = 0;
  int& centring_code;
  math3d::Vector3<float>& centre;
  int& n_generators;
  int letter_pos = 1;
  int end = 0;
  int centre_pos = 0;              // position of an explicit "-1", 0 when none
  std::array<int, 3> inversion{};  // translation of the centre, twelfths
  Generator gens[Max_Generators];

  Hall_Reading(int& cc, math3d::Vector3<float>& c, int& ng) : centring_code(cc), centre(c), n_generators(ng) {}
  char at(int p) const { return p >= 1 && p <= length ? text[static_cast<std::size_t>(p - 1)] : ' '; }

  // The centre of (-1, t), t in twelfths reduced into 0..11.
  void place_centre(const std::array<int, 3>& t) {
    if (t[0] == 0 && t[1] == 0 && t[2] == 0) {
      centring_code = 2;
      centre = {0.0f, 0.0f, 0.0f};
    } else {
      centring_code = 0;
      for (int k = 0; k < 3; ++k) centre[static_cast<std::size_t>(k)] = static_cast<float>(t[static_cast<std::size_t>(k)]) / 24.0f;
    }
  }
  void read_centring();
  void apply_shift(int open);
  bool read_operator(int s, int e);
  bool read_generators();
};

// Centring: a leading "-", or an explicit centre "-1..." (its last
// occurrence before any "("), after which nothing is a generator.
void Hall_Reading::read_centring() {
  letter_pos = 1;
  end = length;
  if (at(1) == '-') {
    centring_code = 2;
    letter_pos = 2;
    return;
  }
  const std::size_t paren = text.find('(');
  const std::string_view head = std::string_view(text).substr(0, paren);
  const std::size_t m = head.rfind("-1");
  if (m == std::string_view::npos) return;
  const int p = static_cast<int>(m) + 1;
  std::array<int, 3> t{};
  for (int q = p + 2; q <= length; ++q)
    for (const Hall_Translation_Letter& l : Hall_Translation_Letters)
      if (at(q) == l.Letter)
        for (int k = 0; k < 3; ++k)
          t[static_cast<std::size_t>(k)] = twelfths::mod12(t[static_cast<std::size_t>(k)] + l.Twelfths[static_cast<std::size_t>(k)]);
  place_centre(t);
  inversion = t;
  centre_pos = p;
  end = p - 2;
}

// Origin shift in twelfths from the "(" at position `open`: up to three
// components, the last character of the symbol (the closing ")") not read.
// Every generator read so far becomes V G V^-1, and so does the centre:
// (-1, t) becomes (-1, t + 2v).
void Hall_Reading::apply_shift(int open) {
  std::array<int, 3> v{};
  int comp = 0;
  int sign = 1;
  for (int q = open + 1; q <= length - 1; ++q) {
    const char c = at(q);
    if (c == ' ') continue;
    if (c == '-') {
      sign = -1;
      continue;
    }
    if (comp < 3 && c >= '1' && c <= '5') {
      v[static_cast<std::size_t>(comp)] = sign * (c - '0');
      sign = 1;
    }
    ++comp;
  }
  for (int k = 0; k < n_generators; ++k) {
    Seitz& g = gens[k].g;
    for (int i = 0; i < 3; ++i) {
      int rv = 0;
      for (int j = 0; j < 3; ++j) rv += g.r[i][j] * v[static_cast<std::size_t>(j)];
      g.t[static_cast<std::size_t>(i)] += v[static_cast<std::size_t>(i)] - rv;
    }
  }
  if (centring_code != 1) {
    std::array<int, 3> t{};
    for (int k = 0; k < 3; ++k)
      t[static_cast<std::size_t>(k)] = twelfths::mod12(inversion[static_cast<std::size_t>(k)] + 2 * v[static_cast<std::size_t>(k)]);
    place_centre(t);
  }
}

// The operator at positions s..e (no "(" and no blank first): its sign,
// order, axis and translation, as the next generator. False (with the error
// set) for an operator that is not one.
bool Hall_Reading::read_operator(int s, int e) {
  const std::string_view op = shown.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s + 1));
  int sign = 1;
  int d = s;
  if (at(d) == '-') {
    sign = -1;
    ++d;
  }
  const std::size_t oi = d <= e ? Order_Digits.find(at(d)) : std::string_view::npos;
  if (oi == std::string_view::npos) {
    operator_error(shown, op, "does not start with a rotation order 1, 2, 3, 4 or 6");
    return false;
  }
  if (n_generators == Max_Generators) {
    operator_error(shown, op, "more than four generators");
    return false;
  }
  const int k = static_cast<int>(oi) + 1;
  const int order = Orders[k - 1];

  // The axis a character leaves unset takes the default of its position.
  int axis = n_generators == 0 ? Axis_Z : Axis_None;
  auto default_axis = [&]() {
    if (n_generators == 1) {
      const int first_order = Orders[gens[0].order_index - 1];
      return static_cast<int>((order == 2 && (first_order == 3 || first_order == 6)) ? Axis_Prime : Axis_X);
    }
    if (n_generators == 2) return static_cast<int>(order == 3 ? Axis_Body : Axis_X);
    return static_cast<int>(Axis_X);
  };
  std::array<int, 3> acc{};
  if (d == e) {
    if (axis == Axis_None) axis = default_axis();
  }
  for (int q = d + 1; q <= e; ++q) {
    const char c = at(q);
    const std::size_t ai = Axis_Letters.find(c);
    if (ai != std::string_view::npos) {
      axis = static_cast<int>(ai) + 1;
      continue;
    }
    if (axis == Axis_None) axis = default_axis();
    const std::size_t ti = Letters_And_Screws.find(c);
    // A character of no meaning in an operator ("4/M" of "P 4/M M M", the
    // ":" of an extension) would leave another group than meant.
    if (ti == std::string_view::npos) {
      operator_error(shown, op, std::string("'") + shown[static_cast<std::size_t>(q - 1)] +
                                    "' is no axis, translation letter or screw digit");
      return false;
    }
    if (ti < Hall_Translation_Letters.size()) {
      for (int j = 0; j < 3; ++j)
        acc[static_cast<std::size_t>(j)] =
            twelfths::mod12(acc[static_cast<std::size_t>(j)] + Hall_Translation_Letters[ti].Twelfths[static_cast<std::size_t>(j)]);
      continue;
    }
    // A screw digit d: the translation d/n along the axis.
    if (order != 3 && order != 4 && order != 6) {
      operator_error(shown, op, "a screw digit needs a rotation of order 3, 4 or 6");
      return false;
    }
    if (axis < Axis_X || axis > Axis_Z) {
      operator_error(shown, op, "a screw digit needs the axis x, y or z");
      return false;
    }
    const int digit = c - '0';
    acc = {0, 0, 0};
    acc[static_cast<std::size_t>(axis - 1)] = order == 6 ? 2 * digit : 12 * digit / order;
  }
  math3d::Matrix3<int> rot;
  const int first_axis = n_generators == 0 ? axis : gens[0].axis;
  if (!hall_rotation(k, axis, first_axis, rot)) {
    operator_error(shown, op, "its order and axis are not allowed");
    return false;
  }
  if (sign < 0)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) rot(i, j) = -rot(i, j);
  gens[n_generators] = {twelfths::seitz_of(rot, acc), k, axis};
  ++n_generators;
  return true;
}

// The operators after the lattice letter, one blank apart, up to an origin
// shift; then a shift written after an explicit centre, which moves the
// generators and the centre alike.
bool Hall_Reading::read_generators() {
  n_generators = 0;
  int s = letter_pos + 2;
  while (s <= end) {
    int e = s;
    while (e < end && at(e + 1) != ' ') ++e;
    if (at(s) == '(') {
      apply_shift(s);
      break;
    }
    if (at(s) == ' ') {
      const std::string_view op = shown.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s + 1));
      operator_error(shown, op, "starts with a blank (operators are separated by one blank)");
      return false;
    }
    if (!read_operator(s, e)) return false;
    s = e + 2;
  }
  if (centre_pos > 0) {
    const std::size_t open = text.find('(', static_cast<std::size_t>(centre_pos));
    if (open != std::string::npos) apply_shift(static_cast<int>(open) + 1);
  }
  return true;
}

// The group table: the identity, then the generators not yet in it (a
// repeated generator would stand twice in the reduced set), their powers and
// the products until the table is closed. False (with the error set) when
// the table overflows.
bool hall_table(const Generator* gens, int n_generators, int lattice_number, Seitz* table, int& n) {
  n = 0;
  table[n++] = twelfths::identity();
  for (int g = 0; g < n_generators; ++g) {
    Seitz x = gens[g].g;
    for (int& v : x.t) v = twelfths::mod12(v);
    if (in_table(table, n, x, lattice_number)) continue;
    table[n++] = x;  // at most 1 + 4 entries here
  }

  // Powers of each generator entry.
  const int n_gen_entries = n;
  for (int e = 1; e < n_gen_entries; ++e) {
    const int order = twelfths::power_order(table[e]);
    Seitz q = table[e];
    for (int p = 2; p <= order; ++p) {
      Seitz next;
      if (!twelfths::multiply(q, table[e], next)) {
        lib::Set_Error(Symmetry_Error_State, " Dimension of Table exceeded (I)");
        return false;
      }
      q = next;
      bool equal = false;
      for (int j = 0; j < n && !equal; ++j) equal = q == table[j];
      if (equal) continue;
      Seitz r = q;
      if (!reduce_power(lattice_number, r.t)) continue;
      if (n == Max_Table) {
        lib::Set_Error(Symmetry_Error_State, " Dimension of Table exceeded (I)");
        return false;
      }
      table[n++] = r;
    }
  }

  // Products until the table is closed.
  for (bool added = true; added;) {
    added = false;
    const int m = n;
    for (int i = 0; i < m; ++i)
      for (int j = i; j < m; ++j) {
        Seitz p;
        if (!twelfths::multiply(table[i], table[j], p)) {
          lib::Set_Error(Symmetry_Error_State, " Dimension of Table exceeded (II)");
          return false;
        }
        if (in_table(table, n, p, lattice_number)) continue;
        if (n == Max_Table) {
          lib::Set_Error(Symmetry_Error_State, " Dimension of Table exceeded (II)");
          return false;
        }
        table[n++] = p;
        added = true;
      }
  }
  return true;
}

}  // namespace

void Read_Hall_Symbol(int& family, int& centring_code, int& lattice_number, int& n_ops,
                      std::span<math3d::Matrix3<int>> rotations,
                      std::span<math3d::Vector3<float>> translations, runtime::Text_Ref lattice_symbol,
                      math3d::Vector3<float>& centre, int& n_generators, std::string_view symbol) {
  family = 0;
  centring_code = 1;
  lattice_number = 0;
  n_ops = 0;
  for (auto& r : rotations) r = math3d::Matrix3<int>{};
  for (auto& t : translations) t = {0.0f, 0.0f, 0.0f};
  lattice_symbol.blank();
  centre = {0.0f, 0.0f, 0.0f};
  n_generators = 1;
  Reset_Symmetry_Error();
  if (rotations.size() < static_cast<std::size_t>(Max_Table) ||
      translations.size() < static_cast<std::size_t>(Max_Table)) {
    lib::Set_Error(Symmetry_Error_State, " Hall symbol: the operator arrays hold fewer than 24 operators");
    return;
  }

  Hall_Reading rd(centring_code, centre, n_generators);
  rd.shown = runtime::Trim_Right(symbol);
  while (!rd.shown.empty() && rd.shown.front() == ' ') rd.shown.remove_prefix(1);
  rd.text = std::string(rd.shown);
  text::Upper_Case_In_Place(rd.text);
  rd.length = static_cast<int>(rd.text.size());
  rd.read_centring();

  const char letter = rd.at(rd.letter_pos);
  const std::size_t li = Lattice_Letters.find(letter);
  if (letter == ' ' || li == std::string_view::npos) {
    lib::Set_Error(Symmetry_Error_State, " IBRAVL is Equal Zero");
    return;
  }
  lattice_number = static_cast<int>(li) + 1;
  if (rd.at(rd.letter_pos + 1) != ' ') {
    lib::Set_Error(Symmetry_Error_State, " Wrong Hall symbol '" + shortened(rd.shown, 40) +
                                             "': a blank must follow the lattice letter");
    return;
  }
  // "P 2yb (x,y,-x+z)": a change of basis may change the lattice beyond
  // the letters of a reduced set; the whole group is built by
  // Set_SpaceGroup. Read as an origin shift it would give another group.
  std::string_view reference;
  if (Split_Hall_Basis_Change(rd.shown, reference)) {
    lib::Set_Error(Symmetry_Error_State, " Wrong Hall symbol '" + shortened(rd.shown, 40) +
                                             "': a change of basis is read with the whole group (Set_SpaceGroup)");
    return;
  }
  if (!rd.read_generators()) return;

  Seitz table[Max_Table];
  int n = 0;
  if (!hall_table(rd.gens, n_generators, lattice_number, table, n)) {
    n_ops = 0;
    return;
  }

  // An inversion reached through the generators ("-P -1", "P 2 -2z") makes
  // the group centric: only one operator of each pair +-R is kept, and
  // Set_SpaceGroup adds the partners.
  n = twelfths::keep_one_of_each_pair(table, n, centring_code, centre);

  // An inversion whose translation is a centring vector is the inversion at
  // the origin moved to another lattice point: "B 2ab 2c -1ac" has -1 at
  // the origin, since (1/2, 0, 1/2) is its B centring.
  if (centring_code == 0) {
    std::array<int, 3> t{};
    for (int k = 0; k < 3; ++k)
      t[static_cast<std::size_t>(k)] = twelfths::mod12(static_cast<int>(std::lround(24.0f * centre[static_cast<std::size_t>(k)])));
    if (is_lattice_translation(letter, t)) {
      centring_code = 2;
      centre = {0.0f, 0.0f, 0.0f};
    }
  }

  n_ops = n;
  for (int e = 0; e < n; ++e) {
    rotations[static_cast<std::size_t>(e)] = twelfths::to_matrix(table[e]);
    translations[static_cast<std::size_t>(e)] = twelfths::to_translation(table[e]);
  }
  int code = 0;
  runtime::Fixed_Text<1> family_letter;
  Get_Crystal_Family(n, rotations.first(static_cast<std::size_t>(n)), code, family_letter);
  family = code;
  lattice_symbol.assign(std::string{family_letter(1), letter});
  Set_Lattice_Centring(std::string_view(&letter, 1));
}

void Set_Lattice_Centring(std::string_view lattice) {
  // The letter form of Make_Centring_Vectors, except that a message left by
  // an earlier failure survives a successful call.
  const lib::Module_Error_State before = Symmetry_Error_State;
  Make_Centring_Vectors(lattice);
  if (!Symmetry_Error_State.flag) Symmetry_Error_State.message = before.message;
}

}  // namespace symmetry
