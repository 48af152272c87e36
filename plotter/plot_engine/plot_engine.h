// The plot engine of the plotter.
#pragma once
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/graphics_export.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_engine/readout_marks.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_engine/series_views.h"
