// The rigid-body atoms of a |Jbt| 4 phase: plain atoms (no number in the
// label), group heads (number 1) carrying the group's origin, orientation,
// DEG and KIND, and group members; the internal coordinates of a group
// converted by a negative KIND and angles given in radians made degrees.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/atom_support.h"
#include "editor/editor_reader/reader_io.h"
#include "library/math/math3d.h"
#include "editor/editor_model/control_rules.h"
#include "library/text/findfmt.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Atom_Tables;

namespace {

constexpr double Rad_To_Deg = 57.29577951308232;

// The point of slots 9 to 11 in the system KIND names the conversion to.
void convert(int kind, bool degrees, std::array<float, 3>& s) {
  // Only the seven negative kinds listed change the point; another KIND falls to the default and
  // leaves the slots as read. Where neither side is Cartesian (-20, -2), xyz carries the point
  // between the two calls, since s is both source and target.
  const std::string_view mode = degrees ? "D" : "";
  math3d::Vector3<float> xyz{};
  switch (kind) {
    case -21:
      math3d::Cartesian_From_Cylindrical(s[0], s[1], s[2], xyz, mode);
      s = xyz;
      break;
    case -20:
      math3d::Cartesian_From_Cylindrical(s[0], s[1], s[2], xyz, mode);
      math3d::Spherical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -12:
      xyz = s;
      math3d::Cylindrical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -10:
      xyz = s;
      math3d::Spherical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -2:
      math3d::Cartesian_From_Spherical(s[0], s[1], s[2], xyz, mode);
      math3d::Cylindrical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -1:
      math3d::Cartesian_From_Spherical(s[0], s[1], s[2], xyz, mode);
      s = xyz;
      break;
    default:
      break;
  }
}

}  // namespace

void Read_Rigid_Body_Atoms(int i, int nat, int first) {
  auto& at = Atom_Tables;
  // Zero means that no group head has been met yet in this phase. Afterwards it holds the latest
  // head, whose KIND and angle unit the following members take over.
  int head = 0;
  for (int k = first + 1; k <= first + nat; ++k) {
    at.N_type(k) = 0;
    if (!read_data_line("64ffffffffi", {at.Atom_Label(k), at.Typ(k), atom_value(k, 1), atom_value(k, 2),
                                        atom_value(k, 3), atom_value(k, 4), atom_value(k, 5), atom_value(k, 6),
                                        atom_value(k, 7), atom_value(k, 8), at.Spc(k)}))
      return;
    take_atom_comment(k);
    const editor_model::Text<7> word(at.Atom_Label(k).view());
    const bool plain = editor_model::Editor_Find_Digit_Code(word.view());
    const bool one = !plain && editor_model::Editor_Find_Digit_Code_Alt(word.view());
    if (plain) {
      at.N_type(k) = static_cast<int>(std::lround(atom_value(k, 6)));
      if (!read_atom_run_using(k, 1, 6, 5, true)) return;
      if (!read_atom_tail(k, i)) return;
      // With both left at 0 a plain atom passes through the closing loop unchanged.
      at.Mag(k) = 0;
      at.Vek(k) = 0;
    } else if (one) {
      if (!read_atom_run(k, 1, 8, true)) return;
      if (!read_data_line("ffffffffii", {atom_value(k, 9), atom_value(k, 10), atom_value(k, 11), atom_value(k, 12),
                                         atom_value(k, 13), atom_value(k, 14), atom_value(k, 15), atom_value(k, 16),
                                         at.Vek(k), at.Mag(k)}))
        return;
      if (!read_atom_run(k, 9, 7, true)) return;
      head = k;
    } else {
      if (head == 0) {
        store_error({format_line("(a,a,a,i3)", {" The group atom ", at.Atom_Label(k).trimmed(),
                                                " comes before the first atom of its group (label number 1). Phase: ",
                                                i})});
        return;
      }
      // The copy is taken while the head still has its signed values, so a member goes through the
      // same conversion and the same radian step as its head. This is why the signs are dropped in
      // a second loop and not here.
      at.Mag(k) = at.Mag(head);
      at.Vek(k) = at.Vek(head);
      if (!read_atom_run_using(k, 1, 8, 5, true) || !read_atom_run_using(k, 9, 8, 3, false) ||
          !read_atom_run_using(k, 9, 7, 3, true))
        return;
    }
    check_atom_ranges(k, editor_model::Phase_Tables.Layer_Axis(i), true, -1.0f);
    if (plain) continue;
    std::array<float, 3> s{atom_value(k, 9), atom_value(k, 10), atom_value(k, 11)};
    convert(at.Mag(k), at.Vek(k) > 0, s);
    for (int c = 0; c < 3; ++c) atom_value(k, 9 + c) = s[static_cast<std::size_t>(c)];
    // A negative Vek marks angles in radians. They become degrees only after convert, which has
    // worked on them as radians; scaling them first would feed degrees into a radian calculation.
    if (at.Vek(k) < 0) {
      auto deg = [&](int slot) { atom_value(k, slot) = static_cast<float>(atom_value(k, slot) * Rad_To_Deg); };
      // Slots 7, 8 and 15 are scaled for a head only; members go straight to the position slots.
      if (one) {
        deg(7);
        deg(8);
        deg(15);
      }
      const int kind = at.Mag(k);
      // The choice follows the system the point is in after convert: -10 and -20 end as spherical
      // with two angles in slots 10 and 11, -2 and -12 as cylindrical with one angle in slot 10.
      // Kinds -1 and -21 end as Cartesian and have no angle to scale.
      if (kind == 0 || kind == 3 || kind == -10 || kind == -20) {
        deg(10);
        deg(11);
      } else if (kind == 2 || kind == -2 || kind == -12) {
        deg(10);
      }
    }
  }
  // Runs once every atom is converted and turns the request into the resulting state: KIND -12
  // becomes 2 and Vek -1 becomes 1. Running convert again would then change nothing. A failed read
  // or a member without a head returns before this point, with the signs still in place.
  for (int k = first + 1; k <= first + nat; ++k) {
    at.Vek(k) = std::abs(at.Vek(k));
    int& kind = at.Mag(k);
    if (kind == -21 || kind == -1)
      kind = 1;
    else if (kind == -20 || kind == -10)
      kind = 0;
    else if (kind == -12 || kind == -2)
      kind = 2;
  }
}

}  // namespace qv::editor_reader
