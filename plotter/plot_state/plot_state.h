// The plotter's shared tables: the profile list, the preferences, the point
// tables, the plot mode and limits, the display flags, the configuration,
// the reflection generator's tables and the flags of the other parts.
#pragma once
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/sort_points.h"
#include "plotter/plot_state/state_reset.h"
