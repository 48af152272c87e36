// The OpenGL 3-D model of a pattern series.
#pragma once
#include "plotter/model3d/model_window.h"
