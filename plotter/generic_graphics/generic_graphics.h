// The generic-graphics window of the plotter.
#pragma once
#include "plotter/generic_graphics/generic_data.h"
#include "plotter/generic_graphics/generic_drawing.h"
#include "plotter/generic_graphics/generic_print.h"
#include "plotter/generic_graphics/generic_window.h"
#include "plotter/generic_graphics/resources.h"
#include "plotter/generic_graphics/sequential_summary.h"
