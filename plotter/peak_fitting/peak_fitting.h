// The plotter's embedded peak fitters.
#pragma once
#include "plotter/peak_fitting/fit_runs.h"
