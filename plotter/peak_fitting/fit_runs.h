// The fitting runs of the profile-fitting tool: the peak file read into the
// fitting table, the dialogs of the fitting conditions, and the fits of
// profile 1.
// Uses: the plotter's tables, the library's message boxes.
//
// Not built yet: each entry refuses with the error box "<routine> is not
// built yet" and reports failure (error true, status 1).
#pragma once
#include <string_view>

#include "plotter/plot_state/profile_list.h"

namespace qv::peak_fitting {

void Read_PIK_File(std::string_view file, bool& error);
// error false when the user confirmed the conditions.
void Set_CW_Fit_Parameters(bool& error);
void Set_TOF_Fit_Parameters(bool& error);
// status 0 on success.
void Fit_CW_Peaks(plot_state::Profile_Info_Type& info, plot_state::Diffraction_Pattern_Type& pattern, int& status);
void Fit_TOF_Peaks(plot_state::Profile_Info_Type& info, plot_state::Diffraction_Pattern_Type& pattern, int& status);

}  // namespace qv::peak_fitting
