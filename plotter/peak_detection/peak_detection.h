// The plotter's automatic background and peak detection.
#pragma once
#include "plotter/peak_detection/background_peaks.h"
#include "plotter/peak_detection/detection_conditions.h"
