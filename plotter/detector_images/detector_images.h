// The detector-image mode of the plotter.
#pragma once
#include "plotter/detector_images/cuts_scans.h"
#include "plotter/detector_images/detector_mode.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/detector_images/frame_image.h"
#include "plotter/detector_images/numor_panel.h"
#include "plotter/detector_images/rlu_grid.h"
#include "plotter/detector_images/toolbar_surface.h"
#include "plotter/detector_images/ub_mouse.h"
