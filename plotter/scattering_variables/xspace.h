// The x-space of the main window: a new profile checked against it, every
// profile converted to another scattering variable, the axis titles, and
// the wavelength and dtt1/dtt2 dialogs.
// Uses: the plotter's tables, the library's message boxes.
//
// Not built yet: each entry refuses ("<routine> is not built yet", in the
// message of an entry with an error flag, else in the error box).
#pragma once
#include <string>
#include <string_view>

#include "plotter/plot_state/profile_list.h"

namespace qv::scattering_variables {

void Check_New_Profile_XSpace(plot_state::Diffraction_Pattern_Type& pattern, plot_state::Profile_Info_Type& info,
                              bool& error, std::string& message);
// target "2theta", "TOF", "d-space", "q-space" or "s-space".
void Convert_XSpace(std::string_view target, bool& error, std::string& message);
void Set_Axis_Titles();
void Change_Wavelength(bool& error);
void Change_Dtt1_Dtt2(bool& error);

}  // namespace qv::scattering_variables
