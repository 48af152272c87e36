// The UB-matrix dialog 181 and the mouse of the 2D window: the rubber band
// that picks a zone or a cut line, the right button's reset and closing of
// the auxiliary windows, and the status-bar read-out of position, intensity
// and (h, k, l).
// Uses: the current instrument and detector geometry of the instrument
// library, the mode's state, the kit's dialogs, drawing and status bar.
#pragma once
#include <string>
#include <string_view>

#include "library/math/math3d.h"
#include "platform/guikit/kit_types.h"

namespace qv::detector_images {

// The text of field 1655: rows 1, 2, 3 of the matrix in (3F10.6), joined by
// the separator.
std::string UB_Matrix_Text(const math3d::Matrix3<float>& ub, std::string_view separator);
// The matrix of a text: the nine numbers in order, whatever the line breaks
// between them. False, with `ub` unchanged, when the text does not hold
// exactly nine finite numbers (" Error reading the UB-Matrix") or the
// matrix is singular ("Singular UB or Setting Matrix").
bool Read_UB_Text(std::string_view text, math3d::Matrix3<float>& ub, std::string& message);

// Dialog 181: shows UB_User, or the matrix of the numor shown, and takes
// the matrix back on OK into UB_User (UB_User_Set) when it reads whole.
void Edit_UB_Matrix();

// A mouse message (kinds 4, 5, 6) of the 2D window.
void Mouse_2D_Image(const guikit::Message& msg);

// Picture units of a graphics position of the pane, by area 1 (the image)
// or area 2 (the scan).
void Graphics_To_Picture(double gx, double gy, double& x, double& y);

}  // namespace qv::detector_images
