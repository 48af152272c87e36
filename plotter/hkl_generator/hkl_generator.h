// The reflection generator of the plotter.
#pragma once
#include "plotter/hkl_generator/hklgen_window.h"
#include "plotter/hkl_generator/resources.h"
