/*
 * Fills the grids of two modeless dialogs, one for the cells and one for the electron diffraction
 * planes, and takes edits back into the view state and the plane records. Modeless_Field_Changed
 * is the way in for edits and picks the dialog by its number. Plane edits also update the axes and
 * generate the visible reflections again. The plane indices are written from those generated
 * spots, so they follow the last generation.
 */
#include "visualiser/reciprocal_shell/modeless_dialogs.h"

#include <cstdio>
#include <string>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "visualiser/reciprocal_geometry/plane_spots.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_shell/space_view.h"
#include "visualiser/reciprocal_shell/view_state.h"

namespace qv::reciprocal_shell {

namespace ri = reciprocal_input;
namespace gk = guikit;

namespace {

// Each index takes four places: {1, 0, -1} between square brackets gives "[   1   0  -1]".
std::string Indices(const char* open, const std::array<int, 3>& v, const char* close) {
  char b[64];
  std::snprintf(b, sizeof b, "%s%4d%4d%4d%s", open, v[0], v[1], v[2], close);
  return b;
}

}  // namespace

void Reciprocal_Cells_Dialog() {
  if (!gk::dialog_load(Cells_Settings_Dialog)) return;
  // Grid positions count from 1 and the tables from 0; the cells lie side by side as columns of a
  // single row.
  for (int i = 1; i <= std::min(ri::Cell_Count, ri::Max_Cells); ++i) {
    gk::grid_put_check(1035, i, 1, View.Cell_Shown[static_cast<std::size_t>(i - 1)]);
    gk::grid_put_check(1036, i, 1, View.Cell_Moves[static_cast<std::size_t>(i - 1)]);
  }
  // Each cell takes two rows and each axis one column. The range of the second cell (c = 1) along
  // the third axis (axis = 2) goes to column 3, rows 3 and 4, from entries 4 and 5.
  for (int c = 0; c < 3; ++c)
    for (int axis = 0; axis < 3; ++axis) {
      gk::grid_put_int(1046, axis + 1, 2 * c + 1, Cell_Ranges[static_cast<std::size_t>(c)][static_cast<std::size_t>(2 * axis)]);
      gk::grid_put_int(1046, axis + 1, 2 * c + 2, Cell_Ranges[static_cast<std::size_t>(c)][static_cast<std::size_t>(2 * axis + 1)]);
    }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
}

void Read_Cell_Ranges() {
  gk::dialog_select(Cells_Settings_Dialog);
  // The inverse of the layout written when the dialog opens: row 4 gives cell (4 - 1) / 2 = 1 and,
  // as its remainder is 1, the second bound of the pair.
  for (int axis = 0; axis < 3; ++axis)
    for (int row = 1; row <= 2 * std::min(ri::Cell_Count, ri::Max_Cells); ++row) {
      // An error left by an earlier entry would otherwise reject this one. An entry that does not
      // read keeps its stored bound.
      gk::clear_error();
      int v = 0;
      if (!gk::grid_get_int(1046, axis + 1, row, v) || gk::error_set()) continue;
      Cell_Ranges[static_cast<std::size_t>((row - 1) / 2)][static_cast<std::size_t>(2 * axis + (row - 1) % 2)] = v;
    }
}

void Planes_Dialog() {
  if (!gk::dialog_load(Planes_Settings_Dialog)) return;
  for (int i = 1; i <= std::min(ri::Plane_Count, ri::Max_Planes); ++i) {
    const auto& p = ri::Electron_Planes[static_cast<std::size_t>(i - 1)];
    gk::grid_put_text(1043, 1, i, ri::Plane_Labels[static_cast<std::size_t>(i - 1)].trimmed());
    char b[48];
    // Both lengths and the angle share one text column in fixed widths, so that they line up from
    // row to row.
    std::snprintf(b, sizeof b, "%8.4f%8.4f%8.2f", p.U1_Length, p.U2_Length, p.Angle);
    gk::grid_put_text(1043, 2, i, b);
    gk::grid_put_check(1043, 3, i, p.Shown);
    gk::grid_put_real(1043, 4, i, p.Reference_Angle);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
}

void Apply_Planes_Dialog() {
  gk::dialog_select(Planes_Settings_Dialog);
  for (int i = 1; i <= std::min(ri::Plane_Count, ri::Max_Planes); ++i) {
    auto& p = ri::Electron_Planes[static_cast<std::size_t>(i - 1)];
    bool on = false;
    gk::grid_get_check(1043, 3, i, on);
    p.Shown = on;
    // The angle is read for shown planes only; a hidden plane keeps its last reference angle.
    if (!on) continue;
    gk::clear_error();
    double angle = 0;
    if (gk::grid_get_real(1043, 4, i, angle) && !gk::error_set()) p.Reference_Angle = static_cast<float>(angle);
  }
  Update_Oriented_Axes();
  // Done after the loop, so that the spots are generated from the new flags and angles of all
  // planes.
  reciprocal_geometry::Generate_Visible_Reflections(ri::Electron_Planes, ri::Plane_Count, ri::D_Min, View_Rotation);
}

void Write_Plane_Indices() {
  gk::dialog_select(Planes_Settings_Dialog);
  for (int i = 1; i <= std::min(ri::Plane_Count, ri::Max_Planes); ++i) {
    const auto& p = ri::Electron_Planes[static_cast<std::size_t>(i - 1)];
    // The plane's entry in the flags of the generated spots: its spot (1,0).
    const int row = p.Spot_10;
    // The row counts from 1 and is checked against the table before it is used as an index. A
    // plane without such a spot, or whose spot is not flagged, keeps the texts already in its row.
    if (row < 1 || row > ri::Shown_Rows() || !ri::Shown_Flags[static_cast<std::size_t>(row - 1)]) continue;
    gk::grid_put_text(1043, 5, i, Indices("(", p.Basis_1, ")  (") + Indices("", p.Basis_2, ")").substr(0));
    gk::grid_put_text(1043, 6, i, Indices("[", ri::Plane_Zone_Axes[static_cast<std::size_t>(i - 1)], "]"));
  }
}

void Modeless_Field_Changed(int dialog, int field) {
  if (dialog == Cells_Settings_Dialog) {
    gk::dialog_select(dialog);
    // The number names the whole grid and not the box that changed, so the boxes of all cells are
    // read again.
    for (int i = 1; i <= std::min(ri::Cell_Count, ri::Max_Cells); ++i) {
      bool on = false;
      if (field == 1035 && gk::grid_get_check(1035, i, 1, on)) View.Cell_Shown[static_cast<std::size_t>(i - 1)] = on;
      if (field == 1036 && gk::grid_get_check(1036, i, 1, on)) View.Cell_Moves[static_cast<std::size_t>(i - 1)] = on;
    }
    if (field == 1046) Read_Cell_Ranges();
  } else if (dialog == Planes_Settings_Dialog) {
    gk::dialog_select(dialog);
    bool on = false;
    // 1047 and 1048 exclude each other: switching one on clears the other. 1047 checks every
    // plane.
    if (field == 1047 && gk::field_get_check(1047, on) && on) {
      gk::field_put_check(1048, false);
      for (int i = 1; i <= ri::Plane_Count; ++i) gk::grid_put_check(1043, 3, i, true);
    }
    if (field == 1048 && gk::field_get_check(1048, on) && on) {
      gk::field_put_check(1047, false);
      for (int i = 1; i <= ri::Plane_Count; ++i) gk::grid_put_check(1043, 3, i, false);
      // 1048 unchecks all planes and then checks the one numbered in 1049. With 0 or a number
      // beyond the last plane, none stays checked.
      int keep = 0;
      gk::field_get_int(1049, keep);
      if (keep >= 1 && keep <= ri::Plane_Count) gk::grid_put_check(1043, 3, keep, true);
    }
    // Comes last because it reads the check boxes back from the grid, including those just set
    // above.
    if (field == 1043 || field == 1047 || field == 1048) Apply_Planes_Dialog();
  }
}

}  // namespace qv::reciprocal_shell
