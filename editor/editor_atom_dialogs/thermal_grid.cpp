/*
 * Shapes a grid of value and tick-box column pairs for betas, form factors or a mixture of both. A
 * caller gets the kind from two counts, lays the grid out for it, and then marks each row that
 * holds betas, because the layout works on whole columns and cannot tell the rows apart. Apart
 * from the early return for a beta row in the betas layout, the layout and marking end by clearing
 * the kit's error state, so an error pending from before is lost too.
 */
#include "editor/editor_atom_dialogs/thermal_grid.h"

#include <string>

#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_atom_dialogs::detail {

namespace gk = guikit;

namespace {

const char* const Beta_Names[6] = {"B11", "B22", "B33", "B12", "B13", "B23"};

// Pair k has its value in column 2k - 1 and its box in 2k, so pair 6 is headed in column 11.
void head(int grid, int k, const std::string& text) { gk::grid_set_column_header(grid, 2 * k - 1, text); }

std::string f_plain(int k) { return "F" + std::to_string(k); }
// The i2 format pads to two places: 7 gives "F 7" and 14 gives "F14".
std::string f_i2(int k) { return "F" + runtime::Format_Text("(i2)", {k}); }

void enable_columns(int grid, int columns) {
  for (int c = 1; c <= columns; ++c) gk::grid_set_column_state(grid, c, gk::Field_State::Enabled);
}

}  // namespace

Thermal_Kind Thermal_Kind_Of(int n_betas, int n_form_factors) {
  // This test comes first, so an atom list with neither sort gets the betas layout.
  if (n_form_factors == 0) return Thermal_Kind::Betas;
  if (n_betas == 0) return Thermal_Kind::Form_Factors;
  return Thermal_Kind::Mixed;
}

void Lay_Out_Thermal_Grid(int grid, Thermal_Kind kind, Thermal_Headings headings) {
  if (kind == Thermal_Kind::Betas) {
    int columns = 0;
    gk::grid_columns(grid, columns);
    if (columns != 14) gk::grid_set_columns(grid, 14);
    enable_columns(grid, 12);
    for (int c : {13, 14}) {
      gk::grid_set_column_header(grid, c, " ");
      gk::grid_set_column_state(grid, c, gk::Field_State::Read_Only);
    }
    for (int k = 1; k <= 6; ++k) head(grid, k, Beta_Names[k - 1]);
    gk::clear_error();
    return;
  }
  // On opening, the column count and states are left alone, so the grid has to arrive with its
  // columns in place.
  const bool opening = headings == Thermal_Headings::Nuclear_Opening || headings == Thermal_Headings::Moments_Opening;
  if (!opening) {
    gk::grid_set_columns(grid, 28);
    enable_columns(grid, 28);
  }
  if (kind == Thermal_Kind::Form_Factors) {
    switch (headings) {
      case Thermal_Headings::Nuclear_Opening:
        for (int k = 1; k <= 6; ++k) head(grid, k, f_plain(k) + " ");
        break;
      case Thermal_Headings::Nuclear_Recount:
        for (int k = 1; k <= 14; ++k) head(grid, k, f_i2(k));
        break;
      default:
        for (int k = 1; k <= 14; ++k) head(grid, k, f_plain(k));
        break;
    }
  } else if (!opening) {
    for (int k = 1; k <= 6; ++k) head(grid, k, std::string(Beta_Names[k - 1]) + "/F" + std::to_string(k));
    // Betas fill only six pairs; from pair 7 on the heading names a form factor alone.
    for (int k = 7; k <= 14; ++k)
      head(grid, k, headings == Thermal_Headings::Moments_Recount ? f_plain(k) : f_i2(k));
  }
  gk::clear_error();
}

void Mark_Beta_Row(int grid, int row, Thermal_Kind kind) {
  if (kind == Thermal_Kind::Betas) return;  // its columns 13 and 14 are read-only whole
  // Set cell by cell, since other rows of the same grid use these columns for form factors.
  for (int c = 15; c <= 28; ++c) gk::grid_set_cell_state(grid, c, row, gk::Field_State::Read_Only);
  gk::clear_error();
}

}  // namespace qv::editor_atom_dialogs::detail
