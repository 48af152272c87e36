// The OpenGL 3-D model of a pattern series.
#pragma once
#include "plotter/model3d/model_build.h"
#include "plotter/model3d/model_dialogs.h"
#include "plotter/model3d/model_output.h"
#include "plotter/model3d/model_state.h"
#include "plotter/model3d/model_window.h"
#include "plotter/model3d/resources.h"
