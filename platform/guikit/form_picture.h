// A picture of a dialog as a person sees it: every field of the model drawn
// with cairo at its place (its texts, checks, selections, states, pictures
// and grids), for snapshots of forms where the headless kit has no widgets
// to grab. It follows the on-screen backend's layout: the same scale of
// dialog units and the same flow for fields without a place; the widgets'
// look is the kit's own, plain and fixed, so a picture depends on the model
// alone (and on the DejaVu Sans font).
// Uses: kit_state.h, controls_internal.h, paint.h (the fonts).
#pragma once
#include <string_view>

namespace qv::guikit {

// Pixels per dialog unit, across and down (the on-screen backend's with its
// default font).
inline constexpr double Form_Unit_X = 1.5;
inline constexpr double Form_Unit_Y = 1.75;

// The loaded dialog `dialog` as a PNG of its size (its resource size, else
// the height its flowing fields take) in pixels. Hidden fields and fields
// placed beyond the dialog's height are not drawn; disabled ones are drawn
// greyed. False with Error_Bad_Dialog for a dialog that is not loaded
// (nothing written), with Error_File for a file that cannot be written.
bool write_dialog_png(int dialog, std::string_view path);

// The size that write_dialog_png gives the picture; false for an unknown
// dialog (Error_Bad_Dialog).
bool dialog_picture_size(int dialog, int& width, int& height);

}  // namespace qv::guikit
