// The fitting runs of the profile-fitting tool: the peak file read into the
// fitting table, the dialogs of the fitting conditions, and the fits of
// profile 1.
// Uses: the fitters, their dialogs and the peak file.
#pragma once
#include "plotter/peak_fitting/cw_fitter.h"
#include "plotter/peak_fitting/fit_dialogs.h"
#include "plotter/peak_fitting/pik_file.h"
#include "plotter/peak_fitting/tof_fitter.h"
