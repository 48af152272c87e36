// The modeless dialogs of the 3-D view: the reciprocal cells (106: which
// cells are drawn and follow the mouse, and their ranges) and the measured
// electron-diffraction planes (112: which are shown, their reference
// angles, and the indices found by the cell search).
// Uses: the kit's dialogs and grids, the spots of the geometry half, the
// view state.
#pragma once

namespace qv::reciprocal_shell {

constexpr int Cells_Settings_Dialog = 106;
constexpr int Planes_Settings_Dialog = 112;

void Reciprocal_Cells_Dialog();
// Grid 1046 back into Cell_Ranges, a value that does not read kept.
void Read_Cell_Ranges();
void Planes_Dialog();
// Grid 1043 back into the planes (shown, reference angle), then the spots
// again in the orientation of the points.
void Apply_Planes_Dialog();
// Columns 5 and 6 of grid 1043 after a cell was found.
void Write_Plane_Indices();
// The field changes of 106 and 112.
void Modeless_Field_Changed(int dialog, int field);

}  // namespace qv::reciprocal_shell
