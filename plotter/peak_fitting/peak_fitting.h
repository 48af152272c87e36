// The plotter's embedded peak fitters.
#pragma once
#include "plotter/peak_fitting/cw_fitter.h"
#include "plotter/peak_fitting/fit_dialogs.h"
#include "plotter/peak_fitting/fit_runs.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/peak_fitting/pik_file.h"
#include "plotter/peak_fitting/resources.h"
#include "plotter/peak_fitting/tof_fitter.h"
#include "plotter/peak_fitting/brent_root.h"
