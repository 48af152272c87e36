// The plotter's automatic background and peak detection.
#pragma once
#include "plotter/peak_detection/background_peaks.h"
#include "plotter/peak_detection/background_points.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/peak_detection/detection_tables.h"
#include "plotter/peak_detection/peak_search.h"
#include "plotter/peak_detection/peak_widths.h"
