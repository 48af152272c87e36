/*
 * Edits the unit cell of cell 1 from a modeless dialog. The six working values live in
 * ri::Dynamic_Cell, are bound by the crystal system of the viewer's space group, and end up in
 * ri::Cells[0] and its axes. Trackbar and group changes both finish in Apply_Dynamic_Cell_Dialog,
 * which reads the values back from the dialog's fields, so a handler must write a new value to its
 * field before calling it. A Fine-box change only sets a new reference and step and leaves the
 * cell as it is.
 */
#include "visualiser/reciprocal_shell/dynamic_cell.h"

#include <algorithm>

#include "library/messages/message_windows.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "visualiser/reciprocal_geometry/plane_frame.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_shell/space_view.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;
namespace gk = guikit;

namespace {

std::string Trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string System() { return Trim(ri::Crystal_System_Text.view()); }

void State(int field, int code) {
  gk::Field_State s;
  gk::field_state_from_code(code, s);
  gk::field_set_state(field, s);
}

void Put_Value(int p, float v) {
  gk::field_put_real(Dynamic_Value_Field[static_cast<std::size_t>(p)], v);
}

void Put_Labels(int p, bool fine) {
  const char* text = p < 3 ? (fine ? "10%" : "100%") : (fine ? "20%" : "100%");
  gk::field_put_text(Dynamic_Minus_Label[static_cast<std::size_t>(p)], std::string("-") + text);
  gk::field_put_text(Dynamic_Plus_Label[static_cast<std::size_t>(p)], std::string("+") + text);
}

}  // namespace

// Index 0..2 are the lengths and 3..5 the angles. The first length is the master that tied lengths
// copy: Hexagonal turns {5, 6, 7, 80, 80, 80} into {5, 5, 7, 90, 90, 120}. An unlisted name leaves
// the values untouched.
bool Apply_Crystal_System_Rule(const std::string& system, std::array<float, 6>& c) {
  if (system == "Triclinic") return true;
  if (system == "Monoclinic") { c[3] = c[5] = 90; return true; }
  if (system == "Orthorhombic") { c[3] = c[4] = c[5] = 90; return true; }
  if (system == "Tetragonal") { c[1] = c[0]; c[3] = c[4] = c[5] = 90; return true; }
  if (system == "Trigonal" || system == "Hexagonal") { c[1] = c[0]; c[3] = c[4] = 90; c[5] = 120; return true; }
  if (system == "Cubic") { c[1] = c[2] = c[0]; c[3] = c[4] = c[5] = 90; return true; }
  return false;
}

// Must agree with Apply_Crystal_System_Rule: a parameter that the rule overwrites is not free
// here. An unlisted name gives six times false.
std::array<bool, 6> Free_Parameters(const std::string& system) {
  if (system == "Triclinic") return {true, true, true, true, true, true};
  if (system == "Monoclinic") return {true, true, true, false, true, false};
  if (system == "Orthorhombic") return {true, true, true, false, false, false};
  if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") return {true, false, true, false, false, false};
  if (system == "Cubic") return {true, false, false, false, false, false};
  return {};
}

void Setup_Dynamic_Cell_Dialog() {
  gk::dialog_select(Dynamic_Dialog);
  gk::field_put_text(1050, ri::Viewer_Space_Group.HM_Symbol.view());
  ri::Crystal_System_Text = ri::Viewer_Space_Group.Crystal_System.trimmed();
  // Trackbars and Fine boxes are set first for all six parameters, so that an unlisted system,
  // which returns below, leaves them in this state rather than in that of the previous group.
  for (int p = 0; p < 6; ++p) {
    State(Dynamic_Trackbar[static_cast<std::size_t>(p)], 0);
    State(Dynamic_Fine_Box[static_cast<std::size_t>(p)], 2);
  }
  const std::string system = System();
  if (!Apply_Crystal_System_Rule(system, ri::Dynamic_Cell)) return;
  const auto free = Free_Parameters(system);
  for (int p = 0; p < 6; ++p) {
    const int code = free[static_cast<std::size_t>(p)] ? 1 : 2;
    State(Dynamic_Value_Field[static_cast<std::size_t>(p)], code);
    State(Dynamic_Trackbar[static_cast<std::size_t>(p)], free[static_cast<std::size_t>(p)] ? 1 : 0);
    State(Dynamic_Fine_Box[static_cast<std::size_t>(p)], code);
  }
}

void Apply_Dynamic_Cell_Dialog(int& status, std::string& message) {
  status = -1;
  message.clear();
  gk::dialog_select(Dynamic_Dialog);
  std::string text;
  gk::field_get_text(1050, text);
  text = Trim(text.substr(0, std::min<std::size_t>(text.size(), 80)));
  // Copied whole before the rebuild, because Set_SpaceGroup writes straight into the viewer's
  // group and a refused symbol must leave no trace there.
  const symmetry::SpaceGroup_Type kept = ri::Viewer_Space_Group;
  const std::size_t a = text.find_first_not_of(' ');
  const std::string symbol = Trim(ri::Viewer_Space_Group.HM_Symbol.view());
  // Leading blanks are skipped on both sides, so only a real change of symbol rebuilds the group,
  // and a blank field changes nothing. The min covers a blank symbol: find_first_not_of then gives
  // npos, and substr(npos) would throw.
  if (a != std::string::npos && text.substr(a) != symbol.substr(std::min(symbol.size(), symbol.find_first_not_of(' ')))) {
    symmetry::Set_SpaceGroup(text.substr(a), ri::Viewer_Space_Group);
    if (symmetry::Symmetry_Error_State.flag) {
      messages::Show_Error(symmetry::Symmetry_Error_State.message.trimmed());
      ri::Viewer_Space_Group = kept;
    }
  }
  // Taken after the group is settled, since the rule imposed below depends on the new system.
  ri::Crystal_System_Text = ri::Viewer_Space_Group.Crystal_System.trimmed();
  for (int p = 0; p < 6; ++p) {
    // Cleared for each field, so that one unreadable value does not reject the next. A field that
    // does not read keeps its value in Dynamic_Cell.
    gk::clear_error();
    double v = 0;
    if (gk::field_get_real(Dynamic_Value_Field[static_cast<std::size_t>(p)], v) && !gk::error_set())
      ri::Dynamic_Cell[static_cast<std::size_t>(p)] = static_cast<float>(v);
  }
  // Imposed after the reads, because the fields of tied parameters may still hold values that
  // break the rule.
  Apply_Crystal_System_Rule(System(), ri::Dynamic_Cell);
  const cell::Cell_Type kept_cell = ri::Cells[0];
  cell::Set_Cell_Params({ri::Dynamic_Cell[0], ri::Dynamic_Cell[1], ri::Dynamic_Cell[2]},
                        {ri::Dynamic_Cell[3], ri::Dynamic_Cell[4], ri::Dynamic_Cell[5]}, ri::Cells[0]);
  // A cell that cannot be built is put back as a whole, so the axes below come from a valid
  // earlier cell.
  if (cell::Cell_Error_State.flag) ri::Cells[0] = kept_cell;
  // The axes must be rebuilt before the loop turns them; turning the stored arrows again on each
  // call would add up the rotation.
  Set_Space_Axes();
  auto& saved = ri::Axis_Vectors_Saved[0];
  for (int j = 1; j <= 3; ++j) {
    // A copy, as all three components of the old arrow are needed for each component of the turned
    // one. Entries 1 to 3 are turned and entry 0 is left alone.
    const auto v = saved[static_cast<std::size_t>(j)];
    math3d::Vector3<float> t{};
    for (int i = 1; i <= 3; ++i)
      t[static_cast<std::size_t>(i - 1)] =
          View_Rotation(i, 1) * v[0] + View_Rotation(i, 2) * v[1] + View_Rotation(i, 3) * v[2];
    saved[static_cast<std::size_t>(j)] = t;
  }
  ri::Axis_Vectors[0] = saved;
  Show_Cell_Status(ri::Cells[0]);
  status = 0;
}

void Dynamic_Cell_Dialog() {
  if (!gk::dialog_load(Dynamic_Dialog)) return;
  for (int p = 0; p < 6; ++p) {
    Put_Labels(p, false);
    gk::field_put_check(Dynamic_Fine_Box[static_cast<std::size_t>(p)], false);
    Dynamic_Divisor[static_cast<std::size_t>(p)] = 100;
  }
  const auto& c = ri::Cells[0];
  const std::array<float, 6> six{c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]};
  for (int p = 0; p < 6; ++p) Put_Value(p, six[static_cast<std::size_t>(p)]);
  // The trackbars scale these reference values, so the cell as it stands on opening corresponds to
  // position 0.
  Dynamic_Reference = six;
  ri::Dynamic_Cell = six;
  Setup_Dynamic_Cell_Dialog();
  gk::dialog_show(gk::Dialog_Mode::Modeless);
}

void Dynamic_Trackbar_Moved(int trackbar) {
  gk::dialog_select(Dynamic_Dialog);
  // Relies on the trackbar numbers running from 1057 without a gap. Any other number reaches the
  // default case and changes no value.
  const int p = trackbar - 1057;
  const std::string system = System();
  static const std::array<const char*, 3> b_systems{"Triclinic", "Monoclinic", "Orthorhombic"};
  bool allowed = false;
  switch (p) {
    case 0: allowed = Free_Parameters(system)[0]; break;
    case 1: allowed = system == b_systems[0] || system == b_systems[1] || system == b_systems[2]; break;
    case 2: allowed = Free_Parameters(system)[0] && system != "Cubic"; break;
    case 3: case 5: allowed = system == "Triclinic"; break;
    case 4: allowed = system == "Triclinic" || system == "Monoclinic"; break;
    default: break;
  }
  if (allowed) {
    int pos = 0;
    gk::field_get_int(trackbar, pos);
    const std::size_t k = static_cast<std::size_t>(p);
    // Scaled from the reference and not from the current value, so repeated moves do not build up.
    // With reference 10 and position 5, divisor 100 gives 10.5 and divisor 1000 gives 10.05.
    ri::Dynamic_Cell[k] = Dynamic_Reference[k] * (1.0f + static_cast<float>(pos) / static_cast<float>(Dynamic_Divisor[k]));
    Put_Value(p, ri::Dynamic_Cell[k]);
    // Where the other lengths follow the first, their values, fields and trackbars are moved
    // along, so the dialog shows the cell that the rule will impose.
    if (p == 0 && (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal" || system == "Cubic")) {
      ri::Dynamic_Cell[1] = ri::Dynamic_Cell[0];
      Put_Value(1, ri::Dynamic_Cell[1]);
      gk::field_put_int(1058, pos);
      if (system == "Cubic") {
        ri::Dynamic_Cell[2] = ri::Dynamic_Cell[0];
        Put_Value(2, ri::Dynamic_Cell[2]);
        gk::field_put_int(1059, pos);
      }
    }
  }
  // Runs even when the move was not allowed; the cell is then rebuilt from the fields as they
  // stand.
  int status = 0;
  std::string message;
  Apply_Dynamic_Cell_Dialog(status, message);
}

void Dynamic_Fine_Changed(int box) {
  gk::dialog_select(Dynamic_Dialog);
  // Searched rather than computed, because the Fine-box numbers are not in parameter order: 1510
  // belongs to index 2 and 1509 to index 3.
  int p = 0;
  while (p < 6 && Dynamic_Fine_Box[static_cast<std::size_t>(p)] != box) ++p;
  if (p == 6) return;
  const std::size_t k = static_cast<std::size_t>(p);
  // The current value becomes the reference and the trackbar returns to 0, so the new divisor
  // causes no jump. A length moved to 10.5 stays 10.5, and position 5 with Fine on then gives
  // 10.5525.
  Dynamic_Reference[k] = ri::Dynamic_Cell[k];
  gk::field_put_int(Dynamic_Trackbar[k], 0);
  bool fine = false;
  gk::field_get_check(box, fine);
  // One trackbar step is 1% of the reference; with Fine on it is 0.1% for a length and 0.5% for an
  // angle.
  Dynamic_Divisor[k] = fine ? (p < 3 ? 1000 : 200) : 100;
  Put_Labels(p, fine);
}

void Dynamic_Group_Changed() {
  int status = 0;
  std::string message;
  // Must come before the setup, which writes the group's symbol into the text field and would
  // overwrite what was typed. After a refused symbol, the setup puts the kept one back.
  Apply_Dynamic_Cell_Dialog(status, message);
  Setup_Dynamic_Cell_Dialog();
}

}  // namespace qv::reciprocal_shell
