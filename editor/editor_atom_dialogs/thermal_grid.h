// The thermal-factor grid that the nuclear, symmetry-mode and Fourier
// atoms dialogs share: value and refine-box pairs of the six betas or of
// the fourteen form-factor parameters of an atom, in three layouts (betas
// only: 14 columns with the last two blank and read-only; form factors
// only; both: 28 columns, the rows of betas read-only past their values).
// Uses: the kit's grids.
#pragma once

namespace qv::editor_atom_dialogs::detail {

enum class Thermal_Kind { Betas, Form_Factors, Mixed };

// How the headings of the form-factor columns read.
enum class Thermal_Headings {
  Nuclear_Opening,  // form factors only: "F1 " to "F6 " on the first six, the others kept; mixed: kept
  Nuclear_Recount,  // form factors only: "F" and (i2) in three places; mixed: B11/F1 ... and "F" (i2)
  Modes_Recount,    // form factors only: "F1" ... "F14"; mixed as Nuclear_Recount
  Moments_Opening,  // form factors only: "F1" ... "F14"; mixed: kept
  Moments_Recount,  // form factors only: "F1" ... "F14"; mixed: B11/F1 ... and "F7" ... "F14"
};

Thermal_Kind Thermal_Kind_Of(int n_betas, int n_form_factors);
void Lay_Out_Thermal_Grid(int grid, Thermal_Kind kind, Thermal_Headings headings);
// Row r of the grid shows betas: in the mixed layout its columns 15 to 28
// are read-only, in the betas layout columns 13 and 14 are (whole).
void Mark_Beta_Row(int grid, int row, Thermal_Kind kind);

}  // namespace qv::editor_atom_dialogs::detail
