#include "library/spacegroups/special_positions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/wyckoff_table.h"

namespace qv::symmetry {
namespace {

// A coefficient with its letter: 1/2 -> x/2, 2/3 -> 2x/3, 2 -> 2x, - -> -x.
std::string with_letter(std::string k, char letter) {
  const auto slash = k.find('/');
  if (slash == std::string::npos) return k + letter;
  if (slash > 0 && k[slash - 1] == '1') {
    k[slash - 1] = letter;
    return k;
  }
  return k.insert(slash, 1, letter);
}

std::string symbolic_position(const math3d::Matrix3<float>& m, const math3d::Vector3<float>& shift) {
  std::string out;
  for (int i = 1; i <= 3; ++i) {
    bool has_term = false;
    for (int j = 1; j <= 3; ++j) {
      const float c = m(i, j);
      if (!(std::fabs(c) > 0.0f)) continue;
      std::string k;
      if (std::fabs(std::fabs(c) - 1.0f) <= 0.0002f) {
        k = c < 0.0f ? "-" : (has_term ? "+" : "");
      } else {
        k = text::fraction_string(c);
        if (!has_term && !k.empty() && k[0] == '+') k.erase(0, 1);
      }
      out += with_letter(k, "xyz"[j - 1]);
      has_term = true;
    }
    const float s = shift[static_cast<std::size_t>(i - 1)];
    if (!(std::fabs(s) <= 0.0002f && has_term)) {
      std::string k = text::fraction_string(s);
      const float terms = std::fabs(m(i, 1)) + std::fabs(m(i, 2)) + std::fabs(m(i, 3));
      if (terms <= 0.0006f && !k.empty() && k[0] == '+') k.erase(0, 1);
      out += k;
    }
    if (i < 3) out += ",";
  }
  return std::string(runtime::Trim_Right(text::Remove_Blanks(out)));
}

math3d::Matrix3<float> as_float(const math3d::Matrix3<int>& w) {
  math3d::Matrix3<float> m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(w(i, j));
  return m;
}

Position_Text position_text(const math3d::Matrix3<float>& m, const math3d::Vector3<float>& v) {
  Position_Text t;
  t.assign(symbolic_position(m, v));
  return t;
}

}  // namespace

void Write_Symbolic_Position(const math3d::Matrix3<float>& matrix, const math3d::Vector3<float>& shift,
                             runtime::Text_Ref text) {
  text.assign(symbolic_position(matrix, shift));
}

bool expand_symbolic_position(const SpaceGroup_Type& group, const math3d::Matrix3<int>& w,
                              const math3d::Vector3<float>& shift, std::string_view first,
                              std::vector<Position_Text>& positions, int capacity) {
  positions.clear();
  positions.emplace_back(runtime::Adjust_Left(first));
  // Images are known when their texts equal a listed one. A text names its
  // integer matrix (a text read back gives it), so only listed entries with
  // the image's matrix can match; and identical matrices and shifts write
  // identical texts, so an image equal bit for bit to an entry whose text
  // the writer made is known without writing it.
  struct Key {
    math3d::Matrix3<float> m;
    math3d::Vector3<float> v;
    bool written;  // the text is the writer's text of (m, v)
  };
  std::vector<Key> keys;
  {
    const math3d::Matrix3<float> m0 = as_float(w);
    keys.push_back({m0, shift, position_text(m0, shift).view() == positions[0].view()});
  }
  const int n_points = std::max(group.Num_Lattice_Points, 1);
  const int n_ops = std::min(group.Multiplicity / n_points, static_cast<int>(group.Ops.size()));
  const int n_copies = std::max(std::min(group.Num_Lattice_Points, static_cast<int>(group.Centring_Vectors.size())), 1);
  std::vector<math3d::Vector3<float>> shifted(static_cast<std::size_t>(n_copies));
  std::vector<std::size_t> same_matrix;
  for (int k = 2; k <= n_ops; ++k) {
    // The image (R W, R w + t) of the position under the operator (R, t).
    const Symmetry_Operator_Type image = SymOp_Product(group.Ops[static_cast<std::size_t>(k - 1)], {w, shift});
    const math3d::Matrix3<float> m = as_float(image.Rotation);
    math3d::Vector3<float> v = image.Translation;
    math::Reduce_Modulo_Lattice(v, v);
    same_matrix.clear();
    for (std::size_t e = 0; e < keys.size(); ++e)
      if (keys[e].m == m) same_matrix.push_back(e);
    bool known = false;
    if (!same_matrix.empty()) {
      // The image and its centred copies, the copies reduced the same way.
      shifted[0] = v;
      for (int c = 1; c < n_copies; ++c) {
        math3d::Vector3<float>& vc = shifted[static_cast<std::size_t>(c)];
        for (int i = 0; i < 3; ++i) vc[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)] + group.Centring_Vectors[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
        math::Reduce_Modulo_Lattice(vc, vc);
      }
      for (int c = 0; c < n_copies && !known; ++c)
        for (std::size_t e : same_matrix)
          if (keys[e].written && keys[e].v == shifted[static_cast<std::size_t>(c)]) {
            known = true;
            break;
          }
      for (int c = 0; c < n_copies && !known; ++c) {
        const Position_Text t = position_text(m, shifted[static_cast<std::size_t>(c)]);
        for (std::size_t e : same_matrix)
          if (positions[e].view() == t.view()) {
            known = true;
            break;
          }
      }
    }
    if (known) continue;
    if (static_cast<int>(positions.size()) >= capacity) return false;
    positions.push_back(position_text(m, v));
    keys.push_back({m, v, true});
  }
  return true;
}

void fill_special_positions(SpaceGroup_Type& group) {
  const std::string_view key = group.HM_Symbol.view().substr(0, sg_tables::Wyckoff_Key_Length);
  const sg_tables::Wyckoff_Set_Type* set = sg_tables::find_wyckoff_set(key);
  // A synonym of a tabulated setting (the full monoclinic symbol, the older
  // cubic one) shares its Hall symbol and number with the row that keys the
  // Wyckoff table.
  for (int r = 1; !set && group.Number > 0 && r <= sg_tables::Num_Settings; ++r) {
    const sg_tables::Spg_Setting_Type* row = sg_tables::setting_row(r);
    if (row && row->Spg_Number == group.Number && row->Hall_Symbol == group.Hall_Symbol)
      set = sg_tables::find_wyckoff_set(row->Spg_Symbol.view());
  }
  if (!set) return;
  Wyckoff_Info_Type& wy = group.Wyckoff;
  wy.Num_Orbits = std::min(set->Num_Orbits, Max_Wyckoff_Orbits);
  std::vector<Position_Text> positions;
  for (int k = 1; k <= wy.Num_Orbits; ++k) {
    Wyckoff_Orbit_Type& orbit = wy.Orbits[static_cast<std::size_t>(k - 1)];
    for (auto& p : orbit.Positions) p.blank();
    orbit.Num_Positions = 0;
    orbit.Multiplicity = 0;
    const std::string_view r = sg_tables::orbit_position(*set, k)->view();
    if (runtime::Trimmed_Length(r) == 0) continue;
    // A special position is no operator (determinant 0): the reader's
    // refusal is no error of the group, and the state is left as it was.
    math3d::Matrix3<int> w;
    math3d::Vector3<float> shift{};
    const lib::Module_Error_State saved = Symmetry_Error_State;
    Read_SymOp_String(r, 1, w, &shift);
    Symmetry_Error_State = saved;
    const bool fits = expand_symbolic_position(group, w, shift, r, positions, Max_Orbit_Positions);
    orbit.Num_Positions = static_cast<int>(positions.size());
    for (int i = 0; i < orbit.Num_Positions; ++i) orbit.Positions[static_cast<std::size_t>(i)] = positions[static_cast<std::size_t>(i)];
    orbit.Multiplicity = group.Num_Lattice_Points * orbit.Num_Positions;
    if (!fits) {
      lib::Set_Error(Symmetry_Error_State, std::string(" Special position ") + static_cast<char>('a' + k - 1) +
                                               " of " + std::string(runtime::Trim_Right(key)) +
                                               " has more than 48 positions");
      return;
    }
  }
}

}  // namespace symmetry
