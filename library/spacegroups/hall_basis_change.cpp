/*
 * Turns a Hall symbol's change of basis into generator texts for the transformed group.
 * Basis_Reader parses the three expressions into a matrix M and a shift m; the main function
 * inverts M, checks that the new cell edges are lattice translations, transforms each operator,
 * and closes the new lattice under addition. The arithmetic is in fractions, and floats are
 * rounded to 24ths on entry, so that integrality can be tested exactly. Texts are written only
 * after the last check that can refuse, which keeps the output empty on failure.
 */
#include "library/spacegroups/hall_basis_change.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "library/spacegroups/exact_fraction.h"
#include "library/spacegroups/interpreter_text.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"

namespace qv::symmetry {

namespace {

using interpreter_text::number;
using interpreter_text::shortened;

using exact::Fraction;
using exact::make;
using exact::whole;

// x modulo 1, into [0, 1).
Fraction wrapped(Fraction x) {
  // Integer division truncates toward zero, so a negative value that is not whole needs one step
  // more to reach the floor: -1/4 gives q = 0, then -1, and the result 3/4, while -2 keeps q = -2
  // and gives 0.
  std::int64_t q = x.n / x.d;
  if (x.n < 0 && q * x.d != x.n) --q;
  return make(static_cast<__int128>(x.n) - static_cast<__int128>(q) * x.d, x.d, x.overflow);
}

// k/12 for x = k/12, else -1.
int twelfths_of(Fraction x) {
  // The test for denominator 1 relies on fractions being in lowest terms: 3/4 gives 9/1 and so 9,
  // but 1/8 gives 3/2 and so -1. An overflow also yields -1, so callers need to test only the
  // sign.
  const Fraction t = wrapped(x) * whole(12);
  return !t.overflow && t.d == 1 ? static_cast<int>(t.n) : -1;
}

using Matrix = std::array<std::array<Fraction, 3>, 3>;
using Vector = std::array<Fraction, 3>;

Matrix product(const Matrix& a, const Matrix& b) {
  Matrix c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      Fraction s;
      for (int k = 0; k < 3; ++k) s = s + a[i][k] * b[k][j];
      c[i][j] = s;
    }
  return c;
}

Vector times(const Matrix& a, const Vector& v) {
  Vector w;
  for (int i = 0; i < 3; ++i) {
    Fraction s;
    for (int k = 0; k < 3; ++k) s = s + a[i][k] * v[k];
    w[i] = s;
  }
  return w;
}

Fraction determinant(const Matrix& a) {
  // Cofactor expansion along the first row; an overflow in a term is looked for by the caller on
  // the result.
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The inverse of a, whose determinant det is not zero.
Matrix inverse(const Matrix& a, Fraction det) {
  Matrix c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cofactors divided by the determinant. The indices run cyclically, so the alternating signs
      // come out by themselves, and i and j are exchanged here because the inverse needs the
      // transposed cofactors.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      c[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
    }
  return c;
}

// The basis text "x-y,x+y,z+1/4" as the rows of M and the components of m.
// False with `why` ("column <n>: ...") for a text that does not read.
class Basis_Reader {
 public:
  // `text` is the symbol, `start` the position after its "(".
  Basis_Reader(std::string_view text, std::size_t start) : s_(text), p_(start) {}

  // Each expression stops in front of its delimiter without consuming it, so the commas and the
  // closing parenthesis are checked and skipped here. After a failure, m and shift may be partly
  // filled and must not be used.
  bool read(Matrix& m, Vector& shift, std::string& why) {
    for (int row = 0; row < 3; ++row) {
      if (!expression(m[row], shift[row], why)) return false;
      skip_blanks();
      if (row < 2) {
        if (at() != ',') return fail(row == 0 ? "a comma after the first expression is missing"
                                              : "a comma after the second expression is missing", why);
        ++p_;
      }
    }
    if (at() != ')') return fail(at() == '\0' ? std::string("the closing ')' is missing")
                                               : "'" + std::string(1, at()) + "' after the third expression", why);
    ++p_;
    skip_blanks();
    if (p_ < s_.size()) return fail("'" + std::string(1, at()) + "' after the closing ')'", why);
    return true;
  }

 private:
  // Past the end this gives '\0', so the parser can look at the next character without testing the
  // length first.
  char at() const { return p_ < s_.size() ? s_[p_] : '\0'; }
  void skip_blanks() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  }
  bool fail(const std::string& what, std::string& why) const {
    // The position counts from 0 in the whole symbol, not from the parenthesis, so adding 1 gives
    // the column a user would count.
    why = ", column " + number(static_cast<int>(p_) + 1) + ": " + what;
    return false;
  }
  static int axis(char c) {
    // The cast matters: toupper is undefined for negative values, which a plain char outside ASCII
    // may have.
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u == 'X' ? 0 : u == 'Y' ? 1 : u == 'Z' ? 2 : -1;
  }

  // An unsigned number: digits, optionally with a decimal point ("0.25").
  bool literal(Fraction& v, std::string& why) {
    // The digits gather in n as if there were no point, and d grows tenfold for each one after it:
    // "0.25" gives 25/100, that is 1/4. A second point ends the number.
    std::int64_t n = 0, d = 1;
    int digits = 0;
    bool point = false;
    while (std::isdigit(static_cast<unsigned char>(at())) || (at() == '.' && !point)) {
      if (at() == '.') {
        point = true;
      } else {
        // Twelve digits keep both n and d within 10^12, far inside 64 bits.
        if (++digits > 12) return fail("a number of more than 12 digits", why);
        n = 10 * n + (at() - '0');
        if (point) d *= 10;
      }
      ++p_;
    }
    if (digits == 0) return fail("a number is missing", why);
    v = make(n, d);
    return true;
  }

  // "/q" after a number or a symbol, when present.
  bool divisor(Fraction& v, std::string& why) {
    // Takes at most one divisor: in "1/2*x/3" it runs once after the number and once after the
    // symbol, giving 1/6, whereas the second slash of "x/2/3" is refused by expression as a
    // missing sign.
    skip_blanks();
    if (at() != '/') return true;
    ++p_;
    skip_blanks();
    Fraction q;
    if (!literal(q, why)) return false;
    if (q.n == 0) return fail("a division by zero", why);
    v = v / q;
    return true;
  }

  // One expression: signed terms "2x", "1/2*x", "x/2", "-y", "1/4", "0.5".
  bool expression(std::array<Fraction, 3>& row, Fraction& shift, std::string& why) {
    row = {Fraction{}, Fraction{}, Fraction{}};
    shift = Fraction{};
    skip_blanks();
    if (at() == ',' || at() == ')' || at() == '\0') return fail("an expression is empty", why);
    bool first = true;
    while (true) {
      skip_blanks();
      if (at() == ',' || at() == ')' || at() == '\0') return true;
      Fraction sign = whole(1);
      if (at() == '+' || at() == '-') {
        if (at() == '-') sign = whole(-1);
        ++p_;
        skip_blanks();
      } else if (!first) {
        // Only the first term may go without a sign, so "xy" and "x2" are errors and not products.
        return fail("'" + std::string(1, at()) + "' where a sign or a comma should stand", why);
      }
      first = false;
      Fraction value = whole(1);
      bool has_number = false;
      if (std::isdigit(static_cast<unsigned char>(at())) || at() == '.') {
        if (!literal(value, why) || !divisor(value, why)) return false;
        has_number = true;
        skip_blanks();
        if (at() == '*') {
          ++p_;
          skip_blanks();
          if (axis(at()) < 0) return fail("a symbol x, y or z must follow '*'", why);
        }
      }
      const int k = axis(at());
      if (k >= 0) {
        ++p_;
        if (!divisor(value, why)) return false;
        // Terms are added and not assigned, so a repeated symbol accumulates: "x+x/2" gives 3/2 in
        // the x column. Constants do the same in shift.
        row[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k)] + sign * value;
      } else if (has_number) {
        shift = shift + sign * value;
      } else {
        return fail(at() == '\0' || at() == ',' || at() == ')' ? std::string("a sign ends the expression")
                                                : "'" + std::string(1, at()) + "' is no number or symbol x, y, z",
                    why);
      }
    }
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

// The rotation R and the translation t (in 24ths, exact for the group's
// twelfths and centres at half of them) of an operator.
Matrix rotation_of(const Symmetry_Operator_Type& op) {
  // Rotation counts its rows and columns from 1, Matrix from 0.
  Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = whole(op.Rotation(i + 1, j + 1));
  return r;
}

Vector twentyfourths_of(const math3d::Vector3<float>& t) {
  Vector v;
  // Rounding recovers the exact fraction from a float: 0.333333 times 24 rounds to 8, and 8/24 is
  // 1/3.
  for (std::size_t i = 0; i < 3; ++i) v[i] = make(std::lround(24.0 * static_cast<double>(t[i])), 24);
  return v;
}

std::string vector_text(const Vector& v) {
  std::string s;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) s += ",";
    s += std::to_string(v[i].n);
    if (v[i].d != 1) s += "/" + std::to_string(v[i].d);
  }
  return s;
}

std::string operator_text(const Symmetry_Operator_Type& op) {
  runtime::Fixed_Text<Op_Text_Length> t;
  Write_SymOp_Triplet(op.Rotation, op.Translation, t);
  return std::string(t.trimmed());
}

// A transformed operator: integral rotation, translation in twelfths.
struct New_Op {
  math3d::Matrix3<int> rotation{};
  std::array<int, 3> t{};
};

std::string new_text(const math3d::Matrix3<int>& r, const std::array<int, 3>& t) {
  math3d::Vector3<float> v;
  // Dividing the twelfths back to a float lets these texts go through the same writer as those of
  // the reference operators.
  for (std::size_t i = 0; i < 3; ++i) v[i] = static_cast<float>(t[i]) / 12.0f;
  Symmetry_Operator_Type op;
  op.Rotation = r;
  op.Translation = v;
  return operator_text(op);
}

}  // namespace

bool Split_Hall_Basis_Change(std::string_view symbol, std::string_view& reference) {
  // The reference is a view into the symbol, so the symbol's characters must outlive it; it is
  // left untouched when the result is false.
  const std::size_t open = symbol.find('(');
  if (open == std::string_view::npos || symbol.find(',', open) == std::string_view::npos) return false;
  reference = symbol.substr(0, open);
  while (!reference.empty() && reference.front() == ' ') reference.remove_prefix(1);
  while (!reference.empty() && reference.back() == ' ') reference.remove_suffix(1);
  return true;
}

bool Hall_Basis_Change_Generators(std::string_view symbol, const SpaceGroup_Type& reference,
                                  std::vector<std::string>& texts) {
  texts.clear();
  const auto refuse = [&](const std::string& why) {
    lib::Set_Error(Symmetry_Error_State, " Wrong Hall symbol '" + shortened(symbol, 60) + "': change of basis" + why);
    return false;
  };
  const std::size_t open = symbol.find('(');
  if (open == std::string_view::npos) return refuse(": no '('");
  Matrix m;
  Vector shift;
  std::string why;
  if (!Basis_Reader(symbol, open + 1).read(m, shift, why)) return refuse(why);
  const Fraction det = determinant(m);
  // Overflow is tested before zero, since the value of an overflowed fraction means nothing. The
  // inverse below needs both tests passed.
  if (det.overflow) return refuse(": coefficients too large");
  if (det.n == 0) return refuse(": the matrix is singular");
  const Matrix m_inv = inverse(m, det);

  // The lattice points of the old cell, in 24ths.
  const int n_points = std::max(1, std::min(reference.Num_Lattice_Points,
                                            static_cast<int>(reference.Centring_Vectors.size())));
  std::vector<std::array<int, 3>> old_points;
  old_points.push_back({0, 0, 0});
  // Entry 0 of the centring vectors is taken to be the null vector already stored, so the loop
  // starts at 1.
  for (int k = 1; k < n_points; ++k) {
    const Vector c = twentyfourths_of(reference.Centring_Vectors[static_cast<std::size_t>(k)]);
    std::array<int, 3> p{};
    for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)] = static_cast<int>((wrapped(c[i]) * whole(24)).n);
    old_points.push_back(p);
  }

  // Each new cell edge (a column of M^-1) must be a lattice translation:
  // otherwise the new cell is no cell of the crystal's lattice.
  for (int k = 0; k < 3; ++k) {
    Vector edge;
    std::array<int, 3> p{};
    bool in_24ths = true;
    for (int i = 0; i < 3; ++i) {
      // For (x+y,-x+y,z) the determinant is 2 and the first column of M^-1 is (1/2,1/2,0), or
      // 12,12,0 in 24ths: a lattice point of a C cell, but refused for a P cell.
      edge[i] = m_inv[i][k];
      const Fraction q = wrapped(edge[i]) * whole(24);
      // Once a component is no multiple of 1/24 the flag stays false, so the zeros put in its
      // place cannot pass for a lattice point.
      in_24ths = in_24ths && !q.overflow && q.d == 1;
      p[static_cast<std::size_t>(i)] = in_24ths ? static_cast<int>(q.n) : 0;
    }
    bool lattice = false;
    for (const auto& o : old_points) lattice = lattice || (in_24ths && o == p);
    if (!lattice)
      return refuse(": the new cell edge " + number(k + 1) + " (" + vector_text(edge) +
                    " in the old basis) is not a lattice translation of the group");
  }

  // The operators in the new basis: V S V^-1.
  const int n_ops = std::min(reference.Multiplicity, static_cast<int>(reference.Ops.size()));
  std::vector<New_Op> ops;
  ops.reserve(static_cast<std::size_t>(n_ops));
  for (int k = 0; k < n_ops; ++k) {
    const Symmetry_Operator_Type& op = reference.Ops[static_cast<std::size_t>(k)];
    // The rotation can fail to be integral even with valid cell edges: (x/2,y,z) doubles the first
    // edge, and a fourfold axis along z then gets the entry -1/2.
    const Matrix r = product(product(m, rotation_of(op)), m_inv);
    New_Op o;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (r[i][j].overflow || r[i][j].d != 1)
          return refuse(": operator " + operator_text(op) + " has a non-integral rotation in the new basis");
        o.rotation(i + 1, j + 1) = static_cast<int>(r[i][j].n);
      }
    const Vector mt = times(m, twentyfourths_of(op.Translation));
    const Vector rm = times(r, shift);
    for (int i = 0; i < 3; ++i) {
      // Here r is already the new rotation, so the translation is M t + m - r m. With the shift
      // z+1/4, an inversion at the origin gets 1/4 + 1/4 = 1/2 along z, stored as 6.
      const int t = twelfths_of(mt[i] + shift[i] - rm[i]);
      if (t < 0) return refuse(": operator " + operator_text(op) + " gets a translation that is no multiple of 1/12");
      o.t[static_cast<std::size_t>(i)] = t;
    }
    ops.push_back(o);
  }

  // The lattice of the new cell: the old centring vectors and cell edges
  // in the new basis, closed under addition modulo 1.
  std::vector<std::array<int, 3>> points{{0, 0, 0}};
  // A point already present counts as success; false means only that the list is full.
  const auto add_point = [&](const std::array<int, 3>& p) {
    for (const auto& q : points)
      if (q == p) return true;
    if (static_cast<int>(points.size()) == Max_Lattice_Points) return false;
    points.push_back(p);
    return true;
  };
  std::vector<Vector> seeds;
  // The columns of M are the old cell edges in the new basis, and in a larger new cell they become
  // centring points: (x/2,y,z) turns the first edge into (1/2,0,0), stored as 6,0,0. The shift m
  // plays no part, since moving the origin does not change lattice translations.
  for (int k = 0; k < 3; ++k) seeds.push_back({m[0][k], m[1][k], m[2][k]});
  for (int k = 1; k < n_points; ++k) seeds.push_back(times(m, twentyfourths_of(reference.Centring_Vectors[static_cast<std::size_t>(k)])));
  for (const Vector& v : seeds) {
    std::array<int, 3> p{};
    for (int i = 0; i < 3; ++i) {
      p[static_cast<std::size_t>(i)] = twelfths_of(v[i]);
      if (p[static_cast<std::size_t>(i)] < 0)
        return refuse(": the lattice translation " + vector_text(v) + " of the new cell is no multiple of 1/12");
    }
    if (!add_point(p)) return refuse(": more than 192 lattice points in the new cell");
  }
  // The size is read anew on each pass, so points appended here are combined in their turn: 6,0,0
  // and 0,6,0 add 6,6,0. Taking b up to a covers every pair, as the order of a sum does not
  // matter. The loop ends when no sum is new or the list is full.
  for (std::size_t a = 0; a < points.size(); ++a)
    for (std::size_t b = 0; b <= a; ++b) {
      std::array<int, 3> p{};
      for (std::size_t i = 0; i < 3; ++i) p[i] = (points[a][i] + points[b][i]) % 12;
      if (!add_point(p)) return refuse(": more than 192 lattice points in the new cell");
    }

  // Generators: the proper operators of the reduced set, the inversion,
  // the improper ones, then the pure translations. The reduction takes an
  // improper operator met before the inversion for a generator of its own.
  const int n_reduced = std::clamp(reference.Num_Reduced_Ops, 1, n_ops);
  const bool centric = reference.Centrosymmetry != 1 && n_ops > n_reduced;
  for (int k = 0; k < n_reduced; ++k)
    if (math3d::Determinant_3x3_Int(ops[static_cast<std::size_t>(k)].rotation) > 0)
      texts.push_back(new_text(ops[static_cast<std::size_t>(k)].rotation, ops[static_cast<std::size_t>(k)].t));
  // Relies on the order of the reference operators: the reduced set first, then its inversion
  // partners, beginning with that of the identity, which is the inversion itself.
  if (centric) texts.push_back(new_text(ops[static_cast<std::size_t>(n_reduced)].rotation, ops[static_cast<std::size_t>(n_reduced)].t));
  for (int k = 0; k < n_reduced; ++k)
    if (math3d::Determinant_3x3_Int(ops[static_cast<std::size_t>(k)].rotation) < 0)
      texts.push_back(new_text(ops[static_cast<std::size_t>(k)].rotation, ops[static_cast<std::size_t>(k)].t));
  math3d::Matrix3<int> one{};
  for (int i = 1; i <= 3; ++i) one(i, i) = 1;
  // Point 0 is the null vector and would only repeat the identity.
  for (std::size_t k = 1; k < points.size(); ++k) texts.push_back(new_text(one, points[k]));
  return true;
}

}  // namespace qv::symmetry
