/*
 * Re-expresses a space group in a new cell and origin, and converts such a result back to the
 * integer-rotation type when its rotations allow it. The change runs in a fixed order: describe
 * the setting, invert the matrix, find and name the new lattice, transform the reduced operators,
 * place the centre, then expand to the full operator list and write the texts. It overwrites the
 * thread's Current_Lattice and reports through Symmetry_Error_State, which callers must check
 * because nothing is returned.
 */
#include "library/spacegroups/nonconv_setting.h"

#include <array>
#include <cmath>
#include <span>
#include <string>

#include "library/math/math_core.h"
#include "library/spacegroups/basis_change.h"
#include "library/spacegroups/hall_type_symbol.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/special_positions.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/vocabulary.h"
#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::symmetry {
namespace {

using namespace basis;

// An absent convention counts as not IT, and so does mixed case: only "it" and "IT" match, with
// trailing blanks allowed.
bool it_convention(std::optional<std::string_view> c) {
  if (!c) return false;
  const std::string_view t = runtime::Trim_Right(*c);
  return t == "it" || t == "IT";
}

float abs_sum(const V3& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

}  // namespace

void Write_Setting_Change(const M3& matrix, const V3& origin, runtime::Text_Ref text,
                          std::optional<std::string_view> convention) {
  // Row i of r is the i-th new basis vector in the old basis.
  const M3 r = it_convention(convention) ? transpose(matrix) : matrix;
  runtime::Fixed_Text<180> rows;
  Write_Symbolic_Position(r, V3{}, rows);
  std::string s(rows.trimmed());
  const std::size_t first = s.find(',');
  // The labels go in at the first and then the last comma: "x,y,z" becomes "a'=x, b'=y,z" and then
  // "a'=x, b'=y, c'=z". The letters are swapped afterwards, which leaves the labels alone because
  // they contain no x, y or z.
  if (first != std::string::npos) s = "a'=" + s.substr(0, first + 1) + " b'=" + s.substr(first + 1);
  const std::size_t last = s.rfind(',');
  if (last != std::string::npos) s = s.substr(0, last + 1) + " c'=" + s.substr(last + 1);
  for (char& c : s) {
    if (c == 'x') c = 'a';
    else if (c == 'y') c = 'b';
    else if (c == 'z') c = 'c';
  }
  runtime::Fixed_Text<22> shift;
  text::Compact_Fraction_Vector_Text(origin, shift);
  text.assign(s + " " + " -> Origin: " + std::string(shift.trimmed()));
}

void Setting_Change_NonConv(const M3& matrix, const V3& origin, const SpaceGroup_Type& source,
                            NonConv_SpaceGroup_Type& result, std::optional<std::string_view> convention) {
  // The result is filled only after the lattice is settled, so each early return below leaves it
  // in its default state with the error set.
  result = NonConv_SpaceGroup_Type{};
  Reset_Symmetry_Error();

  runtime::Fixed_Text<180> change;
  Write_Setting_Change(matrix, origin, change, convention);
  const float det = math3d::Determinant_3x3_Real(matrix);
  const std::string setting =
      std::string(change.trimmed()) + " det:" + " " + runtime::Format_Text("(f6.2)", {det});
  const std::string compact = text::without_blanks(source.HM_Symbol.view());

  // The columns of p are the new basis vectors, the transpose of the row arrangement that
  // Write_Setting_Change prints. Every product below relies on this orientation.
  const M3 p = it_convention(convention) ? matrix : transpose(matrix);
  const M3 unit = M3::identity();
  const bool identity = math::Equal_Real_Matrices(p.view(), unit.view(), 3);
  M3 p_inv;
  int ifail = 0;
  math3d::Inverse_3x3(p, p_inv, ifail);
  if (ifail != 0 || !finite(p) || !finite(p_inv) || !std::isfinite(det)) {
    lib::Set_Error(Symmetry_Error_State, "Inversion Matrix Failed on: Setting_Change_NonConv");
    return;
  }

  // Centring vectors of the new cell: the old ones, the old cell edges and,
  // for a larger cell, the lattice points inside it, all in the new basis.
  Candidate_List list{};
  int n = 0;
  // The determinant is the ratio of the new cell volume to the old. Rounding absorbs float error:
  // 2.9999 gives 3, where a plain cast would give 2.
  const int d = det > 1.0f ? static_cast<int>(std::lround(det)) : 1;
  const bool overflow = !collect_lattice_candidates(p_inv, source, d, list, n);
  if (overflow) {
    lib::Set_Error(Symmetry_Error_State,
                   " Setting_Change_NonConv: the new cell needs more than 192 lattice points: " + setting);
    return;
  }
  runtime::Fixed_Text<1> letter("P");
  if (n > 0) Find_Lattice_Symbol(n, list, letter);
  // This check has to come before Make_Centring_Vectors, which clears the error state on entry and
  // would hide a failure of Find_Lattice_Symbol.
  if (Symmetry_Error_State.flag) return;
  if (letter.is_blank()) letter = "P";
  // The listed vectors are used only for the letter Z; a conventional letter takes its vectors
  // from the conventional table.
  Make_Centring_Vectors(letter.view(), n, list);
  if (Symmetry_Error_State.flag) return;
  // Both lat and points refer to the thread's Current_Lattice rather than to a copy, so nothing
  // between here and their last use may set another lattice.
  const Lattice_Centring_Type& lat = Current_Lattice;
  const int n_points = std::clamp(lat.Num_Lattice_Points, 1, Max_Lattice_Points);
  const std::span<const std::array<float, 3>> points(lat.Centring_Vectors.data(), static_cast<std::size_t>(n_points));

  // The reduced set: one operator per new rotation, the identity first.
  std::vector<NonConv_Operator_Type> kept;
  const int n_reduced = std::min(source.Num_Reduced_Ops, static_cast<int>(source.Ops.size()));
  // The first operator is taken over untransformed, which relies on the source listing the
  // identity first: the identity has the same matrix in every basis.
  if (n_reduced >= 1) kept.push_back({real_of(source.Ops[0].Rotation), source.Ops[0].Translation});
  for (int m = 2; m <= n_reduced; ++m) {
    const Symmetry_Operator_Type& op = source.Ops[static_cast<std::size_t>(m - 1)];
    const M3 w = real_of(op.Rotation);
    // The rotation in the new basis is P^-1 W P. Only rotations are compared below, so a later
    // operator whose rotation is already kept is dropped whatever its translation.
    const M3 w_new = product(product(p_inv, w), p);
    bool seen = false;
    for (auto it = kept.rbegin(); it != kept.rend() && !seen; ++it)
      seen = math::Equal_Real_Matrices(w_new.view(), it->Rotation.view(), 3);
    if (seen) continue;
    kept.push_back({w_new, reduced(new_translation(p_inv, w, op.Translation, origin))});
  }
  const int g = static_cast<int>(kept.size());

  // The centre: at the new origin when the transformed inversion moves the
  // origin by a lattice translation of the new cell.
  int code = source.Centrosymmetry;
  V3 centre = source.Centre_Coord;
  int factor = 1;
  if (code != 1 && n_reduced + 1 <= static_cast<int>(source.Ops.size())) {
    // The source is expected to list its inverted operators straight after the reduced set, so the
    // entry at index n_reduced is the inversion itself.
    const Symmetry_Operator_Type& inv = source.Ops[static_cast<std::size_t>(n_reduced)];
    const V3 t = reduced(new_translation(p_inv, real_of(inv.Rotation), inv.Translation, origin));
    if (abs_sum(t) > 0.0006f && !Test_Lattice_Translation(t, points)) {
      code = 0;
      centre = V3{t[0] / 2, t[1] / 2, t[2] / 2};
    } else {
      code = 2;
      centre = V3{};
    }
    factor = 2;
  } else if (code != 1) {
    code = 1;  // no inversion block to take the centre from
  }

  result.Num_Reduced_Ops = g;
  result.Ops = kept;
  if (code != 1)
    for (int j = 0; j < g; ++j) {
      const NonConv_Operator_Type& op = kept[static_cast<std::size_t>(j)];
      NonConv_Operator_Type q;
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) q.Rotation(a, b) = -op.Rotation(a, b);
      // Inversion through the centre c turns (R, t) into (-R, 2c - t). For c = (1/4,0,0) and t =
      // (0,0,1/2) the translation is (1/2,0,-1/2) before reduction.
      q.Translation = reduced(V3{2 * centre[0] - op.Translation[0], 2 * centre[1] - op.Translation[1],
                                 2 * centre[2] - op.Translation[2]});
      result.Ops.push_back(q);
    }
  // The count is fixed before the loops append to the list, so each centring vector shifts only
  // the first o operators. The list ends with o * n_points entries, equal to Multiplicity.
  const int o = static_cast<int>(result.Ops.size());
  for (int k = 2; k <= n_points; ++k) {
    const auto& l = points[static_cast<std::size_t>(k - 1)];
    for (int m = 0; m < o; ++m) {
      // The operator is copied out first because push_back may reallocate the vector and
      // invalidate a reference into it.
      NonConv_Operator_Type q = result.Ops[static_cast<std::size_t>(m)];
      q.Translation = reduced(V3{q.Translation[0] + l[0], q.Translation[1] + l[1], q.Translation[2] + l[2]});
      result.Ops.push_back(q);
    }
  }
  result.Multiplicity = factor * g * n_points;
  result.Op_Texts.resize(result.Ops.size());
  for (std::size_t i = 0; i < result.Ops.size(); ++i)
    Write_Symbolic_Position(result.Ops[i].Rotation, result.Ops[i].Translation, result.Op_Texts[i]);

  result.Centrosymmetry = code;
  result.Centre_Coord = centre;
  result.Bravais_Letter.assign(lat.Lattice_Letter.view());
  result.Lattice_Symbol.assign(std::string(1, source.Lattice_Symbol(1)) + std::string(lat.Lattice_Letter.view()));
  result.Num_Lattice_Points = n_points;
  result.Centring_Vectors.assign(points.begin(), points.end());
  result.Bravais_Text.assign(Bravais_Texts(lat.Lattice_Code));
  result.Crystal_System = source.Crystal_System;
  result.Setting_Type.assign(setting);
  if (code == 1) {
    result.Centre_Text = "Acentric";
  } else {
    runtime::Fixed_Text<40> c;
    text::Compact_Fraction_Vector_Text(centre, c);
    result.Centre_Text.assign("Centric, -1 at " + std::string(c.trimmed()));
  }
  result.Num_Generators = source.Num_Generators;
  result.Point_Group = source.Point_Group;
  result.Laue_Class = source.Laue_Class;
  result.Number = source.Number;

  result.Hall_Symbol.assign("From:" + std::string(source.Hall_Symbol.trimmed()));
  result.HM_Symbol.assign("From:" + std::string(source.HM_Symbol.trimmed()));
  // For "P n m a" an identity change gives "Pnma", a numbered source otherwise gives "From:P n m
  // a", and a source with number 0 gives "From:Pnma". Hall_Symbol keeps its "From:" even for the
  // identity.
  if (identity)
    result.HM_Symbol.assign(compact);
  else if (result.Number == 0)
    result.HM_Symbol.assign("From:" + compact);

  // The Hall-type text: the lattice (with "-" for a centre at the origin),
  // the inversion elsewhere, and one or two operators of the reduced set.
  std::vector<runtime::Fixed_Text<60>> gens;
  const std::string bl(result.Bravais_Letter.view());
  if (code == 0) {
    gens.emplace_back(bl);
    // Index g is the first entry after the reduced set, the identity combined with the inversion,
    // so its text is the inversion at the displaced centre.
    gens.emplace_back(result.Op_Texts[static_cast<std::size_t>(g)].view());
  } else if (code == 1) {
    gens.emplace_back(bl);
  } else {
    gens.emplace_back("-" + bl);
  }
  const int mult = result.Multiplicity;
  // The multiplicity test keeps index 1 inside Op_Texts: an acentric primitive group with one
  // operator has a single text.
  if (g >= 1 && g <= 3 && mult >= 2) gens.emplace_back(result.Op_Texts[1].view());
  if (g >= 4) {
    gens.emplace_back(result.Op_Texts[1].view());
    gens.emplace_back(result.Op_Texts[2].view());
  }
  Write_Hall_Type_Symbol(gens, static_cast<int>(gens.size()), result.Generalized_Hall);
}

// Every rotation is tested before any field is copied, so a refused source leaves a default
// result. With the 0.005 tolerance an element of 0.998 passes and 0.99 is refused.
void Copy_NonConv_To_SpaceGroup(const NonConv_SpaceGroup_Type& source, SpaceGroup_Type& result) {
  result = SpaceGroup_Type{};
  Reset_Symmetry_Error();
  // Only rotations that are integral to rounding: 1/2 and 1.5 alike would
  // give a wrong operator.
  for (const NonConv_Operator_Type& op : source.Ops)
    for (const auto& col : op.Rotation.e)
      for (float x : col)
        if (!std::isfinite(x) || std::fabs(x - std::round(x)) > 0.005f) {
          lib::Set_Error(Symmetry_Error_State, "No copy was possible for SpgN to Spg ");
          return;
        }
  result.Number = source.Number;
  result.HM_Symbol = source.HM_Symbol;
  result.Hall_Symbol = source.Hall_Symbol;
  result.Generalized_Hall = source.Generalized_Hall;
  result.Crystal_System = source.Crystal_System;
  result.Laue_Class = source.Laue_Class;
  result.Point_Group = source.Point_Group;
  result.Setting_Choice = source.Setting_Choice;
  result.Setting_Type = source.Setting_Type;
  result.Bravais_Letter = source.Bravais_Letter;
  result.Lattice_Symbol = source.Lattice_Symbol;
  result.Num_Lattice_Points = source.Num_Lattice_Points;
  result.Bravais_Text = source.Bravais_Text;
  result.Centre_Text = source.Centre_Text;
  result.Centrosymmetry = source.Centrosymmetry;
  result.Centre_Coord = source.Centre_Coord;
  result.Num_Reduced_Ops = source.Num_Reduced_Ops;
  result.Multiplicity = source.Multiplicity;
  result.Num_Generators = source.Num_Generators;
  result.Centring_Vectors = source.Centring_Vectors;
  result.Op_Texts = source.Op_Texts;
  result.Ops.resize(source.Ops.size());
  for (std::size_t k = 0; k < source.Ops.size(); ++k) {
    // Rounding matters here: the test above lets 0.998 through, and a plain cast would turn it
    // into 0.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        result.Ops[k].Rotation(i, j) = static_cast<int>(std::lround(source.Ops[k].Rotation(i, j)));
    result.Ops[k].Translation = source.Ops[k].Translation;
  }
}

}  // namespace qv::symmetry
