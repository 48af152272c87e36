/*
 * Runs the settings dialogs and writes accepted values straight into the shared input data and the
 * view state. Most follow one path: load, fill the fields, show modally, read back only after OK,
 * unload; the fields must be read before the unload. Values that do not parse leave the old
 * setting in place, and builders that report through an error flag have their target restored from
 * a copy. The resolution-circles dialog runs its own message loop instead, since its grid has to
 * react while it is open. Handle_Dialog_Field serves the dialogs that stay open beside the 3-D
 * view.
 */
#include "visualiser/reciprocal_shell/settings_dialogs.h"

#include <array>
#include <cstdio>
#include <string>

#include "library/messages/message_windows.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"
#include "library/structure/cell_settings.h"
#include "library/text/text_basics.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_shell/dynamic_cell.h"
#include "visualiser/reciprocal_shell/modeless_dialogs.h"
#include "visualiser/reciprocal_shell/space_view.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;
namespace gk = guikit;

namespace {

// Cuts trailing blanks only; a field that holds nothing but blanks becomes empty, which the
// callers test for.
std::string Trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string Text_Of(int field) {
  std::string t;
  gk::field_get_text(field, t);
  return Trim(t);
}

// The numbers of a text by GETNUM, at most `room`; -1 when a word is no number.
int Numbers(const std::string& text, std::array<float, 8>& values, std::array<int, 8>& ints, int room) {
  // `room` must not exceed 8, the size of both arrays. The -1 lies below every count, so the
  // callers' tests for at least 3 or at least 6 numbers reject unreadable text without a check of
  // its own.
  int count = 0;
  text::GETNUM(text, lib::Vector_View<float>(values.data(), room), lib::Vector_View<int>(ints.data(), room), count);
  return text::Text_Error_State.flag ? -1 : count;
}

// Three fields of 11 characters and three of 10 make 63, which fits both the buffer and the 80
// characters read back by the cells dialog. No separator is written: the blanks between numbers
// come from the field widths.
std::string Cell_Text(const cell::Cell_Type& c) {
  char b[80];
  std::snprintf(b, sizeof b, "%11.5f%11.5f%11.5f%10.3f%10.3f%10.3f", c.Lengths[0], c.Lengths[1], c.Lengths[2],
                c.Angles[0], c.Angles[1], c.Angles[2]);
  return b;
}

// Builds `cell` from six numbers; a builder error shows its message and
// puts `kept` in its place.
void Build_Cell(const std::array<float, 8>& v, cell::Cell_Type& cell, const cell::Cell_Type& kept) {
  // The builder writes into `cell` directly, so `kept` must be a separate copy and not a reference
  // to the same cell, or there would be nothing to restore.
  cell::Set_Cell_Params({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  if (cell::Cell_Error_State.flag) {
    messages::Show_Error(cell::Cell_Error_State.message.trimmed());
    cell = kept;
  }
}

// The kit's error is cleared first, because one left by an earlier call would make a good field
// look unreadable. On failure `value` is not touched, so the caller keeps its old number.
bool Read_Real(int field, float& value) {
  gk::clear_error();
  double v = 0;
  if (!gk::field_get_real(field, v) || gk::error_set()) return false;
  value = static_cast<float>(v);
  return true;
}

// The limits hold three lower bounds, then three upper ones: d_min 0.5 gives -2, -2, -2, 2, 2, 2.
// D_Min must be above zero, which the callers check beforehand.
void Box_From_D_Min() {
  const float r = 1.0f / ri::D_Min;
  ri::View_Limits = {-r, -r, -r, r, r, r};
}

}  // namespace

// The result is also -1 after OK when the text is empty or gives fewer than three numbers; 1 means
// the axis was read but no basis was found for it.
int Zone_Axis_Dialog() {
  int result = -1;
  if (!gk::dialog_load(Zone_Dialog)) return result;
  gk::dialog_show(gk::Dialog_Mode::Modal);
  if (gk::dialog_exit_button() == gk::Button_Ok) {
    const std::string text = Text_Of(1034).substr(0, 40);
    std::array<float, 8> v{};
    std::array<int, 8> n{};
    if (!text.empty() && Numbers(text, v, n, 4) >= 3) {
      const std::array<int, 3> axis{n[0], n[1], n[2]};
      cell::Zone_Basis_Type zone;
      bool ok = false;
      cell::Find_Zone_Plane_Basis(ri::D_Min, axis, ri::Cells[0], zone, ok);
      if (ok) {
        // The axis, its two basis vectors and the switch to axis 4 are stored together and only
        // after success, so a failed search leaves the former plane complete.
        View.Zone_Axis = axis;
        View.User_U1 = zone.Basis_1;
        View.User_U2 = zone.Basis_2;
        View.View_Axis = 4;
        result = 0;
      } else {
        result = 1;
      }
    }
  }
  gk::dialog_unload();
  return result;
}

// Returns 0 after OK even if the symbol was refused or the field was empty; the group is then the
// one from before.
int Space_Group_Dialog() {
  // A full copy, taken before the dialog opens, because Set_SpaceGroup builds into the shared
  // group itself and a refused symbol has to be undone.
  const symmetry::SpaceGroup_Type kept = ri::Viewer_Space_Group;
  int result = -1;
  if (!gk::dialog_load(Group_Dialog)) return result;
  gk::field_put_text(1039, ri::Viewer_Space_Group.HM_Symbol.trimmed());
  gk::dialog_show(gk::Dialog_Mode::Modal);
  if (gk::dialog_exit_button() == gk::Button_Ok) {
    result = 0;
    const std::string text = Text_Of(1039).substr(0, 30);
    if (!text.empty()) {
      symmetry::Set_SpaceGroup(text, ri::Viewer_Space_Group);
      if (symmetry::Symmetry_Error_State.flag) {
        messages::Show_Error(symmetry::Symmetry_Error_State.message.trimmed());
        ri::Viewer_Space_Group = kept;
      }
    }
  }
  // Runs after Cancel and after a refusal too, so the status bar shows the group now in force.
  Show_Space_Group_Status(ri::Viewer_Space_Group);
  gk::dialog_unload();
  return result;
}

int Resolution_Dialog() {
  int result = -1;
  if (!gk::dialog_load(Resolution_Values_Dialog)) return result;
  gk::field_put_real(1040, ri::D_Min);
  gk::field_put_real(1065, ri::D_Max);
  gk::field_put_real(1041, ri::Wavelength);
  gk::dialog_show(gk::Dialog_Mode::Modal);
  if (gk::dialog_exit_button() == gk::Button_Ok) {
    result = 0;
    // Remembered before the field is read, to tell whether the limit went down. From 1.0 to 0.5
    // the box is reset to -2 .. 2; from 0.5 to 1.0 the box stays as it is.
    const float before = ri::D_Min;
    float d = 0;
    if (Read_Real(1040, d)) {
      if (d > 0) ri::D_Min = d;
      else messages::Show_Error(D_Min_Refusal);
    }
    float v = 0;
    if (Read_Real(1065, v)) ri::D_Max = v;
    if (Read_Real(1041, v)) ri::Wavelength = v;
    if (ri::D_Min < before) Box_From_D_Min();
  }
  gk::dialog_unload();
  return result;
}

// The cells build on one another: the second is read only when box 1044 is checked, and the third
// only when the second gave at least six numbers. Cell_Count rises step by step with them.
int Unit_Cells_Dialog() {
  int result = -1;
  if (!gk::dialog_load(Cells_Dialog)) return result;
  gk::field_put_text(1042, Cell_Text(ri::Cells[0]));
  if (ri::Cell_Count >= 2) gk::field_put_text(1043, Cell_Text(ri::Cells[1]));
  if (ri::Cell_Count == 3) gk::field_put_text(1045, Cell_Text(ri::Cells[2]));
  // Copied before the dialog is shown, since Build_Cell overwrites the first cell in place.
  const cell::Cell_Type kept = ri::Cells[0];
  gk::dialog_show(gk::Dialog_Mode::Modal);
  if (gk::dialog_exit_button() == gk::Button_Ok) {
    result = 0;
    std::array<float, 8> v{};
    std::array<int, 8> n{};
    const std::string first = Text_Of(1042).substr(0, 80);
    if (!first.empty()) {
      if (Numbers(first, v, n, 8) < 6) messages::Show_Error("6 real numbers should be given for the cell parameters");
      else Build_Cell(v, ri::Cells[0], kept);
    }
    bool multiple = false;
    gk::field_get_check(1044, multiple);
    if (multiple) {
      const std::string second = Text_Of(1043).substr(0, 80);
      if (!second.empty() && Numbers(second, v, n, 8) >= 6) {
        Build_Cell(v, ri::Cells[1], kept);
        ri::Cell_Count = 2;
        const std::string third = Text_Of(1045).substr(0, 80);
        if (!third.empty() && Numbers(third, v, n, 8) >= 6) {
          Build_Cell(v, ri::Cells[2], kept);
          ri::Cell_Count = 3;
        }
      }
    }
  }
  // The axis vectors and the points' frame are set up again from the current data before the view
  // is next drawn; this happens after Cancel as well.
  Set_Space_Axes();
  Show_Cell_Status(ri::Cells[0]);
  gk::dialog_unload();
  return result;
}

// Rows of grid 1063 are the axes, column 1 the lower and column 2 the upper limit. With box 1064
// checked, the grid is ignored and the limits come from d_min.
int Limits_Dialog() {
  int result = -1;
  if (!gk::dialog_load(Box_Dialog)) return result;
  for (int axis = 0; axis < 3; ++axis) {
    gk::grid_put_real(1063, 1, axis + 1, ri::View_Limits[static_cast<std::size_t>(axis)]);
    gk::grid_put_real(1063, 2, axis + 1, ri::View_Limits[static_cast<std::size_t>(axis + 3)]);
  }
  gk::dialog_show(gk::Dialog_Mode::Modal);
  if (gk::dialog_exit_button() == gk::Button_Ok) {
    result = 0;
    bool defaults = false;
    gk::field_get_check(1064, defaults);
    if (defaults) {
      if (ri::D_Min > 0) Box_From_D_Min();
      else messages::Show_Error(D_Min_Refusal);
    } else {
      for (int axis = 0; axis < 3; ++axis)
        for (int col = 1; col <= 2; ++col) {
          gk::clear_error();
          double v = 0;
          // Column 2 of row 3 lands in entry 2 + 3 * 1 = 5, the upper limit of the third axis. A
          // cell that does not read keeps its former limit.
          if (gk::grid_get_real(1063, col, axis + 1, v) && !gk::error_set())
            ri::View_Limits[static_cast<std::size_t>(axis + 3 * (col - 1))] = static_cast<float>(v);
        }
    }
  }
  gk::dialog_unload();
  return result;
}

// Grid 1009 holds ten rows as two halves of five: number, check box, value, colour and colour
// chooser in columns 1 to 5, and the same again in 6 to 10. `palette` carries the row colours
// while the dialog is open, so colours picked before a Cancel never reach the circle table.
int Resolution_Circles_Dialog() {
  std::array<int, Max_Circles> palette{};
  for (int r = 0; r < Max_Circles; ++r) palette[static_cast<std::size_t>(r)] = Default_Circle_Rows[static_cast<std::size_t>(r)].Colour;
  if (!gk::dialog_load(Circles_Dialog)) return -1;
  gk::field_put_real(1005, ri::D_Min);
  for (int r = 1; r <= 5; ++r) {
    char b[8];
    std::snprintf(b, sizeof b, "%2d", r);
    gk::grid_put_text(1009, 1, r, b);
    std::snprintf(b, sizeof b, "%2d", r + 5);
    gk::grid_put_text(1009, 6, r, b);
  }
  // Row k of the table: row k of the left columns up to 5, then the right ones.
  auto place = [](int k, int& column0, int& row) {
    // Entry 7, for example, goes to row 2 of the right half, with column offset 5.
    column0 = k <= 5 ? 0 : 5;
    row = k <= 5 ? k : k - 5;
  };
  for (int k = 1; k <= std::min(View.Circle_Count, Max_Circles); ++k) {
    int c0 = 0, row = 0;
    place(k, c0, row);
    const auto& circle = View.Circle_Table[static_cast<std::size_t>(k - 1)];
    gk::grid_put_check(1009, c0 + 2, row, true);
    gk::grid_put_real(1009, c0 + 3, row, circle.D);
    gk::grid_set_cell_colours(1009, c0 + 4, row, 0, circle.Colour);
  }
  gk::dialog_show(gk::Dialog_Mode::Semi_Modeless);
  int result = -1;
  for (;;) {
    const gk::Message m = gk::next_message();
    if (m.kind == gk::Message_Kind::Close_Request) break;  // taken as Cancel: the loop must end
    if (m.kind == gk::Message_Kind::Push_Button && m.window == Circles_Dialog) {
      if (m.value1 == gk::Button_Cancel) break;
      if (m.value1 != gk::Button_Ok) continue;
      // The calls that follow name only fields, so the dialog they belong to has to be selected
      // first.
      gk::dialog_select(Circles_Dialog);
      float d = 0;
      if (Read_Real(1005, d)) {
        if (d > 0) ri::D_Min = d;
        else messages::Show_Error(D_Min_Refusal);
      }
      // The table is refilled from its start without gaps: with only rows 2 and 7 checked, they
      // become entries 0 and 1. Rows that are unchecked or hold no readable number are passed
      // over.
      View.Circle_Count = 0;
      for (int half = 0; half < 2; ++half)
        for (int row = 1; row <= 5; ++row) {
          bool on = false;
          gk::grid_get_check(1009, half * 5 + 2, row, on);
          gk::clear_error();
          double v = 0;
          if (!on || !gk::grid_get_real(1009, half * 5 + 3, row, v) || gk::error_set()) continue;
          auto& circle = View.Circle_Table[static_cast<std::size_t>(View.Circle_Count++)];
          circle.D = static_cast<float>(v);
          circle.Colour = palette[static_cast<std::size_t>(half * 5 + row - 1)];
        }
      result = 0;
      break;
    }
    // Only changes whose two column and row pairs agree are handled, that is, those within a
    // single cell.
    if (m.kind == gk::Message_Kind::Field_Changed && m.window == Circles_Dialog && m.value1 == 1009 &&
        m.fields[0] == m.fields[2] && m.fields[1] == m.fields[3]) {
      gk::dialog_select(Circles_Dialog);
      const int column = m.fields[0], row = m.fields[1];
      const int half = column > 5 ? 1 : 0;
      const std::size_t entry = static_cast<std::size_t>(half * 5 + row - 1);
      // `entry` is meaningful only for rows 1 to 5, so other rows must leave before it is used to
      // index the palette.
      if (row < 1 || row > 5) continue;
      if (column == 2 || column == 7) {
        bool on = false;
        gk::grid_get_check(1009, column, row, on);
        gk::grid_set_cell_colours(1009, column + 2, row, 0, on ? palette[entry] : -1);
      } else if (column == 5 || column == 10) {
        // The box in this column serves as a push button: it is cleared at once so that it can be
        // pressed again.
        gk::grid_put_check(1009, column, row, false);
        int colour = palette[entry];
        if (gk::choose_colour(palette[entry], colour)) {
          palette[entry] = colour;
          gk::grid_set_cell_colours(1009, column - 1, row, 0, colour);
        }
      }
    }
  }
  gk::dialog_unload();
  return result;
}

// Routes by window, then by field number: in the dynamic-cell dialog 1050 is the group, 1057 to
// 1062 the trackbars and 1507 to 1512 the fine settings. Other windows go to
// Modeless_Field_Changed.
void Handle_Dialog_Field() {
  const auto& m = Current_Message;
  if (m.value1 != m.value2) return;
  const int field = m.value1;
  if (m.window == Dynamic_Dialog) {
    if (field == 1050) Dynamic_Group_Changed();
    else if (field >= 1057 && field <= 1062) Dynamic_Trackbar_Moved(field);
    else if (field >= 1507 && field <= 1512) Dynamic_Fine_Changed(field);
  } else {
    Modeless_Field_Changed(m.window, field);
  }
  // The 3-D view follows; in the plane view there is no picture of it to draw.
  if (View.Space_Mode) Draw_Space_View();
}

}  // namespace qv::reciprocal_shell
