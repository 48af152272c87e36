// The generic-graphics window of the plotter.
#pragma once
#include "plotter/generic_graphics/generic_window.h"
