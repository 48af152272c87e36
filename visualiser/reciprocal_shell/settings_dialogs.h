// The modal settings dialogs: the zone axis of a user plane (105), the
// space group (109), the resolution and wavelength (110), the unit cells
// (111) and the limits of the 3-D box (116). Each returns 0 when closed
// with OK and -1 otherwise; the zone-axis dialog 1 when no plane basis was
// found.
// Uses: the kit's dialogs and grids, GETNUM of the text module, the group
// and cell builders, the zone basis of the cell module, the module data.
#pragma once

namespace qv::reciprocal_shell {

constexpr int Circles_Dialog = 103;
constexpr int Zone_Dialog = 105;
constexpr int Group_Dialog = 109;
constexpr int Resolution_Values_Dialog = 110;
constexpr int Cells_Dialog = 111;
constexpr int Box_Dialog = 116;
inline constexpr const char* D_Min_Refusal = "d_min must be positive";

// Dialog 103 on a message loop of its own: d_min (one not above zero
// refused) and the circle table rebuilt from the checked rows, left rows
// 1-5 first, each with the palette colour of its row.
int Resolution_Circles_Dialog();
int Zone_Axis_Dialog();
int Space_Group_Dialog();
// A d_min not above zero is refused with D_Min_Refusal and the old value
// kept; a smaller one resets the box to -1/d_min .. 1/d_min.
int Resolution_Dialog();
int Unit_Cells_Dialog();
int Limits_Dialog();

// A field change of a modeless dialog, acted on only when the changed field
// has the focus; the 3-D view is drawn again after it.
void Handle_Dialog_Field();

}  // namespace qv::reciprocal_shell
