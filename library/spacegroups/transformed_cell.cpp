/*
 * Rebuilds a space group in another cell by turning its operators into generator texts and handing
 * those to Set_SpaceGroup. similar_SG first settles the new lattice letter, which picks the
 * centring generators and affects the translation windows. The operators are then transformed and
 * filtered twice: by the window of the old crystal system, since the new family is not known yet,
 * and then by the window and axis test of the family found from the surviving rotations. The order
 * of the generator list matters, because the final loop drops generators from its end. Failures
 * are reported through Symmetry_Error_State.
 */
#include "library/spacegroups/transformed_cell.h"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/basis_change.h"
#include "library/spacegroups/crystal_family.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/identify_setting.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/nonconv_setting.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/text_basics.h"

namespace qv::symmetry {
namespace {

using namespace basis;

constexpr int Max_Generator_Texts = 60;
constexpr int Generator_Text_Length = 40;
using Gen_Text = runtime::Fixed_Text<Generator_Text_Length>;

// Limits for the components of a translation. Equal limits admit that one value with no tolerance:
// {0.5, 0.5} passes 0 and 0.5 but not 0.25. A NaN component fails every comparison and so does not
// pass.
struct Window {
  float lo, hi;
  // A component passes when it is 0 or lies in [lo, hi].
  bool passes(float c) const { return c == 0.0f || (c >= lo && c <= hi); }
  bool passes(const V3& v) const { return passes(v[0]) && passes(v[1]) && passes(v[2]); }
};

Window window_of_system(std::string_view system, char letter) {
  const std::string_view s = runtime::Trim_Right(system);
  if (s == "Triclinic") return {0.0f, 1.0f};
  if (s == "Monoclinic") return {0.5f, 0.5f};
  if (s == "Orthorhombic") return letter == 'F' ? Window{0.25f, 0.75f} : Window{0.5f, 0.5f};
  if (s == "Tetragonal" || s == "Cubic") return {0.25f, 0.75f};
  if (s == "Rhombohedral" || s == "Hexagonal" || s == "Trigonal") return {1.0f / 6.0f, 5.0f / 6.0f};
  return {0.5f, 0.5f};
}

Window window_of_family(int code, char letter) {
  switch (code) {
    case 2: return {0.5f, 0.5f};
    case 3: return letter == 'F' ? Window{0.25f, 0.75f} : Window{0.5f, 0.5f};
    case 4: case 7: return {0.25f, 0.75f};
    case 5: case 6: return {1.0f / 6.0f, 5.0f / 6.0f};
    default: return {0.0f, 1.0f};
  }
}

std::vector<std::string_view> centring_texts(char letter) {
  switch (letter) {
    case 'A': return {"x,y+1/2,z+1/2"};
    case 'B': return {"x+1/2,y,z+1/2"};
    case 'C': return {"x+1/2,y+1/2,z"};
    case 'I': return {"x+1/2,y+1/2,z+1/2"};
    // Two generators are enough for F: (1/2,1/2,0) + (1/2,0,1/2) = (1,1/2,1/2), which is
    // (0,1/2,1/2) modulo the lattice. For R, twice (2/3,1/3,1/3) gives (1/3,2/3,2/3) in the same
    // way.
    case 'F': return {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
    case 'R': return {"x+2/3,y+1/3,z+1/3"};
    default: return {};
  }
}

// Whether every component of an operator text keeps to its own axis (code
// 1-3), or the third axis stays apart (4-6).
bool axes_fit(std::string_view text, int code) {
  const std::string t(runtime::Trim_Right(text));
  const std::size_t c1 = t.find(','), c2 = t.rfind(',');
  if (c1 == std::string::npos || c2 == c1) return true;
  const std::string first = t.substr(0, c1), middle = t.substr(c1, c2 - c1 + 1), last = t.substr(c2 + 1);
  auto has = [](const std::string& s, std::string_view letters) { return s.find_first_of(letters) != std::string::npos; };
  // "y,x,-z" fails here because its first component uses y, yet passes the next test, where x and
  // y may mix. Code 7 reaches the last return, so "z,x,y" is accepted for it.
  if (code >= 1 && code <= 3) return !(has(first, "yz") || has(middle, "xz") || has(last, "xy"));
  if (code >= 4 && code <= 6) return !(has(t.substr(0, c2), "z") || has(last, "xy"));
  return true;
}

}  // namespace

void similar_SG(const M3& matrix, const V3& origin, const SpaceGroup_Type& old_group, SpaceGroup_Type& new_group,
                std::optional<std::string_view> convention, std::optional<std::string_view> lattice) {
  // The result is cleared before old_group is read, so the two arguments must be different
  // objects.
  new_group = SpaceGroup_Type{};
  Symmetry_Error_State.flag = false;

  runtime::Fixed_Text<80> change;
  Write_Setting_Change(matrix, origin, change, convention);
  const std::string compact = text::without_blanks(old_group.HM_Symbol.view());

  const std::string_view conv = convention.value_or("");
  const bool it = conv.substr(0, 2) == "it" || conv.substr(0, 2) == "IT";
  // W' = P^-1 W P below needs the new axes as the columns of P, so the matrix is transposed unless
  // the convention begins with "it" or "IT". The determinant is the same either way.
  const M3 p = it ? matrix : transpose(matrix);
  const float det_real = math3d::Determinant_3x3_Real(matrix);
  M3 p_inv;
  int ifail = 0;
  math3d::Inverse_3x3(p, p_inv, ifail);
  if (ifail != 0 || !finite(p) || !finite(p_inv) || !std::isfinite(det_real)) {
    lib::Set_Error(Symmetry_Error_State, "Inversion Matrix Failed on: similar_SG");
    return;
  }
  const int d = static_cast<int>(std::trunc(det_real));

  // The lattice letter.
  char letter = 'P';
  if (lattice && !lattice->empty()) {
    letter = (*lattice)[0];
  } else {
    Candidate_List list{};
    int n = 0;
    const bool overflow = !collect_lattice_candidates(p_inv, old_group, d, list, n);
    if (overflow) {
      lib::Set_Error(Symmetry_Error_State, " similar_SG: more than 192 candidate lattice vectors: " +
                                               std::string(change.trimmed()));
      return;
    }
    // With no candidate vectors the letter stays 'P'. A 'Z' from the first search is replaced by
    // the letter that the second one derives from the same vectors.
    if (n > 0) {
      runtime::Fixed_Text<1> l;
      Find_Lattice_Symbol(n, list, l);
      if (Symmetry_Error_State.flag) return;
      letter = l(1);
      if (letter == 'Z') {
        Lattice_Letter_From_Vectors(n, list, l);
        letter = l(1);
      }
    }
  }

  std::vector<Gen_Text> gens;
  for (std::string_view t : centring_texts(letter)) gens.emplace_back(t);

  const Window first = window_of_system(old_group.Crystal_System.view(), letter);
  const int n_reduced = std::min(old_group.Num_Reduced_Ops, static_cast<int>(old_group.Ops.size()));
  // The list can hold two centring texts (F), one text for each of the operators 2..n_reduced, and
  // the inversion: 2 + (n_reduced - 1) + 1 = n_reduced + 2. The largest accepted n_reduced is
  // therefore 58.
  if (n_reduced + 2 > Max_Generator_Texts) {
    lib::Set_Error(Symmetry_Error_State, " similar_SG: more than 60 generator texts");
    return;
  }
  for (int k = 2; k <= n_reduced; ++k) {
    const Symmetry_Operator_Type& op = old_group.Ops[static_cast<std::size_t>(k - 1)];
    const M3 w = real_of(op.Rotation);
    // The rotation may stop mapping the new lattice onto itself. With P = diag(2,1,1), a four-fold
    // axis along c gets the elements -1/2 and 2, so the operator is left out; that is a normal
    // outcome and not an error.
    const M3 w_new = product(product(p_inv, w), p);
    math3d::Matrix3<int> r;
    bool ok = math::Is_Integer_Matrix(w_new.view());
    for (int i = 1; i <= 3 && ok; ++i)
      for (int j = 1; j <= 3 && ok; ++j) {
        r(i, j) = static_cast<int>(std::lround(w_new(i, j)));
        if (std::abs(r(i, j)) > 1) ok = false;
      }
    if (!ok) continue;
    const V3 t = reduced(new_translation(p_inv, w, op.Translation, origin));
    if (!first.passes(t)) continue;
    Gen_Text text;
    Write_SymOp_Triplet(r, t, text);
    gens.push_back(text);
  }

  // The family of the generator set chooses the second window and the
  // test of the axes.
  Reset_Symmetry_Error();
  int family = 1;
  runtime::Fixed_Text<1> family_letter;
  if (!gens.empty()) {
    std::vector<math3d::Matrix3<int>> rotations(gens.size());
    for (std::size_t i = 0; i < gens.size(); ++i) Read_SymOp_String(gens[i].view(), 1, rotations[i]);
    // Clears whatever reading the texts may have set, so that the flag tested below does not
    // report it.
    Reset_Symmetry_Error();
    family = 0;
    Get_Crystal_Family(static_cast<int>(rotations.size()), rotations, family, family_letter);
    if (Symmetry_Error_State.flag) return;
  }
  const Window second = window_of_family(family, letter);
  std::vector<Gen_Text> kept;
  // The centring texts pass through the same filter as the operators: the 2/3 of an R centring is
  // dropped if the family code turns out to be 2, whose window admits only 0 and 1/2.
  for (const Gen_Text& t : gens) {
    math3d::Matrix3<int> r;
    V3 w{};
    Read_SymOp_String(t.view(), 1, r, &w);
    if (!second.passes(reduced(w))) continue;
    if (!axes_fit(t.view(), family)) continue;
    kept.push_back(t);
  }
  gens = kept;

  if (old_group.Centrosymmetry != 1 && n_reduced + 1 <= static_cast<int>(old_group.Ops.size())) {
    // The inversion is stored right after the reduced operators, hence index n_reduced. Its
    // rotation -1 commutes with P and is written unchanged below; only the translation has to be
    // transformed.
    const Symmetry_Operator_Type& inv = old_group.Ops[static_cast<std::size_t>(n_reduced)];
    V3 t = reduced(new_translation(p_inv, real_of(inv.Rotation), inv.Translation, origin));
    // An inversion displaced by a vector of the new lattice is equivalent to one at the origin, so
    // it is written without a translation.
    if (Test_Lattice_Translation(t, std::string_view(&letter, 1))) t = V3{};
    if (second.passes(t)) {
      Gen_Text text;
      Write_SymOp_Triplet(inv.Rotation, t, text);
      gens.push_back(text);
    }
  }

  // Build, dropping the last generator while the group holds a pure
  // translation that its own lattice does not.
  int g = static_cast<int>(gens.size());
  // Each round rebuilds the group from the first g generators. The inversion, when present, was
  // appended last and goes first, then the operators from the last one back, and the centring
  // texts at the end. The loop ends because g falls to 0 at worst, where the identity alone is
  // used.
  for (;;) {
    if (g == 0) {
      const Gen_Text identity("x,y,z");
      Set_SpaceGroup(" ", new_group, text::Const_Text_Array(&identity.data()[0], 1, Generator_Text_Length), 1, "GEN");
      break;
    }
    Set_SpaceGroup(" ", new_group, text::Const_Text_Array(gens), g, "GEN");
    std::vector<std::array<float, 3>> points(new_group.Centring_Vectors.begin(), new_group.Centring_Vectors.end());
    if (points.empty()) points.push_back({0.0f, 0.0f, 0.0f});
    bool stray = false;
    for (const Symmetry_Operator_Type& op : new_group.Ops) {
      runtime::Fixed_Text<60> symbol;
      Make_SymOp_Symbol(op, symbol);
      if (runtime::Adjust_Left(symbol.view())[0] == 't' &&
          !Test_Lattice_Translation(op.Translation, std::span<const std::array<float, 3>>(points))) {
        stray = true;
        break;
      }
    }
    if (!stray) break;
    --g;
  }

  std::string hm = "From(" + compact + ")";
  if (lattice) hm += " Lat:" + std::string(*lattice);
  new_group.HM_Symbol.assign(hm);
  // The identification may overwrite the error state, so an error left by Set_SpaceGroup is kept
  // aside and put back unless the identification reports one of its own.
  const lib::Module_Error_State saved = Symmetry_Error_State;
  Identify_Tabulated_Setting(new_group);
  // A group not found keeps its label rather than "Unknown".
  if (new_group.HM_Symbol == "Unknown") new_group.HM_Symbol.assign(hm);
  if (saved.flag && !Symmetry_Error_State.flag) Symmetry_Error_State = saved;
  new_group.Setting_Type = change;
}

}  // namespace qv::symmetry
