// The detector-image mode of the plotter.
#pragma once
#include "plotter/detector_images/detector_mode.h"
