/*
 * Moves a space group from one tabulated setting to another by conjugating its operators with a
 * coordinate change, and separately inverts a single operator in floating point. The change of
 * setting goes through IT: the present code's table transformation is inverted, the wanted one is
 * applied after it, and both become exact rational affine maps. Operators are transformed, reduced
 * and deduplicated in that exact form, then turned back into float records from which the lattice,
 * centre, operator order and texts are rebuilt. Results collect in locals and reach the group only
 * after the last check, so an error return leaves it unchanged. Errors are reported through the
 * shared Symmetry_Error_State.
 */
#include "library/spacegroups/setting_options.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/notation_table.h"
#include "library/spacegroups/special_positions.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/vocabulary.h"
#include "library/text/text_basics.h"

namespace qv::symmetry {
namespace {

// Exact arithmetic: the table texts have denominators 2, 3 and 4 and
// determinants up to 4, the operators translations in 24ths.
struct Q {
  // Kept in lowest terms with d > 0, zero being 0/1. Equality compares the two fields directly and
  // the integer test is d == 1, so both depend on this form.
  std::int64_t n = 0, d = 1;
};
Q q(std::int64_t n, std::int64_t d = 1) {
  // The sign moves to the numerator before reduction: q(6, -4) becomes -6/4, then -3/2. A zero
  // numerator gives g = d and so 0/1. The denominator must not be zero.
  if (d < 0) n = -n, d = -d;
  const std::int64_t g = std::gcd(n < 0 ? -n : n, d);
  return g > 1 ? Q{n / g, d / g} : Q{n, d};
}
Q operator+(Q a, Q b) { return q(a.n * b.d + b.n * a.d, a.d * b.d); }
Q operator-(Q a) { return {-a.n, a.d}; }
Q operator*(Q a, Q b) { return q(a.n * b.n, a.d * b.d); }
bool operator==(Q a, Q b) { return a.n == b.n && a.d == b.d; }
// The fractional part, in [0, 1).
Q wrap(Q a) {
  std::int64_t r = a.n % a.d;
  // The remainder takes the sign of the numerator, so negatives need one more period: -1/4 leaves
  // -1 and becomes 3/4, while 5/4 becomes 1/4.
  if (r < 0) r += a.d;
  return q(r, a.d);
}
// A translation in 24ths of the cell edges (what the records hold).
Q of_real(float x) { return q(std::lround(24.0 * static_cast<double>(x)), 24); }

// x' = r x + t.
struct Affine {
  // A default Affine has a zero rotation, not the identity; use identity() where a neutral map is
  // needed.
  std::array<std::array<Q, 3>, 3> r{};
  std::array<Q, 3> t{};
};

Affine identity() {
  Affine a;
  for (int i = 0; i < 3; ++i) a.r[i][i] = q(1);
  return a;
}

Affine after(const Affine& a, const Affine& b) {  // a after b
  Affine c;
  for (int i = 0; i < 3; ++i) {
    // The translation of the composite is a.r * b.t + a.t, so the sum starts from a.t and gathers
    // the product in the same loop as the rotation.
    Q t = a.t[i];
    for (int j = 0; j < 3; ++j) {
      Q s;
      for (int k = 0; k < 3; ++k) s = s + a.r[i][k] * b.r[k][j];
      c.r[i][j] = s;
      t = t + a.r[i][j] * b.t[j];
    }
    c.t[i] = t;
  }
  return c;
}

Affine of_op(const math3d::Matrix3<int>& r, const math3d::Vector3<float>& t) {
  Affine a;
  for (int i = 0; i < 3; ++i) {
    // Matrix3 is indexed from 1 through its call operator, while Vector3 and the arrays here are
    // indexed from 0.
    for (int j = 0; j < 3; ++j) a.r[i][j] = q(r(i + 1, j + 1));
    // Snapping to 24ths recovers the exact fraction from a rounded float: 0.3333333 gives 8/24,
    // stored as 1/3.
    a.t[i] = of_real(t[static_cast<std::size_t>(i)]);
  }
  return a;
}

// The exact inverse, or false for a singular rotation.
bool invert(const Affine& a, Affine& b) {
  const auto& m = a.r;
  auto cof = [&](int i, int j) {  // cofactor of m[j][i]: the adjugate's (i, j)
    // Cyclic row and column indices already carry the cofactor's sign, so no (-1)^(i+j) factor
    // appears. For i = 0, j = 1 the result is m[2][1]*m[0][2] - m[2][2]*m[0][1].
    const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
    return m[r0][c0] * m[r1][c1] + -(m[r0][c1] * m[r1][c0]);
  };
  Q det;
  for (int j = 0; j < 3; ++j) det = det + m[0][j] * cof(j, 0);
  // The arithmetic is exact, so this test needs no tolerance. On failure b is not written.
  if (det.n == 0) return false;
  // The reciprocal goes through q() so that a negative determinant keeps the denominator positive:
  // -1/2 gives q(2, -1) = -2/1.
  const Q inv_det = q(det.d, det.n);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b.r[i][j] = cof(i, j) * inv_det;
  for (int i = 0; i < 3; ++i) {
    Q s;
    for (int j = 0; j < 3; ++j) s = s + b.r[i][j] * a.t[j];
    // Solving x' = R x + t for x gives the translation -R^-1 t, which needs the finished inverse
    // rotation.
    b.t[i] = -s;
  }
  return true;
}

// Looks at the rotation alone; a fractional translation is still allowed.
bool integral_rotation(const Affine& a) {
  for (const auto& row : a.r)
    for (const Q& x : row)
      if (x.d != 1) return false;
  return true;
}

float real_of(Q a) { return static_cast<float>(static_cast<double>(a.n) / static_cast<double>(a.d)); }

// The table text of a code; empty for IT.
std::string_view table_text(const sg_tables::Spg_Notation_Type& rec, std::string_view code) {
  if (code == "ML") return rec.IT_to_ML.view();
  if (code == "KO") return rec.IT_to_KO.view();
  if (code == "BC") return rec.IT_to_BC.view();
  if (code == "ZA") return rec.IT_to_ZA.view();
  return {};
}

bool known_code(std::string_view c) {
  return c == "IT" || c == "ML" || c == "KO" || c == "BC" || c == "ZA";
}

// The transformation of a table text, or false when its rotation is singular.
bool read_transformation(std::string_view text, Affine& a) {
  math3d::Matrix3<int> r;
  math3d::Vector3<float> t{};
  Read_SymOp_String(text, 1, r, &t, false);
  // Messages left by the reader are dropped. Acceptance rests on the determinant, and the caller
  // sets its own message on false.
  Reset_Symmetry_Error();
  if (math3d::Determinant_3x3_Int(r) == 0) return false;
  a = of_op(r, t);
  return true;
}

// The text of an exact transformation: the operator triplet when it is
// integral, the symbolic position ("x/2+y/2,...") otherwise.
void write_affine(const Affine& a, runtime::Text_Ref text) {
  math3d::Vector3<float> t{};
  for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] = real_of(a.t[i]);
  if (integral_rotation(a)) {
    math3d::Matrix3<int> r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r(i + 1, j + 1) = static_cast<int>(a.r[i][j].n);
    Write_SymOp_Triplet(r, t, text);
  } else {
    math3d::Matrix3<float> r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r(i + 1, j + 1) = real_of(a.r[i][j]);
    Write_Symbolic_Position(r, t, text);
  }
}

}  // namespace

void Invert_SymOp(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& translation,
                  math3d::Matrix3<int>& inverse_rotation, math3d::Vector3<float>& inverse_translation) {
  // Both outputs are cleared before the inputs are read, so they must not be the same objects as
  // the inputs.
  Reset_Symmetry_Error();
  inverse_rotation = math3d::Matrix3<int>{};
  inverse_translation = {};
  math3d::Matrix3<float> a, b;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = static_cast<float>(rotation(i, j));
  int ifail = 0;
  math3d::Inverse_3x3(a, b, ifail);
  if (ifail != 0) {
    lib::Set_Error(Symmetry_Error_State, "Inversion Matrix Failed");
    return;
  }
  for (int i = 1; i <= 3; ++i) {
    float s = 0.0f;
    for (int j = 1; j <= 3; ++j) {
      // Rounding instead of a plain cast matters: an element computed as 0.9999999 would be cut to
      // 0.
      inverse_rotation(i, j) = static_cast<int>(std::lround(b(i, j)));
      s += b(i, j) * translation[static_cast<std::size_t>(j - 1)];
    }
    inverse_translation[static_cast<std::size_t>(i - 1)] = -s;
  }
}

void Select_Setting_Option(std::string_view present_code, std::string_view wanted_code, SpaceGroup_Type& group,
                           runtime::Text_Ref applied, runtime::Text_Ref inverse) {
  Reset_Symmetry_Error();
  sg_tables::Fill_Notation_Table();
  applied.blank();
  inverse.blank();
  // Only the first two characters after leading blanks count, so " ml" and "MLX" both read as
  // "ML".
  std::string present(runtime::Trim_Right(runtime::Adjust_Left(present_code).substr(0, 2)));
  std::string wanted(runtime::Trim_Right(runtime::Adjust_Left(wanted_code).substr(0, 2)));
  text::Upper_Case_In_Place(present);
  text::Upper_Case_In_Place(wanted);
  if (present.empty() || wanted.empty()) {
    lib::Set_Error(Symmetry_Error_State, " Blank Option");
    return;
  }
  const sg_tables::Spg_Notation_Type* rec = sg_tables::notation_record(group.Number);
  if (rec == nullptr) {
    lib::Set_Error(Symmetry_Error_State, " Space Group Not Defined...");
    return;
  }
  if (!known_code(present) || !known_code(wanted)) {
    lib::Set_Error(Symmetry_Error_State, "Inversion Matrix Failed");
    return;
  }
  const std::string setting = "Changed from " + present + " to " + wanted;
  // Equal codes change only the label, but come after the checks, so a bad number or unknown code
  // still fails. Both output texts stay blank.
  if (present == wanted) {
    group.Setting_Type.assign(setting);
    return;
  }

  // to_wanted: coordinates of the present setting to those of the wanted one.
  Affine to_it = identity(), from_it = identity(), shown_inverse;
  std::string_view shown_text;
  if (present != "IT") {
    Affine t;
    // The table gives IT to the code, so leaving the present setting takes the inverse.
    if (!read_transformation(table_text(*rec, present), t) || !invert(t, to_it)) {
      lib::Set_Error(Symmetry_Error_State, "Inversion Matrix Failed");
      return;
    }
    shown_text = table_text(*rec, present);
    shown_inverse = to_it;
  }
  if (wanted != "IT") {
    Affine back;
    if (!read_transformation(table_text(*rec, wanted), from_it) || !invert(from_it, back)) {
      lib::Set_Error(Symmetry_Error_State, "Inversion Matrix Failed");
      return;
    }
    // With two non-IT codes this replaces the present code's text, so "ML" to "KO" reports the KO
    // transformation and its inverse, not the combined map.
    shown_text = table_text(*rec, wanted);
    shown_inverse = back;
  }
  const Affine f = after(from_it, to_it);
  Affine g;
  // The result needs no check: f is a product of maps already shown to be invertible.
  invert(f, g);

  // The whole cells of the new setting must be lattice translations of the
  // old one; otherwise the new description would add translations.
  {
    std::vector<std::array<float, 3>> old_points(group.Centring_Vectors.begin(), group.Centring_Vectors.end());
    if (old_points.empty()) old_points.push_back({0.0f, 0.0f, 0.0f});
    for (int j = 0; j < 3; ++j) {
      std::array<float, 3> edge{};
      // Column j of g's rotation is the new edge j in old coordinates. For "y+z,x+z,x+y" the first
      // column is (-1/2, 1/2, 1/2), which is a lattice translation of a body-centred cell but not
      // of a primitive one.
      for (int i = 0; i < 3; ++i) edge[static_cast<std::size_t>(i)] = real_of(g.r[i][j]);
      if (!Test_Lattice_Translation(edge, std::span<const std::array<float, 3>>(old_points))) {
        lib::Set_Error(Symmetry_Error_State,
                       " Select_Setting_Option: the new cell edges are no lattice translations of the group");
        return;
      }
    }
  }

  // Every operator f op f^-1, translations in [0, 1); operators that meet
  // again (centring translations turned into whole cells) are kept once.
  std::vector<Affine> ops;
  std::vector<Symmetry_Operator_Type> new_ops;
  for (int i = 0; i < static_cast<int>(group.Ops.size()) && i < group.Multiplicity; ++i) {
    const Symmetry_Operator_Type& op = group.Ops[static_cast<std::size_t>(i)];
    Affine a = after(after(f, of_op(op.Rotation, op.Translation)), g);
    if (!integral_rotation(a)) {
      lib::Set_Error(Symmetry_Error_State, " Select_Setting_Option: operator " + std::to_string(i + 1) +
                                               " is not integral in the new setting");
      return;
    }
    // Reduction must come before the comparison. Under "y+z,x+z,x+y" the centring (1/2, 1/2, 1/2)
    // becomes (1, 1, 1), then zero, and so merges with the identity.
    for (Q& t : a.t) t = wrap(t);
    bool seen = false;
    for (const Affine& b : ops)
      if (b.r == a.r && b.t == a.t) {
        seen = true;
        break;
      }
    if (seen) continue;
    // The exact copies serve the comparison; new_ops holds the same operators as float records, in
    // the same order. The first of equal operators is kept, so the old order survives.
    ops.push_back(a);
    Symmetry_Operator_Type s;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) s.Rotation(r + 1, c + 1) = static_cast<int>(a.r[r][c].n);
      s.Translation[static_cast<std::size_t>(r)] = real_of(a.t[r]);
    }
    new_ops.push_back(s);
  }

  // The lattice of the new setting: the translations of the pure
  // translations among the operators, in their order.
  std::vector<math3d::Vector3<float>> points;
  for (const Symmetry_Operator_Type& s : new_ops)
    if (s.Rotation == math3d::Matrix3<int>::identity()) points.push_back(s.Translation);
  if (points.empty()) points.push_back({});
  std::array<std::array<float, 3>, Max_Lattice_Points> list{};
  int n = 0;
  // Starts at 1 because the first pure translation is the identity's own zero vector, the identity
  // being the first operator.
  for (std::size_t k = 1; k < points.size() && n < Max_Lattice_Points; ++k) list[static_cast<std::size_t>(n++)] = points[k];
  runtime::Fixed_Text<1> letter("P");
  // Naming the lattice may set an error, yet must not make the change of setting fail, so the
  // state is restored and a blank letter becomes P.
  const lib::Module_Error_State saved = Symmetry_Error_State;
  if (n > 0) Find_Lattice_Symbol(n, list, letter);
  Symmetry_Error_State = saved;
  if (letter.is_blank()) letter = "P";

  const int n_points = static_cast<int>(points.size());
  const int block = static_cast<int>(new_ops.size()) / n_points;
  int code = group.Centrosymmetry;
  math3d::Vector3<float> centre = group.Centre_Coord;
  // The inversion heads the second half of the first block.
  const int n_red = block / 2;
  math3d::Matrix3<int> minus_one;
  for (int i = 1; i <= 3; ++i) minus_one(i, i) = -1;
  const bool has_inversion = code != 1 && n_red < static_cast<int>(new_ops.size()) &&
                             new_ops[static_cast<std::size_t>(n_red)].Rotation == minus_one;
  if (has_inversion) {
    const std::array<float, 3> t = new_ops[static_cast<std::size_t>(n_red)].Translation;
    // An inversion with translation t has its centre at t/2. With t = (1/2, 1/2, 1/2) a primitive
    // lattice gets code 0 and centre (1/4, 1/4, 1/4); in a body-centred one t is a lattice
    // translation, giving code 2 and a centre at the origin.
    const bool at_origin = Test_Lattice_Translation(t, std::span<const std::array<float, 3>>(points));
    code = at_origin ? 2 : 0;
    centre = at_origin ? math3d::Vector3<float>{} : math3d::Vector3<float>{t[0] / 2, t[1] / 2, t[2] / 2};
  }

  // The record's order: the reduced set, its inversion partners, then both
  // moved by each further centring vector.
  const int n_reduced = code == 1 ? block : block / 2;
  std::vector<Symmetry_Operator_Type> ordered(new_ops.begin(), new_ops.begin() + n_reduced);
  if (code != 1)
    for (int k = 0; k < n_reduced; ++k) {
      Symmetry_Operator_Type s = ordered[static_cast<std::size_t>(k)];
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) s.Rotation(i, j) = -s.Rotation(i, j);
      // Inversion through c sends x to 2c - x, so the partner of (R, t) is (-R, 2c - t). This can
      // leave the unit interval, hence the reduction after it.
      for (std::size_t i = 0; i < 3; ++i) s.Translation[i] = 2.0f * centre[i] - s.Translation[i];
      math::Reduce_Modulo_Lattice(s.Translation, s.Translation);
      ordered.push_back(s);
    }
  const std::size_t first_block = ordered.size();
  // The zero vector at index 0 is already represented by the first block, so copies start with the
  // next one.
  for (std::size_t p = 1; p < points.size(); ++p)
    for (std::size_t k = 0; k < first_block; ++k) {
      Symmetry_Operator_Type s = ordered[k];
      for (std::size_t i = 0; i < 3; ++i) s.Translation[i] += points[p][i];
      math::Reduce_Modulo_Lattice(s.Translation, s.Translation);
      ordered.push_back(s);
    }

  group.Setting_Type.assign(setting);
  if (code != group.Centrosymmetry) group.Centre_Text.assign(Centrosymmetry_Texts(code));
  group.Centrosymmetry = code;
  group.Centre_Coord = centre;
  group.Ops = ordered;
  group.Multiplicity = static_cast<int>(ordered.size());
  group.Num_Reduced_Ops = n_reduced;
  group.Num_Lattice_Points = n_points;
  group.Centring_Vectors = points;
  group.Bravais_Letter = letter;
  // Only the second character is replaced; the first stays as it was.
  if (group.Lattice_Symbol.capacity() >= 2) group.Lattice_Symbol(2) = letter(1);
  // Lattice codes count from 1 in the order of the letters; a letter not found there takes the
  // text of Lattice_Z.
  const std::size_t code_of_letter = Lattice_Code_Letters.find(letter(1));
  group.Bravais_Text.assign(Bravais_Texts(code_of_letter == std::string_view::npos ? Lattice_Z
                                                                                   : static_cast<int>(code_of_letter) + 1));
  group.Op_Texts.resize(ordered.size());
  for (std::size_t i = 0; i < ordered.size(); ++i)
    Write_SymOp_Triplet(ordered[i].Rotation, ordered[i].Translation, group.Op_Texts[i]);
  applied.assign(shown_text);
  write_affine(shown_inverse, inverse);
}

}  // namespace qv::symmetry
