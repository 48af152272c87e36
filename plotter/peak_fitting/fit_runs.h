// The fitting runs of the profile-fitting tool: the peak file read into the
// fitting table, the dialogs of the fitting conditions, and the fits of
// profile 1.
// Uses: the plotter's tables, the library's message boxes.
//
// Not built yet: the time-of-flight fit refuses with the error box
// "Fit_TOF_Peaks is not built yet" and status 1.
#pragma once
#include <string_view>

#include "plotter/peak_fitting/cw_fitter.h"
#include "plotter/peak_fitting/fit_dialogs.h"
#include "plotter/peak_fitting/pik_file.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::peak_fitting {

// status 0 on success.
void Fit_TOF_Peaks(plot_state::Profile_Info_Type& info, plot_state::Diffraction_Pattern_Type& pattern, int& status);

}  // namespace qv::peak_fitting
