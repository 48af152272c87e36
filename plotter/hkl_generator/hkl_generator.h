// The reflection generator of the plotter.
#pragma once
#include "plotter/hkl_generator/hklgen_window.h"
