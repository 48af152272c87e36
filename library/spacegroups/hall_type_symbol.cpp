/*
 * Writes the lattice letter, the operator symbols and an off-origin centre, in that order, into
 * one text. The operators are read into a list that later passes consume: the centring pass and
 * the centre pass overwrite the rotation of what they have handled with the default matrix, and
 * the last pass writes the operators whose rotation still differs from it. The centring pass comes
 * first because the centre pass already uses the lattice letter. The result is assigned at the
 * very end, so an early return leaves it blank.
 */
#include "library/spacegroups/hall_type_symbol.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/text/fraction_text.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"

namespace qv::symmetry {
namespace {

using M3i = math3d::Matrix3<int>;
using V3f = math3d::Vector3<float>;

// True when r is s times the identity: s = 1 finds pure translations, s = -1 inversions. The
// indices of r run from 1.
bool is_scalar(const M3i& r, int s) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (r(i, j) != (i == j ? s : 0)) return false;
  return true;
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// The geometric symbol cut to its element and screw or glide part:
// "2 (0,1/2,0) 0,y,1/4" gives "2(0,1/2,0)", "3+ (0,0,1/3) 0,0,z" gives
// "3(0,0,1/3)", "-4+ 0,0,z; 0,0,0" gives "-4", "m x,0,z" gives "m".
std::string short_symbol(const M3i& r, const V3f& t) {
  runtime::Fixed_Text<80> full;
  Make_Geometric_Symbol(r, t, full);
  std::string s = trimmed(full.view());
  if (s.empty()) {
    std::string code = std::to_string(Rotation_Order_Code(r));
    return code + "[]";
  }
  const auto paren = s.find(')');
  if (paren != std::string::npos) {
    s.erase(paren + 1);
    // Blanking the plus lets the loop below drop it with the other blanks, so "3+ (0,0,1/3)" ends
    // as "3(0,0,1/3)".
    const auto plus = s.find('+');
    if (plus != std::string::npos) s[plus] = ' ';
    std::string out;
    for (char c : s)
      if (c != ' ') out += c;
    return out;
  }
  s = s.substr(0, s.find(' '));
  return s.substr(0, s.find('+'));
}

}  // namespace

void Write_Hall_Type_Symbol(text::Const_Text_Array texts, int count, runtime::Text_Ref result) {
  result.blank();
  lib::Clear_Error(Symmetry_Error_State);
  count = std::clamp(count, 0, texts.size());
  if (count == 0) return;

  // The lattice part, from the first text only.
  std::string lattice_part;
  const std::string_view first = texts(1);
  // Signed letters are tried first, since "-C" also contains "C" and would lose its minus. Only
  // capitals are searched, so "x,y,z" matches nothing and is read as an operator.
  for (std::string_view l : {"-I", "-A", "-B", "-C", "-R", "-F", "-Z", "-P"})
    if (first.find(l) != std::string_view::npos) {
      lattice_part = l;
      break;
    }
  if (lattice_part.empty())
    for (std::string_view l : {"I", "A", "B", "C", "R", "F", "P", "Z"})
      if (first.find(l) != std::string_view::npos) {
        lattice_part = l;
        break;
      }
  // The letter of the lattice part, with or without its minus sign.
  char letter = lattice_part.empty() ? 'P' : lattice_part.back();
  std::string out = lattice_part;

  std::vector<Symmetry_Operator_Type> ops;
  for (int i = lattice_part.empty() ? 1 : 2; i <= count; ++i) {
    Symmetry_Operator_Type op;
    Read_SymOp_String(texts(i), 1, op.Rotation, &op.Translation);
    if (Symmetry_Error_State.flag) {
      result.blank();
      return;
    }
    ops.push_back(op);
  }

  if (lattice_part.empty()) {
    std::array<std::array<float, 3>, Max_Lattice_Points> vectors{};
    int n = 0;
    for (Symmetry_Operator_Type& op : ops) {
      if (!is_scalar(op.Rotation, 1)) continue;
      if (n == Max_Lattice_Points) {
        lib::Set_Error(Symmetry_Error_State, " Write_Hall_Type_Symbol: more than 192 centring translations");
        return;
      }
      vectors[static_cast<std::size_t>(n++)] = op.Translation;
      op.Rotation = M3i{};
    }
    // Without a pure translation in the list the letter stays P.
    if (n > 0) {
      runtime::Fixed_Text<1> l;
      Find_Lattice_Symbol(n, vectors, l);
      letter = l(1);
    }
  }

  std::string centre;
  bool has_centre = false;
  for (Symmetry_Operator_Type& op : ops) {
    if (!is_scalar(op.Rotation, -1)) continue;
    has_centre = true;
    op.Rotation = M3i{};
    const V3f& t = op.Translation;
    // The operation -x+t leaves the point t/2 fixed, so a translation of (1/2,1/2,1/2) gives the
    // centre (1/4,1/4,1/4). At the origin the text is rebuilt from the bare letter, so "-C" does
    // not gain a second minus.
    if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 0.0002f) {
      out = std::string("-") + letter;
    } else {
      runtime::Fixed_Text<40> v;
      text::Compact_Fraction_Vector_Text({t[0] / 2.0f, t[1] / 2.0f, t[2] / 2.0f}, v);
      centre = "-1" + trimmed(v.view());
      if (lattice_part.empty()) out = std::string(1, letter);
    }
    // Only the first inversion becomes the centre; a later one keeps its rotation and is written
    // with the other operators.
    break;
  }
  if (!has_centre && lattice_part.empty()) out = std::string(1, letter);

  for (const Symmetry_Operator_Type& op : ops)
    if (op.Rotation != M3i{}) out = trimmed(out) + " " + short_symbol(op.Rotation, op.Translation);
  out = trimmed(out) + " " + centre;
  result.assign(out);
}

}  // namespace symmetry
