// The preferences dialog of the plotter.
#pragma once
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
