// The preferences dialog of the plotter.
#pragma once
#include "plotter/plot_preferences_dialog/environment_tab.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
#include "plotter/plot_preferences_dialog/profiles_tab.h"
#include "plotter/plot_preferences_dialog/working_copy.h"
